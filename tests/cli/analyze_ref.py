#!/usr/bin/env python3
"""Checks `tapwright-cli analyze KIND --coeff A --ref-coeff B`.

The reference's columns follow the current ones: for every KIND the
current columns are those `analyze KIND --coeff A` prints and the
reference's those of `analyze KIND --coeff B` (less the shared frequency
or index), padded with nan where one filter has fewer rows; measure adds
B's lines with ref_ names. The reference's gain is checked against numpy
evaluating H(w) = sum h[n] e^(-jwn) of B's taps as 32-bit floats.

    analyze_ref.py TAPWRIGHT_CLI COEFF_A COEFF_B
"""
import os
import subprocess
import sys
import tempfile

import numpy as np


def run(cli, *args):
    with tempfile.TemporaryDirectory() as home:  # the user's own is never touched
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        done = subprocess.run([cli, "analyze", *args], capture_output=True, text=True,
                              check=False, env=env)
    if done.returncode != 0:
        sys.exit(f"analyze {' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return done.stdout


def taps_of(path):
    with open(path) as f:
        return np.array([np.float32(float(w)) for w in f.read().split()], dtype=np.float64)


def rows(text, csv):
    lines = text.splitlines()
    if csv:
        return lines[0], [line.split(",") for line in lines[1:]]
    return None, [line.split(" ") for line in lines]


def main():
    cli, a, b = sys.argv[1:4]
    failures = []
    for kind, shared, extra in [("phase", 1, ["--points", "64"]), ("delay", 1, ["--points", "64"]),
                                ("impulse", 1, []), ("step", 1, []), ("zeros", 0, [])]:
        for csv in (False, True):
            flags = extra + (["--csv"] if csv else [])
            header_a, ra = rows(run(cli, kind, "--coeff", a, *flags), csv)
            header_b, rb = rows(run(cli, kind, "--coeff", b, *flags), csv)
            header, both = rows(run(cli, kind, "--coeff", a, "--ref-coeff", b, *flags), csv)
            name = f"{kind}{' --csv' if csv else ''}"
            if csv:
                names_b = header_b.split(",")[shared:]
                want = header_a + "".join(",ref_" + n for n in names_b)
                if header != want:
                    failures.append(f"{name}: header {header!r}, not {want!r}")
            width_a = len(ra[0]) if ra else 0
            width_b = len(rb[0]) if rb else 0
            if len(both) != max(len(ra), len(rb)):
                failures.append(f"{name}: {len(both)} rows, not {max(len(ra), len(rb))}")
                continue
            for k, row in enumerate(both):
                if k < len(ra):
                    mine = ra[k]
                else:
                    mine = rb[k][:shared] + ["nan"] * (width_a - shared)
                theirs = rb[k][shared:] if k < len(rb) else ["nan"] * (width_b - shared)
                if row != mine + theirs:
                    failures.append(f"{name}: row {k}: {row} is not {mine + theirs}")
                    break

    # The reference's gain against numpy, at f = k fs / (2N).
    points, fs = 64, 22050.0
    _, both = rows(run(cli, "phase", "--coeff", a, "--ref-coeff", b, "--points", str(points)),
                   False)
    h = taps_of(b)
    for k, row in enumerate(both):
        w = np.pi * k / points
        H = np.sum(h * np.exp(-1j * w * np.arange(len(h))))
        want = 20 * np.log10(abs(H))
        got = float(row[4])
        if not abs(got - want) <= 1e-6 * max(1.0, abs(want)):
            failures.append(f"ref gain at {row[0]} Hz: {got}, numpy {want}")
            break
        if abs(float(row[0]) - k * fs / (2 * points)) > 1e-6:
            failures.append(f"row {k}: frequency {row[0]}")
            break

    # measure: A's lines, then B's with ref_ names.
    band = ["--band", "lowpass", "--edges", "2000,4000"]
    la = run(cli, "measure", "--coeff", a, *band)
    lb = run(cli, "measure", "--coeff", b, *band)
    lboth = run(cli, "measure", "--coeff", a, "--ref-coeff", b, *band)
    want = la + "".join("ref_" + line + "\n" for line in lb.splitlines())
    if lboth != want:
        failures.append(f"measure: {lboth!r} is not {want!r}")

    for f in failures:
        print(f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("analyze --ref-coeff: every kind, plain and CSV, as the two filters alone")


if __name__ == "__main__":
    main()
