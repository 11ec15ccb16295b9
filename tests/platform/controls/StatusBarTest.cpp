// Status bars: parts and their texts, the bar's own place along the parent's
// bottom unless the program places it, and the sunken borders of its parts.

#include <string>

#include "ControlTest.h"
#include "commctrl.h"

using namespace ctltest;

namespace {

class StatusBar : public ControlTest {
protected:
  static std::string PartText(HWND sb, int part, LRESULT* info = nullptr) {
    char buf[128] = "";
    LRESULT r = SendMessage(sb, SB_GETTEXT, part, reinterpret_cast<LPARAM>(buf));
    if (info) *info = r;
    return buf;
  }
  static RECT InParent(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(StatusBar, PartsKeepTheirTexts) {
  HWND sb = Make(STATUSCLASSNAME, "", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 3, 270, 394, 18, 59393);
  EXPECT_EQ(1, SendMessage(sb, SB_GETPARTS, 0, 0));
  int edges[2] = {250, -1};
  EXPECT_TRUE(SendMessage(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges)));
  int back[4] = {};
  EXPECT_EQ(2, SendMessage(sb, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)));
  EXPECT_EQ(250, back[0]);
  EXPECT_EQ(-1, back[1]);

  EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("ﾚﾃﾞｨ")));
  EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("→読込中")));
  EXPECT_FALSE(SendMessage(sb, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("no such part")));
  LRESULT info = 0;
  EXPECT_EQ("ﾚﾃﾞｨ", PartText(sb, 0, &info));
  EXPECT_EQ(MAKELONG(std::string("ﾚﾃﾞｨ").size(), 0), info);
  EXPECT_EQ("→読込中", PartText(sb, 1, &info));
  EXPECT_EQ(SBT_NOBORDERS, HIWORD(info));
  EXPECT_EQ(LOWORD(info), LOWORD(SendMessage(sb, SB_GETTEXTLENGTH, 1, 0)));
  // The window text is the first part's.
  char title[32] = "";
  GetWindowText(sb, title, sizeof title);
  EXPECT_STREQ("ﾚﾃﾞｨ", title);

  RECT first{}, second{};
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&first)));
  EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&second)));
  int borders[3] = {};
  SendMessage(sb, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  EXPECT_EQ(250, first.right);
  EXPECT_EQ(250 + borders[2], second.left);
  EXPECT_EQ(394, second.right);  // the last part reaches the end
  // A sunken border round the first part; none round the second.
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(sb, first.left + 5, first.top));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(sb, second.left + 5, second.top));
}

TEST_F(StatusBar, TakesItsPlaceAlongTheParentUnlessPlaced) {
  HWND own = Make(STATUSCLASSNAME, "", 0, 0, 0, 50, 5, 1);
  RECT client;
  GetClientRect(parent, &client);
  RECT r = InParent(own);
  EXPECT_EQ(client.left, r.left);
  EXPECT_EQ(client.right, r.right);
  EXPECT_EQ(client.bottom, r.bottom);
  EXPECT_GT(r.bottom - r.top, 12);  // a line of text
  MoveWindow(parent, 100, 100, 500, 350, TRUE);
  SendMessage(own, WM_SIZE, 0, 0);  // as the parent tells its bars
  GetClientRect(parent, &client);
  r = InParent(own);
  EXPECT_EQ(client.right, r.right);
  EXPECT_EQ(client.bottom, r.bottom);

  HWND placed = Make(STATUSCLASSNAME, "", CCS_NORESIZE | CCS_NOPARENTALIGN, 3, 200, 300, 18, 2);
  SendMessage(placed, WM_SIZE, 0, 0);
  r = InParent(placed);
  EXPECT_EQ(3, r.left);
  EXPECT_EQ(200, r.top);
  EXPECT_EQ(300, r.right - r.left);
  EXPECT_EQ(18, r.bottom - r.top);
}

}  // namespace
