#!/usr/bin/env bash
# Plays the output in the real window and takes docs/playing.png: the wave
# screen with the play line, and the status bar with the side and the time.
#
# The window runs under an Xvfb of its own and plays into a PulseAudio
# server of its own (tests/sound/pulse_server.sh); xdotool drives the menus
# and the choosers as a user would. The signal is a 2000 Hz file, so that
# the 500 samples of the wave window last a quarter of a second and the
# line can be caught crossing them: the first picture that shows it is
# kept.
#
#   docs/play_screenshot.sh [DISPLAY_NUMBER]     (73 unless given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
display=:${1:-73}
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-playshot.XXXXXX")
xvfb_pid=
window_pid=
source "$root/tests/sound/pulse_server.sh"
cleanup() {
  local status=$?
  [ -z "$window_pid" ] || { kill "$window_pid" 2> /dev/null || true; wait "$window_pid" 2> /dev/null || true; }
  pulse_server_stop
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; }
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

pulse_server_start "$work"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
pulse_wait_for 20 xdpyinfo || { echo "play_screenshot: Xvfb did not start" >&2; exit 1; }

# The files, where the choosers open: the coefficients the chooser offers
# first, and a low-rate signal.
mkdir "$work/files"
cp "$root/examples/coeff0.txt" "$work/files/"
"$python" - "$work/files/low.wav" << 'PY'
import sys, wave, math
rate, n = 2000, 6000
frames = bytearray()
for i in range(n):
    t = i / rate
    v = 8000 * math.sin(2 * math.pi * 13 * t) + 3000 * math.sin(2 * math.pi * 410 * t)
    frames += int(v).to_bytes(2, "little", signed=True)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
PY

cd "$work/files"
"$build/tapwright" > "$work/window.log" 2>&1 &
window_pid=$!
pulse_wait_for 20 xdotool search --onlyvisible --name 'Tapwright' || { echo "no window" >&2; exit 1; }
window=$(xdotool search --onlyvisible --name 'Tapwright' | head -n 1)
# There is no window manager: the keys go to the window that has the focus.
focus_main() { xdotool windowfocus "$window" 2> /dev/null || true; }
focus_main

# Waits for a window whose name matches, then gives it the keys.
keys_to() {
  local name=$1
  shift
  pulse_wait_for 20 xdotool search --onlyvisible --name "$name" || { echo "no window '$name'" >&2; exit 1; }
  local id
  id=$(xdotool search --onlyvisible --name "$name" | tail -n 1)
  xdotool windowfocus "$id" 2> /dev/null || true
  xdotool "$@"
}
gone() { ! xdotool search --onlyvisible --name "$1" > /dev/null 2>&1; }

# 係数読み込み: the chooser offers coeff0.txt; 表示切替え: the third
# button; Wave読み込み: low.wav.
focus_main; xdotool key alt+f
xdotool key l
keys_to '開く|Open|係数' key Return
pulse_wait_for 20 gone '開く|Open'
focus_main; xdotool key alt+b
xdotool key s
keys_to '表示' key Tab Tab Down Down Return
pulse_wait_for 20 gone '^表示$'
focus_main; xdotool key alt+w
xdotool key l
keys_to '開く|Open|Wave' type --delay 20 low.wav
xdotool key Return
pulse_wait_for 20 gone '開く|Open'

# 出力の再生, then pictures as fast as they come for one and a half seconds;
# then the first one whose line has passed the first quarter of the window
# is looked for among them.
focus_main
xdotool key ctrl+2
start=$(date +%s%N)
i=1000
while [ $(($(date +%s%N) - start)) -lt 1500000000 ]; do
  xwd -root -silent > "$work/shot$i.xwd"
  i=$((i + 1))
done
found=0
for shot in "$work"/shot*.xwd; do
  convert "$shot" "$work/shot.png"
  # Nothing else on the wave screen is pure red: where the line crosses a
  # row of the input box.
  x=$(convert "$work/shot.png" -crop 1024x1+0+100 txt:- | grep -m 1 '#FF0000' | cut -d, -f1 || true)
  if [ -n "$x" ] && [ "$x" -ge 200 ]; then
    found=1
    break
  fi
done
[ "$found" = 1 ] || {
  cp "$work/shot.png" "${TMPDIR:-/tmp}/tapwright-playshot-last.png"
  echo "play_screenshot: no picture showed the play line (the last: ${TMPDIR:-/tmp}/tapwright-playshot-last.png)" >&2
  exit 1
}
# The window alone, without the empty screen around it.
eval "$(xdotool getwindowgeometry --shell "$window")"
convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/playing.png"
echo "play_screenshot: docs/playing.png"
