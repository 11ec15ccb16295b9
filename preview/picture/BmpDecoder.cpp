// Windows and OS/2 bitmaps: the uncompressed and bit-field forms through the
// resource decoder the layer already has, run-length ones (RLE8, RLE4) and the
// 12-byte OS/2 header here.
#include <cstring>

#include "PictureDecoders.h"
#include "win/resimage.h"

namespace {

constexpr DWORD kBiRle8 = 1, kBiRle4 = 2;

struct BmpHeader {
  DWORD bitsAt = 0, headerSize = 0, compression = 0, colorCount = 0;
  LONG width = 0, height = 0;
  WORD bpp = 0;
  bool topDown = false;
  const BYTE* colors = nullptr;
  size_t colorBytes = 4;  // RGBQUAD, or RGBTRIPLE after an OS/2 header
};

bool ReadHeader(const BYTE* p, size_t size, BmpHeader* h) {
  if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M') return false;
  h->bitsAt = PictureLe32(p + 10);
  h->headerSize = PictureLe32(p + 14);
  if (h->headerSize < 12 || h->headerSize > size - 14) return false;
  const BYTE* d = p + 14;
  if (h->headerSize == 12) {
    h->width = static_cast<LONG>(PictureLe16(d + 4));
    h->height = static_cast<LONG>(PictureLe16(d + 6));
    h->bpp = static_cast<WORD>(PictureLe16(d + 10));
    h->colorBytes = 3;
  } else {
    if (h->headerSize < 40) return false;
    h->width = static_cast<LONG>(PictureLe32(d + 4));
    h->height = static_cast<LONG>(PictureLe32(d + 8));
    h->bpp = static_cast<WORD>(PictureLe16(d + 14));
    h->compression = PictureLe32(d + 16);
    h->colorCount = PictureLe32(d + 32);
  }
  if (h->width <= 0 || h->height == 0 || h->height == LONG(0x80000000)) return false;
  h->topDown = h->height < 0;
  if (h->topDown) h->height = -h->height;
  if (h->bpp <= 8) {
    if (h->colorCount == 0 || h->colorCount > (1u << h->bpp)) h->colorCount = 1u << h->bpp;
    size_t at = 14 + h->headerSize;
    // A table cut short by the pixels keeps the colours that are there.
    size_t room = (h->bitsAt > at && h->bitsAt <= size ? h->bitsAt : size) - at;
    if (at > size) return false;
    if (room / h->colorBytes < h->colorCount) h->colorCount = static_cast<DWORD>(room / h->colorBytes);
    h->colors = p + at;
  }
  return true;
}

DWORD PaletteColor(const BmpHeader& h, DWORD index) {
  if (index >= h.colorCount) return PictureRgb(0, 0, 0);
  const BYTE* c = h.colors + h.colorBytes * index;
  return PictureRgb(c[2], c[1], c[0]);
}

// Uncompressed rows under the OS/2 header (1, 4, 8 or 24 bits).
bool DecodeCoreRows(const BYTE* p, size_t size, const BmpHeader& h, CxImage* image) {
  if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 24) return image->Fail("unsupported bitmap depth");
  size_t stride = (static_cast<size_t>(h.width) * h.bpp + 31) / 32 * 4;
  if (h.bitsAt > size || (size - h.bitsAt) / stride < static_cast<size_t>(h.height))
    return image->Fail("the bitmap is cut short");
  if (!image->Create(static_cast<DWORD>(h.width), static_cast<DWORD>(h.height), h.bpp)) return false;
  for (LONG y = 0; y < h.height; ++y) {
    const BYTE* row = p + h.bitsAt + stride * static_cast<size_t>(h.topDown ? y : h.height - 1 - y);
    DWORD* dst = image->Row(static_cast<DWORD>(y));
    for (LONG x = 0; x < h.width; ++x) {
      if (h.bpp == 24) {
        dst[x] = PictureRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else {
        size_t bit = static_cast<size_t>(x) * h.bpp;
        dst[x] = PaletteColor(h, (row[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1));
      }
    }
  }
  return true;
}

// RLE8 and RLE4: runs and literal stretches, with end-of-line, end-of-bitmap
// and delta escapes. Pixels never written are the first colour, as Windows
// leaves them.
bool DecodeRle(const BYTE* p, size_t size, const BmpHeader& h, CxImage* image) {
  bool four = h.compression == kBiRle4;
  if (h.bpp != (four ? 4 : 8) || h.topDown) return image->Fail("damaged run-length bitmap");
  if (h.bitsAt > size) return image->Fail("the bitmap is cut short");
  // Each two bytes give at most 255 pixels; a bigger claim is a damaged header.
  if (static_cast<double>(h.width) * h.height > 255.0 * (size - h.bitsAt) + 65536.0)
    return image->Fail("the bitmap is cut short");
  if (!image->Create(static_cast<DWORD>(h.width), static_cast<DWORD>(h.height), h.bpp)) return false;
  DWORD background = PaletteColor(h, 0);
  for (DWORD y = 0; y < static_cast<DWORD>(h.height); ++y) std::fill_n(image->Row(y), h.width, background);
  const BYTE* s = p + h.bitsAt;
  const BYTE* end = p + size;
  LONG x = 0, y = 0;  // y counts from the bottom row
  auto put = [&](DWORD index) {
    if (x < h.width && y < h.height) image->Row(static_cast<DWORD>(h.height - 1 - y))[x] = PaletteColor(h, index);
    ++x;
  };
  while (end - s >= 2 && y < h.height) {
    BYTE count = s[0], value = s[1];
    s += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (end - s < 2) break;
      x += s[0];
      y += s[1];
      s += 2;
    } else {
      size_t bytes = four ? (value + 1) / 2 : value;
      if (static_cast<size_t>(end - s) < bytes) break;
      for (int i = 0; i < value; ++i) put(four ? (i % 2 ? s[i / 2] & 0x0F : s[i / 2] >> 4) : s[i]);
      s += (bytes + 1) & ~size_t{1};  // literal stretches keep word alignment
    }
  }
  return true;
}

}  // namespace

