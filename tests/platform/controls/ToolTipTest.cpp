// Tooltips: a tip shows after the pointer rests on a tool and goes when the
// pointer leaves, clicks or the autopop time ends; texts follow updates;
// mouse messages reach the control relayed (as the framework's
// PreTranslateMessage does) or through its own watch of a TTF_SUBCLASS tool.
// Waits are generous and nothing here measures time.

#include <functional>
#include <string>
#include <vector>

#include "ControlTest.h"
#include "commctrl.h"
#include "win/sync.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

class ToolTip : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    bfwin::InjectMouseMove(2, 2);  // away from the parent
    Pump();
  }

  HWND MakeTip(DWORD style = 0) {
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, parent, nullptr, nullptr,
                              nullptr);
    EXPECT_NE(nullptr, tip);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 30);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
    return tip;
  }

  static TOOLINFO WindowTool(HWND ctl, const char* text, UINT extra = 0) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | extra;
    ti.hwnd = GetParent(ctl);
    ti.uId = reinterpret_cast<UINT_PTR>(ctl);
    ti.lpszText = const_cast<char*>(text);
    return ti;
  }

  static bool Add(HWND tip, TOOLINFO ti) { return SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) != 0; }

  // A button at (x, 10), 80 x 24, with the tip `text` when given.
  HWND ToolButton(HWND tip, const char* text, int x = 10, UINT id = 1) {
    HWND b = Make("Button", "b", BS_PUSHBUTTON, x, 10, 80, 24, id);
    if (text) Add(tip, WindowTool(b, text));
    return b;
  }

  // The message loop of a framework dialog: mouse messages go to the tips
  // first (TTM_RELAYEVENT), then on as usual.
  static bool RelayUntil(std::vector<HWND> tips, const std::function<bool()>& done, DWORD timeout = 20000) {
    DWORD start = GetTickCount();
    for (;;) {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
          for (HWND tip : tips) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        TranslateMessage(&m);
        DispatchMessage(&m);
        // After each message, so a tip that shows and soon goes is seen.
        if (done()) return true;
      }
      if (done()) return true;
      if (GetTickCount() - start > timeout) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  // `tip` null relays nothing.
  static bool RelayUntil(HWND tip, const std::function<bool()>& done, DWORD timeout = 20000) {
    return RelayUntil(tip ? std::vector<HWND>{tip} : std::vector<HWND>{}, done, timeout);
  }
  static void RelayFor(HWND tip, DWORD ms) { RelayUntil(tip, [] { return false; }, ms); }

  static bool Shown(HWND tip) { return IsWindowVisible(tip) != FALSE; }
  static bool ShowsSoon(HWND tip, HWND relay) { return RelayUntil(relay, [tip] { return Shown(tip); }); }
  static bool HidesSoon(HWND tip, HWND relay) { return RelayUntil(relay, [tip] { return !Shown(tip); }); }

  static void MoveOnto(HWND w, int x = 5, int y = 5) {
    POINT pt = At(w, x, y);
    bfwin::InjectMouseMove(pt.x, pt.y);
  }

  // The tool whose tip shows now (its uId), or 0.
  static UINT_PTR ShownTool(HWND tip) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    return SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)) ? ti.uId : 0;
  }

  static std::string TextOf(HWND tip, TOOLINFO ti, WPARAM size = 256) {
    char buf[256] = "";
    ti.lpszText = buf;
    SendMessage(tip, TTM_GETTEXT, size, reinterpret_cast<LPARAM>(&ti));
    return buf;
  }

  static RECT RectOf(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
};

