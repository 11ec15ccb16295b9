// PGX, the JPEG 2000 test format: one grey component, "PG ML +8 w h" (or LM
// for little-endian samples, - for signed ones), a line end, then the samples
// in 1, 2 or 4 bytes each, narrowed to 8 bits.
#include "PictureDecoders.h"

namespace {

bool Blank(BYTE c) { return c == ' ' || c == '\t'; }

// Skips spaces and tabs only, not line ends, then reads one unsigned decimal and leaves p after
// it; it fails where no digit comes or the value passes 32 bits.
bool ReadNumber(const BYTE*& p, const BYTE* end, DWORD* value) {
  while (p < end && Blank(*p)) ++p;
  if (p >= end || *p < '0' || *p > '9') return false;
  unsigned long long v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  *value = static_cast<DWORD>(v);
  return true;
}

}  // namespace

bool DecodePgxPicture(const BYTE* data, size_t size, CxImage* image) {
  const BYTE* p = data;
  const BYTE* end = data + size;
  if (size < 6 || p[0] != 'P' || p[1] != 'G') return image->Fail("not a PGX file");
  p += 2;
  while (p < end && Blank(*p)) ++p;
  if (end - p < 2) return image->Fail("not a PGX file");
  bool bigEndian;
  if (p[0] == 'M' && p[1] == 'L') {
    bigEndian = true;
  } else if (p[0] == 'L' && p[1] == 'M') {
    bigEndian = false;
  } else {
    return image->Fail("not a PGX file");
  }
  p += 2;
  while (p < end && Blank(*p)) ++p;
  bool isSigned = false;
  // The sign is optional and only '-' marks signed samples.
  if (p < end && (*p == '+' || *p == '-')) isSigned = *p++ == '-';
  DWORD depth = 0, width = 0, height = 0;
  if (!ReadNumber(p, end, &depth) || !ReadNumber(p, end, &width) || !ReadNumber(p, end, &height))
    return image->Fail("damaged PGX header");
  while (p < end && Blank(*p)) ++p;
  // The header may end in CRLF or a bare LF.
  if (p < end && *p == '\r') ++p;
  if (p >= end || *p != '\n') return image->Fail("damaged PGX header");
  ++p;
  if (depth == 0 || depth > 32) return image->Fail("unsupported PGX depth");
  const size_t bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
  // Divides the remaining bytes rather than multiplying the sizes, so nothing overflows: at depth
  // 12 (2 bytes) and width 100, 5000 bytes hold 25 rows.
  if (width == 0 || height == 0 || static_cast<size_t>(end - p) / bytes / width < height)
    return image->Fail("the PGX file is cut short");
  if (!image->Create(width, height, static_cast<WORD>(depth))) return false;

  const unsigned long long maxval = (1ull << depth) - 1;
  const unsigned long long mask = depth == 32 ? 0xFFFFFFFFull : maxval;
  for (DWORD y = 0; y < height; ++y) {
    DWORD* dst = image->Row(y);
    for (DWORD x = 0; x < width; ++x, p += bytes) {
      unsigned long long v = 0;
      // Builds the value from least significant byte up, reading the bytes backwards for
      // big-endian.
      for (size_t i = 0; i < bytes; ++i) v |= static_cast<unsigned long long>(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
      v &= mask;
      // Signed samples are two's complement in depth bits; shift them to 0..max.
      if (isSigned) v = (v + (1ull << (depth - 1))) & mask;
      // Scales to 0..255, rounding to nearest: at depth 12, 2048 gives (522240 + 2047) / 4095 =
      // 128.
      const DWORD g = static_cast<DWORD>((v * 255 + maxval / 2) / maxval);
      dst[x] = PictureRgb(g, g, g);
    }
  }
  return true;
}
