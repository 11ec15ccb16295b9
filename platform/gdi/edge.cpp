// 3-D edges and frame controls in the classic Windows look.
#include <algorithm>

#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

// Takes a rectangle in DC coordinates with exclusive right and bottom and moves it onto the target
// by the canvas offset; an empty or inverted rectangle draws nothing. `sysColor` is a COLOR_
// index, resolved through GetSysColor and then cv.Pixel.
void Fill(Canvas& cv, int l, int t, int r, int b, int sysColor) {
  if (l >= r || t >= b) return;
  FillSolid(cv, RECT{l + cv.dx, t + cv.dy, r + cv.dx, b + cv.dy}, cv.Pixel(GetSysColor(sysColor)));
}

// One 1-pixel border: the top and left lines stop one pixel short, so the
// bottom-right colour owns the top-right and bottom-left corners.
void Border(Canvas& cv, RECT& rc, UINT flags, int tl, int br) {
  if (flags & BF_TOP) Fill(cv, rc.left, rc.top, rc.right - 1, rc.top + 1, tl);
  if (flags & BF_LEFT) Fill(cv, rc.left, rc.top, rc.left + 1, rc.bottom - 1, tl);
  if (flags & BF_RIGHT) Fill(cv, rc.right - 1, rc.top, rc.right, rc.bottom, br);
  if (flags & BF_BOTTOM) Fill(cv, rc.left, rc.bottom - 1, rc.right, rc.bottom, br);
  // All four lines are drawn before rc shrinks, so every line sits on the same outer rectangle;
  // shrinking between them would pull later lines inward.
  if (flags & BF_TOP) ++rc.top;
  if (flags & BF_LEFT) ++rc.left;
  if (flags & BF_RIGHT) --rc.right;
  if (flags & BF_BOTTOM) --rc.bottom;
}

// Draws the outer ring, then the inner ring inside it, then the middle. `rc` comes back shrunk by
// each drawn ring, which is what BF_ADJUST and DFCS_ADJUSTRECT copy out.
void Edge(Canvas& cv, RECT& rc, UINT edge, UINT flags) {
  bool flat = flags & BF_FLAT, mono = flags & BF_MONO, soft = flags & BF_SOFT;
  if (edge & BDR_OUTER) {
    int tl, br;
    // BF_MONO takes precedence over BF_FLAT, and both take precedence over the raised or sunken
    // colours. BF_SOFT only changes the top-left colour of a raised ring.
    if (mono) tl = br = COLOR_WINDOWFRAME;
    else if (flat) tl = br = COLOR_3DSHADOW;
    else if (edge & BDR_RAISEDOUTER) tl = soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, br = COLOR_3DDKSHADOW;
    else tl = COLOR_3DSHADOW, br = COLOR_3DHILIGHT;
    Border(cv, rc, flags, tl, br);
  }
  if (edge & BDR_INNER) {
    int tl, br;
    if (mono) tl = br = COLOR_WINDOW;
    else if (flat) tl = br = COLOR_3DFACE;
    else if (edge & BDR_RAISEDINNER) tl = soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, br = COLOR_3DSHADOW;
    else tl = COLOR_3DDKSHADOW, br = COLOR_3DLIGHT;
    Border(cv, rc, flags, tl, br);
  }
  // This uses the rectangle already shrunk by both rings, so the middle fill never covers a
  // border.
  if (flags & BF_MIDDLE) Fill(cv, rc.left, rc.top, rc.right, rc.bottom, mono ? COLOR_WINDOW : COLOR_3DFACE);
}

// Pixel pictures: 'X' marks a pixel.
void Picture(Canvas& cv, int x, int y, const char* const* rows, int n, uint32_t color) {
  // `rows` holds n NUL-terminated strings, and a row may be shorter than the others. Each 'X'
  // becomes one 1x1 FillSolid; any other character is skipped.
  for (int j = 0; j < n; ++j)
    for (int i = 0; rows[j][i]; ++i) {
      if (rows[j][i] != 'X') continue;
      RECT px{x + i + cv.dx, y + j + cv.dy, x + i + 1 + cv.dx, y + j + 1 + cv.dy};
      FillSolid(cv, px, color);
    }
}

