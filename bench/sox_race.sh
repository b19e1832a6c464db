#!/usr/bin/env bash
# Races `tapwright-cli filter` against `sox IN OUT fir COEFFS` on the same
# three-minute 44.1 kHz 16-bit stereo file and the same 400-tap lowpass, and
# prints both medians, their ratio and the number of cores the race ran on.
#
# SoX convolves by FFT (and dithers its 16-bit output); Tapwright computes the
# exact direct-form sum, 400 multiply-adds per output sample and channel.
#
#   bash bench/sox_race.sh                    # all cores
#   taskset -c 0,1 bash bench/sox_race.sh     # two cores
#
# RUNS (default 5) sets the runs per program; TAPWRIGHT_BUILD_DIR (default
# build/) says where tapwright-cli was built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
runs=${RUNS:-5}

if [ ! -x "$cli" ]; then
  echo "sox_race: $cli is missing; build first (bash scripts/build.sh)" >&2
  exit 1
fi
if ! command -v sox > /dev/null; then
  echo "sox_race: sox is missing; bash scripts/setup.sh installs it" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 44100 -b 16 -c 2 "$work/in.wav" synth 180 sine 200-5000 pinknoise gain -6
python3 "$root/examples/generate.py" --lowpass 400 0.05 > "$work/lp400.txt"

# Seconds taken by one run of the command, with nanosecond resolution.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

tw_times=()
sox_times=()
for ((i = 0; i < runs; i++)); do
  tw_times+=("$(seconds "$cli" filter "$work/lp400.txt" "$work/in.wav" "$work/tw.wav")")
  sox_times+=("$(seconds sox "$work/in.wav" "$work/sox.wav" fir "$work/lp400.txt")")
done

tw=$(printf '%s\n' "${tw_times[@]}" | median)
sx=$(printf '%s\n' "${sox_times[@]}" | median)
ratio=$(awk -v s="$sx" -v t="$tw" 'BEGIN { printf "%.2f\n", s / t }')

echo "cores:          $(nproc)"
echo "input:          180 s, 44100 Hz, 16-bit stereo; 400 taps; $runs runs each"
echo "tapwright-cli:  ${tw} s median (${tw_times[*]})"
echo "sox fir:        ${sx} s median (${sox_times[*]})"
echo "speed ratio:    ${ratio}x (sox time / tapwright-cli time)"
