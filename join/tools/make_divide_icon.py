#!/usr/bin/env python3
"""Draws the join program's icon (icon 128): three coloured blocks on a
sheet joined into one bar, at 32 x 32 and 16 x 16 pixels in 32-bit colour.
Writes join/divide.ico.

    python3 join/tools/make_divide_icon.py
"""
import os
import struct

BLOCKS = [(0x2E, 0x7D, 0xD2), (0x43, 0xA0, 0x47), (0xF5, 0x9E, 0x0B)]
EDGE = (0x20, 0x20, 0x20)


def pixel(x, y, size):
    """The colour at (x, y) from the top, or None for a clear pixel."""
    s = size / 32.0
    top, bottom = round(9 * s), round(23 * s)
    left, right = round(3 * s), round(29 * s)
    if not (left <= x < right and top <= y < bottom):
        return None
    if x in (left, right - 1) or y in (top, bottom - 1):
        return EDGE
    width = (right - left) / 3.0
    block = min(2, int((x - left) / width))
    seam = left + round(width * (block + 1))
    if block < 2 and x == seam - 1 and (y - top) % 3 != 1:
        return (0xFF, 0xFF, 0xFF)
    return BLOCKS[block]


def image(size):
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        bits = [0] * mask_stride
        for x in range(size):
            c = pixel(x, y, size)
            if c is None:
                row += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                row += bytes((c[2], c[1], c[0], 0xFF))
        rows.append(row)
        mask_rows.append(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "divide.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