// A 7x7 check mark, shared by check boxes and the menu check glyph.
const char* const kCheck[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

// A 12x12 outer ring; kRadioInner lies one pixel inside it.
const char* const kRadioOuter[] = {
    "....XXXX....", "..XX....XX..", ".X........X.", ".X........X.", "X..........X", "X..........X",
    "X..........X", "X..........X", ".X........X.", ".X........X.", "..XX....XX..", "....XXXX....",
};
const char* const kRadioInner[] = {
    "............", "....XXXX....", "..XX....XX..", "..X......X..", ".X........X.", ".X........X.",
    ".X........X.", ".X........X.", "..X......X..", "..XX....XX..", "....XXXX....", "............",
};
// A 4x4 dot, drawn at offset (4,4) so that it is centred in the 12x12 button.
const char* const kRadioDot[] = {".XX.", "XXXX", "XXXX", ".XX."};

// Part of a 12 x 12 picture: the upper-left half or the lower-right half.
void RadioRing(Canvas& cv, int x, int y, const char* const* rows, uint32_t tl, uint32_t br) {
  // Rows must be at least 12 characters long. The split is on the anti-diagonal: a pixel at (0,4)
  // has i+j = 4 and gets tl, while (4,7) has i+j = 11 and gets br.
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i) {
      if (rows[j][i] != 'X') continue;
      RECT px{x + i + cv.dx, y + j + cv.dy, x + i + 1 + cv.dx, y + j + 1 + cv.dy};
      FillSolid(cv, px, i + j < 11 ? tl : br);
    }
}

RECT Square(const RECT& rc, int size) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // If the rectangle is smaller than `size`, the offsets go negative and the square overhangs it.
  // For an odd leftover, integer division puts the extra pixel on the right or bottom.
  int l = rc.left + (w - size) / 2, t = rc.top + (h - size) / 2;
  return RECT{l, t, l + size, t + size};
}

