// Windows metafiles replayed through the layer's GDI onto a white 24-bit
// picture: the records that draw lines, polygons, rectangles, ellipses, arcs,
// text and device-independent bitmaps, with the pen, brush and font objects
// they select, the polygon fill mode, clipping rectangles and regions. Other
// records are skipped. The window origin and extent map the records'
// coordinates to the picture's pixels (see MetafileCanvas).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MetafileCanvas.h"
#include "PictureDecoders.h"

namespace {

// When the first four bytes hold this key, a 22-byte placeable header comes before the standard
// one.
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

// The record function numbers, read from bytes 4 and 5 of each record. Any number not handled in
// Record falls to the default and is skipped.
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
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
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
  kSetPolyFillMode = 0x0106,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kSelectClipRegion = 0x012C,
};

// Record coordinates are signed, so they are read as signed 16-bit values.
short S16(const BYTE* p) { return static_cast<short>(PictureLe16(p)); }

// The colour is three bytes: red, green, blue. The fourth byte of the stored value is not read.
COLORREF ColorAt(const BYTE* p) { return RGB(p[0], p[1], p[2]); }

// The player keeps the window origin and extent, and every change to them re-maps the canvas.
// Record reads each record's parameters and turns its coordinates into pixels through the canvas's
// X and Y.
class WmfPlayer {
public:
  // Mapping before the first record means records drawn before any window record use the frame
  // DecodeWmfPicture found.
  WmfPlayer(MetafileCanvas& canvas, int orgX, int orgY, int extX, int extY) : m_canvas(canvas) {
    m_orgX = orgX, m_orgY = orgY, m_extX = extX, m_extY = extY;
    Map();
  }

  // Each record is a 32-bit size in 16-bit words, counting its own 6-byte header, then the
  // function, then the parameters. A size of 5 gives 4 parameter bytes and a step of 10. The loop
  // stops on a size under 3, a size past the data, the end record, or when the canvas's Spend
  // check refuses another record.
  void Play(const BYTE* p, const BYTE* end, size_t objectCount) {
    // The object table is sized from the header before any create record fills it.
    m_canvas.ResizeObjects(objectCount);
    while (end - p >= 6) {
      const DWORD words = PictureLe32(p);
      const WORD function = static_cast<WORD>(PictureLe16(p + 4));
      if (words < 3 || words > static_cast<DWORD>((end - p) / 2) || function == kEof ||
          !m_canvas.Spend(MetafileCanvas::kRecordCost))
        break;
      Record(function, p + 6, static_cast<size_t>(words) * 2 - 6);
      p += static_cast<size_t>(words) * 2;
    }
  }

private:
  // The window (origin and extent) fills the picture.
  void Map() {
    m_canvas.SetMapping({static_cast<double>(m_orgX), static_cast<double>(m_canvas.Width()), static_cast<double>(m_extX), 0},
                        {static_cast<double>(m_orgY), static_cast<double>(m_canvas.Height()), static_cast<double>(m_extY), 0});
  }
  int X(int x) const { return m_canvas.X(x); }
  int Y(int y) const { return m_canvas.Y(y); }

  // Each point is an x then a y, 4 bytes in all. Callers make sure count * 4 bytes are in the
  // record.
  std::vector<POINT> Points(const BYTE* p, size_t count) const {
    std::vector<POINT> pts(count);
    for (size_t i = 0; i < count; ++i) pts[i] = POINT{X(S16(p + 4 * i)), Y(S16(p + 4 * i + 2))};
    return pts;
  }

  // The string is decoded with the charset of the font the canvas has selected.
  void Text(int x, int y, const BYTE* s, size_t n) {
    m_canvas.Text(POINT{X(x), Y(y)}, MetafileText(s, n, m_canvas.Charset()));
  }

  void Dib(const BYTE* p, size_t n, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
           DWORD rop) {
    // Only the destination corners are mapped to pixels; the source rectangle stays in the
    // bitmap's own pixels.
    m_canvas.Dib(p, n, RECT{X(xDst), Y(yDst), X(xDst + wDst), Y(yDst + hDst)}, xSrc, ySrc, wSrc, hSrc, rop);
  }

