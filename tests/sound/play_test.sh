#!/usr/bin/env bash
# tapwright-cli play through a real sound server: starts a PulseAudio server
# of its own (its own runtime folder, home and configuration, a null sink),
# records the sink's monitor with parec while `play` plays, and finds the
# bytes that "Wave書き込み" writes, sample for sample, in the recording.
# The server and the recorder are stopped by their pids; no other server is
# touched: every client is pointed at this server's socket.
#
#   play_test.sh TAPWRIGHT_CLI
set -euo pipefail
cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# The system's Python, which has the python3-numpy that the set-up installs.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in pulseaudio parec pactl "$python"; do
  command -v "$tool" > /dev/null || { echo "play_test: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-sound.XXXXXX")
server_pid=
recorder_pid=
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
cleanup() {
  local status=$?
  stop "$recorder_pid"
  stop "$server_pid"
  if [ "$status" -ne 0 ] && [ -f "$work/server.log" ]; then
    echo "--- server log" >&2
    tail -n 30 "$work/server.log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

mkdir -m 700 "$work/run" "$work/home" "$work/config"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
export PULSE_SERVER=unix:$work/run/pulse/native PULSE_RUNTIME_PATH=$work/run/pulse
unset PULSE_COOKIE PULSE_SINK PULSE_SOURCE DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen
# No client starts a server of its own.
printf 'autospawn = no\n' > "$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf

# Waits up to `seconds` for a command to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@" > /dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Without a server, play says so and fails.
set +e
"$cli" play --wave "$root/examples/tones16s.wav" > /dev/null 2> "$work/nodevice.err"
status=$?
set -e
if [ "$status" -ne 1 ] || ! grep -q '^tapwright-cli: play: ' "$work/nodevice.err"; then
  echo "play_test: without a server play exited $status:" >&2
  cat "$work/nodevice.err" >&2
  exit 1
fi
echo "play_test: without a server: $(grep '^tapwright-cli: play: ' "$work/nodevice.err")"

# The server. Running as root is fine for a server of one's own (it warns);
# no realtime or D-Bus, nothing loaded but the socket and the null sink,
# whose norewinds=1 keeps the monitor from losing the start of each stream.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  --realtime=no --high-priority=no --disallow-module-loading=no \
  --log-target=file:"$work/server.log" --log-level=notice \
  -L "module-native-protocol-unix socket=$work/run/pulse/native" \
  -L "module-null-sink sink_name=tw norewinds=1 rate=44100 format=s16le channels=2" &
server_pid=$!
wait_for 20 pactl info || { echo "play_test: the server did not start" >&2; exit 1; }
pactl set-default-sink tw

"$python" "$here/match.py" make "$work/in.wav"
"$cli" filter "$root/examples/coeff0.txt" "$work/in.wav" "$work/written.wav"

# Plays one side and finds `wanted` from frame `first` on in the recording.
play_and_find() {
  local name=$1 wanted=$2 first=$3
  shift 3
  local recording=$work/$name.raw
  parec -d tw.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    "$recording" &
  recorder_pid=$!
  wait_for 20 bash -c '[ -n "$(pactl list short source-outputs)" ]' ||
    { echo "play_test: parec did not connect" >&2; exit 1; }
  "$cli" play "$@"
  # The last frames reach the file a recorder's latency after they played.
  # Equal samples are looked for until they are there; should they never
  # be, a correlation decides whether the server only altered them.
  local found
  if wait_for 20 "$python" "$here/match.py" find "$wanted" "$recording" "$first"; then
    found=$("$python" "$here/match.py" find "$wanted" "$recording" "$first")
  elif ! found=$("$python" "$here/match.py" find "$wanted" "$recording" "$first" --correlate); then
    echo "$found" >&2
    echo "play_test: $name: the played samples are not in the recording" >&2
    exit 1
  fi
  echo "play_test: $name: $found"
  stop "$recorder_pid"
  recorder_pid=
}

play_and_find output "$work/written.wav" 0 --coeff "$root/examples/coeff0.txt" --wave "$work/in.wav"
play_and_find input "$work/in.wav" 22050 --coeff "$root/examples/coeff0.txt" --wave "$work/in.wav" \
  --input --from 0.5

stop "$server_pid"
server_pid=
echo "play_test: passed"
