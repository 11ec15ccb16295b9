// The menu bar of a top-level window: the room it takes in the frame, Alt
// with a letter, F10 and the arrow keys, presses on the bar and the pointer
// carrying an open menu along it; and the window menu on Alt+Space.

#include <algorithm>
#include <atomic>

#include "MenuScript.h"
#include "menutest_resource.h"
#include "win/gdi_surface.h"
#include "win/sysmetrics.h"
#include "win/user_input.h"
#include "win/user_surface.h"

using namespace usertest;
using namespace menutest;

namespace {

// The client rectangle starts at 0,0, so its bottom is the client height.
int ClientHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.bottom;
}

class BarRoom : public UserTest {};

TEST_F(BarRoom, SetMenuGivesTopLevelWindowsABarThatTakesRoomFromTheClientArea) {
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
  const int without = ClientHeight(top);
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_BAR));
  ASSERT_TRUE(SetMenu(top, bar));
  EXPECT_EQ(bar, GetMenu(top));
  // A one-line bar takes exactly SM_CYMENU from the client area.
  EXPECT_EQ(without - GetSystemMetrics(SM_CYMENU), ClientHeight(top));

  // Items added later count once DrawMenuBar lays the bar out again; more
  // than the window's width holds take a second line, and a narrower
  // window more lines still, as soon as it is resized.
  for (int i = 0; i < 12; ++i) AppendMenu(bar, MF_STRING, 2000 + i, "ｱｲﾃﾑ");
  // Appending alone does not lay the bar out again, so the height is unchanged until DrawMenuBar.
  EXPECT_EQ(without - GetSystemMetrics(SM_CYMENU), ClientHeight(top));
  ASSERT_TRUE(DrawMenuBar(top));
  EXPECT_EQ(without - 2 * GetSystemMetrics(SM_CYMENU), ClientHeight(top));
  ASSERT_TRUE(SetWindowPos(top, nullptr, 0, 0, 200, 300, SWP_NOMOVE | SWP_NOZORDER));
  // At a width of 200 the items need more than two lines, so the client area is smaller still.
  EXPECT_LT(ClientHeight(top), without - 2 * GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(SetWindowPos(top, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER));
  // Back at the old width the bar goes back to two lines, so the line count follows each resize.
  EXPECT_EQ(without - 2 * GetSystemMetrics(SM_CYMENU), ClientHeight(top));

  ASSERT_TRUE(SetMenu(top, nullptr));
  EXPECT_EQ(without, ClientHeight(top));
  // Taking the menu off the window does not destroy it, so the test still destroys it itself at
  // the end.
  EXPECT_TRUE(IsMenu(bar));  // the old menu is the caller's

  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
  // Child windows take no menu: SetMenu fails and GetMenu stays null.
  EXPECT_FALSE(SetMenu(child, bar));
  EXPECT_EQ(nullptr, GetMenu(child));
  DestroyMenu(bar);
}

class Bar : public UserTest {
protected:
  void SetUp() override {
    UserTest::SetUp();
    bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_BAR));
    file = GetSubMenu(bar, 0);
    view = GetSubMenu(bar, 1);
    // The menu handle is passed in the place of the child id, the way CreateWindow takes a
    // top-level window's menu.
    owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0, "LogWnd",
                         reinterpret_cast<UINT_PTR>(bar));
    // Pumping first lets the creation messages go by before the log is cleared.
    Pump();
    // Pointer, key-up, paint and timer traffic is left out, so SequenceIs compares only the
    // messages the menu loop sends.
    MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_KEYUP, WM_SYSKEYUP,
                              WM_CHAR, WM_PAINT, WM_NCPAINT, WM_ERASEBKGND, WM_LBUTTONUP, WM_NCLBUTTONUP,
                              WM_CAPTURECHANGED, WM_TIMER, WM_KEYDOWN});
    // The hook records the chosen command and the end of the menu loop, then returns false so
    // every message still gets its normal handling.
    MessageLog::Get().SetReply([this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      if (msg == WM_COMMAND) lastCommand = wParam;
      if (msg == WM_EXITMENULOOP) menuEnded = true;
      return false;
    });
    MessageLog::Get().Clear();
  }
  void TearDown() override {
    // The base teardown runs first; the bar is destroyed after it.
    UserTest::TearDown();
    DestroyMenu(bar);
  }
  bool WaitForEnd() { return PumpUntil([this] { return menuEnded.load(); }); }
  bool WaitForCommand() {
    return PumpUntil([this] { return lastCommand.load() != 0; });
  }

  HMENU bar = nullptr, file = nullptr, view = nullptr;
  HWND owner = nullptr;
  // Written by the reply hook and polled through PumpUntil; 0 stands for no command yet, so these
  // tests do not use 0 as a command id.
  std::atomic<WPARAM> lastCommand{0};
  std::atomic<bool> menuEnded{false};
};

