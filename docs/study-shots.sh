#!/usr/bin/env bash
# Makes the README's screenshots of studying a filter in the window: the
# read-out under the mouse on each screen, and the wave window moved to the
# end of a long stereo file. Runs the window under its own Xvfb and drives
# it with xdotool, as a user would with mouse and keys.
#   bash docs/study-shots.sh [DISPLAY_NUMBER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
display=:${1:-67}
source "$root/docs/xvfb-session.sh"

# Thirty seconds of 16-bit stereo at 22050 Hz: a rising chirp on the left,
# 440 Hz and 3 kHz on the right.
python3 - "$work/long.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)
frames = bytearray()
for i in range(22050 * 30):
    t = i / 22050
    left = int(8000 * math.sin(2 * math.pi * (200 + 100 * t) * t))
    right = int(3000 * math.sin(2 * math.pi * 3000 * t) + 6000 * math.sin(2 * math.pi * 440 * t))
    frames += struct.pack('<hh', left, right)
w.writeframes(bytes(frames))
w.close()
PY

xvfb_session 1024x768
(cd "$root/examples" && exec "$build/tapwright" coeff0.txt "$work/long.wav") >/dev/null 2>&1 &
app_pid=$!
sleep 2
win=$(xdotool search --sync --name " - Tapwright" | head -1)
xdotool windowfocus "$win"
menu=19  # the client area starts below the menu bar

# Moves the mouse to client point (x, y).
point() { xdotool mousemove "$1" $(($2 + menu)); sleep 0.4; }
shot() { import -window "$win" "$root/docs/$1"; }
# Chooses screen N (0, 1, 2) in the display dialog.
screen() {
  xdotool windowfocus "$win"; sleep 0.2
  xdotool key alt+b; sleep 0.3; xdotool key s; sleep 0.8
  xdotool mousemove 220 $((207 + 34 * $1)) click 1; sleep 0.2
  xdotool mousemove 378 219 click 1; sleep 0.8
}

point 190 181
shot readout-response.png
screen 1
point 172 120
shot readout-coefficients.png
screen 2
point 330 200
shot readout-waves.png
xdotool windowfocus "$win"; sleep 0.2
xdotool key alt+b; sleep 0.3; xdotool key c; sleep 0.5  # channel 2
xdotool key End; sleep 0.5
point 560 330
shot wave-end.png
echo "study shots: docs/readout-response.png docs/readout-coefficients.png docs/readout-waves.png docs/wave-end.png"
