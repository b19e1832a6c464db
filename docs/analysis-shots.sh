#!/usr/bin/env bash
# Makes the README's screenshots of the analysis screens: each screen of
# 描画 → 解析 with the read-out under the mouse, and the figures of
# 測定値. Runs the window under its own Xvfb and drives it with xdotool.
#   bash docs/analysis-shots.sh [DISPLAY_NUMBER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
display=:${1:-71}
source "$root/docs/xvfb-session.sh"

xvfb_session 1024x768
(cd "$root/examples" && exec "$build/tapwright" bandpass.txt) >/dev/null 2>&1 &
app_pid=$!
sleep 2
win=$(xdotool search --sync --name " - Tapwright" | head -1)
xdotool windowfocus "$win"
menu=19  # the client area starts below the menu bar

# A move from beside the point, so that the view sees the mouse arrive.
point() {
  xdotool mousemove $(($1 + 7)) $(($2 + menu + 7)); sleep 0.2
  xdotool mousemove "$1" $(($2 + menu)); sleep 0.4
}
shot() { import -window "$win" "$root/docs/$1"; }
# Chooses the item with mnemonic $1 of 描画 → 解析.
analysis() {
  xdotool windowfocus "$win"; sleep 0.2
  xdotool key alt+b; sleep 0.3; xdotool key a; sleep 0.3; xdotool key "$1"; sleep 0.8
}

analysis p; point 250 200; shot analysis-phase.png
analysis g; point 200 100; shot analysis-delay.png
analysis i; point 300 150; shot analysis-impulse.png
analysis t; point 300 150; shot analysis-step.png
analysis z; point 383 153; shot analysis-zeros.png

# 測定値 on the example lowpass coeff0.txt: the dialog with its edges typed,
# then the figures.
kill "$app_pid" 2>/dev/null || true
sleep 0.5
(cd "$root/examples" && exec "$build/tapwright" coeff0.txt) >/dev/null 2>&1 &
app_pid=$!
sleep 2
win=$(xdotool search --sync --name " - Tapwright" | head -1)
xdotool windowfocus "$win"; sleep 0.2
xdotool key alt+b; sleep 0.3; xdotool key m; sleep 1
xdotool mousemove 365 299 click 1; sleep 0.3   # the edges' edit
xdotool type --delay 50 "2000, 3500"; sleep 0.3
import -window root -crop 700x560+0+0 "$root/docs/measure-dialog.png"
xdotool key Return; sleep 1
import -window root -crop 700x560+0+0 "$root/docs/measure-result.png"
