#!/usr/bin/env python3
"""Golden figures of the fixed-point report, from numpy alone.

The taps of a 21-tap lowpass (written with 9 digits, read back as 32-bit
floats as a coefficient file is), quantised to B = 8 bits with F = 7
fraction bits (nearest, ties away from zero; saturate), and the stopband
attenuation before and after: the highest passband gain minus the highest
stopband gain on 8192 intervals from 0 to fs/2 with the band edges added,
each band inclusive of its edges. Prints the lines the test holds.
"""
import numpy as np

TAPS = [  # scipy.signal.firwin(21, 3000, fs=22050), 9 digits
    0.00195024575, 0.00356771269, 0.00351165638, -0.00360218159, -0.0192382147,
    -0.031030589, -0.0148403768, 0.0467565771, 0.143312288, 0.233995738,
    0.271234287, 0.233995738, 0.143312288, 0.0467565771, -0.0148403768,
    -0.031030589, -0.0192382147, -0.00360218159, 0.00351165638, 0.00356771269,
    0.00195024575,
]
FS = 22050.0
EDGES = [2000.0, 5000.0]  # lowpass: pass up to 2000 Hz, stop from 5000 Hz
BITS, FRAC = 8, 7


def quantize(h):
    q = []
    for x in h:
        v = x * 2.0 ** FRAC  # exact: a power of two
        r = np.floor(abs(v) + 0.5) * np.sign(v)  # nearest, ties away from zero
        lo, hi = -(2 ** (BITS - 1)), 2 ** (BITS - 1) - 1
        q.append(int(min(max(r, lo), hi)))
    return q


def attenuation(h):
    grid = np.linspace(0.0, FS / 2, 8193)
    f = np.unique(np.concatenate([grid, EDGES]))
    w = 2 * np.pi * f / FS
    n = np.arange(len(h))
    H = np.exp(-1j * np.outer(w, n)) @ np.asarray(h, dtype=np.float64)
    g = 20 * np.log10(np.abs(H))
    pass_max = g[f <= EDGES[0]].max()
    stop_max = g[f >= EDGES[1]].max()
    return pass_max - stop_max


h = [float(np.float32(x)) for x in TAPS]
q = quantize(h)
values = [v / 2.0 ** FRAC for v in q]
before, after = attenuation(h), attenuation(values)
print("q =", q)
print("largest error %.6g" % max(abs(a - b) for a, b in zip(values, h)))
print("attenuation lost %.3f dB (%.3f dB -> %.3f dB)" % (before - after, before, after))
