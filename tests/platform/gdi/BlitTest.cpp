// Blits with raster operations, monochrome <-> colour conversion, stretching,
// DIB sections with palettes and DIB bits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"

namespace {

// With these three values in every channel, a ternary raster operation's
// result is its own code byte: pattern 0xF0, source 0xCC, destination 0xAA.
const COLORREF kPat = RGB(0xF0, 0xF0, 0xF0);
const COLORREF kSrc = RGB(0xCC, 0xCC, 0xCC);
const COLORREF kDst = RGB(0xAA, 0xAA, 0xAA);

// Gray: one grey level in all three channels, to compare against raster-operation results.
COLORREF Gray(int v) { return RGB(v, v, v); }

// Bmi8: a header followed by room for a full 256-entry colour table, so it can be cast to
// BITMAPINFO. Smaller bit depths use only the first entries, and the rest stay zero.
struct Bmi8 {
  BITMAPINFOHEADER h;
  RGBQUAD colors[256];
};

}  // namespace

// Worked example: SRCPAINT is S|D = 0xCC|0xAA = 0xEE. MERGECOPY is P&S = 0xC0. PATINVERT is P^D =
// 0x5A. PATPAINT is P|~S|D = 0xF0|0x33|0xAA = 0xFB.
TEST(RasterOps, EveryOperationGivesItsTableValue) {
  struct Case {
    const char* name;
    DWORD rop;
    int result;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, 0xCC},     {"SRCPAINT", SRCPAINT, 0xEE},       {"SRCAND", SRCAND, 0x88},
      {"SRCINVERT", SRCINVERT, 0x66}, {"SRCERASE", SRCERASE, 0x44},       {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
      {"NOTSRCERASE", NOTSRCERASE, 0x11}, {"MERGECOPY", MERGECOPY, 0xC0}, {"MERGEPAINT", MERGEPAINT, 0xBB},
      {"PATCOPY", PATCOPY, 0xF0},     {"PATPAINT", PATPAINT, 0xFB},       {"PATINVERT", PATINVERT, 0x5A},
      {"DSTINVERT", DSTINVERT, 0x55}, {"BLACKNESS", BLACKNESS, 0x00},     {"WHITENESS", WHITENESS, 0xFF},
  };
  // One source is shared by all cases. Each case gets a fresh destination, since the operation
  // overwrites it.
  TestCanvas src(4, 4, kSrc);
  for (const Case& k : cases) {
    TestCanvas dst(4, 4, kDst);
    // The brush selected into the destination DC is the pattern for the operation. It is put back
    // and deleted after each case.
    HBRUSH pat = CreateSolidBrush(kPat);
    HGDIOBJ old = SelectObject(dst.dc(), pat);
    EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 2, src.dc(), 0, 0, k.rop)) << k.name;
    EXPECT_EQ(dst.At(1, 1), Gray(k.result)) << k.name;
    EXPECT_EQ(dst.At(2, 2), Gray(k.result)) << k.name;
    // Only the 2x2 block at (1, 1) is blitted, so the corners (0,0) and (3,3) must keep the
    // destination colour.
    EXPECT_EQ(dst.At(0, 0), kDst) << k.name;
    EXPECT_EQ(dst.At(3, 3), kDst) << k.name;
    SelectObject(dst.dc(), old);
    DeleteObject(pat);
  }
}

TEST(RasterOps, PatBltRefusesOperationsThatNeedASource) {
  TestCanvas c(4, 4, kDst);
  // SRCCOPY reads a source, so PatBlt refuses it. DSTINVERT needs none: ~0xAA = 0x55, over the 2x2
  // block at the origin only.
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 2, 2, DSTINVERT));
  EXPECT_EQ(c.At(1, 1), Gray(0x55));
  EXPECT_EQ(c.At(2, 2), kDst);
}

