#!/usr/bin/env python3
"""Checks `tapwright-cli spectrum`, and the read-outs of the window's spectrum
screens (`readout --mode 8|9`), against numpy and scipy.fft computing Welch's spectrum
from its definition: segments of N samples every N/2 while they fit (one
zero-padded segment for a shorter signal), the periodic Hann window, no mean
removed, A[k] = |X[k]| / sum(w) doubled for 0 < k < N/2, P[k] the mean of
A[k]^2, printed as 10 log10 P. The output's spectrum is that of the file
`tapwright-cli filter` writes, read back here.

    periodogram.py TAPWRIGHT_CLI COEFF_FILE
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
import scipy.fft

TOLERANCE_DB = 1e-6
FLOOR_DB = -200.0
# A transform in doubles (this program's, numpy's) rounds each line by about
# 1e-16 of the strongest: a line 186 dB under it moves by 1e-6 dB. The
# tolerance holds within RANGE_DB of the strongest line of a column; below
# that, down to the floor, LOOSE_DB.
RANGE_DB = 160.0
LOOSE_DB = 1e-3
FS = 44100

# coding: (format tag, bits, full-scale unit, numpy type)
CODINGS = {
    "u8": (1, 8, 128.0),
    "s16": (1, 16, 32768.0),
    "s24": (1, 24, 2.0**23),
    "s32": (1, 32, 2.0**31),
    "f32": (3, 32, 1.0),
    "f64": (3, 64, 1.0),
}


def encode(coding, values):
    """values: frames x channels in the file's own units."""
    flat = values.reshape(-1)
    if coding == "u8":
        return (flat + 128).astype(np.uint8).tobytes()
    if coding == "s16":
        return flat.astype("<i2").tobytes()
    if coding == "s24":
        v = flat.astype("<i4").view(np.uint8).reshape(-1, 4)[:, :3]
        return v.tobytes()
    if coding == "s32":
        return flat.astype("<i4").tobytes()
    if coding == "f32":
        return flat.astype("<f4").tobytes()
    return flat.astype("<f8").tobytes()


def decode(tag, bits, data, channels):
    if tag == 3:
        flat = np.frombuffer(data, "<f4" if bits == 32 else "<f8").astype(np.float64)
        unit = 1.0
    elif bits == 8:
        flat = np.frombuffer(data, np.uint8).astype(np.float64) - 128
        unit = 128.0
    elif bits == 16:
        flat = np.frombuffer(data, "<i2").astype(np.float64)
        unit = 32768.0
    elif bits == 24:
        b = np.frombuffer(data, np.uint8).reshape(-1, 3).astype(np.int32)
        v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        flat = np.where(v >= 1 << 23, v - (1 << 24), v).astype(np.float64)
        unit = 2.0**23
    else:
        flat = np.frombuffer(data, "<i4").astype(np.float64)
        unit = 2.0**31
    frames = len(flat) // channels if channels else 0
    return flat[: frames * channels].reshape(frames, channels) / unit


