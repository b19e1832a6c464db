#!/usr/bin/env bash
# Races `tapwright-cli filter` against SoX (`sox IN OUT fir COEFFS`) and
# ffmpeg (`afir`, the taps given as a stereo float WAV, its automatic gain
# off) on one core (taskset -c CORE) with 44.1 kHz 16-bit stereo files of 3
# and 30 minutes, made here and removed at the end, with a 31-tap and a
# 400-tap lowpass. Prints for every race the medians of each program, the
# ratios (other time / tapwright-cli time: above 1 is tapwright-cli ahead),
# the core count and the load of the machine before and after.
#
# A run counts only when it succeeded and its output holds the input's
# frame count (tapwright-cli's header is checked, sox's and ffmpeg's by
# soxi); a failed or wrong run stops the script with its error. Every side
# pays for getting the output onto the disk: tapwright-cli flushes its
# temporary file with fsync before renaming it over the target; sox and
# ffmpeg write in place and are timed as `... && sync OUT`.
#
# SoX and ffmpeg convolve by FFT (SoX dithers its 16-bit output, ffmpeg
# works in single precision); Tapwright computes the exact direct-form sum,
# tapCount multiply-adds per output sample and channel.
#
#   bash bench/one_core_race.sh
#   RUNS=3 CORE=5 CASES="3min-400 30min-31" bash bench/one_core_race.sh
#
# RUNS (default 5): runs per program and race. CORE (default 3): the core.
# CASES: races of LENGTH-TAPS with LENGTH 3min or 30min and TAPS 31 or 400
# (default all four). TAPWRIGHT_BUILD_DIR (default build/): where
# tapwright-cli was built. The files (about 350 MB, and the outputs) go to
# a folder in TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
runs=${RUNS:-5}
core=${CORE:-3}
cases=${CASES:-"3min-31 3min-400 30min-31 30min-400"}

for tool in "$cli" /usr/bin/time; do
  if [ ! -x "$tool" ]; then
    echo "one_core_race: $tool is missing; build first and run scripts/setup.sh" >&2
    exit 1
  fi
done
for tool in sox soxi ffmpeg taskset sync python3; do
  if ! command -v "$tool" > /dev/null; then
    echo "one_core_race: $tool is missing; bash scripts/setup.sh installs it" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/one_core_race.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The files: three minutes of a sweep with pink noise, repeated for the
# longer one.
sox -n -r 44100 -b 16 -c 2 "$work/3min.wav" synth 180 sine 200-5000 pinknoise gain -6
case " $cases " in *" 30min-"*) sox "$work/3min.wav" "$work/30min.wav" repeat 9 ;; esac
for taps in 31 400; do
  cutoff=$([ "$taps" = 31 ] && echo 0.125 || echo 0.05)
  python3 "$root/examples/generate.py" --lowpass "$taps" "$cutoff" > "$work/lp$taps.txt"
  # The same taps as ffmpeg's impulse response: a stereo 32-bit float WAV.
  python3 - "$work/lp$taps.txt" "$work/ir$taps.wav" << 'EOF'
import struct, sys
taps = [float(line) for line in open(sys.argv[1]) if line.strip()]
data = b"".join(struct.pack("<ff", t, t) for t in taps)
fmt = struct.pack("<HHIIHH", 3, 2, 44100, 44100 * 8, 8, 32)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
done

pin=(taskset -c "$core")

check_frames() {
  local who=$1 out=$2 frames=$3 got
  got=$(soxi -s "$out")
  if [ "$got" -ne "$frames" ]; then
    echo "one_core_race: $who wrote $got frames for $frames" >&2
    exit 1
  fi
}

# Runs the command under /usr/bin/time -v; prints "SECONDS KB" (wall time,
# peak resident set size). Any failure stops the script with its stderr.
measure() {
  local start end status=0
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null 2> "$work/err.txt" || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "one_core_race: failed ($status): $*" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  local kb
  kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  awk -v s="$start" -v e="$end" -v k="$kb" 'BEGIN { printf "%.3f %d\n", (e - s) / 1e9, k }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "machine:        $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), family $(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')"
echo "core:           $core ($("${pin[@]}" nproc) usable under taskset)"
echo "load before:    $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs:           $runs per program and race, medians; outputs checked; every side syncs"
printf '\n%-10s %9s %9s %9s %9s %9s\n' race tapwright sox ffmpeg "sox/tw" "ffmpeg/tw"

for race in $cases; do
  IFS=- read -r length taps <<< "$race"
  in=$work/$length.wav
  frames=$(soxi -s "$in")
  cat "$in" > /dev/null  # warm page cache for all
  tw=() sx=() ff=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/out.wav"
    read -r t _ < <(measure "${pin[@]}" "$cli" filter "$work/lp$taps.txt" "$in" "$work/out.wav")
    check_frames tapwright-cli "$work/out.wav" "$frames"
    tw+=("$t")
    rm -f "$work/out.wav"
    read -r t _ < <(measure "${pin[@]}" sh -c 'sox "$1" "$2" fir "$3" && sync "$2"' race \
      "$in" "$work/out.wav" "$work/lp$taps.txt")
    check_frames sox "$work/out.wav" "$frames"
    sx+=("$t")
    rm -f "$work/out.wav"
    read -r t _ < <(measure "${pin[@]}" sh -c 'ffmpeg -nostdin -v error -threads 1 -filter_threads 1 \
      -i "$1" -i "$3" -filter_complex "[0:a][1:a]afir=gtype=none" -c:a pcm_s16le -y "$2" \
      && sync "$2"' race "$in" "$work/out.wav" "$work/ir$taps.wav")
    check_frames ffmpeg "$work/out.wav" "$frames"
    ff+=("$t")
  done
  a=$(printf '%s\n' "${tw[@]}" | median)
  b=$(printf '%s\n' "${sx[@]}" | median)
  c=$(printf '%s\n' "${ff[@]}" | median)
  printf '%-10s %8ss %8ss %8ss %8.2fx %8.2fx\n' "$race" "$a" "$b" "$c" \
    "$(awk -v s="$b" -v t="$a" 'BEGIN { print s / t }')" \
    "$(awk -v s="$c" -v t="$a" 'BEGIN { print s / t }')"
  echo "    runs [s]: tapwright-cli ${tw[*]}; sox ${sx[*]}; ffmpeg ${ff[*]}"
done
echo "load after:     $(cut -d' ' -f1-3 /proc/loadavg)"
