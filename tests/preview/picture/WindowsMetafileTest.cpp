// Windows metafiles written record by record here, replayed by the picture
// loader and read back pixel by pixel: the records that decide what a
// drawing shows (polygon fill mode, clipping rectangles, clip regions).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ximage.h"

namespace {

enum : uint16_t {
  kSaveDc = 0x001E, kRestoreDc = 0x0127, kSetPolyFillMode = 0x0106, kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416, kSelectClipRegion = 0x012C, kCreateRegion = 0x06FF, kCreateBrush = 0x02FC,
  kSelectObject = 0x012D, kCreatePen = 0x02FA, kRectangle = 0x041B, kPolygon = 0x0324,
};

// A placeable metafile of 40 x 30 units at 48 an inch: a picture of 80 x 60
// pixels, two a unit.
class Wmf {
public:
  Wmf& Record(uint16_t function, const std::vector<int>& params) {
    Put32(&m_records, static_cast<uint32_t>(3 + params.size()));
    Put16(&m_records, function);
    for (int v : params) Put16(&m_records, static_cast<uint16_t>(v));
    return *this;
  }
  std::string Bytes() const {
    std::string out;
    Put32(&out, 0x9AC6CDD7);
    for (int v : {0, 0, 0, 40, 30, 48, 0, 0, 0}) Put16(&out, static_cast<uint16_t>(v));
    for (int v : {1, 9, 0x300}) Put16(&out, static_cast<uint16_t>(v));
    Put32(&out, static_cast<uint32_t>((18 + m_records.size() + 6) / 2));
    for (int v : {4, 0, 0, 0}) Put16(&out, static_cast<uint16_t>(v));
    return out + m_records + std::string("\x03\0\0\0\0\0", 6);
  }

private:
  static void Put16(std::string* s, uint16_t v) {
    *s += static_cast<char>(v & 0xFF);
    *s += static_cast<char>(v >> 8);
  }
  static void Put32(std::string* s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v));
    Put16(s, static_cast<uint16_t>(v >> 16));
  }
  std::string m_records;
};

// Each case draws a red shape with no pen after its setup; the probes say
// which pixels it reached. Rectangles are written bottom, right, top, left.
TEST(WindowsMetafile, FillModeAndClippingDecideWhatIsDrawn) {
  using Records = std::vector<std::pair<uint16_t, std::vector<int>>>;
  const std::vector<int> star = {5, 20, 1, 29, 28, 7, 10, 33, 10, 11, 28};
  const std::vector<int> everything = {30, 40, 0, 0};
  const struct {
    const char* what;
    Records setup;
    uint16_t shape;
    std::vector<int> params;
    std::vector<std::pair<POINT, bool>> probes;  // pixel, whether red
  } cases[] = {
      {"a star, alternate", {{kSetPolyFillMode, {1}}}, kPolygon, star, {{{40, 32}, false}, {{40, 10}, true}}},
      {"a star, winding", {{kSetPolyFillMode, {2}}}, kPolygon, star, {{{40, 32}, true}, {{40, 10}, true}}},
      {"inside a clipping rectangle, in units", {{kIntersectClipRect, {20, 20, 5, 5}}}, kRectangle, everything,
       {{{20, 20}, true}, {{45, 45}, false}, {{5, 5}, false}}},
      {"outside an excluded rectangle", {{kExcludeClipRect, {20, 20, 5, 5}}}, kRectangle, everything,
       {{{20, 20}, false}, {{45, 45}, true}, {{5, 5}, true}}},
      {"clipping restored with the DC",
       {{kSaveDc, {}}, {kIntersectClipRect, {20, 20, 5, 5}}, {kRestoreDc, {-1}}}, kRectangle, everything,
       {{{5, 5}, true}, {{45, 45}, true}}},
      {"a region of no bands takes the clip away",
       {{kIntersectClipRect, {20, 20, 5, 5}}, {kCreateRegion, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {kSelectClipRegion, {2}}},
       kRectangle, everything, {{{5, 5}, true}, {{45, 45}, true}}},
      // One band from 5 to 20 down, of two spans: 5 to 10 and 15 to 20 across.
      {"a region of two rectangles",
       {{kCreateRegion, {0, 6, 0, 0, 38, 1, 4, 5, 5, 20, 20, 4, 5, 20, 5, 10, 15, 20, 4}}, {kSelectClipRegion, {2}}},
       kRectangle, everything, {{{15, 20}, true}, {{25, 20}, false}, {{35, 20}, true}, {{15, 45}, false}}},
      {"a region selected as an object",
       {{kCreateRegion, {0, 6, 0, 0, 38, 1, 4, 5, 5, 20, 20, 4, 5, 20, 5, 10, 15, 20, 4}}, {kSelectObject, {2}}},
       kRectangle, everything, {{{15, 20}, true}, {{25, 20}, false}, {{5, 5}, false}}},
      {"a region whose bands run past its record is none",
       {{kIntersectClipRect, {20, 20, 5, 5}}, {kCreateRegion, {0, 6, 0, 0, 38, 3, 4, 5, 5, 20, 20, 4, 5, 20, 5, 10, 15, 20, 4}},
        {kSelectClipRegion, {2}}},
       kRectangle, everything, {{{5, 5}, true}, {{45, 45}, true}}},
      {"saves and restores past any drawing's depth",
       {{kRestoreDc, {-3}}, {kRestoreDc, {0x7FFF}}, {kIntersectClipRect, {20, 20, 5, 5}}}, kRectangle, everything,
       {{{20, 20}, true}, {{45, 45}, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A red brush in slot 0 and a pen that draws nothing in slot 1.
    Wmf wmf;
    wmf.Record(kCreateBrush, {0, 0xFF, 0, 0}).Record(kSelectObject, {0});
    wmf.Record(kCreatePen, {5, 0, 0, 0, 0}).Record(kSelectObject, {1});
    for (const auto& [function, params] : c.setup) wmf.Record(function, params);
    wmf.Record(c.shape, c.params);
    CxImage image;
    ASSERT_TRUE(image.Decode(reinterpret_cast<const BYTE*>(wmf.Bytes().data()), static_cast<DWORD>(wmf.Bytes().size()),
                             CXIMAGE_FORMAT_WMF))
        << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), 80u);
    for (const auto& [at, red] : c.probes) {
      const RGBQUAD q = image.GetPixelColor(at.x, at.y);
      const DWORD rgb = (static_cast<DWORD>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
      EXPECT_EQ(rgb, red ? 0xFF0000u : 0xFFFFFFu) << "at " << at.x << ", " << at.y;
    }
  }
}

}  // namespace
