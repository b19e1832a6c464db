#!/usr/bin/env bash
# Races `tapwright-cli filter` against `sox IN OUT fir COEFFS` on 44.1 kHz
# 16-bit stereo files of 3 minutes, 30 minutes and 2 hours, made here and
# removed at the end, with a 400-tap and a 31-tap lowpass, on all cores, on
# two (taskset -c 0,1) and on one (taskset -c 0). Prints for every race the
# medians, the ratio (sox time / tapwright-cli time), the peak memory of
# each program (maximum resident set size from /usr/bin/time -v), the core
# count and the load of the machine before and after.
#
# A run counts only when it succeeded and its output holds the input's
# frame count (tapwright-cli's header and length are checked, sox's by
# soxi); a failed or wrong run stops the script with its error.
#
# Both sides pay for getting the output onto the disk: tapwright-cli saves
# through a temporary file that it flushes with fsync before renaming it
# over the target; sox writes the file in place and does not flush it, so
# its timed command is `sox ... && sync OUT` (sync of that one file: fsync).
#
# SoX convolves by FFT (and dithers its 16-bit output); Tapwright computes
# the exact direct-form sum, tapCount multiply-adds per output sample and
# channel.
#
#   bash bench/sox_race.sh
#   RUNS=3 CASES="3min-400-all 30min-31-all" bash bench/sox_race.sh
#
# RUNS (default 5): runs per program and race. CASES: the races to run, of
# LENGTH-TAPS-CORES with LENGTH 3min, 30min or 2h, TAPS 400 or 31 and CORES
# all, 2 or 1 (default: the seven below). TAPWRIGHT_BUILD_DIR (default
# build/): where tapwright-cli was built. The files (about 1.7 GB, and
# twice the longest as outputs) go to a folder in TMPDIR (default /tmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
runs=${RUNS:-5}
cases=${CASES:-"3min-400-all 3min-400-2 3min-400-1 3min-31-all 30min-31-all 2h-31-all 2h-400-all"}

for tool in "$cli" /usr/bin/time; do
  if [ ! -x "$tool" ]; then
    echo "sox_race: $tool is missing; build first and run scripts/setup.sh" >&2
    exit 1
  fi
done
for tool in sox soxi taskset sync; do
  if ! command -v "$tool" > /dev/null; then
    echo "sox_race: $tool is missing; bash scripts/setup.sh installs it" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sox_race.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The files: three minutes of a sweep with pink noise, repeated for the
# longer ones (sox's repeat copies the samples; it is quick).
sox -n -r 44100 -b 16 -c 2 "$work/3min.wav" synth 180 sine 200-5000 pinknoise gain -6
needs() { case " $cases " in *" $1-"*) return 0 ;; *) return 1 ;; esac; }
if needs 30min; then sox "$work/3min.wav" "$work/30min.wav" repeat 9; fi
if needs 2h; then sox "$work/3min.wav" "$work/2h.wav" repeat 39; fi
python3 "$root/examples/generate.py" --lowpass 400 0.05 > "$work/lp400.txt"
python3 "$root/examples/generate.py" --lowpass 31 0.125 > "$work/lp31.txt"

frames_of() { soxi -s "$1"; }

# Fails unless `out` is a canonical 16-bit stereo file of `frames` frames.
check_tapwright() {
  local out=$1 frames=$2 size data
  size=$(stat -c %s "$out")
  data=$(od -An -tu4 -j40 -N4 "$out" | tr -d ' ')
  if [ "$size" -ne $((44 + 4 * frames)) ] || [ "$data" -ne $((4 * frames)) ]; then
    echo "sox_race: tapwright-cli wrote $size bytes (data size $data) for $frames frames" >&2
    exit 1
  fi
}

check_sox() {
  local out=$1 frames=$2 got
  got=$(frames_of "$out")
  if [ "$got" -ne "$frames" ]; then
    echo "sox_race: sox wrote $got frames for $frames" >&2
    exit 1
  fi
}

# Runs the command under /usr/bin/time -v; prints "SECONDS KB" (wall time
# with nanosecond resolution, peak resident set size). Any failure of the
# command stops the script with its stderr.
measure() {
  local start end status=0
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null 2> "$work/err.txt" || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "sox_race: failed ($status): $*" >&2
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

echo "machine:        $(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load before:    $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs:           $runs per program and race, medians; outputs checked; both sides fsync"
printf '\n%-14s %5s %7s %9s %9s %7s %11s %11s\n' race cores frames tapwright sox ratio "tw peak MB" "sox peak MB"

declare -A tw_median
for race in $cases; do
  IFS=- read -r length taps cores <<< "$race"
  in=$work/$length.wav
  coeff=$work/lp$taps.txt
  case $cores in
    all) pin=() ;;
    2) pin=(taskset -c 0,1) ;;
    1) pin=(taskset -c 0) ;;
    *) echo "sox_race: unknown cores in $race" >&2; exit 1 ;;
  esac
  frames=$(frames_of "$in")
  cat "$in" > /dev/null  # warm page cache for both
  tw_times=() sx_times=() tw_kb=0 sx_kb=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/tw.wav" "$work/sox.wav"
    read -r t kb < <(measure "${pin[@]}" "$cli" filter "$coeff" "$in" "$work/tw.wav")
    check_tapwright "$work/tw.wav" "$frames"
    tw_times+=("$t")
    ((kb > tw_kb)) && tw_kb=$kb
    rm -f "$work/tw.wav"
    read -r t kb < <(measure "${pin[@]}" sh -c 'sox "$1" "$2" fir "$3" && sync "$2"' race \
      "$in" "$work/sox.wav" "$coeff")
    check_sox "$work/sox.wav" "$frames"
    sx_times+=("$t")
    ((kb > sx_kb)) && sx_kb=$kb
    rm -f "$work/sox.wav"
  done
  tw=$(printf '%s\n' "${tw_times[@]}" | median)
  sx=$(printf '%s\n' "${sx_times[@]}" | median)
  tw_median[$race]=$tw
  used=$("${pin[@]}" nproc)
  printf '%-14s %5s %7s %8ss %8ss %6.2fx %11.1f %11.1f\n' "$race" "$used" "$frames" "$tw" "$sx" \
    "$(awk -v s="$sx" -v t="$tw" 'BEGIN { print s / t }')" \
    "$(awk -v k="$tw_kb" 'BEGIN { print k / 1024 }')" "$(awk -v k="$sx_kb" 'BEGIN { print k / 1024 }')"
  echo "    runs [s]: tapwright-cli ${tw_times[*]}; sox + sync ${sx_times[*]}"
done

# Time against length: the 2-hour file is 40 times the 3-minute one.
for taps in 31 400; do
  short=${tw_median[3min-$taps-all]:-}
  long=${tw_median[2h-$taps-all]:-}
  if [ -n "$short" ] && [ -n "$long" ]; then
    echo "length x40, $taps taps, all cores: tapwright-cli time x$(awk -v a="$long" -v b="$short" 'BEGIN { printf "%.1f", a / b }')"
  fi
done
echo "load after:     $(cut -d' ' -f1-3 /proc/loadavg)"
