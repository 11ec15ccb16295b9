#!/usr/bin/env python3
"""Draws the start-up window's picture (bitmap 305): the program's name in
light block letters over a deep sea that fades into a dark band at the
bottom, where the start-up steps are written in white. 300 x 150 pixels in
256 colours; the four corners are cut off in the transparent colour
(magenta). Writes res/splash_picture.bmp.

    python3 res/tools/make_splash_picture.py
"""
import math
import os

import bmp8
from bmp8 import pick, ramp

WIDTH, HEIGHT = 300, 150
BAND = 126  # the status band starts here

# 5 x 7 letters of the name.
GLYPHS = {
    "B": ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    "r": [".....", ".....", "1.11.", "11..1", "1....", "1....", "1...."],
    "i": ["..1..", ".....", ".11..", "..1..", "..1..", "..1..", ".111."],
    "n": [".....", ".....", "1.11.", "11..1", "1...1", "1...1", "1...1"],
    "e": [".....", ".....", ".111.", "1...1", "11111", "1....", ".111."],
    "F": ["11111", "1....", "1....", "1111.", "1....", "1....", "1...."],
    "a": [".....", ".....", ".111.", "....1", ".1111", "1...1", ".1111"],
    "o": [".....", ".....", ".111.", "1...1", "1...1", "1...1", ".111."],
    "w": [".....", ".....", "1...1", "1...1", "1.1.1", "1.1.1", ".1.1."],
}
NAME = "BrineFarrow"
SCALE = 4



SEA = (0, ramp((0x1C, 0x4E, 0x86), (0x0A, 0x24, 0x48), 128))
FOAM = (128, ramp((0x3A, 0x72, 0xA8), (0x9C, 0xCC, 0xE8), 32))
TEXT = (160, ramp((0xF4, 0xFA, 0xFF), (0xC8, 0xE4, 0xF4), 16))
SHADOW = (176, ramp((0x04, 0x12, 0x26), (0x08, 0x1C, 0x38), 16))
BANDC = (192, ramp((0x06, 0x14, 0x2A), (0x02, 0x0A, 0x18), 63))
MAGENTA = 255


def palette():
    entries = []
    for _, colours in (SEA, FOAM, TEXT, SHADOW, BANDC):
        entries.extend(colours)
    entries.append((0xFF, 0x00, 0xFF))
    assert len(entries) == 256
    return entries



def letters():
    """The set of (x, y) covered by the name, centred in the upper part."""
    width = (len(NAME) * 6 - 1) * SCALE
    left, top = (WIDTH - width) // 2, 34
    cells = set()
    for i, ch in enumerate(NAME):
        for row, line in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(line):
                if bit == "1":
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            cells.add((left + (i * 6 + col) * SCALE + dx, top + row * SCALE + dy))
    return cells


def pixel(x, y, name):
    # Cut corners: a small rounded outline.
    for cx, cy in ((0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1), (WIDTH - 1, HEIGHT - 1)):
        if abs(x - cx) + abs(y - cy) < 4:
            return MAGENTA
    if y >= BAND:
        return pick(BANDC, (y - BAND) / (HEIGHT - BAND))
    if (x, y) in name:
        return pick(TEXT, (y - 34) / 28)
    if (x - 2, y - 2) in name:
        return pick(SHADOW, 0.5)
    wave = math.sin(x / 11.0 + math.sin(y / 7.0) * 1.5 + y * 0.35)
    if y > 84 and wave > 0.96 - (y - 84) / 400:
        return pick(FOAM, (y - 84) / (BAND - 84))
    return pick(SEA, y / BAND)


def write(path):
    name = letters()
    bmp8.write(path, WIDTH, HEIGHT, palette(), lambda x, y: pixel(x, y, name))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "..", "splash_picture.bmp"))
