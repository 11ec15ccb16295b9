/*
 * Plays a metafile's drawing onto a white 32-bit DIB through GDI, then copies the result into a
 * CxImage as opaque pixels. Draw creates the bitmap and a canvas, hands the canvas to the caller's
 * playback callback, and reads the pixels only after the canvas is destroyed. Coordinates are
 * mapped and clamped, shapes are cut to the picture plus a margin, and each record pays from a
 * shared work budget before GDI sees it. The budget is scaled by how many rectangles the current
 * clip holds. Objects live in numbered slots, and deleted handles wait in m_released until the
 * destructor, because they may still be selected.
 */
#include "MetafileCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PictureDecoders.h"
#include "win/resimage.h"
#include "win/text.h"

namespace {

// Pictures are drawn at 96 pixels an inch, and at most this wide and high.
constexpr int kMaxSide = 4096, kScreenDpi = 96;
// Shapes are cut this far outside the picture, and coordinates kept this near
// it; pens and type are kept to sizes a picture can show.
constexpr int kMargin = 128, kMaxPenWidth = 64, kMaxFontHeight = 2048;
// Map and Length clamp every coordinate to plus or minus this value, which is well past the
// largest picture side plus its margin.
constexpr double kFar = 16384;
// Lines an arc or a curve is drawn with: smooth at the sizes a preview shows.
constexpr int kArcSteps = 64, kBezierSteps = 16;
constexpr double kPi = 3.14159265358979323846;
// About a thousand times the pixels of the largest picture's side squared:
// a second or two of drawing. Text costs what a box of type would.
constexpr long long kWorkBudget = 1ll << 30, kTextCost = 1 << 16;

}  // namespace

// For a Shift-JIS font the bytes go through the code page 932 conversion. In any other case, or if
// that conversion fails, each byte is taken as a Latin-1 code point. For example, byte 0xE9
// becomes 0xC3 0xA9.
std::string MetafileText(const BYTE* p, size_t n, BYTE charset) {
  std::string bytes(reinterpret_cast<const char*>(p), n);
  std::string out;
  if (charset == SHIFTJIS_CHARSET && bfwin::Cp932ToUtf8(bytes, &out)) return out;
  // Emptied first, so nothing the failed conversion wrote is kept before the byte-wise fallback.
  out.clear();
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Each canvas starts with the full budget, and Draw makes one canvas per picture.
MetafileCanvas::MetafileCanvas(HDC dc, int width, int height)
    : m_dc(dc), m_width(width), m_height(height), m_budget(kWorkBudget) {}

// With 32 clip rectangles, a cost of 1000 becomes 1000 + 1000*32/16 = 3000.
bool MetafileCanvas::Spend(long long units) {
  // Every pixel drawn is cut against every rectangle of the clip.
  units += units * static_cast<long long>(m_clipRects) / 16;
  if (m_budget < units) {
    // Once the budget is short, it is zeroed. After that, any call that asks for more than zero
    // units fails, so drawing stops for the rest of the picture.
    m_budget = 0;
    return false;
  }
  m_budget -= units;
  return true;
}

// The box's pixels inside the picture and its margin.
bool MetafileCanvas::SpendArea(RECT r) {
  // Reversed corners are put in order and the box is cut to the margin. Its inclusive pixel count
  // is then charged: a box from (0,0) to (9,9) costs kRecordCost + 100. A box wholly outside the
  // margin pays only kRecordCost.
  const long long l = std::max<long long>(std::min(r.left, r.right), -kMargin);
  const long long rr = std::min<long long>(std::max(r.left, r.right), m_width + kMargin);
  const long long t = std::max<long long>(std::min(r.top, r.bottom), -kMargin);
  const long long b = std::min<long long>(std::max(r.top, r.bottom), m_height + kMargin);
  return Spend(kRecordCost + (rr > l && b > t ? (rr - l + 1) * (b - t + 1) : 0));
}

// The stock objects are selected first so that no slot's handle is still selected in the DC,
// because GDI does not delete a selected object.
MetafileCanvas::~MetafileCanvas() {
  SelectObject(m_dc, GetStockObject(BLACK_PEN));
  SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
  SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
  for (const Slot& s : m_objects)
    if (s.handle) DeleteObject(s.handle);
  for (HGDIOBJ h : m_released) DeleteObject(h);
}

// Fails with a message if either the memory DC or the DIB cannot be made, and releases whichever
// of the two was created.
bool MetafileCanvas::Draw(int cx, int cy, CxImage* image, const std::function<void(MetafileCanvas&)>& play) {
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreatePictureDib(cx, cy, &bits);
  if (!dc || !bm || !bits) {
    if (bm) DeleteObject(bm);
    if (dc) DeleteDC(dc);
    return image->Fail("cannot show: no memory for the picture");
  }
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, cx, cy};
  // Starts white, so any area that no record touches shows as white.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  {
    // The braces end the canvas here. Its destructor deselects and frees its objects before the
    // pixels are read.
    MetafileCanvas canvas(dc, cx, cy);
    play(canvas);
  }
  // Lets any GDI drawing still batched reach the bits before they are copied.
  GdiFlush();
  bool ok = image->Create(static_cast<DWORD>(cx), static_cast<DWORD>(cy), 24);
  if (ok) {
    const DWORD* src = static_cast<const DWORD*>(bits);
    DWORD* dst = image->Row(0);
    // GDI drawing leaves no meaningful alpha byte, so every pixel is made opaque. The cx*cy pixels
    // are copied as one run starting at Row(0).
    for (size_t i = 0, n = static_cast<size_t>(cx) * cy; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
  }
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return ok;
}

