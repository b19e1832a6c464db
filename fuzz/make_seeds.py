#!/usr/bin/env python3
"""Makes the seed corpora of the fuzzers: small WAV files in corpus/wav and
coefficient texts in corpus/coeff, next to this script.

The WAV seeds cover the layouts met in files from other programs, not only
the canonical 44-byte header, so that the fuzzer starts from every branch of
the chunk scan: an extensible format chunk, JUNK before "fmt ", a LIST chunk
of odd size with its pad byte, "fact" and "bext" chunks, the sizes a
streaming writer leaves behind, a truncated data chunk, RF64; and every
sample coding: 8- to 32-bit PCM, 32- and 64-bit float with tag 3 and as
extensible sub-formats, with the extremes, infinities and NaNs of each. The
output is the same bytes on every run.

    python3 make_seeds.py
"""

import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def chunk(tag, payload, size=None, pad=False):
    """A chunk with its 8-byte header; `size` overrides the stated size and
    `pad` appends the pad byte that RIFF asks for after an odd payload."""
    stated = len(payload) if size is None else size
    body = tag + struct.pack("<I", stated & 0xFFFFFFFF) + payload
    if pad and len(payload) % 2:
        body += b"\0"
    return body


def fmt(channels, rate, bits, tag=1, extra=b""):
    block = channels * ((bits + 7) // 8)
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra


def extensible_fmt(channels, rate, bits, sub_format=1, valid_bits=None):
    # cbSize 22, valid bits, channel mask, then the sub-format GUID (1 PCM,
    # 3 IEEE float).
    guid = struct.pack("<H", sub_format) + bytes.fromhex("000000001000800000aa00389b71")
    mask = 0x4 if channels == 1 else 0x3
    valid = bits if valid_bits is None else valid_bits
    return fmt(channels, rate, bits, tag=0xFFFE, extra=struct.pack("<HHI", 22, valid, mask) + guid)


def samples16(frames, channels):
    # A short ramp through both signs and both extremes of the range.
    values = [(-32768 + 4099 * i) % 65536 - 32768 for i in range(frames * channels)]
    values[:2] = [-32768, 32767][: len(values[:2])]
    return struct.pack("<%dh" % len(values), *values)


def samples24(frames, channels):
    values = [(-8388608 + 1048573 * i) % 16777216 - 8388608 for i in range(frames * channels)]
    values[:2] = [-8388608, 8388607][: len(values[:2])]
    return b"".join(struct.pack("<i", v)[:3] for v in values)


def samples32(frames, channels):
    values = [(268435399 * i) % 4294967296 - 2147483648 for i in range(frames * channels)]
    values[:2] = [-2147483648, 2147483647][: len(values[:2])]
    return struct.pack("<%di" % len(values), *values)


def floats(fmt_char, frames, channels):
    # Full scale, beyond it, tiny, and the values that are not numbers.
    special = [1.0, -1.0, 1.5, -3.0, 1e-40, float("inf"), float("-inf"), float("nan"), 0.0, -0.0]
    values = [special[i] if i < len(special) else ((i * 37) % 200 - 100) / 64.0
              for i in range(frames * channels)]
    return struct.pack("<%d%s" % (len(values), fmt_char), *values)


def samples8(frames, channels):
    return bytes((37 * i + 0x80) % 256 for i in range(frames * channels))


def riff(body, size=None, form=b"RIFF"):
    stated = 4 + len(body) if size is None else size
    return form + struct.pack("<I", stated & 0xFFFFFFFF) + b"WAVE" + body


def wav_seeds():
    s16 = samples16(12, 2)
    m8 = samples8(20, 1)
    info = b"INFO" + chunk(b"INAM", b"seed\0", pad=True)
    yield "canonical16stereo.wav", riff(chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16))
    yield "canonical8mono.wav", riff(chunk(b"fmt ", fmt(1, 8000, 8)) + chunk(b"data", m8))
    yield "fmt18.wav", riff(chunk(b"fmt ", fmt(1, 22050, 16, extra=b"\0\0")) + chunk(b"data", samples16(8, 1)))
    yield "fmt17odd.wav", riff(chunk(b"fmt ", fmt(1, 22050, 8, extra=b"\0")) + chunk(b"data", m8))
    yield "extensible.wav", riff(chunk(b"fmt ", extensible_fmt(2, 48000, 16)) + chunk(b"data", s16))
    yield "junk_before_fmt.wav", riff(
        chunk(b"JUNK", b"\0" * 28) + chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16))
    yield "list_odd_pad.wav", riff(
        chunk(b"fmt ", fmt(1, 11025, 8)) + chunk(b"LIST", info + b"x", pad=True) + chunk(b"data", m8))
    yield "fact_before_data.wav", riff(
        chunk(b"fmt ", fmt(1, 8000, 16, extra=b"\0\0")) + chunk(b"fact", struct.pack("<I", 8))
        + chunk(b"data", samples16(8, 1)))
    yield "bext_before_data.wav", riff(
        chunk(b"fmt ", fmt(2, 48000, 16)) + chunk(b"bext", b"seed".ljust(64, b"\0")) + chunk(b"data", s16))
    yield "uppercase_DATA_first.wav", riff(
        chunk(b"fmt ", fmt(1, 8000, 8)) + chunk(b"DATA", b"\x01\x02\x03\x04") + chunk(b"data", m8))
    yield "streamed_sizes_ff.wav", riff(
        chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16, size=0xFFFFFFFF), size=0xFFFFFFFF)
    yield "streamed_sizes_zero.wav", riff(
        chunk(b"fmt ", fmt(1, 8000, 8)) + chunk(b"data", m8, size=0), size=0)
    yield "truncated_data.wav", riff(chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16, size=4000))
    yield "odd_data_size.wav", riff(chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16 + b"\x11\x22\x33"))
    yield "empty_data.wav", riff(chunk(b"fmt ", fmt(1, 44100, 16)) + chunk(b"data", b""))
    yield "no_data_chunk.wav", riff(chunk(b"fmt ", fmt(1, 44100, 16)) + chunk(b"LIST", info))
    yield "fmt_short12.wav", riff(chunk(b"fmt ", fmt(1, 8000, 8)[:12]) + chunk(b"data", m8))
    yield "24bit_3ch.wav", riff(chunk(b"fmt ", fmt(3, 96000, 24)) + chunk(b"data", bytes(range(54))))
    yield "pcm24stereo.wav", riff(chunk(b"fmt ", fmt(2, 48000, 24)) + chunk(b"data", samples24(10, 2)))
    yield "pcm24_cut_in_frame.wav", riff(
        chunk(b"fmt ", fmt(2, 48000, 24)) + chunk(b"data", samples24(6, 2)[:-4], size=60))
    yield "pcm32mono.wav", riff(chunk(b"fmt ", fmt(1, 96000, 32)) + chunk(b"data", samples32(12, 1)))
    yield "float32stereo_fact.wav", riff(
        chunk(b"fmt ", fmt(2, 44100, 32, tag=3, extra=b"\0\0")) + chunk(b"fact", struct.pack("<I", 8))
        + chunk(b"data", floats("f", 8, 2)))
    yield "float64mono.wav", riff(
        chunk(b"fmt ", fmt(1, 48000, 64, tag=3)) + chunk(b"data", floats("d", 12, 1)))
    yield "float16.wav", riff(chunk(b"fmt ", fmt(1, 48000, 16, tag=3)) + chunk(b"data", b"\0" * 8))
    yield "extensible24stereo.wav", riff(
        chunk(b"fmt ", extensible_fmt(2, 96000, 24, valid_bits=20)) + chunk(b"data", samples24(8, 2)))
    yield "extensible32mono.wav", riff(
        chunk(b"fmt ", extensible_fmt(1, 44100, 32)) + chunk(b"data", samples32(8, 1)))
    yield "extensible_float32stereo.wav", riff(
        chunk(b"fmt ", extensible_fmt(2, 48000, 32, sub_format=3)) + chunk(b"fact", struct.pack("<I", 8))
        + chunk(b"data", floats("f", 8, 2)))
    yield "extensible_float64mono.wav", riff(
        chunk(b"fmt ", extensible_fmt(1, 192000, 64, sub_format=3)) + chunk(b"data", floats("d", 12, 1)))
    yield "32bit_float.wav", riff(
        chunk(b"fmt ", fmt(1, 44100, 32, tag=3, extra=b"\0\0")) + chunk(b"fact", struct.pack("<I", 4))
        + chunk(b"data", struct.pack("<4f", 0.0, 0.5, -1.0, 1.0)))
    ds64 = struct.pack("<QQQI", 0, 48, 12, 0)
    yield "rf64.wav", riff(
        chunk(b"ds64", ds64) + chunk(b"fmt ", fmt(2, 44100, 16)) + chunk(b"data", s16, size=0xFFFFFFFF),
        size=0xFFFFFFFF, form=b"RF64")
    yield "header_only.wav", riff(chunk(b"fmt ", fmt(1, 8000, 8)))[:36]


