#!/usr/bin/env bash
# Makes docs/file-chooser.png and docs/print-dialog.png: Qt's file chooser
# (the coefficient load) and print dialog of the window under Xvfb, started
# with LANG=C.UTF-8 and no login session, where they speak Japanese as the
# menus do. The window's stderr must stay empty all along; the script fails
# otherwise. Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh).
#   bash docs/dialogs.sh [DISPLAY-NUMBER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
number=${1:-77}
work=$(mktemp -d)
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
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

# Keys go to the focused window; without a window manager the script gives
# the focus itself. The short pauses let a menu open before its item's key.
press() {  # window, then keys
  local window=$1
  shift
  xdotool windowfocus "$window"
  xdotool key --delay 300 "$@"
}

shoot() {  # window title, output file
  local window
  window=$(xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  sleep 1  # the dialog paints after it is mapped
  import -window root "$2"
  press "$window" Escape
}

# 係数読み込み(L) in FIRフィルタ(F)
press "$main" alt+f l
shoot '^開く$' "$root/docs/file-chooser.png"
# 印刷(P)... Ctrl+P
press "$main" ctrl+p
shoot '^印刷$' "$root/docs/print-dialog.png"
# ｱﾌﾟﾘｹｰｼｮﾝの終了(X) in 印刷(P)
press "$main" alt+p x
for _ in $(seq 50); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$app" 2> /dev/null; then
  echo "dialogs: the window did not close from its menu" >&2
  exit 1
fi
wait "$app" || { echo "dialogs: the window ended with status $?" >&2; exit 1; }
app=
if [ -s "$work/stderr" ]; then
  echo "dialogs: the window wrote to stderr:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
echo "dialogs: docs/file-chooser.png, docs/print-dialog.png; the window's stderr stayed empty"
