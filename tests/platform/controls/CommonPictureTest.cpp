// A picture of a settings-like window with a tab control, a trackbar, an
// up-down beside its number, a status bar and a shown tooltip, kept as PNG
// files in the test output folder (for a look after the run) and read back.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ControlTest.h"
#include "commctrl.h"
#include "win/gdi_surface.h"
#include "win/sync.h"
#include "win/user_input.h"
#include "win/user_surface.h"

using namespace ctltest;

namespace {

class CommonPicture : public ControlTest {};

uint32_t Pixel(const bfwin::KRef<bfwin::Surface>& s, int x, int y) { return s->Pixel(x, y); }
uint32_t Sys(int colour) { return bfwin::PixelFromColor(GetSysColor(colour)); }

TEST_F(CommonPicture, DialogWithTheCommonControlsRendersToPng) {
  // The page's controls first: the tab control is made last, clipped
  // under them, as a property sheet's pages stand over its tabs.
  HWND track = Make(TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP, 30, 50, 200, 32, 1493);
  SendMessage(track, TBM_SETRANGE, TRUE, MAKELPARAM(30, 100));
  SendMessage(track, TBM_SETTICFREQ, 10, 0);
  SendMessage(track, TBM_SETPOS, TRUE, 50);
  HWND number = Make("Static", "64", SS_RIGHT, 30, 100, 80, 22, 1348, WS_EX_CLIENTEDGE);
  HWND spin = Make(UPDOWN_CLASS, "",
                   UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_WRAP, 0, 0,
                   16, 22, 1349);
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(1024, 1));
  HWND tab = Make(WC_TABCONTROL, "", WS_CLIPSIBLINGS, 10, 10, 380, 150, 12320);
  for (const char* name : {"ﾌｧｲﾙ読込", "拡張", "標準"}) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(name);
    SendMessage(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
  }
  HWND status = Make(STATUSCLASSNAME, "", 0, 0, 0, 0, 0, 59393);
  int parts[2] = {250, -1};
  SendMessage(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessage(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("ﾚﾃﾞｨ"));
  SendMessage(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("ﾌｫﾙﾀﾞ更新日 --/--/--"));

  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(track);
  ti.lpszText = const_cast<char*>("ﾄﾗｯｸﾊﾞｰ 30%〜100%");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  POINT over = At(track, 20, 28);
  bfwin::InjectMouseMove(over.x, over.y);
  DWORD start = GetTickCount();
  while (!IsWindowVisible(tip) && GetTickCount() - start < 20000) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  ASSERT_TRUE(IsWindowVisible(tip));

  const std::string dir = TEST_OUTPUT_DIR;
  mkdir(dir.c_str(), 0755);
  const std::string window = dir + "/common-controls.png", tipPng = dir + "/common-controls-tooltip.png";
  std::remove(window.c_str());
  std::remove(tipPng.c_str());
  ASSERT_TRUE(bfwin::WriteWindowPng(parent, window.c_str()));
  ASSERT_TRUE(bfwin::WriteWindowPng(tip, tipPng.c_str()));

  bfwin::KRef<bfwin::Surface> png = bfwin::ReadPng(window.c_str());
  ASSERT_TRUE(png);
  RECT wr;
  GetWindowRect(parent, &wr);
  ASSERT_EQ(wr.right - wr.left, png->Width());
  ASSERT_EQ(wr.bottom - wr.top, png->Height());
  auto at = [&](HWND w, int x, int y) {
    POINT p{x, y};
    MapWindowPoints(w, parent, &p, 1);
    return Pixel(png, p.x, p.y);
  };
  RECT thumb{};
  SendMessage(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  EXPECT_EQ(Sys(COLOR_3DFACE), at(track, (thumb.left + thumb.right) / 2, thumb.top + 3));
  EXPECT_EQ(Sys(COLOR_3DHILIGHT), at(track, thumb.left, thumb.top + 3));
  RECT spinRect;
  GetClientRect(spin, &spinRect);
  EXPECT_EQ(Sys(COLOR_3DSHADOW), at(spin, 3, 0));  // the buddy's sunken frame runs on above the arrows
  RECT firstTab{};
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstTab));
  EXPECT_EQ(Sys(COLOR_3DHILIGHT), at(tab, firstTab.left + 5, firstTab.top - 2));  // the chosen tab stands higher
  RECT part{};
  SendMessage(status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
  EXPECT_EQ(Sys(COLOR_3DSHADOW), at(status, part.left + 5, part.top));

  bfwin::KRef<bfwin::Surface> tipImage = bfwin::ReadPng(tipPng.c_str());
  ASSERT_TRUE(tipImage);
  EXPECT_EQ(Sys(COLOR_WINDOWFRAME), Pixel(tipImage, 0, 0));
  EXPECT_EQ(Sys(COLOR_INFOBK), Pixel(tipImage, 2, 2));
  int ink = 0;  // the text's pixels, smoothed or not
  for (int y = 1; y < tipImage->Height() - 1; ++y)
    for (int x = 1; x < tipImage->Width() - 1; ++x) ink += Pixel(tipImage, x, y) != Sys(COLOR_INFOBK);
  EXPECT_GT(ink, 20);
  (void)number;
}

}  // namespace
