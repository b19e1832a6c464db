#!/usr/bin/env python3
"""info, readout, render and spectrum of WAV files of 2 GB of samples and more.

Each file is sparse: its header, real frames at the start and at the end of
its signal, and a hole between them (read as silence, no disk taken). The
headers: 2 hours of float32 stereo (declared exactly, under 4 GB), RF64
beyond 4 GB, the open size 0xFFFFFFFF, SoX's 0x7FFFF000, a size of 2^31 and
more that the data ends before. info must print the real data size and
frame count, readout at the last frame the samples written here and the
filter's output that numpy computes from them, and render must draw the
far end, and spectrum of the last frames numpy's; none of them may warn of
padding.

usage: large_files.py CLI COEFF
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

import numpy as np

CLI, COEFF = sys.argv[1], os.path.abspath(sys.argv[2])
RATE = 44100
EDGE = 3000
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def values(first, count, channels, kind):
    f = np.arange(first, first + count, dtype=np.int64)[:, None]
    ch = np.arange(channels, dtype=np.int64)[None, :]
    v = ((f * 131 + ch * 17) % 2001 - 1000).astype(np.float64)
    return v / 1024.0 if kind == "f32" else v * 16.0 + 1.0


def encode(v, kind):
    if kind == "f32":
        return v.astype("<f4").tobytes()
    return v.astype("<i2").tobytes()


def header(kind, channels, declared, rf64_size=None):
    width = 4 if kind == "f32" else 2
    tag = 3 if kind == "f32" else 1
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, tag, channels, RATE, RATE * channels * width,
                                channels * width, 8 * width)
    if rf64_size is None:
        return b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + fmt + b"data" + struct.pack(
            "<I", declared)
    ds64 = b"ds64" + struct.pack("<IQQQI", 28, rf64_size + 72, rf64_size,
                                 rf64_size // (channels * width), 0)
    return (b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + ds64 + fmt + b"data" +
            struct.pack("<I", 0xFFFFFFFF))


def sparse(path, head, kind, channels, in_file):
    width = 4 if kind == "f32" else 2
    frames = in_file // (channels * width)
    with open(path, "wb") as f:
        f.truncate(len(head) + in_file)
        f.write(head)
        f.write(encode(values(0, EDGE, channels, kind), kind))
        f.seek(len(head) + (frames - EDGE) * channels * width)
        f.write(encode(values(frames - EDGE, EDGE, channels, kind), kind))
    return frames


def run(args):
    r = subprocess.run([CLI] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.returncode, r.stdout.decode(), r.stderr.decode("utf-8", "replace")


taps = np.loadtxt(COEFF, dtype=np.float64).astype(np.float32).astype(np.float64)

TWO_HOURS = 7200 * RATE * 8
CASES = [
    ("two-hours-f32", "f32", 2, TWO_HOURS, None, TWO_HOURS),
    ("rf64-4.5GB", "f32", 2, 0xFFFFFFFF, 4500000000, 4500000000),
    ("open-size", "s16", 2, 0xFFFFFFFF, None, 12600 * RATE * 4),
    ("sox-mark", "f32", 1, 0x7FFFF000, None, 2400000000),
    ("ends-early", "s16", 2, 0xF0000000, None, 2400000000),
]

with tempfile.TemporaryDirectory() as tmp:
    for name, kind, channels, declared, rf64_size, in_file in CASES:
        path = os.path.join(tmp, name + ".wav")
        frames = sparse(path, header(kind, channels, declared, rf64_size), kind, channels, in_file)
        code, out, err = run(["info", "--wave", path])
        check(code == 0 and err == "", f"{name}: info exit {code} {err!r}")
        fields = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        check(fields.get("dataBytes") == str(in_file),
              f"{name}: dataBytes={fields.get('dataBytes')}, not {in_file}")
        check(fields.get("frameCount") == str(frames),
              f"{name}: frameCount={fields.get('frameCount')}, not {frames}")

        # The last frame's read-out, the window moved to the end.
        start = str(frames - 500)
        code, out, err = run(["readout", "--coeff", COEFF, "--wave", path, "--mode", "2",
                              "--wave-start", start, "579", "120"])
        check(code == 0 and err == "", f"{name}: readout exit {code} {err!r}")
        m = re.search(r"n=(\d+)  t=([0-9.]+) s  in=(\S+)  out=(\S+)", out)
        check(m is not None, f"{name}: readout {out!r}")
        if m:
            n = int(m.group(1))
            check(n == frames - 1, f"{name}: readout names {n}, not {frames - 1}")
            check(m.group(2) == "%.6f" % ((frames - 1) / RATE), f"{name}: time {m.group(2)}")
            x = values(frames - EDGE, EDGE, channels, kind)[:, 0]
            if kind == "f32":
                x = x.astype(np.float32).astype(np.float64)
            check(m.group(3) == "%.9g" % x[-1], f"{name}: in={m.group(3)}, not {x[-1]:.9g}")
            y = np.convolve(x, taps)[EDGE - 1]
            if kind != "f32":
                y = float(np.trunc(np.clip(y, -32767, 32767)))
            got = float(m.group(4))
            check(abs(got - y) <= 1e-6 * max(1.0, abs(y)) + (1.0 if kind != "f32" else 0.0),
                  f"{name}: out={got}, numpy {y}")

        if name == "two-hours-f32":
            # The spectrum of the last 2048 frames: one segment, numpy's.
            n = 2048
            code, out, err = run(["spectrum", "--wave", path, "--nfft", str(n), "--from",
                                  str(frames - n), "--frames", str(n)])
            check(code == 0 and err == "", f"{name}: spectrum exit {code} {err!r}")
            x = values(frames - n, n, channels, kind)[:, 0].astype(np.float32).astype(np.float64)
            w = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)
            a = np.abs(np.fft.rfft(w * x)) / w.sum()
            a[1:n // 2] *= 2
            want = 10 * np.log10(a ** 2)
            rows = [line.split() for line in out.splitlines()]
            check(len(rows) == n // 2 + 1, f"{name}: spectrum has {len(rows)} lines")
            if len(rows) == n // 2 + 1:
                got = np.array([float(r[1]) for r in rows])
                strong = want > want.max() - 120
                worst = np.max(np.abs(got[strong] - want[strong]))
                check(worst < 1e-3, f"{name}: spectrum off by {worst} dB")

        png = os.path.join(tmp, name + ".png")
        code, out, err = run(["render", "--coeff", COEFF, "--wave", path, "--mode", "2",
                              "--wave-start", start, png])
        check(code == 0 and err == "" and os.path.getsize(png) > 1000,
              f"{name}: render exit {code} {err!r}")
        os.remove(path)

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
