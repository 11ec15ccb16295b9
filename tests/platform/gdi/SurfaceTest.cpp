// Device contexts over surfaces, as the window layer uses them, and PNG files.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "win/gdi_surface.h"
#include "wingdi.h"

using bfwin::ColorFromPixel;
using bfwin::KRef;
using bfwin::Surface;

namespace {

// The top byte of the stored pixel is masked off before converting, so comparisons ignore it.
COLORREF At(const Surface& s, int x, int y) { return ColorFromPixel(s.Pixel(x, y) & 0xFFFFFF); }

}  // namespace

TEST(SurfaceDC, DrawsAtTheOriginAndOnlyInsideTheVisibleRect) {
  KRef<Surface> s = bfwin::CreateSurface(40, 30);
  // A child window at (10, 5) whose visible part is cut to the surface's x < 20.
  HDC dc = bfwin::CreateSurfaceDC(s, POINT{10, 5}, RECT{10, 5, 20, 25});
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, red);
  // The fill rectangle is far larger than the surface, so only the visible rect is painted. Its
  // corners (10,5) and (19,24) are red, and one pixel past each edge stays black.
  EXPECT_EQ(At(*s.get(), 10, 5), RGB(255, 0, 0));
  EXPECT_EQ(At(*s.get(), 19, 24), RGB(255, 0, 0));
  EXPECT_EQ(At(*s.get(), 20, 24), RGB(0, 0, 0));
  EXPECT_EQ(At(*s.get(), 9, 5), RGB(0, 0, 0));
  EXPECT_EQ(At(*s.get(), 10, 4), RGB(0, 0, 0));
  EXPECT_EQ(At(*s.get(), 10, 25), RGB(0, 0, 0));

  RECT box;
  // The clip box is in DC coordinates, the visible rect minus the origin: (10-10, 5-5)-(20-10,
  // 25-5) = (0,0)-(10,20).
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  // A point outside the clip box reads as CLR_INVALID, not as the surface pixel under it.
  EXPECT_EQ(GetPixel(dc, 10, 0), CLR_INVALID);
  DeleteObject(red);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(SurfaceDC, VisibleRegionAndClipRegionCombine) {
  KRef<Surface> s = bfwin::CreateSurface(20, 20);
  HRGN vis = CreateRectRgn(0, 0, 20, 20);
  HRGN hole = CreateRectRgn(5, 5, 10, 10);
  CombineRgn(vis, vis, hole, RGN_DIFF);
  // vis is 20x20 with a hole at (5,5)-(10,10). Paint lands only where vis and the clip rect
  // overlap.
  HDC dc = bfwin::CreateSurfaceDCRgn(s, POINT{2, 2}, vis);
  DeleteObject(vis);  // the DC keeps its own copy
  DeleteObject(hole);
  IntersectClipRect(dc, 0, 0, 10, 10);  // device coordinates: surface 2..12
  RECT all{-5, -5, 50, 50};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(At(*s.get(), 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(At(*s.get(), 1, 2), RGB(0, 0, 0));
  // (11,11) is white, which places the hole in surface coordinates. In DC coordinates it would
  // cover surface 7..11.
  EXPECT_EQ(At(*s.get(), 11, 11), RGB(255, 255, 255));
  EXPECT_EQ(At(*s.get(), 12, 11), RGB(0, 0, 0));
  EXPECT_EQ(At(*s.get(), 7, 7), RGB(0, 0, 0));  // in the hole
  DeleteDC(dc);
}

TEST(SurfaceDC, MovedOriginTakesEffect) {
  KRef<Surface> s = bfwin::CreateSurface(20, 20);
  HDC dc = bfwin::CreateSurfaceDC(s, POINT{0, 0}, RECT{0, 0, 20, 20});
  // Moving the origin after creation maps logical (0,0) to surface (5,6).
  ASSERT_TRUE(bfwin::SetSurfaceDCOrigin(dc, POINT{5, 6}, nullptr));
  SetPixel(dc, 0, 0, RGB(1, 2, 3));
  EXPECT_EQ(At(*s.get(), 5, 6), RGB(1, 2, 3));
  // The DC still reports the surface it was made on.
  EXPECT_EQ(bfwin::SurfaceOfDC(dc).get(), s.get());
  DeleteDC(dc);
}

TEST(Png, RoundTripKeepsEveryPixel) {
  bftest::TempDir tmp;
  KRef<Surface> s = bfwin::CreateSurface(7, 5);
  // Red is x*36 (at most 216), green y*50 (at most 200) and blue (x+y)*20 (at most 200), so no
  // channel spills into the next and the top byte is zero.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) s->Row(y)[x] = static_cast<uint32_t>(x * 36 << 16 | y * 50 << 8 | (x + y) * 20);
  std::string path = tmp.PosixPath("a.png");
  ASSERT_TRUE(bfwin::WriteSurfacePng(*s.get(), nullptr, path.c_str()));
  KRef<Surface> back = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Width(), 7);
  ASSERT_EQ(back->Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back->Pixel(x, y), s->Pixel(x, y)) << x << "," << y;

  // A 3x3 part whose corner is source (2,1) must come back as its own image, starting at that
  // pixel.
  RECT part{2, 1, 5, 4};
  ASSERT_TRUE(bfwin::WriteSurfacePng(*s.get(), &part, path.c_str()));
  back = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Height(), 3);
  EXPECT_EQ(back->Pixel(0, 0), s->Pixel(2, 1));
}

// As on Windows, every DC of the screen draws on the one screen.
TEST(SurfaceDC, ScreenDCsShareTheScreensPixels) {
  HDC a = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC b = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  // A screen DC's width matches the screen metrics.
  EXPECT_EQ(GetDeviceCaps(b, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  SetPixel(a, 3, 4, RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(b, 3, 4), RGB(10, 20, 30));
  DeleteDC(a);
  DeleteDC(b);
}

TEST(Png, UnreadableFilesFail) {
  bftest::TempDir tmp;
  // ReadPng reports failure with a KRef that tests false.
  EXPECT_FALSE(bfwin::ReadPng(tmp.PosixPath("missing.png").c_str()));
  bftest::WriteFileBytes(tmp.PosixPath("bad.png"), "not a png at all");
  EXPECT_FALSE(bfwin::ReadPng(tmp.PosixPath("bad.png").c_str()));
  KRef<Surface> s = bfwin::CreateSurface(2, 2);
  // A path under a regular file cannot be created, even as root.
  EXPECT_FALSE(bfwin::WriteSurfacePng(*s.get(), nullptr, tmp.PosixPath("bad.png/x.png").c_str()));
}