TEST_F(Bar, AltWithALetterOpensThatMenuAndAMnemonicChoosesFromIt) {
  Script script([] {
    bfwin::InjectKey(VK_MENU, true);
    Press('F');
    // Alt is let go while the menu is opening; the end of the test checks that this release does
    // not enter the bar again.
    bfwin::InjectKey(VK_MENU, false);
    ASSERT_TRUE(WaitForMenus(1));
    // N is the mnemonic of the New item in the open File popup, so it chooses ID_NEW without
    // Enter.
    Press('N');
  });
  ASSERT_TRUE(WaitForCommand());
  // The order matters: WM_INITMENU comes before any popup is shown, WM_UNINITMENUPOPUP comes
  // before the closing WM_MENUSELECT with 0xFFFF, and WM_COMMAND comes only after WM_EXITMENULOOP.
  EXPECT_TRUE(SequenceIs({{"owner", WM_SYSKEYDOWN, VK_MENU},
                          {"owner", WM_SYSKEYDOWN, 'F'},
                          {"owner", WM_SYSCHAR, 'f'},
                          {"owner", WM_SYSCOMMAND, SC_KEYMENU},
                          {"owner", WM_ENTERMENULOOP, FALSE},
                          {"owner", WM_INITMENU, reinterpret_cast<WPARAM>(bar)},
                          {"owner", WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE)},
                          {"owner", WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file)},
                          {"owner", WM_MENUSELECT, MAKEWPARAM(ID_NEW, MF_HILITE)},
                          {"owner", WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(file)},
                          {"owner", WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF)},
                          {"owner", WM_EXITMENULOOP, FALSE},
                          {"owner", WM_COMMAND, ID_NEW}}));
  // The Alt released inside the menu does not open the bar again.
  Pump();
  // No popup window is left showing after the pump.
  EXPECT_TRUE(ShownMenuWindows().empty());
}

TEST_F(Bar, F10HighlightsTheBarAndArrowsWalkItsItemsAndPopups) {
  Script script([] {
    Press(VK_F10);
    Press(VK_RIGHT);  // "表示", still closed
    Press(VK_DOWN);   // opens it with its first item
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_RIGHT);  // "Luna" opens nothing: on to "ﾍﾙﾌﾟ", a command of the bar
    ASSERT_TRUE(WaitForMenus(0));
    Press(VK_RETURN);
  });
  ASSERT_TRUE(WaitForCommand());
  EXPECT_EQ(static_cast<WPARAM>(ID_HELP), lastCommand.load());
  std::vector<WPARAM> selects;
  for (const Logged& l : MessageLog::Get().Take())
    if (l.msg == WM_MENUSELECT) selects.push_back(l.wParam);
  // The highlight walks through File and View as popup items, then Luna with its check shown, then
  // Help with MF_HELP, and 0xFFFF in the high word marks the menu closing.
  EXPECT_EQ((std::vector<WPARAM>{MAKEWPARAM(0, MF_POPUP | MF_HILITE), MAKEWPARAM(1, MF_POPUP | MF_HILITE),
                                 MAKEWPARAM(ID_LUNA, MF_CHECKED | MF_HILITE), MAKEWPARAM(ID_HELP, MF_HELP | MF_HILITE),
                                 MAKEWPARAM(0, 0xFFFF)}),
            selects);
}

