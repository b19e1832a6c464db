#!/usr/bin/env python3
"""Makes the example files of Tapwright: four coefficient files designed by
the windowed-sinc method and three short PCM WAV files.

Run it in examples/ (or give the folder as the argument) to make them again;
the output is the same bytes on every run, since the noise comes from a fixed
linear congruential generator and not from Python's random module.

    python3 generate.py [FOLDER]
    python3 generate.py --lowpass TAPS CUTOFF   # prints one design to stdout

CUTOFF is a fraction of the sampling frequency (0 < CUTOFF < 0.5).
"""

import math
import struct
import sys
from pathlib import Path


def window(kind, n, taps):
    """Window value at tap n of a window `taps` long."""
    # The window spans taps + 1 points of which the two zero ends lie outside
    # the filter, so that the first and last taps are not wasted on zeros.
    x = 2.0 * math.pi * (n + 1) / (taps + 1)
    if kind == "hamming":
        return 0.54 - 0.46 * math.cos(x)
    if kind == "blackman":
        return 0.42 - 0.5 * math.cos(x) + 0.08 * math.cos(2.0 * x)
    raise ValueError(kind)


def ideal_lowpass(n, taps, cutoff):
    """Tap n of the ideal lowpass with `cutoff` (fraction of fs), centred."""
    m = n - (taps - 1) / 2.0
    if m == 0.0:
        return 2.0 * cutoff
    if (2.0 * cutoff * m).is_integer():
        return 0.0  # an exact zero of the sinc, not sin()'s rounding error
    return math.sin(2.0 * math.pi * cutoff * m) / (math.pi * m)


def symmetric(taps, tap_value):
    """Computes the first half and mirrors it, so that h[n] and h[taps-1-n]
    are the same text in the file and the symmetry survives the reader's
    rounding to 32-bit floats."""
    half = [tap_value(n) for n in range((taps + 1) // 2)]
    return half + half[: taps // 2][::-1]


def lowpass(taps, cutoff, kind="hamming"):
    h = symmetric(taps, lambda n: ideal_lowpass(n, taps, cutoff) * window(kind, n, taps))
    dc = sum(h)
    return [v / dc for v in h]  # unity gain at 0 Hz


def highpass(taps, cutoff, kind="hamming"):
    """Spectral inversion of a lowpass: needs an odd length (type I)."""
    assert taps % 2 == 1
    h = [0.0 - v for v in lowpass(taps, cutoff, kind)]
    h[(taps - 1) // 2] += 1.0
    return h


def bandpass(taps, low, high, kind="hamming"):
    h = symmetric(
        taps,
        lambda n: (ideal_lowpass(n, taps, high) - ideal_lowpass(n, taps, low)) * window(kind, n, taps),
    )
    # Unity gain at the centre of the band.
    w = math.pi * (low + high)
    re = sum(v * math.cos(w * n) for n, v in enumerate(h))
    im = sum(v * math.sin(w * n) for n, v in enumerate(h))
    gain = math.hypot(re, im)
    return [v / gain for v in h]


def coefficient_text(h):
    # Nine significant digits carry every 32-bit float exactly, which is the
    # precision the coefficient reader keeps.
    return "".join("%.9g\n" % v for v in h)


class Lcg:
    """Numerical Recipes' 32-bit generator: the same noise on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def uniform(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0 * 2.0 - 1.0  # -1 .. 1


def chirp(i, rate, f0, f1, seconds):
    t = i / rate
    k = (f1 - f0) / seconds
    return math.sin(2.0 * math.pi * (f0 * t + 0.5 * k * t * t))


def fade(i, frames, edge):
    """Short raised-cosine fade in and out, so the file starts and ends at 0."""
    if i < edge:
        return 0.5 - 0.5 * math.cos(math.pi * i / edge)
    if i >= frames - edge:
        return 0.5 - 0.5 * math.cos(math.pi * (frames - 1 - i) / edge)
    return 1.0


def wav_bytes(rate, bits, channels):
    """Builds a canonical 44-byte-header PCM file from frames of floats in
    -1 .. 1, one tuple of `channels` values per frame."""

    def encode(frames):
        data = bytearray()
        for frame in frames:
            for v in frame:
                v = max(-1.0, min(1.0, v))
                if bits == 16:
                    data += struct.pack("<h", int(round(v * 32767.0)))
                else:
                    data += struct.pack("<B", int(round(v * 127.0)) + 128)
        block = channels * bits // 8
        header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt "
        header += struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits)
        header += b"data" + struct.pack("<I", len(data))
        return bytes(header) + bytes(data)

    return encode


def make_all(folder):
    folder.mkdir(parents=True, exist_ok=True)
    rate = 22050
    designs = {
        # The window's coefficient chooser offers coeff0.txt first.
        "coeff0.txt": lowpass(31, 0.125),                # lowpass, edge 2756 Hz at 22050 Hz
        "highpass.txt": highpass(41, 0.2),               # highpass, edge 4410 Hz
        "bandpass.txt": bandpass(63, 0.05, 0.15),        # band 1102.5 .. 3307.5 Hz
        "lowpass400.txt": lowpass(400, 0.05, "blackman"),  # 400 taps, edge 1102.5 Hz
    }
    for name, h in designs.items():
        (folder / name).write_text(coefficient_text(h))

    frames = rate // 2  # 0.5 s
    edge = rate // 500  # 2 ms fades
    noise = Lcg(2024)

    # The window draws 16-bit samples at full height at 10000 and 8-bit ones
    # at 100, so the amplitudes keep within those.
    # 8-bit mono: a chirp from 100 Hz to 8 kHz.
    mono8 = [
        (0.75 * fade(i, frames, edge) * chirp(i, rate, 100.0, 8000.0, frames / rate),)
        for i in range(frames)
    ]
    (folder / "chirp8.wav").write_bytes(wav_bytes(rate, 8, 1)(mono8))

    # 16-bit mono: the same chirp at 16 bits.
    mono16 = [
        (0.28 * fade(i, frames, edge) * chirp(i, rate, 100.0, 8000.0, frames / rate),)
        for i in range(frames)
    ]
    (folder / "chirp16.wav").write_bytes(wav_bytes(rate, 16, 1)(mono16))

    # 16-bit stereo: left a 440 Hz tone with noise, right tones at 1 and 5 kHz.
    stereo = []
    for i in range(frames):
        t = i / rate
        g = fade(i, frames, edge)
        left = 0.18 * math.sin(2.0 * math.pi * 440.0 * t) + 0.1 * noise.uniform()
        right = 0.14 * math.sin(2.0 * math.pi * 1000.0 * t) + 0.14 * math.sin(2.0 * math.pi * 5000.0 * t)
        stereo.append((g * left, g * right))
    (folder / "tones16s.wav").write_bytes(wav_bytes(rate, 16, 2)(stereo))


def main(argv):
    if len(argv) >= 2 and argv[1] == "--lowpass":
        if len(argv) != 4:
            sys.exit("usage: generate.py --lowpass TAPS CUTOFF")
        taps, cutoff = int(argv[2]), float(argv[3])
        if not (1 <= taps <= 400 and 0.0 < cutoff < 0.5):
            sys.exit("generate.py: TAPS must be 1..400 and CUTOFF 0 .. 0.5")
        sys.stdout.write(coefficient_text(lowpass(taps, cutoff, "blackman")))
        return
    folder = Path(argv[1]) if len(argv) >= 2 else Path(__file__).resolve().parent
    make_all(folder)


if __name__ == "__main__":
    main(sys.argv)
