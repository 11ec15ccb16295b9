// Trackbars: the range keeps the position, keys and the mouse move the thumb
// and each move reaches the parent as WM_HSCROLL / WM_VSCROLL with the
// TB_* request, every action ending with TB_ENDTRACK.

#include "ControlTest.h"
#include "commctrl.h"
#include "win/sync.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

class TrackBar : public ControlTest {
protected:
  // Always adds WS_TABSTOP to the caller's style. The defaults give a horizontal bar 200 by 32 at
  // (10, 10) with control id 1493.
  HWND MakeBar(DWORD style = 0, int cx = 200, int cy = 32) {
    return Make(TRACKBAR_CLASS, "", style | WS_TABSTOP, 10, 10, cx, cy, 1493);
  }
  static int Pos(HWND tb) { return static_cast<int>(SendMessage(tb, TBM_GETPOS, 0, 0)); }
  // The rectangle is zero-initialised, so a bar that fills nothing in yields an empty rectangle
  // rather than stack garbage.
  static RECT Thumb(HWND tb) {
    RECT r{};
    SendMessage(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The positions the parent was told with a request, in order.
  std::vector<std::pair<int, int>> Told(UINT msg = WM_HSCROLL) {
    std::vector<std::pair<int, int>> out;
    // The low word of wParam carries the TB_* request and the high word the position, so each pair
    // is (request, position). Only thumb requests carry a position; the others leave it 0.
    for (const Logged& l : Take({msg})) out.emplace_back(LOWORD(l.wParam), HIWORD(l.wParam));
    return out;
  }
};

// The page size is never set until the last rows, so it follows the range at a fifth of its span.
// For example 0..100 gives 20, 30..100 gives 70 / 5 = 14, 30..60 gives 6 and 55..60 gives 1. Once
// TBM_SETPAGESIZE fixes it at 3, a new range of 0..1000 leaves it at 3.
TEST_F(TrackBar, RangeKeepsThePositionAndSetsThePage) {
  HWND tb = MakeBar();
  // Each row: a message and its parameters, then position, range and page.
  const struct {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    int pos, min, max, page;
  } steps[] = {
      {"defaults", TBM_GETPOS, 0, 0, 0, 0, 100, 20},
      {"the tool panel's range", TBM_SETRANGE, TRUE, MAKELPARAM(30, 100), 30, 30, 100, 14},
      {"its position", TBM_SETPOS, TRUE, 50, 50, 30, 100, 14},
      {"below the range", TBM_SETPOS, TRUE, 10, 30, 30, 100, 14},
      {"above the range", TBM_SETPOS, TRUE, 1000, 100, 30, 100, 14},
      {"narrower maximum", TBM_SETRANGEMAX, TRUE, 60, 60, 30, 60, 6},
      {"higher minimum", TBM_SETRANGEMIN, TRUE, 55, 60, 55, 60, 1},
      {"own page size", TBM_SETPAGESIZE, 0, 3, 60, 55, 60, 3},
      {"kept over a new range", TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000), 60, 0, 1000, 3},
  };
  for (const auto& s : steps) {
    // The rows also show the position being clamped into the range. 10 becomes 30 and 1000 becomes
    // 100, and narrowing the maximum to 60 pulls 100 down to 60.
    SendMessage(tb, s.msg, s.wParam, s.lParam);
    EXPECT_EQ(s.pos, Pos(tb)) << s.name;
    EXPECT_EQ(s.min, SendMessage(tb, TBM_GETRANGEMIN, 0, 0)) << s.name;
    EXPECT_EQ(s.max, SendMessage(tb, TBM_GETRANGEMAX, 0, 0)) << s.name;
    EXPECT_EQ(s.page, SendMessage(tb, TBM_GETPAGESIZE, 0, 0)) << s.name;
  }
  // TBM_SETLINESIZE returns the previous line size, which is 1 by default.
  EXPECT_EQ(1, SendMessage(tb, TBM_SETLINESIZE, 0, 5));
  EXPECT_EQ(5, SendMessage(tb, TBM_GETLINESIZE, 0, 0));
  EXPECT_TRUE(Told().empty());  // the program's own changes are not told back
}

TEST_F(TrackBar, KeysStepAndEndTheTrackOnRelease) {
  HWND tb = MakeBar();
  // Starting at 50 in 30..100 leaves room both ways. With a span of 70 the page is 14, so Page
  // Down lands on 64.
  SendMessage(tb, TBM_SETRANGE, TRUE, MAKELPARAM(30, 100));
  SendMessage(tb, TBM_SETPOS, TRUE, 50);
  SetFocus(tb);
  Pump();
  // Discards what creating and focusing the bar logged, so each key's check sees only that key's
  // scroll messages.
  Take();
  const struct {
    int vk;
    int code;  // -1: nothing moves, only TB_ENDTRACK
    int pos;
  } keys[] = {
      {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},  {VK_UP, TB_LINEUP, 49},    {VK_DOWN, TB_LINEDOWN, 50},
      {VK_NEXT, TB_PAGEDOWN, 64},  {VK_PRIOR, TB_PAGEUP, 50}, {VK_HOME, TB_TOP, 30},     {VK_LEFT, -1, 30},
      {VK_END, TB_BOTTOM, 100},    {VK_NEXT, -1, 100},
  };
  for (const auto& k : keys) {
    Key(k.vk);
    Pump();
    std::vector<std::pair<int, int>> expect;
    // Key requests carry 0 in the high word: the position is reported only for thumb requests.
    // After any key, TB_ENDTRACK is the last message.
    if (k.code >= 0) expect.emplace_back(k.code, 0);
    expect.emplace_back(TB_ENDTRACK, 0);
    EXPECT_EQ(expect, Told()) << k.vk;
    EXPECT_EQ(k.pos, Pos(tb)) << k.vk;
  }
}

TEST_F(TrackBar, DraggingTheThumbTracksAndEndsWithItsPosition) {
  HWND tb = MakeBar();
  RECT t = Thumb(tb);
  int y = (t.top + t.bottom) / 2;
  // At turns a point of the bar into the coordinates the injected input uses. Aiming at the
  // thumb's centre makes the press grab the thumb rather than page.
  POINT from = At(tb, (t.left + t.right) / 2, y);
  // The pointer is moved there first so the button press happens at the thumb.
  bfwin::InjectMouseMove(from.x, from.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, from.x, from.y);
  Pump();
  EXPECT_EQ(tb, GetFocus());
  // The bar is 200 wide, so x = 400 drags past its end and clamps the position to the maximum of
  // 100.
  for (int x : {60, 120, 400}) {  // the last one far past the end
    POINT p = At(tb, x, y);
    bfwin::InjectMouseMove(p.x, p.y);
    Pump();
  }
  POINT end = At(tb, 400, y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, end.x, end.y);
  Pump();
  auto told = Told();
  // Three moves and a release are expected to give at least two TB_THUMBTRACK, then
  // TB_THUMBPOSITION and TB_ENDTRACK.
  ASSERT_GE(told.size(), 4u);
  // Every message but the last two must be TB_THUMBTRACK with a strictly rising position. A move
  // that leaves the position unchanged is therefore not told.
  for (size_t i = 0; i + 2 < told.size(); ++i) {
    EXPECT_EQ(TB_THUMBTRACK, told[i].first);
    if (i) { EXPECT_GT(told[i].second, told[i - 1].second); }  // each told position is new
  }
  EXPECT_EQ(std::make_pair(TB_THUMBPOSITION, 100), told[told.size() - 2]);
  EXPECT_EQ(TB_ENDTRACK, told.back().first);
  EXPECT_EQ(100, Pos(tb));
  // Releasing the button must also release the mouse capture taken by the drag.
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(TrackBar, PressBesideTheThumbPagesUntilItReachesThePointer) {
  HWND tb = MakeBar();
  RECT t = Thumb(tb);
  int y = (t.top + t.bottom) / 2;
  // One click: one page toward the click.
  Click(tb, 150, y);
  Pump();
  EXPECT_EQ((std::vector<std::pair<int, int>>{{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}), Told());
  EXPECT_EQ(20, Pos(tb));

  // Held down, it repeats until the thumb stands under the pointer.
  POINT p = At(tb, 150, y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, p.x, p.y);
  DWORD start = GetTickCount();
  // Polls until the thumb's right edge passes the pointer, with a 20-second limit so a repeat that
  // never arrives cannot hang the run.
  for (;;) {
    Pump();
    RECT now = Thumb(tb);
    if (now.right > 150 || GetTickCount() - start > 20000) break;
    // Sleeps up to 20 ms or until input arrives, so the loop neither spins nor misses the
    // control's repeat timer.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  int reached = Pos(tb);
  // Starting from 20 and moving in pages toward x = 150, several pages are expected, but the thumb
  // must not run to the end.
  EXPECT_GE(reached, 60);
  EXPECT_LT(reached, 100);  // stopped at the pointer, not at the end
  bfwin::InjectMouseButton(VK_LBUTTON, false, p.x, p.y);
  Pump();
  auto told = Told();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(TB_ENDTRACK, told.back().first);
  // Every message before the final TB_ENDTRACK must be a page down; no other request may slip in
  // while the button is held.
  for (size_t i = 0; i + 1 < told.size(); ++i) EXPECT_EQ(TB_PAGEDOWN, told[i].first);

  // At x = 2 the point lies before the thumb, so one click moves exactly one page of 20 back.
  Click(tb, 2, y);  // before the thumb
  Pump();
  EXPECT_EQ((std::vector<std::pair<int, int>>{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}), Told());
  EXPECT_EQ(reached - 20, Pos(tb));
}

TEST_F(TrackBar, VerticalBarsHaveTheMinimumOnTopAndTellWithVScroll) {
  // A bar 32 wide and 200 tall, where the position runs downward.
  HWND tb = MakeBar(TBS_VERT, 32, 200);
  RECT t = Thumb(tb);
  // At the default position 0 the thumb sits at the top.
  EXPECT_LT(t.top, 20);
  SendMessage(tb, TBM_SETPOS, TRUE, 100);
  EXPECT_GT(Thumb(tb).bottom, 180);
  // After TBM_SETPOS 100 the thumb is at the bottom, so y = 5 is above it and means one page up,
  // 100 to 80. The old thumb's horizontal centre is reused because moving along the bar leaves x
  // unchanged.
  Click(tb, (t.left + t.right) / 2, 5);
  Pump();
  EXPECT_EQ((std::vector<std::pair<int, int>>{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}), Told(WM_VSCROLL));
  EXPECT_EQ(80, Pos(tb));
}

TEST_F(TrackBar, ThumbIsDrawnWhereThePositionIs) {
  // With TBS_BOTH the thumb is drawn as a plain box, so both edges can be checked. Position 100
  // puts it at the right end.
  HWND tb = MakeBar(TBS_BOTH);
  SendMessage(tb, TBM_SETPOS, TRUE, 100);
  RECT t = Thumb(tb);
  // The middle of the thumb shows the face colour, its left edge the light colour and its right
  // edge the dark shadow. Each is probed 4 pixels below its top.
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(tb, (t.left + t.right) / 2, t.top + 4));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), PixelOf(tb, t.left, t.top + 4));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), PixelOf(tb, t.right - 1, t.top + 4));
  RECT channel{};
  SendMessage(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // The top line of the channel's rectangle at x = 20 is probed; at position 100 that point lies
  // well left of the thumb.
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(tb, 20, channel.top));  // the sunken channel, left of the thumb
}

}  // namespace