// Converts the size to 96 dpi, or takes it as pixels when unitsPerInch is not positive. Each side
// is capped at 1e9 before the int cast and kept at least 1. If a side exceeds 4096, both sides
// shrink by the same factor: 8000x2000 becomes 4096x1024.
void MetafileCanvas::FitSize(double w, double h, double unitsPerInch, int* cx, int* cy) {
  w = std::fabs(w);
  h = std::fabs(h);
  double x = unitsPerInch > 0 ? w * kScreenDpi / unitsPerInch : w;
  double y = unitsPerInch > 0 ? h * kScreenDpi / unitsPerInch : h;
  x = std::max(1.0, std::floor(std::min(x, 1e9)));
  y = std::max(1.0, std::floor(std::min(y, 1e9)));
  if (x > kMaxSide || y > kMaxSide) {
    const double big = std::max(x, y);
    x = std::max(1.0, std::floor(x * kMaxSide / big));
    y = std::max(1.0, std::floor(y * kMaxSide / big));
  }
  *cx = static_cast<int>(x);
  *cy = static_cast<int>(y);
}

// Maps a logical position to a device one as (v - org) * num / den + off, or leaves it unchanged
// when den is 0. For example, with org 0, num 96, den 1440 and off 0, an input of 1440 becomes 96.
int MetafileCanvas::Map(const Axis& a, double v) {
  const double p = a.den != 0 ? (v - a.org) * a.num / a.den + a.off : v;
  if (!(p > -kFar)) return static_cast<int>(-kFar);  // NaN lands here too
  return static_cast<int>(std::min(p, kFar));
}

// A distance, not a position: it uses neither origin nor offset, is made non-negative, and is
// capped at kFar. A NaN fails the comparison and also yields kFar.
int MetafileCanvas::Length(const Axis& a, double d) {
  const double p = std::fabs(a.den != 0 ? d * a.num / a.den : d);
  return static_cast<int>(p < kFar ? p : kFar);
}

// The part of the segment inside the picture and its margin (Liang-Barsky).
bool MetafileCanvas::ClipSegment(POINT* a, POINT* b) const {
  // The four p and q pairs stand for the left, right, top and bottom bounds of the picture widened
  // by kMargin. For a=(-1000,0), b=(100,0) and width 100, the left bound gives t0 = 872/1100,
  // which moves a to x = -128.
  const double x0 = a->x, y0 = a->y, dx = b->x - x0, dy = b->y - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + kMargin, m_width + kMargin - x0, y0 + kMargin, m_height + kMargin - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this bound is either wholly outside it, when q is negative, or not
    // limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  *b = POINT{static_cast<LONG>(std::lround(x0 + t1 * dx)), static_cast<LONG>(std::lround(y0 + t1 * dy))};
  *a = POINT{static_cast<LONG>(std::lround(x0 + t0 * dx)), static_cast<LONG>(std::lround(y0 + t0 * dy))};
  return true;
}

