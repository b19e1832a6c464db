#!/usr/bin/env bash
# Makes docs/design-panel.png and docs/design-panel-refused.png: the window
# under Xvfb with the design panel open beside it, after a design made by
# typing into the panel (a 151-tap equiripple bandpass, with its report),
# and after an even tap count for a highpass (refused on its field while the
# last design stays). Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh).
#   bash docs/design-panel.sh [DISPLAY-NUMBER] [OUTPUT-FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
number=${1:-78}
out=${2:-$root/docs}
work=$(mktemp -d)
Xvfb ":$number" -screen 0 1200x720x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -z "$app" ] || kill "$app" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=:$number
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

cd "$root/examples"
env -u XDG_RUNTIME_DIR -u LC_ALL -u LANGUAGE LANG=C.UTF-8 HOME="$work" \
  XDG_CONFIG_HOME="$work/.config" QT_QPA_PLATFORM=xcb "$build/tapwright" 2> "$work/stderr" &
app=$!
main=$(xdotool search --sync --onlyvisible --name 'Tapwright' | head -n 1)

press() {  # window, then keys
  local window=$1
  shift
  xdotool windowfocus "$window"
  xdotool key --delay 200 "$@"
}
# Replaces the text of the edit that has the focus.
retype() {  # text
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
}

# フィルタ設計(D) in FIRフィルタ(F)
press "$main" alt+f d
panel=$(xdotool search --sync --onlyvisible --name '^フィルタ設計$' | head -n 1)
# From 閉じる: the band group, the method group, then the tap count.
press "$panel" Tab Down Down
press "$panel" Tab Down Down Down Down
press "$panel" Tab
retype 151
press "$panel" Tab
retype "1500, 2000, 5000, 5500"
press "$panel" Tab Tab Tab
retype 0.5
press "$panel" Tab
retype 60
sleep 2  # the pause, the design and the paint
import -window root "$out/design-panel.png"

# An even tap count, then the band made a highpass: refused on the tap
# field.
press "$panel" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
retype 150
sleep 1
press "$panel" shift+Tab shift+Tab Up
sleep 1
import -window root "$out/design-panel-refused.png"

if [ -s "$work/stderr" ]; then
  echo "design-panel: the window wrote to stderr:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
