#!/usr/bin/env python3
"""Writes design_golden.txt: filter designs and the taps SciPy gives for them.

Run from this folder with Debian's python3-scipy:
    python3 make_design_golden.py > design_golden.txt
The tests read the text and never need SciPy.

Each case is a block of "key value..." lines ending in "end":
  band      lowpass | highpass | bandpass | bandstop
  method    window | remez | ls
  window    rectangular | hann | hamming | blackman | kaiser
  beta      Kaiser beta (window method, without estimate)
  taps      tap count (0 when the Kaiser formulas estimate it)
  fs        sampling frequency [Hz]
  edges     cutoffs (window) or transition edges (remez) [Hz]
  ripple    passband ripple [dB] (remez, ls; 0 for equal weights)
  atten     stopband attenuation [dB] (remez, ls, or the Kaiser estimate)
  width     transition width [Hz] of the Kaiser estimate, 0 without
  expect    ok | notmet | scipy-failed  (what SciPy made of it)
  status    ok | notmet | notconverged  (what our design must say)
  h         count, then the taps in %.17g
Then single lines of the helpers:
  i0 X VALUE                       scipy.special.i0
  kaiser_beta A VALUE              signal.kaiser_beta
  kaiser_atten TAPS WIDTH VALUE    signal.kaiser_atten (width relative to Nyquist)
  kaiserord A WIDTH TAPS BETA      signal.kaiserord
  get_window NAME N BETA VALUES... signal.get_window(..., fftbins=False)
"""
import math
import sys

import numpy as np
import scipy
import scipy.special
from scipy import signal

FS = 22050.0
NYQ = FS / 2.0