  // A region's bands: after a header of 22 bytes, each band is a count of x
  // values, its top and bottom, the left and right pairs, and the count
  // again. None where the bands do not fit the record or are too many.
  HRGN Region(const BYTE* p, size_t n) {
    if (n < 22) return nullptr;
    // The band count is read from offset 10 of the region header.
    const size_t bands = PictureLe16(p + 10);
    std::vector<RECT> rects;
    size_t at = 22;
    for (size_t b = 0; b < bands; ++b) {
      if (n - at < 6) return nullptr;
      const size_t xs = PictureLe16(p + at);
      const int top = S16(p + at + 2), bottom = S16(p + at + 4);
      // Each band needs an even count of x values (left and right pairs) plus the trailing count,
      // which is (xs + 1) * 2 bytes after its first 6. The rectangle total is capped at
      // kMaxClipRects.
      if (xs % 2 != 0 || (n - at - 6) / 2 < xs + 1 || rects.size() + xs / 2 > MetafileCanvas::kMaxClipRects)
        return nullptr;
      for (size_t k = 0; k < xs; k += 2)
        rects.push_back(RECT{X(S16(p + at + 6 + 2 * k)), Y(top), X(S16(p + at + 8 + 2 * k)), Y(bottom)});
      // A band with xs = 2 spans 6 + 4 + 2 = 12 bytes.
      at += 6 + 2 * xs + 2;
    }
    return rects.empty() ? nullptr : m_canvas.MakeRegion(rects);
  }

  // A box of four 16-bit values, bottom first, as the records hold them.
  RECT Box(const BYTE* p) const { return RECT{X(S16(p + 6)), Y(S16(p + 4)), X(S16(p + 2)), Y(S16(p))}; }

