#!/usr/bin/env bash
# The spectrum screen's window item at the far end of a long file:
# `tapwright-cli readout --mode 9` (the spectra of the wave screen's window,
# computed at once as the command line does) with 400 taps
# (examples/lowpass400.txt), alone and with a reference
# (examples/bandpass.txt), on a 30-minute and a 2-hour 16-bit stereo file
# at 44.1 kHz (white noise from sox), the window standing 1000 frames
# before the end.
# Each line: the time and peak memory (/usr/bin/time -v), and the read-out.
# With BEFORE=path/to/another/tapwright-cli, the same runs of that binary
# too, and whether the read-outs are the same. Then the core count and the
# load.
#
#   bash bench/periodogram_range.sh
#   BEFORE=/elsewhere/cli/tapwright-cli bash bench/periodogram_range.sh
#
# TAPWRIGHT_BUILD_DIR (default build/): where tapwright-cli was built. The
# files (about 1.6 GB) go to TMPDIR (default /tmp) and are removed at the
# end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
coeff=$root/examples/lowpass400.txt
for tool in sox /usr/bin/time "$cli" ${BEFORE:+"$BEFORE"}; do
  command -v "$tool" > /dev/null || {
    echo "periodogram_range: $tool is missing; build first and run scripts/setup.sh" >&2
    exit 1
  }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/periodogram_range.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
rate=44100

# Runs one read-out under /usr/bin/time; prints "seconds s, MB peak: read-out".
run() {
  local bin=$1
  shift
  /usr/bin/time -v -o time.txt "$bin" readout "$@" 300 150 > out.txt 2> err.txt || true
  local secs mb
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' time.txt)
  mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' time.txt)
  echo "${secs} s, ${mb} MB peak: $(head -c 200 out.txt)$(head -c 200 err.txt)"
}

for minutes in 30 120; do
  seconds=$((minutes * 60))
  sox -n -r $rate -c 2 -b 16 long.wav synth $seconds whitenoise vol 0.5
  frames=$((seconds * rate))
  start=$((frames - 1000))
  echo "$minutes minutes ($frames frames), window at frame $start:"
  for kind in float reference; do
    args=(--coeff "$coeff" --wave long.wav --mode 9 --wave-start $start)
    [ $kind = reference ] && args+=(--ref-coeff "$root/examples/bandpass.txt")
    after=$(run "$cli" "${args[@]}")
    echo "  $kind, after:  $after"
    if [ -n "${BEFORE:-}" ]; then
      before=$(run "$BEFORE" "${args[@]}")
      echo "  $kind, before: $before"
      [ "${after#*: }" = "${before#*: }" ] && echo "  $kind: the same read-out" ||
        echo "  $kind: THE READ-OUTS DIFFER"
    fi
  done
  rm -f long.wav
done
echo "cores: $(nproc), load after: $(cut -d' ' -f1-3 /proc/loadavg)"