TEST(RasterOps, MonochromeSourceTakesTheDestinationsTextAndBackgroundColours) {
  TestCanvas dst(4, 1, RGB(1, 2, 3));
  HDC mono = CreateCompatibleDC(nullptr);
  const BYTE bits[2] = {0xA0, 0x00};  // white, black, white, black
  HBITMAP bm = CreateBitmap(4, 1, 1, 1, bits);
  HGDIOBJ old = SelectObject(mono, bm);
  SetTextColor(dst.dc(), RGB(255, 0, 0));
  SetBkColor(dst.dc(), RGB(0, 0, 255));
  // The conversion uses the destination DC's text and background colours, so they have to be set
  // before the blit.
  BitBlt(dst.dc(), 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));  // 1 bits take the background colour
  EXPECT_EQ(dst.At(1, 0), RGB(255, 0, 0));  // 0 bits the text colour
  EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
  SelectObject(mono, old);
  DeleteObject(bm);
  DeleteDC(mono);
}

TEST(RasterOps, ColourToMonochromeMakesTheSourceBackgroundWhite) {
  // The classic mask: pixels of the transparent colour become white.
  TestCanvas src(3, 1, RGB(255, 0, 255));
  SetPixel(src.dc(), 1, 0, RGB(10, 20, 30));
  // The source DC's background colour picks which pixels become white (1) in the mask. Pixels of
  // any other colour become black (0).
  SetBkColor(src.dc(), RGB(255, 0, 255));
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, mask);
  BitBlt(mono, 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mono, 2, 0), RGB(255, 255, 255));
  BITMAP info;
  ASSERT_EQ(GetObject(mask, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Three 1-bit pixels fit in one byte, but the row is padded to 2 bytes.
  EXPECT_EQ(info.bmWidthBytes, 2);
  // Colours drawn on a monochrome bitmap become black or white.
  SetPixel(mono, 0, 0, RGB(200, 200, 200));
  SetPixel(mono, 2, 0, RGB(60, 60, 60));
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono, 2, 0), RGB(0, 0, 0));
  SelectObject(mono, old);
  DeleteObject(mask);
  DeleteDC(mono);
}

TEST(Blit, OverlappingCopyWithinOneBitmapReadsTheOriginalPixels) {
  TestCanvas c(6, 1);
  for (int x = 0; x < 6; ++x) SetPixel(c.dc(), x, 0, Gray(x * 10));
  // The copy shifts right by one inside the same bitmap. Each pixel must get its old left
  // neighbour. Copying left to right in place would smear Gray(0) over the whole row.
  BitBlt(c.dc(), 1, 0, 5, 1, c.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), Gray(0));
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), Gray((x - 1) * 10)) << x;
}

TEST(Blit, StretchBltDoublesAndMirrors) {
  TestCanvas src(2, 2);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(0, 255, 0));
  SetPixel(src.dc(), 0, 1, RGB(0, 0, 255));
  SetPixel(src.dc(), 1, 1, RGB(0, 0, 0));
  TestCanvas dst(4, 4);
  // Each source pixel becomes a 2x2 block. For example, (2, 1) comes from source (1, 0), which is
  // green.
  StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 1), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(1, 2), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 3), RGB(0, 0, 0));
  // A negative width from x = 3 mirrors the row: x 3..2 take source x 0 (red), and x 1..0 take
  // source x 1 (green).
  StretchBlt(dst.dc(), 3, 0, -4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(0, 0), RGB(0, 255, 0));
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
  TestCanvas src(2, 1, RGB(255, 0, 255));
  SetPixel(src.dc(), 1, 0, RGB(1, 2, 3));
  TestCanvas dst(2, 1, RGB(9, 9, 9));
  // Destination pixels under the key colour keep RGB(9, 9, 9).
  TransparentBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, RGB(255, 0, 255));
  EXPECT_EQ(dst.At(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(dst.At(1, 0), RGB(1, 2, 3));
}

// A 32-bit DIB of premultiplied pixels blended over blue: opaque red, half green,
// nothing; then the same row stretched, at a constant alpha without its own.
TEST(Blit, AlphaBlendLaysPremultipliedPixelsOverTheDestination) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  // A negative height makes the 1-row DIB top-down.
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  // The DWORDs read as 0xAARRGGBB: opaque red, green 0x80 at alpha 0x80, and fully transparent.
  // Over blue, the half pixel gives green 128 + 0 and blue 255 * (255 - 128) / 255 = 127.
  const DWORD pixels[3] = {0xFFFF0000, 0x80008000, 0x00000000};
  memcpy(bits, pixels, sizeof pixels);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, dib);

  TestCanvas dst(3, 1, RGB(0, 0, 255));
  EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 3, 1, src, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(0, 128, 127));
  EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));

  TestCanvas wide(6, 1, RGB(0, 0, 0));
  // Without AC_SRC_ALPHA only the constant alpha of 128 applies. Each source pixel covers two
  // destination pixels. Red gives 255 * 128 / 255 = 128, and (3, 0) comes from the green 128,
  // giving 64.
  EXPECT_TRUE(AlphaBlend(wide.dc(), 0, 0, 6, 1, src, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  EXPECT_EQ(wide.At(0, 0), RGB(128, 0, 0));
  EXPECT_EQ(wide.At(1, 0), RGB(128, 0, 0));
  EXPECT_EQ(wide.At(3, 0), RGB(0, 64, 0));

  // Source x 1 plus width 3 reaches x 4, past the 3-pixel source.
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 3, 1, src, 1, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}))
      << "the source rectangle reaches past the source";
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(dib);
}

