// Scroll bars: ranges and clamping for controls and frame bars, frame bars
// that come and go with the range, and the requests that clicks, drags,
// held arrows and keys send.

#include "ControlTest.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

class ScrollBar : public ControlTest {
protected:
  // A vertical control 17 wide and 200 high: arrows 17 high at each end.
  HWND MakeVertical() {
    HWND sb = Make("ScrollBar", "", SBS_VERT, 10, 10, 17, 200, 300);
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(sb, SB_CTL, &si, TRUE);
    return sb;
  }
  static std::vector<int> Codes(const std::vector<Logged>& log) {
    std::vector<int> codes;
    for (const Logged& l : log) codes.push_back(LOWORD(l.wParam));
    return codes;
  }
};

struct ClampCase {
  const char* name;
  SCROLLINFO set;
  int min, max;
  UINT page;
  int pos;
};

TEST_F(ScrollBar, RangesClampThePosition) {
  const ClampCase cases[] = {
      {"plain", {sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 40, 0}, 0, 100, 0, 40},
      {"past the end", {sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 150, 0}, 0, 100, 0, 100},
      {"last page full", {sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 95, 0}, 0, 100, 10, 91},
      {"before the start", {sizeof(SCROLLINFO), SIF_ALL, 10, 20, 0, 5, 0}, 10, 20, 0, 10},
      {"page bigger than range", {sizeof(SCROLLINFO), SIF_ALL, 0, 9, 50, 3, 0}, 0, 9, 10, 0},
      {"reversed range", {sizeof(SCROLLINFO), SIF_ALL, 5, 1, 0, 3, 0}, 5, 5, 0, 5},
      {"negative", {sizeof(SCROLLINFO), SIF_ALL, -100, -10, 0, -50, 0}, -100, -10, 0, -50},
  };
  HWND window = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND control = Make("ScrollBar", "", SBS_HORZ, 10, 10, 100, 17);
  for (auto [hwnd, bar] : {std::pair{control, SB_CTL}, std::pair{window, SB_VERT}, std::pair{window, SB_HORZ}}) {
    for (const auto& c : cases) {
      EXPECT_EQ(c.pos, SetScrollInfo(hwnd, bar, &c.set, FALSE)) << c.name << " bar " << bar;
      SCROLLINFO got{sizeof(got), SIF_ALL, 0, 0, 0, 0, 0};
      ASSERT_TRUE(GetScrollInfo(hwnd, bar, &got));
      EXPECT_EQ(c.min, got.nMin) << c.name;
      EXPECT_EQ(c.max, got.nMax) << c.name;
      EXPECT_EQ(c.page, got.nPage) << c.name;
      EXPECT_EQ(c.pos, got.nPos) << c.name;
      EXPECT_EQ(c.pos, got.nTrackPos) << c.name;
    }
    // The older calls over the same numbers.
    EXPECT_TRUE(SetScrollRange(hwnd, bar, 0, 50, FALSE));
    EXPECT_EQ(0, SetScrollPos(hwnd, bar, 70, FALSE));
    EXPECT_EQ(50, GetScrollPos(hwnd, bar));
    EXPECT_EQ(50, SetScrollPos(hwnd, bar, 20, FALSE));
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(hwnd, bar, &lo, &hi));
    EXPECT_EQ(0, lo);
    EXPECT_EQ(50, hi);
  }
  DestroyWindow(window);
}

TEST_F(ScrollBar, WrongBarsFail) {
  HWND s = Make("Static", "", SS_LEFT, 10, 10, 50, 50);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(s, SB_CTL, &si));  // not a scroll bar control
  EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &si));
  EXPECT_EQ(0, GetScrollPos(s, SB_CTL));
}

