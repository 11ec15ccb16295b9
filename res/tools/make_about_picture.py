#!/usr/bin/env python3
"""Draws the about box's background picture (bitmap 304): a pale sky over a
light sea with a setting sun and its reflection, 300 x 150 pixels in 256
colours. Everything stays light, so the credits text that is ANDed over it
reads well. Writes res/about_picture.bmp.

    python3 res/tools/make_about_picture.py
"""
import math
import os

import bmp8
from bmp8 import pick, ramp

WIDTH, HEIGHT = 300, 150
HORIZON = 100
SUN_X, SUN_Y, SUN_R = 64, 92, 26



# Palette ranges, each a ramp of its own.
SKY = (0, ramp((0xF2, 0xF6, 0xFF), (0xFF, 0xF0, 0xDC), 64))
SUN = (64, ramp((0xFF, 0xF4, 0xB8), (0xFF, 0xC8, 0x78), 32))
SEA = (96, ramp((0xC4, 0xE2, 0xF4), (0x8C, 0xBE, 0xE2), 64))
CREST = (160, ramp((0xDC, 0xF0, 0xFC), (0xF8, 0xFC, 0xFF), 16))
GLINT = (176, ramp((0xFF, 0xEC, 0xB4), (0xF4, 0xDC, 0xB0), 16))
GREY = (192, ramp((0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF), 64))


def palette():
    entries = []
    for _, colours in (SKY, SUN, SEA, CREST, GLINT, GREY):
        entries.extend(colours)
    assert len(entries) == 256
    return entries



def pixel(x, y):
    if y < HORIZON:
        d = math.hypot(x - SUN_X, y - SUN_Y)
        if d <= SUN_R:
            return pick(SUN, d / SUN_R)
        # A faint glow around the sun.
        glow = max(0.0, 1.0 - (d - SUN_R) / 40.0) * 0.25
        return pick(SKY, y / HORIZON + glow)
    depth = (y - HORIZON) / (HEIGHT - HORIZON)
    # Wave crests: thin rows that get wider and further apart towards the
    # front, each line bent by a slow sine.
    row = (y - HORIZON) ** 1.35
    wave = math.sin(row * 0.9 + math.sin(x / (9.0 + depth * 14.0)) * 1.6)
    if wave > 0.93:
        return pick(CREST, (wave - 0.93) / 0.07)
    # The sun's reflection: broken streaks under it, narrowing downwards.
    half = SUN_R * (1.0 - depth * 0.6)
    if abs(x - SUN_X) < half and wave > 0.2:
        return pick(GLINT, abs(x - SUN_X) / half)
    return pick(SEA, depth)


def write(path):
    bmp8.write(path, WIDTH, HEIGHT, palette(), pixel)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "..", "about_picture.bmp"))
