#!/usr/bin/env python3
"""Checks the zoomed and logarithmic frequency screens of tapwright-cli.

`readout --freq-range LO,HI` and `--log-freq` must give, at each client
point of the response screen, the frequency of the point nearest the mouse
by the rules of the axis (f_i = lo + (hi - lo) i / 180, or lo' (hi / lo')^(i
/ 180) with lo' = max(lo, hi / 1000); at the whole range the response's own
grid points) and the gain and phase of the
coefficients (as read: 32-bit floats) computed by NumPy at that frequency.
An explicit range of 0 to half the sampling frequency renders the default
picture byte for byte; ranges beyond it are refused.

    freq_zoom.py TAPWRIGHT_CLI COEFF_FILE...
"""
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

X0 = 100  # the response box's left edge
GRID_PI = 3.14159  # the program's value of pi, of which the default grid is built
READOUT = re.compile(r"^f=(-?[\d.]+) Hz  gain=(\S+) dB  phase=(\S+) rad$")


def run(cli, *args, check=True):
    with tempfile.TemporaryDirectory() as home:  # the user's own is never touched
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([cli, *args], capture_output=True, check=False, env=env)
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(args)}: exit {done.returncode}: {done.stderr.decode()}")
    return done


def response_at(h, f, fs):
    w = 2 * np.pi * f / fs
    n = np.arange(len(h))
    re_ = np.sum(h * np.cos(w * n))
    im = -np.sum(h * np.sin(w * n))
    return 10 * math.log10(re_ * re_ + im * im), math.atan(im / re_)


def close(printed, value, decimals):
    # The printed text is the value rounded; one unit of the last digit
    # allows for a value that lies on a rounding edge.
    return abs(float(printed) - value) <= 10.0 ** -decimals * 1.0001


def check_readouts(cli, coeff, fs, lo, hi, log):
    failures = []
    h = np.loadtxt(coeff, ndmin=1).astype(np.float32).astype(np.float64)
    args = ["readout", "--coeff", coeff, "--fs", repr(fs), "--freq-range", f"{lo!r},{hi!r}"]
    if log:
        args.append("--log-freq")
    low = max(lo, hi / 1000) if log else lo
    for i in (0, 1, 45, 90, 133, 179):
        for dx in (0, 1):  # between two points the lower is the nearer on a tie
            x = X0 + 2 * i + dx
            out = run(cli, *args, str(x), "120").stdout.decode().strip()
            m = READOUT.match(out)
            if not m:
                failures.append(f"{coeff} x={x}: read-out {out!r}")
                continue
            if log:
                f = low * (hi / low) ** (i / 180)
            elif lo == 0 and hi == fs / 2:
                # The whole range is the default: the grid's own points.
                f = (i * GRID_PI / 180 + 0.001) * fs / (2 * math.pi)
            else:
                f = lo + (hi - lo) * i / 180
            gain, phase = response_at(h, f, fs)
            if not close(m.group(1), f, 3):
                failures.append(f"{coeff} x={x}: f={m.group(1)}, not {f:.3f}")
            if not close(m.group(2), gain, 3):
                failures.append(f"{coeff} x={x} f={f}: gain={m.group(2)}, NumPy {gain:.3f}")
            if not close(m.group(3), phase, 4):
                failures.append(f"{coeff} x={x} f={f}: phase={m.group(3)}, NumPy {phase:.4f}")
    return failures


def check_default_range(cli, coeff, folder):
    failures = []
    for fs in (22050.0, 8000.0):
        plain = os.path.join(folder, "plain.png")
        whole = os.path.join(folder, "whole.png")
        run(cli, "render", "--coeff", coeff, "--fs", repr(fs), plain)
        run(cli, "render", "--coeff", coeff, "--fs", repr(fs), "--freq-range", f"0,{fs / 2!r}",
            whole)
        with open(plain, "rb") as a, open(whole, "rb") as b:
            if a.read() != b.read():
                failures.append(f"{coeff} fs={fs}: --freq-range 0,{fs / 2} is not the default")
    for bad in ("0,11026", "5,5", "-1,100", "100", "a,b", "0,inf"):
        done = run(cli, "render", "--coeff", coeff, "--freq-range", bad,
                   os.path.join(folder, "bad.png"), check=False)
        if done.returncode != 2:
            failures.append(f"--freq-range {bad}: exit {done.returncode}, not 2")
    return failures


def main():
    cli, coeffs = sys.argv[1], sys.argv[2:]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for coeff in coeffs:
            failures += check_readouts(cli, coeff, 22050.0, 1500.0, 2500.0, False)
            failures += check_readouts(cli, coeff, 8000.0, 0.0, 4000.0, False)
            failures += check_readouts(cli, coeff, 22050.0, 0.0, 11025.0, True)
            failures += check_readouts(cli, coeff, 22050.0, 200.0, 5000.0, True)
            failures += check_default_range(cli, coeff, folder)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
