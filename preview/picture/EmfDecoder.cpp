// Enhanced metafiles replayed through the layer's GDI onto a white 24-bit
// picture, with the same drawing as Windows metafiles (MetafileCanvas): lines,
// polylines, polygons and Bézier curves (32- and 16-bit points), rectangles,
// ellipses, arcs, chords and pies, text, and device-independent bitmaps, with
// the pens, brushes and fonts the records make and select, under the mapping
// mode, window, viewport and world transform they set, the polygon fill mode
// and the clip; paths are kept as figures and filled or outlined. Other
// records are skipped.
//
// The picture shows the header's bounds (the reference device's pixels the
// records drew on), or its frame where the bounds are empty. A record whose
// length, counts or offsets do not fit the file or the record is damage: the
// whole picture fails, as a cut file does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MetafileCanvas.h"
#include "PictureDecoders.h"
#include "win/text.h"

namespace {

constexpr DWORD kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kHeaderSize = 88;
// Beyond any drawing a person makes, and within what a picture can show.
constexpr size_t kMaxPoints = size_t{1} << 20;
constexpr DWORD kStockObject = 0x80000000;

// Record types, grouped as the records are.
enum : DWORD {
  kHeader = 1, kEof = 14,
  kPolyBezier = 2, kPolygon, kPolyline, kPolyBezierTo, kPolylineTo, kPolyPolyline, kPolyPolygon,
  kPolyBezier16 = 85, kPolygon16, kPolyline16, kPolyBezierTo16, kPolylineTo16, kPolyPolyline16, kPolyPolygon16,
  kSetWindowExt = 9, kSetWindowOrg, kSetViewportExt, kSetViewportOrg, kSetMapMode = 17,
  kSetPixel = 15, kSetBkMode = 18, kSetRop2 = 20, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25,
  kMoveTo = 27, kLineTo = 54, kSaveDc = 33, kRestoreDc = 34,
  kSelectObject = 37, kCreatePen, kCreateBrushIndirect, kDeleteObject, kExtCreateFontIndirectW = 82,
  kEllipse = 42, kRectangle, kRoundRect, kArc, kChord, kPie,
  kBitBlt = 76, kStretchBlt = 77, kStretchDiBits = 81, kExtTextOutA = 83, kExtTextOutW = 84,
  kSetPolyFillMode = 19, kExcludeClipRect = 29, kIntersectClipRect = 30, kExtSelectClipRgn = 75,
  kSetWorldTransform = 35, kModifyWorldTransform = 36,
  kBeginPath = 59, kEndPath, kCloseFigure, kFillPath, kStrokeAndFillPath, kStrokePath, kAbortPath = 68,
};

enum : DWORD { kIdentity = 1, kLeftMultiply, kRightMultiply, kSet };  // how a transform is modified

enum : int { kMmText = 1, kMmLoMetric, kMmHiMetric, kMmLoEnglish, kMmHiEnglish, kMmTwips, kMmIsotropic, kMmAnisotropic };

LONG I32(const BYTE* p) { return static_cast<LONG>(PictureLe32(p)); }
float F32(const BYTE* p) {
  const DWORD bits = PictureLe32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
short S16(const BYTE* p) { return static_cast<short>(PictureLe16(p)); }
COLORREF ColorAt(const BYTE* p) { return RGB(p[0], p[1], p[2]); }

// UTF-16 (little-endian) text as UTF-8, up to a NUL.
std::string Utf16Text(const BYTE* p, size_t chars) {
  std::u16string units;
  for (size_t i = 0; i < chars && PictureLe16(p + 2 * i) != 0; ++i) units += static_cast<char16_t>(PictureLe16(p + 2 * i));
  if (units.empty()) return std::string();
  std::string out(units.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The part of the reference device the picture shows, in its pixels.
struct Region {
  double left, top, width, height;
};

// A region's rectangles: a header of 32 bytes, then left, top, right, bottom each.
constexpr size_t kRegionHeader = 32;

// Beyond any drawing's scale or offset, and where single precision has no
// digits left for a pixel: such a transform is hostile, not a drawing.
bool Sane(const MetafileCanvas::Transform& t) {
  for (double v : {t.m11, t.m12, t.m21, t.m22})
    if (!(std::fabs(v) <= 1e6)) return false;
  return std::fabs(t.dx) <= 1e9 && std::fabs(t.dy) <= 1e9;
}

// a then b.
MetafileCanvas::Transform Then(const MetafileCanvas::Transform& a, const MetafileCanvas::Transform& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21,          a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,          a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx,     a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// What SaveDC keeps of the mapping, which we apply ourselves.
struct Mapping {
  MetafileCanvas::Transform world;
  int mode = kMmText;
  double wOrgX = 0, wOrgY = 0, wExtX = 1, wExtY = 1;
  double vOrgX = 0, vOrgY = 0, vExtX = 1, vExtY = 1;
};

class EmfPlayer {
public:
  EmfPlayer(MetafileCanvas& canvas, const Region& region, double pxPerMmX, double pxPerMmY)
      : m_canvas(canvas), m_region(region), m_pxPerMmX(pxPerMmX), m_pxPerMmY(pxPerMmY) {
    Map();
  }

  // False at the first record that does not fit the bytes.
  bool Play(const BYTE* data, size_t size, size_t handles) {
    m_canvas.ResizeObjects(handles);
    size_t at = 0;
    while (size - at >= 8) {
      const DWORD type = PictureLe32(data + at), len = PictureLe32(data + at + 4);
      if (len < 8 || len % 4 != 0 || len > size - at) return false;
      if (type == kEof) return true;
      // Past the work budget the rest is left undrawn, not refused.
      if (m_canvas.Spend(MetafileCanvas::kRecordCost) && !Record(type, data + at, len)) return false;
      at += len;
    }
    // Without its end record the file may only stop between records.
    return at == size;
  }

private:
  // Logical units to the reference device, then the region to the picture.
  void Map() {
    double sx = 1, sy = 1;  // device pixels a logical unit
    const Mapping& m = m_map;
    double mmPerUnit = 0;
    switch (m.mode) {
      case kMmLoMetric: mmPerUnit = 0.1; break;
      case kMmHiMetric: mmPerUnit = 0.01; break;
      case kMmLoEnglish: mmPerUnit = 0.254; break;
      case kMmHiEnglish: mmPerUnit = 0.0254; break;
      case kMmTwips: mmPerUnit = 25.4 / 1440; break;
      case kMmIsotropic:
      case kMmAnisotropic:
        sx = m.vExtX / m.wExtX;
        sy = m.vExtY / m.wExtY;
        if (m.mode == kMmIsotropic) {
          const double s = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(s, sx);
          sy = std::copysign(s, sy);
        }
        break;
      default: break;
    }
    if (mmPerUnit > 0) {
      sx = mmPerUnit * m_pxPerMmX;
      sy = -mmPerUnit * m_pxPerMmY;  // y grows upwards in the metric and English modes
    }
    const double kx = m_canvas.Width() / m_region.width, ky = m_canvas.Height() / m_region.height;
    m_canvas.SetTransform(m.world);
    m_canvas.SetMapping({m.wOrgX, sx * kx, 1, (m.vOrgX - m_region.left) * kx},
                        {m.wOrgY, sy * ky, 1, (m.vOrgY - m_region.top) * ky});
  }

  // A box's corners, which stay its corners unless the world transform turns.
  RECT Box(double left, double top, double right, double bottom) const {
    const POINT a = m_canvas.At(left, top), b = m_canvas.At(right, bottom);
    return RECT{a.x, a.y, b.x, b.y};
  }
  RECT Box(const BYTE* p) const { return Box(I32(p), I32(p + 4), I32(p + 8), I32(p + 12)); }
  POINT Point(const BYTE* p) const { return m_canvas.At(I32(p), I32(p + 4)); }
  MetafileCanvas::Spot Spot(const BYTE* p) const { return {static_cast<double>(I32(p)), static_cast<double>(I32(p + 4))}; }

  std::vector<POINT> Points(const BYTE* p, size_t count, bool small) const {
    std::vector<POINT> pts(count);
    for (size_t i = 0; i < count; ++i)
      pts[i] = small ? m_canvas.At(S16(p + 4 * i), S16(p + 4 * i + 2)) : Point(p + 8 * i);
    return pts;
  }

  // Logical points of a turned shape's outline, to pixels.
  std::vector<POINT> Mapped(const std::vector<MetafileCanvas::Spot>& spots) const {
    std::vector<POINT> pts;
    pts.reserve(spots.size());
    for (const MetafileCanvas::Spot& s : spots) pts.push_back(m_canvas.At(s.x, s.y));
    return pts;
  }

  // The pixels a logical box covers: under a turning transform, the box
  // around its corners.
  RECT Around(const BYTE* p) const {
    const LONG l = I32(p), t = I32(p + 4), r = I32(p + 8), b = I32(p + 12);
    const POINT c[4] = {m_canvas.At(l, t), m_canvas.At(r, t), m_canvas.At(l, b), m_canvas.At(r, b)};
    return MetafileCanvas::Around(c, 4);
  }

  // The reference device's pixels (a region's units) to the picture's.
  LONG DeviceX(LONG x) const { return Far((x - m_region.left) * m_canvas.Width() / m_region.width); }
  LONG DeviceY(LONG y) const { return Far((y - m_region.top) * m_canvas.Height() / m_region.height); }
  static LONG Far(double v) { return static_cast<LONG>(std::clamp(v, -16384.0, 16384.0)); }

  void Save() {
    if (m_canvas.Save()) m_saved.push_back(m_map);
  }

  // A negative count goes back that many saves; a positive one to that save.
  void Restore(LONG which) {
    size_t keep;
    if (which < 0) {
      if (static_cast<size_t>(-static_cast<long long>(which)) > m_saved.size()) return;
      keep = m_saved.size() - static_cast<size_t>(-static_cast<long long>(which));
    } else {
      if (which == 0 || static_cast<size_t>(which) > m_saved.size()) return;
      keep = static_cast<size_t>(which) - 1;
    }
    if (!m_canvas.Restore(which)) return;
    m_map = m_saved[keep];
    m_saved.resize(keep);
    Map();
  }

  bool Poly(DWORD type, const BYTE* p, size_t n) {
    const bool small = type >= kPolyBezier16;
    const size_t size = small ? 4 : 8;
    if (n < 28) return false;
    const size_t count = PictureLe32(p + 24);
    if (count > (n - 28) / size) return false;
    if (count > kMaxPoints) return true;
    std::vector<POINT> pts = Points(p + 28, count, small);
    const DWORD kind = small ? type - kPolyBezier16 + kPolyBezier : type;
    if (kind == kPolyBezierTo || kind == kPolylineTo) pts.insert(pts.begin(), m_canvas.Position());
    if (kind == kPolyBezier || kind == kPolyBezierTo) pts = m_canvas.Bezier(pts);
    if (kind == kPolygon) {
      DrawPolygon(std::move(pts));
    } else if (!pts.empty()) {
      const POINT last = pts.back();
      const bool fromHere = kind != kPolyline && kind != kPolyBezier;
      DrawPolyline(std::move(pts), fromHere);
      if (fromHere) m_canvas.MoveTo(last);
    }
    return true;
  }

  // Outlines drawn at once, or, between the records that begin and end a
  // path, kept as its figures in pixels; a polyline from the current
  // position goes on with the figure there.
  void DrawPolygon(std::vector<POINT> pts) {
    if (m_inPath) AddFigure(std::move(pts), false, true);
    else if (pts.size() >= 2) m_canvas.Polygon(std::move(pts));
  }
  void DrawPolyline(std::vector<POINT> pts, bool fromHere) {
    if (m_inPath) AddFigure(std::move(pts), fromHere, false);
    else m_canvas.Polyline(pts);
  }

  struct Figure {
    std::vector<POINT> pts;
    bool closed;
  };

  void AddFigure(std::vector<POINT> pts, bool fromHere, bool closed) {
    if (pts.empty() || pts.size() > kMaxPoints - m_pathPoints) return;
    m_pathPoints += pts.size();
    if (fromHere && !m_path.empty() && !m_path.back().closed) {
      std::vector<POINT>& f = m_path.back().pts;
      f.insert(f.end(), pts.begin() + 1, pts.end());  // the first is where the figure stands
    } else {
      m_path.push_back(Figure{std::move(pts), closed});
    }
  }

  void DropPath() {
    m_path.clear();
    m_pathPoints = 0;
  }

  // A finished path filled, outlined or both, then gone. Filling closes every
  // figure, for the outline too.
  void UsePath(DWORD type) {
    if (m_inPath) return;  // not yet ended: nothing to use, as GDI says
    if (type != kStrokePath) {
      std::vector<std::vector<POINT>> figures;
      for (const Figure& f : m_path) figures.push_back(f.pts);
      m_canvas.FillFigures(figures);
    }
    if (type != kFillPath) {
      for (Figure& f : m_path) {
        if ((f.closed || type == kStrokeAndFillPath) && f.pts.size() >= 2) f.pts.push_back(f.pts.front());
        m_canvas.Polyline(f.pts);
      }
    }
    DropPath();
  }

  bool PolyPoly(DWORD type, const BYTE* p, size_t n) {
    const bool small = type >= kPolyBezier16;
    const size_t size = small ? 4 : 8;
    if (n < 32) return false;
    const size_t polys = PictureLe32(p + 24), total = PictureLe32(p + 28);
    if (polys > (n - 32) / 4 || total > (n - 32 - 4 * polys) / size) return false;
    if (total > kMaxPoints) return true;
    const BYTE* at = p + 32 + 4 * polys;
    size_t left = total;
    for (size_t i = 0; i < polys; ++i) {
      const size_t count = PictureLe32(p + 32 + 4 * i);
      if (count > left) return false;
      std::vector<POINT> pts = Points(at, count, small);
      if (type == kPolyPolygon || type == kPolyPolygon16) {
        DrawPolygon(std::move(pts));
      } else {
        DrawPolyline(std::move(pts), false);
      }
      at += count * size;
      left -= count;
    }
    return true;
  }

  // A bitmap record's header and bits, each checked against the record, made
  // into one packed bitmap for the canvas.
  static bool PackedDib(const BYTE* p, size_t n, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits,
                        std::vector<BYTE>* dib) {
    if (offBmi > n || cbBmi > n - offBmi || offBits > n || cbBits > n - offBits) return false;
    dib->assign(p + offBmi, p + offBmi + cbBmi);
    dib->insert(dib->end(), p + offBits, p + offBits + cbBits);
    return true;
  }

  bool Blt(DWORD type, const BYTE* p, size_t n) {
    if (n < (type == kStretchBlt ? 108u : 100u)) return false;
    const LONG x = I32(p + 24), y = I32(p + 28), cx = I32(p + 32), cy = I32(p + 36);
    const DWORD rop = PictureLe32(p + 40);
    const RECT dst = Box(x, y, static_cast<double>(x) + cx, static_cast<double>(y) + cy);
    const size_t cbBmi = PictureLe32(p + 88);
    if (cbBmi == 0) {  // no source: the brush fills the box
      m_canvas.PatBlt(dst, rop);
      return true;
    }
    std::vector<BYTE> dib;
    if (!PackedDib(p, n, PictureLe32(p + 84), cbBmi, PictureLe32(p + 92), PictureLe32(p + 96), &dib)) return false;
    const LONG srcW = type == kStretchBlt ? I32(p + 100) : cx, srcH = type == kStretchBlt ? I32(p + 104) : cy;
    m_canvas.Dib(dib.data(), dib.size(), dst, I32(p + 44), I32(p + 48), srcW, srcH, rop);
    return true;
  }

  bool StretchDib(const BYTE* p, size_t n) {
    if (n < 80) return false;
    std::vector<BYTE> dib;
    if (!PackedDib(p, n, PictureLe32(p + 48), PictureLe32(p + 52), PictureLe32(p + 56), PictureLe32(p + 60), &dib))
      return false;
    const LONG x = I32(p + 24), y = I32(p + 28);
    const RECT dst = Box(x, y, static_cast<double>(x) + I32(p + 72), static_cast<double>(y) + I32(p + 76));
    m_canvas.Dib(dib.data(), dib.size(), dst, I32(p + 32), I32(p + 36), I32(p + 40), I32(p + 44),
                 PictureLe32(p + 68));
    return true;
  }

  bool Font(const BYTE* p, size_t n) {
    if (n < 104) return false;
    const HFONT font = m_canvas.MakeFont(I32(p + 12), I32(p + 16), I32(p + 20), I32(p + 24), I32(p + 28), p + 32,
                                         Utf16Text(p + 40, 32));
    m_canvas.PutObject(PictureLe32(p + 8), font, p[35]);
    return true;
  }

  bool Text(DWORD type, const BYTE* p, size_t n) {
    if (n < 76) return false;
    const size_t chars = PictureLe32(p + 44), offset = PictureLe32(p + 48);
    const size_t unit = type == kExtTextOutW ? 2 : 1;
    if (offset > n || chars > (n - offset) / unit) return false;
    const std::string text = type == kExtTextOutW ? Utf16Text(p + offset, chars)
                                                  : MetafileText(p + offset, chars, m_canvas.Charset());
    m_canvas.Text(Point(p + 36), text);
    return true;
  }

  static MetafileCanvas::ArcKind ArcKindOf(DWORD type) {
    return type == kArc ? MetafileCanvas::ArcKind::kArc
           : type == kPie ? MetafileCanvas::ArcKind::kPie
                          : MetafileCanvas::ArcKind::kChord;
  }

  // A shape under a world transform that turns or shears it, or in a path:
  // its outline's points, worked out in logical units and each transformed.
  bool Outline(DWORD type, const BYTE* p) {
    const MetafileCanvas::Spot a = Spot(p + 8), b = Spot(p + 16);
    switch (type) {
      case kRectangle:
        DrawPolygon(Mapped({a, {b.x, a.y}, b, {a.x, b.y}}));
        break;
      case kEllipse: {
        const MetafileCanvas::Spot side{b.x, (a.y + b.y) / 2};
        DrawPolygon(Mapped(MetafileCanvas::ArcOutline(MetafileCanvas::ArcKind::kChord, a, b, side, side)));
        break;
      }
      case kRoundRect:
        DrawPolygon(Mapped(MetafileCanvas::RoundRectOutline(a, b, I32(p + 24), I32(p + 28))));
        break;
      default: {
        std::vector<POINT> pts = Mapped(MetafileCanvas::ArcOutline(ArcKindOf(type), a, b, Spot(p + 24), Spot(p + 32)));
        if (type == kArc) DrawPolyline(std::move(pts), false);
        else DrawPolygon(std::move(pts));
        break;
      }
    }
    return true;
  }

  // A region's rectangles, in the reference device's pixels, checked against
  // the record: the header's size, the count of rectangles and their bytes.
  bool ClipRegion(const BYTE* p, size_t n) {
    if (n < 16) return false;
    const size_t bytes = PictureLe32(p + 8);
    const DWORD mode = PictureLe32(p + 12);
    if (bytes > n - 16) return false;
    if (mode < RGN_AND || mode > RGN_COPY) return true;
    if (bytes == 0) {
      // No region only goes back to none.
      if (mode == RGN_COPY) m_canvas.NoClip();
      return true;
    }
    const BYTE* rgn = p + 16;
    if (bytes < kRegionHeader || PictureLe32(rgn) != kRegionHeader) return false;
    const size_t count = PictureLe32(rgn + 8);
    if (count > (bytes - kRegionHeader) / 16) return false;
    if (count > MetafileCanvas::kMaxClipRects) return true;
    std::vector<RECT> rects;
    for (size_t i = 0; i < count; ++i) {
      const BYTE* r = rgn + kRegionHeader + 16 * i;
      rects.push_back(RECT{DeviceX(I32(r)), DeviceY(I32(r + 4)), DeviceX(I32(r + 8)), DeviceY(I32(r + 12))});
    }
    m_canvas.ClipRegion(rects, static_cast<int>(mode));
    return true;
  }

  bool WorldTransform(DWORD type, const BYTE* p, size_t n) {
    if (n < (type == kSetWorldTransform ? 32u : 36u)) return false;
    const MetafileCanvas::Transform x{F32(p + 8), F32(p + 12), F32(p + 16), F32(p + 20), F32(p + 24), F32(p + 28)};
    MetafileCanvas::Transform world = m_map.world;
    switch (type == kSetWorldTransform ? kSet : PictureLe32(p + 32)) {
      case kIdentity: world = MetafileCanvas::Transform(); break;
      case kLeftMultiply: world = Then(x, world); break;
      case kRightMultiply: world = Then(world, x); break;
      case kSet: world = x; break;
      default: return true;
    }
    if (!Sane(world)) return true;
    m_map.world = world;
    Map();
    return true;
  }

  bool Record(DWORD type, const BYTE* p, size_t n) {
    HDC dc = m_canvas.Dc();
    auto need = [n](size_t bytes) { return n >= bytes; };
    switch (type) {
      case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
      case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16: case kPolylineTo16:
        return Poly(type, p, n);
      case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16:
        return PolyPoly(type, p, n);
      case kSetWindowExt: case kSetViewportExt: {
        if (!need(16)) return false;
        const LONG cx = I32(p + 8), cy = I32(p + 12);
        if (cx == 0 || cy == 0) return true;  // as GDI, an empty extent is refused
        (type == kSetWindowExt ? m_map.wExtX : m_map.vExtX) = cx;
        (type == kSetWindowExt ? m_map.wExtY : m_map.vExtY) = cy;
        Map();
        return true;
      }
      case kSetWindowOrg: case kSetViewportOrg:
        if (!need(16)) return false;
        (type == kSetWindowOrg ? m_map.wOrgX : m_map.vOrgX) = I32(p + 8);
        (type == kSetWindowOrg ? m_map.wOrgY : m_map.vOrgY) = I32(p + 12);
        Map();
        return true;
      case kSetMapMode:
        if (!need(12)) return false;
        if (I32(p + 8) >= kMmText && I32(p + 8) <= kMmAnisotropic) m_map.mode = I32(p + 8);
        Map();
        return true;
      case kSetPixel:
        if (!need(20)) return false;
        SetPixel(dc, Point(p + 8).x, Point(p + 8).y, ColorAt(p + 16));
        return true;
      case kSetBkMode: case kSetRop2: case kSetTextAlign: case kSetTextColor: case kSetBkColor:
        if (!need(12)) return false;
        if (type == kSetBkMode) SetBkMode(dc, I32(p + 8));
        if (type == kSetRop2) SetROP2(dc, I32(p + 8));
        if (type == kSetTextAlign) SetTextAlign(dc, PictureLe32(p + 8));
        if (type == kSetTextColor) SetTextColor(dc, ColorAt(p + 8));
        if (type == kSetBkColor) SetBkColor(dc, ColorAt(p + 8));
        return true;
      case kMoveTo: case kLineTo:
        if (!need(16)) return false;
        if (m_inPath) {
          DrawPolyline(type == kMoveTo ? std::vector<POINT>{Point(p + 8)}
                                       : std::vector<POINT>{m_canvas.Position(), Point(p + 8)},
                       type == kLineTo);
          m_canvas.MoveTo(Point(p + 8));
        } else if (type == kMoveTo) {
          m_canvas.MoveTo(Point(p + 8));
        } else {
          m_canvas.LineTo(Point(p + 8));
        }
        return true;
      case kBeginPath: case kAbortPath:
        DropPath();
        m_inPath = type == kBeginPath;
        return true;
      case kEndPath: m_inPath = false; return true;
      case kCloseFigure:
        if (m_inPath && !m_path.empty()) m_path.back().closed = true;
        return true;
      case kFillPath: case kStrokeAndFillPath: case kStrokePath:
        if (!need(24)) return false;
        UsePath(type);
        return true;
      case kSaveDc: Save(); return true;
      case kRestoreDc:
        if (!need(12)) return false;
        Restore(I32(p + 8));
        return true;
      case kSelectObject: {
        if (!need(12)) return false;
        const DWORD ih = PictureLe32(p + 8);
        if (ih & kStockObject) m_canvas.SelectStock(static_cast<int>(ih & ~kStockObject));
        else m_canvas.SelectObjectAt(ih);
        return true;
      }
      case kDeleteObject:
        if (!need(12)) return false;
        m_canvas.DeleteObjectAt(PictureLe32(p + 8));
        return true;
      case kCreatePen:
        if (!need(28)) return false;
        m_canvas.PutObject(PictureLe32(p + 8), m_canvas.MakePen(PictureLe32(p + 12), m_canvas.Dx(I32(p + 16)), ColorAt(p + 24)));
        return true;
      case kCreateBrushIndirect: {
        if (!need(24)) return false;
        LOGBRUSH lb{};
        lb.lbStyle = PictureLe32(p + 12);
        lb.lbColor = ColorAt(p + 16);
        lb.lbHatch = PictureLe32(p + 20);
        m_canvas.PutObject(PictureLe32(p + 8), CreateBrushIndirect(&lb));
        return true;
      }
      case kExtCreateFontIndirectW: return Font(p, n);
      case kRectangle: case kEllipse:
        if (!need(24)) return false;
        if (m_canvas.Turned() || m_inPath) return Outline(type, p);
        if (type == kRectangle) m_canvas.Rectangle(Box(p + 8));
        else m_canvas.Ellipse(Box(p + 8));
        return true;
      case kRoundRect:
        if (!need(32)) return false;
        if (m_canvas.Turned() || m_inPath) return Outline(type, p);
        m_canvas.RoundRect(Box(p + 8), m_canvas.Dx(I32(p + 24)), m_canvas.Dy(I32(p + 28)));
        return true;
      case kArc: case kChord: case kPie:
        if (!need(40)) return false;
        if (m_canvas.Turned() || m_inPath) return Outline(type, p);
        m_canvas.Arc(ArcKindOf(type), Box(p + 8), Point(p + 24), Point(p + 32));
        return true;
      case kSetPolyFillMode:
        if (!need(12)) return false;
        m_canvas.SetPolyFillMode(I32(p + 8));
        return true;
      case kExcludeClipRect: case kIntersectClipRect:
        if (!need(24)) return false;
        m_canvas.ClipRect(Around(p + 8), type == kIntersectClipRect ? RGN_AND : RGN_DIFF);
        return true;
      case kExtSelectClipRgn: return ClipRegion(p, n);
      case kSetWorldTransform: case kModifyWorldTransform: return WorldTransform(type, p, n);
      case kBitBlt: case kStretchBlt: return Blt(type, p, n);
      case kStretchDiBits: return StretchDib(p, n);
      case kExtTextOutA: case kExtTextOutW: return Text(type, p, n);
      default: return true;
    }
  }

  MetafileCanvas& m_canvas;
  Region m_region;
  double m_pxPerMmX, m_pxPerMmY;
  Mapping m_map;
  std::vector<Mapping> m_saved;
  bool m_inPath = false;
  std::vector<Figure> m_path;
  size_t m_pathPoints = 0;
};

}  // namespace

bool IsEnhancedMetafile(const BYTE* data, size_t size) {
  return size >= 44 && PictureLe32(data) == kHeader && PictureLe32(data + 40) == kEmfSignature;
}

bool DecodeEmfPicture(const BYTE* data, size_t size, CxImage* image) {
  if (!IsEnhancedMetafile(data, size)) return image->Fail("not an enhanced metafile");
  const DWORD headerSize = PictureLe32(data + 4);
  if (size < kHeaderSize || headerSize < kHeaderSize || headerSize > size || headerSize % 4 != 0)
    return image->Fail("the metafile's header is damaged");
  const double devX = I32(data + 72), devY = I32(data + 76), mmX = I32(data + 80), mmY = I32(data + 84);
  // The reference device's resolution; a screen's where the header gives none.
  const double pxPerMmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4;
  const double pxPerMmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;

  Region region;
  const LONG left = I32(data + 8), top = I32(data + 12), right = I32(data + 16), bottom = I32(data + 20);
  if (right >= left && bottom >= top) {
    region = {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right) - left + 1,
              static_cast<double>(bottom) - top + 1};
  } else {
    // Nothing drawn, as the bounds say: the frame (hundredths of a millimetre) instead.
    const double fl = I32(data + 24), ft = I32(data + 28), fr = I32(data + 32), fb = I32(data + 36);
    region = {fl / 100 * pxPerMmX, ft / 100 * pxPerMmY, (fr - fl) / 100 * pxPerMmX, (fb - ft) / 100 * pxPerMmY};
    if (!(region.width >= 1) || !(region.height >= 1)) return image->Fail("the metafile gives no picture size");
  }
  int cx, cy;
  MetafileCanvas::FitSize(region.width, region.height, 0, &cx, &cy);
  const size_t handles = PictureLe16(data + 56);
  bool played = true;
  if (!MetafileCanvas::Draw(cx, cy, image, [&](MetafileCanvas& canvas) {
        EmfPlayer player(canvas, region, pxPerMmX, pxPerMmY);
        played = player.Play(data, size, handles);
      }))
    return false;
  return played ? true : image->Fail("the metafile is damaged");
}
