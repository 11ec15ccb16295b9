// Injected mouse and keyboard input becoming messages as on Windows: hit
// testing, activation by click, double clicks, capture, disabled windows,
// mouse leave, keys and characters; and the focus moves around them.

#include <functional>

#include "MessageLog.h"
#include "win/user_input.h"

using namespace usertest;
using bfwin::InjectKey;
using bfwin::InjectMouseButton;
using bfwin::InjectMouseMove;

namespace {

// A popup at (100,100) 200x150 with a child at (10,10) 50x40 in it: the
// child covers screen (110,110)-(160,150).
class Input : public UserTest {
protected:
  // Builds, for each test, a visible popup "top" with a child. It then pumps their creation
  // messages and clears the MessageLog, so the recorded sequence starts with the test's own input;
  // tests that loop destroy top and call Build again. Input is then injected with the bfwin Inject
  // functions, and the queue is drained by Pump or by hand with PeekMessage. SequenceIs compares
  // the logged messages in order, and Ignore drops the hit-test and cursor messages where they
  // would crowd a sequence.
  void Build(const char* childClass = "LogDblWnd", DWORD childStyle = 0) {
    top = CreateLogged("top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    child = CreateLogged("child", WS_CHILD | WS_VISIBLE | childStyle, 10, 10, 50, 40, top, 0, childClass, 9);
    Pump();
    MessageLog::Get().Clear();
  }
  // Press and release at one point with one time stamp, which the double-click logic compares with
  // the previous press.
  static void Click(int x, int y, DWORD time) {
    InjectMouseButton(VK_LBUTTON, true, x, y, time);
    InjectMouseButton(VK_LBUTTON, false, x, y, time);
  }
  HWND top = nullptr;
  HWND child = nullptr;
};

TEST_F(Input, ClickOnChildOfActiveWindow) {
  Build();
  MSG msg;
  // (120, 125) on screen is (10, 15) in the child, whose client origin is at (110, 110).
  InjectMouseButton(VK_LBUTTON, true, 120, 125);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(child, msg.hwnd);
  EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), msg.message);
  EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), msg.wParam);
  EXPECT_EQ(MAKELPARAM(10, 15), msg.lParam);  // client coordinates
  DispatchMessage(&msg);
  InjectMouseButton(VK_LBUTTON, false, 120, 125);
  Pump();
  // Each button message is preceded by a hit test and WM_SETCURSOR to the child and then its
  // parent. The parent gets WM_PARENTNOTIFY before the child gets the press.
  EXPECT_TRUE(SequenceIs({{"child", WM_NCHITTEST},
                          {"child", WM_SETCURSOR},
                          {"top", WM_SETCURSOR},
                          {"top", WM_PARENTNOTIFY, WM_LBUTTONDOWN},
                          {"child", WM_LBUTTONDOWN, MK_LBUTTON},
                          {"child", WM_NCHITTEST},
                          {"child", WM_SETCURSOR},
                          {"top", WM_SETCURSOR},
                          {"child", WM_LBUTTONUP, 0}}));
}

// One case: the child's class, how much later and how far to the right the second click comes, and
// the message the second press must become.
struct SecondClick {
  const char* name;
  const char* cls;
  DWORD later;  // ms after the first
  int dx;
  UINT expected;
};

