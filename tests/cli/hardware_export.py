#!/usr/bin/env python3
"""Checks `tapwright-cli export --format c-int|coe|hex|verilog|vhdl`: each
file, read by the tool it is for (gcc for the C header, Icarus Verilog and
GHDL for the HDL ones, a plain parser for coe and hex), holds the integers
of the quantisation rules (those of fixed_point.py, beside this file).

    hardware_export.py TAPWRIGHT_CLI soft|hdl

soft: c-int, coe, hex and the usage errors; hdl: verilog and vhdl, exit 77
(skipped) when iverilog, vvp or ghdl is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixed_point import as_read, quantize, run  # noqa: E402

FORMATS = [(2, 1), (5, 0), (12, 11), (16, 15), (17, 16), (24, 20), (32, 31)]
TEXTS = ["0.5", "-0.5", "0.999", "-1", "0.0123", "-0.3333", "1.5", "0", "-0.00001", "0.25"]


def tool(args, cwd=None):
    """Runs a tool that must succeed; its first complaints on failure."""
    done = subprocess.run(args, capture_output=True, text=True, check=False, cwd=cwd)
    if done.returncode != 0:
        raise AssertionError(f"{args[0]} failed: {(done.stdout + done.stderr)[:600]}")
    return done


def sign_extend(v, bits):
    return v - (1 << bits) if v >> (bits - 1) else v


def c_int(text, tmp, bits):
    header = os.path.join(tmp, "taps.h")
    with open(header, "w") as f:
        f.write(text)
    main = os.path.join(tmp, "main.c")
    with open(main, "w") as f:
        f.write('#include <stdio.h>\n#include "taps.h"\nint main(void) {\n'
                '  printf("%d %d %d\\n", (int)sizeof h_q[0], H_Q_TAPS, H_Q_FRAC);\n'
                '  for (int i = 0; i < H_Q_TAPS; i++) printf("%ld\\n", (long)h_q[i]);\n'
                '  return 0;\n}\n')
    exe = os.path.join(tmp, "taps")
    tool(["gcc", "-std=c99", "-Wall", "-Werror", "-o", exe, main])
    lines = subprocess.run([exe], capture_output=True, text=True, check=True).stdout.split("\n")
    size = int(lines[0].split()[0])
    if size != (2 if bits <= 16 else 4):
        raise AssertionError(f"c-int words of {size} bytes for B={bits}")
    return [int(v) for v in lines[1:] if v]


def coe(text, tmp, bits):
    body = "\n".join(line for line in text.splitlines() if not line.startswith(";"))
    m = re.fullmatch(r"\s*radix=10;\s*coefdata=([-0-9,\s]*);\s*", body)
    if not m:
        raise AssertionError(f"not a coe file of radix 10:\n{text}")
    return [int(v) for v in m.group(1).replace("\n", "").split(",")]


def hexwords(text, tmp, bits):
    words = text.split("\n")
    if words[-1] != "":
        raise AssertionError("the last line has no line break")
    for w in words[:-1]:
        if not re.fullmatch(r"[0-9a-fA-F]+", w) or len(w) != (bits + 3) // 4:
            raise AssertionError(f"'{w}' is not a word of {(bits + 3) // 4} hex digits")
    return [sign_extend(int(w, 16), bits) for w in words[:-1]]


def verilog(text, tmp, bits):
    with open(os.path.join(tmp, "taps.vh"), "w") as f:
        f.write(text)
    top = os.path.join(tmp, "top.v")
    with open(top, "w") as f:
        f.write('module top;\n`include "taps.vh"\ninteger n;\ninitial begin\n'
                '  $display("%0d %0d", H_Q_BITS, H_Q_FRAC);\n'
                '  for (n = 0; n < H_Q_TAPS; n = n + 1)\n'
                '    $display("%0d", $signed(H_Q[n*H_Q_BITS +: H_Q_BITS]));\nend\nendmodule\n')
    sim = os.path.join(tmp, "top.vvp")
    tool(["iverilog", "-g2005", "-I", tmp, "-o", sim, top])
    lines = subprocess.run(["vvp", "-n", sim], capture_output=True, text=True,
                           check=True).stdout.split()
    if int(lines[0]) != bits:
        raise AssertionError(f"H_Q_BITS {lines[0]}")
    return [int(v) for v in lines[2:]]


def vhdl(text, tmp, bits):
    pkg = os.path.join(tmp, "taps.vhd")
    with open(pkg, "w") as f:
        f.write(text)
    tb = os.path.join(tmp, "tb.vhd")
    with open(tb, "w") as f:
        f.write("library ieee;\nuse ieee.numeric_std.all;\nuse work.h_q_pkg.all;\n"
                "entity tb is end entity;\narchitecture a of tb is\nbegin\n  process begin\n"
                "    for n in 0 to H_Q_TAPS - 1 loop\n"
                "      report \"tap \" & integer'image(to_integer(H_Q(n)));\n"
                "    end loop;\n    wait;\n  end process;\nend architecture;\n")
    work = os.path.join(tmp, "work")
    os.makedirs(work, exist_ok=True)
    for step in (["-a", pkg], ["-a", tb], ["-e", "tb"]):
        tool(["ghdl", step[0], "--std=08", f"--workdir={work}", *step[1:]], cwd=tmp)
    out = subprocess.run(["ghdl", "-r", "--std=08", f"--workdir={work}", "tb"],
                         capture_output=True, text=True, check=True, cwd=tmp)
    return [int(v) for v in re.findall(r"tap (-?\d+)", out.stdout + out.stderr)]


READERS = {"c-int": c_int, "coe": coe, "hex": hexwords, "verilog": verilog, "vhdl": vhdl}


def main():
    cli, part = sys.argv[1], sys.argv[2]
    if part == "hdl":
        missing = [t for t in ("iverilog", "vvp", "ghdl") if shutil.which(t) is None]
        if missing:
            print(f"skipped: {', '.join(missing)} not installed (scripts/setup.sh installs them)")
            return 77
        kinds = ["verilog", "vhdl"]
    else:
        kinds = ["c-int", "coe", "hex"]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        coeff = os.path.join(tmp, "taps.txt")
        with open(coeff, "w") as f:
            f.write("\n".join(TEXTS) + "\n")
        h = [as_read(t) for t in TEXTS]
        for kind in kinds:
            for bits, frac in FORMATS:
                for rounding, overflow in [("nearest", "saturate"), ("floor", "wrap")]:
                    want = quantize(h, bits, frac, rounding, overflow)
                    out = os.path.join(tmp, f"out-{kind}")
                    args = ["export", "--coeff", coeff, "--format", kind, "--bits", str(bits),
                            "--frac", str(frac), "--round", rounding, "--overflow", overflow]
                    text = run(cli, *args).stdout
                    run(cli, *args, "-o", out)
                    with open(out) as f:
                        if f.read() != text:
                            failures.append(f"{' '.join(args)}: -o writes other bytes")
                    try:
                        got = READERS[kind](text, tmp, bits)
                    except (AssertionError, subprocess.CalledProcessError) as e:
                        failures.append(f"{' '.join(args[3:])}: {e}")
                        continue
                    if got != want:
                        failures.append(f"{' '.join(args[3:])}: {got} not {want}")
        if part == "soft":
            for bad in [["--format", "hex"], ["--format", "hex", "--bits", "16"],
                        ["--format", "coe", "--bits", "33", "--frac", "1"],
                        ["--format", "csv", "--bits", "16", "--frac", "15"],
                        ["--format", "verilog", "--bits", "16", "--frac", "15", "--round", "up"]]:
                done = run(cli, "export", "--coeff", coeff, *bad, check=False)
                if done.returncode != 2:
                    failures.append(f"export {' '.join(bad)}: exit {done.returncode}, not 2")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