def wav_bytes(coding, values, declared_frames=None):
    tag, bits, _ = CODINGS[coding]
    channels = values.shape[1]
    data = encode(coding, values)
    block = channels * bits // 8
    declared = len(data) if declared_frames is None else declared_frames * block
    fmt = struct.pack("<HHIIHH", tag, channels, FS, FS * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", declared) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def read_wav(path):
    raw = open(path, "rb").read()
    pos = 12
    tag = bits = channels = None
    while pos + 8 <= len(raw):
        cid = raw[pos : pos + 4]
        size = struct.unpack("<I", raw[pos + 4 : pos + 8])[0]
        if cid == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", raw[pos + 8 : pos + 24])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", raw[pos + 32 : pos + 34])[0]
        if cid == b"data":
            return decode(tag, bits, raw[pos + 8 : pos + 8 + size], channels)
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def welch(x, n):
    """In extended precision, so that the reference's own rounding stays far
    below the tolerance also where a level lies far under the strongest."""
    x = np.asarray(x, dtype=np.longdouble)
    w = np.longdouble(0.5) - np.longdouble(0.5) * np.cos(
        2 * np.longdouble(np.pi) * np.arange(n, dtype=np.longdouble) / n)
    if len(x) < n:
        segments = [np.concatenate([x, np.zeros(n - len(x), dtype=np.longdouble)])]
    else:
        segments = [x[s : s + n] for s in range(0, len(x) - n + 1, n // 2)]
    p = np.zeros(n // 2 + 1, dtype=np.longdouble)
    for seg in segments:
        a = np.abs(scipy.fft.rfft(w * seg)) / w.sum()
        a[1 : n // 2] *= 2
        p += a * a
    p /= len(segments)
    with np.errstate(divide="ignore"):
        return (10 * np.log10(p)).astype(np.float64)


def run(cli, args, stdin=None):
    with tempfile.TemporaryDirectory() as home:  # the user's own is never touched
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        return subprocess.run([cli, *args], capture_output=True, input=stdin, check=False,
                              env=env)


def signal(coding, frames, channels, seed, level=0.6):
    """A sine of its own per channel under noise, in the file's units."""
    rng = np.random.default_rng(seed)
    _, _, unit = CODINGS[coding]
    t = np.arange(frames) / FS
    cols = []
    for c in range(channels):
        x = level * (np.sin(2 * np.pi * (1000 + 3000 * c) * t) + 0.3 * rng.uniform(-1, 1, frames))
        cols.append(x)
    v = np.stack(cols, axis=1)
    if coding in ("f32", "f64"):
        return v
    return np.clip(np.round(v * unit), -unit, unit - 1)


def compare(name, text, columns, csv):
    lines = text.splitlines()
    if csv:
        want = "f_hz,input_dbfs" + (",output_dbfs" if len(columns) == 2 else "")
        if lines[0] != want:
            return [f"{name}: header {lines[0]!r}, not {want!r}"]
        lines = lines[1:]
    n = (len(columns[0]) - 1) * 2
    if len(lines) != n // 2 + 1:
        return [f"{name}: {len(lines)} lines, not {n // 2 + 1}"]
    failures = []
    tops = [max(c) for c in columns]
    for k, line in enumerate(lines):
        cells = line.split("," if csv else " ")
        if len(cells) != 1 + len(columns):
            failures.append(f"{name}: line {k}: {line!r}")
            break
        if cells[0] != f"{k * FS / n:.6f}":
            failures.append(f"{name}: line {k}: frequency {cells[0]}")
            break
        for got_text, want, top in zip(cells[1:], (c[k] for c in columns), tops):
            got = float(got_text)
            if want == -math.inf:
                ok = got == -math.inf
            elif want > FLOOR_DB:
                ok = abs(got - want) <= (TOLERANCE_DB if want >= top - RANGE_DB else LOOSE_DB)
            else:
                ok = True
            if not ok:
                failures.append(f"{name}: line {k}: {got_text}, numpy {want:.9g}")
    return failures[:5]


def case(cli, coeff, work, coding, channels, frames, nfft, channel=1, use_coeff=True,
         from_=None, count=None, csv=False, stdin=False, declared=None, level=0.6):
    name = (f"{coding} ch{channels}/{channel} frames={frames} nfft={nfft}"
            f"{' coeff' if use_coeff else ''}{f' from={from_}' if from_ is not None else ''}"
            f"{f' frames={count}' if count is not None else ''}{' csv' if csv else ''}"
            f"{' stdin' if stdin else ''}{f' declared={declared}' if declared else ''}")
    values = signal(coding, frames, channels, seed=frames + channels, level=level)
    path = os.path.join(work, "in.wav")
    with open(path, "wb") as f:
        f.write(wav_bytes(coding, values, declared))
    args = ["spectrum", "--wave", "-" if stdin else path, "--nfft", str(nfft)]
    if channel != 1 or channels == 2:
        args += ["--channel", str(channel)]
    if use_coeff:
        args += ["--coeff", coeff]
    if from_ is not None:
        args += ["--from", str(from_)]
    if count is not None:
        args += ["--frames", str(count)]
    if csv:
        args += ["--csv"]
    done = run(cli, args, stdin=open(path, "rb").read() if stdin else None)
    if done.returncode != 0:
        return [f"{name}: exit {done.returncode}: {done.stderr.decode()}"]
    x = read_wav(path)[:, channel - 1]  # the samples as stored
    if declared:
        x = np.concatenate([x, np.zeros(declared - frames)])
    begin = from_ or 0
    end = begin + count if count is not None else len(x)
    columns = [welch(x[begin:end], nfft)]
    if use_coeff:
        out = os.path.join(work, "out.wav")
        filtered = run(cli, ["filter", coeff, path, out])
        if filtered.returncode != 0:
            return [f"{name}: filter: {filtered.stderr.decode()}"]
        y = read_wav(out)[:, channel - 1]
        columns.append(welch(y[begin:end], nfft))
    return compare(name, done.stdout.decode(), columns, csv)


def usage(cli, work):
    """Usage errors: exit 2, the message and the usage on stderr."""
    mono = os.path.join(work, "mono.wav")
    with open(mono, "wb") as f:
        f.write(wav_bytes("s16", signal("s16", 5000, 1, 1)))
    table = [
        (["--wave", mono, "--channel", "2"], "--channel: 2 needs a stereo WAV file"),
        (["--wave", mono, "--nfft", "100"], "--nfft: give a power of two from 64 to 65536"),
        (["--wave", mono, "--nfft", "32"], "--nfft: give a power of two from 64 to 65536"),
        (["--wave", mono, "--nfft", "131072"], "--nfft: give a power of two from 64 to 65536"),
        (["--wave", mono, "--frames", "0"], "--frames: give a count 1 or more"),
        (["--wave", mono, "--from", "5000"], "--from and --frames: the signal has 5000 samples"),
        (["--wave", mono, "--from", "10", "--frames", "4991"],
         "--from and --frames: the signal has 5000 samples"),
        ([], "spectrum needs --wave FILE"),
        (["--wave", mono, "--fs", "8000"], "unknown option --fs"),
    ]
    failures = []
    for args, message in table:
        done = run(cli, ["spectrum", *args])
        err = done.stderr.decode()
        if done.returncode != 2 or f"tapwright-cli: {message}" not in err or "Usage:" not in err:
            failures.append(f"spectrum {' '.join(args)}: exit {done.returncode}, {err!r}")
    return failures


def sine_reads_zero(cli, work):
    """A full-scale sine at the centre of a bin reads 0 dBFS there."""
    n, k = 1024, 37
    x = np.sin(2 * np.pi * k * np.arange(20 * n) / n)
    path = os.path.join(work, "sine.wav")
    with open(path, "wb") as f:
        f.write(wav_bytes("f64", x.reshape(-1, 1)))
    done = run(cli, ["spectrum", "--wave", path, "--nfft", str(n)])
    level = float(done.stdout.decode().splitlines()[k].split()[1])
    return [] if abs(level) <= TOLERANCE_DB else [f"bin-centre sine reads {level} dBFS"]


def first_nearest(columns, x):
    """The index of the first of the columns nearest x."""
    d = np.abs(np.asarray(columns) - x)
    return int(np.argmin(d))


def taps_of(coeff):
    """The taps as the window holds them: each rounded to a 32-bit float."""
    return np.array([float(v) for v in open(coeff).read().split()][:400],
                    dtype=np.float32).astype(np.float64)


def screen_case(cli, coeff, work, coding, channels, channel, frames, start=None):
    """The spectrum screen's read-out (display mode 8, or 9 with the wave
    screen's window at `start`) at several points of the box: the line
    nearest the mouse, its levels as numpy computes them from the files read
    and written, and the gain of the taps there."""
    mode = 8 if start is None else 9
    name = f"screen mode {mode} {coding} ch{channels}/{channel} frames={frames} start={start}"
    values = signal(coding, frames, channels, seed=frames + 7 * channels)
    path = os.path.join(work, "screen.wav")
    with open(path, "wb") as f:
        f.write(wav_bytes(coding, values))
    out = os.path.join(work, "screen-out.wav")
    filtered = run(cli, ["filter", coeff, path, out])
    if filtered.returncode != 0:
        return [f"{name}: filter: {filtered.stderr.decode()}"]
    x = read_wav(path)[:, channel - 1]
    y = read_wav(out)[:, channel - 1]
    begin, end = 0, frames
    if start is not None:
        begin = min(start, max(frames - 500, 0))  # the window held in the signal
        end = min(begin + 500, frames)
    n = 4096
    want_in, want_out = welch(x[begin:end], n), welch(y[begin:end], n)
    h = taps_of(coeff)
    freqs = np.arange(n // 2 + 1) * FS / n
    columns = 100 + np.trunc(360 * freqs / (FS / 2))
    failures = []
    for mx in (100, 101, 145, 200, 281, 333, 459, 460):
        args = ["readout", "--coeff", coeff, "--wave", path, "--mode", str(mode)]
        if channels == 2:
            args += ["--channel", str(channel)]
        if start is not None:
            args += ["--wave-start", str(start)]
        done = run(cli, args + [str(mx), "150"])
        text = done.stdout.decode().strip()
        k = first_nearest(columns, mx)
        f = freqs[k]
        gain = 20 * np.log10(abs(np.sum(h * np.exp(-2j * np.pi * f / FS * np.arange(len(h))))))
        parts = text.split()
        try:
            got_f = parts[0]
            got_in, got_out = float(parts[2].split("=")[1]), float(parts[4].split("=")[1])
            got_gain = float(parts[6].split("=")[1])
        except (IndexError, ValueError):
            failures.append(f"{name}: x={mx}: read-out {text!r}")
            continue
        if got_f != f"f={f:.3f}":
            failures.append(f"{name}: x={mx}: {got_f}, line {k} is at {f:.3f} Hz")
            continue
        for label, got, want, half in (("in", got_in, want_in[k], 0.005),
                                       ("out", got_out, want_out[k], 0.005),
                                       ("gain", got_gain, gain, 0.0005)):
            if not abs(got - want) <= half + 1e-6:
                failures.append(f"{name}: x={mx}: {label}={got}, numpy {want:.9g}")
    return failures[:5]


def main():
    cli, coeff = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for coding in CODINGS:
            for channels in (1, 2):
                for channel in range(1, channels + 1):
                    # long, with a part segment left over; short, one padded segment
                    failures += case(cli, coeff, work, coding, channels, 50000, 1024, channel)
                    failures += case(cli, coeff, work, coding, channels, 1500, 4096, channel)
        failures += case(cli, coeff, work, "s16", 1, 30000, 4096, use_coeff=False)
        # longer than the blocks the file is read and filtered in
        failures += case(cli, coeff, work, "s16", 2, 700001, 1024, 2)
        failures += case(cli, coeff, work, "s24", 2, 700001, 4096, 1, use_coeff=False)
        failures += case(cli, coeff, work, "f32", 1, 300000, 65536, from_=1, count=299998)
        failures += case(cli, coeff, work, "s16", 2, 30000, 256, 2, from_=7001, count=9000)
        failures += case(cli, coeff, work, "s24", 1, 30000, 64, use_coeff=False, from_=29990)
        failures += case(cli, coeff, work, "u8", 2, 20000, 512, 2, count=700, csv=True)
        failures += case(cli, coeff, work, "f32", 1, 20000, 512, use_coeff=False, csv=True)
        failures += case(cli, coeff, work, "s16", 2, 40000, 2048, 2, stdin=True)
        # a file that ends before its data size: silence after the end
        failures += case(cli, coeff, work, "s16", 1, 12000, 1024, declared=20000)
        failures += case(cli, coeff, work, "s16", 1, 12000, 1024, use_coeff=False, declared=20000)
        failures += case(cli, coeff, work, "s16", 1, 0, 64)  # nothing: -inf throughout
        # quiet: every line between -100 and -200 dBFS is held to the tolerance
        failures += case(cli, coeff, work, "f64", 1, 50000, 1024, use_coeff=False, level=1e-5)
        # the window's spectrum screens give the same figures
        failures += screen_case(cli, coeff, work, "s16", 2, 2, 60000)
        failures += screen_case(cli, coeff, work, "u8", 1, 1, 20000)
        failures += screen_case(cli, coeff, work, "s24", 2, 1, 9000)
        failures += screen_case(cli, coeff, work, "f32", 1, 1, 30000)
        failures += screen_case(cli, coeff, work, "s16", 1, 1, 30000, start=12345)
        failures += screen_case(cli, coeff, work, "f64", 2, 2, 30000, start=29800)
        failures += usage(cli, work)
        failures += sine_reads_zero(cli, work)
    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("spectrum: all cases agree with numpy")


if __name__ == "__main__":
    main()
