#!/usr/bin/env python3
"""Finds the samples of a WAV file in a raw recording of a sound server.

    match.py make IN.wav [BITS]     writes the test signal (44.1 kHz stereo,
                                    16 bits or with BITS=24 24 bits)
    match.py find WANTED.wav RECORDING.raw FIRST_FRAME [--correlate]

`find` looks for frames FIRST_FRAME.. of WANTED.wav in RECORDING.raw (the same
channel count and rate): a 16-bit file in an s16le recording, a 24-bit file
in an s32le one, each of its samples shifted left by 8 bits, as the player
hands 24-bit samples to the server. It prints what it found and exits
0 when the frames are there whole, aligned and equal sample for sample, or,
with --correlate, should the server have altered them, at the lag of the
best cross-correlation with a correlation of at least 0.9999; 3 when the
recording does not hold them (yet); 1 on a bad argument.
"""
import sys
import wave

import numpy as np

RATE = 44100


def make(path, bits):
    # 1.5 s: tones on both channels and noise from a fixed seed, loud from the
    # first sample on, so that the recording shows where the signal begins.
    # In 24 bits the same sound, 256 times larger, with noise in its low bits.
    n = int(RATE * 1.5)
    t = np.arange(n) / RATE
    rng = np.random.default_rng(18)
    left = 9000 * np.sin(2 * np.pi * 440 * t) + 3000 * rng.standard_normal(n)
    right = 7000 * np.sin(2 * np.pi * 1000 * t) + 5000 * np.sin(2 * np.pi * 6000 * t)
    scale, limit = (1, 32767) if bits == 16 else (256, 8388607)
    frames = np.empty((n, 2), dtype="<i4")
    frames[:, 0] = np.clip(np.round(left * scale + rng.integers(0, scale, n)), -limit, limit)
    frames[:, 1] = np.clip(np.round(right * scale), -limit, limit)
    if bits == 16:
        data = frames.astype("<i2").tobytes()
    else:
        data = frames.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(bits // 8)
        w.setframerate(RATE)
        w.writeframes(data)


def find(wanted_path, recording_path, first_frame, correlate):
    with wave.open(wanted_path, "rb") as w:
        channels = w.getnchannels()
        width = w.getsampwidth()
        data = w.readframes(w.getnframes())
    if width == 2:
        dtype = "<i2"
        wanted = np.frombuffer(data, dtype=dtype)
    elif width == 3:
        # Widened: a zero byte below the three of each sample.
        dtype = "<i4"
        widened = np.zeros((len(data) // 3, 4), dtype=np.uint8)
        widened[:, 1:] = np.frombuffer(data[: len(data) // 3 * 3], dtype=np.uint8).reshape(-1, 3)
        wanted = widened.reshape(-1).view(dtype)
    else:
        print("match: the wanted file must be 16- or 24-bit")
        return 1
    wanted = wanted.reshape(-1, channels)[first_frame:]
    sample_bytes = np.dtype(dtype).itemsize
    with open(recording_path, "rb") as f:
        raw = f.read()
    frame_bytes = sample_bytes * channels
    recorded = np.frombuffer(raw[: len(raw) // frame_bytes * frame_bytes], dtype=dtype)
    recorded = recorded.reshape(-1, channels)
    if len(recorded) < len(wanted):
        print(f"match: {len(recorded)} frames recorded, {len(wanted)} wanted")
        return 3

    # Exact: the head of the wanted frames, found as bytes at a frame boundary.
    head = wanted[:256].tobytes()
    data = recorded.tobytes()
    at = data.find(head)
    while at >= 0 and at % frame_bytes != 0:
        at = data.find(head, at + 1)
    if at >= 0:
        start = at // frame_bytes
        got = recorded[start : start + len(wanted)]
        if len(got) < len(wanted):
            print(f"match: the head is at frame {start}, the tail not yet recorded")
            return 3
        differing = int(np.count_nonzero(np.any(got != wanted, axis=1)))
        if differing == 0:
            print(f"match: {len(wanted)} frames equal sample for sample from recorded frame {start}")
            return 0
        print(f"match: head at frame {start}, but {differing} of {len(wanted)} frames differ")
    else:
        print("match: the first frames are not in the recording")
    if not correlate:
        return 3

    # Altered by the server: the best lag by cross-correlation, then the
    # correlation of the whole stretch there.
    a = recorded.astype(np.float64)
    b = wanted.astype(np.float64)
    size = 1
    while size < len(a) + len(b):
        size *= 2
    spectrum = np.fft.rfft(a[:, 0], size) * np.conj(np.fft.rfft(b[:, 0], size))
    lags = np.fft.irfft(spectrum, size)[: len(a) - len(b) + 1]
    lag = int(np.argmax(lags))
    got = a[lag : lag + len(b)]
    correlation = float(np.sum(got * b) / np.sqrt(np.sum(got * got) * np.sum(b * b)))
    print(f"match: best lag {lag} frames, correlation {correlation:.6f}")
    return 0 if correlation >= 0.9999 else 3


def main(argv):
    if len(argv) in (3, 4) and argv[1] == "make" and argv[3:] in ([], ["16"], ["24"]):
        make(argv[2], int(argv[3]) if len(argv) == 4 else 16)
        return 0
    if len(argv) in (5, 6) and argv[1] == "find" and argv[5:] in ([], ["--correlate"]):
        return find(argv[2], argv[3], int(argv[4]), len(argv) == 6)
    print(__doc__.strip(), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