void CheckBox(Canvas& cv, const RECT& rc, UINT state) {
  int size = std::min(rc.right - rc.left, rc.bottom - rc.top);
  RECT box = Square(rc, size);
  bool inactive = state & DFCS_INACTIVE;
  RECT in = box;
  // The flat or mono case uses a single shadow ring. Otherwise EDGE_SUNKEN draws two rings. Either
  // way `in` shrinks to the well.
  if (state & (DFCS_FLAT | DFCS_MONO)) Edge(cv, in, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  else Edge(cv, in, EDGE_SUNKEN, BF_RECT);
  Fill(cv, in.left, in.top, in.right, in.bottom, (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_3DFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED) {
    // The check is centred in the well. For example, a well 9 pixels wide puts it at in.left + 1.
    int ox = in.left + (in.right - in.left - 7) / 2, oy = in.top + (in.bottom - in.top - 7) / 2;
    Picture(cv, ox, oy, kCheck, 7, cv.Pixel(GetSysColor(inactive ? COLOR_3DSHADOW : COLOR_WINDOWTEXT)));
  }
}

void RadioButton(Canvas& cv, const RECT& rc, UINT state) {
  RECT box = Square(rc, 12);
  int x = box.left, y = box.top;
  bool inactive = state & DFCS_INACTIVE;
  // The well colour matches CheckBox: a pushed or inactive button gets the 3-D face colour instead
  // of the window colour.
  uint32_t face = cv.Pixel(GetSysColor((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_3DFACE : COLOR_WINDOW));
  // The inside: the rows between the inner ring's ends.
  for (int j = 1; j < 11; ++j) {
    const char* row = kRadioInner[j];
    int first = -1, last = -1;
    for (int i = 0; i < 12; ++i)
      if (row[i] == 'X') {
        if (first < 0) first = i;
        last = i;
      }
    // The span runs strictly between the ring's first and last pixels. In row 3, "..X......X.."
    // fills columns 3 to 8. A row with no gap is skipped. Ring pixels inside a span, as in row 1,
    // are covered by the rings drawn afterwards.
    if (first >= 0 && last > first + 1)
      FillSolid(cv, RECT{x + first + 1 + cv.dx, y + j + cv.dy, x + last + cv.dx, y + j + 1 + cv.dy}, face);
  }
  // The rings must come after the inside fill. Their colours copy the two rings that Edge draws
  // for EDGE_SUNKEN.
  RadioRing(cv, x, y, kRadioOuter, cv.Pixel(GetSysColor(COLOR_3DSHADOW)), cv.Pixel(GetSysColor(COLOR_3DHILIGHT)));
  RadioRing(cv, x, y, kRadioInner, cv.Pixel(GetSysColor(COLOR_3DDKSHADOW)), cv.Pixel(GetSysColor(COLOR_3DLIGHT)));
  if (state & DFCS_CHECKED)
    Picture(cv, x + 4, y + 4, kRadioDot, 4, cv.Pixel(GetSysColor(inactive ? COLOR_3DSHADOW : COLOR_WINDOWTEXT)));
}

// A filled triangle pointing up, down, left or right, centred in rc.
void Arrow(Canvas& cv, const RECT& rc, int dir, uint32_t color, int shift) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // For a 16x16 rectangle: half = 3 and cx = left + 7. The up arrow then has 4 rows, widening from
  // 1 to 7 pixels, and starts at cy - 1.
  int half = std::max(1, (std::min(w, h) - 2) / 4);
  // `shift` moves the arrow one pixel down and right. That is used for a pressed look and for the
  // highlight copy of an inactive arrow.
  int cx = rc.left + (w - 1) / 2 + shift, cy = rc.top + (h - 1) / 2 + shift;
  for (int k = 0; k <= half; ++k) {
    RECT r;
    switch (dir) {
      case DFCS_SCROLLUP: r = RECT{cx - k, cy - half / 2 + k, cx + k + 1, cy - half / 2 + k + 1}; break;
      case DFCS_SCROLLDOWN: r = RECT{cx - (half - k), cy - half / 2 + k, cx + (half - k) + 1, cy - half / 2 + k + 1}; break;
      case DFCS_SCROLLLEFT: r = RECT{cx - half / 2 + k, cy - k, cx - half / 2 + k + 1, cy + k + 1}; break;
      // The right-pointing arrow, and also any unmatched direction value.
      default: r = RECT{cx - half / 2 + k, cy - (half - k), cx - half / 2 + k + 1, cy + (half - k) + 1}; break;
    }
    FillSolid(cv, RECT{r.left + cv.dx, r.top + cv.dy, r.right + cv.dx, r.bottom + cv.dy}, color);
  }
}

// `rc` shrinks to the area inside the edge. DrawFrameControl copies it back only with
// DFCS_ADJUSTRECT.
void ButtonFace(Canvas& cv, RECT& rc, UINT state) {
  if (state & DFCS_PUSHED) {
    if (state & DFCS_FLAT) Edge(cv, rc, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
    else Edge(cv, rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  } else {
    Edge(cv, rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
  }
}

void ScrollGlyph(Canvas& cv, const RECT& rc, UINT state) {
  // The edge shrinks a copy, so the arrow is still centred in the full rectangle.
  RECT face = rc;
  // A pressed scroll arrow has a flat shadow frame, as on Windows.
  if (state & DFCS_PUSHED) Edge(cv, face, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
  else Edge(cv, face, EDGE_RAISED, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
  UINT kind = state & 0xFF;
  if (kind == DFCS_SCROLLSIZEGRIP) {
    // The size grip repaints the whole rectangle, edge included, with the face colour.
    Fill(cv, rc.left, rc.top, rc.right, rc.bottom, COLOR_3DFACE);
    // Three ridges across the corner: highlight above two shadow pixels.
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        // d is the diagonal distance from the bottom-right pixel. d = 1 and 2 get shadow and 3
        // gets highlight; the same holds for 5–7 and 9–11, while 4 and 8 stay blank. That gives
        // three ridges.
        int d = (rc.right - 1 - x) + (rc.bottom - 1 - y);
        if (d == 0 || d > 11) continue;
        int c = d % 4 == 3 ? COLOR_3DHILIGHT : (d % 4 == 1 || d % 4 == 2) ? COLOR_3DSHADOW : -1;
        if (c >= 0) Fill(cv, x, y, x + 1, y + 1, c);
      }
    return;
  }
  // A combo box button draws a down arrow. Any other kind is passed on as the direction value.
  int dir = kind == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : static_cast<int>(kind);
  int shift = (state & DFCS_PUSHED) ? 1 : 0;
  // The highlight copy goes one pixel down and right, and the shadow copy is drawn over it, which
  // gives an embossed disabled arrow.
  if (state & DFCS_INACTIVE) {
    Arrow(cv, rc, dir, cv.Pixel(GetSysColor(COLOR_3DHILIGHT)), shift + 1);
    Arrow(cv, rc, dir, cv.Pixel(GetSysColor(COLOR_3DSHADOW)), shift);
  } else {
    Arrow(cv, rc, dir, cv.Pixel(GetSysColor(COLOR_BTNTEXT)), shift);
  }
}

// Caption button glyphs, scaled to the button: a cross, a bar, a window or
// two windows.
void CaptionGlyph(Canvas& cv, const RECT& rc, UINT kind, uint32_t color, int shift) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // For an 18x14 button: s = 8, l = left + 5 and t = top + 3. Any button smaller than 10 pixels
  // still gets s = 4.
  int s = std::max(4, std::min(w, h) - 6);
  int l = rc.left + (w - s) / 2 + shift, t = rc.top + (h - s) / 2 + shift;
  auto px = [&](int x, int y, int cw, int ch) {
    FillSolid(cv, RECT{x + cv.dx, y + cv.dy, x + cw + cv.dx, y + ch + cv.dy}, color);
  };
  switch (kind) {
    case DFCS_CAPTIONCLOSE:
      // Each step paints a 2-pixel-wide pair on both diagonals. For s = 8, i runs from 0 to 6,
      // covering columns l to l+7.
      for (int i = 0; i < s - 1; ++i) {
        px(l + i, t + i, 2, 1);
        px(l + i, t + s - 2 - i, 2, 1);
      }
      break;
    case DFCS_CAPTIONMIN:
      px(l + 1, t + s - 2, std::max(2, s - 3), 2);
      break;
    case DFCS_CAPTIONMAX:
      px(l, t, s, 2);
      px(l, t, 1, s);
      px(l + s - 1, t, 1, s);
      px(l, t + s - 1, s, 1);
      break;
    case DFCS_CAPTIONRESTORE: {
      // The back window sits top-right and the front window bottom-left, each b pixels square. For
      // s = 9: b = 6 and the front starts at t + 3.
      int b = std::max(3, s * 2 / 3);
      px(l + s - b, t, b, 2);
      px(l + s - 1, t, 1, b);
      px(l + s - b, t, 1, s - b);
      px(l, t + s - b, b, 2);
      px(l, t + s - b, 1, b);
      px(l + b - 1, t + s - b, 1, b);
      px(l, t + s - 1, b, 1);
      break;
    }
    // An unknown caption kind draws no glyph, but the button face has already been drawn.
    default:
      break;
  }
}

}  // namespace

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  auto dc = LookupDC(hdc);
  if (!dc || !qrc) return FALSE;
  Canvas cv(dc.get());
  RECT rc = *qrc;
  // Edge works on a copy, so qrc changes only when BF_ADJUST is set.
  Edge(cv, rc, edge, grfFlags);
  if (grfFlags & BF_ADJUST) *qrc = rc;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  auto dc = LookupDC(hdc);
  if (!dc || !lprc) return FALSE;
  Canvas cv(dc.get());
  RECT rc = *lprc;
  switch (uType) {
    case DFC_BUTTON:
      if (uState & DFCS_BUTTONPUSH) {
        ButtonFace(cv, rc, uState);
        if (uState & DFCS_ADJUSTRECT) *lprc = rc;
      } else if (uState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
        RadioButton(cv, rc, uState);
      } else {
        CheckBox(cv, rc, uState);
      }
      return TRUE;
    case DFC_SCROLL:
      ScrollGlyph(cv, rc, uState);
      return TRUE;
    case DFC_CAPTION: {
      // Only the face copy shrinks, so the glyph is sized from the full rectangle.
      RECT face = rc;
      ButtonFace(cv, face, uState);
      int shift = (uState & DFCS_PUSHED) ? 1 : 0;
      UINT kind = uState & 0xFF;
      if (uState & DFCS_INACTIVE) {
        CaptionGlyph(cv, rc, kind, cv.Pixel(GetSysColor(COLOR_3DHILIGHT)), shift + 1);
        CaptionGlyph(cv, rc, kind, cv.Pixel(GetSysColor(COLOR_3DSHADOW)), shift);
      } else {
        CaptionGlyph(cv, rc, kind, cv.Pixel(GetSysColor(COLOR_BTNTEXT)), shift);
      }
      return TRUE;
    }
    case DFC_MENU: {
      // Menu glyphs are black on white, for the caller to use as a mask.
      FillSolid(cv, cv.ToTarget(rc), 0xFFFFFF);
      UINT kind = uState & 0xFF;
      if (kind == DFCS_MENUCHECK) {
        Picture(cv, rc.left + (rc.right - rc.left - 7) / 2, rc.top + (rc.bottom - rc.top - 7) / 2, kCheck, 7, 0);
      } else if (kind == DFCS_MENUBULLET) {
        Picture(cv, rc.left + (rc.right - rc.left - 4) / 2, rc.top + (rc.bottom - rc.top - 4) / 2, kRadioDot, 4, 0);
      } else {
        // Any other menu kind draws a black right-pointing arrow.
        Arrow(cv, rc, DFCS_SCROLLRIGHT, 0, 0);
      }
      return TRUE;
    }
    default:
      // An unknown control type returns FALSE and draws nothing.
      return FALSE;
  }
}
