#!/usr/bin/env bash
# Races `tapwright-cli spectrum --coeff` against SciPy (bench/welch_race.py:
# scipy.signal.lfilter for the output, scipy.signal.welch for both spectra)
# on a 30-minute 44.1 kHz 16-bit stereo file, made here and removed at the
# end, with a 400-tap lowpass, whole processes (SciPy's start and imports
# included). SciPy filters channel 1 only, the channel both analyse;
# tapwright-cli filters both channels, as the file it analyses is written.
# Prints the medians, the ratio (SciPy time / tapwright-cli time), the peak
# memory of each (maximum resident set size from /usr/bin/time -v), the
# largest difference of their columns where both are above -200 dB, the
# core count and the load before and after; then tapwright-cli's time and
# peak memory on a 2-hour file of the same kind.
#
#   bash bench/welch_race.sh
#   RUNS=3 LONG=0 bash bench/welch_race.sh
#
# RUNS (default 3): runs per side. LONG=0 leaves out the 2-hour file.
# TAPWRIGHT_BUILD_DIR (default build/): where tapwright-cli was built. The
# files (about 320 MB, 1.3 GB with the 2-hour one) go to TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
runs=${RUNS:-3}
long=${LONG:-1}
python=/usr/bin/python3

for tool in "$cli" /usr/bin/time "$python"; do
  if [ ! -x "$tool" ]; then
    echo "welch_race: $tool is missing; build first and run scripts/setup.sh" >&2
    exit 1
  fi
done
command -v sox > /dev/null || {
  echo "welch_race: sox is missing; bash scripts/setup.sh installs it" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/welch_race.XXXXXX")
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -b 16 -c 2 "$work/3min.wav" synth 180 sine 200-5000 pinknoise gain -6
sox "$work/3min.wav" "$work/30min.wav" repeat 9
"$python" "$root/examples/generate.py" --lowpass 400 0.05 > "$work/lp400.txt"

# Runs "$@" under /usr/bin/time -v; prints "SECONDS KB".
measure() {
  local out=$1
  shift
  /usr/bin/time -v -o "$work/time.txt" "$@" > "$out"
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
                 for (i = 1; i <= n; i++) s = s * 60 + t[i]; e = s }
              /Maximum resident set size/ { m = $2 }
              END { print e, m }' "$work/time.txt"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load_before=$(cut -d' ' -f1 /proc/loadavg)
: > "$work/ours.txt"
: > "$work/scipy.txt"
for _ in $(seq "$runs"); do
  measure "$work/ours.out" "$cli" spectrum --wave "$work/30min.wav" --coeff "$work/lp400.txt" \
    >> "$work/ours.txt"
  measure "$work/scipy.out" "$python" "$root/bench/welch_race.py" "$work/30min.wav" \
    "$work/lp400.txt" 4096 >> "$work/scipy.txt"
done
load_after=$(cut -d' ' -f1 /proc/loadavg)

ours_s=$(cut -d' ' -f1 "$work/ours.txt" | median)
scipy_s=$(cut -d' ' -f1 "$work/scipy.txt" | median)
ours_mb=$(cut -d' ' -f2 "$work/ours.txt" | sort -g | tail -1 | awk '{ printf "%.1f", $1 / 1024 }')
scipy_mb=$(cut -d' ' -f2 "$work/scipy.txt" | sort -g | tail -1 | awk '{ printf "%.1f", $1 / 1024 }')
diff_db=$(paste -d' ' "$work/ours.out" "$work/scipy.out" | awk '
  function a(x) { return x < 0 ? -x : x }
  { for (c = 2; c <= 3; c++) if ($c > -200 && $(c + 3) > -200 && a($c - $(c + 3)) > d) d = a($c - $(c + 3)) }
  END { printf "%.3g", d }')

echo "cores: $(nproc); load $load_before before, $load_after after; $runs runs each"
echo "30 min, 16-bit stereo, 400 taps, N 4096:"
echo "  tapwright-cli spectrum: ${ours_s} s, peak ${ours_mb} MB"
echo "  scipy lfilter + welch:  ${scipy_s} s, peak ${scipy_mb} MB"
awk -v a="$scipy_s" -v b="$ours_s" 'BEGIN { printf "  ratio: %.2fx\n", a / b }'
echo "  largest difference of the columns above -200 dB: ${diff_db} dB"

if [ "$long" != 0 ]; then
  rm -f "$work/30min.wav"
  sox "$work/3min.wav" "$work/2h.wav" repeat 39
  read -r s kb < <(measure "$work/ours.out" "$cli" spectrum --wave "$work/2h.wav" \
    --coeff "$work/lp400.txt")
  awk -v s="$s" -v kb="$kb" 'BEGIN { printf "2 hours: tapwright-cli spectrum %s s, peak %.1f MB\n", s, kb / 1024 }'
fi