CASES = [
    # name, band, method, window, beta, taps, edges, ripple, atten, width
    ("lowpass_hamming", "lowpass", "window", "hamming", 0, 31, [3000], 0, 0, 0),
    ("highpass_hamming", "highpass", "window", "hamming", 0, 31, [5000], 0, 0, 0),
    ("bandpass_hamming", "bandpass", "window", "hamming", 0, 64, [2000, 6000], 0, 0, 0),
    ("bandstop_hamming", "bandstop", "window", "hamming", 0, 65, [2000, 6000], 0, 0, 0),
    ("lowpass_rectangular", "lowpass", "window", "rectangular", 0, 20, [4000], 0, 0, 0),
    ("highpass_hann", "highpass", "window", "hann", 0, 51, [8000], 0, 0, 0),
    ("bandpass_blackman", "bandpass", "window", "blackman", 0, 101, [1000, 1500], 0, 0, 0),
    ("bandstop_kaiser", "bandstop", "window", "kaiser", 6.5, 127, [3000, 4000], 0, 0, 0),
    ("lowpass_kaiser_estimate", "lowpass", "window", "kaiser", 0, 0, [3000], 0, 60, 500),
    ("highpass_kaiser_estimate_odd", "highpass", "window", "kaiser", 0, 0, [6000], 0, 40, 800),
    ("lowpass_window_1_tap", "lowpass", "window", "hamming", 0, 1, [3000], 0, 0, 0),
    ("highpass_window_1_tap", "highpass", "window", "blackman", 0, 1, [3000], 0, 0, 0),
    ("lowpass_window_400_taps", "lowpass", "window", "kaiser", 14.0, 400, [5000], 0, 0, 0),
    ("bandpass_window_400_taps", "bandpass", "window", "hann", 0, 400, [100, 200], 0, 0, 0),
    ("lowpass_window_edge_next_to_0", "lowpass", "window", "hamming", 0, 101, [1], 0, 0, 0),
    ("highpass_window_edge_next_to_nyquist", "highpass", "window", "hamming", 0, 101, [NYQ - 1], 0, 0, 0),
    ("bandpass_window_edges_next_to_0_and_nyquist", "bandpass", "window", "blackman", 0, 61, [1, NYQ - 1], 0, 0, 0),
    ("kaiser_estimate_transition_too_narrow", "lowpass", "window", "kaiser", 0, 0, [3000], 0, 80, 50, ),

    ("lowpass_remez", "lowpass", "remez", "", 0, 31, [3000, 4000], 0, 0, 0),
    ("highpass_remez", "highpass", "remez", "", 0, 31, [4000, 5000], 0, 0, 0),
    ("bandpass_remez", "bandpass", "remez", "", 0, 64, [1500, 2500, 5000, 6000], 0, 0, 0),
    ("bandstop_remez", "bandstop", "remez", "", 0, 65, [1500, 2500, 5000, 6000], 0, 0, 0),
    ("lowpass_remez_even", "lowpass", "remez", "", 0, 40, [3000, 4000], 0, 0, 0),
    ("lowpass_remez_weighted", "lowpass", "remez", "", 0, 61, [3000, 4000], 0.5, 60, 0),
    ("highpass_remez_weighted", "highpass", "remez", "", 0, 71, [4000, 5000], 0.1, 50, 0),
    ("bandpass_remez_weighted", "bandpass", "remez", "", 0, 91, [1500, 2500, 5000, 6000], 1.0, 60, 0),
    ("bandstop_remez_weighted", "bandstop", "remez", "", 0, 91, [1500, 2500, 5000, 6000], 0.2, 50, 0),
    ("lowpass_remez_1_tap", "lowpass", "remez", "", 0, 1, [3000, 4000], 0, 0, 0),
    ("lowpass_remez_2_taps", "lowpass", "remez", "", 0, 2, [3000, 8000], 0, 0, 0),
    ("lowpass_remez_400_taps", "lowpass", "remez", "", 0, 400, [5000, 5200], 0, 0, 0),
    ("bandpass_remez_399_taps", "bandpass", "remez", "", 0, 399, [2000, 2200, 6000, 6200], 0.1, 80, 0),
    ("lowpass_remez_edge_next_to_0", "lowpass", "remez", "", 0, 101, [1, 400], 0, 0, 0),
    ("highpass_remez_edge_next_to_nyquist", "highpass", "remez", "", 0, 101, [NYQ - 400, NYQ - 1], 0, 0, 0),
    ("remez_transition_too_narrow", "lowpass", "remez", "", 0, 31, [3000, 3100], 0.5, 60, 0),
    # A transition so wide that the best error is far below the rounding.
    ("remez_does_not_converge", "lowpass", "remez", "", 0, 201, [3000, 6000], 0, 0, 0),

    ("lowpass_ls", "lowpass", "ls", "", 0, 31, [3000, 4000], 0, 0, 0),
    ("highpass_ls", "highpass", "ls", "", 0, 51, [4000, 5000], 0, 0, 0),
    ("bandpass_ls", "bandpass", "ls", "", 0, 65, [1500, 2500, 5000, 6000], 0, 0, 0),
    ("bandstop_ls", "bandstop", "ls", "", 0, 101, [1500, 2500, 5000, 6000], 0, 0, 0),
    ("lowpass_ls_weighted", "lowpass", "ls", "", 0, 61, [3000, 4000], 0.5, 60, 0),
    ("bandpass_ls_weighted", "bandpass", "ls", "", 0, 91, [1500, 2500, 5000, 6000], 1.0, 60, 0),
    ("bandstop_ls_weighted", "bandstop", "ls", "", 0, 91, [1500, 2500, 5000, 6000], 0.2, 50, 0),
    ("lowpass_ls_1_tap", "lowpass", "ls", "", 0, 1, [3000, 4000], 0, 0, 0),
    ("lowpass_ls_3_taps", "lowpass", "ls", "", 0, 3, [3000, 8000], 0, 0, 0),
    ("bandpass_ls_399_taps", "bandpass", "ls", "", 0, 399, [2000, 2200, 6000, 6200], 0.1, 80, 0),
    ("highpass_ls_edge_next_to_nyquist", "highpass", "ls", "", 0, 101, [NYQ - 400, NYQ - 1], 0, 0, 0),
]


# Designs whose bands the taps cannot meet: the Kaiser formulas want more than
# 400 taps, or the equiripple filter misses its ripple and attenuation.
NOT_MET = {"kaiser_estimate_transition_too_narrow", "remez_transition_too_narrow"}
NOT_CONVERGED = {"remez_does_not_converge"}


def kaiser_estimate(band, atten, width):
    taps, beta = signal.kaiserord(atten, width / NYQ)
    if band in ("highpass", "bandstop") and taps % 2 == 0:
        taps += 1
    return taps, beta


def window_design(band, window, beta, taps, edges):
    win = ("kaiser", beta) if window == "kaiser" else {
        "rectangular": "boxcar", "hann": "hann", "hamming": "hamming", "blackman": "blackman"}[window]
    cutoff = edges[0] if len(edges) == 1 else edges
    return signal.firwin(taps, cutoff, window=win, pass_zero=band, fs=FS)


