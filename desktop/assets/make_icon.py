#!/usr/bin/env python3
"""Draws the window icon (256 x 256 RGBA PNG): a cell on a rounded tile.

Standard library only; run it from anywhere to rewrite icon.png beside this script.
Edges are smoothed by averaging 4 x 4 samples per pixel.
"""
import math
import os
import struct
import zlib

SIZE = 256
SUB = 4
TOP = (255, 92, 147)
BOTTOM = (176, 34, 88)


def tile_alpha(x, y):
    # Rounded square, 8 px margin, corner radius 56.
    m, r = 8.0, 56.0
    lo, hi = m + r, SIZE - m - r
    dx = max(lo - x, 0.0, x - hi)
    dy = max(lo - y, 0.0, y - hi)
    return 1.0 if dx * dx + dy * dy <= r * r else 0.0


def ring(x, y, cx, cy, radius, width):
    d = math.hypot(x - cx, y - cy)
    return 1.0 if abs(d - radius) <= width / 2 else 0.0


def disc(x, y, cx, cy, radius):
    return 1.0 if math.hypot(x - cx, y - cy) <= radius else 0.0


def white_cover(x, y):
    shapes = (
        ring(x, y, 128, 132, 80, 13),   # membrane
        disc(x, y, 146, 116, 30),       # nucleus
        disc(x, y, 98, 164, 11),        # organelles
        disc(x, y, 160, 172, 7),
        disc(x, y, 92, 112, 6),
    )
    return max(shapes)


def pixel(px, py):
    tile = cover = 0.0
    for sy in range(SUB):
        for sx in range(SUB):
            x = px + (sx + 0.5) / SUB
            y = py + (sy + 0.5) / SUB
            t = tile_alpha(x, y)
            tile += t
            cover += t * white_cover(x, y)
    n = SUB * SUB
    a = tile / n
    if a == 0.0:
        return (0, 0, 0, 0)
    w = cover / tile
    f = py / (SIZE - 1)
    base = [TOP[i] + (BOTTOM[i] - TOP[i]) * f for i in range(3)]
    rgb = [round(c + (255 - c) * w) for c in base]
    return (rgb[0], rgb[1], rgb[2], round(255 * a))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icon.png")
    with open(out, "wb") as f:
        f.write(png(rows))


if __name__ == "__main__":
    main()
