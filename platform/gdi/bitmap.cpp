// Device bitmaps, DIB sections and DIB bits.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dibformat.h"
#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

// Copies the section's layout fields into the DibFormat that ReadDibRow and WriteDibRow take, so
// Load and Store decode and encode bits with the same stride, orientation, palette and masks that
// CreateDIBSection set up.
DibFormat SectionFormat(const Bitmap& bm) {
  DibFormat f;
  f.width = bm.width;
  f.height = bm.height;
  f.bpp = bm.bpp;
  f.topDown = bm.topDown;
  f.stride = bm.dibStride;
  f.colors = bm.colors;
  std::memcpy(f.masks, bm.masks, sizeof(f.masks));
  return f;
}

// Device bitmaps keep one zero-filled 32-bit value per pixel in pixels whatever their depth; mono
// only sets bpp here and decides how SetDIBits and the bitmap-bits calls turn colours into black
// or white.
HBITMAP NewDeviceBitmap(int w, int h, bool mono) {
  auto* bm = new Bitmap;
  bm->width = w;
  bm->height = h;
  bm->bpp = mono ? 1 : 32;
  bm->mono = mono;
  bm->pixels.assign(static_cast<size_t>(w) * h, 0);
  return static_cast<HBITMAP>(RegisterObject(bm));
}

}  // namespace

// bits is the calloc block of a DIB section, hence free and not delete.
Bitmap::~Bitmap() { std::free(bits); }

// Gives a 32-bit row view: a 32 bpp section is viewed in place in its bits, anything else through
// pixels, which Load must have filled for sections of other depths.
PixelView Bitmap::View() {
  PixelView v;
  v.width = width;
  v.height = height;
  if (dib && bpp == 32) {
    if (topDown) {
      v.top = bits;
      v.stride = dibStride;
    } else {
      // For a bottom-up section the top image row is last in memory, so top starts there and the
      // stride is negated; with height 4 and stride 16, top is bits + 48 and the stride is -16.
      v.top = bits + static_cast<ptrdiff_t>(height - 1) * dibStride;
      v.stride = -dibStride;
    }
  } else {
    v.top = reinterpret_cast<uint8_t*>(pixels.data());
    v.stride = static_cast<ptrdiff_t>(width) * 4;
  }
  return v;
}

// Decodes every row of the section into pixels and snapshots them in loaded, which Store compares
// against to find changed rows; returns at once when Direct() is true.
void Bitmap::Load() {
  if (Direct()) return;
  DibFormat f = SectionFormat(*this);
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) ReadDibRow(f, f.Row(bits, y), pixels.data() + static_cast<size_t>(y) * width);
  loaded = pixels;
}

void Bitmap::Store() {
  // A size mismatch with loaded, as when Load has not filled pixels, skips the write-back so the
  // section memory is not overwritten from stale pixels.
  if (Direct() || pixels.size() != loaded.size()) return;
  DibFormat f = SectionFormat(*this);
  std::vector<uint8_t> row(f.stride);
  for (int y = 0; y < height; ++y) {
    size_t at = static_cast<size_t>(y) * width;
    // Rows equal to the snapshot are skipped, so the bytes of unchanged rows in bits stay exactly
    // as they were.
    if (std::equal(pixels.begin() + at, pixels.begin() + at + width, loaded.begin() + at)) continue;
    uint8_t* dst = f.Row(bits, y);
    // At 16 bpp and deeper a changed row holds colours directly, so it is re-encoded whole.
    if (bpp >= 16) {
      WriteDibRow(f, pixels.data() + at, row.data());
      std::memcpy(dst, row.data(), f.stride);
      continue;
    }
    // Pixels drawn over keep the index they had when their colour is the
    // same, so two equal palette entries never swap.
    for (int x = 0; x < width; ++x) {
      if (pixels[at + x] == loaded[at + x]) continue;
      // Pixels are packed from the high bits of each byte. For bpp 4 and x 3: shift = 8 - 4 - 12 %
      // 8 = 0, mask 0x0F and byte 1, so pixel 3 is the low nibble of byte 1; for bpp 1 and x 0 it
      // is bit 0x80 of byte 0.
      int shift = 8 - bpp - (x * bpp) % 8;
      int mask = ((1 << bpp) - 1) << shift;
      int byte = x * bpp / 8;
      dst[byte] = static_cast<uint8_t>((dst[byte] & ~mask) |
                                       (NearestColorIndex(colors, pixels[at + x]) << shift & mask));
    }
  }
  // A fresh snapshot, so a later Store only writes what changes after this one.
  loaded = pixels;
}

