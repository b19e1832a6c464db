#!/usr/bin/env python3
"""filter over inputs of any declared size, and the header of what it writes.

Each input holds the same samples under another header: data sizes of 2^31
and more, SoX's mark 0x7FFFF000, the open mark 0xFFFFFFFF, RF64 with its
ds64 chunk written here by hand, RF64 as ffmpeg writes it into a file and
into a pipe, and what sox writes into a pipe. Each is filtered from the file
and from a pipe, into a file by name, into standard output redirected to a
file, into a pipe and appended to a file. The output must be the one of the
plain file of those samples, its header exact where the length was known
before writing or the output could be rewritten, else with 0xFFFFFFFF in
the RIFF and data sizes.

usage: long_wav.py CLI COEFF   (sox and ffmpeg on the PATH)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

CLI, COEFF = sys.argv[1], os.path.abspath(sys.argv[2])
FRAMES = 5000
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def samples():
    out = bytearray()
    for i in range(2 * FRAMES):
        out += struct.pack("<h", (i * 7919) % 60001 - 30000)
    return bytes(out)


def fmt():
    return b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, 8000, 32000, 4, 16)


def declared(size, data):
    return b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + fmt() + b"data" + struct.pack("<I", size) + data


def rf64(size, data):
    ds64 = b"ds64" + struct.pack("<IQQQI", 28, 0, size, 0, 0)
    return (b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + ds64 + fmt() + b"data" +
            struct.pack("<I", 0xFFFFFFFF) + data)


def run(shell, tmp):
    r = subprocess.run(["bash", "-c", "set -o pipefail; " + shell], cwd=tmp,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.returncode, r.stderr.decode("utf-8", "replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def open_sizes(wav):
    return wav[:4] + b"\xff" * 4 + wav[8:40] + b"\xff" * 4 + wav[44:]


def main():
    for tool in ("sox", "ffmpeg"):
        if shutil.which(tool) is None:
            print(tool, "is missing (scripts/setup.sh installs it)")
            return 77 if not os.environ.get("CI") else 1
    tmp = tempfile.mkdtemp(prefix="tapwright-long-")
    try:
        data = samples()
        plain = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + fmt() + b"data" + struct.pack("<I", len(data)) + data
        with open(os.path.join(tmp, "plain.wav"), "wb") as f:
            f.write(plain)
        with open(os.path.join(tmp, "raw"), "wb") as f:
            f.write(data)
        rc, err = run(f"'{CLI}' filter '{COEFF}' plain.wav ref.wav", tmp)
        check(rc == 0, "plain file: " + err)
        ref = read(os.path.join(tmp, "ref.wav"))

        # name -> (bytes or a command making the file, length known from a pipe)
        inputs = {
            "two-gigabytes": (declared(0x80000000, data), False),
            "almost-four-gigabytes": (declared(0xFFFFFFFE, data), False),
            "sox-mark": (declared(0x7FFFF000, data), False),
            "open-mark": (declared(0xFFFFFFFF, data), False),
            "rf64": (rf64(len(data), data), True),
            "rf64-open": (rf64(0, data), False),
            "ffmpeg-rf64-file": ("ffmpeg -v error -f s16le -ar 8000 -ac 2 -i raw -rf64 always -y {}", True),
            "ffmpeg-rf64-pipe": ("ffmpeg -v error -f s16le -ar 8000 -ac 2 -i raw -rf64 always -f wav - > {}", False),
            "ffmpeg-pipe": ("ffmpeg -v error -f s16le -ar 8000 -ac 2 -i raw -f wav - > {}", False),
            "sox-pipe": ("sox plain.wav -t wav - > {}", True),
            "sox-pipe-of-unknown-length":
                ("cat raw | sox -V1 -t raw -r 8000 -c 2 -e signed -b 16 - -t wav - | cat > {}", False),
        }
        for name, (made, known_from_pipe) in inputs.items():
            path = name + ".wav"
            if isinstance(made, bytes):
                with open(os.path.join(tmp, path), "wb") as f:
                    f.write(made)
            else:
                rc, err = run(made.format(path), tmp)
                check(rc == 0, f"{name}: making it: {err}")
            if name.startswith("ffmpeg-rf64"):
                check(read(os.path.join(tmp, path))[:4] == b"RF64", f"{name}: ffmpeg wrote RF64")
            if name == "sox-pipe-of-unknown-length":
                check(read(os.path.join(tmp, path))[40:44] == b"\x00\xf0\xff\x7f", f"{name}: SoX's mark")
            for source, feed in (("file", path), ("pipe", "-")):
                pre = f"cat {path} | " if feed == "-" else ""
                known = source == "file" or known_from_pipe
                expected_pipe = ref if known else open_sizes(ref)
                outputs = {
                    "named file": (f"{pre}'{CLI}' filter '{COEFF}' {feed} out.wav", ref, b""),
                    "stdout file": (f"{pre}'{CLI}' filter '{COEFF}' {feed} - > out.wav", ref, b""),
                    "stdout pipe": (f"{pre}'{CLI}' filter '{COEFF}' {feed} - | cat > out.wav",
                                    expected_pipe, b""),
                    "append": (f"printf HEAD > out.wav; {pre}'{CLI}' filter '{COEFF}' {feed} - >> out.wav",
                               expected_pipe, b"HEAD"),
                    "after a prefix": (f"(printf HEAD; {pre}'{CLI}' filter '{COEFF}' {feed} -) > out.wav",
                                       ref, b"HEAD"),
                }
                for out, (command, expected, prefix) in outputs.items():
                    what = f"{name} from a {source} into {out}"
                    rc, err = run(command, tmp)
                    check(rc == 0 and err == "", f"{what}: exit {rc} {err}")
                    got = read(os.path.join(tmp, "out.wav"))
                    check(got == prefix + expected,
                          f"{what}: {len(got)} bytes, header {got[len(prefix):len(prefix) + 44].hex()}")
        # An early end below 2^31 is padded and told, as it always was; one
        # of a size from 2^31 on is not.
        with open(os.path.join(tmp, "short.wav"), "wb") as f:
            f.write(declared(len(data) + 400, data))
        rc, err = run(f"cat short.wav | '{CLI}' filter '{COEFF}' - out.wav", tmp)
        check(rc == 0 and "足りない部分は無音として扱います" in err, "short: told " + err)
        check(len(read(os.path.join(tmp, "out.wav"))) == len(ref) + 400, "short: padded")
    finally:
        shutil.rmtree(tmp)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
