#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each in a build tree of its
# own next to the ordinary one and without the benchmarks:
#
#   asan  the whole suite (Qt tests included) under AddressSanitizer, its
#         LeakSanitizer, and UndefinedBehaviorSanitizer; the first error
#         ends the test.
#   tsan  the tests that run threads, the filter's, the streamed pass's,
#         the playback stream's, the window's reads off its thread and
#         the wave envelope's summaries, under ThreadSanitizer.
#
#   scripts/sanitize.sh [asan] [tsan]     (both when none is named)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
jobs=${TAPWRIGHT_JOBS:-$(nproc)}
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)

# -O1 -g1: line tables are all a sanitizer's report needs, and the build
# takes half the time of -O2 -g; without NDEBUG the asserts are checked too.
configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DTAPWRIGHT_WITH_BENCH=OFF -DTAPWRIGHT_WERROR=ON "$@" > "$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; exit 1; }
}

export QT_QPA_PLATFORM=offscreen

# ctest in a build tree, told briefly (one line per test executable, the
# failures in full, the whole log in DIR/Testing/test.log), or in full with
# TAPWRIGHT_TEST_VERBOSE=1.
run_ctest() {
  local dir=$1
  shift
  if [ "${TAPWRIGHT_TEST_VERBOSE:-0}" = 1 ]; then
    ctest --test-dir "$dir" --output-on-failure "$@"
  else
    mkdir -p "$dir/Testing"
    python3 "$root/scripts/ctest_brief.py" "$dir" "$dir/Testing/test.log" "$@"
  fi
}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for kind in "${kinds[@]}"; do
  case $kind in
    asan)
      dir=${TAPWRIGHT_ASAN_BUILD_DIR:-$build-asan}
      echo "sanitize: AddressSanitizer and UndefinedBehaviorSanitizer in $dir"
      configure "$dir" -DTAPWRIGHT_SANITIZE=address,undefined
      cmake --build "$dir" -j "$jobs" > "$dir.build.log" 2>&1 || { cat "$dir.build.log"; exit 1; }
      # Faults and leaks inside the system's libraries (fontconfig's caches, which it
      # keeps for the life of the process) are not ours to fix; the file
      # names them one by one.
      ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=$root/scripts/asan.supp \
      LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
        run_ctest "$dir" -j "$jobs"
      ;;
    tsan)
      dir=${TAPWRIGHT_TSAN_BUILD_DIR:-$build-tsan}
      echo "sanitize: ThreadSanitizer over the filter's and the streams' tests in $dir"
      configure "$dir" -DTAPWRIGHT_SANITIZE=thread -DTAPWRIGHT_WITH_QT=OFF
      cmake --build "$dir" --target test_dsp test_pass test_view test_io -j "$jobs" > "$dir.build.log" 2>&1 || {
        cat "$dir.build.log"; exit 1; }
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        run_ctest "$dir" --no-tests=error -j "$jobs" -L '^(dsp|pass|view|io)$' \
          -R 'Fir|Filter|Stream|SideSwitch|BackgroundRead|Summar'
      ;;
    *)
      echo "sanitize: unknown kind '$kind' (asan or tsan)" >&2
      exit 2
      ;;
  esac
done