TEST_F(ToolTip, ShowsBelowThePointerAfterRestingAndHidesWhenItLeaves) {
  HWND tip = MakeTip();
  HWND ok = Make("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  ASSERT_TRUE(Add(tip, WindowTool(ok, "ﾊﾟｽﾜｰﾄﾞを適用します")));
  EXPECT_FALSE(Shown(tip));

  MoveOnto(ok, 20, 8);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(ok), ShownTool(tip));
  POINT cursor;
  GetCursorPos(&cursor);
  RECT r = RectOf(tip);
  EXPECT_EQ(cursor.x, r.left);
  EXPECT_GT(r.top, cursor.y);
  EXPECT_TRUE(GetWindowLongPtr(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(parent, GetActiveWindow());  // showing never activates

  MoveOnto(parent, 300, 200);  // no tool there
  EXPECT_TRUE(HidesSoon(tip, tip));
  EXPECT_EQ(0u, ShownTool(tip));
}

// Whatever style its creator gives it (the framework's buttons pass 0, which
// makes an overlapped window with a caption), a tip is a plain tool popup:
// no caption or frame of the window system, the whole text inside, and
// showing it takes neither the activation nor the focus.
TEST_F(ToolTip, AnyCreatorsStyleMakesAPlainPopupThatHoldsItsTextAndNeverTakesTheFocus) {
  const struct {
    const char* name;
    DWORD style;
  } cases[] = {
      {"style 0", 0},
      {"popup", WS_POPUP},
      {"overlapped window", WS_OVERLAPPEDWINDOW},
      {"popup with a caption and a frame", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU},
  };
  HWND b = Make("Button", "b", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  const char* const kText = "ﾃﾞｽｸﾄｯﾌﾟに移動";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFocus(b);
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, c.style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, b, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, tip);
    const LONG_PTR style = GetWindowLongPtr(tip, GWL_STYLE), exStyle = GetWindowLongPtr(tip, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 30);
    SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    ASSERT_TRUE(Add(tip, WindowTool(b, kText)));
    MoveOnto(b);
    ASSERT_TRUE(ShowsSoon(tip, tip));

    RECT window = RectOf(tip), client;
    GetClientRect(tip, &client);
    EXPECT_EQ(window.right - window.left, client.right) << "no frame of the window system";
    EXPECT_EQ(window.bottom - window.top, client.bottom) << "no caption";
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text{0, 0, 400, 0};
    DrawText(dc, kText, -1, &text, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    EXPECT_GE(client.right, text.right + 2) << "the text fits inside the tip's frame";
    EXPECT_GE(client.bottom, text.bottom + 2);
    EXPECT_EQ(parent, GetActiveWindow());
    EXPECT_EQ(b, GetFocus());

    MoveOnto(parent, 300, 200);
    EXPECT_TRUE(HidesSoon(tip, tip));
    DestroyWindow(tip);
  }
}

TEST_F(ToolTip, PointerLeavingEveryRelayingWindowHidesTheTip) {
  HWND tip = MakeTip();
  HWND b = ToolButton(tip, "tip");
  MoveOnto(b);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  // Off the parent: no window of ours hears the move, the tip's watch does.
  bfwin::InjectMouseMove(2, 2);
  EXPECT_TRUE(HidesSoon(tip, tip));
}

TEST_F(ToolTip, MovingToAnotherToolShowsItsTip) {
  HWND tip = MakeTip();
  HWND a = ToolButton(tip, "first");
  HWND b = ToolButton(tip, "second", 100, 2);
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  MoveOnto(b);
  EXPECT_TRUE(RelayUntil(tip, [&] { return ShownTool(tip) == reinterpret_cast<UINT_PTR>(b); }));
}

TEST_F(ToolTip, ClickTakesTheTipAwayUntilThePointerLeavesTheTool) {
  HWND tip = MakeTip();
  HWND a = ToolButton(tip, "first");
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  POINT pt = At(a, 5, 5);
  bfwin::InjectMouseButton(VK_LBUTTON, true, pt.x, pt.y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, pt.x, pt.y);
  EXPECT_TRUE(HidesSoon(tip, tip));
  RelayFor(tip, 300);  // ten initial delays
  EXPECT_FALSE(Shown(tip));
  MoveOnto(parent, 300, 200);
  RelayFor(tip, 100);
  MoveOnto(a);
  EXPECT_TRUE(ShowsSoon(tip, tip));
}

TEST_F(ToolTip, AutopopHidesAShownTip) {
  HWND tip = MakeTip();
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 50);
  HWND a = ToolButton(tip, "first");
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  EXPECT_TRUE(HidesSoon(tip, tip));
}

TEST_F(ToolTip, RectangleToolsShowOnlyInsideTheirRectangle) {
  HWND tip = MakeTip();
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = parent;
  ti.uId = 7;
  ti.rect = RECT{200, 100, 260, 140};
  ti.lpszText = const_cast<char*>("area");
  ASSERT_TRUE(Add(tip, ti));
  MoveOnto(parent, 100, 100);
  RelayFor(tip, 300);
  EXPECT_FALSE(Shown(tip));
  MoveOnto(parent, 210, 110);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  EXPECT_EQ(7u, ShownTool(tip));

  // Moved elsewhere, the tool no longer covers the pointer.
  ti.rect = RECT{0, 0, 50, 50};
  SendMessage(tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
  MoveOnto(parent, 212, 112);
  EXPECT_TRUE(HidesSoon(tip, tip));
  MoveOnto(parent, 20, 20);
  EXPECT_TRUE(ShowsSoon(tip, tip));
}

TEST_F(ToolTip, TextUpdatesAndTheShownTipFollows) {
  HWND tip = MakeTip();
  HWND e = Make("Button", "", BS_PUSHBUTTON, 10, 10, 150, 22, 1039);
  TOOLINFO ti = WindowTool(e, "ﾊﾟｽﾜｰﾄﾞを入力してください");
  Add(tip, ti);
  EXPECT_EQ("ﾊﾟｽﾜｰﾄﾞを入力してください", TextOf(tip, ti));
  EXPECT_EQ("ﾊﾟｽ", TextOf(tip, ti, 10));  // cut to the buffer
  EXPECT_EQ("ﾊﾟ", TextOf(tip, ti, 9));    // never inside a character

  MoveOnto(e);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  int before = RectOf(tip).right - RectOf(tip).left;
  ti.lpszText = const_cast<char*>("C:\\Documents and Settings\\user\\デスクトップ\\とても長いフォルダの名前\\");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(Shown(tip));
  EXPECT_GT(RectOf(tip).right - RectOf(tip).left, before);
  EXPECT_EQ(ti.lpszText, TextOf(tip, ti));

  // An empty text shows no tip.
  ti.lpszText = const_cast<char*>("");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown(tip));
}

TEST_F(ToolTip, MaximumWidthWrapsTheTextOnSeveralLines) {
  HWND tip = MakeTip();
  HWND a = ToolButton(tip, "one two three four five six seven eight nine ten eleven twelve");
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  RECT oneLine = RectOf(tip);

  EXPECT_EQ(-1, SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 100));
  EXPECT_EQ(100, SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0));
  RECT wrapped = RectOf(tip);
  EXPECT_LE(wrapped.right - wrapped.left, 100 + 10);  // the text's width and the frame
  EXPECT_GE(wrapped.bottom - wrapped.top, 3 * (oneLine.bottom - oneLine.top) / 2);

  // Line breaks of its own count too, once lines are allowed.
  TOOLINFO ti = WindowTool(a, "short\r\nlines");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  RECT two = RectOf(tip);
  EXPECT_GT(two.bottom - two.top, oneLine.bottom - oneLine.top);
}

