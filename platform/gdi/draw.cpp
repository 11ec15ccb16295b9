// Pixel drawing: raster operations, brushes, rectangles, pixels, lines and
// shapes. All integer and pixel-exact; right and bottom edges are excluded.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi_private.h"

namespace bfwin::gdi {

// Applies a ternary raster code bitwise across whole words. The switch cases are shortcuts that
// match the general loop. For example, 0xF0 sets bits 4–7, and every such i has i & 4 set, so the
// loop yields p.
uint32_t Rop3(BYTE rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    default: break;
  }
  // Bit i of the code is the result for pattern, source and destination
  // bits (i >> 2, i >> 1, i) & 1.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// rop2 − 1 is a 4-bit truth table, where bit i gives the result for pen bit (i>>1)&1 and
// destination bit i&1. R2_BLACK gives table 0, so every result is 0; R2_WHITE gives 15, so every
// result is all ones.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t d) {
  if (rop2 == R2_COPYPEN) return pen;
  int table = rop2 - 1;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i)
    if (table & (1 << i)) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
  return r;
}

namespace {

// 8 x 8 hatch tiles, one byte a row, bit 7 the leftmost pixel.
const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// Returns a non-negative remainder so tiles repeat to the left of and above the origin. For
// example, Mod(−3, 8) is 5.
int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// Resolves a brush to pixels once per drawing call. A null brush, BS_NULL or an unknown style
// gives a null paint. The brush origin sits at the DC's place on the target, so viewport and
// window origins do not shift it.
BrushPaint PrepareBrush(const Canvas& cv, const Brush* br) {
  BrushPaint bp;
  if (!br || br->lb.lbStyle == BS_NULL) return bp;
  bp.null = false;
  bp.brush = br;
  bp.orgX = cv.devDx + cv.dc->st.brushOrg.x;
  bp.orgY = cv.devDy + cv.dc->st.brushOrg.y;
  switch (br->lb.lbStyle) {
    case BS_SOLID:
      bp.color = cv.Pixel(br->lb.lbColor);
      break;
    case BS_HATCHED:
      bp.solid = false;
      bp.fore = cv.Pixel(br->lb.lbColor);
      bp.back = cv.Pixel(cv.dc->st.bkColor);
      // In transparent mode the hatch gaps are left undrawn, because At returns false for them.
      bp.opaqueHatch = cv.dc->st.bkMode == OPAQUE;
      break;
    case BS_PATTERN:
      bp.solid = false;
      // A monochrome tile's black takes the text colour, white the background.
      bp.fore = cv.Pixel(cv.dc->st.textColor);
      bp.back = cv.Pixel(cv.dc->st.bkColor);
      break;
    default:
      bp.null = true;
      break;
  }
  return bp;
}

// Gives the pixel for target (x, y), measured from the brush origin. Returns whether that pixel
// should be painted at all.
bool BrushPaint::At(int x, int y, uint32_t* out) const {
  if (solid) {
    *out = color;
    return true;
  }
  if (brush->lb.lbStyle == BS_HATCHED) {
    int hx = Mod(x - orgX, 8), hy = Mod(y - orgY, 8);
    bool on = kHatch[brush->lb.lbHatch % 6][hy] & (0x80 >> hx);
    if (on) {
      *out = fore;
      return true;
    }
    *out = back;
    return opaqueHatch;
  }
  // A pattern with no size paints black.
  if (brush->patWidth <= 0 || brush->patHeight <= 0) {
    *out = 0;
    return true;
  }
  uint32_t p = brush->pattern[static_cast<size_t>(Mod(y - orgY, brush->patHeight)) * brush->patWidth +
                              Mod(x - orgX, brush->patWidth)];
  *out = brush->patMono ? ((p & 0xFFFFFF) ? back : fore) : (p & 0xFFFFFF);
  return true;
}

// rc is in target pixels and is cut against each clip rectangle. With no pattern, a code runs only
// if its high nibble (pattern 1) equals its low nibble (pattern 0), since then the result does not
// depend on the pattern. So 0x55 runs, while 0xF0 is skipped.
void FillTargetRect(Canvas& cv, const RECT& rc, const BrushPaint& bp, BYTE rop3) {
  if (bp.null && ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F)) return;  // a pattern rop with no pattern
  for (const RECT& c : cv.clip.rects) {
    RECT r;
    if (!IntersectRect(&r, &rc, &c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = cv.view.Row(y);
      // A solid pattern copy fills whole pixels, top byte included, without going through
      // keepMask.
      if (bp.solid && rop3 == 0xF0) {
        std::fill(row + r.left, row + r.right, bp.color);
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = 0;
        // When At returns false, such as in a transparent hatch gap, the pixel is left as it was.
        if (!bp.null && !bp.At(x, y, &p)) continue;
        uint32_t d = row[x];
        // Bits inside keepMask come from the result; the rest keep the destination's value.
        row[x] = (Rop3(rop3, p, 0, d) & cv.keepMask) | (d & ~cv.keepMask);
      }
    }
  }
}

// rgn must already be in target pixels. Each of its rectangles is still cut by the clip.
void FillTargetRgn(Canvas& cv, const Rgn& rgn, const BrushPaint& bp, BYTE rop3) {
  for (const RECT& r : rgn.rects) FillTargetRect(cv, r, bp, rop3);
}

// Builds a solid paint from a ready pixel, so no COLORREF conversion is done.
void FillSolid(Canvas& cv, const RECT& rc, uint32_t pixel) {
  BrushPaint bp;
  bp.null = false;
  bp.color = pixel;
  FillTargetRect(cv, rc, bp);
}

namespace {

// Values from 1 to COLOR_GRADIENTINACTIVECAPTION+1 are treated as colour indexes, not handles. For
// example, (HBRUSH)(COLOR_WINDOW+1) gives the COLOR_WINDOW brush.
HBRUSH ResolveBrush(HBRUSH hbr) {
  // As on Windows, a system colour index + 1 stands for that colour's brush.
  auto v = reinterpret_cast<UINT_PTR>(hbr);
  if (v > 0 && v <= COLOR_GRADIENTINACTIVECAPTION + 1) return GetSysColorBrush(static_cast<int>(v - 1));
  return hbr;
}

RECT Normalized(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// One pixel through the clip with the pen's mix mode.
struct PenPlot {
  Canvas& cv;
  uint32_t color;
  int rop2;
  int width = 1;
  // Checks the view bounds first, then the clip. A single clip rectangle is tested directly to
  // skip Contains.
  void Pixel(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= cv.view.width || y >= cv.view.height) return;
    if (cv.clip.rects.size() == 1) {
      const RECT& r = cv.clip.rects[0];
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
    } else if (!cv.clip.Contains(x, y)) {
      return;
    }
    uint32_t& d = cv.view.Row(y)[x];
    d = (Rop2(rop2, c, d) & cv.keepMask) | (d & ~cv.keepMask);
  }
  // Draws a width×width square around the point: width 3 covers offsets −1..1, and width 4 covers
  // −2..1.
  void Dot(int x, int y, uint32_t c) {
    if (width <= 1) {
      Pixel(x, y, c);
      return;
    }
    int lo = -(width / 2);
    for (int j = lo; j < lo + width; ++j)
      for (int i = lo; i < lo + width; ++i) Pixel(x + i, y + j, c);
  }
};

// Dash patterns of cosmetic pens, in pixels on and off.
const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

// A new Styler per line restarts the dash pattern at each line's start. Even entries are drawn and
// odd entries are gaps; unlisted styles draw every pixel.
struct Styler {
  const int* seg = nullptr;
  int count = 0;
  int pos = 0;
  explicit Styler(UINT style) {
    switch (style & PS_STYLE_MASK) {
      case PS_DASH: seg = kDash, count = 2; break;
      case PS_DOT: seg = kDot, count = 2; break;
      case PS_DASHDOT: seg = kDashDot, count = 4; break;
      case PS_DASHDOTDOT: seg = kDashDotDot, count = 6; break;
      default: break;
    }
  }
  // TRUE when the next pixel is drawn with the pen, FALSE for a gap.
  bool Next() {
    if (!seg) return true;
    int period = 0;
    for (int i = 0; i < count; ++i) period += seg[i];
    // For dashes the period is 24, so positions 0–17 are drawn and 18–23 are gaps.
    int p = pos++ % period;
    for (int i = 0; i < count; ++i) {
      if (p < seg[i]) return (i & 1) == 0;
      p -= seg[i];
    }
    return true;
  }
};

// Bresenham from (x0, y0) towards (x1, y1); the end point itself is left
// out unless `last` is set, as Windows does for cosmetic pens.
template <class F>
void Bresenham(int x0, int y0, int x1, int y1, bool last, F plot) {
  // Steps along the major axis and moves the minor axis when the error runs out. From (0,0) to
  // (4,2) it plots (0,0), (1,0), (2,1) and (3,1).
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int x = x0, y = y0;
  bool xMajor = dx >= dy;
  int steps = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
  int& major = xMajor ? x : y;
  int& minor = xMajor ? y : x;
  int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
  // Starting at half the step count rounds the minor axis at the middle of each run.
  int err = steps / 2;
  for (int i = 0; i < steps; ++i) {
    plot(x, y);
    err -= minorDelta;
    if (err < 0) {
      minor += minorStep;
      err += steps;
    }
    major += majorStep;
  }
  // A zero-length line plots nothing unless last is set.
  if (last) plot(x1, y1);
}

// The endpoints are logical and are shifted by dx/dy. Pens wider than 1 are drawn solid and
// include their end point. In opaque mode, dash gaps get the background colour.
void PenLine(Canvas& cv, const Pen* pen, int x0, int y0, int x1, int y1) {
  if (!pen || (pen->lp.lopnStyle & PS_STYLE_MASK) == PS_NULL) return;
  PenPlot pp{cv, cv.Pixel(pen->lp.lopnColor), cv.dc->st.rop2, static_cast<int>(pen->lp.lopnWidth.x)};
  bool opaque = cv.dc->st.bkMode == OPAQUE;
  uint32_t bk = cv.Pixel(cv.dc->st.bkColor);
  Styler style(pp.width > 1 ? PS_SOLID : pen->lp.lopnStyle);
  Bresenham(x0 + cv.dx, y0 + cv.dy, x1 + cv.dx, y1 + cv.dy, pp.width > 1, [&](int x, int y) {
    if (style.Next()) pp.Dot(x, y, pp.color);
    else if (opaque) pp.Pixel(x, y, bk);
  });
}

}  // namespace

// ToTarget maps the logical rectangle to target pixels. The brush is resolved against the same
// Canvas.
BOOL FillLogicalRect(HDC hdc, const RECT& rc, HBRUSH hbr) {
  auto dc = LookupDC(hdc);
  auto br = LookupBrush(ResolveBrush(hbr));
  if (!dc || !br) return FALSE;
  Canvas cv(dc.get());
  FillTargetRect(cv, cv.ToTarget(rc), PrepareBrush(cv, br.get()));
  return TRUE;
}

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc) return FALSE;
  return FillLogicalRect(hDC, *lprc, hbr);
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc) return FALSE;
  RECT r = *lprc;
  // An empty or inverted rectangle draws nothing but still succeeds.
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // Top and bottom strips span the full width, and the sides fit between them so no corner is
  // painted twice. Drawing stops at the first failure.
  return FillLogicalRect(hDC, RECT{r.left, r.top, r.right, r.top + 1}, hbr) &&
         FillLogicalRect(hDC, RECT{r.left, r.bottom - 1, r.right, r.bottom}, hbr) &&
         FillLogicalRect(hDC, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, hbr) &&
         FillLogicalRect(hDC, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, hbr);
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  // DSTINVERT has equal nibbles, so it runs whatever brush is selected. Negative extents are
  // normalized by PatBlt.
  return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  auto dc = LookupDC(hDC);
  if (!dc || !lprc) return FALSE;
  RECT r = *lprc;
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  Canvas cv(dc.get());
  RECT t = cv.ToTarget(r);
  // Every other pixel of the border is inverted, counted from the corner.
  auto invert = [&](int x, int y) {
    // A pixel is inverted when its offset sum from the corner is even, so the corner is inverted
    // and its neighbours are skipped. The top byte survives only where keepMask allows.
    if ((x - t.left + y - t.top) & 1) return;
    if (x < 0 || y < 0 || x >= cv.view.width || y >= cv.view.height || !cv.clip.Contains(x, y)) return;
    uint32_t& d = cv.view.Row(y)[x];
    d = (~d & 0xFFFFFF) | (d & 0xFF000000 & cv.keepMask);
  };
  for (int x = t.left; x < t.right; ++x) {
    invert(x, t.top);
    // In a one-row rectangle the bottom edge is the top edge. Skipping it keeps those pixels from
    // being inverted twice and so restored.
    if (t.bottom - 1 > t.top) invert(x, t.bottom - 1);
  }
  for (int y = t.top + 1; y < t.bottom - 1; ++y) {
    invert(t.left, y);
    if (t.right - 1 > t.left) invert(t.right - 1, y);
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  BYTE code = static_cast<BYTE>(rop >> 16);
  // Compares each bit whose source is 0 with the bit two places above it, where the source is 1.
  // For 0xF0: 0xF0>>2 = 0x3C, XOR gives 0xCC, and &0x33 gives 0, so it is accepted. For 0xCC the
  // result is 0x33, so it is refused.
  if (((code >> 2) ^ code) & 0x33) {  // the source takes part: not a PatBlt
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Canvas cv(dc.get());
  // Negative extents are normalized, so x = 10 with w = −4 fills 6..10.
  FillTargetRect(cv, cv.ToTarget(Normalized(x, y, x + w, y + h)), PrepareBrush(cv, dc->st.brush.get()), code);
  return TRUE;
}

// The clip check stands in for a bounds check. The raw pixel is stored without rop2 or keepMask.
// The colour returned is what was stored, which is thresholded on a monochrome target.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  Canvas cv(dc.get());
  int tx = x + cv.dx, ty = y + cv.dy;
  if (!cv.clip.Contains(tx, ty)) return CLR_INVALID;
  uint32_t p = cv.Pixel(color);
  cv.view.Row(ty)[tx] = p;
  return ColorFromPixel(p);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Returns CLR_INVALID outside the clip. The top byte is masked off before conversion.
COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  Canvas cv(dc.get());
  int tx = x + cv.dx, ty = y + cv.dy;
  if (!cv.clip.Contains(tx, ty)) return CLR_INVALID;
  return ColorFromPixel(cv.view.Row(ty)[tx] & 0xFFFFFF);
}

