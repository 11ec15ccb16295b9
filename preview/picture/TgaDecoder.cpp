// Truevision Targa: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11)
// pictures, plain or run-length, any of the four origins.
#include <algorithm>

#include "PictureDecoders.h"

namespace {

// A run packet gives at most 128 pixels from two bytes.
constexpr double kMaxExpansion = 128.0;

// Two bytes hold 5 bits each of red, green and blue, little-endian. widen copies each value's top
// bits into the gap, so 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. Three bytes are
// blue, green, red. Four bytes add alpha, which is kept only when asked for. Any other count reads
// one byte as grey.
DWORD ReadTruecolor(const BYTE* p, int bytes, bool alpha) {
  switch (bytes) {
    case 2: {
      DWORD v = PictureLe16(p);
      auto widen = [](DWORD c) { return (c << 3) | (c >> 2); };
      return PictureRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    case 3:
      return PictureRgb(p[2], p[1], p[0]);
    case 4:
      return PictureRgb(p[2], p[1], p[0], alpha ? p[3] : 255);
    default:
      return PictureRgb(p[0], p[0], p[0]);
  }
}

}  // namespace

bool DecodeTgaPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 18) return image->Fail("not a Targa file");
  const BYTE idLength = data[0], mapType = data[1], type = data[2];
  const DWORD mapFirst = PictureLe16(data + 3), mapLength = PictureLe16(data + 5), mapBits = data[7];
  const DWORD width = PictureLe16(data + 12), height = PictureLe16(data + 14), bpp = data[16], desc = data[17];
  // The low three bits give the kind and bit 3 marks run-length. The mask check below lets through
  // only types 1, 2, 3, 9, 10 and 11.
  const int base = type & 7;
  const bool rle = type & 8;
  if ((base != 1 && base != 2 && base != 3) || (type & ~0x0Bu) || mapType > 1)
    return image->Fail("not a Targa file");
  if ((base == 1 && (bpp != 8 || mapType != 1)) || (base == 2 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) ||
      (base == 3 && bpp != 8))
    return image->Fail("unsupported Targa depth");
  // Bits round up to bytes: 15 and 16 give 2, 24 gives 3, and 32 gives 4.
  const int mapEntryBytes = static_cast<int>((mapBits + 7) / 8);
  if (mapType == 1 && (mapEntryBytes < 2 || mapEntryBytes > 4)) return image->Fail("unsupported Targa colour map");
  // After the 18-byte header comes the id field, then the map, then the pixels.
  size_t at = 18 + idLength;
  const BYTE* map = data + at;
  if (mapType == 1) at += static_cast<size_t>(mapLength) * mapEntryBytes;
  if (at > size) return image->Fail("the Targa file is cut short");
  const int pixelBytes = static_cast<int>((bpp + 7) / 8);
  const size_t count = static_cast<size_t>(width) * height;
  const size_t avail = size - at;
  // Dividing avoids overflow of count times pixelBytes. This check is what lets the plain loop
  // below read without bounds checks.
  if (!rle && avail / pixelBytes < count) return image->Fail("the Targa file is cut short");
  // The bound is worked in double so that a huge width times height cannot wrap.
  if (rle && static_cast<double>(count) > kMaxExpansion * static_cast<double>(avail) + 128.0)
    return image->Fail("the Targa file is cut short");
  // A 15-bit picture is reported as 16 bits.
  if (!image->Create(width, height, static_cast<WORD>(bpp == 15 ? 16 : bpp))) return false;

  // Alpha counts only when the descriptor gives the pixels attribute bits.
  const bool alpha = bpp == 32 && (desc & 0x0F) != 0;
  auto colour = [&](const BYTE* p) -> DWORD {
    if (base == 2) return ReadTruecolor(p, pixelBytes, alpha);
    if (base == 3) return PictureRgb(p[0], p[0], p[0]);
    DWORD index = p[0];
    // Indices below mapFirst or at mapFirst + mapLength and above give black. The unsigned
    // subtraction is reached only when index >= mapFirst.
    if (index < mapFirst || index - mapFirst >= mapLength) return PictureRgb(0, 0, 0);
    return ReadTruecolor(map + (index - mapFirst) * mapEntryBytes, mapEntryBytes, mapEntryBytes == 4);
  };

  std::vector<DWORD> pixels(count);
  const BYTE* s = data + at;
  const BYTE* end = data + size;
  size_t n = 0;
  if (!rle) {
    for (; n < count; ++n, s += pixelBytes) pixels[n] = colour(s);
  } else {
    // A cut stream leaves the rest of the picture black.
    while (n < count && s < end) {
      const BYTE head = *s++;
      // The low seven bits give one less than the pixel count. Head 0x83 repeats the next pixel 4
      // times, while head 0x03 is followed by 4 literal pixels. The run is clipped to the pixels
      // left, so a last packet cannot write past the picture.
      const size_t run = std::min<size_t>((head & 0x7F) + 1, count - n);
      if (head & 0x80) {
        if (end - s < pixelBytes) break;
        std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(n), run, colour(s));
        s += pixelBytes;
        n += run;
      } else {
        // Literal pixels must all be present. A short packet stops decoding, and the unwritten
        // pixels keep the vector's zero start.
        if (static_cast<size_t>(end - s) / pixelBytes < run) break;
        for (size_t i = 0; i < run; ++i, s += pixelBytes) pixels[n++] = colour(s);
      }
    }
  }
  // With bit 5 clear, rows are stored bottom-up, so picture row y comes from stored row height - 1
  // - y. Bit 4 mirrors each row.
  const bool topDown = desc & 0x20, rightToLeft = desc & 0x10;
  for (DWORD y = 0; y < height; ++y) {
    const DWORD* src = &pixels[static_cast<size_t>(topDown ? y : height - 1 - y) * width];
    DWORD* dst = image->Row(y);
    if (rightToLeft) {
      std::reverse_copy(src, src + width, dst);
    } else {
      std::copy(src, src + width, dst);
    }
  }
  return true;
}
