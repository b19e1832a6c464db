#!/usr/bin/python3
"""tapwright-cli import and export against files numpy, Python's csv module
and hand-written MATLAB, Octave and SoX habits make, checked with numpy:
every import gives the float32 values of the numbers written, and every
export reads back bit for bit, through the import and through the tool whose
form it is (gcc for the C header, Octave for the MATLAB form, Python for the
Python and JSON forms).

    coeff_forms_test.py TAPWRIGHT_CLI
"""
import csv
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

CLI = sys.argv[1]
failures = []


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, env=ENV)


def imported(path):
    r = run("import", path)
    if r.returncode != 0:
        raise AssertionError(f"import {os.path.basename(path)}: {r.stderr.strip()}")
    return np.array([np.float32(line) for line in r.stdout.split()], dtype=np.float32)


def same_bits(got, want):
    got = np.asarray(got, dtype=np.float32)
    want = np.asarray(want, dtype=np.float32)
    return got.shape == want.shape and np.array_equal(got.view(np.uint32), want.view(np.uint32))


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


rng = np.random.default_rng(29)
taps = rng.normal(scale=0.1, size=63)  # float64, not float32 values
taps[5] = -0.0
taps[7] = 1e-40  # a float32 subnormal
taps32 = taps.astype(np.float32)