TEST_F(Input, SecondPressIsDoubleClickOnlyForDblClkClassesCloseInTimeAndPlace) {
  const SecondClick cases[] = {
      {"double click", "LogDblWnd", 100, 1, WM_LBUTTONDBLCLK},
      {"class without CS_DBLCLKS", "LogWnd", 100, 0, WM_LBUTTONDOWN},
      {"too late", "LogDblWnd", GetDoubleClickTime() + 1, 0, WM_LBUTTONDOWN},
      {"too far", "LogDblWnd", 100, GetSystemMetrics(SM_CXDOUBLECLK), WM_LBUTTONDOWN},
  };
  MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_PARENTNOTIFY, WM_LBUTTONUP, WM_MOUSEACTIVATE});
  for (const SecondClick& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.cls);
    DWORD t = GetTickCount();
    Click(120, 125, t);
    Click(120 + c.dx, 125, t + c.later);
    Pump();
    EXPECT_TRUE(SequenceIs({{"child", WM_LBUTTONDOWN}, {"child", c.expected}}));
    // A third press starts over rather than making another double click.
    Click(120, 125, t + c.later + 50);
    Pump();
    // After a double click the count starts over, so the third press is a plain one. Otherwise, in
    // a CS_DBLCLKS class, the third pairs with the second: in "too late" it comes 50 ms after the
    // second at the same place, so it is a double click.
    UINT third = c.expected == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN
                 : strcmp(c.cls, "LogDblWnd") == 0 ? WM_LBUTTONDBLCLK
                                                  : WM_LBUTTONDOWN;
    // The third press is checked only when the second came at the first's place.
    if (c.dx == 0) {
      EXPECT_TRUE(SequenceIs({{"child", third}}));
    }
    MessageLog::Get().Clear();
    // Destroying top on each pass lets Build make fresh windows.
    DestroyWindow(top);
    Pump();
  }
}

TEST_F(Input, PressOnInactiveWindowActivatesItFirst) {
  Build();
  // The window created last with WS_VISIBLE is the active one.
  HWND other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100);
  Pump();
  ASSERT_EQ(other, GetActiveWindow());
  MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_PARENTNOTIFY,
                            WM_NCPAINT, WM_ERASEBKGND, WM_PAINT});
  MessageLog::Get().Clear();
  InjectMouseButton(VK_LBUTTON, true, 120, 125);
  Pump();
  // Activation comes before the press. WM_MOUSEACTIVATE goes to the child and then its parent, the
  // old window is deactivated before top is activated with WA_CLICKACTIVE, and the focus moves.
  EXPECT_TRUE(SequenceIs({{"child", WM_MOUSEACTIVATE},
                          {"top", WM_MOUSEACTIVATE},
                          {"other", WM_NCACTIVATE, FALSE},
                          {"other", WM_ACTIVATE, WA_INACTIVE},
                          {"top", WM_NCACTIVATE, TRUE},
                          {"top", WM_ACTIVATE, WA_CLICKACTIVE},
                          {"other", WM_KILLFOCUS},
                          {"top", WM_SETFOCUS},
                          {"child", WM_LBUTTONDOWN}}));
  InjectMouseButton(VK_LBUTTON, false, 120, 125);
  Pump();
  EXPECT_EQ(top, GetActiveWindow());
}

TEST_F(Input, DisabledChildPassesThePressToItsParent) {
  Build();
  EnableWindow(child, FALSE);
  MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR});
  MessageLog::Get().Clear();
  MSG msg;
  InjectMouseButton(VK_LBUTTON, true, 120, 125);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(top, msg.hwnd);
  // The press on the disabled child goes to top, in top's client coordinates: (120 - 100, 125 -
  // 100).
  EXPECT_EQ(MAKELPARAM(20, 25), msg.lParam);
  InjectMouseButton(VK_LBUTTON, false, 120, 125);
  Pump();
}

TEST_F(Input, DisabledTopLevelGetsOnlySetCursorWithHtError) {
  Build();
  EnableWindow(top, FALSE);
  MessageLog::Get().Clear();
  // (250, 200) is inside top but outside its child.
  InjectMouseButton(VK_LBUTTON, true, 250, 200);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  InjectMouseButton(VK_LBUTTON, false, 250, 200);
  Pump();
  auto log = MessageLog::Get().Take();
  // Four messages: a hit test and WM_SETCURSOR for the press, then the same for the release. The
  // cursor message's low word is HTERROR and its high word the mouse message.
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ(static_cast<UINT>(WM_NCHITTEST), log[0].msg);
  EXPECT_EQ(static_cast<UINT>(WM_SETCURSOR), log[1].msg);
  EXPECT_EQ(MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN), log[1].lParam);
  EXPECT_EQ(static_cast<UINT>(WM_SETCURSOR), log[3].msg);
}

