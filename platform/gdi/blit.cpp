// Blits: BitBlt, StretchBlt, TransparentBlt and DIBs to devices, with
// ternary raster operations and the monochrome <-> colour conversions of
// Windows.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dibformat.h"
#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

// Tells from a ROP3 code whether the result depends on the source, comparing truth-table bits that
// differ only in the source bit. For SRCCOPY 0xCC, (0x33 ^ 0xCC) & 0x33 is 0x33, so it does; for
// PATCOPY 0xF0 the result is 0.
bool UsesSource(BYTE code) { return (((code >> 2) ^ code) & 0x33) != 0; }
// The same test for the pattern bit: 0xF0 gives (0x0F ^ 0xF0) & 0x0F = 0x0F, while 0xCC gives 0.
bool UsesPattern(BYTE code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// For a DC the view points into its canvas; for a DIB or an overlapping blit it points into copy,
// which must live as long as the view is used.
struct BlitSource {
  PixelView view;
  bool mono = false;
  uint32_t bkPixel = 0xFFFFFF;  // the source DC's background colour, for colour -> monochrome
  std::vector<uint32_t> copy;   // holds the pixels when they had to be copied
};

// A source rectangle mapped onto a destination rectangle (both in their
// target pixels), with mirroring where the signs of the sizes differ.
struct Mapping {
  int dx, dy, dw, dh;  // destination
  int sx, sy, sw, sh;  // source
  // Set by Normalize when a size was negative; a negative source width and a negative destination
  // width cancel, since both toggle the same flag.
  bool flipX = false, flipY = false;
};

// Turns a negative extent into a positive one over the same pixels: x 10 with w -4 becomes x 7, w
// 4, covering 7 to 10, and the flip flag is toggled.
void Normalize(int& x, int& w, bool& flip) {
  if (w < 0) {
    x += w + 1;
    w = -w;
    flip = !flip;
  }
}

// Averages each colour channel over the half-open box [x0, x1) by [y0, y1); the top byte is
// dropped and an empty box gives 0.
int HalftoneAverage(const BlitSource& src, int x0, int x1, int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = src.view.Row(y);
    for (int x = x0; x < x1; ++x) {
      r += (row[x] >> 16) & 0xFF;
      g += (row[x] >> 8) & 0xFF;
      b += row[x] & 0xFF;
      ++n;
    }
  }
  if (!n) return 0;
  return static_cast<int>(((r / n) << 16) | ((g / n) << 8) | (b / n));
}

