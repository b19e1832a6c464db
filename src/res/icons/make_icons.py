#!/usr/bin/env python3
"""Draws Tapwright's icons as 16-colour PNGs, 32 by 32 and 16 by 16 pixels.

Icon 128 (tapwright*.png) is the main window's icon: a plot frame with the
gain curve of a low-pass filter. Icon 129 (document*.png) is the document
icon: a page with a folded corner and the stems of a coefficient sequence.

Run it from this folder to rewrite the PNGs; it needs nothing beyond the
standard library.
"""
import struct
import zlib

# The 16 colours of the classic palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GRAY, RED, BLUE, WHITE = 0, 4, 6, 7, 8, 9, 12, 15
TRANSPARENT = 16  # written as palette entry 13 with alpha 0


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[TRANSPARENT] * size for _ in range(size)]

    def scale(self, v):
        """Coordinates are drawn on a 32-unit grid and scaled to the size."""
        return int(round(v * (self.size - 1) / 31))

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(self.scale(y0), self.scale(y1) + 1):
            for x in range(self.scale(x0), self.scale(x1) + 1):
                self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        x0, y0, x1, y1 = map(self.scale, (x0, y0, x1, y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polyline(self, points, colour):
        for (a, b), (c, d) in zip(points, points[1:]):
            self.line(a, b, c, d, colour)

    def png(self):
        # Palette entry 13 stands for the transparent pixels.
        rows = b""
        for row in self.pixels:
            indices = [13 if p == TRANSPARENT else p for p in row]
            packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))
            rows += b"\x00" + packed
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.size, self.size, 4, 3, 0, 0, 0)
        palette = b"".join(bytes(c) for c in PALETTE)
        alpha = bytes(0 if i == 13 else 255 for i in range(16))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
                chunk(b"tRNS", alpha) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main_icon(size):
    c = Canvas(size)
    c.rect(0, 0, 31, 31, NAVY)
    c.rect(2, 2, 29, 29, WHITE)
    # Grid and axes of the gain plot.
    for y in (10, 18):
        for x in range(6, 29, 4):
            c.put(c.scale(x), c.scale(y), SILVER)
    c.line(5, 4, 5, 26, GRAY)
    c.line(5, 26, 28, 26, GRAY)
    # The gain of a low-pass filter: flat, a steep edge, small side lobes.
    curve = [(5, 7), (12, 7), (15, 8), (17, 12), (19, 19), (20, 24), (22, 21),
             (23, 24), (25, 22), (26, 25), (28, 24)]
    c.polyline(curve, BLUE)
    c.polyline([(x, y + 1) for x, y in curve[:5]], BLUE)
    return c


def document_icon(size):
    c = Canvas(size)
    # A page with its top-right corner folded.
    c.rect(4, 1, 22, 30, WHITE)
    c.rect(22, 9, 27, 30, WHITE)
    c.polyline([(4, 1), (21, 1), (27, 7), (27, 30), (4, 30), (4, 1)], BLACK)
    # The folded flap, below the diagonal of the corner.
    for y in range(c.scale(1), c.scale(7) + 1):
        for x in range(c.scale(21), c.scale(27) + 1):
            if y - c.scale(1) >= x - c.scale(21):
                c.put(x, y, SILVER)
    c.polyline([(21, 1), (21, 7), (27, 7)], GRAY)
    c.line(21, 1, 27, 7, BLACK)
    # The stems of a symmetric coefficient sequence around a base line; the
    # small icon has room for fewer.
    c.line(7, 22, 25, 22, GRAY)
    stems = ((8, 21), (11, 19), (14, 13), (16, 10), (18, 13), (21, 19), (24, 21))
    if size < 32:
        stems = ((8, 21), (12, 16), (16, 10), (20, 16), (24, 21))
    for x, top in stems:
        c.line(x, 22, x, top, RED)
        c.put(c.scale(x), c.scale(top), BLUE)
    return c


def main():
    for name, draw in (("tapwright", main_icon), ("document", document_icon)):
        with open(f"{name}.png", "wb") as out:
            out.write(draw(32).png())
        with open(f"{name}-16.png", "wb") as out:
            out.write(draw(16).png())


if __name__ == "__main__":
    main()
