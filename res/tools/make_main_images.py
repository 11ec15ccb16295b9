#!/usr/bin/env python3
"""Draws the main window's 16 x 16 images: bitmap 298 (images 0-78 of the main
image list: sort keys, filters, splitter presets, navigation, edit and view
commands), bitmap 299 (images 79-125: the folders, programs and tools the
menus and bars name) and icon 128 (the program, 16 and 32 pixels). The
background of the bitmaps is the mask colour RGB(196,196,196).

    python3 res/tools/make_main_images.py
"""
import os
import struct

MASK = (196, 196, 196)
K = (0, 0, 0)
W = (255, 255, 255)
G = (128, 128, 128)
LG = (224, 224, 224)
R = (200, 30, 30)
B = (30, 70, 200)
LB = (120, 170, 240)
GR = (30, 150, 60)
Y = (250, 210, 60)
DY = (190, 140, 20)
OR = (240, 140, 30)
PU = (140, 60, 180)

FONT = {
    'A': ["010", "101", "111", "101", "101"], 'B': ["110", "101", "110", "101", "110"],
    'C': ["011", "100", "100", "100", "011"], 'D': ["110", "101", "101", "101", "110"],
    'E': ["111", "100", "110", "100", "111"], 'F': ["111", "100", "110", "100", "100"],
    'H': ["101", "101", "111", "101", "101"], 'I': ["111", "010", "010", "010", "111"],
    'L': ["100", "100", "100", "100", "111"], 'N': ["101", "111", "111", "111", "101"],
    'O': ["010", "101", "101", "101", "010"], 'R': ["110", "101", "110", "101", "101"],
    'S': ["011", "100", "010", "001", "110"], 'T': ["111", "010", "010", "010", "010"],
    'U': ["101", "101", "101", "101", "111"], 'X': ["101", "101", "010", "101", "101"],
    'Z': ["111", "001", "010", "100", "111"], '0': ["111", "101", "101", "101", "111"],
    '1': ["010", "110", "010", "010", "111"], '2': ["110", "001", "010", "100", "111"],
    '3': ["110", "001", "010", "001", "110"], '4': ["101", "101", "111", "001", "001"],
    '5': ["111", "100", "110", "001", "110"], '7': ["111", "001", "010", "010", "010"],
    '8': ["010", "101", "010", "101", "010"], '9': ["010", "101", "011", "001", "110"], '6': ["011", "100", "110", "101", "010"],
    '?': ["110", "001", "010", "000", "010"], '.': ["000", "000", "000", "000", "010"],
    '%': ["101", "001", "010", "100", "101"], '*': ["000", "101", "010", "101", "000"],
    '+': ["000", "010", "111", "010", "000"], '-': ["000", "000", "111", "000", "000"],
}


