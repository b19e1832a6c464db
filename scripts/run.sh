#!/usr/bin/env bash
# Sets up, builds and starts the Tapwright window in examples/, where the
# coefficient chooser's first offer, coeff0.txt, is waiting.
#
# Only the window is built (no tests, benchmarks or fuzzers). Each step
# prints one line; what apt and cmake say goes to the logs in build/ (or
# $TAPWRIGHT_BUILD_DIR), and a step that fails shows the end of its log.
# Arguments go on to tapwright (files to load).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
mkdir -p "$build"

step() {
  local what=$1 log=$2
  shift 2
  echo "run: $what (log: $log)"
  if ! "$@" > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "run: $what failed; the whole log is $log" >&2
    exit 1
  fi
}

step "checking the Debian packages" "$build/setup.log" bash "$root/scripts/setup.sh"
step "configuring $build" "$build/configure.log" \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "building tapwright" "$build/build.log" \
  cmake --build "$build" --target tapwright -j "$(nproc)"
echo "run: starting $build/tapwright in $root/examples"
cd "$root/examples"
exec "$build/tapwright" "$@"
