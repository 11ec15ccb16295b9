#include "WebPainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "ximage.h"

namespace web {

namespace {

struct WebFont {
  HFONT hFont = NULL;
  int nHeight = 0;
};

COLORREF ColorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

RECT RectOf(const litehtml::position& p) { return RECT{p.x, p.y, p.x + p.width, p.y + p.height}; }

void FillBox(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH hBrush = ::CreateSolidBrush(color);
  ::FillRect(hdc, &rc, hBrush);
  ::DeleteObject(hBrush);
}

enum BoxSide { kTop, kRight, kBottom, kLeft };
enum BoxCorner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

struct PointF {
  double x, y;
};

// A box with rounded corners: its rectangle and each corner's radius across
// and down, clockwise from the top left. Radii that do not fit are scaled
// down all by the same factor, so that two corners sharing a side still meet
// on it.
struct RoundedBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double rx[4] = {}, ry[4] = {};

  RoundedBox() = default;
  RoundedBox(const RECT& rc, const litehtml::border_radiuses& r)
      : left(rc.left), top(rc.top), right(rc.right), bottom(rc.bottom),
        rx{static_cast<double>(std::max(0, r.top_left_x)), static_cast<double>(std::max(0, r.top_right_x)),
           static_cast<double>(std::max(0, r.bottom_right_x)), static_cast<double>(std::max(0, r.bottom_left_x))},
        ry{static_cast<double>(std::max(0, r.top_left_y)), static_cast<double>(std::max(0, r.top_right_y)),
           static_cast<double>(std::max(0, r.bottom_right_y)), static_cast<double>(std::max(0, r.bottom_left_y))} {
    double factor = 1;
    auto fit = [&](double length, double a, double b) {
      if (a + b > length) factor = std::min(factor, std::max(0.0, length) / (a + b));
    };
    fit(right - left, rx[kTopLeft], rx[kTopRight]);
    fit(right - left, rx[kBottomLeft], rx[kBottomRight]);
    fit(bottom - top, ry[kTopLeft], ry[kBottomLeft]);
    fit(bottom - top, ry[kTopRight], ry[kBottomRight]);
    for (int c = 0; c < 4; c++) {
      rx[c] *= factor;
      ry[c] *= factor;
      // A corner round in one direction only is square.
      if (rx[c] <= 0 || ry[c] <= 0) rx[c] = ry[c] = 0;
    }
  }

  bool Rounded() const {
    for (int c = 0; c < 4; c++)
      if (rx[c] > 0) return true;
    return false;
  }

  // The edge of the box depths[side] further in on each side, its corners
  // rounded by what is left of the radii, as a border's inner edges are.
  RoundedBox Inset(const double depths[4]) const {
    RoundedBox in;
    in.left = left + depths[kLeft];
    in.top = top + depths[kTop];
    in.right = std::max(in.left, right - depths[kRight]);
    in.bottom = std::max(in.top, bottom - depths[kBottom]);
    const int across[4] = {kLeft, kRight, kRight, kLeft}, down[4] = {kTop, kTop, kBottom, kBottom};
    for (int c = 0; c < 4; c++) {
      in.rx[c] = std::max(0.0, rx[c] - depths[across[c]]);
      in.ry[c] = std::max(0.0, ry[c] - depths[down[c]]);
      if (in.rx[c] <= 0 || in.ry[c] <= 0) in.rx[c] = in.ry[c] = 0;
    }
    return in;
  }

