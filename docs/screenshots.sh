#!/usr/bin/env bash
# Makes the README's screenshots again with tapwright-cli render: one PNG of
# each screen of the window, from the files in examples/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
cd "$root"
"$cli" render docs/start.png
"$cli" render --coeff examples/coeff0.txt docs/response.png
"$cli" render --coeff examples/coeff0.txt --mode 1 --coeff-ymax 0.3 docs/coefficients.png
"$cli" render --coeff examples/coeff0.txt --wave examples/tones16s.wav --mode 2 docs/waves.png
# A filter designed by tapwright-cli design, then painted like any file.
designed=$(mktemp)
trap 'rm -f "$designed"' EXIT
"$cli" design bandpass --method remez --taps 151 --edges 1500,2000,5000,5500 --fs 22050 \
  --ripple 0.5 --atten 60 -o "$designed"
"$cli" render --coeff "$designed" --freq-ymax 100 docs/design-response.png
