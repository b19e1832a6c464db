#!/usr/bin/env bash
# The window's cost for a 2-hour float32 stereo file at 44.1 kHz (2.54 GB of
# samples, a real file, not sparse): open to paint of the wave screen with
# 400 taps (render --mode 2, the whole process), the wave screen zoomed out
# to the whole signal, and play --from one second and 50 ms before its end
# (the whole process: start, the sound, exit), each with its time and peak
# memory from /usr/bin/time -v. The file is written under a folder of its
# own (TMPDIR, default /tmp) and removed at the end.
#
#   bench/large_window.sh CLI [RUNS]    (numpy, pulseaudio, pactl)
set -euo pipefail
cli=$(realpath "$1")
runs=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-large-XXXXXX")
source "$here/tests/sound/pulse_server.sh"
trap 'pulse_server_stop; rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/2h-f32.wav" <<'EOF'
import struct, sys
import numpy as np
rate, seconds = 44100, 7200
data = seconds * rate * 8
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
    f.write(b"data" + struct.pack("<I", data))
    rng = np.random.default_rng(5)
    for _ in range(seconds // 10):
        f.write(rng.uniform(-0.5, 0.5, 10 * rate * 2).astype("<f4").tobytes())
EOF
ls -l "$work/2h-f32.wav"
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"

measure() {
  local what=$1
  shift
  /usr/bin/time -v "$@" > /dev/null 2> "$work/time.txt" || {
    cat "$work/time.txt" >&2
    return 1
  }
  local elapsed rss
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-28s %10s s %8.1f MB\n' "$what" "${elapsed#0:}" "$(echo "$rss / 1024" | bc -l)"
}

cd "$here/examples"
for _ in $(seq "$runs"); do
  measure "render --mode 2" "$cli" render --coeff lowpass400.txt --wave "$work/2h-f32.wav" \
    --mode 2 "$work/out.png"
done
measure "info" "$cli" info --wave "$work/2h-f32.wav"
measure "render, the whole signal" "$cli" render --coeff lowpass400.txt \
  --wave "$work/2h-f32.wav" --mode 2 --wave-span 317520000 "$work/whole.png"

pulse_server_start "$work/pulse"
for _ in $(seq "$runs"); do
  measure "play --from 7199 (1 s)" "$cli" play --coeff lowpass400.txt \
    --wave "$work/2h-f32.wav" --from 7199
done
# The last 50 ms: what remains is the time to start and to end.
for _ in $(seq "$runs"); do
  measure "play --from 7199.95 (50 ms)" "$cli" play --coeff lowpass400.txt \
    --wave "$work/2h-f32.wav" --from 7199.95
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
