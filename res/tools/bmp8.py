"""Helpers of the picture tools: colour ramps for a palette and the writer
of a 256-colour Windows bitmap."""
import struct


def ramp(start, end, count):
    return [tuple(round(a + (b - a) * i / (count - 1)) for a, b in zip(start, end)) for i in range(count)]


def pick(band, t):
    """The palette index at t (0 to 1) of a band (first index, colours)."""
    first, colours = band
    t = min(max(t, 0.0), 1.0)
    return first + min(int(t * len(colours)), len(colours) - 1)


def write(path, width, height, pal, pixel):
    """pixel(x, y) gives the palette index; pal holds 256 (r, g, b)."""
    assert len(pal) == 256
    stride = (width + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up rows
        row = bytes(pixel(x, y) for x in range(width))
        pixels += row + bytes(stride - width)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 256)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in pal)
    offset = 14 + len(header) + len(colours)
    fileheader = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(fileheader + header + colours + pixels)