TEST(DibSection, PaletteBitmapRowsAreBottomUpAndBlitThroughTheColourTable) {
  Bmi8 bmi{};
  bmi.h.biSize = sizeof(BITMAPINFOHEADER);
  bmi.h.biWidth = 3;
  bmi.h.biHeight = 2;  // positive: the first row in memory is the bottom one
  bmi.h.biPlanes = 1;
  bmi.h.biBitCount = 8;
  bmi.colors[0] = RGBQUAD{0, 0, 255, 0};  // red (blue, green, red order)
  bmi.colors[1] = RGBQUAD{0, 255, 0, 0};  // green
  bmi.colors[2] = RGBQUAD{255, 0, 0, 0};  // blue
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* p = static_cast<BYTE*>(bits);
  const int stride = 4;  // 3 bytes padded to a DWORD
  p[0] = 0, p[1] = 0, p[2] = 0;                      // bottom row: red
  p[stride] = 2, p[stride + 1] = 1, p[stride + 2] = 2;  // top row: blue, green, blue

  DIBSECTION ds;
  ASSERT_EQ(GetObject(dib, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
  // 2 rows of 4 bytes give an image size of 8.
  EXPECT_EQ(ds.dsBmih.biSizeImage, 8u);

  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  TestCanvas dst(3, 2);
  BitBlt(dst.dc(), 0, 0, 3, 2, mem, 0, 0, SRCCOPY);
  // Screen row 0 is the top row, stored second: indexes 2, 1, 2 show blue then green. Row 1 is the
  // bottom row, all index 0, red.
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 1), RGB(255, 0, 0));

  // A new colour table changes what the same bits show.
  RGBQUAD yellow{0, 255, 255, 0};
  // Only entry 0 is replaced, and the call returns the count set. The bottom row uses index 0, so
  // it now shows yellow.
  EXPECT_EQ(SetDIBColorTable(mem, 0, 1, &yellow), 1u);
  RGBQUAD back[3];
  EXPECT_EQ(GetDIBColorTable(mem, 0, 3, back), 3u);
  EXPECT_EQ(back[0].rgbGreen, 255);
  BitBlt(dst.dc(), 0, 0, 3, 2, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 1), RGB(255, 255, 0));

  // Drawing into the section writes palette indexes into its bits.
  RECT top{0, 0, 3, 1};
  // The colour (0, 250, 0) is not in the table. The fill stores index 1, the table's green.
  HBRUSH green = CreateSolidBrush(RGB(0, 250, 0));
  FillRect(mem, &top, green);
  // The top row starts at offset `stride` because the rows are stored bottom-up.
  EXPECT_EQ(p[stride], 1);
  EXPECT_EQ(p[stride + 2], 1);
  EXPECT_EQ(p[0], 0);  // the bottom row is untouched
  DeleteObject(green);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
}