with tempfile.TemporaryDirectory() as d:
    # The commands run with a home of their own, never the user's.
    ENV = dict(os.environ, HOME=d, XDG_CONFIG_HOME=os.path.join(d, ".config"),
               QT_QPA_PLATFORM="offscreen")

    def path(name):
        return os.path.join(d, name)

    # Files the import reads, and the numbers written into each.
    corpus = {}
    np.savetxt(path("savetxt.txt"), taps)
    corpus["savetxt.txt"] = taps32
    np.savetxt(path("savetxt_header.csv"), taps, header="h", delimiter=",")
    corpus["savetxt_header.csv"] = taps32
    np.savetxt(path("index.tsv"), np.column_stack([np.arange(taps.size), taps]),
               fmt=["%d", "%.17g"], delimiter="\t")
    corpus["index.tsv"] = taps32
    np.savetxt(path("row.csv"), taps[None, :], delimiter=",")
    corpus["row.csv"] = taps32
    for order in "<>":
        for kind in ("f4", "f8"):
            name = f"save_{kind}_{'le' if order == '<' else 'be'}.npy"
            np.save(path(name), taps.astype(order + kind))
            corpus[name] = taps32
    with open(path("python_csv.csv"), "w", newline="") as f:
        w = csv.writer(f)  # "\r\n" line ends
        w.writerow(["n", "coefficient"])
        for i, t in enumerate(taps):
            w.writerow([i, repr(float(t))])
    corpus["python_csv.csv"] = taps32
    with open(path("spreadsheet.csv"), "w", newline="") as f:
        f.write("\ufeff")  # as spreadsheets save UTF-8
        w = csv.writer(f, quoting=csv.QUOTE_ALL)
        w.writerow(["h"])
        for t in taps:
            w.writerow([f"{t:.10g}"])
    corpus["spreadsheet.csv"] = np.array([np.float32(f"{t:.10g}") for t in taps])
    with open(path("sox.dat"), "w") as f:
        f.write("; Sample Rate 8000\n; Channels 1\n")
        f.write("".join(f"  {t:.8g}\n" for t in taps))
    corpus["sox.dat"] = np.array([np.float32(f"{t:.8g}") for t in taps])
    with open(path("matlab.m"), "w") as f:
        f.write("% lowpass\nb = [" + ", ".join(repr(float(t)) for t in taps[:30]) + ", ...\n")
        f.write("     " + " ".join(repr(float(t)) for t in taps[30:]) + "];\n")
    corpus["matlab.m"] = taps32
    with open(path("octave.txt"), "w") as f:
        f.write("# Created by Octave 7.3.0\n# name: b\n# type: matrix\n# rows: 1\n")
        f.write(f"# columns: {taps.size}\n")
        f.write("".join(f" {t:.16g}" for t in taps) + "\n\n\n")
    corpus["octave.txt"] = taps32

    for name, want in corpus.items():
        try:
            got = imported(path(name))
        except AssertionError as e:
            check(name, False, str(e))
            continue
        check(name, same_bits(got, want), f"{got[:4]} ... instead of {want[:4]} ...")

    # Refusals name their reason and exit 1.
    refusals = {
        "response.txt": ("".join(f"{f:g}\t{g:g}\n" for f, g in zip(np.linspace(0, 0.5, 9),
                                                                     rng.normal(size=9))),
                         "番号ではありません"),
        "many.txt": ("".join("0.5\n" for _ in range(401)), "401 個"),
        "matrix.npy": (None, "2 次元"),
    }
    np.save(path("matrix.npy"), np.zeros((3, 3)))
    for name, (text, reason) in refusals.items():
        if text is not None:
            with open(path(name), "w") as f:
                f.write(text)
        r = run("import", path(name))
        check(name, r.returncode == 1 and reason in r.stderr and r.stdout == "",
              f"exit {r.returncode}, {r.stderr.strip()}")

    # Every export reads back bit for bit.
    native = path("taps.txt")
    with open(native, "w") as f:
        f.write("".join(f"{t!r}\n" for t in taps))
    for form, ext in (("csv", "csv"), ("c", "h"), ("matlab", "m"), ("python", "py"),
                      ("json", "json")):
        out = path("export." + ext)
        r = run("export", "--coeff", native, "--format", form, "-o", out)
        if r.returncode != 0:
            check(form, False, r.stderr.strip())
            continue
        stdout = run("export", "--coeff", native, "--format", form).stdout
        with open(out) as f:
            check(form + " -o", f.read() == stdout, "file and standard output differ")
        check(form + " import", same_bits(imported(out), taps32), "does not read back")

    # The C header compiles and holds the same values, in both arrays.
    prog = path("c.c")
    with open(prog, "w") as f:
        f.write('#include <stdio.h>\n#include "export.h"\nint main(void) {\n'
                "  for (unsigned i = 0; i < sizeof h / sizeof h[0]; ++i)\n"
                '    printf("%a %a\\n", h[i], (double)h_float[i]);\n  return 0;\n}\n')
    c = subprocess.run(["gcc", "-std=c99", "-Wall", "-Werror", "-o", path("c"), prog],
                       capture_output=True, text=True)
    check("c compiles", c.returncode == 0, c.stderr)
    if c.returncode == 0:
        lines = subprocess.run([path("c")], capture_output=True, text=True).stdout.split("\n")
        pairs = [l.split() for l in lines if l]
        doubles = np.array([float.fromhex(a) for a, _ in pairs])
        floats = np.array([float.fromhex(b) for _, b in pairs])
        check("c double array", np.array_equal(doubles, taps32.astype(np.float64)),
              "holds other values")
        check("c float array", same_bits(floats, taps32), "holds other values")

    # The MATLAB form runs in Octave and gives the same taps, one column:
    # Octave reads the nine-digit numbers as doubles, which single() rounds
    # to the float taps.
    octave = subprocess.run(
        ["octave-cli", "--norc", "--quiet", "--eval",
         "source('export.m'); printf('%d %d\\n', size(b)); printf('%.17g\\n', double(single(b)));"],
        capture_output=True, text=True, cwd=d, env=ENV)
    check("matlab runs in octave", octave.returncode == 0, octave.stderr.strip())
    if octave.returncode == 0:
        lines = octave.stdout.split()
        check("matlab size in octave", lines[:2] == [str(taps.size), "1"], " ".join(lines[:2]))
        values = np.array([float(v) for v in lines[2:]])
        check("matlab values in octave",
              values.size == taps.size and
              np.array_equal(values.view(np.uint64), taps32.astype(np.float64).view(np.uint64)),
              "holds other values")

    # The Python form runs and gives the float32 taps; the JSON form loads.
    scope = {}
    exec(open(path("export.py")).read(), scope)
    check("python runs", same_bits(scope["h"], taps32) and scope["h"].dtype == np.float32)
    check("json loads", same_bits(json.load(open(path("export.json"))), taps32))
    rows = list(csv.reader(open(path("export.csv"))))
    check("csv reads", rows[0] == ["n", "h"] and
          same_bits([float(v) for _, v in rows[1:]], taps32) and
          [int(n) for n, _ in rows[1:]] == list(range(taps.size)))

for failure in failures:
    print("FAILED", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
