#!/usr/bin/env bash
# tapwright-cli play through a real sound server: starts a PulseAudio server
# of its own (its own runtime folder, home and configuration, a null sink),
# records the sink's monitor with parec while `play` plays, and finds the
# bytes that "Wave書き込み" writes, sample for sample, in the recording.
# The server and the recorder are stopped by their pids; no other server is
# touched: every client is pointed at this server's socket.
#
#   play_test.sh TAPWRIGHT_CLI
#
# Exit status: 0 passed, 77 skipped (a tool is missing), other failed.
set -euo pipefail
cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# The system's Python, which has the python3-numpy that the set-up installs.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# Without the tools there is nothing to play through: the test is skipped
# (exit status 77, which ctest reads as skipped) and says why. CI installs
# them through scripts/setup.sh, so there a missing one is a broken set-up.
for tool in pulseaudio parec pactl sox "$python"; do
  if ! command -v "$tool" > /dev/null; then
    echo "play_test: skipped: $tool is missing (scripts/setup.sh installs it)" >&2
    if [ "${CI:-}" = true ]; then exit 1; fi
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-sound.XXXXXX")
server_pid=
recorder_pid=
player_pid=
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
cleanup() {
  local status=$?
  stop "$recorder_pid"
  stop "$player_pid"
  stop "$server_pid"
  if [ "$status" -ne 0 ] && [ -f "$work/server.log" ]; then
    echo "--- server log" >&2
    tail -n 30 "$work/server.log" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

source "$here/pulse_server.sh"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
wait_for() { pulse_wait_for "$@"; }

# Without a server, play says so and fails: the clients are pointed at a
# socket where no server listens yet.
mkdir -m 700 "$work/run" "$work/home" "$work/config"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
export PULSE_SERVER=unix:$work/run/pulse/native
printf 'autospawn = no\n' > "$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf
set +e
"$cli" play --wave "$root/examples/tones16s.wav" > /dev/null 2> "$work/nodevice.err"
status=$?
set -e
# The message is the one line on stderr: Qt's own note of the failed
# connection does not come before it.
if [ "$status" -ne 1 ] || ! grep -q '^tapwright-cli: play: ' "$work/nodevice.err" ||
  [ "$(wc -l < "$work/nodevice.err")" -ne 1 ]; then
  echo "play_test: without a server play exited $status and said:" >&2
  cat "$work/nodevice.err" >&2
  exit 1
fi
echo "play_test: without a server: $(grep '^tapwright-cli: play: ' "$work/nodevice.err")"

pulse_server_start "$work"
server_pid=$pulse_server_pid

"$python" "$here/match.py" make "$work/in.wav"
"$cli" filter "$root/examples/coeff0.txt" "$work/in.wav" "$work/written.wav"

# Plays one side and finds `wanted` from frame `first` on in the recording
# of `sink` in `sample_format`.
sink=tw
sample_format=s16le
play_and_find() {
  local name=$1 wanted=$2 first=$3
  shift 3
  local recording=$work/$name.raw
  parec -d "$sink.monitor" --raw --format="$sample_format" --rate=44100 --channels=2 \
    --latency-msec=20 "$recording" &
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
# The reference's output: highpass kept as the reference of coeff0 plays
# what the filter of highpass writes.
"$cli" filter "$root/examples/highpass.txt" "$work/in.wav" "$work/written-ref.wav"
play_and_find reference "$work/written-ref.wav" 0 --coeff "$root/examples/coeff0.txt" \
  --ref-coeff "$root/examples/highpass.txt" --wave "$work/in.wav" --ref

# A 24-bit file reaches the server as 32-bit samples, the written ones
# shifted left by 8 bits: a sink of 32 bits records them as they are.
pactl load-module module-null-sink sink_name=tw32 norewinds=1 rate=44100 format=s32le \
  channels=2 > /dev/null
pactl set-default-sink tw32
sink=tw32
sample_format=s32le
"$python" "$here/match.py" make "$work/in24.wav" 24
"$cli" filter "$root/examples/coeff0.txt" "$work/in24.wav" "$work/written24.wav"
play_and_find output24 "$work/written24.wav" 0 --coeff "$root/examples/coeff0.txt" \
  --wave "$work/in24.wav"
pactl set-default-sink tw
sink=tw
sample_format=s16le

# The rates that play are 50 to 384000 Hz (Qt's PulseAudio sink divides by
# the frames of 20 ms, and its device takes no more than PulseAudio's
# PA_RATE_MAX); others are refused with the range before a device is
# opened, where 1 to 49 Hz killed play with SIGFPE on the sink's thread.
# Each case: rate, frames, 0 when it plays or 1 when it is refused.
for case in 1:4:1 49:4:1 50:10:0 384000:38400:0 384001:38400:1 387840:38400:1; do
  IFS=: read -r rate frames wanted <<< "$case"
  "$python" -c 'import sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(int(sys.argv[2]))
w.writeframes(bytes(2 * int(sys.argv[3]))); w.close()' "$work/rate$rate.wav" "$rate" "$frames"
  set +e
  "$cli" play --wave "$work/rate$rate.wav" > /dev/null 2> "$work/rate.err"
  status=$?
  set -e
  if [ "$wanted" = 0 ] && [ "$status" -eq 0 ] && [ ! -s "$work/rate.err" ]; then
    echo "play_test: $rate Hz: played"
  elif [ "$wanted" = 1 ] && [ "$status" -eq 1 ] &&
    grep -qx "tapwright-cli: play: 音声出力装置はサンプリング周波数 $rate Hz の信号を再生できません。 再生できるのは 50 Hz から 384000 Hz までの信号です。" \
      "$work/rate.err"; then
    echo "play_test: $rate Hz: refused"
  else
    echo "play_test: play of a $rate Hz file exited $status:" >&2
    cat "$work/rate.err" >&2
    exit 1
  fi
done

# A server that goes away while playing: play stops and says so. The
# signal lasts long enough for the server to go first.
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 60 sine 440 gain -6
"$cli" play --wave "$work/long.wav" > /dev/null 2> "$work/failed.err" &
player_pid=$!
wait_for 20 bash -c '[ -n "$(pactl list short sink-inputs)" ]' ||
  { echo "play_test: play did not connect" >&2; exit 1; }
pulse_server_stop
server_pid=
set +e
wait "$player_pid"
status=$?
player_pid=
set -e
if [ "$status" -ne 1 ] || ! grep -q '^tapwright-cli: play: 再生中に音声出力装置が止まりました。' "$work/failed.err"; then
  echo "play_test: play exited $status when the server went away:" >&2
  cat "$work/failed.err" >&2
  exit 1
fi
echo "play_test: server gone: $(grep '^tapwright-cli: play: ' "$work/failed.err")"
echo "play_test: passed"