  // Parameters are stored last argument first, so LineTo holds y before x, and has checks that n
  // covers every byte read before reading.
  void Record(WORD function, const BYTE* p, size_t n) {
    auto has = [n](size_t bytes) { return n >= bytes; };
    HDC dc = m_canvas.Dc();
    switch (function) {
      case kSaveDc: m_canvas.Save(); break;
      case kRestoreDc: if (has(2)) m_canvas.Restore(S16(p)); break;
      case kSetPolyFillMode: if (has(2)) m_canvas.SetPolyFillMode(S16(p)); break;
      case kExcludeClipRect:
      case kIntersectClipRect:
        if (has(8)) m_canvas.ClipRect(Box(p), function == kIntersectClipRect ? RGN_AND : RGN_DIFF);
        break;
      case kSelectClipRegion:
        if (has(2)) m_canvas.ClipToObject(PictureLe16(p));
        break;
      // A region that cannot be read is still added, as nullptr, so the objects created after it
      // keep their indices.
      case kCreateRegion: m_canvas.AddObject(Region(p, n)); break;
      case kSetBkColor: if (has(4)) SetBkColor(dc, ColorAt(p)); break;
      case kSetBkMode: if (has(2)) SetBkMode(dc, S16(p)); break;
      case kSetRop2: if (has(2)) SetROP2(dc, S16(p)); break;
      case kSetTextAlign: if (has(2)) SetTextAlign(dc, PictureLe16(p)); break;
      case kSetTextColor: if (has(4)) SetTextColor(dc, ColorAt(p)); break;
      case kSetWindowOrg:
        // The origin is stored y then x, and the canvas is re-mapped at once so the following
        // records use it.
        if (has(4)) m_orgY = S16(p), m_orgX = S16(p + 2), Map();
        break;
      case kSetWindowExt:
        // A zero extent on either axis is ignored, and the previous extent stays.
        if (has(4) && S16(p) != 0 && S16(p + 2) != 0) m_extY = S16(p), m_extX = S16(p + 2), Map();
        break;
      case kMoveTo: if (has(4)) m_canvas.MoveTo(POINT{X(S16(p + 2)), Y(S16(p))}); break;
      case kLineTo: if (has(4)) m_canvas.LineTo(POINT{X(S16(p + 2)), Y(S16(p))}); break;
      case kRectangle:
        if (has(8)) m_canvas.Rectangle(Box(p));
        break;
      case kRoundRect:
        // The corner height is at offset 0 and its width at 2, with the box after them. Dx and Dy
        // scale lengths rather than positions.
        if (has(12)) m_canvas.RoundRect(Box(p + 4), m_canvas.Dx(S16(p + 2)), m_canvas.Dy(S16(p)));
        break;
      case kEllipse:
        if (has(8)) m_canvas.Ellipse(Box(p));
        break;
      case kArc:
      case kPie:
      case kChord:
        if (has(16)) {
          const MetafileCanvas::ArcKind kind = function == kArc   ? MetafileCanvas::ArcKind::kArc
                                               : function == kPie ? MetafileCanvas::ArcKind::kPie
                                                                  : MetafileCanvas::ArcKind::kChord;
          // The box comes after two points. The point at offsets 4 and 6 is passed first, and the
          // one at 0 and 2 second.
          m_canvas.Arc(kind, Box(p + 8), POINT{X(S16(p + 6)), Y(S16(p + 4))}, POINT{X(S16(p + 2)), Y(S16(p))});
        }
        break;
      // The colour comes first, then y, then x.
      case kSetPixel: if (has(8)) SetPixel(dc, X(S16(p + 6)), Y(S16(p + 4)), ColorAt(p)); break;
      case kPolygon:
      case kPolyline: {
        if (!has(2)) break;
        // The point count is clipped to the points the record holds. Shapes with fewer than two
        // points are not drawn.
        const size_t count = std::min<size_t>(PictureLe16(p), (n - 2) / 4);
        if (count < 2) break;
        if (function == kPolygon) {
          m_canvas.Polygon(Points(p + 2, count));
        } else {
          m_canvas.Polyline(Points(p + 2, count));
        }
        break;
      }
      case kPolyPolygon: {
        if (!has(2)) break;
        const size_t polys = PictureLe16(p);
        // Each polygon's point count is 2 bytes, and all the counts come before the points.
        // Drawing stops at the first polygon whose points do not fit; the polygons before it are
        // kept.
        if ((n - 2) / 2 < polys) break;
        size_t at = 2 + 2 * polys;
        for (size_t i = 0; i < polys; ++i) {
          const size_t count = PictureLe16(p + 2 + 2 * i);
          if ((n - at) / 4 < count) break;
          if (count >= 2) m_canvas.Polygon(Points(p + at, count));
          at += 4 * count;
        }
        break;
      }
      case kTextOut: {
        if (!has(2)) break;
        // The string is padded to an even length, with y and then x after it. A count of 3 pads to
        // 4, puts y at offset 6 and x at 8, and needs 10 bytes.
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
        // With either option, an 8-byte rectangle comes before the string; it is skipped here, not
        // used.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) at += 8;
        // Testing n < at first keeps n - at from wrapping.
        if (n < at || n - at < count) break;
        Text(S16(p + 2), S16(p), p + at, count);
        break;
      }
      case kCreatePenIndirect:
        // The pen's style is at offset 0, its width at 2 (scaled by Dx), and its colour at 6.
        if (has(10)) m_canvas.AddObject(m_canvas.MakePen(PictureLe16(p), m_canvas.Dx(S16(p + 2)), ColorAt(p + 6)));
        break;
      case kCreateBrushIndirect: {
        if (!has(8)) break;
        // The brush is style, colour, then hatch, in the record's own order.
        LOGBRUSH lb{};
        lb.lbStyle = PictureLe16(p);
        lb.lbColor = ColorAt(p + 2);
        lb.lbHatch = PictureLe16(p + 6);
        m_canvas.AddObject(CreateBrushIndirect(&lb));
        break;
      }
      case kCreateFontIndirect: {
        if (!has(18)) break;
        // The face name starts at offset 18. It ends at the first zero byte, the end of the
        // record, or LF_FACESIZE - 1 bytes, whichever comes first. Byte 13 is the charset, which
        // is used both to decode the name and to store with the font.
        const size_t faceBytes = std::min<size_t>(n - 18, LF_FACESIZE - 1);
        size_t len = 0;
        while (len < faceBytes && p[18 + len]) ++len;
        m_canvas.AddObject(
            m_canvas.MakeFont(S16(p), S16(p + 2), S16(p + 4), S16(p + 6), S16(p + 8), p + 10, MetafileText(p + 18, len, p[13])),
            p[13]);
        break;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
        // These objects are not drawn with, but each takes a slot so later indices still match the
        // records.
        m_canvas.AddObject(nullptr);
        break;
      case kSelectObject: if (has(2)) m_canvas.SelectObjectAt(PictureLe16(p)); break;
      case kDeleteObject: if (has(2)) m_canvas.DeleteObjectAt(PictureLe16(p)); break;
      // The raster operation is a 32-bit value first, then source and destination geometry in
      // reverse order, then the bitmap.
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
          // BitBlt does not scale, so one width and height serve for both source and destination.
          Dib(p + 16, n - 16, S16(p + 14), S16(p + 12), w, h, S16(p + 6), S16(p + 4), w, h, PictureLe32(p));
        }
        break;
      default:
        break;
    }
  }

