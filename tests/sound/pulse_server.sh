# A PulseAudio server of one's own, for the sound test and the screenshot of
# the play line: sourced, not run.
#
#   pulse_server_start WORK   makes WORK/run, WORK/home and WORK/config, points
#                             this shell's clients at a server there (no other
#                             server is reached, none is started by a client)
#                             and starts it with one null sink "tw" at 44.1 kHz
#                             s16le stereo, which is the default sink; sets
#                             pulse_server_pid.
#   pulse_server_stop         stops it by its pid.
#
# Running as root is fine for a server of one's own (it warns); it gets no
# realtime and no D-Bus. norewinds=1 keeps the sink's monitor from losing
# the start of each new stream.

pulse_server_pid=

# Waits up to `seconds` for a command to succeed.
pulse_wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@" > /dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

pulse_server_start() {
  local work=$1
  mkdir -p -m 700 "$work/run" "$work/home" "$work/config"
  export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
  export PULSE_SERVER=unix:$work/run/pulse/native PULSE_RUNTIME_PATH=$work/run/pulse
  unset PULSE_COOKIE PULSE_SINK PULSE_SOURCE DBUS_SESSION_BUS_ADDRESS
  printf 'autospawn = no\n' > "$work/client.conf"
  export PULSE_CLIENTCONFIG=$work/client.conf
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --realtime=no --high-priority=no --disallow-module-loading=no \
    --log-target=file:"$work/server.log" --log-level=notice \
    -L "module-native-protocol-unix socket=$work/run/pulse/native" \
    -L "module-null-sink sink_name=tw norewinds=1 rate=44100 format=s16le channels=2" &
  pulse_server_pid=$!
  pulse_wait_for 20 pactl info || { echo "pulse: the server did not start" >&2; return 1; }
  pactl set-default-sink tw
}

pulse_server_stop() {
  [ -n "$pulse_server_pid" ] || return 0
  kill "$pulse_server_pid" 2> /dev/null || true
  wait "$pulse_server_pid" 2> /dev/null || true
  pulse_server_pid=
}
