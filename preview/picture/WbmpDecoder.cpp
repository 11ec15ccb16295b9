// Wireless bitmaps (type 0): a header of multi-byte integers, then rows of
// one bit per pixel, 1 for white.
#include "PictureDecoders.h"

namespace {

// A multi-byte integer: seven bits a byte, high bit set on all but the last.
bool ReadMultiByte(const BYTE*& p, const BYTE* end, DWORD* value) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const BYTE b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

bool DecodeWbmpPicture(const BYTE* data, size_t size, CxImage* image) {
  const BYTE* p = data;
  const BYTE* end = data + size;
  DWORD type = 0, width = 0, height = 0;
  if (!ReadMultiByte(p, end, &type) || type != 0 || p >= end) return image->Fail("not a wireless bitmap");
  // The fixed header byte: extension headers (bit 7) are not used by type 0.
  if (*p++ & 0x9F) return image->Fail("not a wireless bitmap");
  if (!ReadMultiByte(p, end, &width) || !ReadMultiByte(p, end, &height)) return image->Fail("not a wireless bitmap");
  const size_t stride = (static_cast<size_t>(width) + 7) / 8;
  if (width == 0 || height == 0 || static_cast<size_t>(end - p) / stride < height)
    return image->Fail("the wireless bitmap is cut short");
  if (!image->Create(width, height, 1)) return false;
  for (DWORD y = 0; y < height; ++y, p += stride) {
    DWORD* dst = image->Row(y);
    for (DWORD x = 0; x < width; ++x) dst[x] = (p[x / 8] >> (7 - x % 8)) & 1 ? PictureRgb(255, 255, 255) : PictureRgb(0, 0, 0);
  }
  return true;
}
