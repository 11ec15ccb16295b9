// The picture loader against ImageMagick: every fixture's size and depth as
// identify reports them, and every pixel as convert decodes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ximage.h"

namespace {

constexpr const char* kIdentify = "identify-im6.q16";
constexpr const char* kConvert = "convert-im6.q16";

struct PictureCase {
  const char* file;
  DWORD format;
  WORD bpp;
  // Samples a pixel holds: bpp / channels is the depth identify reports, except
  // where ImageMagick's reader reports its own working depth (0 here).
  int channels;
  // Largest difference allowed per sample against ImageMagick's decoding; -1
  // where ImageMagick reads the pixels otherwise (checked in a test of their own).
  int tolerance;
};

const PictureCase kCases[] = {
    {"colour24.bmp", CXIMAGE_FORMAT_BMP, 24, 3, 0},
    {"colour8.bmp", CXIMAGE_FORMAT_BMP, 8, 1, 0},
    {"colour8-rle.bmp", CXIMAGE_FORMAT_BMP, 8, 1, 0},
    {"colour8-os2.bmp", CXIMAGE_FORMAT_BMP, 8, 1, 0},
    {"mono1.bmp", CXIMAGE_FORMAT_BMP, 1, 1, 0},
    {"alpha32.bmp", CXIMAGE_FORMAT_BMP, 32, 4, 0},
    {"colour.gif", CXIMAGE_FORMAT_GIF, 8, 1, 0},
    {"colour-interlaced.gif", CXIMAGE_FORMAT_GIF, 8, 1, 0},
    {"colour.jpg", CXIMAGE_FORMAT_JPG, 24, 3, 2},
    {"grey.jpg", CXIMAGE_FORMAT_JPG, 8, 1, 2},
    {"colour24.png", CXIMAGE_FORMAT_PNG, 24, 3, 0},
    {"alpha32.png", CXIMAGE_FORMAT_PNG, 32, 4, 1},
    {"colour8.png", CXIMAGE_FORMAT_PNG, 8, 1, 0},
    {"grey8.png", CXIMAGE_FORMAT_PNG, 8, 1, 0},
    {"colour48.png", CXIMAGE_FORMAT_PNG, 48, 3, 1},
    {"alpha.ico", CXIMAGE_FORMAT_ICO, 32, 4, 0},
    {"colour.tif", CXIMAGE_FORMAT_TIF, 24, 3, 0},
    {"colour-lzw.tif", CXIMAGE_FORMAT_TIF, 24, 3, 0},
    {"grey.tif", CXIMAGE_FORMAT_TIF, 8, 1, 0},
    {"colour24.tga", CXIMAGE_FORMAT_TGA, 24, 3, 0},
    {"colour24-rle.tga", CXIMAGE_FORMAT_TGA, 24, 3, 0},
    {"colour8.tga", CXIMAGE_FORMAT_TGA, 8, 1, 0},
    {"colour24.pcx", CXIMAGE_FORMAT_PCX, 24, 3, 0},
    {"colour8.pcx", CXIMAGE_FORMAT_PCX, 8, 1, 0},
    {"mono1.pcx", CXIMAGE_FORMAT_PCX, 1, 1, -1},
    {"mono.wbmp", CXIMAGE_FORMAT_WBMP, 1, 0, 0},
    {"mono-text.pbm", CXIMAGE_FORMAT_PNM, 1, 1, 0},
    {"mono-raw.pbm", CXIMAGE_FORMAT_PNM, 1, 1, 0},
    {"grey-text.pgm", CXIMAGE_FORMAT_PNM, 8, 1, 0},
    {"grey-raw.pgm", CXIMAGE_FORMAT_PNM, 8, 1, 0},
    {"colour-text.ppm", CXIMAGE_FORMAT_PNM, 24, 3, 0},
    {"colour-raw.ppm", CXIMAGE_FORMAT_PNM, 24, 3, 0},
    {"colour16-raw.ppm", CXIMAGE_FORMAT_PNM, 48, 3, 1},
    {"colour24.ras", CXIMAGE_FORMAT_RAS, 24, 0, 0},
    {"colour8.ras", CXIMAGE_FORMAT_RAS, 8, 1, 0},
    {"mono1.ras", CXIMAGE_FORMAT_RAS, 1, 1, 0},
    {"colour.jp2", CXIMAGE_FORMAT_JP2, 24, 3, 1},
    {"colour.j2k", CXIMAGE_FORMAT_JPC, 24, 3, 1},
    {"grey.pgx", CXIMAGE_FORMAT_PGX, 8, 1, 0},
};

std::string Fixture(const char* name) { return bftest::FixturePath(std::string("pictures/") + name); }

struct Identified {
  DWORD width = 0, height = 0;
  int depth = 0;
};

Identified Identify(const std::string& path) {
  std::string out;
  Identified id;
  EXPECT_EQ(bftest::RunTool(std::string(kIdentify) + " -format '%w %h %z' " + bftest::Quote(path), &out), 0) << out;
  std::istringstream(out) >> id.width >> id.height >> id.depth;
  return id;
}

// ImageMagick's decoding as 8-bit R, G, B, A bytes, top row first (ImageMagick
// keeps a Targa file's bottom-up rows as they are unless asked to orient them).
std::string ImageMagickPixels(const std::string& path) {
  std::string out;
  EXPECT_EQ(bftest::RunTool(std::string(kConvert) + " " + bftest::Quote(path) + " -auto-orient -depth 8 RGBA:- 2>/dev/null", &out),
            0);
  return out;
}

TEST(PictureLoader, EveryFormatMatchesImageMagick) {
  ASSERT_TRUE(bftest::NeedTool(kIdentify));
  ASSERT_TRUE(bftest::NeedTool(kConvert));
  for (const PictureCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file);
    CxImage image(CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(image.Load(bftest::WinPathOf(path).c_str(), c.format)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), c.format);
    const Identified id = Identify(path);
    EXPECT_EQ(image.GetWidth(), id.width);
    EXPECT_EQ(image.GetHeight(), id.height);
    EXPECT_EQ(image.GetBpp(), c.bpp);
    if (c.channels) {
      EXPECT_EQ(image.GetBpp() / c.channels, id.depth);
    }

    if (c.tolerance < 0) continue;
    const std::string theirs = ImageMagickPixels(path);
    ASSERT_EQ(theirs.size(), size_t{4} * id.width * id.height);
    int worst = 0, shown = 0;
    for (DWORD y = 0; y < image.GetHeight(); ++y) {
      for (DWORD x = 0; x < image.GetWidth(); ++x) {
        const RGBQUAD q = image.GetPixelColor(static_cast<long>(x), static_cast<long>(y));
        const unsigned char* t = reinterpret_cast<const unsigned char*>(&theirs[4 * (size_t{y} * id.width + x)]);
        const int mine[4] = {q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved};
        // The colour under a fully transparent pixel is not part of the picture.
        const int samples = t[3] == 0 && mine[3] == 0 ? 1 : 4;
        for (int i = 4 - samples; i < 4; ++i) {
          const int d = std::abs(mine[i] - t[i]);
          worst = std::max(worst, d);
          if (d > c.tolerance && shown++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << " sample " << i << ": " << mine[i] << " vs " << int(t[i]);
          }
        }
      }
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// Files ImageMagick 6.9 reads otherwise (it takes 12-bit PGX samples for other
// values, stops a run-coded Sun file short, and inverts a one-bit PCX file
// against the colours in its header): checked against the values written.
TEST(PictureLoader, FilesImageMagickMisreadsGiveTheWrittenValues) {
  CxImage pgx;
  ASSERT_TRUE(pgx.Load(bftest::WinPathOf(Fixture("grey12.pgx")).c_str(), CXIMAGE_FORMAT_PGX)) << pgx.GetLastError();
  ASSERT_EQ(pgx.GetWidth(), 5u);
  ASSERT_EQ(pgx.GetHeight(), 3u);
  EXPECT_EQ(pgx.GetBpp(), 12);
  for (long y = 0; y < 3; ++y) {
    for (long x = 0; x < 5; ++x) {
      const unsigned sample = (x * 1000 + y * 300) % 4096;
      EXPECT_EQ(pgx.GetPixelColor(x, y).rgbGreen, (sample * 255 + 2047) / 4095) << x << "," << y;
    }
  }
  CxImage pcx;
  ASSERT_TRUE(pcx.Load(bftest::WinPathOf(Fixture("mono1.pcx")).c_str(), CXIMAGE_FORMAT_PCX)) << pcx.GetLastError();
  // The header's colours are black for 0 and white for 1; the first byte of the rows is 0x92.
  const BYTE firstRow[8] = {255, 0, 0, 255, 0, 0, 255, 0};
  for (long x = 0; x < 8; ++x) EXPECT_EQ(pcx.GetPixelColor(x, 0).rgbRed, firstRow[x]) << x;
  CxImage ras;
  ASSERT_TRUE(ras.Load(bftest::WinPathOf(Fixture("grey8-rle.ras")).c_str(), CXIMAGE_FORMAT_RAS)) << ras.GetLastError();
  ASSERT_EQ(ras.GetWidth(), 13u);
  ASSERT_EQ(ras.GetHeight(), 7u);
  EXPECT_EQ(ras.GetBpp(), 8);
  const BYTE tail[4] = {0x80, 5, 200, 201};
  for (long y = 0; y < 7; ++y) {
    for (long x = 0; x < 13; ++x) {
      const unsigned grey = x < 9 ? y * 30 : tail[x - 9];
      EXPECT_EQ(ras.GetPixelColor(x, y).rgbBlue, grey) << x << "," << y;
    }
  }
}

TEST(PictureLoader, MetafileIsReplayedThroughTheGdi) {
  CxImage image;
  ASSERT_TRUE(image.Load(bftest::WinPathOf(Fixture("drawing.wmf")).c_str(), CXIMAGE_FORMAT_WMF))
      << image.GetLastError();
  // 64 x 48 units at 96 units an inch.
  ASSERT_EQ(image.GetWidth(), 64u);
  ASSERT_EQ(image.GetHeight(), 48u);
  EXPECT_EQ(image.GetBpp(), 24);
  struct Probe {
    long x, y;
    DWORD rgb;
    const char* what;
  };
  const Probe probes[] = {
      {1, 1, 0xFFFFFF, "background"},
      {10, 10, 0xFF0000, "red rectangle"},
      {48, 36, 0x0000FF, "blue ellipse"},
      {37, 29, 0xFFFFFF, "outside the ellipse, inside its box"},
      {15, 40, 0x008000, "green line"},
      {50, 8, 0x00FF00, "green triangle, its brush in a reused slot"},
      {6, 28, 0x000000, "top row of the stretched bitmap"},
      {6, 32, 0xFFFFFF, "bottom row of the stretched bitmap"},
  };
  for (const Probe& p : probes) {
    const RGBQUAD q = image.GetPixelColor(p.x, p.y);
    EXPECT_EQ(static_cast<DWORD>((q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue), p.rgb) << p.what;
  }
  // "Hi" in 14-unit bold type from (16, 22): dark pixels there, none to its left.
  int dark = 0, strayLeft = 0;
  for (long y = 22; y < 38; ++y) {
    for (long x = 13; x < 36; ++x) {
      const RGBQUAD q = image.GetPixelColor(x, y);
      if (q.rgbRed + q.rgbGreen + q.rgbBlue < 200) ++(x < 15 ? strayLeft : dark);
    }
  }
  EXPECT_GT(dark, 15);
  EXPECT_EQ(strayLeft, 0);
}

TEST(PictureLoader, EnhancedMetafileIsAnEmptyPictureOfItsBounds) {
  CxImage image;
  ASSERT_TRUE(image.Load(bftest::WinPathOf(Fixture("empty.emf")).c_str(), CXIMAGE_FORMAT_WMF));
  EXPECT_EQ(image.GetWidth(), 40u);
  EXPECT_EQ(image.GetHeight(), 30u);
  const RGBQUAD q = image.GetPixelColor(20, 15);
  EXPECT_EQ(q.rgbRed + q.rgbGreen + q.rgbBlue, 3 * 255);
}

TEST(PictureLoader, BitmapIsTheDecodedPictureOverWhite) {
  CxImage image;
  ASSERT_TRUE(image.Load(bftest::WinPathOf(Fixture("alpha32.png")).c_str(), CXIMAGE_FORMAT_PNG));
  HBITMAP bm = image.MakeBitmap(nullptr);
  ASSERT_NE(bm, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 13);
  EXPECT_EQ(ds.dsBm.bmHeight, 7);
  ASSERT_NE(ds.dsBm.bmBits, nullptr);
  // Row 0 is fully transparent (alpha j/h = 0): white; the last row is nearly opaque.
  const DWORD* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
  EXPECT_EQ(bits[5] & 0xFFFFFF, 0xFFFFFFu);
  const RGBQUAD q = image.GetPixelColor(5, 6);
  const DWORD last = bits[6 * 13 + 5];
  EXPECT_NEAR(static_cast<int>((last >> 16) & 0xFF), q.rgbRed * q.rgbReserved / 255 + (255 - q.rgbReserved), 1);
  DeleteObject(bm);
}

TEST(PictureLoader, DamagedAndMissingFilesGiveAnEmptyPicture) {
  bftest::TempDir dir;
  struct Damaged {
    const char* fixture;
    DWORD format;
    size_t keep;  // bytes kept of the fixture
  };
  const Damaged cases[] = {
      {"colour24.bmp", CXIMAGE_FORMAT_BMP, 60},   {"colour8.pcx", CXIMAGE_FORMAT_PCX, 100},
      {"colour24.tga", CXIMAGE_FORMAT_TGA, 30},   {"mono.wbmp", CXIMAGE_FORMAT_WBMP, 5},
      {"colour-raw.ppm", CXIMAGE_FORMAT_PNM, 40}, {"colour8.ras", CXIMAGE_FORMAT_RAS, 40},
      {"grey.pgx", CXIMAGE_FORMAT_PGX, 20},       {"colour.gif", CXIMAGE_FORMAT_GIF, 10},
      {"colour24.png", CXIMAGE_FORMAT_PNG, 40},   {"colour.tif", CXIMAGE_FORMAT_TIF, 20},
      {"colour.jp2", CXIMAGE_FORMAT_JP2, 60},     {"colour.jpg", CXIMAGE_FORMAT_JPG, 20},
      {"drawing.wmf", CXIMAGE_FORMAT_WMF, 30},    {"alpha.ico", CXIMAGE_FORMAT_ICO, 30},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = bftest::ReadFileBytes(Fixture(c.fixture)).substr(0, c.keep);
    const std::string path = dir.PosixPath("cut");
    bftest::WriteFileBytes(path, bytes);
    CxImage image;
    EXPECT_FALSE(image.Load(bftest::WinPathOf(path).c_str(), c.format));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.MakeBitmap(nullptr), nullptr);
    EXPECT_STRNE(image.GetLastError(), "");
  }
  CxImage missing;
  EXPECT_FALSE(missing.Load(bftest::WinPathOf(dir.PosixPath("absent.bmp")).c_str(), CXIMAGE_FORMAT_BMP));
  // A picture read as the wrong format is refused by that format's decoder.
  CxImage wrong;
  EXPECT_FALSE(wrong.Load(bftest::WinPathOf(Fixture("colour.gif")).c_str(), CXIMAGE_FORMAT_BMP));
  EXPECT_FALSE(wrong.Load(bftest::WinPathOf(Fixture("colour.gif")).c_str(), CXIMAGE_FORMAT_UNKNOWN));
}

// Inputs the fuzz targets found: a bit-field bitmap whose mask fills all 32
// bits (counting its width never ended), a metafile drawing a line from far
// outside the picture (the GDI walked it point by point), a GIF of a few
// bytes claiming a screen of hundreds of megapixels, and a JPEG 2000 code
// stream of 331 bytes claiming 60,000 tiles (OpenJPEG set them all up while
// reading its header). Each must come back at once, whatever it shows; the
// code stream cannot hold the tiles it claims and is refused.
TEST(PictureLoader, FuzzFindingsReturn) {
  struct Finding {
    const char* file;
    DWORD format;
    bool refused;
  };
  const Finding findings[] = {
      {"fuzz/bitfields-full-mask.bmp", CXIMAGE_FORMAT_BMP, false},
      {"fuzz/far-line.wmf", CXIMAGE_FORMAT_WMF, false},
      {"fuzz/huge-screen.gif", CXIMAGE_FORMAT_GIF, false},
      {"fuzz/many-tiles.j2k", CXIMAGE_FORMAT_JPC, true},
      // 27,393 samples a pixel: libtiff would ask for a 7.6 GB strip buffer.
      {"fuzz/huge-samples.tif", CXIMAGE_FORMAT_TIF, true},
  };
  for (const Finding& f : findings) {
    SCOPED_TRACE(f.file);
    CxImage image;
    const bool loaded = image.Load(bftest::WinPathOf(Fixture(f.file)).c_str(), f.format);
    if (loaded) {
      EXPECT_EQ(image.Pixels().size(), size_t{image.GetWidth()} * image.GetHeight());
    }
    if (f.refused) {
      EXPECT_FALSE(loaded);
    }
  }
}

TEST(PictureLoader, JpegDecodesSmallerWhenOnlyShownSmaller) {
  CxImage full, scaled;
  const std::string path = bftest::WinPathOf(Fixture("colour.jpg"));
  ASSERT_TRUE(full.Load(path.c_str(), CXIMAGE_FORMAT_JPG));
  scaled.SetMaxDecodeSize(5, 3);
  ASSERT_TRUE(scaled.Load(path.c_str(), CXIMAGE_FORMAT_JPG));
  // 3/8 of 13 x 7 is the smallest eighth that still covers 5 x 3.
  EXPECT_EQ(scaled.GetWidth(), 5u);
  EXPECT_EQ(scaled.GetHeight(), 3u);
  EXPECT_EQ(scaled.GetSrcWidth(), 13u);
  EXPECT_EQ(scaled.GetSrcHeight(), 7u);
  EXPECT_EQ(full.GetSrcWidth(), full.GetWidth());
}

}  // namespace
