#!/usr/bin/env bash
# Builds the Debian package of Tapwright into the build folder and prints
# its path: build/tapwright_VERSION_ARCH.deb. It installs on Debian 12 with
#   sudo apt install ./build/tapwright_*.deb
# and goes again with `sudo apt remove tapwright`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh" > /dev/null
log=$build/package.log
(cd "$build" && cpack -G DEB -B "$build/package" > "$log" 2>&1) || {
  cat "$log" >&2; exit 1; }
deb=$(ls -t "$build"/package/tapwright_*.deb | head -n 1)
cp "$deb" "$build/"
echo "$build/$(basename "$deb")"
