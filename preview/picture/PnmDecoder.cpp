// Netpbm pictures: bitmaps, grey maps and pixmaps, in text (P1-P3) and
// binary (P4-P6) form; samples above 8 bits are narrowed to 8.
#include "PictureDecoders.h"

namespace {

class PnmReader {
public:
  PnmReader(const BYTE* p, const BYTE* end) : m_p(p), m_end(end) {}

  // A decimal number after blanks and comments; false past the end or on
  // anything else.
  bool Number(DWORD* value) {
    SkipBlanks();
    if (m_p >= m_end || *m_p < '0' || *m_p > '9') return false;
    unsigned long long v = 0;
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
      v = v * 10 + (*m_p++ - '0');
      if (v > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<DWORD>(v);
    return true;
  }
  // P1 lets the bits run together: one digit at a time.
  bool Bit(DWORD* value) {
    SkipBlanks();
    if (m_p >= m_end || (*m_p != '0' && *m_p != '1')) return false;
    *value = static_cast<DWORD>(*m_p++ - '0');
    return true;
  }
  // After the header a single blank comes before binary samples.
  bool EndHeader() {
    if (m_p >= m_end) return false;
    ++m_p;
    return true;
  }
  const BYTE* Pos() const { return m_p; }
  size_t Left() const { return static_cast<size_t>(m_end - m_p); }

private:
  void SkipBlanks() {
    while (m_p < m_end) {
      if (*m_p == '#') {
        while (m_p < m_end && *m_p != '\n' && *m_p != '\r') ++m_p;
      } else if (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r' || *m_p == '\v' || *m_p == '\f') {
        ++m_p;
      } else {
        break;
      }
    }
  }

  const BYTE* m_p;
  const BYTE* m_end;
};

}  // namespace

bool DecodePnmPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return image->Fail("not a Netpbm file");
  const int kind = data[1] - '0';
  const bool bitmap = kind == 1 || kind == 4, colour = kind == 3 || kind == 6, text = kind <= 3;
  PnmReader r(data + 2, data + size);
  DWORD width = 0, height = 0, maxval = 1;
  if (!r.Number(&width) || !r.Number(&height) || (!bitmap && !r.Number(&maxval)))
    return image->Fail("damaged Netpbm header");
  if (maxval == 0 || maxval > 65535) return image->Fail("damaged Netpbm header");
  const DWORD channels = colour ? 3 : 1;
  const DWORD sampleBytes = maxval > 255 ? 2 : 1;
  if (width == 0 || height == 0) return image->Fail("the picture has no pixels");
  const size_t count = static_cast<size_t>(width) * height;
  if (count / width != height || count > CxImage::kMaxPixels) return image->Fail("the picture is too big");
  if (!text) {
    if (!r.EndHeader()) return image->Fail("the Netpbm file is cut short");
    const size_t need = bitmap ? (static_cast<size_t>(width) + 7) / 8 : static_cast<size_t>(width) * channels * sampleBytes;
    if (r.Left() / need < height) return image->Fail("the Netpbm file is cut short");
  } else if (r.Left() + 1 < (kind == 1 ? count : 2 * count * channels)) {
    // Each text sample takes a digit and a blank, but P1 lets its digits run together.
    return image->Fail("the Netpbm file is cut short");
  }
  if (!image->Create(width, height, static_cast<WORD>(bitmap ? 1 : channels * 8 * sampleBytes))) return false;

  auto scale = [maxval](DWORD v) -> DWORD { return v >= maxval ? 255 : (v * 255 + maxval / 2) / maxval; };
  const BYTE* p = r.Pos();
  const size_t stride = (static_cast<size_t>(width) + 7) / 8;
  for (DWORD y = 0; y < height; ++y) {
    DWORD* dst = image->Row(y);
    for (DWORD x = 0; x < width; ++x) {
      DWORD s[3] = {0, 0, 0};
      if (bitmap) {
        DWORD bit = 0;
        if (text) {
          if (!r.Bit(&bit)) return image->Fail("the Netpbm file is cut short");
        } else {
          bit = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
        }
        // 1 is black in a bitmap.
        dst[x] = bit ? PictureRgb(0, 0, 0) : PictureRgb(255, 255, 255);
        continue;
      }
      for (DWORD c = 0; c < channels; ++c) {
        if (text) {
          if (!r.Number(&s[c])) return image->Fail("the Netpbm file is cut short");
        } else {
          s[c] = sampleBytes == 2 ? PictureBe16(p) : *p;
          p += sampleBytes;
        }
        s[c] = scale(s[c]);
      }
      dst[x] = colour ? PictureRgb(s[0], s[1], s[2]) : PictureRgb(s[0], s[0], s[0]);
    }
  }
  return true;
}
