// Enhanced metafiles written record by record here, replayed by the picture
// loader and read back pixel by pixel; damaged ones are refused, hostile ones
// come back at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ximage.h"

namespace {

// Record types and values the tests write.
enum : uint32_t {
  kEof = 14, kPolyline16 = 87, kPolygon16 = 86, kPolyPolygon16 = 91, kPolyBezier16 = 85,
  kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11, kSetViewportOrg = 12, kSetMapMode = 17,
  kSetBkMode = 18, kSetTextColor = 24, kSaveDc = 33, kRestoreDc = 34, kSelectObject = 37, kCreatePen = 38,
  kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kPie = 47, kStretchDiBits = 81,
  kFont = 82, kTextW = 84, kSetPolyFillMode = 19, kExcludeClipRect = 29, kIntersectClipRect = 30,
  kSetWorldTransform = 35, kModifyWorldTransform = 36, kExtSelectClipRgn = 75,
  kMoveTo = 27, kLineTo = 54, kPolylineTo16 = 89, kPolyBezierTo16 = 88, kBeginPath = 59, kEndPath = 60,
  kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64, kAbortPath = 68,
};
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;

// An enhanced metafile of a 80 x 60 pixel picture, its records added one by one.
class Emf {
public:
  explicit Emf(int right = 79, int bottom = 59) {
    Record(1, {0, 0, static_cast<uint32_t>(right), static_cast<uint32_t>(bottom), 0, 0, 2117, 1588, 0x464D4520,
               0x10000, 0, 0, 8, 0, 0, 0, 1024, 768, 320, 240});
  }
  Emf& Record(uint32_t type, std::initializer_list<uint32_t> values) {
    std::vector<uint32_t> v(values);
    return Raw(type, std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4));
  }
  // A record of 16-bit points after its bounds: count, then x, y pairs.
  Emf& Points16(uint32_t type, std::initializer_list<int16_t> xy) {
    std::vector<int16_t> v(xy);
    std::string body(16, '\0');
    Put32(&body, static_cast<uint32_t>(v.size() / 2));
    body.append(reinterpret_cast<const char*>(v.data()), v.size() * 2);
    return Raw(type, body);
  }
  Emf& Raw(uint32_t type, std::string body) {
    while (body.size() % 4) body += '\0';
    std::string r;
    Put32(&r, type);
    Put32(&r, static_cast<uint32_t>(8 + body.size()));
    m_bytes += r + body;
    return *this;
  }
  std::string Bytes() const { return m_bytes + End(); }
  static std::string End() { return std::string("\x0E\0\0\0\x14\0\0\0\0\0\0\0\x10\0\0\0\x14\0\0\0", 20); }
  static void Put32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) *s += static_cast<char>((v >> (8 * i)) & 0xFF);
  }

private:
  std::string m_bytes;
};