  // The pixels of the row whose middle is at yc that the box covers, those
  // whose middles lie inside it: [*x0, *x1). False when there are none.
  bool SpanAt(double yc, long long* x0, long long* x1) const {
    if (yc < top || yc >= bottom) return false;
    // How far in from the box's side a corner's curve is on this row, if the row crosses it.
    auto inset = [&](int corner) {
      const bool bBottom = corner == kBottomRight || corner == kBottomLeft;
      const double dy = bBottom ? yc - (bottom - ry[corner]) : top + ry[corner] - yc;
      if (dy <= 0) return 0.0;
      const double d = dy / ry[corner];
      return rx[corner] * (1 - std::sqrt(std::max(0.0, 1 - d * d)));
    };
    const double from = left + std::max(inset(kTopLeft), inset(kBottomLeft));
    const double to = right - std::max(inset(kTopRight), inset(kBottomRight));
    *x0 = static_cast<long long>(std::ceil(from - 0.5));
    *x1 = static_cast<long long>(std::ceil(to - 0.5));
    return *x0 < *x1;
  }
};

// What a convex polygon covers of the row whose middle is at yc, as SpanAt.
bool PolygonSpanAt(const std::vector<PointF>& poly, double yc, long long* x0, long long* x1) {
  double from = HUGE_VAL, to = -HUGE_VAL;
  for (size_t i = 0; i < poly.size(); i++) {
    const PointF& a = poly[i];
    const PointF& b = poly[(i + 1) % poly.size()];
    if ((a.y <= yc) == (b.y <= yc)) continue;
    const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
    from = std::min(from, x);
    to = std::max(to, x);
  }
  if (from > to) return false;
  *x0 = static_cast<long long>(std::ceil(from - 0.5));
  *x1 = static_cast<long long>(std::ceil(to - 0.5));
  return *x0 < *x1;
}

// The runs of pixels, row by row, that lie in outer, not in inner (if any),
// in within (if any) and in limit. Only the rows and columns of the clip box
// are visited, and rows alike come out as one rectangle, so that a long
// straight side costs one rectangle and a curve one per row it turns on.
std::vector<RECT> RoundedRuns(HDC hdc, const RoundedBox& outer, const RoundedBox* inner,
                              const std::vector<PointF>* within, const RECT& limit) {
  std::vector<RECT> runs;
  RECT clip;
  if (::GetClipBox(hdc, &clip) == ERROR) return runs;
  const long long left = std::max<long long>(clip.left, limit.left);
  const long long right = std::min<long long>(clip.right, limit.right);
  long long top = std::max({static_cast<long long>(clip.top), static_cast<long long>(limit.top),
                            static_cast<long long>(std::floor(outer.top))});
  long long bottom = std::min({static_cast<long long>(clip.bottom), static_cast<long long>(limit.bottom),
                               static_cast<long long>(std::ceil(outer.bottom))});
  if (within != NULL && !within->empty()) {
    // A side's piece spans only the rows down to where it parts from the next sides.
    double lowest = within->front().y, highest = lowest;
    for (const PointF& p : *within) {
      lowest = std::max(lowest, p.y);
      highest = std::min(highest, p.y);
    }
    top = std::max(top, static_cast<long long>(std::floor(highest)));
    bottom = std::min(bottom, static_cast<long long>(std::ceil(lowest)));
  }
  std::vector<std::pair<long long, long long>> spans, last;
  size_t open = 0;  // where the runs of the rows alike so far start
  for (long long y = top; y < bottom; y++) {
    const double yc = static_cast<double>(y) + 0.5;
    spans.clear();
    long long x0, x1, i0, i1;
    if (outer.SpanAt(yc, &x0, &x1)) {
      x0 = std::max(x0, left);
      x1 = std::min(x1, right);
      if (within != NULL) {
        long long w0, w1;
        if (!PolygonSpanAt(*within, yc, &w0, &w1)) w0 = w1 = x0;
        x0 = std::max(x0, w0);
        x1 = std::min(x1, w1);
      }
      if (inner != NULL && inner->SpanAt(yc, &i0, &i1)) {
        if (x0 < std::min(x1, i0)) spans.emplace_back(x0, std::min(x1, i0));
        if (std::max(x0, i1) < x1) spans.emplace_back(std::max(x0, i1), x1);
      } else if (x0 < x1) {
        spans.emplace_back(x0, x1);
      }
    }
    if (y > top && spans == last) {
      for (size_t i = open; i < runs.size(); i++) runs[i].bottom++;
      continue;
    }
    open = runs.size();
    for (const auto& s : spans)
      runs.push_back(RECT{static_cast<LONG>(s.first), static_cast<LONG>(y), static_cast<LONG>(s.second),
                          static_cast<LONG>(y + 1)});
    last.swap(spans);
  }
  return runs;
}

void FillRuns(HDC hdc, const std::vector<RECT>& runs, COLORREF color) {
  if (runs.empty()) return;
  HBRUSH hBrush = ::CreateSolidBrush(color);
  for (const RECT& rc : runs) ::FillRect(hdc, &rc, hBrush);
  ::DeleteObject(hBrush);
}

// Limits drawing to the runs as well, until the DC is restored. The runs are
// joined in pairs, then pairs of pairs, so that a round box of many rows
// costs no more to join than to draw.
void ClipToRuns(HDC hdc, const std::vector<RECT>& runs) {
  std::vector<HRGN> parts;
  for (const RECT& rc : runs) parts.push_back(::CreateRectRgnIndirect(&rc));
  if (parts.empty()) parts.push_back(::CreateRectRgn(0, 0, 0, 0));
  while (parts.size() > 1) {
    std::vector<HRGN> joined;
    for (size_t i = 0; i < parts.size(); i += 2) {
      if (i + 1 < parts.size()) {
        ::CombineRgn(parts[i], parts[i], parts[i + 1], RGN_OR);
        ::DeleteObject(parts[i + 1]);
      }
      joined.push_back(parts[i]);
    }
    parts.swap(joined);
  }
  // The region is in device coordinates, the runs in the page's.
  POINT origin = {0, 0};
  ::LPtoDP(hdc, &origin, 1);
  ::OffsetRgn(parts[0], origin.x, origin.y);
  ::ExtSelectClipRgn(hdc, parts[0], RGN_AND);
  ::DeleteObject(parts[0]);
}

// One dotted or dashed side of a box's border: the band it covers, along its
// length when bAcross. Dots are squares of the border's width, dashes three
// widths long. Only the marks in the clip box are drawn, however long the side.
// The marks stay straight at rounded corners, but nothing of them outside the
// box's curve is drawn.
void DrawBrokenSide(HDC hdc, const RECT& band, bool bAcross, const litehtml::border& b, const RoundedBox* shape) {
  RECT clip;
  if (::GetClipBox(hdc, &clip) == ERROR) return;
  const long long w = b.width;
  const long long mark = b.style == litehtml::border_style_dotted ? w : 3 * w, step = mark + w;
  const long long from = bAcross ? band.left : band.top, to = bAcross ? band.right : band.bottom;
  const long long seen = bAcross ? clip.left : clip.top, seenTo = bAcross ? clip.right : clip.bottom;
  const long long first = seen > from ? from + (seen - from) / step * step : from;
  for (long long at = first; at < to && at < seenTo; at += step) {
    RECT piece = band;
    if (bAcross) {
      piece.left = static_cast<LONG>(at);
      piece.right = static_cast<LONG>(std::min(at + mark, to));
    } else {
      piece.top = static_cast<LONG>(at);
      piece.bottom = static_cast<LONG>(std::min(at + mark, to));
    }
    if (shape != NULL)
      FillRuns(hdc, RoundedRuns(hdc, *shape, NULL, NULL, piece), ColorOf(b.color));
    else
      FillBox(hdc, piece, ColorOf(b.color));
  }
}

// The convex polygon cut to the rectangle (Sutherland and Hodgman's way, one
// edge of the rectangle at a time).
std::vector<PointF> ClippedTo(const RECT& rc, std::vector<PointF> poly) {
  const double bounds[4] = {static_cast<double>(rc.left), static_cast<double>(rc.top),
                            static_cast<double>(rc.right), static_cast<double>(rc.bottom)};
  for (int edge = 0; edge < 4 && !poly.empty(); edge++) {
    const bool bX = edge % 2 == 0, bMin = edge < 2;
    auto inside = [&](const PointF& p) {
      const double v = bX ? p.x : p.y;
      return bMin ? v >= bounds[edge] : v <= bounds[edge];
    };
    std::vector<PointF> out;
    for (size_t i = 0; i < poly.size(); i++) {
      const PointF& a = poly[i];
      const PointF& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const double t = ((bX ? a.x : a.y) - bounds[edge]) / ((bX ? a.x : a.y) - (bX ? b.x : b.y));
        out.push_back(PointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// Depth part of parts of a border's width v, rounded to the nearest pixel,
// halves away from the edge.
double DepthOf(int v, int part, int parts) {
  return static_cast<double>((std::llabs(v) * part * 2 + parts) / (2 * parts));
}

// Where two sides of a rounded border part: on the line from the outer corner
// through the corner of the border's inner edges, as with square corners, as
// far as the inner edge's curve. The four of them lie on the inner edge,
// which is convex, so the pieces the sides take between them cover all of
// the border.
PointF PartingPoint(const RoundedBox& shape, const int widths[4], BoxCorner corner) {
  const bool bRight = corner == kTopRight || corner == kBottomRight;
  const bool bBottom = corner == kBottomRight || corner == kBottomLeft;
  const double a = widths[bRight ? kRight : kLeft], b = widths[bBottom ? kBottom : kTop];
  const double irx = shape.rx[corner] - a, iry = shape.ry[corner] - b;
  double t = 1;
  if (irx > 0 && iry > 0 && (a > 0 || b > 0)) {
    // The ray (t a, t b) meets the inner curve, the ellipse round (a + irx, b + iry), first at t.
    const double p = a / irx, q = b / iry;
    t += (p + q - std::sqrt(2 * p * q)) / (p * p + q * q);
  }
  const double x = bRight ? shape.right - a * t : shape.left + a * t;
  const double y = bBottom ? shape.bottom - b * t : shape.top + b * t;
  return PointF{std::min(std::max(x, shape.left), shape.right), std::min(std::max(y, shape.top), shape.bottom)};
}

// The part of one side's rounded band from depth from to depth to, as
// FillSideBand: what lies between the box's edge moved in by each depth, in
// the side's piece of the border, from its outer edge to the parting points
// at its ends.
void FillRoundedSideBand(HDC hdc, const RoundedBox& shape, const int widths[4], BoxSide side, int from, int to,
                         int parts, COLORREF color) {
  double depthFrom[4], depthTo[4];
  for (int i = 0; i < 4; i++) {
    depthFrom[i] = DepthOf(widths[i], from, parts);
    depthTo[i] = DepthOf(widths[i], to, parts);
  }
  const PointF corners[4] = {{shape.left, shape.top}, {shape.right, shape.top}, {shape.right, shape.bottom},
                             {shape.left, shape.bottom}};
  const int first = side, second = (side + 1) % 4;
  const std::vector<PointF> piece = {corners[first], corners[second],
                                     PartingPoint(shape, widths, static_cast<BoxCorner>(second)),
                                     PartingPoint(shape, widths, static_cast<BoxCorner>(first))};
  const RoundedBox outer = shape.Inset(depthFrom), inner = shape.Inset(depthTo);
  const RECT all = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FillRuns(hdc, RoundedRuns(hdc, outer, &inner, &piece, all), color);
}

// The part of one side's band from depth from to depth to, in parts of its
// width from the outer edge (0 to parts is all of it), with its ends cut on the
// diagonal where it meets the next sides, as browsers join two sides. The band
// is cut to the clip box first, so that a side reaching far past the pane
// costs no more to fill than what shows of it. With rounded corners (shape)
// the band follows the curves; see FillRoundedSideBand.
void FillSideBand(HDC hdc, const RECT& box, const int widths[4], BoxSide side, int from, int to, int parts,
                  COLORREF color, const RoundedBox* shape) {
  if (shape != NULL) {
    FillRoundedSideBand(hdc, *shape, widths, side, from, to, parts, color);
    return;
  }
  RECT clip;
  if (::GetClipBox(hdc, &clip) == ERROR || clip.left >= clip.right || clip.top >= clip.bottom) return;
  // The box's corners clockwise from the top left, and where each moves as the band deepens.
  const double outer[4][2] = {{static_cast<double>(box.left), static_cast<double>(box.top)},
                              {static_cast<double>(box.right), static_cast<double>(box.top)},
                              {static_cast<double>(box.right), static_cast<double>(box.bottom)},
                              {static_cast<double>(box.left), static_cast<double>(box.bottom)}};
  const int inward[4][2] = {{widths[kLeft], widths[kTop]},
                            {-widths[kRight], widths[kTop]},
                            {-widths[kRight], -widths[kBottom]},
                            {widths[kLeft], -widths[kBottom]}};
  auto scaled = [parts](int v, int part) {
    const double depth = DepthOf(v, part, parts);
    return v < 0 ? -depth : depth;
  };
  auto at = [&](int corner, int part) {
    return PointF{outer[corner][0] + scaled(inward[corner][0], part),
                  outer[corner][1] + scaled(inward[corner][1], part)};
  };
  const int first = side, second = (side + 1) % 4;
  // A pixel past the clip box on each side, so that no cut edge falls where it shows.
  const RECT reach = {clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1};
  const std::vector<PointF> band =
      ClippedTo(reach, {at(first, from), at(second, from), at(second, to), at(first, to)});
  if (band.size() < 3) return;
  std::vector<POINT> points;
  for (const PointF& p : band)
    points.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
  HBRUSH hBrush = ::CreateSolidBrush(color);
  HGDIOBJ oldBrush = ::SelectObject(hdc, hBrush);
  HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
  ::Polygon(hdc, points.data(), static_cast<int>(points.size()));
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(hBrush);
}

// The shades the 3D styles are drawn in, as Firefox makes them: the border's
// own colour is the lighter and two thirds of it the darker; black, which has
// no darker shade, becomes two greys.
COLORREF ShadeOf(const litehtml::web_color& c, bool bDark) {
  if (c.red == 0 && c.green == 0 && c.blue == 0) return bDark ? RGB(77, 77, 77) : RGB(179, 179, 179);
  if (!bDark) return ColorOf(c);
  auto darker = [](int v) { return (v * 2 + 1) / 3; };
  return RGB(darker(c.red), darker(c.green), darker(c.blue));
}

// One side of a box's border. All but dotted and dashed sides are cut on the
// diagonal at the corners. A double line is two lines of a third of the width
// at its edges. An inset side is dark at the top and left and light at the
// bottom and right, as if the box were sunk into the page, an outset one the
// other way round; groove and ridge are an inset and an outset half in one
// band, a groove's outer half sunk, a ridge's raised.
void DrawSide(HDC hdc, const RECT& box, const int widths[4], BoxSide side, const litehtml::border& b,
              const RoundedBox* shape) {
  const bool bTopLeft = side == kTop || side == kLeft;
  const COLORREF color = ColorOf(b.color);
  switch (b.style) {
    case litehtml::border_style_dotted:
    case litehtml::border_style_dashed: {
      RECT band = box;
      if (side == kTop) band.bottom = box.top + widths[side];
      if (side == kRight) band.left = box.right - widths[side];
      if (side == kBottom) band.top = box.bottom - widths[side];
      if (side == kLeft) band.right = box.left + widths[side];
      DrawBrokenSide(hdc, band, side == kTop || side == kBottom, b, shape);
      return;
    }
    case litehtml::border_style_double:
      if (widths[side] < 3) break;  // no room for two lines and a gap
      FillSideBand(hdc, box, widths, side, 0, 1, 3, color, shape);
      FillSideBand(hdc, box, widths, side, 2, 3, 3, color, shape);
      return;
    case litehtml::border_style_inset:
      FillSideBand(hdc, box, widths, side, 0, 1, 1, ShadeOf(b.color, bTopLeft), shape);
      return;
    case litehtml::border_style_outset:
      FillSideBand(hdc, box, widths, side, 0, 1, 1, ShadeOf(b.color, !bTopLeft), shape);
      return;
    case litehtml::border_style_groove:
    case litehtml::border_style_ridge: {
      const bool bOuterSunk = b.style == litehtml::border_style_groove;
      FillSideBand(hdc, box, widths, side, 0, 1, 2, ShadeOf(b.color, bTopLeft == bOuterSunk), shape);
      FillSideBand(hdc, box, widths, side, 1, 2, 2, ShadeOf(b.color, bTopLeft != bOuterSunk), shape);
      return;
    }
    default: break;
  }
  FillSideBand(hdc, box, widths, side, 0, 1, 1, color, shape);
}

std::string Trimmed(std::string s) {
  const char* blanks = " \t\r\n\"'";
  s.erase(0, s.find_first_not_of(blanks));
  const size_t last = s.find_last_not_of(blanks);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// The face to ask the GDI for: the first of the page's list, the generic
// families by the Windows faces a browser there gives them.
std::string FaceFor(const char* faceList) {
  std::string first = faceList != NULL ? faceList : "";
  const size_t comma = first.find(',');
  if (comma != std::string::npos) first.erase(comma);
  first = Trimmed(first);
  static const struct {
    const char* generic;
    const char* face;
  } kGeneric[] = {{"sans-serif", "Arial"}, {"serif", "Times New Roman"}, {"monospace", "Courier New"},
                  {"cursive", "Arial"}, {"fantasy", "Arial"}};
  for (const auto& g : kGeneric)
    if (lstrcmpi(first.c_str(), g.generic) == 0) return g.face;
  if (first.empty() || first.size() >= LF_FACESIZE) return "ＭＳ Ｐゴシック";
  return first;
}

// The picture format its first bytes tell.
DWORD PictureFormatOf(const std::string& b) {
  auto starts = [&](const char* sig, size_t n) { return b.size() >= n && memcmp(b.data(), sig, n) == 0; };
  if (starts("\x89PNG\r\n\x1A\n", 8)) return CXIMAGE_FORMAT_PNG;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return CXIMAGE_FORMAT_GIF;
  if (starts("\xFF\xD8\xFF", 3)) return CXIMAGE_FORMAT_JPG;
  if (starts("BM", 2)) return CXIMAGE_FORMAT_BMP;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return CXIMAGE_FORMAT_TIF;
  if (starts("\0\0\1\0", 4)) return CXIMAGE_FORMAT_ICO;
  return CXIMAGE_FORMAT_UNKNOWN;
}

// Japanese and Chinese are written without blanks between words: a line may
// break between any two of their characters, as in browsers, except before
// the marks that close a phrase or lengthen a sound and after an opening
// bracket. litehtml breaks only at blanks and between kanji, so that a line
// of kana ran past the page's right edge.
bool IsWrittenWithoutBlanks(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool StaysWithTheCharacterBefore(char32_t c) {
  static const char32_t kMarks[] = {
      0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x3041, 0x3043,
      0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A1,
      0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC,
      0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63,
      0xFF64, 0xFF65, 0xFF70, 0xFF9E, 0xFF9F};
  return (c >= 0xFF67 && c <= 0xFF6F) || std::find(std::begin(kMarks), std::end(kMarks), c) != std::end(kMarks);
}

bool StaysWithTheCharacterAfter(char32_t c) {
  static const char32_t kOpening[] = {0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62};
  return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// The character at text[i] and its length in bytes; a byte that begins none
// stands for itself.
char32_t Utf8At(const char* text, size_t* pLength) {
  const auto b = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = b(0);
  size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  for (size_t i = 1; i < n; i++)
    if ((b(i) & 0xC0) != 0x80) n = 1;
  *pLength = n;
  if (n == 1) return lead;
  char32_t c = lead & (0x7F >> n);
  for (size_t i = 1; i < n; i++) c = (c << 6) | (b(i) & 0x3F);
  return c;
}

}  // namespace

CWebPainter::CWebPainter(const std::string& pageFolder)
    : CWebPainter(pageFolder.empty() ? CPageResources() : CPageResources::ForLocalPage(pageFolder)) {}

CWebPainter::CWebPainter(CPageResources resources) : m_resources(std::move(resources)) {
  m_hdcMeasure = ::CreateCompatibleDC(NULL);
}

CWebPainter::~CWebPainter() {
  for (auto& p : m_pictures)
    if (p.second.hBitmap != NULL) ::DeleteObject(p.second.hBitmap);
  if (m_hdcMeasure != NULL) ::DeleteDC(m_hdcMeasure);
}

const CWebPainter::Picture* CWebPainter::FindPicture(const std::string& src, const char* baseurl) const {
  const auto it = m_pictures.find(m_resources.AddressOf(src, baseurl != NULL ? baseurl : ""));
  return it == m_pictures.end() || it->second.hBitmap == NULL ? NULL : &it->second;
}

int CWebPainter::SaveAndClip(HDC hdc) const {
  const int saved = ::SaveDC(hdc);
  for (const RECT& rc : m_clips) ::IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  return saved;
}

litehtml::uint_ptr CWebPainter::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                            litehtml::font_style italic, unsigned int decoration,
                                            litehtml::font_metrics* fm) {
  LOGFONT lf = {};
  lf.lfHeight = -std::max(1, size);
  lf.lfWeight = weight;
  lf.lfItalic = italic == litehtml::fontStyleItalic;
  lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
  lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::string face = FaceFor(faceName);
  lstrcpyn(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  auto* font = new WebFont;
  font->hFont = ::CreateFontIndirect(&lf);
  TEXTMETRIC tm = {};
  HGDIOBJ old = ::SelectObject(m_hdcMeasure, font->hFont);
  ::GetTextMetrics(m_hdcMeasure, &tm);
  ::SelectObject(m_hdcMeasure, old);
  font->nHeight = tm.tmHeight;
  if (fm != NULL) {
    fm->ascent = tm.tmAscent;
    fm->descent = tm.tmDescent;
    fm->height = tm.tmHeight;
    fm->x_height = tm.tmAscent / 2;
    fm->draw_spaces = lf.lfItalic || decoration != 0;
  }
  return reinterpret_cast<litehtml::uint_ptr>(font);
}

void CWebPainter::delete_font(litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  if (font == NULL) return;
  ::DeleteObject(font->hFont);
  delete font;
}

int CWebPainter::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  if (font == NULL || text == NULL) return 0;
  HGDIOBJ old = ::SelectObject(m_hdcMeasure, font->hFont);
  SIZE sz = {};
  ::GetTextExtentPoint32(m_hdcMeasure, text, lstrlen(text), &sz);
  ::SelectObject(m_hdcMeasure, old);
  return sz.cx;
}

void CWebPainter::draw_text(litehtml::uint_ptr hdcPtr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (font == NULL || text == NULL || hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  HGDIOBJ old = ::SelectObject(hdc, font->hFont);
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, ColorOf(color));
  // The text sits on the bottom of its box, as the line's baseline puts it.
  ::TextOut(hdc, pos.x, pos.bottom() - font->nHeight, text, lstrlen(text));
  ::SelectObject(hdc, old);
  ::RestoreDC(hdc, saved);
}

int CWebPainter::pt_to_px(int pt) const { return (pt * 96 + 36) / 72; }

int CWebPainter::get_default_font_size() const { return 16; }

const litehtml::tchar_t* CWebPainter::get_default_font_name() const { return "ＭＳ Ｐゴシック"; }

void CWebPainter::draw_list_marker(litehtml::uint_ptr hdcPtr, const litehtml::list_marker& marker) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  const Picture* pic = marker.image.empty() ? NULL : FindPicture(marker.image, marker.baseurl);
  const RECT rc = RectOf(marker.pos);
  if (pic != NULL) {
    DrawPicture(hdc, *pic, rc.left, rc.top, pic->cx, pic->cy);
  } else if (marker.marker_type == litehtml::list_style_type_square) {
    FillBox(hdc, rc, ColorOf(marker.color));
  } else if (marker.marker_type == litehtml::list_style_type_disc ||
             marker.marker_type == litehtml::list_style_type_circle) {
    HPEN hPen = ::CreatePen(PS_SOLID, 1, ColorOf(marker.color));
    HBRUSH hBrush = marker.marker_type == litehtml::list_style_type_disc ? ::CreateSolidBrush(ColorOf(marker.color))
                                                                         : NULL;
    HGDIOBJ oldPen = ::SelectObject(hdc, hPen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, hBrush != NULL ? static_cast<HGDIOBJ>(hBrush) : ::GetStockObject(NULL_BRUSH));
    ::Ellipse(hdc, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    if (hBrush != NULL) ::DeleteObject(hBrush);
    ::DeleteObject(hPen);
  }
  ::RestoreDC(hdc, saved);
}

void CWebPainter::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                             bool /*redraw_on_ready*/) {
  if (src == NULL) return;
  const std::string address = m_resources.AddressOf(src, baseurl != NULL ? baseurl : "");
  if (address.empty() || m_pictures.count(address) != 0) return;
  Picture& pic = m_pictures[address];  // a picture that cannot be read is not tried again
  std::string bytes;
  if (!m_resources.ReadPicture(address, &bytes)) return;
  CxImage image;
  if (!image.Decode(reinterpret_cast<BYTE*>(&bytes[0]), static_cast<DWORD>(bytes.size()), PictureFormatOf(bytes)))
    return;
  const std::vector<DWORD>& pixels = image.Pixels();
  pic.bAlpha = std::any_of(pixels.begin(), pixels.end(), [](DWORD v) { return v >> 24 != 255; });
  if (pic.bAlpha) {
    // The page shows through: the pixels premultiplied, as AlphaBlend takes them.
    void* bits = NULL;
    pic.hBitmap = CreatePictureDib(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), &bits);
    if (pic.hBitmap == NULL || bits == NULL) return;
    DWORD* dst = static_cast<DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const DWORD v = pixels[i], a = v >> 24;
      auto scaled = [a](DWORD c) { return (c * a + 127) / 255; };
      dst[i] = a << 24 | scaled((v >> 16) & 0xFF) << 16 | scaled((v >> 8) & 0xFF) << 8 | scaled(v & 0xFF);
    }
  } else {
    pic.hBitmap = image.MakeBitmap();
  }
  if (pic.hBitmap == NULL) return;
  pic.cx = static_cast<int>(image.GetWidth());
  pic.cy = static_cast<int>(image.GetHeight());
}

void CWebPainter::DrawPicture(HDC hdc, const Picture& pic, int x, int y, int cx, int cy) {
  HDC hdcPic = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(hdcPic, pic.hBitmap);
  if (pic.bAlpha)
    ::AlphaBlend(hdc, x, y, cx, cy, hdcPic, 0, 0, pic.cx, pic.cy, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  else if (cx == pic.cx && cy == pic.cy)
    ::BitBlt(hdc, x, y, cx, cy, hdcPic, 0, 0, SRCCOPY);
  else
    ::StretchBlt(hdc, x, y, cx, cy, hdcPic, 0, 0, pic.cx, pic.cy, SRCCOPY);
  ::SelectObject(hdcPic, old);
  ::DeleteDC(hdcPic);
}

void CWebPainter::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                 litehtml::size& sz) {
  const Picture* pic = src != NULL ? FindPicture(src, baseurl) : NULL;
  sz.width = pic != NULL ? pic->cx : 0;
  sz.height = pic != NULL ? pic->cy : 0;
}

void CWebPainter::draw_background(litehtml::uint_ptr hdcPtr, const litehtml::background_paint& bg) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  const RECT clip = RectOf(bg.clip_box);
  ::IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
  // Rounded corners round the border box; the background is cut to them as well as to its own box.
  const RoundedBox shape(RectOf(bg.border_box), bg.border_radius);
  const bool bRounded = shape.Rounded();
  const std::vector<RECT> runs = bRounded ? RoundedRuns(hdc, shape, NULL, NULL, clip) : std::vector<RECT>();
  if (bg.color.alpha > 0) {
    if (bRounded)
      FillRuns(hdc, runs, ColorOf(bg.color));
    else
      FillBox(hdc, clip, ColorOf(bg.color));
  }
  const Picture* pic = bg.image.empty() ? NULL : FindPicture(bg.image, bg.baseurl.c_str());
  const int cx = bg.image_size.width, cy = bg.image_size.height;
  if (pic != NULL && cx > 0 && cy > 0) {
    if (bRounded) ClipToRuns(hdc, runs);
    const bool bRepeatX = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
    const bool bRepeatY = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
    // Only the tiles that show are drawn, however large the box: a repeat
    // starts at the last tile's place before the clip box's edge.
    RECT seen;
    if (::GetClipBox(hdc, &seen) == ERROR) seen = RECT{0, 0, 0, 0};
    auto before = [](long long at, long long edge, long long step) { return edge - ((edge - at) % step + step) % step; };
    long long x0 = bg.position_x, y0 = bg.position_y, x1 = x0 + cx, y1 = y0 + cy;
    if (bRepeatX) {
      x0 = before(x0, seen.left, cx);
      x1 = seen.right;
    }
    if (bRepeatY) {
      y0 = before(y0, seen.top, cy);
      y1 = seen.bottom;
    }
    ::SetStretchBltMode(hdc, HALFTONE);
    for (long long y = y0; y < y1 && y < seen.bottom; y += cy)
      for (long long x = x0; x < x1 && x < seen.right; x += cx) {
        if (x + cx <= seen.left || y + cy <= seen.top) continue;
        DrawPicture(hdc, *pic, static_cast<int>(x), static_cast<int>(y), cx, cy);
      }
  }
  ::RestoreDC(hdc, saved);
}

void CWebPainter::draw_borders(litehtml::uint_ptr hdcPtr, const litehtml::borders& borders,
                               const litehtml::position& pos, bool /*root*/) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const litehtml::border* sides[4] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
  // A side with no style takes no room at the corners it shares.
  int widths[4];
  for (int i = 0; i < 4; i++)
    widths[i] = sides[i]->style == litehtml::border_style_none || sides[i]->style == litehtml::border_style_hidden
                    ? 0
                    : std::max(0, sides[i]->width);
  const RECT box = RectOf(pos);
  const RoundedBox shape(box, borders.radius);
  const int saved = SaveAndClip(hdc);
  for (int i = 0; i < 4; i++)
    if (widths[i] > 0 && sides[i]->color.alpha > 0)
      DrawSide(hdc, box, widths, static_cast<BoxSide>(i), *sides[i], shape.Rounded() ? &shape : NULL);
  ::RestoreDC(hdc, saved);
}

void CWebPainter::set_caption(const litehtml::tchar_t* caption) { m_title = caption != NULL ? caption : ""; }

void CWebPainter::set_base_url(const litehtml::tchar_t* base_url) {
  m_baseUrl = base_url != NULL ? base_url : "";
  m_resources.SetBaseUrl(m_baseUrl);
}

// What else a page links to (icons, feeds, scripts) is not read: a preview
// shows the page, not what a browser would do with it.
void CWebPainter::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void CWebPainter::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  if (url != NULL && m_onClick) m_onClick(url);
}