def band_weights(desired, ripple, atten):
    if not ripple:
        return [1.0] * len(desired)
    g = 10.0 ** (ripple / 20.0)
    dp = (g - 1.0) / (g + 1.0)
    ds = 10.0 ** (-atten / 20.0)
    return [1.0 / dp if d == 1 else 1.0 / ds for d in desired]


def ls_design(band, taps, edges, ripple, atten):
    # firls takes each band's pair of edges and the desired gain at both.
    e = [0.0] + list(edges) + [NYQ]
    desired = {"lowpass": [1, 0], "highpass": [0, 1],
               "bandpass": [0, 1, 0], "bandstop": [1, 0, 1]}[band]
    return signal.firls(taps, e, [d for d in desired for _ in (0, 1)],
                        weight=band_weights(desired, ripple, atten), fs=FS)


def remez_design(band, taps, edges, ripple, atten):
    bands = [0.0] + list(edges) + [NYQ]
    desired = {"lowpass": [1, 0], "highpass": [0, 1],
               "bandpass": [0, 1, 0], "bandstop": [1, 0, 1]}[band]
    if ripple:
        g = 10.0 ** (ripple / 20.0)
        dp = (g - 1.0) / (g + 1.0)
        ds = 10.0 ** (-atten / 20.0)
        weight = [1.0 if d == 1 else dp / ds for d in desired]
    else:
        weight = [1.0] * len(desired)
    return signal.remez(taps, bands, desired, weight=weight, fs=FS, grid_density=16)


def main():
    out = sys.stdout
    out.write("# Generated by make_design_golden.py with SciPy %s, NumPy %s: do not edit.\n"
              % (scipy.__version__, np.__version__))
    for name, band, method, window, beta, taps, edges, ripple, atten, width in CASES:
        expect = "ok"
        h = []
        if method == "window":
            if width:
                taps_used, beta_used = kaiser_estimate(band, atten, width)
                if taps_used > 400:
                    expect = "notmet"
                else:
                    h = window_design(band, "kaiser", beta_used, taps_used, edges)
            else:
                h = window_design(band, window, beta, taps, edges)
        elif method == "ls":
            h = ls_design(band, taps, edges, ripple, atten)
        else:
            try:
                h = remez_design(band, taps, edges, ripple, atten)
            except ValueError as e:
                expect = "scipy-failed"
                sys.stderr.write("%s: %s\n" % (name, e))
        out.write("case %s\n" % name)
        out.write("band %s\nmethod %s\nwindow %s\n" % (band, method, window or "-"))
        out.write("beta %r\ntaps %d\nfs %r\n" % (float(beta), taps, FS))
        out.write("edges %s\n" % " ".join(repr(float(e)) for e in edges))
        out.write("ripple %r\natten %r\nwidth %r\n" % (float(ripple), float(atten), float(width)))
        out.write("expect %s\n" % expect)
        status = "notmet" if name in NOT_MET else "notconverged" if name in NOT_CONVERGED else "ok"
        out.write("status %s\n" % status)
        out.write("h %d %s\n" % (len(h), " ".join("%.17g" % v for v in h)))
        out.write("end\n")
    for x in [0.0, 1e-3, 0.5, 1.0, 3.75, 8.0, 14.3, 30.0, 50.0]:
        out.write("i0 %r %.17g\n" % (x, scipy.special.i0(x)))
    for a in [5.0, 21.0, 21.5, 30.0, 50.0, 50.5, 80.0, 120.0]:
        out.write("kaiser_beta %r %.17g\n" % (a, signal.kaiser_beta(a)))
    for taps, width in [(1, 0.1), (31, 0.05), (400, 0.001)]:
        out.write("kaiser_atten %d %r %.17g\n" % (taps, width, signal.kaiser_atten(taps, width)))
    for a, width in [(8.0, 0.1), (40.0, 0.05), (65.0, 24 / 500), (100.0, 0.01)]:
        taps, beta = signal.kaiserord(a, width)
        out.write("kaiserord %r %r %d %.17g\n" % (a, width, taps, beta))
    for name, n, beta in [("rectangular", 5, 0), ("hann", 7, 0), ("hamming", 10, 0),
                          ("blackman", 9, 0), ("kaiser", 12, 8.6), ("kaiser", 1, 5.0),
                          ("hann", 2, 0), ("hamming", 1, 0)]:
        win = ("kaiser", beta) if name == "kaiser" else {"rectangular": "boxcar"}.get(name, name)
        w = signal.get_window(win, n, fftbins=False)
        out.write("get_window %s %d %r %s\n" % (name, n, float(beta), " ".join("%.17g" % v for v in w)))


if __name__ == "__main__":
    main()