void MetafileCanvas::Line(POINT a, POINT b) {
  // A segment cut away entirely draws nothing and costs nothing. Otherwise it pays kRecordCost
  // plus the Manhattan length of the part that is left.
  if (!ClipSegment(&a, &b) || !Spend(kRecordCost + std::labs(b.x - a.x) + std::labs(b.y - a.y))) return;
  ::MoveToEx(m_dc, a.x, a.y, nullptr);
  ::LineTo(m_dc, b.x, b.y);
}

void MetafileCanvas::LineTo(POINT p) {
  // The current position moves to p even when the segment was cut away or refused, so the next
  // segment starts where the record asked.
  Line(m_pos, p);
  m_pos = p;
}

void MetafileCanvas::Polyline(const std::vector<POINT>& pts) {
  // Fewer than two points draw nothing.
  for (size_t i = 1; i < pts.size(); ++i) Line(pts[i - 1], pts[i]);
}

// The polygon cut to the picture and its margin (Sutherland-Hodgman); the
// edges added along the cut lie in the margin, out of sight.
std::vector<POINT> MetafileCanvas::ClipPolygon(std::vector<POINT> pts) const {
  const LONG lo[2] = {-kMargin, -kMargin}, hi[2] = {m_width + kMargin, m_height + kMargin};
  // Each pass cuts against one bound: left, right, top, then bottom. A pass that leaves no points
  // ends the loop.
  for (int edge = 0; edge < 4 && !pts.empty(); ++edge) {
    const int axis = edge / 2;
    const bool low = edge % 2 == 0;
    auto inside = [&](const POINT& p) { return low ? (axis ? p.y : p.x) >= lo[axis] : (axis ? p.y : p.x) <= hi[axis]; };
    const LONG bound = low ? lo[axis] : hi[axis];
    std::vector<POINT> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      const POINT& cur = pts[i];
      const POINT& prev = pts[(i + pts.size() - 1) % pts.size()];
      if (inside(cur) != inside(prev)) {
        const double pa = axis ? prev.y : prev.x, ca = axis ? cur.y : cur.x;
        // The divisor is never zero, because the two points lie on different sides of the bound
        // and so differ along this axis.
        const double t = (bound - pa) / (ca - pa);
        const double other = axis ? prev.x + t * (cur.x - prev.x) : prev.y + t * (cur.y - prev.y);
        out.push_back(axis ? POINT{static_cast<LONG>(std::lround(other)), bound}
                           : POINT{bound, static_cast<LONG>(std::lround(other))});
      }
      if (inside(cur)) out.push_back(cur);
    }
    pts.swap(out);
  }
  return pts;
}

// Needs count to be at least 1, since pts[0] is read unconditionally.
RECT MetafileCanvas::Around(const POINT* pts, size_t count) {
  RECT box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min(box.left, pts[i].x);
    box.right = std::max(box.right, pts[i].x);
    box.top = std::min(box.top, pts[i].y);
    box.bottom = std::max(box.bottom, pts[i].y);
  }
  return box;
}

void MetafileCanvas::Polygon(std::vector<POINT> pts) {
  pts = ClipPolygon(std::move(pts));
  if (pts.size() < 2) return;
  const RECT box = Around(pts.data(), pts.size());
  // The edges are walked as well as the inside filled, and every edge is
  // looked at on every row.
  const long long rows = static_cast<long long>(box.bottom) - box.top + 1;
  // Each vertex pays kRecordCost plus the rows of the box, and then the box's area is charged. For
  // example, four points spanning 100 rows pay 4*(kRecordCost+100) before the area.
  if (Spend(static_cast<long long>(pts.size()) * (kRecordCost + rows)) && SpendArea(box))
    ::Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
}

