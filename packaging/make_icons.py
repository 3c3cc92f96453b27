#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the launcher's icon (the shapes of org.quorvex.launcher.svg) into PNG files of the
hicolor sizes, so the build needs no SVG renderer. The files hold no time or tool name, so two
builds give the same bytes.

    make_icons.py OUT_DIR SIZE...   writes OUT_DIR/SIZE.png for each size
"""
import math
import os
import struct
import sys
import zlib

CARD = (0x1C, 0x1C, 0x1F)
ACCENT = (0xFF, 0x4F, 0x9A)


def rounded_box(x, y):  # the card: 16..240 with corner radius 52, in the 256 grid
    qx, qy = abs(x - 128) - (112 - 52), abs(y - 128) - (112 - 52)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - 52


def ring(x, y):  # circle at (124, 120), radius 62, stroke 30
    return abs(math.hypot(x - 124, y - 120) - 62) - 15


def tail(x, y):  # round-capped stroke 30 from (150, 146) to (196, 192)
    ax, ay, bx, by = 150, 146, 196, 192
    t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) - 15


def coverage(distance, pixels_per_unit):
    # A one-pixel edge: the signed distance in pixels, from half inside to half outside.
    return min(max(0.5 - distance * pixels_per_unit, 0.0), 1.0)


def draw(size):
    scale = size / 256.0
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            x, y = (px + 0.5) / scale, (py + 0.5) / scale
            card = coverage(rounded_box(x, y), scale)
            mark = coverage(min(ring(x, y), tail(x, y)), scale)
            rgb = [c + (a - c) * mark for c, a in zip(CARD, ACCENT)]
            alpha = max(card, mark)
            row += bytes(round(v) for v in rgb) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in map(int, sys.argv[2:]):
        with open(os.path.join(out, f"{size}.png"), "wb") as f:
            f.write(png(size, draw(size)))


if __name__ == "__main__":
    main()
