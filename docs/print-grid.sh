#!/usr/bin/env bash
# Makes docs/print-grid.png: the top-left corner of the frequency-response
# plot as the window shows it (left, each pixel drawn as the 2.75 x 3.5
# pixels that one logical unit covers on paper at 300 dpi) and as printed
# (right, the PDF page rendered at 300 dpi), from tapwright-cli render.
#   bash docs/print-grid.sh [TAPWRIGHT-CLI] [OUT.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=${1:-$build/cli/tapwright-cli}
out=${2:-$root/docs/print-grid.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen HOME=$work XDG_CONFIG_HOME=$work/.config

"$cli" render --coeff "$root/examples/coeff0.txt" "$work/screen.png"
"$cli" render --print --coeff "$root/examples/coeff0.txt" "$work/page.pdf"
pdftoppm -r 300 -singlefile "$work/page.pdf" "$work/page"

# Logical units 60..300 across and 30..190 down. On the page one unit is
# 5.5 x 7 device pixels at 600 dpi, 2.75 x 3.5 at 300; the page's paint
# area starts 42 and 41 pixels in at 300 dpi (Qt's default PDF margins).
convert "$work/screen.png" -crop 240x160+60+30 +repage -filter point -resize 275%x350%! \
  "$work/screen-crop.png"
convert "$work/page.ppm" -crop 660x560+207+146 +repage "$work/page-crop.png"
convert "$work/screen-crop.png" "$work/page-crop.png" -bordercolor '#888' -border 2 +append \
  "$out"
echo "$out"
