#!/usr/bin/env bash
# `tapwright-cli filter` over inputs beyond 2 GB, whole processes, 400 taps
# (examples/lowpass400.txt), 44.1 kHz stereo:
#
#   1. a 4-hour 16-bit stream (2.5 GB of samples, its header as sox writes
#      it into a pipe) from a pipe into a file;
#   2. a 2-hour float32 file (2.5 GB, a declared size below 4 GB) into a
#      file;
#   3. with BIG=1: a 4.1-hour float32 file that ffmpeg writes as RF64 (over
#      4 GB; sox 14.4.2 writes such a file as RIFF with its sizes wrapped at
#      2^32, which no reader can tell from a short file), into a file (RF64 with its sizes known first), and the same
#      samples from a pipe with the size left open (0xFFFFFFFF) into a file,
#      which becomes RF64 only at the end; both read back by sox and ffmpeg.
#
# Each prints the exit status, the time, the peak memory (maximum resident
# set size from /usr/bin/time -v) and whether the samples written equal the
# streamed pass of the same samples split into shorter files: pieces that
# overlap by the 399 frames the taps reach back, each filtered alone, the
# first 399 output frames of every piece but the first left out. Then the
# core count and the load.
#
#   bash bench/long_filter.sh
#   BIG=1 bash bench/long_filter.sh
#   PARTS=3 BIG=1 bash bench/long_filter.sh    (the RF64 part alone)
#
# TAPWRIGHT_BUILD_DIR (default build/): where tapwright-cli was built. The
# files (about 8 GB at once, 16 GB with BIG=1) go to TMPDIR (default /tmp)
# and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
cli=$build/cli/tapwright-cli
coeff=$root/examples/lowpass400.txt
big=${BIG:-0}
parts=${PARTS:-1 2 3}
for tool in sox ffmpeg /usr/bin/time "$cli"; do
  command -v "$tool" > /dev/null || {
    echo "long_filter: $tool is missing; build first and run scripts/setup.sh" >&2
    exit 1
  }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/long_filter.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"

rate=44100
history=399  # frames before a piece that its first outputs reach

# Runs a command under /usr/bin/time; prints "exit, seconds, MB".
measure() {
  local rc=0
  /usr/bin/time -v -o time.txt bash -c "$1" 2> err.txt || rc=$?
  local secs mb
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' time.txt)
  mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' time.txt)
  echo "exit $rc, ${secs} s, ${mb} MB peak"
  [ -s err.txt ] && sed 's/^/  stderr: /' err.txt | head -3
  return 0
}

# The md5 of the last `$2` bytes of a file: the samples of a WAV file
# written by the filter, which end it.
samples_md5() { tail -c "$2" "$1" | md5sum | cut -d' ' -f1; }

# The streamed pass of the raw samples `$1` (frame bytes `$2`, sox's
# encoding options `$3`) split into `$4` pieces: the md5 of the samples.
split_md5() {
  local raw=$1 frame=$2 enc=$3 pieces=$4
  local total=$(($(stat -c %s "$raw") / frame))
  local each=$(((total + pieces - 1) / pieces))
  local header
  for ((p = 0; p < pieces; p++)); do
    local first=$((p * each)) count=$each
    [ $((first + count)) -gt "$total" ] && count=$((total - first))
    local from=$((first > history ? first - history : 0))
    local skip=$((first - from))
    tail -c +"$((from * frame + 1))" "$raw" | head -c "$(((count + skip) * frame))" |
      sox -t raw -r $rate -c 2 $enc - -t wav piece.wav
    "$cli" filter "$coeff" piece.wav piece-out.wav
    header=$(($(stat -c %s piece-out.wav) - (count + skip) * frame))
    tail -c +"$((header + skip * frame + 1))" piece-out.wav
    rm -f piece.wav piece-out.wav
  done | md5sum | cut -d' ' -f1
}

has() { [[ " $parts " == *" $1 "* ]]; }
need16() {
  [ -e raw16 ] || sox -R -n -r $rate -c 2 -b 16 -t raw raw16 synth 4:00:00 whitenoise vol 0.5
}