void MetafileCanvas::FillFigures(const std::vector<std::vector<POINT>>& figures) {
  // One polygon: each figure closed on its first point, then back through the
  // figures' first points, so that every join is walked both ways and adds
  // nothing inside in either fill mode.
  std::vector<POINT> all, starts;
  // Figures with fewer than two points are skipped. For figures A, B and C the polygon runs A, a0,
  // B, b0, C, c0, then back through b0 and a0.
  for (const std::vector<POINT>& f : figures) {
    if (f.size() < 2) continue;
    all.insert(all.end(), f.begin(), f.end());
    all.push_back(f.front());
    starts.push_back(f.front());
  }
  for (size_t i = starts.size(); i-- > 1;) all.push_back(starts[i - 1]);
  if (all.size() < 3) return;
  // The null pen leaves only the fill, since the return edges would otherwise show. The caller's
  // pen is put back afterwards.
  HGDIOBJ pen = SelectObject(m_dc, GetStockObject(NULL_PEN));
  Polygon(std::move(all));
  SelectObject(m_dc, pen);
}

void MetafileCanvas::Rectangle(RECT r) {
  // GDI gets the corners exactly as given; only the cost uses the box put in order.
  if (SpendArea(r)) ::Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
}

void MetafileCanvas::Ellipse(RECT r) {
  if (SpendArea(r)) ::Ellipse(m_dc, r.left, r.top, r.right, r.bottom);
}

std::vector<MetafileCanvas::Spot> MetafileCanvas::RoundRectOutline(Spot topLeft, Spot bottomRight, double cx,
                                                                   double cy) {
  const double left = std::min(topLeft.x, bottomRight.x), right = std::max(topLeft.x, bottomRight.x);
  const double top = std::min(topLeft.y, bottomRight.y), bottom = std::max(topLeft.y, bottomRight.y);
  // Each corner is an ellipse of half the given size, and that size is capped at the box's width
  // and height. For a box 100 wide and cx 20, rx is 10.
  const double rx = std::min(std::fabs(cx), right - left) / 2, ry = std::min(std::fabs(cy), bottom - top) / 2;
  // Each corner a quarter of the ellipse, counter-clockwise from the top right.
  const double centres[4][2] = {{right - rx, top + ry}, {left + rx, top + ry}, {left + rx, bottom - ry}, {right - rx, bottom - ry}};
  std::vector<Spot> pts;
  for (int corner = 0; corner < 4; ++corner) {
    // Each quarter gets kArcSteps/4 = 16 segments and 17 points, so the outline has 68 points. y
    // subtracts the sine because screen y points down.
    for (int s = 0; s <= kArcSteps / 4; ++s) {
      const double a = kPi / 2 * corner + kPi / 2 * s / (kArcSteps / 4);
      pts.push_back(Spot{centres[corner][0] + rx * std::cos(a), centres[corner][1] - ry * std::sin(a)});
    }
  }
  return pts;
}

namespace {

// Rounds each point to the nearest pixel.
std::vector<POINT> Pixels(const std::vector<MetafileCanvas::Spot>& spots) {
  std::vector<POINT> pts;
  pts.reserve(spots.size());
  for (const MetafileCanvas::Spot& s : spots)
    pts.push_back(POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))});
  return pts;
}

}  // namespace

void MetafileCanvas::RoundRect(RECT r, int cx, int cy) {
  // A corner or a box under two pixels on either axis is drawn as a plain rectangle. Otherwise the
  // outline goes through Polygon, so it is cut to the margin and charged like any other shape.
  if (std::min(cx, std::abs(r.right - r.left)) < 2 || std::min(cy, std::abs(r.bottom - r.top)) < 2) {
    Rectangle(r);
    return;
  }
  Polygon(Pixels(RoundRectOutline(Spot{static_cast<double>(r.left), static_cast<double>(r.top)},
                                  Spot{static_cast<double>(r.right), static_cast<double>(r.bottom)}, cx, cy)));
}

