#!/usr/bin/env python3
"""Writes analysis_golden.txt: the textbook views of a few filters as
NumPy and SciPy compute them.

Run from this folder with Debian's python3-scipy:
    /usr/bin/python3 make_analysis_golden.py > analysis_golden.txt
The tests read the text and never need SciPy.

Each case is a block of lines ending in "end":
  case NAME
  taps COUNT h[0] ... h[COUNT-1]          (%.17g; the example files' taps as
                                           32-bit floats, as the window loads them)
  points N                                 the grid w_k = pi k / N, k = 0..N
  p K RE IM GAIN WRAPPED CONT GD PD        one line per point:
      RE, IM     scipy.signal.freqz at w_k
      GAIN       20 log10 |H| [dB]
      WRAPPED    numpy.angle, moved from -pi to pi      (nan at a zero of H)
      CONT       the wrapped phase plus the multiple of 2 pi that puts its step
                 from the previous point that is not a zero in (-pi, pi]
      GD         scipy.signal.group_delay               (nan at a zero of H)
      PD         -CONT / w                              (nan at w = 0)
  step S[0] ... S[COUNT-1]                 numpy.cumsum
  zeros COUNT RE IM ...                    numpy.roots of the taps without
                                           leading zero taps, sorted by angle
                                           in [0, 2 pi), then by modulus
  measure BAND FS E1 E2 [E3 E4]            the figures on the 8192-interval
      PASSMAX PASSMIN STOPMAX              grid with the edges added
      E3DB... | none  E6DB... | none       crossings by scipy.optimize.brentq
A point is a zero of H when |H| <= 1e-12 * sum |h|.
"""
import math
import os
import sys
import warnings

import numpy as np
import scipy
from scipy import optimize, signal

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "..", "examples")


def example_taps(name):
    with open(os.path.join(EXAMPLES, name)) as f:
        return [float(np.float32(t)) for t in f.read().split()]


CASES = [
    # name, taps, grid intervals, measure (band, fs, edges) or None
    ("lowpass400", example_taps("lowpass400.txt"), 512, ("lowpass", 22050.0, [1000.0, 1200.0])),
    ("bandpass63", example_taps("bandpass.txt"), 512,
     ("bandpass", 22050.0, [500.0, 1400.0, 3000.0, 4000.0])),
    ("highpass41", example_taps("highpass.txt"), 300, ("highpass", 22050.0, [3500.0, 5500.0])),
    ("coeff0", example_taps("coeff0.txt"), 64, ("lowpass", 22050.0, [2000.0, 3500.0])),
    # A zero of H exactly at half the sampling frequency: the last point.
    ("pair", [1.0, 1.0], 16, None),
    ("one_tap", [0.5], 8, None),
    # Leading zeros (dropped), trailing zeros (zeros at 0), real zeros 2, 0.5.
    ("padded", [0.0, 0.0, 1.0, -2.5, 1.0, 0.0], 32, None),
    # Not symmetric: the group delay changes along the band.
    ("skewed", [1.0, 0.5, 0.25, -0.3, 0.1], 40, None),
    ("bandstop", [0.25, -0.1, 0.6, -0.1, 0.25], 50,
     ("bandstop", 8000.0, [500.0, 1500.0, 2500.0, 3500.0])),
]


def g(v):
    if isinstance(v, float) and math.isnan(v):
        return "nan"
    if isinstance(v, float) and math.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%.17g" % v


def response(h, w):
    return signal.freqz(h, 1, worN=np.asarray(w, dtype=float))[1]


def continuous(wrapped):
    out = []
    last = None
    for p in wrapped:
        if math.isnan(p):
            out.append(float("nan"))
            continue
        if last is None:
            v = p
        else:
            step = p - last
            while step > math.pi:
                step -= 2 * math.pi
            while step <= -math.pi:
                step += 2 * math.pi
            v = last + step
        out.append(v)
        last = v
    return out


def sorted_zeros(h):
    first = 0
    while first < len(h) and h[first] == 0.0:
        first += 1
    z = np.roots(h[first:]) if len(h) - first > 1 else np.array([])
    z = [complex(v) for v in z]

    def key(v):
        if v == 0:
            return (0, 0.0, 0.0)
        a = math.atan2(v.imag, v.real)
        if abs(v.imag) <= 1e-12 * max(1.0, abs(v)):
            a = 0.0 if v.real > 0 else math.pi
        if a < 0:
            a += 2 * math.pi
        return (1, a, abs(v))

    return sorted(z, key=key)