TEST_F(Input, CaptureTakesThePointerOutsideTheWindow) {
  Build();
  SetCapture(child);
  EXPECT_EQ(child, GetCapture());
  MessageLog::Get().Clear();
  MSG msg;
  InjectMouseMove(90, 95);  // outside every window
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(child, msg.hwnd);
  EXPECT_EQ(static_cast<UINT>(WM_MOUSEMOVE), msg.message);
  // Under capture the client coordinates may be negative: (90 - 110, 95 - 110).
  EXPECT_EQ(MAKELPARAM(-20, -15), msg.lParam);
  EXPECT_TRUE(SequenceIs({}));  // no hit testing under capture
  ReleaseCapture();
  // Releasing the capture tells the window that had it.
  EXPECT_TRUE(SequenceIs({{"child", WM_CAPTURECHANGED}}));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(Input, LeavingATrackedWindowPostsMouseLeave) {
  Build();
  InjectMouseMove(120, 125);
  Pump();
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, child, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR});
  MessageLog::Get().Clear();
  InjectMouseMove(125, 125);  // still inside
  Pump();
  InjectMouseMove(200, 200);  // out, onto the parent
  Pump();
  // The leave reaches the child before top gets its first move.
  EXPECT_TRUE(SequenceIs({{"child", WM_MOUSEMOVE}, {"child", WM_MOUSELEAVE}, {"top", WM_MOUSEMOVE}}));
  // Tracking ends once WM_MOUSELEAVE has been posted.
  InjectMouseMove(120, 125);  // back in: no tracking any more
  Pump();
  EXPECT_TRUE(SequenceIs({{"child", WM_MOUSEMOVE}}));
  // Tracking a window the pointer is not over ends at once.
  InjectMouseMove(200, 200);
  Pump();
  MessageLog::Get().Clear();
  // The pointer is at (200, 200), off the child, so asking to track posts the leave at once.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Pump();
  EXPECT_TRUE(SequenceIs({{"child", WM_MOUSELEAVE}}));
}

TEST_F(Input, HitTestTransparentPassesToTheWindowBelow) {
  Build();
  MessageLog::Get().SetReply([this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (h != child || msg != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  });
  // WindowFromPoint sends the hit test and passes over the transparent child to top.
  // ChildWindowFromPoint takes coordinates in top's client area and does not send the hit test.
  EXPECT_EQ(top, WindowFromPoint(POINT{120, 125}));
  EXPECT_EQ(child, ChildWindowFromPoint(top, POINT{20, 25}));
  EXPECT_EQ(top, ChildWindowFromPoint(top, POINT{150, 25}));
  // (250, 25) lies beyond top's width of 200, so no window is found.
  EXPECT_EQ(nullptr, ChildWindowFromPoint(top, POINT{250, 25}));
  ShowWindow(child, SW_HIDE);
  // CWP_ALL finds the hidden child, while CWP_SKIPINVISIBLE passes over it to top.
  EXPECT_EQ(child, ChildWindowFromPointEx(top, POINT{20, 25}, CWP_ALL));
  EXPECT_EQ(top, ChildWindowFromPointEx(top, POINT{20, 25}, CWP_SKIPINVISIBLE));
}

TEST_F(Input, KeysGoToTheFocusAndTranslateToCharacters) {
  Build();
  SetFocus(child);
  MessageLog::Get().Clear();
  InjectKey(VK_SHIFT, true);
  InjectKey('A', true);
  InjectKey('A', false);
  InjectKey(VK_SHIFT, false);
  InjectKey('B', true);
  InjectKey('B', false);
  std::vector<SHORT> shiftDuringA;
  // The reply runs as each message is dispatched, so GetKeyState shows the state of that message,
  // not of the injection.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN && wp == 'A') shiftDuringA.push_back(GetKeyState(VK_SHIFT));
    return false;
  });
  MSG msg;
  std::vector<LPARAM> keyParams;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // lParams are collected before TranslateMessage adds the character messages.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) keyParams.push_back(msg.lParam);
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Shift held makes the character 'A'; after its release, 'B' gives 'b'.
  EXPECT_TRUE(SequenceIs({{"child", WM_KEYDOWN, VK_SHIFT},
                          {"child", WM_KEYDOWN, 'A'},
                          {"child", WM_CHAR, 'A'},
                          {"child", WM_KEYUP, 'A'},
                          {"child", WM_KEYUP, VK_SHIFT},
                          {"child", WM_KEYDOWN, 'B'},
                          {"child", WM_CHAR, 'b'},
                          {"child", WM_KEYUP, 'B'}}));
  ASSERT_EQ(1u, shiftDuringA.size());
  // A negative state means Shift was down while 'A' was handled. Once the queue is drained, Shift
  // reads as up.
  EXPECT_LT(shiftDuringA[0], 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Six key messages: Shift, 'A' and 'B', each down and up. Elements [1] and [2] are the ones for
  // 'A'.
  ASSERT_EQ(6u, keyParams.size());
  EXPECT_EQ(0x001E0001, keyParams[1]);                  // 'A' down: scan code 0x1E, once
  // Bits 30 and 31 mark a release of a key that was down, hence 0xC0 in the top byte.
  EXPECT_EQ(static_cast<LPARAM>(0xC01E0001u), keyParams[2]);  // 'A' up: previous state and transition
}