if has 1; then
  echo "1. 4 hours, 16-bit stereo, from a pipe"
  need16
  echo "   input header (as sox writes it into a pipe):" \
    "$(sox -t raw -r $rate -c 2 -e signed -b 16 raw16 -t wav - 2> /dev/null | head -c 44 | xxd -p | tr -d '\n')"
  measure "sox -t raw -r $rate -c 2 -e signed -b 16 raw16 -t wav - 2>/dev/null | \
    '$cli' filter '$coeff' - out.wav"
  echo "   output: $(stat -c %s out.wav) bytes, header $(head -c 44 out.wav | xxd -p | tr -d '\n')"
  a=$(samples_md5 out.wav $((4 * 3600 * rate * 4)))
  rm -f out.wav
  b=$(split_md5 raw16 4 "-e signed -b 16" 3)
  echo "   samples equal to 3 pieces filtered alone: $([ "$a" = "$b" ] && echo yes || echo NO) ($a)"
fi

if has 2; then
  echo "2. 2 hours, float32 stereo file"
  need16
  head -c $((2 * 3600 * rate * 4)) raw16 |
    sox -t raw -r $rate -c 2 -e signed -b 16 - -e floating-point -b 32 -t raw rawf
  rm -f raw16
  sox -t raw -r $rate -c 2 -e floating-point -b 32 rawf in.wav
  echo "   input header: $(head -c 58 in.wav | xxd -p | tr -d '\n') ($(stat -c %s in.wav) bytes)"
  measure "'$cli' filter '$coeff' in.wav out.wav"
  a=$(samples_md5 out.wav $((2 * 3600 * rate * 8)))
  rm -f out.wav in.wav
  b=$(split_md5 rawf 8 "-e floating-point -b 32" 3)
  echo "   samples equal to 3 pieces filtered alone: $([ "$a" = "$b" ] && echo yes || echo NO) ($a)"
  rm -f rawf
fi
rm -f raw16

if has 3 && [ "$big" = 1 ]; then
  echo "3. 4.1 hours, float32 stereo (4.8 GB of samples): RF64"
  sox -R -n -r $rate -c 2 -e floating-point -b 32 -t raw - synth 4:06:00 whitenoise vol 0.5 |
    ffmpeg -v error -f f32le -ar $rate -ac 2 -i - -c:a pcm_f32le -rf64 auto big.wav
  echo "   ffmpeg wrote: $(head -c 4 big.wav), $(stat -c %s big.wav) bytes"
  measure "'$cli' filter '$coeff' big.wav out.wav"
  echo "   output: $(head -c 4 out.wav), $(stat -c %s out.wav) bytes"
  ours=$(samples_md5 out.wav $((14760 * rate * 8)))
  # sox reads floats through 32-bit integers, which rounds them: its read
  # of the file is compared with its read of the same samples without a
  # header.
  soxs=$(sox out.wav -t raw - 2> /dev/null | md5sum | cut -d' ' -f1)
  soxraw=$(tail -c $((14760 * rate * 8)) out.wav |
    sox -t raw -r $rate -c 2 -e floating-point -b 32 - -t raw - 2> /dev/null | md5sum | cut -d' ' -f1)
  ffs=$(ffmpeg -v error -i out.wav -f f32le - | md5sum | cut -d' ' -f1)
  echo "   read back: sox $([ "$soxs" = "$soxraw" ] && echo equal || echo DIFFERS)," \
    "ffmpeg $([ "$ffs" = "$ours" ] && echo equal || echo DIFFERS)"
  rm -f out.wav
  echo "   the same samples from a pipe, size open (0xFFFFFFFF), into a file:"
  measure "ffmpeg -v error -i big.wav -c copy -f wav - | '$cli' filter '$coeff' - out.wav"
  echo "   output: $(head -c 4 out.wav), $(stat -c %s out.wav) bytes," \
    "samples $([ "$(samples_md5 out.wav $((14760 * rate * 8)))" = "$ours" ] && echo equal || echo DIFFER) to the file's"
  rm -f out.wav big.wav
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
