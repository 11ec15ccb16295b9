// DIB row formats.
#include "dibformat.h"

#include <cstring>

namespace bfwin::gdi {

namespace {

// Counts the zero bits below the lowest set bit, so 0x03E0 gives 5. The early return matters
// because with an empty mask the loop would never stop.
int MaskShift(DWORD m) {
  int s = 0;
  if (!m) return 0;
  while (!(m & 1)) {
    m >>= 1;
    ++s;
  }
  return s;
}

// Length of the run of ones starting at the lowest set bit: 0x03E0 gives 5 and 0xFF0000 gives 8.
// Bits above a gap in the mask are not counted.
int MaskBits(DWORD m) {
  m >>= MaskShift(m);
  int n = 0;
  while (m & 1) {
    m >>= 1;
    ++n;
  }
  return n;
}

// Pulls one field out and scales it to 8 bits. Fields wider than 8 keep their top 8 bits, and
// narrower fields are stretched. For a 5-bit field, 31 becomes 31·255/31 = 255 and 16 becomes
// 4080/31 = 131.
uint32_t Channel(DWORD v, DWORD mask) {
  if (!mask) return 0;
  uint32_t c = (v & mask) >> MaskShift(mask);
  int n = MaskBits(mask);
  if (n >= 8) return c >> (n - 8);
  // Scale up so that the largest value is 255.
  return n ? c * 255 / ((1u << n) - 1) : 0;
}

// Inverse of Channel: takes the byte at shiftFrom and fits it to the field. For red 255 in mask
// 0x7C00 this gives 255>>3 = 31, shifted left by 10 to 0x7C00.
DWORD Pack(uint32_t pixel, DWORD mask, int shiftFrom) {
  if (!mask) return 0;
  uint32_t c = (pixel >> shiftFrom) & 0xFF;
  int n = MaskBits(mask);
  uint32_t v = n >= 8 ? c << (n - 8) : c >> (8 - n);
  return (v << MaskShift(mask)) & mask;
}

// Gives 0x00RRGGBB, the pixel layout that ReadDibRow produces and WriteDibRow consumes.
uint32_t QuadPixel(const RGBQUAD& q) {
  return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

}  // namespace

// Rows are padded to 32 bits. Width 3 at 24 bpp is 72 bits, so (72+31)/32 = 3 DWORDs, or 12 bytes.
int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Depths above 8 get an empty table. At 8 bits there are 216 colour-cube entries in steps of 51,
// then 40 greys running from 0 to 255, for 256 in all.
std::vector<RGBQUAD> DefaultColors(int bpp) {
  std::vector<RGBQUAD> c;
  if (bpp == 1) {
    c = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else if (bpp == 4) {
    static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The table rows are read as red, green, blue, while RGBQUAD stores blue first, hence the
    // reversed order.
    for (auto& v : vga) c.push_back(RGBQUAD{v[2], v[1], v[0], 0});
  } else if (bpp == 8) {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          c.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
    for (int i = 0; i < 40; ++i) {
      BYTE v = static_cast<BYTE>(i * 255 / 39);
      c.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  return c;
}

// Validates the header and then fills out. The colour table or masks start biSize bytes after the
// header. On failure out is left untouched.
bool DibFormatOf(const BITMAPINFO* bmi, UINT usage, const DC* dc, DibFormat* out) {
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
  // A negative height marks rows stored top-down. height is kept positive, and Row uses topDown to
  // pick the order.
  LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (h.biWidth > 65536 || height > 65536) return false;
  DibFormat f;
  f.width = h.biWidth;
  f.height = height;
  f.bpp = bpp;
  f.topDown = h.biHeight < 0;
  f.stride = DibStride(f.width, bpp);
  const BYTE* table = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
  if (bpp <= 8) {
    // A biClrUsed of 0 means a full table. Larger counts are cut to 2^bpp, the number of indexes
    // the depth can hold.
    int n = h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << bpp;
    if (n > (1 << bpp)) n = 1 << bpp;
    if (usage == DIB_PAL_COLORS) {
      // The table holds indexes into the DC's palette.
      const WORD* idx = reinterpret_cast<const WORD*>(table);
      const Palette* pal = dc && dc->st.palette ? dc->st.palette.get() : nullptr;
      for (int i = 0; i < n; ++i) {
        RGBQUAD q{0, 0, 0, 0};
        // An index past the DC's palette, or no palette at all, leaves the entry black.
        if (pal && idx[i] < pal->entries.size()) {
          const PALETTEENTRY& e = pal->entries[idx[i]];
          q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
        f.colors.push_back(q);
      }
    } else {
      const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(table);
      f.colors.assign(q, q + n);
    }
  } else if (h.biCompression == BI_BITFIELDS) {
    // With BI_BITFIELDS, three DWORD masks follow the header in the order red, green, blue.
    std::memcpy(f.masks, table, sizeof(f.masks));
  } else if (bpp == 16) {
    // Without bitfields, 16 bits use a 5-5-5 layout and 32 bits use 8-8-8, both with red highest.
    f.masks[0] = 0x7C00;
    f.masks[1] = 0x03E0;
    f.masks[2] = 0x001F;
  } else if (bpp == 32) {
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0x00FF00;
    f.masks[2] = 0x0000FF;
  }
  *out = std::move(f);
  return true;
}

// Converts one row to 0x00RRGGBB pixels; out must hold width entries. A palette index past the
// table gives black.
void ReadDibRow(const DibFormat& f, const uint8_t* row, uint32_t* out) {
  int w = f.width;
  auto color = [&](unsigned idx) -> uint32_t {
    return idx < f.colors.size() ? QuadPixel(f.colors[idx]) : 0;
  };
  switch (f.bpp) {
    case 1:
      // The most significant bit is the leftmost pixel. For example, x = 10 reads byte 1, bit 5.
      for (int x = 0; x < w; ++x) out[x] = color((row[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      // The high nibble holds the even pixel, the low nibble the odd one.
      for (int x = 0; x < w; ++x) out[x] = color((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
      break;
    case 8:
      for (int x = 0; x < w; ++x) out[x] = color(row[x]);
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        // Each 16-bit pixel is read as little-endian.
        DWORD v = row[2 * x] | (row[2 * x + 1] << 8);
        out[x] = (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) | Channel(v, f.masks[2]);
      }
      break;
    case 24:
      for (int x = 0; x < w; ++x)
        out[x] = (static_cast<uint32_t>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
      break;
    case 32:
      if (f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF) {
        // The default masks already match the output layout, so the bytes are copied as they are,
        // including the top byte.
        std::memcpy(out, row, static_cast<size_t>(w) * 4);
      } else {
        for (int x = 0; x < w; ++x) {
          DWORD v;
          std::memcpy(&v, row + 4 * x, 4);
          out[x] = (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) | Channel(v, f.masks[2]);
        }
      }
      break;
  }
}

// Chooses the table entry with the smallest squared RGB distance. Ties keep the earlier entry, and
// an exact match ends the search. An empty table gives 0.
uint32_t NearestColorIndex(const std::vector<RGBQUAD>& colors, uint32_t pixel) {
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  uint32_t best = 0;
  int bestD = 1 << 30;
  for (size_t i = 0; i < colors.size(); ++i) {
    int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = static_cast<uint32_t>(i);
      if (!d) break;
    }
  }
  return best;
}

void WriteDibRow(const DibFormat& f, const uint32_t* in, uint8_t* row) {
  int w = f.width;
  // lastPixel starts at a value a masked pixel can never equal, so the first pixel always
  // searches. Runs of the same colour then reuse one search.
  uint32_t lastPixel = 0xFFFFFFFF, lastIdx = 0;
  auto index = [&](uint32_t p) {
    p &= 0xFFFFFF;
    if (p != lastPixel) {
      lastPixel = p;
      lastIdx = NearestColorIndex(f.colors, p);
    }
    return lastIdx;
  };
  switch (f.bpp) {
    case 1:
      // Index bits are only ORed in, so the bytes covering w pixels are cleared first. Padding
      // bytes past them are not touched.
      std::memset(row, 0, (w + 7) / 8);
      for (int x = 0; x < w; ++x)
        if (index(in[x])) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      std::memset(row, 0, (w + 1) / 2);
      for (int x = 0; x < w; ++x) row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index(in[x]) : index(in[x]) << 4);
      break;
    case 8:
      for (int x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(index(in[x]));
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        DWORD v = Pack(in[x], f.masks[0], 16) | Pack(in[x], f.masks[1], 8) | Pack(in[x], f.masks[2], 0);
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case 24:
      for (int x = 0; x < w; ++x) {
        row[3 * x] = static_cast<uint8_t>(in[x]);
        row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
      }
      break;
    case 32:
      if (f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF) {
        std::memcpy(row, in, static_cast<size_t>(w) * 4);
      } else {
        for (int x = 0; x < w; ++x) {
          DWORD v = Pack(in[x], f.masks[0], 16) | Pack(in[x], f.masks[1], 8) | Pack(in[x], f.masks[2], 0);
          std::memcpy(row + 4 * x, &v, 4);
        }
      }
      break;
  }
}

}  // namespace bfwin::gdi
