#!/usr/bin/env bash
# Screenshots of the window drawn at the scale of its size, a zoomed
# passband and the logarithmic frequency axis: the window under its own
# Xvfb, resized to the whole screen (there is no window manager to maximise
# it), driven with xdotool.
#   bash docs/frame-shots.sh OUTDIR [DISPLAY_NUMBER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
out=$(mkdir -p "$1" && cd "$1" && pwd)
display=:${2:-73}
source "$root/docs/xvfb-session.sh"

xvfb_session 1600x1200
menu=19  # the client area starts below the menu bar

shot() { import -window "$win" "$out/$1"; }
menuitem() {  # the mnemonics after 描画(B)
  xdotool windowfocus "$win"; sleep 0.2
  xdotool key alt+b; sleep 0.3
  for k in "$@"; do xdotool key "$k"; sleep 0.3; done
  sleep 0.6
}
start() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  sleep 0.5
  (cd "$root/examples" && exec "$build/tapwright" "$@") >/dev/null 2>&1 &
  app_pid=$!
  sleep 2
  win=$(xdotool search --sync --name " - Tapwright" | head -1)
  xdotool windowmove "$win" 0 0 windowsize "$win" 1600 1200
  sleep 1
  xdotool windowfocus "$win"
}

start lowpass400.txt tones16s.wav
# The screens at the scale of the maximised window.
shot max-response.png
menuitem a p; shot max-phase.png
menuitem a g; shot max-delay.png
menuitem a i; shot max-impulse.png
menuitem a t; shot max-step.png
menuitem a z; shot max-zeros.png
# The coefficients and the waves: the display dialog's second and third
# buttons, from the response's.
start lowpass400.txt tones16s.wav
# The dialog's buttons stand at 22, 34 and 55 dialog units from its corner.
choose() {
  menuitem s
  local dlg x y
  dlg=$(xdotool search --sync --onlyvisible --name "^表示$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$dlg")"
  xdotool mousemove $((X + 40)) $((Y + $1)) click 1; sleep 0.3
  xdotool key Return; sleep 0.8
}
choose 64; shot max-coeff.png
choose 98; shot max-waves.png

# The wave screen through the display dialog, then the response again in a
# new window.
start lowpass400.txt tones16s.wav
# A zoomed passband: the scale of this window is min(1600/640, 1181/520).
geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h - 19}')
read -r cw ch <<<"$geometry"
s=$(python3 -c "print(min($cw/640, $ch/520))")
px() { python3 -c "print(int(($1) * $s))"; }
# Drag from 0 Hz to 1300 Hz (x0 + 360 * 1300 / 11025), then Shift+drag the
# gain rows 38 to 44 (1 dB to -2 dB).
x1=$(px 100); x2=$(px "100 + 360 * 1300 / 11025"); y=$(px 200)
xdotool mousemove "$x1" $((y + menu)); sleep 0.2; xdotool mousedown 1; sleep 0.2
xdotool mousemove "$(( (x1 + x2) / 2 ))" $((y + menu)); sleep 0.2
xdotool mousemove "$x2" $((y + menu)); sleep 0.2; xdotool mouseup 1
sleep 0.8
ya=$(px 98); yb=$(px 104); xg=$(px 200)
xdotool mousemove "$xg" $((ya + menu)); sleep 0.2; xdotool keydown shift; sleep 0.2
xdotool mousedown 1; sleep 0.2; xdotool mousemove "$xg" $((yb + menu)); sleep 0.2
xdotool mouseup 1; sleep 0.2; xdotool keyup shift
sleep 0.8
xdotool mousemove "$(px 250)" $(($(px 130) + menu)); sleep 0.5
shot zoomed-passband.png
# Back to the whole range and the gain range of the dialog's defaults are
# left as they are; the log axis on the whole range.
xdotool key Home; sleep 0.5
menuitem l
xdotool mousemove "$(px 300)" $(($(px 150) + menu)); sleep 0.5
shot log-axis.png
menuitem a g; shot log-delay.png
echo "screenshots in $out"
