// The version rows and icon of Windows DLLs made by windres and ld (PE32 and
// PE32+), and of cut and damaged copies of them.
#include <gtest/gtest.h>

#include <windows.h>
#include <wingdi.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "VersionRows.h"

namespace {

std::string PeFixture(const char* name) { return bftest::WinPathOf(bftest::FixturePath(std::string("pe/") + name)); }

std::vector<std::pair<std::string, std::string>> Rows(const char* name) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const VersionRow& r : ReadVersionRows(PeFixture(name).c_str()))
    rows.emplace_back(static_cast<LPCTSTR>(r.strLabel), static_cast<LPCTSTR>(r.strValue));
  return rows;
}

// The icon drawn into a 32-bit top-down DIB of its own size.
struct DrawnIcon {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;
};

DrawnIcon Draw(HICON icon) {
  DrawnIcon out;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return out;
  BITMAP bm{};
  GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  out.width = bm.bmWidth;
  out.height = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = out.width;
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  DrawIconEx(dc, 0, 0, icon, out.width, out.height, 0, nullptr, DI_NORMAL);
  out.pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + out.width * out.height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return out;
}

TEST(VersionRows, BothPeKindsListTheirStringsInTheListsOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"企業名", "Brine Works"}, {"説明", "Sample library"}, {"FileVer", "1, 2, 3, 4"},
      {"内部名", "sample"},      {"正式名", "sample.dll"},   {"製品Ver", "1, 2"},
      // Comments is empty and goes; the trademark text is cut to what the list holds.
      {"商標", std::string(1023, 'x')}, {"SBuild", "nightly"},
  };
  for (const char* dll : {"version32.dll", "version64.dll"}) {
    SCOPED_TRACE(dll);
    EXPECT_EQ(Rows(dll), expected);
  }
}

TEST(VersionRows, IconIsTheOneNearestThirtyTwoPixels) {
  for (const char* dll : {"version32.dll", "version64.dll"}) {
    SCOPED_TRACE(dll);
    HICON icon = ExtractVersionIcon(PeFixture(dll).c_str());
    ASSERT_NE(icon, nullptr);
    const DrawnIcon drawn = Draw(icon);
    DestroyIcon(icon);
    ASSERT_EQ(drawn.width, 32);
    ASSERT_EQ(drawn.height, 32);
    // The 32-pixel image alone is orange at its corner (16 is cyan, 48 pink there).
    const DWORD corner = drawn.pixels[0];
    EXPECT_GT((corner >> 16) & 0xFF, 200u);
    EXPECT_LT(corner & 0xFF, 60u);
  }
}

TEST(VersionRows, CutAndDamagedFilesGiveNoRowsAndNoIcon) {
  struct Damaged {
    const char* dll;
    bool iconKept;  // the icon's bytes lie before the cut
  };
  const Damaged cases[] = {
      {"cut-pe-header.dll", false},        {"cut-section-table.dll", false}, {"cut-resource-directory.dll", false},
      {"cut-version-data.dll", true},      {"bad-directory-offset.dll", false}, {"absent.dll", false},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.dll);
    EXPECT_TRUE(Rows(c.dll).empty());
    HICON icon = ExtractVersionIcon(PeFixture(c.dll).c_str());
    EXPECT_EQ(icon != nullptr, c.iconKept);
    if (icon) DestroyIcon(icon);
  }
  // A block GetFileVersionInfo never filled gives nothing either.
  EXPECT_TRUE(VersionRowsFromBlock(nullptr).empty());
}

}  // namespace
