#!/usr/bin/env bash
# render's SVG, drawn by a browser's engine (librsvg's rsvg-convert), looks
# like its PNG: the same size, and few pixels that differ by much (the
# engine antialiases edges and draws the dotted grid its own way).
#   render_svg_test.sh TAPWRIGHT_CLI EXAMPLES_DIR
set -euo pipefail
cli=$1
examples=$2
for tool in rsvg-convert compare; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME=$dir XDG_CONFIG_HOME=$dir/.config QT_QPA_PLATFORM=offscreen
failed=0
check() {  # name, then render's arguments before OUT
  local name=$1; shift
  "$cli" render "$@" "$dir/$name.png"
  "$cli" render "$@" "$dir/$name.svg"
  rsvg-convert "$dir/$name.svg" -o "$dir/$name-svg.png"
  local size want
  size=$(identify -format '%wx%h' "$dir/$name-svg.png")
  want=$(identify -format '%wx%h' "$dir/$name.png")
  local differing
  differing=$(compare -metric AE -fuzz 40% "$dir/$name.png" "$dir/$name-svg.png" null: 2>&1 || true)
  local total=$(( ${want%x*} * ${want#*x} ))
  if [ "$size" != "$want" ] || [ "${differing%%.*}" -gt $(( total / 20 )) ]; then
    echo "FAILED $name: $size (want $want), $differing of $total pixels differ"
    failed=1
  else
    echo "ok $name: $differing of $total pixels differ"
  fi
}
check response --coeff "$examples/coeff0.txt"
check coefficients --coeff "$examples/bandpass.txt" --mode 1
check waves --coeff "$examples/coeff0.txt" --wave "$examples/chirp16.wav" --mode 2 --size 800x600
exit $failed