bool DecodeBmpPicture(const BYTE* data, size_t size, CxImage* image) {
  BmpHeader h;
  if (!ReadHeader(data, size, &h)) return image->Fail("not a bitmap file");
  if (h.headerSize == 12) return DecodeCoreRows(data, size, h, image);
  if (h.compression == kBiRle8 || h.compression == kBiRle4) return DecodeRle(data, size, h, image);
  bfwin::DecodedImage decoded;
  if (!bfwin::DecodeBmpFile(data, size, &decoded)) return image->Fail("damaged or unsupported bitmap");
  if (!image->Create(static_cast<DWORD>(decoded.width), static_cast<DWORD>(decoded.height),
                     static_cast<WORD>(decoded.bitCount)))
    return false;
  DWORD* dst = image->Row(0);
  for (size_t i = 0; i < decoded.pixels.size(); ++i) dst[i] = decoded.pixels[i] | 0xFF000000u;
  // Only a 32-bit bit-field bitmap whose header names an alpha mask (version 4
  // and later) has transparency; in others the fourth byte means nothing.
  const DWORD alphaMask = h.headerSize >= 56 && h.compression == 3 && h.bpp == 32 ? PictureLe32(data + 14 + 52) : 0;
  if (alphaMask == 0) return true;
  int shift = 0;
  while (!((alphaMask >> shift) & 1)) ++shift;
  const DWORD width = image->GetWidth(), height = image->GetHeight();
  // DecodeBmpFile checked that the rows lie inside the file.
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* row = data + h.bitsAt + static_cast<size_t>(width) * 4 * (h.topDown ? y : height - 1 - y);
    DWORD* out = image->Row(y);
    for (DWORD x = 0; x < width; ++x) {
      const DWORD a = static_cast<DWORD>(static_cast<unsigned long long>((PictureLe32(row + 4 * x) & alphaMask) >> shift) *
                                         255 / (alphaMask >> shift));
      out[x] = (out[x] & 0x00FFFFFF) | (a << 24);
    }
  }
  return true;
}
