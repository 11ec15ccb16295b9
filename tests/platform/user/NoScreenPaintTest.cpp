// A program with no screen gets every message a shown window gets, in the
// same order, while nothing is painted into its pixels; a picture taken all
// the same paints the window first, with its text.

#include <algorithm>

#include "MessageLog.h"
#include "TestSupport.h"
#include "win/gdi.h"
#include "win/screen.h"
#include "win/uidraw.h"
#include "win/user_surface.h"

using namespace usertest;

namespace {

class ScopedNoScreen {
public:
  ScopedNoScreen() { bfwin::SetNoScreen(true); }
  ~ScopedNoScreen() { bfwin::SetNoScreen(false); }
};

class NoScreenPaint : public UserTest {
protected:
  // The messages of a captioned window with a child, from creation through
  // its first paint and a repaint of part of it, as "window message" lines.
  std::vector<std::string> ShowAndRepaint() {
    MessageLog::Get().SetReply([](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc{0, 0, 80, 0};
      DrawText(dc, "同一ファイル名 exists", -1, &rc, DT_WORDBREAK | DT_CALCRECT);
      DrawText(dc, "同一ファイル名 exists", -1, &rc, DT_WORDBREAK);
      EndPaint(h, &ps);
      *r = 0;
      return true;
    });
    MessageLog::Get().Clear();
    m_top = CreateLogged("top", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200, 120);
    CreateLogged("child", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 60, 40, m_top);
    SetWindowText(m_top, "Progress");
    Pump();
    RECT part{0, 0, 20, 20};
    InvalidateRect(m_top, &part, TRUE);
    UpdateWindow(m_top);
    std::vector<std::string> lines;
    for (const Logged& l : MessageLog::Get().Take()) lines.push_back(l.wnd + " " + MessageName(l.msg));
    MessageLog::Get().SetReply(nullptr);
    return lines;
  }
  COLORREF PixelAt(int x, int y) const {
    return bfwin::ColorFromPixel(bfwin::GetWindowSurface(m_top)->Pixel(x, y));
  }

  HWND m_top = nullptr;
};

}  // namespace

TEST_F(NoScreenPaint, MessagesAreTheSameAndNothingIsPainted) {
  const std::vector<std::string> onScreen = ShowAndRepaint();
  ASSERT_NE(std::find(onScreen.begin(), onScreen.end(), "child WM_NCPAINT"), onScreen.end());
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  ASSERT_EQ(PixelAt(frame + 1, frame + 1), GetSysColor(COLOR_ACTIVECAPTION));
  DestroyWindow(m_top);
  Pump();

  ScopedNoScreen noScreen;
  EXPECT_EQ(ShowAndRepaint(), onScreen);
  EXPECT_EQ(PixelAt(frame + 1, frame + 1), RGB(0, 0, 0)) << "no caption drawn";
  EXPECT_EQ(PixelAt(100, 80), RGB(0, 0, 0)) << "no background erased";
}

TEST_F(NoScreenPaint, PictureTakenWithoutAScreenPaintsTheWindowWithItsText) {
  ScopedNoScreen noScreen;
  ShowAndRepaint();
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  bftest::TempDir dir;
  const std::string png = dir.PosixPath("top.png");
  ASSERT_TRUE(bfwin::WriteWindowPng(m_top, png.c_str()));
  EXPECT_FALSE(bfwin::NoScreen()) << "fonts are loaded from now on";
  auto picture = bfwin::ReadPng(png.c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(bfwin::ColorFromPixel(picture->Pixel(frame + 1, frame + 1)), GetSysColor(COLOR_ACTIVECAPTION));
  // The child's text, painted on the white of its client area.
  int ink = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 90; ++x) ink += bfwin::ColorFromPixel(picture->Pixel(x, y)) == RGB(0, 0, 0);
  EXPECT_GT(ink, 10);
}
