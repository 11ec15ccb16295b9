// Window rectangles and frames, coordinate mapping, and the messages of
// showing, moving, sizing, maximizing and restoring.

#include "MessageLog.h"

using namespace usertest;

namespace {

class WindowPos : public UserTest {};

struct FrameCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  // These are pixels between the window edge and the client area. For example, an overlapped
  // window's client area is 300 - 2*frame wide and 200 - 2*frame - caption high.
  int left, top, right, bottom;  // client inset on each side
};

TEST_F(WindowPos, ClientAreaIsInsideTheClassicFrame) {
  const int frame = GetSystemMetrics(SM_CXFRAME), dlg = GetSystemMetrics(SM_CXDLGFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION), edge = GetSystemMetrics(SM_CXEDGE);
  const int vscroll = GetSystemMetrics(SM_CXVSCROLL), hscroll = GetSystemMetrics(SM_CYHSCROLL);
  const FrameCase cases[] = {
      {"overlapped window", WS_OVERLAPPEDWINDOW, 0, frame, frame + caption, frame, frame},
      {"dialog frame with caption", WS_POPUP | WS_CAPTION, 0, dlg, dlg + caption, dlg, dlg},
      {"modal dialog frame", WS_POPUP, WS_EX_DLGMODALFRAME, dlg, dlg, dlg, dlg},
      {"thin border", WS_POPUP | WS_BORDER, 0, 1, 1, 1, 1},
      {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, edge, edge, edge, edge},
      {"static edge", WS_POPUP, WS_EX_STATICEDGE, 1, 1, 1, 1},
      {"scroll bars", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, 1, 1, 1 + vscroll, 1 + hscroll},
      {"no frame", WS_POPUP, 0, 0, 0, 0, 0},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = CreateWindowEx(c.exStyle, "LogWnd", "", c.style, 40, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    // The window rectangle keeps the asked place and size whatever the frame; only the client area
    // shrinks.
    EXPECT_EQ((RECT{40, 30, 340, 230}).right, wr.right);
    EXPECT_EQ(300 - c.left - c.right, cr.right);
    EXPECT_EQ(200 - c.top - c.bottom, cr.bottom);
    POINT origin{0, 0};
    // The client origin on the screen is the window origin plus the left and top insets.
    ClientToScreen(w, &origin);
    EXPECT_EQ(40 + c.left, origin.x);
    EXPECT_EQ(30 + c.top, origin.y);
    // AdjustWindowRectEx gives back the window size for the client size
    // (scroll bars are not part of its answer, as on Windows).
    if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
      RECT adj = cr;
      AdjustWindowRectEx(&adj, c.style, FALSE, c.exStyle);
      EXPECT_EQ(300, adj.right - adj.left);
      EXPECT_EQ(200, adj.bottom - adj.top);
      // The client rectangle starts at 0, so adjusting it moves the left edge out to minus the
      // left inset.
      EXPECT_EQ(-c.left, adj.left);
    }
    DestroyWindow(w);
  }
}

TEST_F(WindowPos, PointsMapBetweenNestedClientAreas) {
  HWND top = CreateLogged("top", WS_POPUP | WS_BORDER, 100, 50, 300, 200);
  HWND child = CreateLogged("child", WS_CHILD | WS_BORDER, 10, 20, 100, 100, top);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // Each WS_BORDER adds one pixel: 100 + 1 (top's border) + 10 (child x) + 1 (child's border) =
  // 112, and in the same way 72 for y.
  EXPECT_EQ(100 + 1 + 10 + 1, p.x);
  EXPECT_EQ(50 + 1 + 20 + 1, p.y);
  ScreenToClient(top, &p);
  // In top's client coordinates this is 112 - 101 = 11 and 72 - 51 = 21.
  EXPECT_EQ(11, p.x);
  EXPECT_EQ(21, p.y);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // Mapping adds (11, 21) to each point, so (5, 5) becomes (16, 21). The answer packs dx in the
  // low word and dy in the high word.
  int packed = MapWindowPoints(child, top, pts, 2);
  EXPECT_EQ(16, pts[1].x);
  EXPECT_EQ(MAKELONG(11, 21), packed);
  RECT r;
  GetWindowRect(child, &r);
  // The child's window rectangle starts inside top's border: 101 + 10 = 111 and 51 + 20 = 71.
  EXPECT_EQ(111, r.left);
  EXPECT_EQ(71, r.top);
}

