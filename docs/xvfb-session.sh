# Sourced by the screenshot scripts, after they set $display: a work folder
# that stands in for HOME, and a clean-up at exit that stops the window
# ($app_pid) and the X server. `xvfb_session WIDTHxHEIGHT` starts the server
# and points the window's display, HOME and settings at it.
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

xvfb_session() {
  Xvfb "$display" -screen 0 "${1}x24" >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display HOME=$work XDG_CONFIG_HOME=$work/.config
  sleep 1
}