TEST_F(Input, AltF4ClosesTheTopLevelWindow) {
  Build();
  SetFocus(child);
  InjectKey(VK_MENU, true);
  // The keys go to the focused child, yet the window that closes is the top-level one.
  InjectKey(VK_F4, true);
  InjectKey(VK_F4, false);
  InjectKey(VK_MENU, false);
  Pump();
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(Input, WheelGoesToTheFocusAndUpToParents) {
  Build();
  SetFocus(child);
  MessageLog::Get().Clear();
  // The pointer is over top, outside the child, yet the wheel goes to the focus. Unhandled there,
  // it reaches the parent; the delta is the wParam's high word as a WORD.
  bfwin::InjectMouseWheel(-WHEEL_DELTA, 250, 200);
  Pump();
  EXPECT_TRUE(SequenceIs({{"child", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))},
                          {"top", WM_MOUSEWHEEL}}));
}

TEST_F(Input, CloseButtonClosesWhenReleasedOverIt) {
  HWND w = CreateLogged("w", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 150);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  // The close button sits at the caption's right end.
  int x = r.right - GetSystemMetrics(SM_CXDLGFRAME) - 2 - 4, y = r.top + GetSystemMetrics(SM_CYDLGFRAME) + 5;
  EXPECT_EQ(HTCLOSE, SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
  Click(x, y, 0);
  Pump();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Input, PointerShapeComesFromTheClassOrTheFrame) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
  wc.lpszClassName = "WaitCursorWnd";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "WaitCursorWnd", "", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 300, 300, 100, 100, nullptr,
                          nullptr, nullptr, nullptr);
  InjectMouseMove(350, 350);
  Pump();
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), bfwin::CurrentCursor());
  // 301 is one pixel inside the left edge at 300, on the WS_THICKFRAME border.
  InjectMouseMove(301, 350);  // on the left sizing border
  Pump();
  EXPECT_EQ(LoadCursor(nullptr, IDC_SIZEWE), bfwin::CurrentCursor());
  // Loading resource 1 from no module gives null.
  EXPECT_EQ(nullptr, LoadCursor(nullptr, MAKEINTRESOURCE(1)));
  DestroyWindow(w);
  // Unregistering frees the class name for later tests.
  UnregisterClass("WaitCursorWnd", nullptr);
}

