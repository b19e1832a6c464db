#!/usr/bin/env bash
# Sets up, builds and starts the Tapwright window in examples/, where the
# coefficient chooser's first offer, coeff0.txt, is waiting.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$root/examples"
exec "$build/tapwright" "$@"