void CWebPainter::set_cursor(const litehtml::tchar_t* cursor) { m_cursor = cursor != NULL ? cursor : ""; }

void CWebPainter::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (text.empty()) return;
  if (tt == litehtml::text_transform_uppercase) {
    ::CharUpperBuff(&text[0], static_cast<DWORD>(text.size()));
  } else if (tt == litehtml::text_transform_lowercase) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  } else if (tt == litehtml::text_transform_capitalize) {
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
}

void CWebPainter::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                             const std::function<void(const litehtml::tchar_t*)>& on_space) {
  std::string word;
  bool bBreakAfter = false;  // a line may break after the last character of the word
  bool bNoBreakAfter = false;
  for (size_t i = 0, n = 0; text[i] != '\0'; i += n) {
    const char32_t c = Utf8At(text + i, &n);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      if (!word.empty()) on_word(word.c_str());
      word.clear();
      on_space(std::string(1, static_cast<char>(c)).c_str());
      bBreakAfter = bNoBreakAfter = false;
      continue;
    }
    const bool bWithoutBlanks = IsWrittenWithoutBlanks(c);
    if (!word.empty() && (bWithoutBlanks || bBreakAfter) && !bNoBreakAfter && !StaysWithTheCharacterBefore(c)) {
      on_word(word.c_str());
      word.clear();
    }
    word.append(text + i, n);
    bBreakAfter = bWithoutBlanks;
    bNoBreakAfter = StaysWithTheCharacterAfter(c);
  }
  if (!word.empty()) on_word(word.c_str());
}

void CWebPainter::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  std::string base = baseurl;
  text.clear();
  if (m_resources.ImportStyleSheet(url, &base, &text)) baseurl = base;
}

void CWebPainter::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                           bool valid_y) {
  RECT rc = RectOf(pos);
  // An axis the clip does not limit reaches as far as any drawing can.
  if (!valid_x) rc.left = -0x3FFFFFFF, rc.right = 0x3FFFFFFF;
  if (!valid_y) rc.top = -0x3FFFFFFF, rc.bottom = 0x3FFFFFFF;
  m_clips.push_back(rc);
}

void CWebPainter::del_clip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void CWebPainter::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, m_cxClient, m_cyClient);
}

std::shared_ptr<litehtml::element> CWebPainter::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                               const std::shared_ptr<litehtml::document>&) {
  return nullptr;
}

void CWebPainter::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = m_cxClient;
  media.height = m_cyClient;
  media.device_width = ::GetSystemMetrics(SM_CXSCREEN);
  media.device_height = ::GetSystemMetrics(SM_CYSCREEN);
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = 96;
}

void CWebPainter::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "ja";
  culture = "JP";
}

}  // namespace web
