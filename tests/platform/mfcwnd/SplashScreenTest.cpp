// The start-up window: its picture's size, the transparent colour, the text
// drawn at once in its rectangle and colour, the middle of the screen, and
// hiding by the caller or by its time-out.

#include "MfcTest.h"
#include "mfcwnd_resource.h"
#include "splashscreenex.h"
#include "win/sysmetrics.h"
#include "win/user_surface.h"

using namespace mfctest;

namespace {

class SplashScreenTest : public MfcTest {};

uint32_t PixelAt(HWND hwnd, int x, int y) {
  bfwin::KRef<bfwin::Surface> surface = bfwin::GetWindowSurface(hwnd);
  return surface ? surface->Pixel(x, y) : 0;
}

TEST_F(SplashScreenTest, ShowsThePictureAndEachTextAtOnceInTheMiddleOfTheScreen) {
  CSplashScreenEx splash;
  ASSERT_TRUE(splash.Create(nullptr, "first", 0, CSS_FADEIN | CSS_FADEOUT | CSS_SHADOW | CSS_CENTERSCREEN));
  ASSERT_TRUE(splash.SetBitmap(IDB_SPLASH_TEST, 255, 0, 255));
  splash.SetTextFont("ＭＳ Ｐゴシック", 90, 0);
  splash.SetTextRect(CRect(10, 2, 40, 20));
  splash.SetTextColor(RGB(255, 255, 255));
  splash.SetTextFormat(DT_SINGLELINE);
  splash.Show();
  HWND hwnd = splash.GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(hwnd));
  CRect rc;
  ::GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.Size(), CSize(40, 20));
  EXPECT_EQ(rc.left, (::GetSystemMetrics(SM_CXSCREEN) - 40) / 2);
  EXPECT_EQ(rc.top, (::GetSystemMetrics(SM_CYSCREEN) - 20) / 2);
  EXPECT_TRUE(::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Painted without a message loop: the picture, the face colour where it is
  // transparent, and text (light, smoothed at its edges) only in the text's
  // rectangle.
  const uint32_t navy = bfwin::PixelFromColor(RGB(0, 0, 128));
  EXPECT_EQ(PixelAt(hwnd, 1, 1), bfwin::PixelFromColor(::GetSysColor(COLOR_3DFACE)));
  EXPECT_EQ(PixelAt(hwnd, 8, 15), bfwin::PixelFromColor(RGB(0, 0, 128)));
  auto whiteIn = [&](int left, int right) {
    int n = 0;
    for (int y = 0; y < 20; y++)
      for (int x = left; x < right; x++) n += PixelAt(hwnd, x, y) != navy && (x >= 4 || y >= 4);
    return n;
  };
  EXPECT_GT(whiteIn(10, 40), 0);
  EXPECT_EQ(whiteIn(0, 10), 0);
  splash.SetText("");
  EXPECT_EQ(whiteIn(10, 40), 0);
  splash.SetText("next");
  EXPECT_STREQ(splash.GetText(), "next");
  EXPECT_GT(whiteIn(10, 40), 0);
  splash.Hide();
  EXPECT_FALSE(::IsWindowVisible(hwnd));
}

TEST_F(SplashScreenTest, ATimeOutHidesItByItself) {
  CSplashScreenEx splash;
  ASSERT_TRUE(splash.Create(nullptr, "x", 50));
  splash.Show();
  HWND hwnd = splash.GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(hwnd));
  EXPECT_TRUE(bftest::WaitUntil([&] {
    bftest::Pump();
    return !::IsWindowVisible(hwnd);
  }));
}

}  // namespace