TEST_F(Input, RightButtonReleaseAsksForAContextMenuUpTheChain) {
  Build();
  MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_PARENTNOTIFY});
  InjectMouseButton(VK_RBUTTON, true, 120, 125);
  InjectMouseButton(VK_RBUTTON, false, 120, 125);
  Pump();
  auto log = MessageLog::Get().Take();
  // The log holds the press, the release, the child's WM_CONTEXTMENU and the parent's
  // WM_CONTEXTMENU.
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ(static_cast<UINT>(WM_RBUTTONUP), log[1].msg);
  EXPECT_EQ(static_cast<UINT>(WM_CONTEXTMENU), log[2].msg);
  EXPECT_EQ("top", log[3].wnd);  // unhandled, it reaches the parent
  EXPECT_EQ(MAKELPARAM(120, 125), log[3].lParam);  // screen coordinates
  EXPECT_EQ(reinterpret_cast<WPARAM>(child), log[3].wParam);
}

TEST_F(Input, TypedTextArrivesAsCharactersPerByte) {
  Build();
  SetFocus(child);
  MessageLog::Get().Clear();
  // The text arrives byte by byte: 'a' is one byte and the second character three, each its own
  // WM_CHAR.
  bfwin::InjectText("a解");
  Pump();
  EXPECT_TRUE(SequenceIs({{"child", WM_CHAR, 'a'},
                          {"child", WM_CHAR, 0xE8},
                          {"child", WM_CHAR, 0xA7},
                          {"child", WM_CHAR, 0xA3}}));
}

// ---------------------------------------------------------------------------
// Focus and activation without input

TEST_F(Input, FocusMovesWithKillFocusBeforeSetFocus) {
  Build();
  HWND second = CreateLogged("second", WS_CHILD | WS_VISIBLE, 100, 10, 50, 40, top);
  SetFocus(child);
  MessageLog::Get().Clear();
  // SetFocus returns the previous focus, and each message carries the other window's handle.
  EXPECT_EQ(child, SetFocus(second));
  EXPECT_TRUE(SequenceIs({{"child", WM_KILLFOCUS, reinterpret_cast<WPARAM>(second)},
                          {"second", WM_SETFOCUS, reinterpret_cast<WPARAM>(child)}}));
  EXPECT_EQ(second, GetFocus());
}

TEST_F(Input, DisablingTheFocusWindowTakesTheFocusAway) {
  Build();
  SetFocus(child);
  MessageLog::Get().Clear();
  // The result is FALSE because the child was enabled before; the later TRUE shows it had been
  // disabled.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  // The mode is cancelled and the focus removed before the window learns it is disabled.
  EXPECT_TRUE(SequenceIs({{"child", WM_CANCELMODE}, {"child", WM_KILLFOCUS}, {"child", WM_ENABLE, FALSE}}));
  EXPECT_EQ(nullptr, GetFocus());
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_TRUE(SequenceIs({{"child", WM_ENABLE, TRUE}}));
}

// A window disabled around a long operation leaves its user the keys: the
// control that had the focus has it again once the window is enabled, and
// the keys typed then reach it.
TEST_F(Input, DisablingAWindowAroundTheFocusGivesItBackWhenEnabledAgain) {
  Build();
  SetFocus(child);
  MessageLog::Get().Clear();
  EXPECT_FALSE(EnableWindow(top, FALSE));
  // Disabling the parent also takes the focus from its child.
  EXPECT_TRUE(SequenceIs({{"top", WM_CANCELMODE}, {"child", WM_KILLFOCUS}, {"top", WM_ENABLE, FALSE}}));
  EXPECT_EQ(nullptr, GetFocus());
  EXPECT_TRUE(EnableWindow(top, TRUE));
  // The remembered focus comes back with a WM_SETFOCUS whose wParam is 0, because no window lost
  // the focus to it.
  EXPECT_TRUE(SequenceIs({{"top", WM_ENABLE, TRUE}, {"child", WM_SETFOCUS, 0}}));
  EXPECT_EQ(child, GetFocus());
  InjectKey(VK_DOWN, true);
  InjectKey(VK_DOWN, false);
  Pump();
  EXPECT_TRUE(SequenceIs({{"child", WM_KEYDOWN, VK_DOWN}, {"child", WM_KEYUP, VK_DOWN}}));
}

