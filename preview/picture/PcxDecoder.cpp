// ZSoft PCX: 1-bit monochrome, 4-plane 16-colour, 8-bit with the 256-colour
// palette at the end, and 3- or 4-plane true colour; always run-length coded.
#include <algorithm>

#include "PictureDecoders.h"

bool DecodePcxPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 128 || data[0] != 10 || data[2] > 1) return image->Fail("not a PCX file");
  const DWORD bits = data[3], planes = data[65], bytesPerLine = PictureLe16(data + 66);
  const DWORD xMin = PictureLe16(data + 4), yMin = PictureLe16(data + 6);
  const DWORD xMax = PictureLe16(data + 8), yMax = PictureLe16(data + 10);
  if (xMax < xMin || yMax < yMin) return image->Fail("damaged PCX header");
  const DWORD width = xMax - xMin + 1, height = yMax - yMin + 1;
  const bool indexed = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                       (bits == 1 && (planes == 2 || planes == 3 || planes == 4));
  const bool truecolor = bits == 8 && (planes == 3 || planes == 4);
  if (!indexed && !truecolor) return image->Fail("unsupported PCX depth");
  if (static_cast<size_t>(bytesPerLine) * 8 < static_cast<size_t>(width) * bits)
    return image->Fail("damaged PCX header");
  const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
  // A run byte pair gives at most 63 bytes.
  if (static_cast<double>(lineBytes) * height > 63.0 * static_cast<double>(size) + 65536.0)
    return image->Fail("the PCX file is cut short");
  if (!image->Create(width, height, static_cast<WORD>(bits * planes))) return false;

  // The palette: the 256 colours after the pixels for 8 bits, else the header's 16.
  DWORD palette[256];
  const bool tailPalette = bits == 8 && planes == 1 && size >= 128 + 769 && data[size - 769] == 12;
  for (int i = 0; i < 256; ++i) {
    if (bits == 8 && planes == 1) {
      palette[i] = tailPalette ? PictureRgb(data[size - 768 + 3 * i], data[size - 767 + 3 * i], data[size - 766 + 3 * i])
                               : PictureRgb(i, i, i);
    } else {
      const BYTE* c = data + 16 + 3 * (i % 16);
      palette[i] = PictureRgb(c[0], c[1], c[2]);
    }
  }
  if (bits == 1 && planes == 1 && palette[0] == palette[1]) {
    // Many monochrome files leave the header's colours empty: black and white.
    palette[0] = PictureRgb(0, 0, 0);
    palette[1] = PictureRgb(255, 255, 255);
  }

  const BYTE* s = data + 128;
  const BYTE* end = data + (tailPalette ? size - 769 : size);
  std::vector<BYTE> line(lineBytes);
  BYTE runValue = 0;
  size_t runLeft = 0;
  for (DWORD y = 0; y < height; ++y) {
    // Runs may carry over from one line to the next; a cut stream leaves zeros.
    for (size_t i = 0; i < lineBytes; ++i) {
      if (runLeft == 0) {
        if (s >= end) {
          runValue = 0;
          runLeft = lineBytes;
        } else if ((*s & 0xC0) == 0xC0) {
          runLeft = *s & 0x3F;
          ++s;
          runValue = s < end ? *s++ : 0;
          if (runLeft == 0) {
            --i;
            continue;
          }
        } else {
          runValue = *s++;
          runLeft = 1;
        }
      }
      line[i] = runValue;
      --runLeft;
    }
    DWORD* dst = image->Row(y);
    for (DWORD x = 0; x < width; ++x) {
      if (truecolor) {
        const DWORD a = planes == 4 ? line[3 * bytesPerLine + x] : 255;
        dst[x] = PictureRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x], a);
      } else if (planes == 1) {
        const size_t bit = static_cast<size_t>(x) * bits;
        dst[x] = palette[(line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)];
      } else {
        DWORD index = 0;
        for (DWORD p = 0; p < planes; ++p) index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
        dst[x] = palette[index];
      }
    }
  }
  return true;
}