uint32_t U(int v) { return static_cast<uint32_t>(v); }
uint32_t F(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A clipping region record: the mode, then the region's header and rectangles
// (left, top, right, bottom each) in the reference device's pixels.
std::string Region(uint32_t mode, const std::vector<std::vector<int>>& rects) {
  std::string body;
  const uint32_t bytes = rects.empty() ? 0 : U(32 + 16 * static_cast<int>(rects.size()));
  for (uint32_t v : {bytes, mode}) Emf::Put32(&body, v);
  if (rects.empty()) return body;
  for (uint32_t v : {32u, 1u, static_cast<uint32_t>(rects.size()), bytes - 32, 0u, 0u, 80u, 60u}) Emf::Put32(&body, v);
  for (const auto& r : rects)
    for (int v : r) Emf::Put32(&body, U(v));
  return body;
}

// A world transform record: m11, m12, m21, m22, dx, dy, then how it is applied.
std::string Transform(std::initializer_list<float> m, uint32_t how = 0) {
  std::string body;
  for (float v : m) Emf::Put32(&body, F(v));
  if (how) Emf::Put32(&body, how);
  return body;
}

// A 2 x 1 bitmap, black then yellow, drawn over (dx, dy, w, h) by StretchDIBits.
std::string StretchDib(int dx, int dy, int w, int h) {
  std::string body;
  for (uint32_t v : {0u, 0u, 0u, 0u, U(dx), U(dy), 0u, 0u, 2u, 1u, 80u, 40u, 120u, 8u, 0u, 0xCC0020u, U(w), U(h)})
    Emf::Put32(&body, v);
  // BITMAPINFOHEADER: 2 x 1, 32 bits, uncompressed; then the pixels.
  for (uint32_t v : {40u, 2u, 1u, 0x200001u, 0u, 8u, 0u, 0u, 0u, 0u}) Emf::Put32(&body, v);
  for (uint32_t v : {0x000000u, 0xFFFF00u}) Emf::Put32(&body, v);
  return body;
}

// "Hi" in UTF-16 at (x, y).
std::string TextW(int x, int y) {
  std::string body;
  for (uint32_t v : {0u, 0u, 0u, 0u, 1u, 0u, 0u, U(x), U(y), 2u, 76u, 0u, 0u, 0u, 0u, 0u, 0u}) Emf::Put32(&body, v);
  body += std::string("H\0i\0", 4);
  return body;
}

// A font record: height (logical units), bold, the face in UTF-16.
std::string Font(uint32_t handle, int height) {
  std::string body;
  for (uint32_t v : {handle, U(height), 0u, 0u, 0u, 700u, 0u, 0u}) Emf::Put32(&body, v);
  std::string face(64, '\0');
  const char name[] = "Liberation Sans";
  for (size_t i = 0; i + 1 < sizeof name; ++i) face[2 * i] = name[i];
  return body + face;
}

// Red square, blue ellipse, a green triangle drawn with the window moved
// inside SaveDC/RestoreDC, a green line, a bitmap and bold text, all under a
// mapping that doubles every logical unit.
std::string Drawing() {
  Emf emf;
  emf.Record(kSetMapMode, {8})
      .Record(kSetWindowExt, {40, 30})
      .Record(kSetViewportExt, {80, 60})
      .Record(kCreateBrush, {1, 0, kRed, 0})
      .Record(kCreatePen, {2, 0, 0, 0, kBlack})
      .Record(kSelectObject, {1})
      .Record(kSelectObject, {2})
      .Record(kRectangle, {2, 2, 12, 12})
      .Record(kCreateBrush, {3, 0, kBlue, 0})
      .Record(kSelectObject, {3})
      .Record(kEllipse, {20, 2, 36, 14})
      .Record(kSaveDc, {})
      .Record(kSetWindowOrg, {10, 0})
      .Record(kCreateBrush, {4, 0, kGreen, 0})
      .Record(kSelectObject, {4})
      .Points16(kPolygon16, {20, 16, 30, 16, 25, 26})
      .Record(kRestoreDc, {U(-1)})
      .Record(kCreatePen, {5, 0, 1, 0, kGreen})
      .Record(kSelectObject, {5})
      .Points16(kPolyline16, {2, 28, 38, 28})
      .Raw(kStretchDiBits, StretchDib(2, 16, 8, 4))
      .Raw(kFont, Font(6, -8))
      .Record(kSelectObject, {6})
      .Record(kSetBkMode, {1})
      .Record(kSetTextColor, {kBlack})
      .Raw(kTextW, TextW(22, 17))
      .Record(kDeleteObject, {1});
  return emf.Bytes();
}

bool Decode(CxImage* image, const std::string& bytes) {
  return image->Decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                       CXIMAGE_FORMAT_WMF);
}

