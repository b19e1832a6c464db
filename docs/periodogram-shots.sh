#!/usr/bin/env bash
# Makes the README's screenshots of the spectrum screens: tones16s.wav
# through the 400-tap lowpass, its right channel (tones at 1 and 5 kHz)
# with the read-out at the tone the filter passes and at the one it takes
# out, the left channel (440 Hz under noise) zoomed on a logarithmic axis,
# the spectrum of the wave screen's window, and a 10-minute file while its
# spectra are computed. Runs the window under its own Xvfb and drives it
# with xdotool.
#   bash docs/periodogram-shots.sh [DISPLAY_NUMBER] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
display=:${1:-72}
out=${2:-$root/docs}
source "$root/docs/xvfb-session.sh"

xvfb_session 1024x768
menu=19  # the client area starts below the menu bar
win=

start() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  sleep 0.5
  (cd "$root/examples" && exec "$build/tapwright" "$@") >/dev/null 2>&1 &
  app_pid=$!
  sleep 2
  win=$(xdotool search --sync --name " - Tapwright" | head -1)
  xdotool windowfocus "$win"
}
point() {
  xdotool mousemove $(($1 + 7)) $(($2 + menu + 7)); sleep 0.2
  xdotool mousemove "$1" $(($2 + menu)); sleep 0.4
}
shot() { import -window "$win" "$out/$1"; }
# Chooses the item with mnemonic $1 of 描画 (of 描画 → 解析 when $2 is given).
draw() {
  xdotool windowfocus "$win"; sleep 0.2
  xdotool key alt+b; sleep 0.3
  if [ $# -gt 1 ]; then xdotool key a; sleep 0.3; fi
  xdotool key "$1"; sleep "${3:-1.5}"
}

start lowpass400.txt tones16s.wav
draw c                              # the right channel: 1 and 5 kHz
draw f a; point 132 200; shot periodogram-passband.png
point 263 200; shot periodogram-stopband.png
# The left channel from 200 Hz to 4 kHz on the logarithmic axis.
draw c
xdotool mousemove 107 $((150 + menu)) mousedown 1; sleep 0.2
xdotool mousemove 231 $((150 + menu)) mouseup 1; sleep 1
draw l
point 192 200; shot periodogram-zoomed-log.png
xdotool key Home; sleep 0.3
draw l
# The window of the wave screen alone: 500 samples, 23 ms.
draw v a; point 117 200; shot periodogram-window.png

# Ten minutes of stereo: the screen while the spectra are computed.
/usr/bin/python3 - "$work/long.wav" <<'PY'
import struct, sys
import numpy as np
rate, frames = 44100, 44100 * 600
t = np.arange(frames) / rate
x = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.05 * np.random.default_rng(1).uniform(-1, 1, frames)
v = np.round(np.stack([x, x[::-1]], axis=1) * 32767).astype("<i2").tobytes()
fmt = struct.pack("<HHIIHH", 1, 2, rate, rate * 4, 4, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(v)) + v
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
start lowpass400.txt "$work/long.wav"
sleep 4                             # the read
draw f a 0.3; shot periodogram-computing.png
