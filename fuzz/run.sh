#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays every committed reproducer, then fuzzes
# each target for SECONDS (default 60) with JOBS processes per target
# (default 1), all targets at the same time. Prints the executions and the
# findings of each target and exits non-zero when any target found something.
#
#   fuzz/run.sh [SECONDS] [JOBS] [TARGET...]     (TARGET: wav, coeff, pipe, stream; all when none)
#
# The seeds come from fuzz/corpus/<target>; what the fuzzer learns goes to
# $TAPWRIGHT_FUZZ_OUT (default fuzz/out) and survives between local runs.
# A finding is written to <out>/artifacts/<target>/: copy it to
# fuzz/regressions/<target>/ and add a test in tests/io/ that reads it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-60}
jobs=${2:-1}
only=("${@:3}")
build=${TAPWRIGHT_FUZZ_BUILD_DIR:-$root/build-fuzz}
out=${TAPWRIGHT_FUZZ_OUT:-$here/out}

if ! command -v clang++ > /dev/null || ! command -v clang > /dev/null; then
  echo "fuzz: clang is not installed, the fuzzers are not built"
  # CI installs clang through scripts/setup.sh, so there a missing clang is a
  # broken set-up, not a reason to skip.
  if [ "${CI:-}" = true ]; then exit 1; fi
  exit 0
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAPWRIGHT_FUZZ=ON -DTAPWRIGHT_SANITIZE=address,undefined \
  -DTAPWRIGHT_WITH_QT=OFF -DTAPWRIGHT_WITH_BENCH=OFF -DTAPWRIGHT_WERROR=ON \
  > "$build.configure.log" 2>&1 || {
  cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target tapwright_fuzzers -j "${TAPWRIGHT_JOBS:-$(nproc)}" \
  > "$build.build.log" 2>&1 || { cat "$build.build.log"; exit 1; }

# A header that makes the reader ask for gigabytes is a finding, not a slow
# run: libFuzzer reports any single malloc above the limit.
limits=(-rss_limit_mb=4096 -malloc_limit_mb=2048 -timeout=30)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=()
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" ${name#fuzz_} "* ]]; then continue; fi
  targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets were built"
  exit 1
fi

status=0
mkdir -p "$out/logs"

# Reproducers first: a fixed finding must stay fixed before any time is spent
# looking for new ones.
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  regressions=("$here/regressions/$name"/*)
  [ -e "${regressions[0]}" ] || continue
  if ! "$build/fuzz/$target" "${limits[@]}" "${regressions[@]}" > "$out/logs/$name-replay.log" 2>&1; then
    echo "fuzz: $target fails on a committed reproducer:"
    tail -n 40 "$out/logs/$name-replay.log"
    status=1
  else
    echo "fuzz: $target passes its ${#regressions[@]} reproducers"
  fi
done

pids=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  rm -f "$out/logs/$name".*.log
  # Artifacts newer than this mark are the findings of this run.
  touch "$out/artifacts/$name.started"
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
  for ((j = 0; j < jobs; j++)); do
    # Every process writes what it learns into the shared corpus and, with
    # -reload, picks up what the others found.
    "$build/fuzz/$target" "${limits[@]}" "${dict[@]}" -max_total_time="$seconds" \
      -print_final_stats=1 -reload=1 -artifact_prefix="$out/artifacts/$name/" \
      "$out/corpus/$name" "$here/corpus/$name" > "$out/logs/$name.$j.log" 2>&1 &
    pids+=("$!:$name:$j")
  done
done

declare -A failed
for entry in "${pids[@]}"; do
  IFS=: read -r pid name j <<< "$entry"
  if ! wait "$pid"; then failed[$name]=1; fi
done

printf '%-12s %14s %12s %s\n' target executions "exec/s" findings
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  logs=("$out/logs/$name".*.log)
  execs=$(cat "${logs[@]}" | awk -F: '/stat::number_of_executed_units/ {s += $NF} END {print s + 0}')
  rate=$(cat "${logs[@]}" | awk -F: '/stat::average_exec_per_sec/ {s += $NF} END {print s + 0}')
  # Slow units are reported for information only; crashes, leaks, undefined
  # behaviour, over-limit allocations and timeouts are findings.
  findings=$(find "$out/artifacts/$name" -type f ! -name 'slow-unit-*' -newer "$out/artifacts/$name.started" | wc -l)
  printf '%-12s %14s %12s %s\n' "$target" "$execs" "$rate" "$findings"
  if [ -n "${failed[$name]:-}" ] || [ "$findings" -gt 0 ]; then
    status=1
    for log in "${logs[@]}"; do
      if grep -q -E '^==[0-9]+==ERROR|runtime error|SUMMARY: |Test unit written' "$log"; then
        echo "--- $log"
        grep -E -A 30 '^==[0-9]+==ERROR|runtime error|^SUMMARY' "$log" | head -n 60
        grep 'Test unit written' "$log" || true
      fi
    done
  fi
done
exit $status