TEST_F(Bar, EscapeClosesThePopupBeforeTheBarAndAltLeavesTheBarWithoutOpeningItAgain) {
  std::atomic<int> loops{0};
  // This hook replaces the fixture's, counting menu loops so the test can tell whether the bar was
  // entered a second time.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_ENTERMENULOOP) ++loops;
    if (msg == WM_EXITMENULOOP) menuEnded = true;
    return false;
  });
  Script script([&] {
    PressWith(VK_MENU, 'F');
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitForMenus(0));
    // The first Escape only closes the popup: the menu loop has not ended yet.
    EXPECT_FALSE(menuEnded.load());  // the bar is still highlighted
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return menuEnded.load(); }));
    // Alt alone enters the bar; Alt again leaves it, and its release does not come back.
    menuEnded = false;
    Press(VK_MENU);
    // The second loop shows that Alt alone entered the bar.
    ASSERT_TRUE(WaitUntil([&] { return loops == 2; }));
    Press(VK_MENU);
    ASSERT_TRUE(WaitUntil([&] { return menuEnded.load(); }));
  });
  // After both loops have ended, one more pump below must not start a third.
  ASSERT_TRUE(PumpUntil([&] { return loops == 2 && menuEnded.load(); }));
  Pump();
  EXPECT_EQ(2, loops.load());
  EXPECT_EQ(0u, lastCommand.load());
}

TEST_F(Bar, APressOnTheBarOpensItsMenuAndThePointerCarriesItAlong) {
  RECT fileItem{}, viewItem{};
  uint32_t openLook = 0;
  Script script([&] {
    // Item centres and rectangles are taken from the bar as it is laid out, so the test does not
    // depend on font widths.
    POINT f = ItemCenter(bar, 0, owner), v = ItemCenter(bar, 1, owner);
    bfwin::GetMenuItemScreenRect(owner, bar, 0, &fileItem);
    bfwin::GetMenuItemScreenRect(owner, bar, 1, &viewItem);
    ClickAt(f);
    ASSERT_TRUE(WaitUntil([&] { return MenuShows(file); }));
    // Moving the pointer onto the next bar item, without pressing, switches the open popup from
    // File to View.
    bfwin::InjectMouseMove(v.x, v.y);
    ASSERT_TRUE(WaitUntil([&] { return MenuShows(view); }));
    // The open item looks pressed: a shadow line at its top left.
    RECT wr;
    GetWindowRect(owner, &wr);
    // The pixel at the open item's top-left corner, converted from screen to window coordinates
    // since the surface covers the whole window.
    openLook = bfwin::GetWindowSurface(owner)->Pixel(viewItem.left - wr.left, viewItem.top - wr.top);
    // A press outside the menu ends it without a command, and the press itself is not passed on to
    // the window.
    bfwin::InjectMouseButton(VK_LBUTTON, true, 300, 350);  // in the client area
    bfwin::InjectMouseButton(VK_LBUTTON, false, 300, 350);
  });
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(0u, lastCommand.load());
  // Under the bar item it belongs to.
  EXPECT_EQ(bfwin::PixelFromColor(GetSysColor(COLOR_3DSHADOW)), openLook);
  std::vector<Logged> popups;
  for (const Logged& l : MessageLog::Get().Take()) {
    // None of the clicks reaches the owner as a client-area press.
    EXPECT_NE(static_cast<UINT>(WM_LBUTTONDOWN), l.msg);
    if (l.msg == WM_INITMENUPOPUP || l.msg == WM_UNINITMENUPOPUP) popups.push_back(l);
  }
  // Exactly four popup messages: File opened and closed, then View opened and closed.
  ASSERT_EQ(4u, popups.size());
  EXPECT_EQ(reinterpret_cast<WPARAM>(file), popups[0].wParam);
  EXPECT_EQ(static_cast<UINT>(WM_UNINITMENUPOPUP), popups[1].msg);
  EXPECT_EQ(reinterpret_cast<WPARAM>(view), popups[2].wParam);
  // The lParam of WM_INITMENUPOPUP gives position 1 in its low word and 0 in its high word, so
  // this is not the window menu.
  EXPECT_EQ(MAKELPARAM(1, 0), popups[2].lParam);
  EXPECT_GT(viewItem.left, fileItem.left);
}