TEST_F(ScrollBar, FrameBarComesAndGoesWithTheRange) {
  HWND w = Make("Static", "", SS_LEFT, 10, 10, 150, 100);
  int sbWidth = GetSystemMetrics(SM_CXVSCROLL);
  RECT rc;
  SCROLLINFO frameDefault{sizeof(frameDefault), SIF_RANGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &frameDefault));
  EXPECT_EQ(100, frameDefault.nMax);  // as on Windows

  SetScrollRange(w, SB_VERT, 0, 50, TRUE);
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &rc);
  EXPECT_EQ(150 - sbWidth, rc.right);

  SCROLLINFO nothing{sizeof(nothing), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &nothing, TRUE);
  EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &rc);
  EXPECT_EQ(150, rc.right);

  // With SIF_DISABLENOSCROLL the bar stays, disabled.
  nothing.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &nothing, TRUE);
  EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));  // already disabled
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_ENABLE_BOTH));

  ShowScrollBar(w, SB_BOTH, TRUE);
  EXPECT_EQ(static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL),
            GetWindowLongPtr(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  ShowScrollBar(w, SB_HORZ, FALSE);
  EXPECT_EQ(static_cast<LONG_PTR>(WS_VSCROLL), GetWindowLongPtr(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(ScrollBar, ClicksOnArrowsAndTrackSendRequests) {
  HWND sb = MakeVertical();
  // Thumb: 10/100 of the 166-pixel track is 16 pixels, at the top (17 .. 33).
  const struct {
    const char* name;
    int y;
    int code;
  } cases[] = {
      {"down arrow", 195, SB_LINEDOWN},
      {"up arrow", 5, SB_LINEUP},
      {"track below the thumb", 150, SB_PAGEDOWN},
  };
  DWORD t = 1000;
  for (const auto& c : cases) {
    Click(sb, 8, c.y, t += 5000);
    Pump();
    std::vector<Logged> got = Take({WM_VSCROLL});
    EXPECT_EQ((std::vector<int>{c.code, SB_ENDSCROLL}), Codes(got)) << c.name;
    for (const Logged& l : got) EXPECT_EQ(reinterpret_cast<LPARAM>(sb), l.lParam) << c.name;
  }
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ScrollBar, DraggingTheThumbTracksThenSetsThePosition) {
  HWND sb = MakeVertical();
  // Every point stays over our window: input is routed when it is made,
  // before the bar has the capture.
  POINT thumb = At(sb, 8, 20), lower = At(sb, 8, 20 + 75), end = At(sb, 8, 280);
  // Moves waiting together count as one, as on Windows: the second move and
  // the release come once the first has been tracked.
  bool moved = false;
  SetReply([&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK && !moved) {
      moved = true;
      bfwin::InjectMouseMove(end.x, end.y);
      bfwin::InjectMouseButton(VK_LBUTTON, false, end.x, end.y);
    }
    return false;
  });
  bfwin::InjectMouseMove(thumb.x, thumb.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, thumb.x, thumb.y);
  bfwin::InjectMouseMove(lower.x, lower.y);
  Pump();
  std::vector<Logged> got = Take({WM_VSCROLL});
  // The thumb moves over 166 - 16 pixels for the 90 positions: 75 pixels
  // down is position 45; far below the end is the last position.
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ(SB_THUMBTRACK, LOWORD(got[0].wParam));
  EXPECT_EQ(45, HIWORD(got[0].wParam));
  EXPECT_EQ(SB_THUMBTRACK, LOWORD(got[1].wParam));
  EXPECT_EQ(90, HIWORD(got[1].wParam));
  EXPECT_EQ(SB_THUMBPOSITION, LOWORD(got[2].wParam));
  EXPECT_EQ(90, HIWORD(got[2].wParam));
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(got[3].wParam));
  // The bar only moves when its owner says so.
  EXPECT_EQ(0, GetScrollPos(sb, SB_CTL));
}

TEST_F(ScrollBar, HeldArrowRepeatsUntilReleased) {
  HWND sb = MakeVertical();
  POINT arrow = At(sb, 8, 195);
  int repeats = 0;
  SetReply([&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_LINEDOWN && ++repeats == 3)
      bfwin::InjectMouseButton(VK_LBUTTON, false, arrow.x, arrow.y);
    return false;
  });
  bfwin::InjectMouseMove(arrow.x, arrow.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, arrow.x, arrow.y);
  Pump();
  EXPECT_EQ((std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}), Codes(Take({WM_VSCROLL})));
}

TEST_F(ScrollBar, FrameBarClickScrollsItsWindow) {
  // The parent itself gets a vertical bar; a click on its lower arrow comes
  // back to it as WM_VSCROLL without a control handle.
  SetScrollRange(parent, SB_VERT, 0, 20, TRUE);
  Pump();
  RECT wr;
  GetWindowRect(parent, &wr);
  int x = wr.right - GetSystemMetrics(SM_CXVSCROLL) / 2, y = wr.bottom - 5;
  bfwin::InjectMouseMove(x, y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, x, y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, x, y);
  Pump();
  std::vector<Logged> got = Take({WM_VSCROLL});
  EXPECT_EQ((std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}), Codes(got));
  for (const Logged& l : got) EXPECT_EQ(0, l.lParam);
}

TEST_F(ScrollBar, KeysOnAFocusedControl) {
  HWND sb = MakeVertical();
  SetFocus(sb);
  Pump();
  Key(VK_DOWN);
  Key(VK_NEXT);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ((std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}),
            Codes(Take({WM_VSCROLL})));
  EXPECT_EQ(DLGC_WANTARROWS, SendMessage(sb, WM_GETDLGCODE, 0, 0));
}

TEST_F(ScrollBar, DisabledArrowsSendNothing) {
  HWND sb = MakeVertical();
  EXPECT_TRUE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_BOTH));
  Click(sb, 8, 195);
  Pump();
  EXPECT_TRUE(Take({WM_VSCROLL}).empty());
}

}  // namespace