TEST(DibSection, OneAndFourBitRowsUnpackFromTheHighBits) {
  struct Case {
    WORD bpp;
    BYTE firstByte;
    COLORREF first, second;
  };
  const Case cases[] = {
      {1, 0x40, RGB(255, 0, 0), RGB(0, 0, 255)},  // pixel 0 index 0, pixel 1 index 1
      {4, 0x01, RGB(255, 0, 0), RGB(0, 0, 255)},  // high nibble first
  };
  for (const Case& k : cases) {
    // Bmi8 is used for 1 and 4 bits as well. Only entries 0 (red) and 1 (blue) are set.
    Bmi8 bmi{};
    bmi.h.biSize = sizeof(BITMAPINFOHEADER);
    bmi.h.biWidth = 2;
    bmi.h.biHeight = -1;  // top-down
    bmi.h.biPlanes = 1;
    bmi.h.biBitCount = k.bpp;
    bmi.colors[0] = RGBQUAD{0, 0, 255, 0};
    bmi.colors[1] = RGBQUAD{255, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    // Two pixels at 1 or 4 bits fit in the first byte. Example: 0x40 is 0100 0000, so pixel 0
    // reads bit 7 (0, red) and pixel 1 reads bit 6 (1, blue).
    static_cast<BYTE*>(bits)[0] = k.firstByte;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    EXPECT_EQ(GetPixel(mem, 0, 0), k.first) << k.bpp;
    EXPECT_EQ(GetPixel(mem, 1, 0), k.second) << k.bpp;
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
  }
}

TEST(DibBits, GetAndSetDIBitsRoundTripBottomUpRows) {
  TestCanvas c(3, 2);
  SetPixel(c.dc(), 0, 0, RGB(10, 20, 30));
  SetPixel(c.dc(), 2, 1, RGB(40, 50, 60));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no bits buffer, GetDIBits only fills the header with the bitmap's own format, which is 32
  // bits here.
  ASSERT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, &bi, DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biWidth, 3);
  EXPECT_EQ(bi.bmiHeader.biHeight, 2);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  // At 24 bits a 3-pixel row is 9 bytes, padded to 12 as the buffer below assumes.
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> bits(12 * 2);  // 3 pixels of 3 bytes, padded to 12
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
  // Row 0 in memory is the picture's bottom row.
  EXPECT_EQ(bits[6], 60);
  EXPECT_EQ(bits[7], 50);
  EXPECT_EQ(bits[8], 40);
  EXPECT_EQ(bits[12], 30);
  EXPECT_EQ(bits[13], 20);
  EXPECT_EQ(bits[14], 10);

  TestCanvas other(3, 2);
  ASSERT_EQ(SetDIBits(other.dc(), other.bitmap(), 0, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(other.At(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(other.At(2, 1), RGB(40, 50, 60));
  // Pixel (1, 1) was never set on `c`. Its white comes across in the copied bits too.
  EXPECT_EQ(other.At(1, 1), RGB(255, 255, 255));

  // StretchDIBits counts ySrc from the bottom of a bottom-up DIB.
  TestCanvas one(1, 1);
  // Source (2, 0) in a bottom-up DIB is the bottom row, picture y = 1. So the pixel is the one set
  // at (2, 1).
  StretchDIBits(one.dc(), 0, 0, 1, 1, 2, 0, 1, 1, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(one.At(0, 0), RGB(40, 50, 60));
}

TEST(Bitmaps, MemoryDCStartsWithAOneByOneMonochromeBitmap) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP def = static_cast<HBITMAP>(GetCurrentObject(mem, OBJ_BITMAP));
  BITMAP info;
  ASSERT_EQ(GetObject(def, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // So a bitmap made compatible with it is monochrome too, as on Windows.
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
  GetObject(mono, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HBITMAP colour = CreateBitmap(8, 8, 1, 32, nullptr);
  // SelectObject returns the bitmap it replaces. Selecting the colour bitmap gives back the
  // default one, and selecting the default again gives back the colour bitmap.
  EXPECT_EQ(SelectObject(mem, colour), def);
  EXPECT_EQ(SelectObject(mem, def), colour);
  DeleteObject(mono);
  DeleteObject(colour);
  DeleteDC(mem);
}