// Only moves the current position, in logical units; nothing is drawn.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->st.cur;
  dc->st.cur = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
  auto dc = LookupDC(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->st.cur;
  return TRUE;
}

// The current position moves even when no line is drawn because of a null pen.
BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  Canvas cv(dc.get());
  PenLine(cv, dc->st.pen.get(), dc->st.cur.x, dc->st.cur.y, x, y);
  dc->st.cur = POINT{x, y};
  return TRUE;
}

// The current position is neither used nor changed. With a cosmetic pen each segment leaves out
// its end, so shared points are drawn once.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  auto dc = LookupDC(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  Canvas cv(dc.get());
  for (int i = 1; i < cpt; ++i) PenLine(cv, dc->st.pen.get(), apt[i - 1].x, apt[i - 1].y, apt[i].x, apt[i].y);
  return TRUE;
}

// The outline runs on right−1 and bottom−1 so the shape stays inside the half-open box. For
// (0,0,10,5) the fill covers x 1..8 and y 1..3, and the outline sits on x 0 and 9.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  RECT r = Normalized(left, top, right, bottom);
  Canvas cv(dc.get());
  const Pen* pen = dc->st.pen.get();
  bool noPen = !pen || (pen->lp.lopnStyle & PS_STYLE_MASK) == PS_NULL;
  // With no pen the filled area is one pixel narrower and shorter, as on Windows.
  RECT inside = noPen ? RECT{r.left, r.top, r.right - 1, r.bottom - 1}
                      : RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (inside.left < inside.right && inside.top < inside.bottom)
    FillTargetRect(cv, cv.ToTarget(inside), PrepareBrush(cv, dc->st.brush.get()));
  if (noPen || r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  PenLine(cv, pen, l, t, rr, t);
  PenLine(cv, pen, rr, t, rr, b);
  PenLine(cv, pen, rr, b, l, b);
  PenLine(cv, pen, l, b, l, t);
  // For a one-pixel box, all four edges have zero length and plot nothing, so this draws the pixel
  // at (rr, b).
  if (l == rr || t == b) PenLine(cv, pen, rr, b, rr + 1, b);
  return TRUE;
}

