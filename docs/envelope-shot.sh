#!/usr/bin/env bash
# Makes docs/wave-whole-signal.png: the wave screen of a 30-minute stereo
# file zoomed out to the whole signal while the output plays, the play line
# standing at the sample that plays. The window runs under an Xvfb of its
# own and plays into a PulseAudio server of its own; xdotool drives it with
# the keys a user would press.
#   bash docs/envelope-shot.sh [DISPLAY_NUMBER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAPWRIGHT_BUILD_DIR:-$root/build}
display=:${1:-87}
source "$root/docs/xvfb-session.sh"
source "$root/tests/sound/pulse_server.sh"
trap 'pulse_server_stop; cleanup' EXIT

# Thirty minutes of 16-bit stereo at 44.1 kHz, made a minute at a time: a
# tune whose loudness swells and falls over the minutes, a silent stretch
# from 9:00 to 9:40, a loud chord at 21:00, and hiss (which the lowpass
# takes out) from 4:00 to 7:00 and from 24:00 to 26:00.
/usr/bin/python3 - "$work/long.wav" <<'PY'
import sys, wave
import numpy as np
rate = 44100
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
rng = np.random.default_rng(5)
for minute in range(30):
    t = minute * 60 + np.arange(60 * rate) / rate
    swell = 0.25 + 0.2 * np.sin(2 * np.pi * t / 420.0) ** 2
    tune = np.sin(2 * np.pi * 220 * t) + 0.5 * np.sin(2 * np.pi * 330 * t + np.sin(t))
    left = swell * tune * (0.6 + 0.4 * np.sin(2 * np.pi * t / 3.0))
    right = swell * np.sin(2 * np.pi * 440 * t) * (0.7 + 0.3 * np.cos(2 * np.pi * t / 5.0))
    hiss = ((t >= 240) & (t < 420)) | ((t >= 1440) & (t < 1560))
    noise = rng.uniform(-0.6, 0.6, size=(2, t.size))
    left = np.where(hiss, left * 0.3 + noise[0], left)
    right = np.where(hiss, right * 0.3 + noise[1], right)
    chord = (t >= 1260) & (t < 1275)
    left = np.where(chord, 0.9 * np.sin(2 * np.pi * 110 * t), left)
    right = np.where(chord, 0.9 * np.sin(2 * np.pi * 165 * t), right)
    quiet = (t >= 540) & (t < 580)
    left = np.where(quiet, 0.0, left); right = np.where(quiet, 0.0, right)
    frames = np.empty(2 * t.size, dtype='<i2')
    frames[0::2] = np.clip(np.round(left * 32767), -32767, 32767)
    frames[1::2] = np.clip(np.round(right * 32767), -32767, 32767)
    w.writeframes(frames.tobytes())
w.close()
PY

xvfb_session 1024x768
pulse_server_start "$work"
(cd "$root/examples" && exec "$build/tapwright" lowpass400.txt "$work/long.wav") >/dev/null 2>&1 &
app_pid=$!
sleep 3
win=$(xdotool search --sync --name " - Tapwright" | head -1)
xdotool windowfocus "$win"; sleep 0.3
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.25; done; }

# The wave screen: the third button of the display dialog.
xdotool key alt+b; sleep 0.3; xdotool key s; sleep 0.8
xdotool mousemove 220 275 click 1; sleep 0.2
xdotool mousemove 378 219 click 1; sleep 0.8
# Without a window manager the window gets the focus back by hand, so
# that its shortcuts answer.
xdotool windowfocus "$win"; sleep 0.3
# The file's own full scale (32768), in which the tune stands well inside
# the box: 描画(B) → 波形の縦軸(W) → ファイルのフルスケール(F).
xdotool key alt+b; sleep 0.3; xdotool key w; sleep 0.3; xdotool key f; sleep 0.5
xdotool windowfocus "$win"; sleep 0.3
# Out to 50,000,000 samples, the window to the file's end, then in to 500
# around its middle (about 20:33): the output plays from there.
keys minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus
keys End
keys plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus
xdotool windowfocus "$win"; sleep 0.3
xdotool key ctrl+2; sleep 0.5
# Out to the whole signal while it plays; the summaries of the input and
# of the output are computed as the window zooms out.
keys minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus minus
sleep 6
# The mouse off the plots, so that the status bar tells what plays.
xdotool mousemove 620 520; sleep 1
import -window "$win" "$root/docs/wave-whole-signal.png"
echo "envelope shot: docs/wave-whole-signal.png"