  MetafileCanvas& m_canvas;
  int m_orgX, m_orgY, m_extX, m_extY;
};

}  // namespace

bool DecodeWmfPicture(const BYTE* data, size_t size, CxImage* image) {
  // Enhanced metafiles go to their own decoder.
  if (IsEnhancedMetafile(data, size)) return DecodeEmfPicture(data, size, image);

  const BYTE* p = data;
  const BYTE* end = data + size;
  int orgX = 0, orgY = 0, extX = 0, extY = 0, cx = 0, cy = 0;
  // The placeable header gives the picture's bounds in units of inch per inch; 1440 is used when
  // inch is 0.
  if (size >= 22 && PictureLe32(p) == kPlaceableKey) {
    const int left = S16(p + 6), top = S16(p + 8), right = S16(p + 10), bottom = S16(p + 12);
    const int inch = static_cast<int>(PictureLe16(p + 14));
    orgX = left;
    orgY = top;
    extX = right - left;
    extY = bottom - top;
    MetafileCanvas::FitSize(extX, extY, inch ? inch : 1440, &cx, &cy);
    p += 22;
  }
  // The standard header is 18 bytes, of type 1 or 2, with a header size of 9 words. The object
  // count sits at offset 10.
  if (end - p < 18 || PictureLe16(p + 2) != 9 || (PictureLe16(p) != 1 && PictureLe16(p) != 2))
    return image->Fail("not a Windows metafile");
  const size_t objectCount = PictureLe16(p + 10);
  p += 18;
  // cx stays 0 when there is no placeable header or when FitSize gave no width.
  if (cx == 0) {
    // No placeable header: the first window extent and origin give the frame, 1:1.
    for (const BYTE* r = p; end - r >= 6;) {
      const DWORD words = PictureLe32(r);
      if (words < 3 || words > static_cast<DWORD>((end - r) / 2) || PictureLe16(r + 4) == kEof) break;
      // The first origin record is kept unless it was (0, 0), in which case a later one can still
      // set it. Only the first non-zero extent is kept.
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
    MetafileCanvas::FitSize(extX, extY, 0, &cx, &cy);
  }
  // A placeable header can give zero width or height, and this also catches that.
  if (extX == 0 || extY == 0) return image->Fail("the metafile gives no picture size");

  // Draw owns the canvas, so the player lives only for this callback.
  return MetafileCanvas::Draw(cx, cy, image, [&](MetafileCanvas& canvas) {
    WmfPlayer player(canvas, orgX, orgY, extX, extY);
    player.Play(p, end, objectCount);
  });
}