def coeff_seeds():
    yield "three_lines.txt", b"0.5\n0.5\n0.25\n"
    yield "one_line.txt", b"0.25 -1.5e-3 7 +.5 1E2\t-0"
    yield "comma_stops.txt", b"0.5, 0.5\n"
    yield "crlf_no_final_newline.txt", b"0.1\r\n-0.2\r\n0.3"
    yield "empty.txt", b""
    yield "blanks_only.txt", b" \t\r\n\v\f "
    yield "text_first.txt", b"h0 = 0.5\n"
    yield "extremes.txt", b"3.40282347e+38 -3.40282347e+38 1e39 1.4e-45 1e-50 inf -nan 0x1p-3\n"
    yield "four_hundred_one.txt", "".join("%d.%03d\n" % (i % 3 - 1, i) for i in range(401)).encode()
    yield "long_digits.txt", b"0." + b"3" * 200 + b" 1" + b"0" * 60 + b"\n"
    example = (HERE.parent / "examples" / "bandpass.txt")
    if example.exists():
        yield "bandpass.txt", example.read_bytes()


def main():
    for folder, seeds in (("wav", wav_seeds()), ("coeff", coeff_seeds())):
        out = HERE / "corpus" / folder
        out.mkdir(parents=True, exist_ok=True)
        for name, data in seeds:
            (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
