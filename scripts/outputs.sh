#!/usr/bin/env bash
# Writes what tapwright-cli makes of the examples at the default settings
# into a folder: renders of every screen as PNG and as printed PDF, the
# response and info texts, and the filtered WAV files. Two folders made by
# two builds compare with `diff -r`: at the defaults they must be equal.
#   bash scripts/outputs.sh CLI OUTDIR
set -euo pipefail
cli=$(realpath "$1")
out=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(realpath "$out")
cd "$root/examples"
export QT_QPA_PLATFORM=offscreen
tmphome=$(mktemp -d)
trap 'rm -rf "$tmphome"' EXIT
export HOME=$tmphome XDG_CONFIG_HOME=$tmphome/.config
run() {  # name, then the command's arguments; stdout and exit status are kept
  local name=$1; shift
  local rc=0
  "$cli" "$@" > "$out/$name.out" 2> "$out/$name.err" || rc=$?
  echo "$rc" > "$out/$name.rc"
}
run start-png render "$out/start.png"
run start-pdf render --print "$out/start.pdf"
for c in coeff0 highpass bandpass lowpass400; do
  run "response-$c" response "$c.txt"
  run "info-$c" info --coeff "$c.txt"
  for m in 0 1; do
    run "render-$c-$m" render --coeff "$c.txt" --mode $m "$out/$c-$m.png"
    run "print-$c-$m" render --print --coeff "$c.txt" --mode $m "$out/$c-$m.pdf"
  done
  for w in chirp8 chirp16 tones16s; do
    run "filter-$c-$w" filter "$c.txt" "$w.wav" "$out/$c-$w.wav"
    run "info-$c-$w" info --coeff "$c.txt" --wave "$w.wav"
    run "render-$c-$w" render --coeff "$c.txt" --wave "$w.wav" --mode 2 "$out/$c-$w.png"
    run "print-$c-$w" render --print --coeff "$c.txt" --wave "$w.wav" --mode 2 "$out/$c-$w.pdf"
  done
done
run render-ranges render --coeff coeff0.txt --mode 1 --coeff-ymax 0.3 --coeff-xoffset 5 "$out/ranges.png"
run design-window design bandstop --taps 101 --edges 2000,5000 --fs 22050 --window kaiser --beta 6.5
run design-remez design bandpass --method remez --taps 151 --edges 1500,2000,5000,5500 --fs 22050 \
  --ripple 0.5 --atten 60
run design-notmet design lowpass --method remez --taps 31 --edges 3000,3100 --fs 22050 \
  --ripple 0.5 --atten 60
run render-freq render --coeff coeff0.txt --freq-ymax 40 --freq-yoffset 10 --fs 8000 "$out/freq.png"
run render-size render --coeff coeff0.txt --wave tones16s.wav --mode 2 --size 800x600 "$out/size.png"
run info-wave info --wave tones16s.wav
run bad-option render --coeff-xoffset 301 "$out/x.png"

# A PDF carries the time it was made; nothing else in it may differ.
for f in "$out"/*.pdf; do
  [ -f "$f" ] && perl -pi -e 's/\/CreationDate \(D:\d+Z\)/\/CreationDate (D:00000000000000Z)/g' "$f"
done
echo "outputs: $(ls "$out" | wc -l) files in $out"