class Img:
    def __init__(self, size=16):
        self.n = size
        self.p = [[MASK] * size for _ in range(size)]

    def px(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, line=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and line:
                    self.px(x, y, line)
                elif fill:
                    self.px(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.px(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.px(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.px(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def disc(self, cx, cy, r, fill, line=None):
        for y in range(self.n):
            for x in range(self.n):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.px(x, y, line if line and d > (r - 1) ** 2 else fill)

    def text(self, x, y, s, c):
        for ch in s:
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == '1':
                        self.px(x + i, y + j, c)
            x += 4

    def arrow(self, x0, y, x1, c):
        """A horizontal arrow from x0 to x1, head at x1."""
        self.hline(min(x0, x1), max(x0, x1), y, c)
        d = 1 if x1 > x0 else -1
        for k in range(1, 4):
            self.vline(x1 - d * k, y - k, y + k, c)

    def varrow(self, x, y0, y1, c):
        self.vline(x, min(y0, y1), max(y0, y1), c)
        d = 1 if y1 > y0 else -1
        for k in range(1, 4):
            self.hline(x - k, x + k, y1 - d * k, c)


def document(im, x0=3, y0=1, x1=12, y1=14, fill=W):
    im.rect(x0, y0, x1, y1, fill, K)
    im.line(x1 - 3, y0, x1, y0 + 3, K)
    for x in range(x1 - 2, x1 + 1):
        for y in range(y0, y0 + (x - (x1 - 3))):
            im.px(x, y, MASK)
    im.hline(x1 - 3, x1, y0 + 3, K)
    im.vline(x1 - 3, y0, y0 + 3, K)


def folder(im, fill=Y, x0=1, y0=3, x1=14, y1=13):
    im.rect(x0, y0, x0 + 5, y0 + 2, fill, DY)
    im.rect(x0, y0 + 2, x1, y1, fill, DY)


def lines(im, x0, x1, ys, c=G):
    for y in ys:
        im.hline(x0, x1, y, c)


def window(im, x0, y0, x1, y1, title=B):
    im.rect(x0, y0, x1, y1, W, K)
    im.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title)


def sort_pair(top, bottom, c):
    def draw(im):
        im.text(1, 1, top, K)
        im.text(1, 9, bottom, K)
        im.varrow(11, 2, 13, c)
    return draw


def user_filter(n):
    def draw(im):
        funnel(im, PU)
        im.text(11, 10, str(n), K)
    return draw


def funnel(im, c):
    for y in range(2, 8):
        im.hline(1 + (y - 2), 13 - (y - 2), y, c)
    im.rect(6, 8, 8, 13, c)


def splitters(which, where):
    """Two bars (view above, list below); `which` picks the bars that move."""
    def draw(im):
        im.rect(0, 0, 15, 15, LG, G)
        im.hline(1, 14, 7, G)
        xs = {'left': 3, 'center': 7, 'right': 12}[where]
        for half, y0, y1 in (('view', 1, 6), ('list', 8, 14)):
            x = xs if which in (half, 'both') else 7
            im.rect(x, y0, x + 1, y1, B if which in (half, 'both') else G)
        if where != 'center':
            d = -1 if where == 'left' else 1
            ys = [4] if which == 'view' else [11] if which == 'list' else [4, 11]
            for y in ys:
                start = 8 if where == 'left' else 6
                im.arrow(start, y, start + 4 * d, R)
    return draw


def edit_icon(kind, target):
    def draw(im):
        if target == 'folder':
            folder(im, Y, 0, 5, 10, 14)
        else:
            document(im, 1, 4, 9, 15)
        if kind == 'cut':
            im.disc(12, 4, 2, W, K)
            im.line(12, 6, 8, 0, K)
            im.line(13, 1, 9, 6, K)
        elif kind == 'copy':
            document(im, 6, 0, 14, 10)
        elif kind == 'names':
            im.rect(7, 0, 15, 6, W, K)
            im.text(8, 1, 'A', B)
            im.text(12, 1, 'B', B)
    return draw


def select_icon(kind):
    def draw(im):
        for i, y in enumerate((2, 6, 10)):
            on = kind == 'all' or (kind == 'invert' and i != 1) or (kind == 'same' and i != 2)
            im.rect(1, y, 14, y + 3, B if on else W, K)
        if kind == 'same':
            im.text(10, 3, '*', W)
    return draw


def window_op(kind, selected):
    def draw(im):
        window(im, 0, 2, 9, 10, G)
        window(im, 4, 5, 14, 14)
        if kind == 'close':
            im.line(7, 8, 11, 12, R); im.line(11, 8, 7, 12, R)
        elif kind == 'min':
            im.hline(6, 12, 12, K); im.hline(6, 12, 11, K)
        else:
            im.rect(6, 8, 12, 12, None, K)
        if selected:
            im.rect(12, 0, 15, 3, OR, K)
    return draw


def memory(pct):
    def draw(im):
        im.rect(1, 3, 14, 12, G, K)
        for x in range(3, 13, 2):
            im.vline(x, 13, 14, DY)
        filled = round(10 * pct / 100)
        im.rect(2, 4, 2 + filled + (1 if filled else 0) - 1, 11, GR) if filled else None
        im.text(5, 5, str(pct // 10 % 10) if pct < 100 else '0', W)
    return draw


def arrow_icon(direction):
    def draw(im):
        if direction == 'back':
            im.disc(8, 8, 7, GR, K)
            im.arrow(12, 8, 3, W)
        else:
            im.disc(8, 8, 7, GR, K)
            im.arrow(3, 8, 12, W)
    return draw


def up_folder(im):
    folder(im)
    im.varrow(8, 12, 5, GR)


def tray(im):
    window(im, 1, 0, 11, 7)
    im.rect(0, 11, 15, 15, LG, K)
    im.rect(11, 12, 13, 14, B)
    im.varrow(6, 8, 12, R)


def random_order(im):
    im.rect(1, 1, 10, 10, W, K)
    for x, y in ((3, 3), (8, 8), (5, 5)):
        im.rect(x - 1, y - 1, x, y, K)
    im.rect(6, 6, 14, 14, R, K)
    for x, y in ((8, 8), (12, 12)):
        im.rect(x, y, x, y, W)


def all_files(im):
    document(im, 5, 0, 14, 11, LG)
    document(im, 1, 4, 10, 15)
    im.text(3, 8, '*', K)


def archive_box(im):
    im.rect(1, 4, 14, 14, (180, 120, 60), K)
    im.rect(0, 2, 15, 5, (210, 150, 80), K)
    im.rect(6, 6, 9, 10, Y, K)


def text_doc(im):
    document(im)
    lines(im, 5, 10, (5, 7, 9, 11), K)


def compress_to(kind):
    def draw(im):
        archive_box(im)
        if kind == 'here':
            im.varrow(12, 0, 6, GR)
        else:
            im.rect(9, 0, 15, 5, Y, DY)
    return draw


def binary_view(im):
    im.rect(0, 1, 15, 14, W, K)
    im.text(1, 3, '01', B)
    im.text(9, 3, 'F', B)
    im.text(1, 9, '1A', R)
    im.text(9, 9, '0', R)


def zoom(plus):
    def draw(im):
        im.disc(6, 6, 5, LB, K)
        im.line(10, 10, 14, 14, K)
        im.line(11, 10, 15, 14, K)
        im.text(5 - 1, 4, '+' if plus else '-', K)
    return draw


def list_style(details):
    def draw(im):
        im.rect(0, 1, 15, 14, W, K)
        for y in (4, 7, 10):
            im.rect(2, y, 3, y + 1, B)
            im.hline(5, 13 if not details else 8, y, K)
            if details:
                im.hline(10, 13, y, G)
    return draw


def list_shift(details):
    """The list-style button that steps the style on: the style it shows, an arrow."""
    def draw(im):
        list_style(details)(im)
        im.rect(8, 9, 15, 15, Y, K)
        im.arrow(9, 12, 14, K)
    return draw


def list_switch(details):
    """The list-style button that turns between two styles: arrows both ways."""
    def draw(im):
        list_style(details)(im)
        im.rect(7, 8, 15, 15, GR, K)
        im.arrow(9, 10, 14, W)
        im.arrow(13, 13, 8, W)
    return draw


def rename(im):
    document(im)
    im.rect(1, 7, 14, 13, W, B)
    im.text(3, 8, 'AB', K)
    im.vline(12, 6, 14, K)


def properties(im):
    window(im, 0, 1, 15, 14)
    for y in (6, 9, 12):
        im.rect(2, y - 1, 4, y + 1, W, K)
        im.hline(6, 13, y, G)
    im.line(2, 5, 3, 7, GR)
    im.line(3, 7, 5, 4, GR)


def one_pane(im):
    im.rect(0, 1, 15, 14, W, K)
    lines(im, 2, 13, (4, 7, 10), B)


def foreground(im):
    window(im, 0, 5, 10, 15, G)
    window(im, 5, 0, 15, 10)
    im.rect(8, 5, 12, 8, Y)


def attributes(check):
    def draw(im):
        im.rect(1, 1, 7, 7, W, K)
        im.rect(8, 8, 14, 14, W, K)
        if check:
            for x0, y0 in ((2, 2), (9, 9)):
                im.line(x0, y0 + 2, x0 + 1, y0 + 4, GR); im.line(x0 + 1, y0 + 4, x0 + 4, y0, GR)
        else:
            for x0, y0 in ((2, 2), (9, 9)):
                im.line(x0, y0, x0 + 4, y0 + 4, R); im.line(x0 + 4, y0, x0, y0 + 4, R)
    return draw


def attr_letter(letter, c):
    def draw(im):
        document(im)
        im.rect(4, 8, 11, 14, c, K)
        im.text(6, 9, letter, W)
    return draw


def menu_style(luna):
    def draw(im):
        im.rect(0, 0, 15, 15, W, K)
        im.rect(1, 1, 14, 3, LB if luna else G)
        im.rect(1, 6, 14, 9, (200, 220, 250) if luna else B)
        lines(im, 3, 12, (12,), K)
    return draw


def two_panes(im):
    im.rect(0, 1, 7, 14, W, K)
    im.rect(8, 1, 15, 14, W, K)
    lines(im, 2, 5, (4, 7, 10), B)
    lines(im, 10, 13, (4, 7, 10), B)


def output_folder(im):
    folder(im)
    im.arrow(3, 9, 12, R)


def configured(im):
    folder(im)
    im.rect(9, 8, 14, 13, W, K)
    im.text(10, 9, 'S', B)


def generic(letter, c=G):
    def draw(im):
        im.rect(1, 1, 14, 14, LG, c)
        im.text(6, 5, letter, c)
    return draw


MAIN = {
    0: lambda im: document(im),
    1: sort_pair('A', 'Z', B), 2: sort_pair('Z', 'A', R),
    3: sort_pair('.A', '.Z', B), 4: sort_pair('.Z', '.A', R),
    5: sort_pair('S', 'L', B), 6: sort_pair('L', 'S', R),
    7: sort_pair('O', 'N', B), 8: sort_pair('N', 'O', R),
    9: user_filter(1), 10: user_filter(2), 11: user_filter(3),
    12: splitters('both', 'left'), 13: splitters('both', 'right'), 18: splitters('both', 'center'),
    14: splitters('view', 'left'), 15: splitters('view', 'right'), 19: splitters('view', 'center'),
    16: splitters('list', 'left'), 17: splitters('list', 'right'), 20: splitters('list', 'center'),
    23: arrow_icon('back'), 24: arrow_icon('forward'), 25: tray,
    26: select_icon('invert'), 27: random_order, 30: select_icon('all'), 31: select_icon('same'),
    32: edit_icon('cut', 'file'), 33: edit_icon('cut', 'folder'),
    34: edit_icon('copy', 'file'), 35: edit_icon('copy', 'folder'),
    36: edit_icon('names', 'file'), 37: edit_icon('names', 'folder'),
    38: lambda im: (im.rect(2, 2, 13, 15, (180, 120, 60), K), document(im, 5, 5, 12, 14),
                    im.rect(5, 0, 10, 3, G, K)),
    39: up_folder, 40: all_files,
    41: window_op('close', False), 42: window_op('min', False), 43: window_op('restore', False),
    44: window_op('close', True), 45: window_op('min', True), 46: window_op('restore', True),
    58: lambda im: (funnel(im, (180, 120, 60)), im.rect(9, 9, 15, 15, (210, 150, 80), K)),
    59: lambda im: (funnel(im, K), im.rect(9, 8, 15, 15, W, K), lines(im, 10, 14, (10, 12), K)),
    60: compress_to('here'), 61: output_folder, 62: configured,
    64: binary_view, 65: zoom(True), 66: zoom(False), 67: list_style(False), 68: list_style(True),
    69: foreground, 70: attributes(False), 71: attributes(True),
    72: attr_letter('S', R), 73: attr_letter('H', G), 74: menu_style(False), 75: menu_style(True),
    76: tray, 78: two_panes, 77: one_pane,
    21: list_shift(False), 22: list_shift(True), 29: list_switch(False), 28: list_switch(True),
    57: properties, 63: rename,
}
for i, pct in enumerate(range(10, 101, 10)):
    MAIN[47 + i] = memory(pct)
for i in range(79):
    MAIN.setdefault(i, generic('?'))


def globe(im):
    im.disc(8, 8, 7, LB, B)
    im.vline(8, 1, 15, GR); im.hline(1, 15, 8, GR)
    im.line(4, 3, 4, 13, GR); im.line(12, 3, 12, 13, GR)


def picture(im):
    im.rect(0, 2, 15, 13, (150, 200, 250), K)
    im.disc(11, 5, 2, Y)
    for x in range(1, 15):
        h = 12 - abs(x - 6)
        im.vline(x, max(h, 7), 12, GR)


def film(im):
    im.rect(0, 2, 15, 13, K)
    for x in range(1, 15, 3):
        im.px(x, 3, W); im.px(x, 12, W)
    im.rect(2, 5, 13, 10, LB)


def note(im):
    im.vline(10, 2, 11, K); im.line(10, 2, 14, 4, K)
    im.disc(8, 12, 2, K)


def computer(im):
    im.rect(1, 1, 14, 10, G, K)
    im.rect(3, 3, 12, 8, LB)
    im.rect(4, 12, 11, 14, LG, K)


def recycle(im):
    im.rect(3, 4, 12, 15, LG, K)
    im.hline(1, 14, 3, K)
    for x in (5, 8, 11):
        im.vline(x, 6, 13, G)


def star(im):
    pts = [(8, 1), (10, 6), (15, 6), (11, 9), (13, 15), (8, 11), (3, 15), (5, 9), (1, 6), (6, 6)]
    for y in range(16):
        xs = []
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 <= y < y1) or (y1 <= y < y0):
                xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            im.hline(round(a), round(b), y, Y)


def clock(im):
    im.disc(8, 8, 7, W, K)
    im.vline(8, 3, 8, K); im.hline(8, 11, 8, K)


def envelope(im):
    im.rect(0, 3, 15, 12, W, K)
    im.line(0, 3, 8, 9, K); im.line(15, 3, 8, 9, K)


def console(im):
    window(im, 0, 1, 15, 14, G)
    im.rect(1, 4, 14, 13, K)
    im.text(2, 6, '-', W)
    im.hline(6, 9, 10, W)


def dots_dialog(im):
    window(im, 0, 2, 15, 13)
    for x in (4, 7, 10):
        im.rect(x, 8, x + 1, 9, K)


def crc(width):
    def draw(im):
        im.rect(0, 2, 15, 13, W, K)
        im.text(2, 3, 'CR', B)
        im.text(2, 8, width, R)
    return draw


def program_icon(im):
    # A brine pond: a blue basin with white salt crystals and a ridge.
    im.rect(0, 5, 15, 15, (40, 110, 190), K)
    im.rect(1, 6, 14, 14, (70, 150, 220))
    for x, y in ((3, 9), (7, 11), (11, 8), (12, 12), (5, 13)):
        im.rect(x, y, x + 1, y + 1, W)
    for x in range(16):
        im.vline(x, 5 - (2 - abs(x - 8) // 3 if abs(x - 8) < 7 else 0), 4, (200, 170, 120))


SYSTEM = {
    79: picture, 80: film, 81: note, 82: lambda im: (document(im), im.rect(8, 8, 15, 15, GR, K), im.text(10, 9, '+', W)),
    83: globe, 84: lambda im: (im.rect(0, 1, 15, 12, (60, 130, 160), K), im.rect(4, 13, 11, 14, G)),
    85: lambda im: (folder(im), document(im, 6, 5, 13, 14)), 86: computer,
    87: lambda im: (computer(im), im.disc(12, 12, 3, GR, K)), 88: recycle,
    89: lambda im: (window(im, 0, 1, 15, 14), im.rect(3, 6, 6, 9, R), im.rect(9, 6, 12, 9, GR), im.rect(3, 10, 12, 12, B)),
    90: lambda im: (folder(im), window(im, 5, 6, 13, 12)), 91: lambda im: (im.rect(1, 6, 14, 12, LG, K), im.rect(4, 1, 11, 6, W, K), im.rect(4, 11, 11, 15, W, K)),
    92: lambda im: (computer(im), im.line(0, 15, 15, 0, R)), 93: lambda im: (folder(im), im.text(6, 7, 'A', K)),
    94: lambda im: (folder(im), star(im)), 95: lambda im: (folder(im), globe(im)),
    96: lambda im: (im.disc(8, 8, 7, (200, 150, 90), K), im.rect(5, 5, 6, 6, K), im.rect(10, 9, 11, 10, K)),
    97: clock, 98: lambda im: (document(im), clock(im)), 99: lambda im: (folder(im), im.arrow(3, 9, 12, B)),
    100: lambda im: (window(im, 0, 1, 15, 14), clock(im)),
    101: lambda im: (folder(im), im.rect(6, 7, 9, 10, R), im.rect(10, 7, 13, 10, GR)),
    102: lambda im: (folder(im), im.rect(6, 7, 12, 11, G, K)),
    103: lambda im: (im.disc(8, 8, 6, LG, GR), im.arrow(8, 2, 12, GR)),
    104: globe, 105: envelope, 106: lambda im: [im.rect(x, y, x + 5, y + 5, c, K) for x, y, c in ((1, 1, B), (9, 1, R), (5, 9, GR))],
    107: lambda im: (document(im), lines(im, 5, 10, (5, 7, 9, 11), B)),
    108: lambda im: (document(im), im.text(5, 6, 'A', B)),
    109: lambda im: (im.rect(0, 2, 15, 13, W, K), im.disc(5, 7, 3, R), im.rect(8, 5, 13, 10, B)),
    110: lambda im: (im.rect(2, 0, 13, 15, G, K), im.rect(4, 2, 11, 4, (200, 230, 200)), [im.rect(x, y, x + 1, y + 1, W) for x in (4, 7, 10) for y in (7, 10, 13)]),
    111: lambda im: (im.rect(2, 1, 13, 14, (200, 120, 60), K), im.disc(8, 6, 2, W), im.rect(5, 9, 10, 12, W)),
    112: picture, 113: lambda im: (im.rect(1, 1, 14, 14, W, K), im.text(4, 5, 'A', R), im.line(9, 9, 14, 14, K)),
    114: lambda im: (im.disc(8, 8, 6, LG, B), im.arrow(4, 5, 11, B), im.arrow(12, 11, 5, B)),
    115: console, 116: lambda im: (window(im, 0, 2, 15, 13), im.rect(3, 8, 12, 10, W, K)),
    117: dots_dialog, 118: crc('32'), 119: lambda im: (im.disc(8, 8, 7, B, K), im.text(7, 5, '?', W)),
    120: lambda im: (document(im), im.disc(10, 9, 3, LB, K), im.line(12, 12, 15, 15, K)),
    121: lambda im: (window(im, 0, 1, 15, 14), im.line(4, 6, 11, 12, R), im.line(11, 6, 4, 12, R)),
    122: crc('16'), 123: program_icon, 124: lambda im: (window(im, 0, 1, 15, 14), [im.vline(x, 13 - h, 12, GR) for x, h in ((3, 3), (6, 6), (9, 4), (12, 7))]),
    125: lambda im: (globe(im), im.disc(11, 11, 3, W, K)),
}


def strip(table, first, count):
    images = []
    for i in range(first, first + count):
        im = Img()
        table[i](im)
        images.append(im)
    return images


def write_bmp(path, images):
    width, height = 16 * len(images), 16
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for im in images:
            for x in range(16):
                r, g, b = im.p[y][x]
                row += bytes((b, g, r))
        row += b'\0' * (row_bytes - len(row))
        data += row
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 14 + len(header)))
        f.write(header + data)


def icon_image(size):
    small = Img()
    program_icon(small)
    scale = size // 16
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            c = small.p[y // scale][x // scale]
            alpha = 0 if c == MASK else 255
            row += bytes((c[2], c[1], c[0], alpha))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            if small.p[y // scale][x // scale] == MASK:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + bytes(and_mask)


def write_ico(path, sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


here = os.path.dirname(os.path.abspath(__file__))
res = os.path.dirname(here)
write_bmp(os.path.join(res, 'main_images.bmp'), strip(MAIN, 0, 79))
write_bmp(os.path.join(res, 'main_system_images.bmp'), strip(SYSTEM, 79, 47))
write_ico(os.path.join(res, 'program.ico'), [16, 32])