void MetafileCanvas::PatBlt(RECT r, DWORD rop) {
  if (SpendArea(r)) ::PatBlt(m_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

// Takes the first point, then each following group of three as two control points and an end
// point. Each group yields 16 points, so 1+3n points become 1+16n. Fewer than three points left
// over are ignored.
std::vector<POINT> MetafileCanvas::Bezier(const std::vector<POINT>& pts) const {
  std::vector<POINT> out;
  if (pts.empty()) return out;
  out.push_back(pts[0]);
  for (size_t i = 0; i + 3 < pts.size(); i += 3) {
    const POINT &a = pts[i], &b = pts[i + 1], &c = pts[i + 2], &d = pts[i + 3];
    for (int s = 1; s <= kBezierSteps; ++s) {
      const double t = static_cast<double>(s) / kBezierSteps, u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      out.push_back(POINT{static_cast<LONG>(std::lround(w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x)),
                          static_cast<LONG>(std::lround(w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y))});
    }
  }
  return out;
}

std::vector<MetafileCanvas::Spot> MetafileCanvas::ArcOutline(ArcKind kind, Spot topLeft, Spot bottomRight, Spot start,
                                                             Spot end) {
  // The centre and radii come from the box. The start and end points only set the angles of the
  // rays through them.
  const double cx = (topLeft.x + bottomRight.x) / 2, cy = (topLeft.y + bottomRight.y) / 2;
  const double rx = std::fabs(bottomRight.x - topLeft.x) / 2, ry = std::fabs(bottomRight.y - topLeft.y) / 2;
  // Angles as seen on the screen, y down: counter-clockwise is towards the top.
  const double a0 = std::atan2(cy - start.y, start.x - cx);
  double a1 = std::atan2(cy - end.y, end.x - cx);
  // The arc runs counter-clockwise from a0 to a1. An end at or before the start gets a full turn
  // added, so equal points give the whole ellipse.
  if (a1 <= a0) a1 += 2 * kPi;
  std::vector<Spot> pts;
  for (int s = 0; s <= kArcSteps; ++s) {
    const double a = a0 + (a1 - a0) * s / kArcSteps;
    pts.push_back(Spot{cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  // A pie closes through the centre. Any other filled kind is closed by Polygon with a straight
  // line from the end back to the start.
  if (kind == ArcKind::kPie) pts.push_back(Spot{cx, cy});
  return pts;
}

void MetafileCanvas::Arc(ArcKind kind, RECT box, POINT start, POINT end) {
  auto spot = [](LONG x, LONG y) { return Spot{static_cast<double>(x), static_cast<double>(y)}; };
  std::vector<POINT> pts = Pixels(ArcOutline(kind, spot(box.left, box.top), spot(box.right, box.bottom),
                                             spot(start.x, start.y), spot(end.x, end.y)));
  // An open arc is drawn with the pen only; other kinds are filled as polygons.
  if (kind == ArcKind::kArc) {
    Polyline(pts);
  } else {
    Polygon(std::move(pts));
  }
}

void MetafileCanvas::SetPolyFillMode(int mode) { ::SetPolyFillMode(m_dc, mode); }

// How many rectangles the clip has now: what drawing through it costs.
void MetafileCanvas::CountClip() {
  m_clipRects = 0;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only when a clip region is set. The rectangle count follows from the
  // region data size minus its header.
  if (GetClipRgn(m_dc, rgn) == 1) {
    const DWORD bytes = GetRegionData(rgn, 0, nullptr);
    if (bytes >= sizeof(RGNDATAHEADER)) m_clipRects = (bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT);
  }
  DeleteObject(rgn);
}

// The clip combined with a region, or left as it was where that would cost
// more than the picture's budget has left or leave too many rectangles.
void MetafileCanvas::SetClip(HRGN rgn, int mode) {
  // A region whose data is smaller than its header gives nothing to count, so the clip is left
  // alone.
  const DWORD bytes = GetRegionData(rgn, 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return;
  const long long n = static_cast<long long>(m_clipRects) + (bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT) + 1;
  // The cost grows as the cube of the rectangles involved. For example, a clip of 10 combined with
  // a region of 20 gives n = 31, which costs 29791 before Spend's clip scaling.
  if (!Spend(n * n * n)) return;
  HRGN before = CreateRectRgn(0, 0, 0, 0);
  const bool had = GetClipRgn(m_dc, before) == 1;
  ExtSelectClipRgn(m_dc, rgn, mode);
  CountClip();
  // A result with too many rectangles is undone, back to the saved clip or to none.
  if (m_clipRects > kMaxClipRects) {
    SelectClipRgn(m_dc, had ? before : nullptr);
    CountClip();
  }
  DeleteObject(before);
}

void MetafileCanvas::ClipRect(RECT r, int mode) {
  HRGN rgn = CreateRectRgn(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                           std::max(r.top, r.bottom));
  SetClip(rgn, mode);
  DeleteObject(rgn);
}

// Returns nullptr when there are too many rectangles, the budget has run out, or the growing union
// passes kMaxClipRects. The caller then leaves the clip as it was.
HRGN MetafileCanvas::MakeRegion(const std::vector<RECT>& rects) {
  if (rects.size() > kMaxClipRects) return nullptr;
  // Rectangles that cross each other may make many more of a region's bands.
  const long long n = static_cast<long long>(rects.size()) + 1;
  if (!Spend(n * n * n)) return nullptr;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN one = CreateRectRgn(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                             std::max(r.top, r.bottom));
    CombineRgn(rgn, rgn, one, RGN_OR);
    DeleteObject(one);
    if (GetRegionData(rgn, 0, nullptr) > sizeof(RGNDATAHEADER) + kMaxClipRects * sizeof(RECT)) {
      DeleteObject(rgn);
      return nullptr;
    }
  }
  return rgn;
}

void MetafileCanvas::ClipRegion(const std::vector<RECT>& rects, int mode) {
  if (HRGN rgn = MakeRegion(rects)) {
    SetClip(rgn, mode);
    DeleteObject(rgn);
  }
}

void MetafileCanvas::ClipToObject(size_t i) {
  // An index out of range, an empty slot or a non-region object clears the clip rather than
  // keeping it.
  if (i < m_objects.size() && m_objects[i].handle && GetObjectType(m_objects[i].handle) == OBJ_REGION) {
    SetClip(static_cast<HRGN>(m_objects[i].handle), RGN_COPY);
  } else {
    NoClip();
  }
}

void MetafileCanvas::NoClip() {
  SelectClipRgn(m_dc, nullptr);
  m_clipRects = 0;
}

bool MetafileCanvas::Save() {
  // m_saves counts only saves made through this canvas, and is capped at kMaxSaves.
  if (m_saves >= kMaxSaves || !SaveDC(m_dc)) return false;
  ++m_saves;
  return true;
}

bool MetafileCanvas::Restore(int which) {
  // A negative which counts back from the latest save: with 3 saves, -1 gives level 3 and leaves
  // m_saves at 2. A positive which names the level directly.
  const long long level = which < 0 ? static_cast<long long>(m_saves) + which + 1 : which;
  if (level < 1 || level > static_cast<long long>(m_saves) || !RestoreDC(m_dc, which)) return false;
  m_saves = static_cast<size_t>(level - 1);
  // The restored DC has an older clip, so its rectangles are counted again.
  CountClip();
  return true;
}

void MetafileCanvas::ResizeObjects(size_t count) { m_objects.resize(std::min(count, kMaxObjects)); }

// Objects take the lowest free slot, whether or not we can draw with them.
void MetafileCanvas::AddObject(HGDIOBJ h, BYTE charset) {
  // A null handle still takes a slot and marks it used, so later indexes stay aligned. When every
  // slot is taken, the handle is deleted and the object is lost.
  for (Slot& s : m_objects) {
    if (!s.used) {
      s = Slot{h, true, charset};
      return;
    }
  }
  if (h) DeleteObject(h);
}

void MetafileCanvas::PutObject(size_t i, HGDIOBJ h, BYTE charset) {
  // An index past the table deletes the handle. A slot already in use is released first.
  if (i >= m_objects.size()) {
    if (h) DeleteObject(h);
    return;
  }
  DeleteObjectAt(i);
  m_objects[i] = Slot{h, true, charset};
}

void MetafileCanvas::SelectObjectAt(size_t i) {
  // Selecting a region clips to it, as on Windows.
  if (i < m_objects.size() && m_objects[i].handle && GetObjectType(m_objects[i].handle) == OBJ_REGION) {
    ClipToObject(i);
    return;
  }
  // Out-of-range or empty slots are ignored. Selecting a font also records its charset for
  // decoding text.
  if (i < m_objects.size() && m_objects[i].used && m_objects[i].handle) {
    SelectObject(m_dc, m_objects[i].handle);
    if (GetObjectType(m_objects[i].handle) == OBJ_FONT) m_charset = m_objects[i].charset;
  }
}

void MetafileCanvas::DeleteObjectAt(size_t i) {
  // The handle may still be selected; it goes when the picture is done.
  if (i < m_objects.size() && m_objects[i].used) {
    // The handle is parked rather than deleted, and the slot is reset so AddObject can reuse it.
    if (m_objects[i].handle) m_released.push_back(m_objects[i].handle);
    m_objects[i] = Slot();
  }
}

void MetafileCanvas::SelectStock(int index) {
  // Indexes past DEFAULT_GUI_FONT are refused. A stock font resets the charset to 0.
  if (index < 0 || index > DEFAULT_GUI_FONT) return;
  if (HGDIOBJ h = GetStockObject(index)) {
    SelectObject(m_dc, h);
    if (GetObjectType(h) == OBJ_FONT) m_charset = 0;
  }
}

HPEN MetafileCanvas::MakePen(UINT style, int width, COLORREF color) const {
  // Keeps only the low four bits as the style, and caps the width at 64.
  return CreatePen(static_cast<int>(style & 0x0F), std::min(width, kMaxPenWidth), color);
}

HFONT MetafileCanvas::MakeFont(double height, double width, LONG escapement, LONG orientation, LONG weight,
                               const BYTE* styles, const std::string& face) const {
  // A negative height asks for the character's height, a positive one the cell's.
  const LONG h = std::min(Dy(height), kMaxFontHeight);
  // The height's magnitude is mapped and capped at 2048, and its sign is kept. styles supplies
  // italic, underline, strike-out and charset, in that order.
  LOGFONT lf{height < 0 ? -h : h, std::min(Dx(width), kMaxFontHeight), escapement, orientation, weight,
             styles[0], styles[1], styles[2], styles[3], OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
             DEFAULT_QUALITY, DEFAULT_PITCH, {}};
  // At most LF_FACESIZE-1 characters are copied. The rest of the name stays zero from the braces,
  // so the name ends in a terminator.
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

void MetafileCanvas::Text(POINT at, const std::string& utf8) {
  // A 32-byte string costs 65536 + 32*4096 = 196608 units before clip scaling.
  if (!Spend(kTextCost + static_cast<long long>(utf8.size()) * kTextCost / 16)) return;
  TextOut(m_dc, at.x, at.y, utf8.c_str(), static_cast<int>(utf8.size()));
}

void MetafileCanvas::Dib(const BYTE* p, size_t n, RECT dst, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  bfwin::DibLayout layout;
  bfwin::DecodedImage dib;
  // The layout is checked and both the destination area and the source pixels are charged before
  // anything is decoded.
  if (!bfwin::CheckDib(p, n, &layout) || !SpendArea(dst) ||
      !Spend(static_cast<long long>(layout.width) * layout.height) || !bfwin::DecodeDib(p, n, &dib))
    return;
  // The alpha byte is cleared from every decoded pixel before GDI draws them.
  for (DWORD& v : dib.pixels) v &= 0x00FFFFFF;
  const BITMAPINFO bi = PictureDibInfo(dib.width, dib.height);
  // Source rows count from the bottom of a bottom-up DIB.
  if (!layout.topDown) ySrc = dib.height - ySrc - hSrc;
  StretchDIBits(m_dc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, xSrc, ySrc, wSrc, hSrc,
                dib.pixels.data(), &bi, DIB_RGB_COLORS, rop);
}