TEST_F(ToolTip, DeactivatedShowsNothingAndHidesItsTip) {
  HWND tip = MakeTip();
  HWND a = ToolButton(tip, "first");
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
  EXPECT_FALSE(Shown(tip));
  MoveOnto(parent, 300, 200);
  RelayFor(tip, 50);
  MoveOnto(a);
  RelayFor(tip, 300);
  EXPECT_FALSE(Shown(tip));
  SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
  MoveOnto(a, 6, 6);
  EXPECT_TRUE(ShowsSoon(tip, tip));
}

TEST_F(ToolTip, InactiveOwnerShowsTipsOnlyWithAlwaysTip) {
  HWND other = CreateWindowEx(0, "CtlTestParent", "other", WS_POPUP | WS_VISIBLE, 600, 500, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  Pump();
  ASSERT_EQ(other, GetActiveWindow());
  HWND a = ToolButton(nullptr, nullptr);
  HWND plain = MakeTip(), always = MakeTip(TTS_ALWAYSTIP);
  Add(plain, WindowTool(a, "plain"));
  Add(always, WindowTool(a, "always"));
  MoveOnto(a);
  // Both tips hear the moves, as two relaying owners would give them.
  ASSERT_TRUE(RelayUntil({plain, always}, [&] { return Shown(always); }));
  RelayUntil({plain, always}, [] { return false; }, 200);
  EXPECT_FALSE(Shown(plain));
}

TEST_F(ToolTip, SubclassedToolsNeedNoRelay) {
  HWND tip = MakeTip();
  HWND a = ToolButton(nullptr, nullptr);
  LONG_PTR proc = GetWindowLongPtr(a, GWLP_WNDPROC);
  TOOLINFO ti = WindowTool(a, "watched", TTF_SUBCLASS);
  Add(tip, ti);
  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, nullptr));
  // The button still works as a button.
  Click(a, 5, 5);
  Pump();
  EXPECT_EQ(std::vector<int>{BN_CLICKED}, Notifications());
  EXPECT_TRUE(HidesSoon(tip, nullptr));

  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(0, SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0));
  EXPECT_EQ(proc, GetWindowLongPtr(a, GWLP_WNDPROC));  // given back
}

TEST_F(ToolTip, ToolsAreKeptByIdentityAndDeletingTheShownOneHidesIt) {
  HWND tip = MakeTip();
  HWND a = ToolButton(nullptr, nullptr);
  TOOLINFO ti = WindowTool(a, "first");
  EXPECT_TRUE(Add(tip, ti));
  EXPECT_FALSE(Add(tip, ti));  // the same tool twice
  TOOLINFO small = ti;
  small.cbSize = TTTOOLINFOA_V1_SIZE;  // the oldest form of the structure
  small.uId = 99;
  small.uFlags = 0;
  EXPECT_TRUE(Add(tip, small));
  EXPECT_EQ(2, SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0));

  MoveOnto(a);
  ASSERT_TRUE(ShowsSoon(tip, tip));
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown(tip));
  EXPECT_EQ(1, SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0));
  EXPECT_EQ("", TextOf(tip, ti));
}

TEST_F(ToolTip, DelaysFollowTheDoubleClickTimeUntilSet) {
  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  const LRESULT base = GetDoubleClickTime();
  EXPECT_EQ(base, SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  EXPECT_EQ(base * 10, SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  EXPECT_EQ(base / 5, SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0));
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
  EXPECT_EQ(200, SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  EXPECT_EQ(2000, SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  EXPECT_EQ(40, SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0));
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(-1, 0));
  EXPECT_EQ(base * 10, SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
}

}  // namespace
