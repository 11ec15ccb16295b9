/*
 * Loads the test program's icon and bitmap resources, and image files by Windows path, through
 * LoadIcon, LoadBitmap and LoadImage, then checks sizes, bit depths and single pixels. Pixels are
 * read by selecting a bitmap into a memory DC with BitmapReader, and IconBitmaps holds the colour
 * and mask copies that GetIconInfo returns. Each test keeps its readers in an inner block, so they
 * are destroyed and the bitmaps deselected before the icon or bitmap itself is freed. Failure
 * cases clear the last error first, so only the call under test can set it.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "test_resource.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/uidraw.h"

namespace {

// Reads pixels of a bitmap through a memory DC.
class BitmapReader {
public:
  // The object SelectObject displaces is kept so the destructor can put it back; the bitmap has to
  // leave the DC before the DC is deleted and before the bitmap itself can be deleted.
  explicit BitmapReader(HBITMAP bm) : m_dc(CreateCompatibleDC(nullptr)), m_old(SelectObject(m_dc, bm)) {}
  ~BitmapReader() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  // Returns a COLORREF, so results compare directly with RGB values.
  COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// The copies of an icon's bitmaps GetIconInfo hands out, deleted with it.
struct IconBitmaps {
  // info starts zeroed, so if GetIconInfo fails the destructor finds null handles and deletes
  // nothing.
  explicit IconBitmaps(HICON icon) { ok = GetIconInfo(icon, &info); }
  ~IconBitmaps() {
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  ICONINFO info{};
  BOOL ok = FALSE;
};

BITMAP SizeOf(HBITMAP bm) {
  BITMAP b{};
  GetObject(bm, sizeof b, &b);
  return b;
}

// The test bitmap: palette index x + 10 y at (x, y), entry i = red 7i, green 255 - i, blue i.
COLORREF StripColor(int x, int y) {
  // For example (4, 2) gives i = 24 and RGB(168, 231, 24).
  int i = x + 10 * y;
  return RGB((i * 7) % 256, 255 - i, i);
}

TEST(LoadImage, IconTakesTheSystemSizeAndKeepsColoursAndMask) {
  // LoadIcon passes no size, so the 32 x 32 checked below is the size it picks itself.
  HICON icon = LoadIcon(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDI_APP));
  ASSERT_NE(icon, nullptr);
  {
    IconBitmaps bitmaps(icon);
    ASSERT_TRUE(bitmaps.ok);
    const ICONINFO& info = bitmaps.info;
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(SizeOf(info.hbmColor).bmWidth, 32);
    EXPECT_EQ(SizeOf(info.hbmColor).bmHeight, 32);
    BitmapReader color(info.hbmColor), mask(info.hbmMask);
    EXPECT_EQ(color.At(5, 3), RGB(20, 40, 80));  // palette entry 5 of the 4-bit image
    EXPECT_EQ(mask.At(3, 3), RGB(0, 0, 0));
    // A black and a white mask pixel show that both values of the mask survive loading.
    EXPECT_EQ(mask.At(20, 3), RGB(255, 255, 255));
  }
  EXPECT_TRUE(DestroyIcon(icon));
}

TEST(LoadImage, SmallIconComesFromTheSmallImage) {
  // Asking for 16 x 16 must pick the separate small image, whose first two pixels are red and
  // blue.
  HICON icon = static_cast<HICON>(LoadImage(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDI_APP), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  {
    IconBitmaps bitmaps(icon);
    ASSERT_TRUE(bitmaps.ok);
    EXPECT_EQ(SizeOf(bitmaps.info.hbmColor).bmWidth, 16);
    BitmapReader color(bitmaps.info.hbmColor);
    EXPECT_EQ(color.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(color.At(1, 0), RGB(0, 0, 255));
  }
  DestroyIcon(icon);
}

TEST(LoadImage, BitmapBecomesADeviceBitmapOrAPaletteDibSection) {
  HBITMAP ddb = LoadBitmap(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDB_STRIP));
  ASSERT_NE(ddb, nullptr);
  EXPECT_EQ(SizeOf(ddb).bmWidth, 5);
  EXPECT_EQ(SizeOf(ddb).bmHeight, 3);
  // LoadBitmap gives a device bitmap at 32 bits per pixel, although the DIB section below keeps 8.
  EXPECT_EQ(SizeOf(ddb).bmBitsPixel, 32);

  HBITMAP dib = static_cast<HBITMAP>(
      LoadImage(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDB_STRIP), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(dib, nullptr);
  DIBSECTION ds{};
  // GetObject fills and returns the whole DIBSECTION only for a DIB section, so this size check
  // confirms what LR_CREATEDIBSECTION produced.
  ASSERT_EQ(GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
  {
    BitmapReader a(ddb), b(dib);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        // Both forms must give the palette colours of StripColor, and each failure names its
        // pixel.
        EXPECT_EQ(a.At(x, y), StripColor(x, y)) << x << "," << y;
        EXPECT_EQ(b.At(x, y), StripColor(x, y)) << x << "," << y;
      }
    }
  }
  DeleteObject(ddb);
  DeleteObject(dib);
}

TEST(LoadImage, BitmapScaledToTheSizeAsked) {
  HBITMAP bm = static_cast<HBITMAP>(
      LoadImage(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDB_STRIP), IMAGE_BITMAP, 10, 6, LR_CREATEDIBSECTION));
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(SizeOf(bm).bmWidth, 10);
  EXPECT_EQ(SizeOf(bm).bmHeight, 6);
  {
    BitmapReader r(bm);
    // The bottom-right corner of the doubled image must still carry the colour of the source's
    // bottom-right pixel.
    EXPECT_EQ(r.At(9, 5), StripColor(4, 2));
  }
  DeleteObject(bm);
}

TEST(LoadImage, FilesLoadByTheirWindowsPath) {
  // With LR_LOADFROMFILE the name argument is a path, so the module is null; WinPathOf turns the
  // POSIX source path into the Windows form.
  std::string bmp = bftest::WinPathOf(RES_SOURCE_DIR "/strip.bmp");
  HBITMAP bm = static_cast<HBITMAP>(LoadImage(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bm, nullptr);
  {
    BitmapReader r(bm);
    EXPECT_EQ(r.At(4, 2), StripColor(4, 2));
  }
  DeleteObject(bm);

  std::string ico = bftest::WinPathOf(RES_SOURCE_DIR "/app.ico");
  HICON icon = static_cast<HICON>(LoadImage(nullptr, ico.c_str(), IMAGE_ICON, 48, 48, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  DestroyIcon(icon);
}

TEST(LoadImage, FailuresReturnNullWithAReason) {
  static const std::string notIcon = bftest::WinPathOf(RES_SOURCE_DIR "/blob.bin");
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing, which is why notIcon is static, so
    // they can reach it without a capture.
    HANDLE (*load)();
    DWORD error;
  } cases[] = {
      {"missing icon", [] { return HANDLE(LoadIcon(bfwin::ProgramInstance(), MAKEINTRESOURCE(999))); },
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"system icon", [] { return HANDLE(LoadIcon(nullptr, MAKEINTRESOURCE(32512))); }, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"icon id asked for as a bitmap",
       [] { return HANDLE(LoadBitmap(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDI_APP))); },
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"file that is no icon", [] { return LoadImage(nullptr, notIcon.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE); },
       ERROR_INVALID_DATA},
      {"cursor", [] { return LoadImage(bfwin::ProgramInstance(), MAKEINTRESOURCE(IDI_APP), IMAGE_CURSOR, 0, 0, 0); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared first so an error left by an earlier case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(c.load(), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

}  // namespace
