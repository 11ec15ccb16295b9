// What the metafile players (WMF and EMF) draw with: the picture's DC and the
// mapping from a record's coordinates to its pixels, the table of objects the
// records make and select, and shapes cut down to the picture before they
// reach the layer's GDI.
//
// The layer's DCs map MM_TEXT only, so the players' mapping is applied here,
// to every coordinate before it reaches the GDI. The GDI walks a line or an
// ellipse box point by point, clipped or not, so shapes are cut to the
// picture (with a margin for pens); pens and type are kept to sizes a picture
// can show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ximage.h"

class MetafileCanvas {
public:
  // One axis of the mapping: pixel = (v - org) * num / den + off.
  struct Axis {
    double org = 0, num = 1, den = 1, off = 0;
  };
  // A world transform, applied to a point before the mapping:
  // (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy).
  struct Transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool Turns() const { return m12 != 0 || m21 != 0; }
  };
  // A point before it is rounded to a pixel.
  struct Spot {
    double x, y;
  };

  static constexpr size_t kMaxObjects = 4096;

  MetafileCanvas(HDC dc, int width, int height);
  ~MetafileCanvas();
  MetafileCanvas(const MetafileCanvas&) = delete;
  MetafileCanvas& operator=(const MetafileCanvas&) = delete;

  // Draws on a white picture of cx x cy pixels, which becomes the image's.
  static bool Draw(int cx, int cy, CxImage* image, const std::function<void(MetafileCanvas&)>& play);
  // The picture's size in pixels for a frame of (w, h) units at unitsPerInch
  // (0: one unit a pixel), at most kMaxSide either way.
  static void FitSize(double w, double h, double unitsPerInch, int* cx, int* cy);

  // The smallest box holding every point.
  static RECT Around(const POINT* pts, size_t count);

  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void SetMapping(const Axis& x, const Axis& y) {
    m_x = x;
    m_y = y;
  }
  void SetTransform(const Transform& t) { m_world = t; }
  // Whether the world transform turns or shears: boxes are then no longer
  // boxes, and shapes are drawn as outlines of their points (see Outline).
  bool Turned() const { return m_world.Turns(); }
  // Pixels, kept within reach of the picture. X and Y alone ignore a
  // turning world transform; At applies it whole.
  int X(double x) const { return Map(m_x, x * m_world.m11 + m_world.dx); }
  int Y(double y) const { return Map(m_y, y * m_world.m22 + m_world.dy); }
  POINT At(double x, double y) const {
    return POINT{Map(m_x, x * m_world.m11 + y * m_world.m21 + m_world.dx),
                 Map(m_y, x * m_world.m12 + y * m_world.m22 + m_world.dy)};
  }
  // Lengths in pixels (pen widths, type sizes), kept to what a picture shows.
  int Dx(double d) const { return Length(m_x, d); }
  int Dy(double d) const { return Length(m_y, d); }

  // Lines from the current position, kept here so that lines can be cut.
  void MoveTo(POINT p) { m_pos = p; }
  void LineTo(POINT p);
  POINT Position() const { return m_pos; }
  void Polyline(const std::vector<POINT>& pts);
  void Polygon(std::vector<POINT> pts);
  // The inside of several outlines at once, as the fill mode says, with no edge drawn.
  void FillFigures(const std::vector<std::vector<POINT>>& figures);
  void Rectangle(RECT r);
  void Ellipse(RECT r);
  // Corners of an ellipse cx x cy pixels; none at all is a plain rectangle.
  void RoundRect(RECT r, int cx, int cy);
  void PatBlt(RECT r, DWORD rop);
  // Cubic Bézier pieces: a start and three points each, as lines.
  std::vector<POINT> Bezier(const std::vector<POINT>& pts) const;
  // The part of an ellipse in a box from the angle of `start` to that of
  // `end`, counter-clockwise: an open arc, a chord or a pie.
  enum class ArcKind { kArc, kChord, kPie };
  void Arc(ArcKind kind, RECT box, POINT start, POINT end);
  // The same shapes as points of their outline, in the box's own units (a
  // chord from a point to itself is the whole ellipse), for a caller to map.
  static std::vector<Spot> ArcOutline(ArcKind kind, Spot topLeft, Spot bottomRight, Spot start, Spot end);
  static std::vector<Spot> RoundRectOutline(Spot topLeft, Spot bottomRight, double cx, double cy);

  // Polygons fill in alternate or winding mode, as the DC's state says.
  void SetPolyFillMode(int mode);
  // Clipping, kept with the DC's saved states. Rectangles and regions are in
  // pixels; a region of many rectangles costs its work and past kMaxClipRects
  // rectangles is left out, the clip staying as it was.
  static constexpr size_t kMaxClipRects = 256;
  void ClipRect(RECT r, int mode);
  void ClipRegion(const std::vector<RECT>& rects, int mode);
  // A region of those rectangles, or none where it would be too many.
  HRGN MakeRegion(const std::vector<RECT>& rects);
  // The region in the table's slot i, or none at all when the slot holds none.
  void ClipToObject(size_t i);
  void NoClip();
  // Saved states go as deep as kMaxSaves; Save says whether it saved.
  static constexpr size_t kMaxSaves = 1024;
  bool Save();
  bool Restore(int which);

  // The object table: WMF records take the lowest free slot, EMF records name theirs.
  void ResizeObjects(size_t count);
  void AddObject(HGDIOBJ h, BYTE charset = 0);
  void PutObject(size_t i, HGDIOBJ h, BYTE charset = 0);
  void SelectObjectAt(size_t i);
  void DeleteObjectAt(size_t i);
  // Objects of the layer's own, never deleted here.
  void SelectStock(int index);
  BYTE Charset() const { return m_charset; }

  HPEN MakePen(UINT style, int width, COLORREF color) const;
  // A font from a record's logical font: sizes in the record's units, then
  // italic, underline, strike-out and character set, one byte each.
  HFONT MakeFont(double height, double width, LONG escapement, LONG orientation, LONG weight, const BYTE* styles,
                 const std::string& face) const;
  void Text(POINT at, const std::string& utf8);
  // A packed device-independent bitmap (header, colours, bits) into a box of pixels.
  void Dib(const BYTE* p, size_t n, RECT dst, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);

  // Every record costs some of a picture's work (its pixels, a line's
  // length); past the budget nothing more is drawn, so a small file of many
  // records each filling the picture cannot keep the loader busy for hours.
  bool Spend(long long units);
  static constexpr long long kRecordCost = 64;

private:
  bool SpendArea(RECT r);
  void CountClip();
  void SetClip(HRGN rgn, int mode);
  static int Map(const Axis& a, double v);
  static int Length(const Axis& a, double d);
  bool ClipSegment(POINT* a, POINT* b) const;
  std::vector<POINT> ClipPolygon(std::vector<POINT> pts) const;
  void Line(POINT a, POINT b);

  struct Slot {
    HGDIOBJ handle = nullptr;
    bool used = false;
    BYTE charset = 0;
  };

  HDC m_dc;
  int m_width, m_height;
  Axis m_x, m_y;
  Transform m_world;
  size_t m_clipRects = 0;
  size_t m_saves = 0;
  BYTE m_charset = 0;
  POINT m_pos{0, 0};
  long long m_budget;
  std::vector<Slot> m_objects;
  std::vector<HGDIOBJ> m_released;
};

// Text in a font's character set (8-bit or CP932), as UTF-8 for the layer's GDI.
std::string MetafileText(const BYTE* p, size_t n, BYTE charset);
