#!/usr/bin/env python3
"""Checks `tapwright-cli response --hz` against SciPy.

The frequency column must be the frequency each point's gain and phase
were computed at: SciPy's freqz, evaluated at the printed frequencies of the
coefficients as the program reads them (32-bit floats), gives the printed
gains and phases. The column itself is checked against the grid's formula,
and the output without --hz is the output with --hz less that column.

    response_hz.py TAPWRIGHT_CLI COEFF_FILE...
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.signal import freqz

GRID_PI = 3.14159  # the program's value of pi, of which the grid is built


def run(cli, *args):
    with tempfile.TemporaryDirectory() as home:  # the user's own is never touched
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        done = subprocess.run([cli, "response", *args], capture_output=True, text=True,
                              check=False, env=env)
    if done.returncode != 0:
        sys.exit(f"response {' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return done.stdout


def check(cli, coeff, fs, fs_args):
    failures = []
    plain = run(cli, coeff)
    with_hz = run(cli, "--hz", *fs_args, coeff)
    rows = [line.split("\t") for line in with_hz.splitlines()]
    if len(rows) != 360 or any(len(r) != 4 for r in rows):
        return [f"{coeff}: --hz gives {len(rows)} lines, not 360 of 4 columns"]
    if "".join(f"{r[0]}\t{r[2]}\t{r[3]}\n" for r in rows) != plain:
        failures.append(f"{coeff}: without the frequency column --hz is not the plain output")

    h = np.loadtxt(coeff, ndmin=1).astype(np.float32).astype(np.float64)
    index = np.array([int(r[0]) for r in rows])
    freq = np.array([float(r[1]) for r in rows])
    gain = np.array([float(r[2]) for r in rows])
    phase = np.array([float(r[3]) for r in rows])

    if not np.array_equal(index, np.arange(360)):
        failures.append(f"{coeff}: the points are not 0 to 359 in order")
    expected = fs * (index * GRID_PI / 180 + 0.001) / (2 * math.pi)
    if not np.allclose(freq, expected, rtol=1e-14, atol=0):
        worst = int(np.argmax(abs(freq - expected)))
        failures.append(f"{coeff} fs={fs}: point {worst} at {freq[worst]!r} Hz, "
                        f"not {expected[worst]!r}")
    # Point 0 just above 0 Hz, 180 just above half of fs, 359 below fs.
    if not (0 < freq[0] < fs / 1000 and fs / 2 < freq[180] < fs / 2 * 1.001 and freq[359] < fs):
        failures.append(f"{coeff} fs={fs}: ends at {freq[0]}, {freq[180]}, {freq[359]} Hz")

    _, response = freqz(h, worN=freq, fs=fs)
    scale = np.sum(np.abs(h))
    magnitude = 10 ** (gain / 20)
    worst = np.max(np.abs(magnitude - np.abs(response)))
    if worst > 1e-12 * scale:
        failures.append(f"{coeff} fs={fs}: |H| differs from SciPy's by {worst}")
    # The one-argument arctangent, away from the jumps where re changes sign;
    # an error e of H turns the angle by up to e / |H|.
    steady = np.abs(response.real) > 1e-6 * scale
    scipy_phase = np.arctan(response.imag[steady] / response.real[steady])
    allowed = 1e-12 * scale / np.abs(response[steady]) + 1e-12
    excess = np.abs(phase[steady] - scipy_phase) / allowed
    if np.max(excess) > 1:
        worst = int(np.flatnonzero(steady)[np.argmax(excess)])
        failures.append(f"{coeff} fs={fs}: the phase of point {worst} differs from SciPy's")
    return failures


def main():
    cli, coeffs = sys.argv[1], sys.argv[2:]
    failures = []
    for coeff in coeffs:
        failures += check(cli, coeff, 22050.0, [])  # the workspace's default
        failures += check(cli, coeff, 48000.0, ["--fs", "48000"])
        failures += check(cli, coeff, 8000.5, ["--fs=8000.5"])
    for failure in failures:
        print(failure)
    print(f"response --hz: {len(coeffs)} files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