def measure(h, band, fs, edges):
    nyq = fs / 2
    e = edges
    if band == "lowpass":
        passb, stopb, trans = [(0, e[0])], [(e[1], nyq)], [(e[0], e[1], True)]
    elif band == "highpass":
        passb, stopb, trans = [(e[1], nyq)], [(0, e[0])], [(e[0], e[1], False)]
    elif band == "bandpass":
        passb, stopb = [(e[1], e[2])], [(0, e[0]), (e[3], nyq)]
        trans = [(e[0], e[1], False), (e[2], e[3], True)]
    else:
        passb, stopb = [(0, e[0]), (e[3], nyq)], [(e[1], e[2])]
        trans = [(e[0], e[1], True), (e[2], e[3], False)]
    f = sorted(set([nyq * k / 8192 for k in range(8193)] + list(e)))
    gain = 20 * np.log10(np.abs(response(h, 2 * np.pi * np.array(f) / fs)))

    def inside(bands):
        return [gv for fv, gv in zip(f, gain) if any(lo <= fv <= hi for lo, hi in bands)]

    pmax, pmin, smax = max(inside(passb)), min(inside(passb)), max(inside(stopb))

    def gain_at(x):
        return 20 * math.log10(abs(response(h, [2 * math.pi * x / fs])[0]))

    def crossings(drop):
        level = pmax - drop
        out = []
        for lo, hi, below in trans:
            pts = [(fv, gv) for fv, gv in zip(f, gain) if lo <= fv <= hi]
            if not below:
                pts.reverse()
            found = None
            for (fa, ga), (fb, gb) in zip(pts, pts[1:]):
                if ga == level:
                    found = fa
                    break
                if (ga > level) != (gb > level) and gb != level:
                    found = optimize.brentq(lambda x: gain_at(x) - level, min(fa, fb), max(fa, fb),
                                            xtol=1e-10)
                    break
            out.append(found)
        return out

    return pmax, pmin, smax, crossings(3.0), crossings(6.0)


def main():
    warnings.simplefilter("ignore")
    out = sys.stdout
    out.write("# Generated by make_analysis_golden.py with SciPy %s, NumPy %s: do not edit.\n"
              % (scipy.__version__, np.__version__))
    for name, h, n, meas in CASES:
        h = [float(v) for v in h]
        out.write("case %s\n" % name)
        out.write("taps %d %s\n" % (len(h), " ".join(g(v) for v in h)))
        w = [math.pi * k / n for k in range(n + 1)]
        H = response(h, w)
        limit = 1e-12 * sum(abs(v) for v in h)
        zero = [abs(v) <= limit for v in H]
        wrapped = []
        for v, z in zip(H, zero):
            if z:
                wrapped.append(float("nan"))
                continue
            a = float(np.angle(v))
            wrapped.append(math.pi if a == -math.pi else a)
        cont = continuous(wrapped)
        gd = signal.group_delay((h, [1.0]), w=np.array(w))[1]
        out.write("points %d\n" % n)
        for k in range(n + 1):
            gain = 20 * math.log10(abs(H[k])) if abs(H[k]) > 0 else float("-inf")
            gdk = float("nan") if zero[k] else float(gd[k])
            pd = float("nan") if k == 0 or math.isnan(cont[k]) else -cont[k] / w[k]
            out.write("p %d %s\n" % (k, " ".join(g(float(v)) for v in (
                H[k].real, H[k].imag, gain, wrapped[k], cont[k], gdk, pd))))
        out.write("step %s\n" % " ".join(g(float(v)) for v in np.cumsum(h)))
        zs = sorted_zeros(h)
        out.write("zeros %d %s\n" % (len(zs), " ".join("%s %s" % (g(z.real), g(z.imag)) for z in zs)))
        if meas:
            band, fs, edges = meas
            pmax, pmin, smax, e3, e6 = measure(h, band, fs, edges)
            def lst(v):
                return ",".join("none" if x is None else g(x) for x in v)
            out.write("measure %s %s %s %s %s %s %s %s\n" % (
                band, g(fs), ",".join(g(x) for x in edges), g(float(pmax)), g(float(pmin)),
                g(float(smax)), lst(e3), lst(e6)))
        out.write("end\n")


if __name__ == "__main__":
    main()