TEST_F(WindowPos, MovingAndSizingAChildSendsPositionMessagesThenMoveAndSize) {
  HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
  // Painting messages are dropped from the log so the sequences hold only positioning messages.
  MessageLog::Get().Ignore({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT});
  MessageLog::Get().Clear();
  EXPECT_TRUE(MoveWindow(child, 20, 30, 60, 70, TRUE));
  // A size change brings WM_NCCALCSIZE with TRUE. WM_MOVE and WM_SIZE come only after
  // WM_WINDOWPOSCHANGED.
  EXPECT_TRUE(SequenceIs({{"child", WM_WINDOWPOSCHANGING},
                          {"child", WM_NCCALCSIZE, TRUE},
                          {"child", WM_WINDOWPOSCHANGED},
                          {"child", WM_MOVE},
                          {"child", WM_SIZE, SIZE_RESTORED}}));
  // A move alone keeps the client size: no WM_NCCALCSIZE, no WM_SIZE.
  SetWindowPos(child, nullptr, 25, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(SequenceIs({{"child", WM_WINDOWPOSCHANGING}, {"child", WM_WINDOWPOSCHANGED}, {"child", WM_MOVE}}));
  // Nothing to change: asked, and no change reported.
  SetWindowPos(child, nullptr, 25, 30, 60, 70, SWP_NOZORDER | SWP_NOACTIVATE);
  // The rectangle already matches, so only WM_WINDOWPOSCHANGING is sent.
  EXPECT_TRUE(SequenceIs({{"child", WM_WINDOWPOSCHANGING}}));
  // Without SWP_NOACTIVATE a child is told WM_CHILDACTIVATE.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(SequenceIs({{"child", WM_WINDOWPOSCHANGING}, {"child", WM_CHILDACTIVATE}}));
}

TEST_F(WindowPos, ChangingTheSizeInPosChangingIsObeyed) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 100, 100);
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    // Returning false lets normal handling go on, but with the edited WINDOWPOS, so width 77
    // replaces 200 while height 150 stays.
    if (msg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;
    return false;
  });
  SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(77, r.right - r.left);
  EXPECT_EQ(150, r.bottom - r.top);
}

TEST_F(WindowPos, MinMaxInfoLimitsTheTrackingSize) {
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    if (msg == WM_GETMINMAXINFO) {
      // These limits clamp the 100x100 creation up to a width of 250, and MoveWindow's 1000x1000
      // down to 400x300.
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {250, 150};
      reinterpret_cast<MINMAXINFO*>(lp)->ptMaxTrackSize = {400, 300};
    }
    return false;
  });
  HWND w = CreateLogged("w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(250, r.right - r.left);
  MoveWindow(w, 0, 0, 1000, 1000, TRUE);
  GetWindowRect(w, &r);
  EXPECT_EQ(400, r.right - r.left);
  EXPECT_EQ(300, r.bottom - r.top);
}

TEST_F(WindowPos, ShowAndHideAChild) {
  HWND top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = CreateLogged("child", WS_CHILD, 10, 10, 50, 50, top);
  MessageLog::Get().Ignore({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT});
  MessageLog::Get().Clear();
  // ShowWindow answers the previous visibility: FALSE here and TRUE on the second call.
  EXPECT_FALSE(ShowWindow(child, SW_SHOW));
  EXPECT_TRUE(SequenceIs(
      {{"child", WM_SHOWWINDOW, TRUE}, {"child", WM_WINDOWPOSCHANGING}, {"child", WM_WINDOWPOSCHANGED}}));
  EXPECT_TRUE(ShowWindow(child, SW_SHOW));  // already visible: nothing happens
  EXPECT_TRUE(SequenceIs({}));
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_TRUE(SequenceIs(
      {{"child", WM_SHOWWINDOW, FALSE}, {"child", WM_WINDOWPOSCHANGING}, {"child", WM_WINDOWPOSCHANGED}}));
  EXPECT_FALSE(IsWindowVisible(child));
  // Hiding an already hidden child answers FALSE.
  EXPECT_FALSE(ShowWindow(child, SW_HIDE));
}

TEST_F(WindowPos, MaximizeFillsTheWorkAreaAndRestoreReturns) {
  HWND w = CreateLogged("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200);
  std::vector<std::pair<WPARAM, LPARAM>> sizes;
  // Every WM_SIZE is collected in order, so back() is the most recent one.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
    if (msg == WM_SIZE) sizes.push_back({wp, lp});
    return false;
  });
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(GetSystemMetrics(SM_CXMAXIMIZED), r.right - r.left);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(static_cast<WPARAM>(SIZE_MAXIMIZED), sizes.back().first);
  // The test expects the maximized client width in WM_SIZE to equal the screen width, while the
  // window rectangle is SM_CXMAXIMIZED wide.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), LOWORD(sizes.back().second));

  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  // Restore brings back the rectangle (30, 40, 330, 240).
  EXPECT_EQ((RECT{30, 40, 330, 240}).left, r.left);
  EXPECT_EQ(330, r.right);
  EXPECT_EQ(static_cast<WPARAM>(SIZE_RESTORED), sizes.back().first);

  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(static_cast<WPARAM>(SIZE_MINIMIZED), sizes.back().first);
  // Minimizing takes activation away from the window.
  EXPECT_NE(w, GetActiveWindow());
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  // Restoring from minimized returns to the normal rectangle, not to a maximized one.
  EXPECT_EQ(330, r.right);
}

TEST_F(WindowPos, TopmostWindowsStayAboveOthers) {
  HWND a = CreateLogged("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = CreateLogged("b", WS_POPUP, 0, 0, 10, 10);
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Topmost puts a above every other top-level window.
  EXPECT_EQ(a, GetTopWindow(nullptr));
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // HWND_TOP on a window that is not topmost still leaves it below a, directly under it.
  EXPECT_EQ(a, GetTopWindow(nullptr));
  EXPECT_EQ(b, GetWindow(a, GW_HWNDNEXT));
  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowPos, OwnedWindowsComeUpWithTheirOwner) {
  HWND owner = CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND owned = CreateLogged("owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner);
  HWND other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  EXPECT_EQ(other, GetTopWindow(nullptr));
  SetActiveWindow(owner);
  // other is on top at first. Activating the owner lifts its owned window above everything, with
  // the owner directly beneath it.
  EXPECT_EQ(owned, GetTopWindow(nullptr));
  EXPECT_EQ(owner, GetWindow(owned, GW_HWNDNEXT));
}

}  // namespace