// Fills row by row with spans of the inscribed ellipse. Boxes narrower or shorter than 2 draw
// nothing. The outline is filled as solid spans of the pen colour instead of going through
// PenLine.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  RECT r = Normalized(left, top, right, bottom);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w < 2 || h < 2) return TRUE;
  Canvas cv(dc.get());
  BrushPaint bp = PrepareBrush(cv, dc->st.brush.get());
  const Pen* pen = dc->st.pen.get();
  bool noPen = !pen || (pen->lp.lopnStyle & PS_STYLE_MASK) == PS_NULL;
  uint32_t penPixel = pen ? cv.Pixel(pen->lp.lopnColor) : 0;
  // Half-open span of the ellipse inscribed in the box on row y (box-relative).
  auto span = [](int y, int bw, int bh, int* x0, int* x1) {
    // Samples at the centre of the row. For a 10×10 box at y = 0: cy = −4.5, t = 0.19, half ≈
    // 2.18, so x0 = 3 and x1 = 7.
    double a = bw / 2.0, b = bh / 2.0, cy = y + 0.5 - b;
    double t = 1.0 - (cy * cy) / (b * b);
    if (t <= 0) return false;
    double half = a * std::sqrt(t);
    *x0 = static_cast<int>(std::lround(a - half));
    *x1 = static_cast<int>(std::lround(a + half));
    return *x1 > *x0;
  };
  // Without a pen the box is one pixel narrower and shorter, as in Rectangle.
  int bw = noPen ? w - 1 : w, bh = noPen ? h - 1 : h;
  for (int y = 0; y < bh; ++y) {
    int x0, x1;
    if (!span(y, bw, bh, &x0, &x1)) continue;
    int i0 = x1, i1 = x1;
    // The interior is the part of the row that also lies inside the rows above and below. The
    // outline therefore covers every step of the curve, and the first and last rows are all
    // outline.
    if (!noPen && y > 0 && y < bh - 1) {
      int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
      bool above = span(y - 1, bw, bh, &a0, &a1), below = span(y + 1, bw, bh, &b0, &b1);
      if (above && below) {
        i0 = std::max({x0 + 1, a0, b0});
        i1 = std::min({x1 - 1, a1, b1});
        // If that leaves nothing, the whole row is outline: i0 = i1 = x1, so the pen span runs
        // from x0 to x1.
        if (i1 < i0) i0 = i1 = x1;
      }
    }
    int ty = r.top + y + cv.dy, tx = r.left + cv.dx;
    if (noPen) {
      FillTargetRect(cv, RECT{tx + x0, ty, tx + x1, ty + 1}, bp);
      continue;
    }
    FillTargetRect(cv, RECT{tx + i0, ty, tx + i1, ty + 1}, bp);
    BrushPaint pp;
    pp.null = false;
    pp.color = penPixel;
    FillTargetRect(cv, RECT{tx + x0, ty, tx + i0, ty + 1}, pp);
    FillTargetRect(cv, RECT{tx + i1, ty, tx + x1, ty + 1}, pp);
  }
  return TRUE;
}