TEST_F(Bar, AltSpaceOpensTheWindowMenuWhoseChoicesComeAsSystemCommands) {
  HMENU system = GetSystemMenu(owner, FALSE);
  ASSERT_NE(nullptr, system);
  // Asking again with FALSE returns the same window menu, not a new copy.
  EXPECT_EQ(system, GetSystemMenu(owner, FALSE));
  const UINT kAbout = 0x0010;
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING, kAbout, "ﾊﾞｰｼﾞｮﾝ情報(&A)...");
  LPARAM popupFlags = 0;
  // Returning true for kAbout handles that system command here, so it gets no default handling.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
    if (msg == WM_INITMENUPOPUP) popupFlags = lParam;
    if (msg == WM_SYSCOMMAND && wParam == kAbout) lastCommand = wParam;
    return msg == WM_SYSCOMMAND && wParam == kAbout;
  });
  Script script([&] {
    PressWith(VK_MENU, VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return MenuShows(system); }));
    // A is the mnemonic of the item added above.
    Press('A');
  });
  ASSERT_TRUE(WaitForCommand());
  EXPECT_EQ(kAbout, lastCommand.load());
  // A high word of TRUE in WM_INITMENUPOPUP marks the popup as the window menu.
  EXPECT_EQ(TRUE, HIWORD(popupFlags));
  // The items follow the window's state: a normal window cannot be restored.
  EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(system, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(0u, GetMenuState(system, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED);

  // Resetting with TRUE returns null and destroys the copy, so the old handle is no longer a menu.
  EXPECT_EQ(nullptr, GetSystemMenu(owner, TRUE));
  EXPECT_FALSE(IsMenu(system));
}


// Owner-drawn items on the bar: measured by the owner, told apart as
// highlighted (ODS_HOTLIGHT) and open (ODS_SELECTED), chosen by the mnemonic
// of the text they were given.
TEST_F(BarRoom, OwnerDrawnBarItemsAreHotUnderTheKeyboardAndSelectedWhileOpen) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 77, "&Item");
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
  mii.fType = MFT_OWNERDRAW;
  mii.hSubMenu = popup;
  mii.dwTypeData = const_cast<LPSTR>("&File");
  ASSERT_TRUE(InsertMenuItem(bar, 0, TRUE, &mii));
  std::vector<UINT> states;
  std::atomic<WPARAM> command{0};
  int measuredWidth = 0;
  // The owner answers WM_MEASUREITEM with 57 by 19 and draws the item itself; for owner-drawn bar
  // items, hwndItem carries the menu handle, which is how bar draws are told apart from others.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      mis->itemWidth = 57;
      mis->itemHeight = 19;
      *result = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (dis->hwndItem == reinterpret_cast<HWND>(bar)) {
        // Only the hot and selected bits are kept, so each draw records one of 0, hot, or
        // selected.
        states.push_back(dis->itemState & (ODS_HOTLIGHT | ODS_SELECTED));
        measuredWidth = dis->rcItem.right - dis->rcItem.left;
      }
      *result = TRUE;
      return true;
    }
    if (msg == WM_COMMAND) command = wParam;
    return false;
  });
  HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr, 0, "LogWnd",
                          reinterpret_cast<UINT_PTR>(bar));
  Pump();
  Script script([] {
    Press(VK_F10);
    Press(VK_DOWN);
    ASSERT_TRUE(WaitForMenus(1));
    Press('I');
  });
  ASSERT_TRUE(PumpUntil([&] { return command.load() != 0; }));
  EXPECT_EQ(77u, command.load());
  // The drawn rectangle is as wide as the owner measured it.
  EXPECT_EQ(57, measuredWidth);
  auto has = [&](UINT state) { return std::find(states.begin(), states.end(), state) != states.end(); };
  EXPECT_TRUE(has(0u));
  EXPECT_TRUE(has(static_cast<UINT>(ODS_HOTLIGHT)));
  EXPECT_TRUE(has(static_cast<UINT>(ODS_SELECTED)));
  DestroyWindow(top);
}

}  // namespace
