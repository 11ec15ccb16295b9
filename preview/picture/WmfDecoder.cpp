// Windows metafiles replayed through the layer's GDI onto a white 24-bit
// picture: the records that draw lines, polygons, rectangles, ellipses, text
// and device-independent bitmaps, with the pen, brush and font objects they
// select. Other records are skipped. An enhanced metafile (which the same
// format id may name) gives an empty white picture of its bounds.
//
// The layer's DCs map MM_TEXT only, so the window origin and extent are
// applied here, to every coordinate before it reaches the GDI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PictureDecoders.h"
#include "win/resimage.h"
#include "win/text.h"

namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr DWORD kEmfSignature = 0x464D4520;  // " EMF"
// Pictures are drawn at 96 pixels an inch, and at most this wide and high.
constexpr int kMaxSide = 4096;
constexpr int kScreenDpi = 96;
constexpr size_t kMaxObjects = 4096;
// The layer's GDI walks a line or an ellipse box point by point, clipped or
// not, so shapes are cut down to the picture (with this margin for pens)
// before they reach it; pens and type are kept to sizes a picture can show.
constexpr int kMargin = 128;
constexpr int kMaxPenWidth = 64;
constexpr int kMaxFontHeight = 2048;
constexpr long long kFar = 16384;

enum : WORD {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kRestoreDc = 0x0127,
  kSetBkColor = 0x0201,
  kSetBkMode = 0x0102,
  kSetRop2 = 0x0104,
  kSetTextAlign = 0x012E,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kMoveTo = 0x0214,
  kLineTo = 0x0213,
  kRectangle = 0x041B,
  kRoundRect = 0x061C,
  kEllipse = 0x0418,
  kSetPixel = 0x041F,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kPolyPolygon = 0x0538,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kDibCreatePatternBrush = 0x0142,
  kCreateRegion = 0x06FF,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

short S16(const BYTE* p) { return static_cast<short>(PictureLe16(p)); }

COLORREF ColorAt(const BYTE* p) { return RGB(p[0], p[1], p[2]); }

// Text in the font's character set, as UTF-8 for the layer's GDI.
std::string TextOf(const BYTE* p, size_t n, BYTE charset) {
  std::string bytes(reinterpret_cast<const char*>(p), n);
  std::string out;
  if (charset == SHIFTJIS_CHARSET && bfwin::Cp932ToUtf8(bytes, &out)) return out;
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

class WmfPlayer {
public:
  WmfPlayer(HDC dc, int width, int height, int orgX, int orgY, int extX, int extY)
      : m_dc(dc), m_width(width), m_height(height), m_orgX(orgX), m_orgY(orgY), m_extX(extX), m_extY(extY) {}

  ~WmfPlayer() {
    SelectObject(m_dc, GetStockObject(BLACK_PEN));
    SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
    SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
    for (const Slot& s : m_objects)
      if (s.handle) DeleteObject(s.handle);
    for (HGDIOBJ h : m_released) DeleteObject(h);
  }

  void Play(const BYTE* p, const BYTE* end, size_t objectCount) {
    m_objects.resize(std::min(objectCount, kMaxObjects));
    while (end - p >= 6) {
      const DWORD words = PictureLe32(p);
      const WORD function = static_cast<WORD>(PictureLe16(p + 4));
      if (words < 3 || words > static_cast<DWORD>((end - p) / 2) || function == kEof) break;
      Record(function, p + 6, static_cast<size_t>(words) * 2 - 6);
      p += static_cast<size_t>(words) * 2;
    }
  }

private:
  struct Slot {
    HGDIOBJ handle = nullptr;
    bool used = false;
    BYTE charset = 0;
  };

  // Device coordinates, kept within kFar of the picture.
  int X(int x) const { return Near(m_extX ? (static_cast<long long>(x) - m_orgX) * m_width / m_extX : x); }
  int Y(int y) const { return Near(m_extY ? (static_cast<long long>(y) - m_orgY) * m_height / m_extY : y); }
  long long Dx(int d) const { return m_extX ? std::llabs(static_cast<long long>(d) * m_width / m_extX) : std::llabs(d); }
  long long Dy(int d) const { return m_extY ? std::llabs(static_cast<long long>(d) * m_height / m_extY) : std::llabs(d); }
  static int Near(long long v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); }

  // The part of the segment inside the picture and its margin (Liang-Barsky).
  bool ClipSegment(POINT* a, POINT* b) const {
    const double x0 = a->x, y0 = a->y, dx = b->x - x0, dy = b->y - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kMargin, m_width + kMargin - x0, y0 + kMargin, m_height + kMargin - y0};
    for (int i = 0; i < 4; ++i) {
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

  void Line(POINT a, POINT b) {
    if (!ClipSegment(&a, &b)) return;
    MoveToEx(m_dc, a.x, a.y, nullptr);
    LineTo(m_dc, b.x, b.y);
  }

  // The polygon cut to the picture and its margin (Sutherland-Hodgman); the
  // edges added along the cut lie in the margin, out of sight.
  std::vector<POINT> ClipPolygon(std::vector<POINT> pts) const {
    const LONG lo[2] = {-kMargin, -kMargin}, hi[2] = {m_width + kMargin, m_height + kMargin};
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

  void DrawPolygon(std::vector<POINT> pts) {
    pts = ClipPolygon(std::move(pts));
    if (pts.size() >= 2) Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
  }

  // Objects take the lowest free slot, whether or not we can draw with them.
  void AddObject(HGDIOBJ h, BYTE charset = 0) {
    for (Slot& s : m_objects) {
      if (!s.used) {
        s = Slot{h, true, charset};
        return;
      }
    }
    if (h) DeleteObject(h);
  }

  std::vector<POINT> Points(const BYTE* p, size_t count) const {
    std::vector<POINT> pts(count);
    for (size_t i = 0; i < count; ++i) pts[i] = POINT{X(S16(p + 4 * i)), Y(S16(p + 4 * i + 2))};
    return pts;
  }

  void Text(int x, int y, const BYTE* s, size_t n) {
    std::string text = TextOf(s, n, m_charset);
    TextOut(m_dc, X(x), Y(y), text.c_str(), static_cast<int>(text.size()));
  }

  void Dib(const BYTE* p, size_t n, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
           DWORD rop) {
    bfwin::DibLayout layout;
    bfwin::DecodedImage dib;
    if (!bfwin::CheckDib(p, n, &layout) || !bfwin::DecodeDib(p, n, &dib)) return;
    for (DWORD& v : dib.pixels) v &= 0x00FFFFFF;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = dib.width;
    bi.bmiHeader.biHeight = -dib.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Source rows count from the bottom of a bottom-up DIB.
    if (!layout.topDown) ySrc = dib.height - ySrc - hSrc;
    const int left = X(xDst), top = Y(yDst), right = X(xDst + wDst), bottom = Y(yDst + hDst);
    StretchDIBits(m_dc, left, top, right - left, bottom - top, xSrc, ySrc, wSrc, hSrc, dib.pixels.data(), &bi,
                  DIB_RGB_COLORS, rop);
  }

  void Record(WORD function, const BYTE* p, size_t n) {
    auto has = [n](size_t bytes) { return n >= bytes; };
    switch (function) {
      case kSaveDc: SaveDC(m_dc); break;
      case kRestoreDc: if (has(2)) RestoreDC(m_dc, S16(p)); break;
      case kSetBkColor: if (has(4)) SetBkColor(m_dc, ColorAt(p)); break;
      case kSetBkMode: if (has(2)) SetBkMode(m_dc, S16(p)); break;
      case kSetRop2: if (has(2)) SetROP2(m_dc, S16(p)); break;
      case kSetTextAlign: if (has(2)) SetTextAlign(m_dc, PictureLe16(p)); break;
      case kSetTextColor: if (has(4)) SetTextColor(m_dc, ColorAt(p)); break;
      case kSetWindowOrg: if (has(4)) m_orgY = S16(p), m_orgX = S16(p + 2); break;
      case kSetWindowExt:
        if (has(4) && S16(p) != 0 && S16(p + 2) != 0) m_extY = S16(p), m_extX = S16(p + 2);
        break;
      case kMoveTo: if (has(4)) m_pos = POINT{X(S16(p + 2)), Y(S16(p))}; break;
      case kLineTo:
        if (has(4)) {
          const POINT to{X(S16(p + 2)), Y(S16(p))};
          Line(m_pos, to);
          m_pos = to;
        }
        break;
      case kRectangle:
        if (has(8)) Rectangle(m_dc, X(S16(p + 6)), Y(S16(p + 4)), X(S16(p + 2)), Y(S16(p)));
        break;
      case kRoundRect:  // drawn square-cornered: the layer has no rounded rectangles
        if (has(12)) Rectangle(m_dc, X(S16(p + 10)), Y(S16(p + 8)), X(S16(p + 6)), Y(S16(p + 4)));
        break;
      case kEllipse:
        if (has(8)) Ellipse(m_dc, X(S16(p + 6)), Y(S16(p + 4)), X(S16(p + 2)), Y(S16(p)));
        break;
      case kSetPixel: if (has(8)) SetPixel(m_dc, X(S16(p + 6)), Y(S16(p + 4)), ColorAt(p)); break;
      case kPolygon:
      case kPolyline: {
        if (!has(2)) break;
        const size_t count = std::min<size_t>(PictureLe16(p), (n - 2) / 4);
        std::vector<POINT> pts = Points(p + 2, count);
        if (count < 2) break;
        if (function == kPolygon) {
          DrawPolygon(std::move(pts));
        } else {
          for (size_t i = 1; i < count; ++i) Line(pts[i - 1], pts[i]);
        }
        break;
      }
      case kPolyPolygon: {
        if (!has(2)) break;
        const size_t polys = PictureLe16(p);
        if ((n - 2) / 2 < polys) break;
        size_t at = 2 + 2 * polys;
        for (size_t i = 0; i < polys; ++i) {
          const size_t count = PictureLe16(p + 2 + 2 * i);
          if ((n - at) / 4 < count) break;
          std::vector<POINT> pts = Points(p + at, count);
          if (count >= 2) DrawPolygon(std::move(pts));
          at += 4 * count;
        }
        break;
      }
      case kTextOut: {
        if (!has(2)) break;
        const size_t count = PictureLe16(p), padded = (count + 1) & ~size_t{1};
        if (n < 2 + padded + 4) break;
        Text(S16(p + 2 + padded + 2), S16(p + 2 + padded), p + 2, count);
        break;
      }
      case kExtTextOut: {
        if (!has(8)) break;
        const size_t count = PictureLe16(p + 4);
        const WORD options = static_cast<WORD>(PictureLe16(p + 6));
        size_t at = 8;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) at += 8;
        if (n < at || n - at < count) break;
        Text(S16(p + 2), S16(p), p + at, count);
        break;
      }
      case kCreatePenIndirect: {
        if (!has(10)) break;
        const int width = static_cast<int>(std::min<long long>(Dx(S16(p + 2)), kMaxPenWidth));
        AddObject(CreatePen(PictureLe16(p) & 0x0F, width, ColorAt(p + 6)));
        break;
      }
      case kCreateBrushIndirect: {
        if (!has(8)) break;
        LOGBRUSH lb{};
        lb.lbStyle = PictureLe16(p);
        lb.lbColor = ColorAt(p + 2);
        lb.lbHatch = PictureLe16(p + 6);
        AddObject(CreateBrushIndirect(&lb));
        break;
      }
      case kCreateFontIndirect: {
        if (!has(18)) break;
        LOGFONT lf{};
        const LONG height = static_cast<LONG>(std::min<long long>(Dy(S16(p)), kMaxFontHeight));
        lf.lfHeight = S16(p) < 0 ? -height : height;
        lf.lfWidth = static_cast<LONG>(std::min<long long>(Dx(S16(p + 2)), kMaxFontHeight));
        lf.lfEscapement = S16(p + 4);
        lf.lfOrientation = S16(p + 6);
        lf.lfWeight = S16(p + 8);
        lf.lfItalic = p[10];
        lf.lfUnderline = p[11];
        lf.lfStrikeOut = p[12];
        lf.lfCharSet = p[13];
        const size_t faceBytes = std::min<size_t>(n - 18, LF_FACESIZE - 1);
        size_t len = 0;
        while (len < faceBytes && p[18 + len]) ++len;
        std::string face = TextOf(p + 18, len, p[13]);
        std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        AddObject(CreateFontIndirect(&lf), p[13]);
        break;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion:
        AddObject(nullptr);
        break;
      case kSelectObject: {
        if (!has(2)) break;
        const size_t i = PictureLe16(p);
        if (i < m_objects.size() && m_objects[i].used && m_objects[i].handle) {
          SelectObject(m_dc, m_objects[i].handle);
          if (GetObjectType(m_objects[i].handle) == OBJ_FONT) m_charset = m_objects[i].charset;
        }
        break;
      }
      case kDeleteObject: {
        if (!has(2)) break;
        const size_t i = PictureLe16(p);
        // The handle may still be selected; it goes when the picture is done.
        if (i < m_objects.size() && m_objects[i].used) {
          if (m_objects[i].handle) m_released.push_back(m_objects[i].handle);
          m_objects[i] = Slot();
        }
        break;
      }
      case kStretchDib:
        if (has(22)) {
          Dib(p + 22, n - 22, S16(p + 20), S16(p + 18), S16(p + 16), S16(p + 14), S16(p + 12), S16(p + 10),
              S16(p + 8), S16(p + 6), PictureLe32(p));
        }
        break;
      case kDibStretchBlt:
        if (has(20)) {
          Dib(p + 20, n - 20, S16(p + 18), S16(p + 16), S16(p + 14), S16(p + 12), S16(p + 10), S16(p + 8),
              S16(p + 6), S16(p + 4), PictureLe32(p));
        }
        break;
      case kDibBitBlt:
        if (has(16)) {
          const int w = S16(p + 10), h = S16(p + 8);
          Dib(p + 16, n - 16, S16(p + 14), S16(p + 12), w, h, S16(p + 6), S16(p + 4), w, h, PictureLe32(p));
        }
        break;
      default:
        break;
    }
  }

  HDC m_dc;
  int m_width, m_height;
  int m_orgX, m_orgY, m_extX, m_extY;
  BYTE m_charset = 0;
  POINT m_pos{0, 0};  // the current position, kept here so that lines can be cut
  std::vector<Slot> m_objects;
  std::vector<HGDIOBJ> m_released;
};

// The picture's size in pixels for a frame of (w, h) units at unitsPerInch.
void FitSize(long long w, long long h, long long unitsPerInch, int* cx, int* cy) {
  w = std::llabs(w);
  h = std::llabs(h);
  long long x = unitsPerInch > 0 ? w * kScreenDpi / unitsPerInch : w;
  long long y = unitsPerInch > 0 ? h * kScreenDpi / unitsPerInch : h;
  x = std::max(1ll, x);
  y = std::max(1ll, y);
  if (x > kMaxSide || y > kMaxSide) {
    const long long big = std::max(x, y);
    x = std::max(1ll, x * kMaxSide / big);
    y = std::max(1ll, y * kMaxSide / big);
  }
  *cx = static_cast<int>(x);
  *cy = static_cast<int>(y);
}

bool EmptyPicture(int cx, int cy, CxImage* image) {
  if (!image->Create(static_cast<DWORD>(cx), static_cast<DWORD>(cy), 24)) return false;
  std::fill(image->Row(0), image->Row(0) + static_cast<size_t>(cx) * cy, PictureRgb(255, 255, 255));
  return true;
}

}  // namespace

bool DecodeWmfPicture(const BYTE* data, size_t size, CxImage* image) {
  // Enhanced metafiles: the header record's bounds (inclusive, in device pixels).
  if (size >= 88 && PictureLe32(data) == 1 && PictureLe32(data + 40) == kEmfSignature) {
    const long long w = static_cast<long long>(static_cast<LONG>(PictureLe32(data + 16))) -
                        static_cast<LONG>(PictureLe32(data + 8)) + 1;
    const long long h = static_cast<long long>(static_cast<LONG>(PictureLe32(data + 20))) -
                        static_cast<LONG>(PictureLe32(data + 12)) + 1;
    int cx, cy;
    FitSize(w, h, 0, &cx, &cy);
    return EmptyPicture(cx, cy, image);
  }

  const BYTE* p = data;
  const BYTE* end = data + size;
  int orgX = 0, orgY = 0, extX = 0, extY = 0, cx = 0, cy = 0;
  if (size >= 22 && PictureLe32(p) == kPlaceableKey) {
    const int left = S16(p + 6), top = S16(p + 8), right = S16(p + 10), bottom = S16(p + 12);
    const int inch = static_cast<int>(PictureLe16(p + 14));
    orgX = left;
    orgY = top;
    extX = right - left;
    extY = bottom - top;
    FitSize(extX, extY, inch ? inch : 1440, &cx, &cy);
    p += 22;
  }
  if (end - p < 18 || PictureLe16(p + 2) != 9 || (PictureLe16(p) != 1 && PictureLe16(p) != 2))
    return image->Fail("not a Windows metafile");
  const size_t objectCount = PictureLe16(p + 10);
  p += 18;
  if (cx == 0) {
    // No placeable header: the first window extent and origin give the frame, 1:1.
    for (const BYTE* r = p; end - r >= 6;) {
      const DWORD words = PictureLe32(r);
      if (words < 3 || words > static_cast<DWORD>((end - r) / 2) || PictureLe16(r + 4) == kEof) break;
      if (PictureLe16(r + 4) == kSetWindowOrg && words >= 5 && orgX == 0 && orgY == 0) {
        orgY = S16(r + 6);
        orgX = S16(r + 8);
      } else if (PictureLe16(r + 4) == kSetWindowExt && words >= 5 && extX == 0) {
        extY = S16(r + 6);
        extX = S16(r + 8);
      }
      r += static_cast<size_t>(words) * 2;
    }
    if (extX == 0 || extY == 0) return image->Fail("the metafile gives no picture size");
    FitSize(extX, extY, 0, &cx, &cy);
  }
  if (extX == 0 || extY == 0) return image->Fail("the metafile gives no picture size");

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
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  {
    WmfPlayer player(dc, cx, cy, orgX, orgY, extX, extY);
    player.Play(p, end, objectCount);
  }
  GdiFlush();
  bool ok = image->Create(static_cast<DWORD>(cx), static_cast<DWORD>(cy), 24);
  if (ok) {
    const DWORD* src = static_cast<const DWORD*>(bits);
    DWORD* dst = image->Row(0);
    for (size_t i = 0, n = static_cast<size_t>(cx) * cy; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
  }
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return ok;
}