// The fill scans pixel centres row by row, then the outline is drawn with a closing edge from the
// last point back to the first.
BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  auto dc = LookupDC(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  Canvas cv(dc.get());
  BrushPaint bp = PrepareBrush(cv, dc->st.brush.get());
  if (!bp.null) {
    int minY = apt[0].y, maxY = apt[0].y;
    for (int i = 1; i < cpt; ++i) {
      minY = std::min<int>(minY, apt[i].y);
      maxY = std::max<int>(maxY, apt[i].y);
    }
    // The pixels whose centres lie inside: an odd number of edges to their
    // left (alternate), or edges that do not cancel by direction (winding).
    const bool winding = dc->st.polyFillMode == WINDING;
    struct Crossing {
      double x;
      int dir;
      bool operator<(const Crossing& o) const { return x < o.x; }
    };
    std::vector<Crossing> xs;
    for (int y = minY; y < maxY; ++y) {
      double cy = y + 0.5;
      xs.clear();
      for (int i = 0; i < cpt; ++i) {
        const POINT& a = apt[i];
        const POINT& b = apt[(i + 1) % cpt];
        // An edge counts when its lower end is at or below the centre and its upper end is above
        // it. This keeps a shared vertex from counting twice, and horizontal edges never count.
        if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
          xs.push_back({a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y), b.y > a.y ? 1 : -1});
      }
      std::sort(xs.begin(), xs.end());
      int count = 0;
      for (size_t k = 0; k + 1 < xs.size(); ++k) {
        count += winding ? xs[k].dir : 1;
        if (winding ? count == 0 : count % 2 == 0) continue;
        // A pixel is filled when its centre x + 0.5 lies at or past the crossing, which is ceil(x
        // − 0.5). A crossing at 2.5 starts at pixel 2, and one at 2.6 starts at pixel 3.
        int x0 = static_cast<int>(std::ceil(xs[k].x - 0.5)), x1 = static_cast<int>(std::ceil(xs[k + 1].x - 0.5));
        if (x1 > x0) FillTargetRect(cv, RECT{x0 + cv.dx, y + cv.dy, x1 + cv.dx, y + 1 + cv.dy}, bp);
      }
    }
  }
  for (int i = 0; i < cpt; ++i) {
    const POINT& a = apt[i];
    const POINT& b = apt[(i + 1) % cpt];
    PenLine(cv, dc->st.pen.get(), a.x, a.y, b.x, b.y);
  }
  return TRUE;
}

