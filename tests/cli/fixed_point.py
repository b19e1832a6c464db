#!/usr/bin/env python3
"""Checks `tapwright-cli quantize` and `filter --fixed` against the rules of
fixed point written here in plain integer arithmetic.

Taps are quantised from the values the program reads (32-bit floats) as
exact fractions: h * 2^F rounded (nearest with ties away from zero, ties to
even, floor, toward zero), then saturated or wrapped to B bits. The filter
takes the samples as integers (8-bit: v - 128), adds the exact products in
ascending tap order into an accumulator of A bits (saturated after each
addition, or wrapped; unbounded without --acc-bits), divides by 2^F with
the same rounding and saturates to the file's range.

    fixed_point.py TAPWRIGHT_CLI
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave
from fractions import Fraction

import numpy as np

ROUNDINGS = ["nearest", "even", "floor", "zero"]
OVERFLOWS = ["saturate", "wrap"]


def round_fraction(v, mode):
    """v (a Fraction) rounded to an integer."""
    floor = v.numerator // v.denominator
    rest = v - floor
    if mode == "floor":
        return floor
    if mode == "zero":
        return floor if v >= 0 or rest == 0 else floor + 1
    if rest > Fraction(1, 2):
        return floor + 1
    if rest < Fraction(1, 2):
        return floor
    if mode == "even":
        return floor if floor % 2 == 0 else floor + 1
    return floor + 1 if v > 0 else floor  # ties away from zero


def fit(n, bits, overflow):
    lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    if overflow == "saturate":
        return min(max(n, lo), hi)
    n &= (1 << bits) - 1
    return n - (1 << bits) if n > hi else n


def quantize(h, bits, frac, rounding, overflow):
    return [fit(round_fraction(Fraction(v) * (1 << frac), rounding), bits, overflow) for v in h]


def fixed_filter(q, x, frac, rounding, acc_bits, acc_overflow, out_bits):
    y = []
    for j in range(len(x)):
        acc = 0
        for k, qk in enumerate(q):
            xk = x[j - k] if j >= k else 0
            acc = acc + qk * xk
            if acc_bits:
                if acc_overflow == "saturate":
                    acc = fit(acc, acc_bits, "saturate")
        if acc_bits and acc_overflow == "wrap":
            acc = fit(acc, acc_bits, "wrap")  # wrapping each addition comes to this
        y.append(fit(round_fraction(Fraction(acc, 1 << frac), rounding), out_bits, "saturate"))
    return y


def run(cli, *args, check=True):
    with tempfile.TemporaryDirectory() as home:  # the user's own is never touched
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        done = subprocess.run([cli, *args], capture_output=True, text=True, check=False, env=env)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return done


def as_read(text):
    """The tap the program reads from `text`: the nearest 32-bit float."""
    return float(np.float32(float(text)))


def write_wav(path, bits, channels, frames):
    """frames: lists of integer samples per frame, in the -2^(b-1).. range."""
    width = bits // 8
    data = bytearray()
    for frame in frames:
        for v in frame:
            if bits == 8:
                data += bytes([v + 128])
            else:
                data += (v & ((1 << bits) - 1)).to_bytes(width, "little")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(8000)
        w.writeframes(bytes(data))


def read_wav(path):
    with wave.open(path, "rb") as w:
        bits, channels, raw = w.getsampwidth() * 8, w.getnchannels(), w.readframes(w.getnframes())
    width = bits // 8
    values = []
    for i in range(0, len(raw), width):
        if bits == 8:
            values.append(raw[i] - 128)
        else:
            values.append(int.from_bytes(raw[i:i + width], "little", signed=True))
    return [values[c::channels] for c in range(channels)]


def write_float_wav(path):
    data = struct.pack("<4f", 0.5, -0.25, 0.0, 1.0)
    fmt = struct.pack("<HHIIHH", 3, 1, 8000, 32000, 4, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def coeff_texts(rng, count, scale, ties_at):
    """Taps of float-exact values, a third of them ties at ties_at fraction bits."""
    texts = []
    for n in range(count):
        if n % 3 == 0:
            v = (rng.randint(-40, 40) + 0.5) / (1 << ties_at)
        else:
            v = rng.uniform(-scale, scale)
        texts.append(repr(float(np.float32(v))))
    return texts


def main():
    cli = sys.argv[1]
    rng = random.Random(30)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # quantize: every rounding and overflow mode, over word lengths from
        # 2 to 32, with ties and taps beyond the range.
        for bits, frac in [(2, 1), (8, 7), (12, 11), (16, 15), (16, 10), (24, 20), (32, 31),
                           (32, 0), (5, 0)]:
            texts = coeff_texts(rng, 30, 4.0, frac) + ["1", "-1", "3.75", "-70000.5", "0"]
            path = os.path.join(tmp, f"q{bits}_{frac}.txt")
            with open(path, "w") as f:
                f.write("\n".join(texts) + "\n")
            h = [as_read(t) for t in texts]
            for rounding in ROUNDINGS:
                for overflow in OVERFLOWS:
                    out = run(cli, "quantize", "--coeff", path, "--bits", str(bits), "--frac",
                              str(frac), "--round", rounding, "--overflow", overflow).stdout
                    got = [int(line) for line in out.split()]
                    want = quantize(h, bits, frac, rounding, overflow)
                    if got != want:
                        bad = next(i for i in range(len(want)) if i >= len(got) or got[i] != want[i])
                        failures.append(f"quantize B={bits} F={frac} {rounding} {overflow}: "
                                        f"tap {bad} of {texts[bad]}: {got[bad:bad+1]} not {want[bad]}")
        # The defaults: nearest with ties away, saturate.
        default = run(cli, "quantize", "--coeff", path, "--bits", "5", "--frac", "0").stdout
        if [int(v) for v in default.split()] != quantize(h, 5, 0, "nearest", "saturate"):
            failures.append("quantize defaults are not nearest (ties away) and saturate")

        # filter --fixed: 8- to 32-bit files, accumulators from 16 to 64 bits
        # and none, every rounding and overflow mode.
        cases = []
        for file_bits in [8, 16, 24, 32]:
            for bits, frac in [(8, 7), (16, 15), (12, 9), (32, 30)]:
                for acc in [None, 16, 24, 32, 48, 64]:
                    cases.append((file_bits, bits, frac, acc))
        for index, (file_bits, bits, frac, acc) in enumerate(cases):
            rounding = ROUNDINGS[index % 4]
            overflow = OVERFLOWS[(index // 4) % 2]
            channels = 2 if index % 5 == 0 else 1
            taps = 1 + (index * 7) % 23
            texts = coeff_texts(rng, taps, 1.2, frac)
            coeff = os.path.join(tmp, f"c{index}.txt")
            with open(coeff, "w") as f:
                f.write("\n".join(texts) + "\n")
            lo, hi = -(1 << (file_bits - 1)), (1 << (file_bits - 1)) - 1
            frames = []
            for n in range(97):
                if n % 11 == 0:
                    frames.append([hi if n % 2 else lo] * channels)  # full scale drives overflow
                else:
                    frames.append([rng.randint(lo, hi) for _ in range(channels)])
            wav_in = os.path.join(tmp, f"in{index}.wav")
            wav_out = os.path.join(tmp, f"out{index}.wav")
            write_wav(wav_in, file_bits, channels, frames)
            args = ["filter", coeff, wav_in, wav_out, "--fixed", f"{bits},{frac}", "--round",
                    rounding, "--overflow", overflow]
            if acc:
                args += ["--acc-bits", str(acc)]
            run(cli, *args)
            q = quantize([as_read(t) for t in texts], bits, frac, rounding, overflow)
            got = read_wav(wav_out)
            for c in range(channels):
                x = [frame[c] for frame in frames]
                want = fixed_filter(q, x, frac, rounding, acc, overflow, file_bits)
                if got[c] != want:
                    bad = next(i for i in range(len(want)) if i >= len(got[c]) or got[c][i] != want[i])
                    failures.append(f"filter {' '.join(args[4:])} on {file_bits}-bit, channel "
                                    f"{c + 1}: sample {bad}: {got[c][bad:bad+1]} not {want[bad]}")

        # A float file is refused, and nothing is written.
        float_in = os.path.join(tmp, "float.wav")
        float_out = os.path.join(tmp, "float-out.wav")
        write_float_wav(float_in)
        done = run(cli, "filter", coeff, float_in, float_out, "--fixed", "16,15", check=False)
        if done.returncode != 1 or "固定小数点" not in done.stderr or os.path.exists(float_out):
            failures.append(f"a float file is not refused: exit {done.returncode}: {done.stderr}")
        # Choices out of range are usage errors.
        for bad in [["--fixed", "33,1"], ["--fixed", "16,16"], ["--fixed", "16"],
                    ["--fixed", "16,15", "--acc-bits", "1"], ["--fixed", "16,15", "--round", "up"],
                    ["--round", "even"]]:
            done = run(cli, "filter", coeff, wav_in, wav_out, *bad, check=False)
            if done.returncode != 2:
                failures.append(f"filter {' '.join(bad)}: exit {done.returncode}, not 2")

    for failure in failures:
        print(failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
