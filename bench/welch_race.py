#!/usr/bin/env python3
"""The SciPy side of bench/welch_race.sh: reads channel 1 of a 16-bit WAV
file, filters it by scipy.signal.lfilter with the taps as the coefficient
file gives them (32-bit floats), takes Welch's spectrum of the input and of
the output by scipy.signal.welch with the program's segments (periodic Hann,
N samples every N/2, no detrend, the power spectrum), and prints the lines
the program prints: f, 10 log10 P of the input and of the output, P the
program's (scipy doubles the power of 0 < k < N/2; the program doubles the
amplitude, so four times the power).

    welch_race.py IN.wav COEFF N
"""
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import lfilter, welch


def main():
    path, coeff, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    fs, data = wavfile.read(path, mmap=True)
    x = data[:, 0].astype(np.float64) / 32768.0
    h = np.array([float(t) for t in open(coeff).read().split()], dtype=np.float32)
    # The output as written: the sum truncated toward zero and held at the ends.
    y = np.trunc(np.clip(lfilter(h.astype(np.float64), [1.0], data[:, 0].astype(np.float64)),
                         -32767, 32767)) / 32768.0
    lines = []
    spectra = []
    for signal in (x, y):
        f, p = welch(signal, fs=fs, window="hann", nperseg=n, noverlap=n // 2, detrend=False,
                     scaling="spectrum", return_onesided=True, average="mean")
        p[1 : n // 2] *= 2
        with np.errstate(divide="ignore"):
            spectra.append(10 * np.log10(p))
    for k in range(n // 2 + 1):
        lines.append(f"{k * fs / n:.6f} {spectra[0][k]:.9g} {spectra[1][k]:.9g}")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