// Draws the mapped source into every clip rectangle of dst, combining pattern, source and
// destination with the ROP3 code in the high word of rop; only the bits in keepMask are written.
void Blit(Canvas& dst, const Mapping& m, BlitSource& src, DWORD rop, const uint32_t* transparent) {
  if (dst.clip.Empty()) return;
  BYTE code = static_cast<BYTE>(rop >> 16);
  DC* dc = dst.dc;
  BrushPaint bp;
  // The brush is prepared only for codes that read the pattern.
  if (UsesPattern(code)) bp = PrepareBrush(dst, dc->st.brush.get());
  uint32_t textPixel = dst.Pixel(dc->st.textColor), bkPixel = dst.Pixel(dc->st.bkColor);
  bool toColor = src.mono && !dst.mono, toMono = !src.mono && dst.mono;
  // Halftone averaging applies only when shrinking in some direction and the source is not
  // monochrome.
  bool halftone = dc->st.stretchMode == HALFTONE && (m.sw > m.dw || m.sh > m.dh) && !src.mono;
  // The same pixels as source and destination: read from a copy.
  if (src.view.top == dst.view.top && UsesSource(code)) {
    // Copied whole so overlapping rectangles read the original pixels, not ones this blit has
    // already written.
    src.copy.resize(static_cast<size_t>(src.view.width) * src.view.height);
    for (int y = 0; y < src.view.height; ++y)
      std::memcpy(src.copy.data() + static_cast<size_t>(y) * src.view.width, src.view.Row(y),
                  static_cast<size_t>(src.view.width) * 4);
    src.view.top = reinterpret_cast<uint8_t*>(src.copy.data());
    src.view.stride = static_cast<ptrdiff_t>(src.view.width) * 4;
  }
  RECT target{m.dx, m.dy, m.dx + m.dw, m.dy + m.dh};
  // An unscaled, unmirrored SRCCOPY with no conversion or transparency copies rows directly and
  // needs no column map.
  bool plainCopy = code == 0xCC && !toColor && !toMono && !transparent && !halftone && m.sw == m.dw && !m.flipX;
  std::vector<int> colMap(plainCopy ? 0 : m.dw);
  for (int i = 0; i < static_cast<int>(colMap.size()); ++i) {
    int k = m.flipX ? m.dw - 1 - i : i;
    // Samples the source at the centre of each destination pixel: with sw 4 and dw 2, columns 0
    // and 1 take source 1 and 3; enlarging with sw 2 and dw 4 gives 0, 0, 1, 1.
    colMap[i] = m.sx + static_cast<int>((static_cast<int64_t>(2 * k + 1) * m.sw) / (2 * m.dw));
  }
  for (const RECT& c : dst.clip.rects) {
    RECT r;
    if (!IntersectRect(&r, &target, &c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      int j = y - m.dy;
      int k = m.flipY ? m.dh - 1 - j : j;
      // The same centre rule picks the source row; destination rows whose source row lies outside
      // the view are left untouched.
      int sy = m.sy + static_cast<int>((static_cast<int64_t>(2 * k + 1) * m.sh) / (2 * m.dh));
      if (sy < 0 || sy >= src.view.height) continue;
      const uint32_t* srow = src.view.Row(sy);
      uint32_t* drow = dst.view.Row(y);
      if (plainCopy) {
        int x0 = r.left, x1 = r.right;
        // Only the part that the source has.
        x0 = std::max(x0, m.dx - m.sx);
        // Clamps to the columns the source view has, so the copy never reads outside its rows.
        x1 = std::min(x1, m.dx - m.sx + src.view.width);
        for (int x = x0; x < x1; ++x) drow[x] = (srow[x - m.dx + m.sx] & dst.keepMask) | (drow[x] & ~dst.keepMask);
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        int sx = colMap[x - m.dx];
        // Source columns outside the view leave the destination pixel as it is.
        if (sx < 0 || sx >= src.view.width) continue;
        uint32_t s = srow[sx];
        if (halftone) {
          int i = x - m.dx;
          int kx = m.flipX ? m.dw - 1 - i : i;
          // The box of source pixels under this destination pixel, at least one wide and high,
          // then clipped to the source.
          int x0 = m.sx + kx * m.sw / m.dw, x1 = std::max(x0 + 1, m.sx + (kx + 1) * m.sw / m.dw);
          int y0 = m.sy + k * m.sh / m.dh, y1 = std::max(y0 + 1, m.sy + (k + 1) * m.sh / m.dh);
          x0 = std::max(x0, 0);
          y0 = std::max(y0, 0);
          x1 = std::min(x1, src.view.width);
          y1 = std::min(y1, src.view.height);
          s = static_cast<uint32_t>(HalftoneAverage(src, x0, x1, y0, y1));
        }
        // The transparent colour is matched on the source pixel before any monochrome conversion,
        // so it is given as a source colour.
        if (transparent && (s & 0xFFFFFF) == *transparent) continue;
        // Monochrome to colour: set pixels become the background colour and clear ones the text
        // colour; colour to monochrome: the source DC's background colour becomes white and all
        // others black.
        if (toColor) s = (s & 0xFFFFFF) ? bkPixel : textPixel;
        else if (toMono) s = (s & 0xFFFFFF) == src.bkPixel ? 0xFFFFFF : 0;
        uint32_t p = 0;
        // Pixels where the brush's At reports no pixel are skipped.
        if (UsesPattern(code) && !bp.null && !bp.At(x, y, &p)) continue;
        uint32_t d = drow[x];
        drow[x] = (Rop3(code, p, s, d) & dst.keepMask) | (d & ~dst.keepMask);
      }
    }
  }
}

BOOL StretchBetween(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                    int wSrc, int hSrc, DWORD rop, const COLORREF* transparent) {
  BYTE code = static_cast<BYTE>(rop >> 16);
  // Codes that ignore the source go to PatBlt without looking up the source DC; a transparent blit
  // always reads the source.
  if (!UsesSource(code) && !transparent) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
  auto dst = LookupDC(hdcDest);
  auto sdc = LookupDC(hdcSrc);
  if (!dst || !sdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A zero size in either rectangle succeeds without drawing.
  if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return TRUE;
  Canvas dcv(dst.get());
  // Nothing to draw into (a window without a screen): the source is not read.
  if (dcv.clip.Empty()) return TRUE;
  BlitSource src;
  std::unique_ptr<Canvas> scv;
  // A blit within one DC shares its canvas instead of building a second one.
  if (sdc.get() == dst.get()) {
    src.view = dcv.view;
  } else {
    scv = std::make_unique<Canvas>(sdc.get());
    src.view = scv->view;
  }
  Canvas& sc = scv ? *scv : dcv;
  src.mono = sc.mono;
  src.bkPixel = PixelFromColor(sdc->st.bkColor & 0xFFFFFF);
  // Coordinates are moved by each canvas's offset before normalising, so the mapping is in target
  // pixels.
  Mapping m{xDest + dcv.dx, yDest + dcv.dy, wDest, hDest, xSrc + sc.dx, ySrc + sc.dy, wSrc, hSrc};
  Normalize(m.dx, m.dw, m.flipX);
  Normalize(m.sx, m.sw, m.flipX);
  Normalize(m.dy, m.dh, m.flipY);
  Normalize(m.sy, m.sh, m.flipY);
  uint32_t tp = transparent ? PixelFromColor(*transparent & 0xFFFFFF) : 0;
  // A transparent blit always copies, with the transparent colour compared in pixel form.
  Blit(dcv, m, src, transparent ? SRCCOPY : rop, transparent ? &tp : nullptr);
  return TRUE;
}

// Pixels of a DIB in memory as a blit source; rows come from the scans
// [start, start + lines) that the caller passed.
bool DibSource(HDC hdc, const void* bits, const BITMAPINFO* bmi, UINT usage, UINT start, UINT lines,
               BlitSource* src) {
  auto dc = LookupDC(hdc);
  DibFormat f;
  if (!bits || !DibFormatOf(bmi, usage, dc.get(), &f)) return false;
  // Decodes the whole DIB into copy; rows outside the given scans stay zero, and memory for scan s
  // starts (s - start) strides into bits.
  src->copy.assign(static_cast<size_t>(f.width) * f.height, 0);
  for (int y = 0; y < f.height; ++y) {
    // Scan numbers count from the first row in memory.
    UINT scan = static_cast<UINT>(f.topDown ? y : f.height - 1 - y);
    // With a bottom-up DIB of height 8, view row 0 is scan 7.
    if (scan < start || scan >= start + lines) continue;
    ReadDibRow(f, static_cast<const uint8_t*>(bits) + static_cast<size_t>(scan - start) * f.stride,
               src->copy.data() + static_cast<size_t>(y) * f.width);
  }
  src->view.top = reinterpret_cast<uint8_t*>(src->copy.data());
  src->view.width = f.width;
  src->view.height = f.height;
  src->view.stride = static_cast<ptrdiff_t>(f.width) * 4;
  return true;
}

}  // namespace

std::vector<uint32_t> ReadTarget(Canvas& cv, int x, int y, int w, int h) {
  // Negative sizes give an empty vector; parts outside the canvas read as 0.
  std::vector<uint32_t> out(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
  for (int j = 0; j < h; ++j) {
    if (y + j < 0 || y + j >= cv.view.height) continue;
    const uint32_t* row = cv.view.Row(y + j);
    for (int i = 0; i < w; ++i)
      if (x + i >= 0 && x + i < cv.view.width) out[static_cast<size_t>(j) * w + i] = row[x + i];
  }
  return out;
}

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // Source and destination have the same size, so nothing is stretched.
  return StretchBetween(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, nullptr);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  return StretchBetween(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, nullptr);
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
  // Negative sizes fail here, so TransparentBlt never mirrors.
  if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) return FALSE;
  COLORREF t = crTransparent;
  return StretchBetween(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                        SRCCOPY, &t);
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
  auto dst = LookupDC(hdcDest);
  auto sdc = LookupDC(hdcSrc);
  if (!dst || !sdc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only AC_SRC_OVER is accepted, and negative sizes fail, so nothing is mirrored.
  if (ftn.BlendOp != AC_SRC_OVER || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return TRUE;
  Canvas dcv(dst.get());
  std::unique_ptr<Canvas> scv;
  if (sdc.get() != dst.get()) scv = std::make_unique<Canvas>(sdc.get());
  const Canvas& sc = scv ? *scv : dcv;
  const int sx0 = xoriginSrc + sc.dx, sy0 = yoriginSrc + sc.dy;
  // As on Windows, a source rectangle reaching outside the source fails.
  if (sx0 < 0 || sy0 < 0 || sx0 + wSrc > sc.view.width || sy0 + hSrc > sc.view.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The source is copied before drawing, so blending within one DC reads the original pixels.
  std::vector<uint32_t> source(static_cast<size_t>(wSrc) * hSrc);
  for (int y = 0; y < hSrc; ++y)
    std::memcpy(source.data() + static_cast<size_t>(y) * wSrc, sc.view.Row(sy0 + y) + sx0,
                static_cast<size_t>(wSrc) * 4);
  // With AC_SRC_ALPHA each source pixel's top byte is scaled by the constant; otherwise the
  // constant alone is the blend alpha.
  const bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
  const uint32_t constant = ftn.SourceConstantAlpha;
  const RECT target{xoriginDest + dcv.dx, yoriginDest + dcv.dy, xoriginDest + dcv.dx + wDest,
                    yoriginDest + dcv.dy + hDest};
  for (const RECT& c : dcv.clip.rects) {
    RECT r;
    if (!IntersectRect(&r, &target, &c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      // Nearest source row at the centre of each destination row, by the same rule as Blit.
      const int sy = static_cast<int>((static_cast<int64_t>(2 * (y - target.top) + 1) * hSrc) / (2 * hDest));
      const uint32_t* srow = source.data() + static_cast<size_t>(sy) * wSrc;
      uint32_t* drow = dcv.view.Row(y);
      for (int x = r.left; x < r.right; ++x) {
        const int sx = static_cast<int>((static_cast<int64_t>(2 * (x - target.left) + 1) * wSrc) / (2 * wDest));
        const uint32_t s = srow[sx], d = drow[x];
        // The source's colour, already multiplied by its own alpha, scaled by the
        // constant; the destination keeps what the blended alpha leaves of it.
        const uint32_t a = perPixel ? ((s >> 24) * constant + 127) / 255 : constant;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const uint32_t sc8 = (s >> shift) & 0xFF, dc8 = (d >> shift) & 0xFF;
          // Every byte, alpha included, uses the same sum clamped to 255. With constant 255, a
          // source alpha of 128 gives a = 128, and a channel of 100 over 200 gives 100 + 100 =
          // 200.
          const uint32_t v = (sc8 * constant + 127) / 255 + (dc8 * (255 - a) + 127) / 255;
          out |= std::min<uint32_t>(v, 255) << shift;
        }
        drow[x] = (out & dcv.keepMask) | (d & ~dcv.keepMask);
      }
    }
  }
  return TRUE;
}

// As on Windows, ySrc of a bottom-up DIB counts from the bottom row.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  auto dc = LookupDC(hdc);
  BlitSource src;
  // The whole DIB is decoded, as scans 0 up to 0x7FFFFFFF.
  if (!dc || !lpbmi || !DibSource(hdc, lpBits, lpbmi, iUsage, 0, 0x7FFFFFFF, &src)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool topDown = lpbmi->bmiHeader.biHeight < 0;
  // Turns a bottom-up ySrc into a row from the top: height 100, ySrc 10 and SrcHeight 20 give top
  // 70.
  int top = topDown ? ySrc : src.view.height - ySrc - SrcHeight;
  if (DestWidth == 0 || DestHeight == 0 || SrcWidth == 0 || SrcHeight == 0) return 0;
  Canvas cv(dc.get());
  // Source coordinates are DIB pixels and get no canvas offset.
  Mapping m{xDest + cv.dx, yDest + cv.dy, DestWidth, DestHeight, xSrc, top, SrcWidth, SrcHeight};
  Normalize(m.dx, m.dw, m.flipX);
  Normalize(m.sx, m.sw, m.flipX);
  Normalize(m.dy, m.dh, m.flipY);
  Normalize(m.sy, m.sh, m.flipY);
  Blit(cv, m, src, rop, nullptr);
  // The absolute source height is returned after the blit.
  return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  auto dc = LookupDC(hdc);
  BlitSource src;
  if (!dc || !lpbmi || !DibSource(hdc, lpvBits, lpbmi, ColorUse, StartScan, cLines, &src)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool topDown = lpbmi->bmiHeader.biHeight < 0;
  // The same bottom-up conversion as StretchDIBits, using h rows.
  int top = topDown ? ySrc : src.view.height - ySrc - static_cast<int>(h);
  Canvas cv(dc.get());
  Mapping m{xDest + cv.dx, yDest + cv.dy, static_cast<int>(w), static_cast<int>(h),
            xSrc, top, static_cast<int>(w), static_cast<int>(h)};
  // A width or height that is not positive as an int draws nothing and returns 0.
  if (m.dw <= 0 || m.dh <= 0) return 0;
  Blit(cv, m, src, SRCCOPY, nullptr);
  // Returns cLines as passed, however many rows were drawn.
  return static_cast<int>(cLines);
}