DWORD Rgb(const CxImage& image, long x, long y) {
  const RGBQUAD q = image.GetPixelColor(x, y);
  return (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

// The picture (and the file drawn) beside the test's other output, to be looked at.
void Keep(const CxImage& image, const std::string& name, const std::string& bytes = std::string()) {
#ifdef TEST_OUTPUT_DIR
  std::ofstream out(std::string(TEST_OUTPUT_DIR) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << image.GetWidth() << " " << image.GetHeight() << "\n255\n";
  for (DWORD v : image.Pixels()) out << static_cast<char>(v >> 16) << static_cast<char>(v >> 8) << static_cast<char>(v);
  if (!bytes.empty()) std::ofstream(std::string(TEST_OUTPUT_DIR) + "/" + name + ".emf", std::ios::binary) << bytes;
#else
  (void)image;
  (void)name;
  (void)bytes;
#endif
}

TEST(EnhancedMetafile, RecordsAreDrawnUnderTheirMappingWithTheirObjects) {
  CxImage image;
  ASSERT_TRUE(Decode(&image, Drawing())) << image.GetLastError();
  Keep(image, "emf-drawing", Drawing());
  ASSERT_EQ(image.GetWidth(), 80u);
  ASSERT_EQ(image.GetHeight(), 60u);
  // Every fourth pixel across (from x 2) and down (from y 0): the red square
  // under its black edge, the blue ellipse, the bitmap's black and yellow
  // halves, the green triangle with its black edge (drawn with the window
  // moved: without SaveDC and RestoreDC it would stand 20 pixels further
  // right) and the green line. The text's cells may be anything.
  const char* const expected[] = {
      "....................",  // y 0
      ".KKKKK.......KK.....",  // y 4
      ".RRRRR.....BBBBBB...",  // y 8
      ".RRRRR....BBBBBBBK..",  // y 12
      ".RRRRR....BBBBBBBB..",  // y 16
      ".RRRRR....BBBBBBBK..",  // y 20
      "...........BBBBBK...",  // y 24
      "....................",  // y 28
      ".KKYYKKKKK.?????????",  // y 32
      ".KKYYKGGGK.?????????",  // y 36
      "......GGG..?????????",  // y 40
      "......KGK..?????????",  // y 44
      ".......G...?????????",  // y 48
      ".......K...?????????",  // y 52
      ".GGGGGGGGGGGGGGGGGG.",  // y 56
  };
  const std::pair<char, DWORD> colours[] = {{'.', 0xFFFFFF}, {'R', 0xFF0000}, {'B', 0x0000FF},
                                            {'G', 0x00FF00}, {'K', 0x000000}, {'Y', 0xFFFF00}};
  for (long row = 0; row < 15; ++row) {
    std::string seen;
    for (long col = 0; col < 20; ++col) {
      char c = '?';
      for (const auto& [name, rgb] : colours)
        if (Rgb(image, 2 + 4 * col, 4 * row) == rgb) c = name;
      seen += expected[row][col] == '?' ? '?' : c;
    }
    EXPECT_EQ(seen, expected[row]) << "row at y " << 4 * row;
  }
  // "Hi" in bold type 16 pixels high from (44, 34): dark pixels there.
  int dark = 0;
  for (long y = 30; y < 56; ++y)
    for (long x = 44; x < 72; ++x)
      if (Rgb(image, x, y) == 0) ++dark;
  EXPECT_GT(dark, 15);
}

TEST(EnhancedMetafile, MappingModesPlaceARectangle) {
  const struct {
    const char* mode;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> setup;
    std::vector<uint32_t> box;
    long inX, inY, outX, outY;  // a pixel the red rectangle covers, and one it does not
  } cases[] = {
      {"text, the viewport moved", {{kSetViewportOrg, {10, 10}}}, {0, 0, 10, 10}, 15, 15, 5, 5},
      // 1024 pixels on 320 mm: 0.32 pixels a tenth of a millimetre, y upwards.
      {"low metric", {{kSetMapMode, {2}}}, {0, 0, 100, U(-100)}, 16, 16, 40, 16},
      // Window 10 x 10 on a viewport 80 x 40: both axes at the smaller scale, 4.
      {"isotropic", {{kSetMapMode, {7}}, {kSetWindowExt, {10, 10}}, {kSetViewportExt, {80, 40}}}, {0, 0, 10, 10},
       30, 30, 50, 10},
      {"anisotropic", {{kSetMapMode, {8}}, {kSetWindowExt, {10, 10}}, {kSetViewportExt, {80, 40}}}, {0, 0, 10, 10},
       70, 30, 30, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Emf emf;
    for (const auto& r : c.setup) {
      std::string body;
      for (uint32_t v : r.second) Emf::Put32(&body, v);
      emf.Raw(r.first, body);
    }
    std::string box;
    for (uint32_t v : c.box) Emf::Put32(&box, v);
    emf.Record(kCreateBrush, {1, 0, kRed, 0}).Record(kSelectObject, {1}).Raw(kRectangle, box);
    CxImage image;
    ASSERT_TRUE(Decode(&image, emf.Bytes())) << image.GetLastError();
    EXPECT_EQ(Rgb(image, c.inX, c.inY), 0xFF0000u);
    EXPECT_EQ(Rgb(image, c.outX, c.outY), 0xFFFFFFu);
  }
}

TEST(EnhancedMetafile, CurvesArcsPiesAndRoundedCornersAreDrawn) {
  Emf emf;
  emf.Record(kCreateBrush, {1, 0, kBlue, 0})
      .Record(kSelectObject, {1})
      // A pie of the upper-right quarter of a circle around (40, 30), radius 20.
      .Record(kPie, {20, 10, 60, 50, 60, 30, 40, 10})
      .Points16(kPolyBezier16, {0, 55, 20, 35, 60, 35, 79, 55})
      // Corners of 16 x 16 on a box of 20 x 20.
      .Record(kRoundRect, {2, 2, 22, 22, 16, 16});
  CxImage image;
  ASSERT_TRUE(Decode(&image, emf.Bytes())) << image.GetLastError();
  Keep(image, "emf-curves", emf.Bytes());
  EXPECT_EQ(Rgb(image, 48, 22), 0x0000FFu) << "inside the pie";
  EXPECT_EQ(Rgb(image, 32, 22), 0xFFFFFFu) << "the quarter left of the pie";
  EXPECT_EQ(Rgb(image, 48, 38), 0xFFFFFFu) << "the quarter below the pie";
  // The curve's top, midway: (3/4 of 35) + (1/4 of 55) = 40.
  EXPECT_EQ(Rgb(image, 40, 40), 0x000000u);
  EXPECT_EQ(Rgb(image, 40, 36), 0xFFFFFFu) << "the curve does not reach its control points";
  EXPECT_EQ(Rgb(image, 12, 12), 0x0000FFu) << "inside the rounded rectangle";
  EXPECT_EQ(Rgb(image, 3, 3), 0xFFFFFFu) << "outside its rounded corner, inside a square one";
  EXPECT_EQ(Rgb(image, 12, 3), 0x0000FFu) << "the middle of its top side, inside its edge";
}

// The state records that decide what a drawing shows: the polygon fill
// mode, clipping (rectangles in logical units, regions in the reference
// device's pixels, all saved and restored with the DC) and the world
// transform, applied before the mapping. Each case draws the same red shape
// after its setup; the probes say which pixels it reached.
TEST(EnhancedMetafile, FillModeClippingAndWorldTransformsDecideWhatIsDrawn) {
  using Records = std::vector<std::pair<uint32_t, std::string>>;
  auto le = [](std::initializer_list<uint32_t> values) {
    std::string out;
    for (uint32_t v : values) Emf::Put32(&out, v);
    return out;
  };
  const std::string star = [] {
    std::string body(16, '\0');
    Emf::Put32(&body, 5);
    for (int16_t v : {40, 2, 58, 56, 14, 20, 66, 20, 22, 56}) body.append(reinterpret_cast<const char*>(&v), 2);
    return body;
  }();
  const std::string everything = le({0, 0, 80, 60}), small = le({0, 0, 10, 10});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    Records setup;
    uint32_t shape;  // the red shape, with `body` after its type
    std::string body;
    std::vector<std::pair<POINT, bool>> probes;  // pixel, whether red
  } cases[] = {
      {"a star, alternate", {{kSetPolyFillMode, le({1})}}, kPolygon16, star, {{{40, 32}, false}, {{40, 10}, true}}},
      {"a star, winding", {{kSetPolyFillMode, le({2})}}, kPolygon16, star, {{{40, 32}, true}, {{40, 10}, true}}},
      {"winding, then a mode that does not exist", {{kSetPolyFillMode, le({2})}, {kSetPolyFillMode, le({9})}},
       kPolygon16, star, {{{40, 32}, true}}},
      {"inside a clipping rectangle", {{kIntersectClipRect, le({10, 10, 40, 40})}}, kRectangle, everything,
       {{{20, 20}, true}, {{50, 50}, false}, {{5, 5}, false}, {{39, 39}, true}, {{40, 40}, false}}},
      {"outside an excluded rectangle", {{kExcludeClipRect, le({10, 10, 40, 40})}}, kRectangle, everything,
       {{{20, 20}, false}, {{50, 50}, true}, {{5, 5}, true}}},
      {"a clipping rectangle under the mapping",
       {{kSetMapMode, le({8})}, {kSetWindowExt, le({40, 30})}, {kSetViewportExt, le({80, 60})},
        {kIntersectClipRect, le({0, 0, 10, 10})}},
       kRectangle, le({0, 0, 40, 30}), {{{15, 15}, true}, {{25, 25}, false}}},
      {"clipping restored with the DC",
       {{kSaveDc, {}}, {kIntersectClipRect, le({10, 10, 40, 40})}, {kRestoreDc, le({U(-1)})}}, kRectangle, everything,
       {{{5, 5}, true}, {{50, 50}, true}}},
      {"a region of two rectangles",
       {{kExtSelectClipRgn, Region(5, {{0, 0, 20, 20}, {60, 40, 80, 60}})}}, kRectangle, everything,
       {{{10, 10}, true}, {{70, 50}, true}, {{40, 30}, false}, {{70, 10}, false}}},
      {"no region takes the clip away",
       {{kIntersectClipRect, le({10, 10, 40, 40})}, {kExtSelectClipRgn, Region(5, {})}}, kRectangle, everything,
       {{{5, 5}, true}, {{50, 50}, true}}},
      {"a region in exclusive-or with the clip",
       {{kIntersectClipRect, le({0, 0, 40, 60})}, {kExtSelectClipRgn, Region(3, {{20, 0, 60, 60}})}}, kRectangle,
       everything, {{{10, 30}, true}, {{30, 30}, false}, {{50, 30}, true}, {{70, 30}, false}}},
      {"a region taken from the clip",
       {{kExtSelectClipRgn, Region(4, {{20, 0, 60, 60}})}}, kRectangle, everything,
       {{{10, 30}, true}, {{30, 30}, false}, {{70, 30}, true}}},
      {"scaled and moved", {{kSetWorldTransform, Transform({2, 0, 0, 2, 10, 0})}}, kRectangle, small,
       {{{20, 5}, true}, {{5, 5}, false}, {{28, 18}, true}, {{32, 5}, false}}},
      {"turned a quarter", {{kSetWorldTransform, Transform({0, 1, -1, 0, 60, 0})}}, kRectangle, le({0, 0, 40, 20}),
       {{{50, 20}, true}, {{20, 10}, false}, {{50, 45}, false}}},
      {"scaled, then moved", {{kSetWorldTransform, Transform({1, 0, 0, 1, 10, 0})},
                              {kModifyWorldTransform, Transform({2, 0, 0, 2, 0, 0}, 2)}},
       kRectangle, small, {{{15, 5}, true}, {{5, 5}, false}}},
      {"moved, then scaled", {{kSetWorldTransform, Transform({1, 0, 0, 1, 10, 0})},
                              {kModifyWorldTransform, Transform({2, 0, 0, 2, 0, 0}, 3)}},
       kRectangle, small, {{{15, 5}, false}, {{25, 5}, true}, {{38, 5}, true}}},
      {"back to none", {{kSetWorldTransform, Transform({2, 0, 0, 2, 10, 0})},
                        {kModifyWorldTransform, Transform({nan, nan, nan, nan, nan, nan}, 1)}},
       kRectangle, small, {{{5, 5}, true}, {{20, 5}, false}}},
      {"a transform restored with the DC",
       {{kSaveDc, {}}, {kSetWorldTransform, Transform({2, 0, 0, 2, 10, 0})}, {kRestoreDc, le({U(-1)})}}, kRectangle,
       small, {{{5, 5}, true}, {{20, 5}, false}}},
      {"transforms of no number or far too large are refused",
       {{kSetWorldTransform, Transform({nan, 0, 0, 1, 0, 0})}, {kSetWorldTransform, Transform({1e30f, 0, 0, 1, 0, 0})},
        {kModifyWorldTransform, Transform({1e20f, 0, 0, 1e20f, 0, 0}, 2)},
        {kModifyWorldTransform, Transform({1, 0, 0, 1, 0, 0}, 7)}},
       kRectangle, small, {{{5, 5}, true}, {{20, 5}, false}}},
      // An ellipse 40 wide and 10 high about the origin, turned upright and moved to the middle.
      {"a turned ellipse", {{kSetWorldTransform, Transform({0, 1, -1, 0, 40, 30})}}, kEllipse, le({U(-20), U(-5), 20, 5}),
       {{{40, 15}, true}, {{40, 45}, true}, {{30, 30}, false}, {{44, 12}, false}}},
      {"a clipping rectangle turned", {{kSetWorldTransform, Transform({0, 1, -1, 0, 60, 0})},
                                       {kIntersectClipRect, le({0, 0, 40, 20})}},
       kRectangle, le({U(-100), U(-100), 100, 100}), {{{50, 20}, true}, {{20, 10}, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf emf;
    emf.Record(kCreateBrush, {1, 0, kRed, 0}).Record(kSelectObject, {1}).Record(kSelectObject, {0x80000008});
    for (const auto& [type, body] : c.setup) emf.Raw(type, body);
    emf.Raw(c.shape, c.body);
    CxImage image;
    ASSERT_TRUE(Decode(&image, emf.Bytes())) << image.GetLastError();
    Keep(image, std::string("emf-state-") + std::to_string(&c - cases), emf.Bytes());
    for (const auto& [at, red] : c.probes)
      EXPECT_EQ(Rgb(image, at.x, at.y), red ? 0xFF0000u : 0xFFFFFFu) << "at " << at.x << ", " << at.y;
  }
}

// Paths: the records between BeginPath and EndPath make figures instead of
// drawing; FillPath, StrokePath and StrokeAndFillPath draw them with the red
// brush and a black pen, under the fill mode, and drop them.
TEST(EnhancedMetafile, PathsAreFilledAndOutlinedAsTheirFigures) {
  auto body = [](uint32_t type, std::initializer_list<int> values) {
    std::string b;
    for (int v : values) Emf::Put32(&b, U(v));
    return std::make_pair(type, b);
  };
  auto to16 = [](uint32_t type, std::initializer_list<int16_t> xy) {
    std::string b(16, '\0');
    Emf::Put32(&b, static_cast<uint32_t>(xy.size() / 2));
    for (int16_t v : xy) b.append(reinterpret_cast<const char*>(&v), 2);
    return std::make_pair(type, b);
  };
  const auto begin = body(kBeginPath, {}), end = body(kEndPath, {}), close = body(kCloseFigure, {});
  const auto fill = body(kFillPath, {0, 0, 80, 60}), stroke = body(kStrokePath, {0, 0, 80, 60});
  const auto both = body(kStrokeAndFillPath, {0, 0, 80, 60});
  using Records = std::vector<std::pair<uint32_t, std::string>>;
  const Records squares = {begin, body(kMoveTo, {10, 10}), body(kLineTo, {70, 10}), body(kLineTo, {70, 50}),
                           body(kLineTo, {10, 50}), close, body(kMoveTo, {30, 20}),
                           to16(kPolylineTo16, {50, 20, 50, 40, 30, 40}), close, end};
  const Records triangle = {begin, body(kMoveTo, {10, 10}), body(kLineTo, {70, 10}), body(kLineTo, {40, 50}), end};
  auto with = [](Records r, const Records& more) {
    r.insert(r.end(), more.begin(), more.end());
    return r;
  };
  constexpr DWORD kR = 0xFF0000, kW = 0xFFFFFF, kK = 0x000000;
  const struct {
    const char* what;
    Records records;
    std::vector<std::pair<POINT, DWORD>> probes;
  } cases[] = {
      {"two squares wound the same way, alternate", with(squares, {fill}),
       {{{20, 30}, kR}, {{40, 30}, kW}, {{75, 30}, kW}, {{40, 12}, kR}}},
      {"two squares wound the same way, winding",
       with(with({body(kSetPolyFillMode, {2})}, squares), {fill}), {{{20, 30}, kR}, {{40, 30}, kR}, {{75, 30}, kW}}},
      {"an open triangle outlined", with(triangle, {stroke}), {{{40, 10}, kK}, {{40, 20}, kW}, {{25, 30}, kW}}},
      {"a triangle filled and outlined, closed", with(triangle, {both}),
       {{{40, 10}, kK}, {{40, 20}, kR}, {{25, 30}, kK}}},
      {"shapes in a path draw nothing of their own",
       {begin, body(kRectangle, {0, 0, 80, 60}), body(kEllipse, {0, 0, 80, 60}), end}, {{{40, 30}, kW}}},
      {"an aborted path is gone", {begin, body(kRectangle, {0, 0, 80, 60}), end, body(kAbortPath, {}), fill},
       {{{40, 30}, kW}}},
      {"a path not ended is not filled", {begin, body(kRectangle, {0, 0, 80, 60}), fill}, {{{40, 30}, kW}}},
      {"a path is used once", {begin, body(kRectangle, {0, 0, 80, 60}), end, fill, body(kSelectObject, {3}), fill},
       {{{40, 30}, kR}}},
      {"an ellipse in a path", {begin, body(kEllipse, {10, 10, 70, 50}), end, fill},
       {{{40, 30}, kR}, {{12, 12}, kW}}},
      {"a curve closed", {begin, body(kMoveTo, {10, 50}), to16(kPolyBezierTo16, {10, 0, 70, 0, 70, 50}), close, end, fill},
       {{{40, 20}, kR}, {{40, 8}, kW}, {{40, 55}, kW}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Emf emf;
    emf.Record(kCreateBrush, {1, 0, kRed, 0}).Record(kSelectObject, {1}).Record(kCreatePen, {2, 0, 1, 0, kBlack})
        .Record(kSelectObject, {2}).Record(kCreateBrush, {3, 0, kBlue, 0});
    for (const auto& [type, b] : c.records) emf.Raw(type, b);
    CxImage image;
    ASSERT_TRUE(Decode(&image, emf.Bytes())) << image.GetLastError();
    Keep(image, std::string("emf-path-") + std::to_string(&c - cases), emf.Bytes());
    for (const auto& [at, rgb] : c.probes) EXPECT_EQ(Rgb(image, at.x, at.y), rgb) << "at " << at.x << ", " << at.y;
  }
}

// Cut files and records whose counts or offsets point past their bytes are
// refused with a reason; none is read past its end.
TEST(EnhancedMetafile, DamagedFilesAreRefused) {
  const std::string good = Drawing();
  const std::string end = Emf::End();
  auto with = [&](const std::string& type, const std::string& body) {
    std::string r = type;
    Emf::Put32(&r, static_cast<uint32_t>(8 + body.size()));
    return good.substr(0, good.size() - end.size()) + r + body + end;
  };
  auto le = [](std::initializer_list<uint32_t> values) {
    std::string s;
    for (uint32_t v : values) Emf::Put32(&s, v);
    return s;
  };
  std::string sizeTooBig = good;
  sizeTooBig[7] = '\x7F';
  std::string zeroLength = good;
  zeroLength.replace(88 + 4, 4, std::string(4, '\0'));
  std::string oddLength = good;
  oddLength[88 + 4] = 13;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header cut", good.substr(0, 60)},
      {"header longer than the file", sizeTooBig},
      {"cut inside a record", good.substr(0, good.size() - 30)},
      {"a record of no length", zeroLength},
      {"a record length not in whole words", oddLength},
      {"polygon of four billion points", with(le({kPolygon16}), le({0, 0, 0, 0, 0xFFFFFFFF, 0}))},
      {"polygons counted past the record", with(le({kPolyPolygon16}), le({0, 0, 0, 0, 0x40000000, 3, 3}))},
      {"polygon longer than the points", with(le({kPolyPolygon16}), le({0, 0, 0, 0, 1, 1, 5, 0}))},
      {"bitmap header past the record", with(le({kStretchDiBits}),
                                            le({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xFFFFFF00, 40, 80, 4, 0, 0xCC0020, 1, 1}))},
      {"bitmap bits past the record", with(le({kStretchDiBits}),
                                          le({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 72, 8, 80, 0xFFFFFFF0, 0, 0xCC0020, 1, 1}))},
      {"text longer than its record", with(le({kTextW}), le({0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0}))},
      {"text starting past its record", with(le({kTextW}), le({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0}))},
      {"font record cut", with(le({kFont}), le({6, U(-8)}))},
      {"clip region of more rectangles than its bytes",
       with(le({kExtSelectClipRgn}), le({48, 5, 32, 1, 100, 16, 0, 0, 80, 60, 0, 0, 10, 10}))},
      {"clip region header of another size",
       with(le({kExtSelectClipRgn}), le({48, 5, 40, 1, 1, 16, 0, 0, 80, 60, 0, 0, 10, 10}))},
      {"clip region longer than its record",
       with(le({kExtSelectClipRgn}), le({0x7FFFFFF0, 5, 32, 1, 1, 16, 0, 0, 80, 60, 0, 0, 10, 10}))},
      {"clip region cut in its header", with(le({kExtSelectClipRgn}), le({16, 5, 32, 1, 1, 16}))},
      {"world transform cut", with(le({kModifyWorldTransform}), le({0, 0, 0, 0, 0, 0}))},
      {"path filled with its bounds cut", with(le({kFillPath}), le({0, 0}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CxImage image;
    EXPECT_FALSE(Decode(&image, c.bytes));
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
  }
}

// Values no drawing holds, which are drawn as far as they make sense: each
// comes back at once with a picture of its bounds.
TEST(EnhancedMetafile, HostileValuesComeBackAtOnce) {
  Emf manyFills(4095, 4095);
  manyFills.Record(kCreateBrush, {1, 0, kRed, 0}).Record(kSelectObject, {1});
  for (int i = 0; i < 20000; ++i) manyFills.Record(kRectangle, {0, 0, 4095, 4095});
  // Strips across and down, each in exclusive-or with the clip they make:
  // a grid of thousands of rectangles if nothing held it back.
  std::vector<std::vector<int>> strips;
  for (int i = 0; i < 128; ++i) {
    strips.push_back({i * 32, 0, i * 32 + 16, 4096});
    strips.push_back({0, i * 32, 4096, i * 32 + 16});
  }
  Emf manyClips(4095, 4095);
  manyClips.Record(kCreateBrush, {1, 0, kRed, 0}).Record(kSelectObject, {1});
  for (int i = 0; i < 2000; ++i)
    manyClips.Raw(kExtSelectClipRgn, Region(3, strips)).Record(kRectangle, {0, 0, 4095, 4095}).Record(kSaveDc, {});
  const struct {
    const char* what;
    std::string bytes;
    DWORD width;
  } cases[] = {
      {"bounds of two billion pixels", Emf(0x7FFFFFFE, 0x7FFFFFFE).Record(kRectangle, {0, 0, 0x7FFFFFF0, 0x7FFFFFF0}).Bytes(),
       4096},
      {"a window of no extent and far origins",
       Emf().Record(kSetMapMode, {8}).Record(kSetWindowExt, {0, 0}).Record(kSetViewportExt, {0x7FFFFFFF, 1})
           .Record(kSetWindowOrg, {0x80000000, 0x80000000}).Record(kEllipse, {0, 0, 0x7FFFFFFF, 0x7FFFFFFF}).Bytes(),
       80},
      {"restores and objects that were never made",
       Emf().Record(kRestoreDc, {U(-5)}).Record(kRestoreDc, {7}).Record(kSelectObject, {5000})
           .Record(kSelectObject, {0x80000000 | 9}).Record(kDeleteObject, {0xFFFFFFFF}).Record(kCreateBrush, {9999, 0, 0, 0})
           .Bytes(),
       80},
      {"twenty thousand rectangles filling the largest picture", manyFills.Bytes(), 4096},
      {"clip regions of crossing strips, over and over", manyClips.Bytes(), 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CxImage image;
    ASSERT_TRUE(Decode(&image, c.bytes)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), c.width);
  }
}

}  // namespace