// The region is logical and is shifted by dx/dy. An explicit hbr overrides useBrush, and an hbr
// that cannot be looked up fails the call.
static BOOL FillRgnWith(HDC hdc, HRGN hrgn, const Brush* useBrush, HBRUSH hbr, BYTE rop) {
  auto dc = LookupDC(hdc);
  auto rgn = LookupRegion(hrgn);
  KRef<Brush> br = hbr ? LookupBrush(ResolveBrush(hbr)) : KRef<Brush>();
  if (!dc || !rgn || (hbr && !br)) return FALSE;
  Canvas cv(dc.get());
  Rgn r = rgn->rgn;
  r.Offset(cv.dx, cv.dy);
  FillTargetRgn(cv, r, PrepareBrush(cv, br ? br.get() : useBrush), rop);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  if (!hbr) return FALSE;
  return FillRgnWith(hdc, hrgn, nullptr, hbr, 0xF0);
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  return FillRgnWith(hdc, hrgn, dc->st.brush.get(), nullptr, 0xF0);
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
  BrushPaint none;
  auto dc = LookupDC(hdc);
  auto rgn = LookupRegion(hrgn);
  if (!dc || !rgn) return FALSE;
  Canvas cv(dc.get());
  Rgn r = rgn->rgn;
  r.Offset(cv.dx, cv.dy);
  // A null paint is allowed here because 0x55 has equal nibbles. Every pixel in the region is
  // inverted wherever keepMask allows.
  FillTargetRgn(cv, r, none, 0x55);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  auto rgn = LookupRegion(hrgn);
  if (!rgn || w < 1 || h < 1) return FALSE;
  // The frame is what the region loses when shrunk by w and h.
  Rgn inner = rgn->rgn;
  // A pixel stays inner only if it is inside the region at w to either side and h above and below.
  // For a 10×10 square with w = h = 2, inner is (2,2,8,8) and the frame is the 2-pixel ring.
  for (auto [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
    Rgn moved = rgn->rgn;
    moved.Offset(dx, dy);
    inner = Rgn::Combine(inner, moved, RGN_AND);
  }
  // FillRgn takes a handle, so the frame goes into a temporary region that is deleted after the
  // fill.
  HRGN frame = CreateRectRgn(0, 0, 0, 0);
  LookupRegion(frame)->rgn = Rgn::Combine(rgn->rgn, inner, RGN_DIFF);
  BOOL ok = FillRgn(hdc, frame, hbr);
  DeleteObject(frame);
  return ok;
}