// The focus is given back only where nobody else took it meanwhile.
TEST_F(Input, EnablingGivesNoFocusBackThatWentElsewhereMeanwhile) {
  // meanwhile runs while top is disabled and stores in *other the window that must hold the focus
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(HWND top, HWND child, HWND* other)> meanwhile;
    const char* focusAfter;  // "other" or "child2"
  };
  const Case cases[] = {
      {"another window became the active one",
       [](HWND, HWND, HWND* other) {
         *other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 400, 100, 50, 50);
       },
       "other"},
      {"another control of the window took it",
       [](HWND top, HWND, HWND* other) {
         *other = CreateLogged("child2", WS_CHILD | WS_VISIBLE, 100, 10, 50, 40, top);
         SetFocus(*other);
       },
       "child2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    SetFocus(child);
    EnableWindow(top, FALSE);
    HWND other = nullptr;
    c.meanwhile(top, child, &other);
    Pump();
    MessageLog::Get().Clear();
    EnableWindow(top, TRUE);
    // Only the enable notice arrives; the child gets no WM_SETFOCUS.
    EXPECT_TRUE(SequenceIs({{"top", WM_ENABLE, TRUE}}));
    EXPECT_EQ(other, GetFocus()) << c.focusAfter;
    DestroyWindow(other);
    DestroyWindow(top);
    Pump();
  }
}

TEST_F(Input, HidingTheFocusChildGivesTheFocusToItsParent) {
  Build();
  SetFocus(child);
  ShowWindow(child, SW_HIDE);
  // Hiding the focused child moves the focus to its parent.
  EXPECT_EQ(top, GetFocus());
}

TEST_F(Input, ActivationMovesBetweenTopLevelWindows) {
  // b is created hidden, so a, created visible after it, is the active window.
  HWND b = CreateLogged("b", WS_POPUP, 100, 0, 50, 50);
  HWND a = CreateLogged("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  MessageLog::Get().Clear();
  EXPECT_EQ(a, SetActiveWindow(b));
  // a is deactivated first, then b is brought to the top, activated, and given the focus.
  EXPECT_TRUE(SequenceIs({{"a", WM_NCACTIVATE, FALSE},
                          {"a", WM_ACTIVATE, WA_INACTIVE},
                          {"b", WM_WINDOWPOSCHANGING},
                          {"b", WM_WINDOWPOSCHANGED},
                          {"b", WM_NCACTIVATE, TRUE},
                          {"b", WM_ACTIVATE, WA_ACTIVE},
                          {"a", WM_KILLFOCUS},
                          {"b", WM_SETFOCUS}}));
  EXPECT_EQ(b, GetForegroundWindow());
  EXPECT_EQ(b, GetTopWindow(nullptr));  // brought to the top
  // Destroying the active window hands activation to the other.
  DestroyWindow(b);
  EXPECT_EQ(a, GetActiveWindow());
}

TEST_F(Input, ModalOwnerIsActivatedAgainWhenItsDialogGoes) {
  HWND owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  // A second visible top-level window, which activation could move to when the dialog goes.
  HWND other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
  // The owner is disabled while the dialog runs and enabled again before the dialog is destroyed,
  // so it can take the activation back.
  EnableWindow(owner, FALSE);
  HWND dialog = CreateLogged("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 100, owner);
  EXPECT_EQ(dialog, GetActiveWindow());
  EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  EXPECT_EQ(owner, GetActiveWindow());
  EXPECT_EQ(owner, GetFocus());
  (void)other;
}

}  // namespace
