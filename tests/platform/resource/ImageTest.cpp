/*
 * Checks the image decoders from win/resimage.h against the icon and bitmap built into the test
 * program, against small DIBs that MakeDib assembles in memory, and against cut or damaged copies
 * of those bytes. Results are read through At and MaskAt, which count rows from the top. A decode
 * that succeeds must give width times height pixels and a mask of the same size. A refused one
 * returns false, and for bad DIB headers ERROR_INVALID_DATA is also the last error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceBytes.h"
#include "TestSupport.h"
#include "test_resource.h"
#include "win/resimage.h"
#include "win/resource.h"

namespace {

// Pixel (x, y) sits at y * width + x, so (5, 3) in a 32-wide image is index 101; y is widened to
// size_t first so that the product is not computed in int.
DWORD At(const bfwin::DecodedImage& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x]; }
BYTE MaskAt(const bfwin::DecodedImage& img, int x, int y) { return img.mask[static_cast<size_t>(y) * img.width + x]; }

// The test icon holds 16 x 16 at 32 bits (alpha), 32 x 32 at 4 bits (the
// right half masked out) and 48 x 48 as PNG.
TEST(IconDecoding, PicksTheImageForTheSizeAsked) {
  std::vector<BYTE> ico = ResourceBytes(MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  ASSERT_FALSE(ico.empty());
  struct Case {
    int cx, cy;
    int width, height, bitCount;
    bool alpha;
  } cases[] = {
      {16, 16, 16, 16, 32, true}, {32, 32, 32, 32, 4, false},  {48, 48, 48, 48, 32, true},
      {24, 24, 24, 24, 4, false},  // from the next larger image
      {64, 64, 64, 64, 32, true},  // from the largest, none being larger
      {0, 0, 48, 48, 32, true},
  };
  // A size between the stored ones is decoded from the next larger image and comes out at the size
  // asked, so 24 gives 24 x 24 at 4 bits from the 32 x 32 image. A size above all of them (64)
  // uses the largest, and 0 x 0 gives the largest at its own size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    bfwin::DecodedImage img;
    ASSERT_TRUE(bfwin::DecodeIconFile(ico.data(), ico.size(), c.cx, c.cy, &img));
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.bitCount, c.bitCount);
    EXPECT_EQ(img.alpha, c.alpha);
    EXPECT_EQ(img.pixels.size(), static_cast<size_t>(c.width * c.height));
    EXPECT_EQ(img.mask.size(), img.pixels.size());
  }
}

TEST(IconDecoding, PixelsAndMasksOfEachKindOfImage) {
  std::vector<BYTE> ico = ResourceBytes(MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  bfwin::DecodedImage img;
  ASSERT_TRUE(bfwin::DecodeIconFile(ico.data(), ico.size(), 16, 16, &img));
  EXPECT_EQ(At(img, 0, 0), 0xFFFF0000u);   // the top-left pixel, stored in the last row
  EXPECT_EQ(At(img, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(At(img, 15, 15), 0x800000FFu); // half transparent
  EXPECT_EQ(MaskAt(img, 15, 15), 0);

  ASSERT_TRUE(bfwin::DecodeIconFile(ico.data(), ico.size(), 32, 32, &img));
  // Pixels are 0xAARRGGBB, so red 20 (0x14), green 40 (0x28) and blue 80 (0x50) make 0x00142850;
  // this 4-bit image has no alpha, so its top byte is 0.
  EXPECT_EQ(At(img, 5, 3), 0x00142850u);   // palette entry 5: red 20, green 40, blue 80
  EXPECT_EQ(MaskAt(img, 3, 3), 0);
  EXPECT_EQ(MaskAt(img, 20, 3), 1);

  ASSERT_TRUE(bfwin::DecodeIconFile(ico.data(), ico.size(), 48, 48, &img));
  EXPECT_EQ(At(img, 0, 0), 0xFF00C800u);
  // In the PNG image a pixel whose alpha is 0 has mask 1, and the opaque one has mask 0.
  EXPECT_EQ(At(img, 1, 0) >> 24, 0u);
  EXPECT_EQ(MaskAt(img, 0, 0), 0);
  EXPECT_EQ(MaskAt(img, 1, 0), 1);
}

TEST(BitmapDecoding, BitmapResourceIsAPackedDibWithItsPalette) {
  std::vector<BYTE> dib = ResourceBytes(MAKEINTRESOURCE(IDB_STRIP), RT_BITMAP);
  ASSERT_FALSE(dib.empty());
  bfwin::DecodedImage img;
  ASSERT_TRUE(bfwin::DecodeDib(dib.data(), dib.size(), &img));
  EXPECT_EQ(img.width, 5);
  EXPECT_EQ(img.height, 3);
  EXPECT_EQ(img.bitCount, 8);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Each expected colour is derived from the index: red (i * 7) % 256, green 255 - i, blue i.
      // For (2, 1), i is 12, which gives 0x54F30C.
      DWORD i = static_cast<DWORD>(x + 10 * y);  // the strip's index at (x, y)
      EXPECT_EQ(At(img, x, y), (((i * 7) % 256) << 16) | ((255 - i) << 8) | i) << x << "," << y;
    }
  }
  // The same picture from the file, whose header says where the pixels start.
  std::string file = bftest::ReadFileBytes(RES_SOURCE_DIR "/strip.bmp");
  bfwin::DecodedImage fromFile;
  // DecodeBmpFile is given the whole file, including its file header, and must reach the same
  // pixels as the resource's packed DIB.
  ASSERT_TRUE(bfwin::DecodeBmpFile(file.data(), file.size(), &fromFile));
  EXPECT_EQ(fromFile.pixels, img.pixels);
}

// A DIB in memory: header, masks or palette, then rows as given (top row first).
std::vector<BYTE> MakeDib(int width, int height, int bits, DWORD compression, const std::vector<DWORD>& table,
                          const std::vector<std::vector<BYTE>>& rows, DWORD used = 0) {
  std::vector<BYTE> d;
  // Writes v as n little-endian bytes.
  auto put = [&](DWORD v, int n) {
    for (int i = 0; i < n; ++i) d.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  // The fields of the 40-byte BITMAPINFOHEADER in order: size, width, height, planes, bit count,
  // compression, image size, two resolutions, colours used, colours important.
  put(40, 4);
  put(static_cast<DWORD>(width), 4);
  put(static_cast<DWORD>(height), 4);
  put(1, 2);
  put(static_cast<DWORD>(bits), 2);
  put(compression, 4);
  put(0, 4);
  put(0, 4);
  put(0, 4);
  put(used, 4);
  put(0, 4);
  // The table holds the palette or, with compression 3, the three bit masks.
  for (DWORD v : table) put(v, 4);
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 16 bits are 48 bits, and (48 + 31) / 32
  // * 4 gives 8 bytes.
  size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  for (size_t r = 0; r < rows.size(); ++r) {
    // A positive height means the rows are stored bottom-up, so the given rows are written last
    // first; a negative height keeps their order.
    std::vector<BYTE> row = rows[height > 0 ? rows.size() - 1 - r : r];
    row.resize(stride, 0);
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

TEST(BitmapDecoding, EveryDepthAndLayout) {
  struct Case {
    const char* name;
    std::vector<BYTE> dib;
    std::vector<DWORD> expected;  // top row first
  } cases[] = {
      {"1 bit", MakeDib(3, 2, 1, 0, {0x000000, 0xFFFFFF}, {{0xA0}, {0x40}}),
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}},
      {"4 bits, index past a short table is black", MakeDib(2, 1, 4, 0, {0x112233, 0x445566}, {{0x15}}, 2),
       {0x445566, 0}},
      {"16 bits 5-5-5", MakeDib(3, 1, 16, 0, {}, {{0x00, 0x7C, 0xE0, 0x03, 0x10, 0x00}}),
       {0xFF0000, 0x00FF00, 0x000084}},
      {"16 bits 5-6-5 bit fields", MakeDib(3, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}}),
       {0xFF0000, 0x00FF00, 0x0000FF}},
      {"24 bits", MakeDib(2, 1, 24, 0, {}, {{1, 2, 3, 4, 5, 6}}), {0x030201, 0x060504}},
      {"32 bits keep their fourth byte", MakeDib(1, 1, 32, 0, {}, {{1, 2, 3, 0x80}}), {0x80030201}},
      {"top-down rows", MakeDib(1, -2, 24, 0, {}, {{1, 1, 1}, {2, 2, 2}}), {0x010101, 0x020202}},
  };
  // In the 4-bit case the high nibble is the left pixel, so 0x15 gives indexes 1 and 5; with only
  // 2 colours used, index 5 gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bfwin::DecodedImage img;
    ASSERT_TRUE(bfwin::DecodeDib(c.dib.data(), c.dib.size(), &img));
    EXPECT_EQ(img.pixels, c.expected);
  }
}

TEST(BitmapDecoding, UnsupportedOrImpossibleHeadersAreRefused) {
  struct Case {
    const char* name;
    std::vector<BYTE> dib;
  } cases[] = {
      {"run-length compression", MakeDib(2, 1, 8, 1, std::vector<DWORD>(256), {{0, 0}})},
      {"bit count 2", MakeDib(2, 1, 2, 0, {0, 0, 0, 0}, {{0}})},
      {"zero width", MakeDib(0, 1, 24, 0, {}, {{}})},
      {"colour table larger than the depth allows", MakeDib(1, 1, 1, 0, {0, 0, 0}, {{0}}, 3)},
      {"huge size claimed", MakeDib(100000, 100000, 1, 0, {0, 0}, {{0}})},
  };
  for (const Case& c : cases) {
    bfwin::DecodedImage img;
    // The last error is cleared first, so ERROR_INVALID_DATA afterwards shows that the decoder set
    // it.
    SetLastError(0);
    EXPECT_FALSE(bfwin::DecodeDib(c.dib.data(), c.dib.size(), &img)) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.name;
  }
}

// Every decoder, given its input cut anywhere, fails cleanly.
TEST(ImageDecoding, TruncatedDataFailsCleanly) {
  std::vector<BYTE> ico = ResourceBytes(MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  std::vector<BYTE> dib = ResourceBytes(MAKEINTRESOURCE(IDB_STRIP), RT_BITMAP);
  std::string bmp = bftest::ReadFileBytes(RES_SOURCE_DIR "/strip.bmp");
  // Every length from 0 up to one byte short of the whole is tried and must be refused; the full
  // length is never tried here.
  for (size_t n = 0; n < ico.size(); ++n) {
    bfwin::DecodedImage img;
    for (int side : {16, 32, 48}) EXPECT_FALSE(bfwin::DecodeIconFile(ico.data(), n, side, side, &img)) << n;
  }
  for (size_t n = 0; n < dib.size(); ++n) {
    bfwin::DecodedImage img;
    EXPECT_FALSE(bfwin::DecodeDib(dib.data(), n, &img)) << n;
  }
  for (size_t n = 0; n < bmp.size(); ++n) {
    bfwin::DecodedImage img;
    EXPECT_FALSE(bfwin::DecodeBmpFile(bmp.data(), n, &img)) << n;
  }
}

TEST(IconDecoding, DamagedImagesInsideTheFileAreRefused) {
  std::vector<BYTE> ico = ResourceBytes(MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  struct Damage {
    const char* name;
    size_t at;
    BYTE value;
  } damages[] = {
      {"image offset far past the end", 6 + 12 + 3, 0x7F},
      {"image size far past the end", 6 + 16 + 8 + 3, 0x7F},
      {"odd height in the image header", 6 + 48 + 8, 33},
      {"broken PNG signature", 0, 0},  // filled in below
  };
  // Reads the low two bytes of the PNG image's offset, little-endian, from the third directory
  // entry, whose offset field starts 12 bytes into the entry at 6 + 32.
  damages[3].at = ico[6 + 32 + 12] | (ico[6 + 32 + 13] << 8);  // first byte of the PNG image
  for (const Damage& d : damages) {
    std::vector<BYTE> bad = ico;
    bad[d.at] = d.value;
    // The PNG damage is decoded at 48, the PNG image's size; every other damage is decoded at 16.
    int side = d.at == damages[3].at ? 48 : 16;
    bfwin::DecodedImage img;
    EXPECT_FALSE(bfwin::DecodeIconFile(bad.data(), bad.size(), side, side, &img)) << d.name;
  }
}

}  // namespace
