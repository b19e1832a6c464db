#!/usr/bin/env bash
# Sets up, checks that every #include runs down the layers of src/, builds
# and runs every test of Tapwright.
# With --full, or CI=true, it then runs the suite again under the sanitizers
# (scripts/sanitize.sh) and each fuzzer for 60 s (fuzz/run.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
full=0
[ "${CI:-}" = true ] && full=1
for arg in "$@"; do
  case $arg in
    --full) full=1 ;;
    *) echo "test: unknown argument '$arg' (--full)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
bash "$root/scripts/check_layers.sh"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

if [ "$full" = 1 ]; then
  bash "$root/scripts/sanitize.sh" asan tsan
  bash "$root/fuzz/run.sh" "${TAPWRIGHT_FUZZ_SECONDS:-60}"
fi