uint32_t Bitmap::NearestIndex(uint32_t pixel) const { return NearestColorIndex(colors, pixel); }

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  // Planes must be 1 and each side at most 65536; failures set ERROR_INVALID_PARAMETER.
  if (nWidth < 0 || nHeight < 0 || nWidth > 65536 || nHeight > 65536 || nPlanes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero width or height gives the shared default bitmap rather than a new object.
  if (nWidth == 0 || nHeight == 0) return AsHandle<HBITMAP>(DefaultBitmap().get());
  bool mono = nBitCount == 1;
  HBITMAP h = NewDeviceBitmap(nWidth, nHeight, mono);
  // SetBitmapBits clamps 0xFFFFFFFF to 0x7FFFFFFF, so the whole bitmap is read from lpBits as rows
  // of the word-aligned device layout.
  if (lpBits) SetBitmapBits(h, 0xFFFFFFFF, lpBits);
  // The depth is recorded after the bits are set; the pixels stay 32-bit and bpp is what GetDIBits
  // reports in its header query.
  if (!mono && nBitCount != 32) LookupBitmap(h)->bpp = static_cast<int>(nBitCount);
  return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm) {
  if (!pbm) return nullptr;
  return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto dc = LookupDC(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Non-positive sizes give the default bitmap, with no error, before the upper limit is checked.
  if (cx <= 0 || cy <= 0) return AsHandle<HBITMAP>(DefaultBitmap().get());
  if (cx > 65536 || cy > 65536) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A memory DC holding a monochrome bitmap makes monochrome bitmaps, as on
  // Windows (the reason callers pass the window's DC instead).
  return NewDeviceBitmap(cx, cy, dc->Mono());
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset) {
  // Cleared first so every failure path leaves the caller's pointer null.
  if (ppvBits) *ppvBits = nullptr;
  auto dc = LookupDC(hdc);
  DibFormat f;
  if (!DibFormatOf(pbmi, usage, dc.get(), &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Byte size of the section, e.g. stride 12 by height 10 gives 120; a zero size still allocates
  // one byte, so a section that is created has non-null bits.
  size_t size = static_cast<size_t>(f.stride) * f.height;
  auto* mem = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!mem) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* bm = new Bitmap;
  bm->dib = true;
  bm->width = f.width;
  bm->height = f.height;
  bm->bpp = f.bpp;
  bm->topDown = f.topDown;
  bm->dibStride = f.stride;
  bm->bits = mem;
  bm->colors = f.colors;
  std::memcpy(bm->masks, f.masks, sizeof(f.masks));
  // Keeps the caller's header but with biSize set to BITMAPINFOHEADER and biSizeImage to the
  // allocated size, whatever the caller passed.
  bm->header = pbmi->bmiHeader;
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  bm->header.biSizeImage = static_cast<DWORD>(size);
  if (ppvBits) *ppvBits = mem;
  return static_cast<HBITMAP>(RegisterObject(bm));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
  if (!pbmih) return nullptr;
  // A negative biHeight only marks a top-down DIB, so its magnitude is the row count.
  LONG h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  // A 1-bit header makes a monochrome bitmap whatever the DC; other depths follow the DC through
  // CreateCompatibleBitmap.
  HBITMAP bm = (pbmih->biBitCount == 1) ? CreateBitmap(pbmih->biWidth, h, 1, 1, nullptr)
                                         : CreateCompatibleBitmap(hdc, pbmih->biWidth, h);
  // Bits are copied only with CBM_INIT and both pjBits and pbmi given; otherwise the bitmap keeps
  // its zero pixels.
  if (bm && (flInit & CBM_INIT) && pjBits && pbmi) SetDIBits(hdc, bm, 0, h, pjBits, pbmi, iUsage);
  return bm;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  auto bm = LookupBitmap(hbm);
  if (!bm || !lpbmi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  if (h.biBitCount == 0) {
    // Only the header is asked for.
    h.biWidth = bm->width;
    // Only a top-down section reports a negative height; device bitmaps are reported bottom-up.
    h.biHeight = bm->dib && bm->topDown ? -bm->height : bm->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bm->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(DibStride(bm->width, bm->bpp) * bm->height);
    h.biClrUsed = 0;
    return bm->height;
  }
  // The width always follows the bitmap; a zero biHeight takes the bitmap's height while a nonzero
  // one keeps its sign, which chooses the row order of the output.
  if (h.biWidth != bm->width) h.biWidth = bm->width;
  if (h.biHeight == 0) h.biHeight = bm->height;
  h.biPlanes = 1;
  int bpp = h.biBitCount;
  if (bpp <= 8) {
    // A section of the asked depth gives its own palette, anything else the default table for that
    // depth; resize pads with zero entries or cuts to 1 << bpp entries.
    std::vector<RGBQUAD> table =
        (bm->dib && bm->bpp == bpp && !bm->colors.empty()) ? bm->colors : DefaultColors(bpp);
    table.resize(1u << bpp);
    // Only DIB_RGB_COLORS writes the table into bmiColors.
    if (usage == DIB_RGB_COLORS) std::memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    h.biClrUsed = 0;
  } else if (h.biCompression == BI_BITFIELDS && bpp == 16) {
    // A request for 16-bit bitfields is answered with the 5-6-5 masks.
    DWORD m[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(lpbmi->bmiColors, m, sizeof(m));
  }
  // Only 16 and 32 bpp keep BI_BITFIELDS; every other request is set to BI_RGB before the format
  // is parsed.
  h.biCompression = (bpp == 16 || bpp == 32) && h.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  DibFormat f;
  if (!DibFormatOf(lpbmi, DIB_RGB_COLORS, nullptr, &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  h.biSizeImage = static_cast<DWORD>(f.stride * f.height);
  // With no buffer the call ends after filling the header and returns the bitmap's height.
  if (!lpvBits) return bm->height;
  if (f.height != bm->height) f.height = bm->height;
  // Load comes first so a section that is not 32 bpp is decoded into pixels before View reads
  // them.
  bm->Load();
  PixelView v = bm->View();
  int copied = 0;
  // Stops at start + cLines or at the bitmap's last row; with height 10, start 8 and cLines 5,
  // only scans 8 and 9 are copied and 2 is returned.
  for (UINT scan = start; scan < start + cLines && scan < static_cast<UINT>(bm->height); ++scan) {
    // Scan lines count from the bottom for a bottom-up request.
    int y = f.topDown ? static_cast<int>(scan) : bm->height - 1 - static_cast<int>(scan);
    // Output rows are packed from lpvBits on, the first one being scan start.
    uint8_t* row = static_cast<uint8_t*>(lpvBits) + static_cast<size_t>(scan - start) * f.stride;
    WriteDibRow(f, v.Row(y), row);
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse) {
  auto bm = LookupBitmap(hbm);
  auto dc = LookupDC(hdc);
  DibFormat f;
  if (!bm || !lpBits || !DibFormatOf(lpbmi, ColorUse, dc.get(), &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bm->Load();
  PixelView v = bm->View();
  std::vector<uint32_t> row(f.width);
  int copied = 0;
  // Columns past the narrower of the two widths are dropped.
  int w = std::min(f.width, bm->width);
  for (UINT scan = start; scan < start + cLines && scan < static_cast<UINT>(f.height); ++scan) {
    // With a bottom-up source of height 10, scan 0 lands on y 9; rows at or past the bitmap's
    // height are skipped and not counted.
    int y = f.topDown ? static_cast<int>(scan) : f.height - 1 - static_cast<int>(scan);
    if (y >= bm->height) continue;
    ReadDibRow(f, static_cast<const uint8_t*>(lpBits) + static_cast<size_t>(scan - start) * f.stride, row.data());
    uint32_t* dst = v.Row(y);
    // A monochrome bitmap turns only pure white into white and every other colour into black.
    for (int x = 0; x < w; ++x) dst[x] = bm->mono ? ((row[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0) : row[x];
    ++copied;
  }
  // Writes the changed rows back into a section's bits, so it must follow the edits made through
  // the view.
  bm->Store();
  return copied;
}

// Device bitmap bits: rows word aligned; 1 bit per pixel (1 = white) or the
// 32-bit pixels.
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  auto bm = LookupBitmap(hbit);
  if (!bm) return 0;
  bm->Load();
  PixelView v = bm->View();
  int bpp = bm->mono ? 1 : 32;
  // Rows are rounded up to 16 bits: a 10-pixel mono row takes 2 bytes, a 3-pixel colour row 12.
  LONG stride = ((bm->width * bpp + 15) / 16) * 2;
  LONG total = stride * bm->height;
  // With no buffer the full size is returned.
  if (!lpvBits) return total;
  LONG n = std::min(cb, total);
  auto* out = static_cast<uint8_t*>(lpvBits);
  std::vector<uint8_t> row(stride);
  // The last row may be cut short to fit cb; the return is the bytes written, at most total.
  for (int y = 0; y < bm->height && y * stride < n; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (bpp == 1) {
      for (int x = 0; x < bm->width; ++x)
        if ((v.Row(y)[x] & 0xFFFFFF) == 0xFFFFFF) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else {
      std::memcpy(row.data(), v.Row(y), static_cast<size_t>(bm->width) * 4);
    }
    std::memcpy(out + y * stride, row.data(), std::min<LONG>(stride, n - y * stride));
  }
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
  auto bm = LookupBitmap(hbm);
  if (!bm || !pvBits) return 0;
  bm->Load();
  PixelView v = bm->View();
  int bpp = bm->mono ? 1 : 32;
  LONG stride = ((bm->width * bpp + 15) / 16) * 2;
  // A cb beyond the LONG range is clamped, then limited to the bitmap's size.
  LONG total = std::min<LONG>(stride * bm->height, cb > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(cb));
  const auto* in = static_cast<const uint8_t*>(pvBits);
  // Only whole rows are read: with stride 4 and cb 10, rows 0 and 1 are written and the 2 bytes
  // left are ignored.
  for (int y = 0; y < bm->height && (y + 1) * stride <= total; ++y) {
    const uint8_t* row = in + y * stride;
    uint32_t* dst = v.Row(y);
    for (int x = 0; x < bm->width; ++x) {
      if (bpp == 1) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
      else std::memcpy(&dst[x], row + 4 * x, 4);
    }
  }
  bm->Store();
  return total;
}

// Gives the bitmap selected into hdc only when it is a DIB section of 8 bpp or less; the
// colour-table calls act on nothing else.
static KRef<Bitmap> SelectedDib(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->st.bitmap || !dc->st.bitmap->dib || dc->st.bitmap->bpp > 8) return KRef<Bitmap>();
  return dc->st.bitmap;
}

UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq) {
  auto bm = SelectedDib(hdc);
  if (!bm || !prgbq || iStart >= bm->colors.size()) return 0;
  // Clipped to the entries the table holds from iStart on.
  UINT n = std::min<UINT>(cEntries, static_cast<UINT>(bm->colors.size()) - iStart);
  std::memcpy(prgbq, bm->colors.data() + iStart, n * sizeof(RGBQUAD));
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq) {
  auto bm = SelectedDib(hdc);
  if (!bm || !prgbq || iStart >= (1u << bm->bpp)) return 0;
  // Clipped to 1 << bpp entries, and the table grows with zero entries to hold them; only the
  // table changes, the indices in bits stay as they are.
  UINT n = std::min<UINT>(cEntries, (1u << bm->bpp) - iStart);
  if (bm->colors.size() < iStart + n) bm->colors.resize(iStart + n, RGBQUAD{0, 0, 0, 0});
  std::memcpy(bm->colors.data() + iStart, prgbq, n * sizeof(RGBQUAD));
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
  auto bm = LookupBitmap(hbit);
  if (!bm || !lpsize) return FALSE;
  *lpsize = SIZE{0, 0};
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }
