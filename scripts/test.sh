#!/usr/bin/env bash
# Sets up, checks that every #include runs down the layers of src/, builds,
# builds the Debian package and tries it in a throw-away root
# (scripts/package-test.sh), and runs every test of Tapwright.
# With --full, or CI=true, it then runs the suite again under the sanitizers
# (scripts/sanitize.sh) and each fuzzer for 60 s (fuzz/run.sh).
#
# It prints one line per test executable and every failed test in full;
# the whole log is in build/Testing/test.log, or on the terminal with
# --verbose. The exit status is not 0 when anything failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
full=0
verbose=0
[ "${CI:-}" = true ] && full=1
for arg in "$@"; do
  case $arg in
    --full) full=1 ;;
    --verbose) verbose=1 ;;
    *) echo "test: unknown argument '$arg' (--full, --verbose)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
bash "$root/scripts/check_layers.sh"
bash "$root/scripts/build.sh" -DTAPWRIGHT_WERROR=ON > "$build.build.log" 2>&1 || { cat "$build.build.log"; exit 1; }
export QT_QPA_PLATFORM=offscreen

package=0
bash "$root/scripts/package-test.sh" || package=$?

suite=0
log=$build/Testing/test.log
mkdir -p "$build/Testing"
if [ "$verbose" = 1 ]; then
  (cd "$build" && ctest --output-on-failure -j "$(nproc)") 2>&1 | tee "$log" || suite=$?
else
  python3 "$root/scripts/ctest_brief.py" "$build" "$log" -j "$(nproc)" || suite=$?
fi

if [ "$full" = 1 ]; then
  more=0
  TAPWRIGHT_TEST_VERBOSE=$verbose bash "$root/scripts/sanitize.sh" asan tsan || more=$?
  bash "$root/fuzz/run.sh" "${TAPWRIGHT_FUZZ_SECONDS:-60}" || more=$?
  # The closing lines are the suite's, as they are without --full.
  echo "test: the suite, once more:"
  sed -n '/^[0-9]*% tests passed, /,$p' "$log" | sed '/^Label Time Summary:/,/^$/d'
  [ "$more" = 0 ] || { echo "test: the sanitizer or fuzzer runs failed" >&2; exit "$more"; }
fi
[ "$package" = 0 ] || { echo "test: the package check failed" >&2; exit "$package"; }
exit "$suite"
