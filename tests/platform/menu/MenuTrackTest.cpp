// TrackPopupMenu driven by injected keys and clicks: what the owner is told
// and in which order, choosing, cancelling, submenus, owner-drawn items,
// mnemonics, and a picture of an open menu.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "MenuScript.h"
#include "win/gdi.h"
#include "win/gdi_surface.h"
#include "win/uidraw.h"
#include "win/sysmetrics.h"
#include "win/user_input.h"
#include "win/user_surface.h"

using namespace usertest;
using namespace menutest;

namespace {

// TrackAt opens every menu here, and the picture test subtracts it to turn the item rectangles
// into coordinates within the menu window.
const POINT kAt{150, 150};  // where the menus open

// Builds the WM_MENUSELECT wParam the tests expect, with MF_HILITE always added; Select(1,
// MF_POPUP) gives MAKEWPARAM(1, MF_POPUP | MF_HILITE), so a popup item is named by its position,
// not an id.
WPARAM Select(UINT idOrPos, UINT flags) { return MAKEWPARAM(idOrPos, flags | MF_HILITE); }
// The WM_MENUSELECT sent when a menu closes: flags 0xFFFF and item 0.
const WPARAM kClosed = MAKEWPARAM(0, 0xFFFF);

// Each test gets a fresh visible owner, and the log is cleared after that window's creation
// messages, so sequences start with the menu's own messages. Menus passed to Keep are destroyed in
// TearDown.
class Track : public UserTest {
protected:
  void SetUp() override {
    UserTest::SetUp();
    owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
    Pump();
    // These messages come in numbers that depend on timing and pointer position, so ordered
    // sequences leave them out.
    MessageLog::Get().Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_KEYUP, WM_SYSKEYUP, WM_CHAR,
                              WM_PAINT, WM_NCPAINT, WM_ERASEBKGND, WM_LBUTTONUP, WM_RBUTTONUP, WM_CAPTURECHANGED,
                              WM_TIMER});
    MessageLog::Get().Clear();
  }
  void TearDown() override {
    // Submenus attached to a kept menu are destroyed along with it, which is why NestedMenu's
    // submenu is not kept.
    for (HMENU m : menus) DestroyMenu(m);
    UserTest::TearDown();
  }

  // 100 "&Open", 101 "&Save" (grey), a separator, 102 "E&xit".
  HMENU FileMenu() {
    // Positions 0 Open, 1 Save, 2 separator, 3 Exit; tests use ItemCenter(m, 1) and ItemCenter(m,
    // 3) on these.
    HMENU m = Keep(CreatePopupMenu());
    AppendMenu(m, MF_STRING, 100, "&Open");
    AppendMenu(m, MF_STRING | MF_GRAYED, 101, "&Save");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 102, "E&xit");
    return m;
  }
  // 100 "&Open", popup "&More" {200 "&Deep", 201 "D&eeper"}, 102 "E&xit".
  HMENU NestedMenu(HMENU* sub) {
    HMENU m = Keep(CreatePopupMenu());
    *sub = CreatePopupMenu();
    AppendMenu(*sub, MF_STRING, 200, "&Deep");
    AppendMenu(*sub, MF_STRING, 201, "D&eeper");
    AppendMenu(m, MF_STRING, 100, "&Open");
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(*sub), "&More");
    AppendMenu(m, MF_STRING, 102, "E&xit");
    return m;
  }
  HMENU Keep(HMENU m) {
    menus.push_back(m);
    return m;
  }
  // Blocks until the menu ends. With TPM_RETURNCMD it returns the chosen id, or 0; without it, the
  // command is posted as WM_COMMAND.
  UINT TrackAt(HMENU m, UINT flags = 0) { return TrackPopupMenu(m, flags, kAt.x, kAt.y, 0, owner, nullptr); }

  HWND owner = nullptr;
  std::vector<HMENU> menus;
};

// The first Down highlights Open (100). The second skips grey Save and the separator to land on
// Exit (102), and Enter chooses it.
TEST_F(Track, KeysMoveOverSeparatorsAndGreyItemsAndEnterChooses) {
  HMENU m = FileMenu();
  Script script([] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RETURN);
  });
  EXPECT_EQ(TRUE, TrackAt(m));
  // The WM_COMMAND is posted, so it is logged only when this dispatches it, after WM_EXITMENULOOP.
  Pump();
  EXPECT_TRUE(SequenceIs({{"owner", WM_ENTERMENULOOP, TRUE},
                          {"owner", WM_INITMENU, reinterpret_cast<WPARAM>(m)},
                          {"owner", WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m)},
                          {"owner", WM_MENUSELECT, Select(100, 0)},
                          {"owner", WM_MENUSELECT, Select(102, 0)},
                          {"owner", WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(m)},
                          {"owner", WM_MENUSELECT, kClosed},
                          {"owner", WM_EXITMENULOOP, TRUE},
                          {"owner", WM_COMMAND, 102}}));
  EXPECT_TRUE(ShownMenuWindows().empty());
  // The menu loop must also release mouse capture when it ends.
  EXPECT_EQ(nullptr, GetCapture());
}

struct EndCase {
  const char* name;
  std::function<void(HMENU)> act;
  UINT expected;
};

TEST_F(Track, ReturnCmdGivesTheChosenIdOrZeroAndPostsNoCommand) {
  const EndCase cases[] = {
      {"escape", [](HMENU) { Press(VK_ESCAPE); }, 0},
      {"mnemonic", [](HMENU) { Press('X'); }, 102},
      {"up wraps to the last item",
       [](HMENU) {
         // With nothing highlighted, Up wraps around to the last selectable item, Exit.
         Press(VK_UP);
         Press(VK_RETURN);
       },
       102},
      {"click on an item", [](HMENU m) { ClickAt(ItemCenter(m, 0)); }, 100},
      {"click on a grey item, then escape",
       [](HMENU m) {
         // Clicking a grey item leaves the menu open, so only Escape ends it.
         ClickAt(ItemCenter(m, 1));
         Press(VK_ESCAPE);
       },
       0},
      {"right click without TPM_RIGHTBUTTON, then escape",
       [](HMENU m) {
         // Without TPM_RIGHTBUTTON, a right click on Exit chooses nothing.
         ClickAt(ItemCenter(m, 3), VK_RBUTTON);
         Press(VK_ESCAPE);
       },
       0},
  };
  // Each case gets a new menu and a new Script, joined at the end of the iteration.
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU m = FileMenu();
    Script script([&] {
      ASSERT_TRUE(WaitForMenus(1));
      c.act(m);
    });
    EXPECT_EQ(c.expected, TrackAt(m, TPM_RETURNCMD));
    Pump();
    // TPM_RETURNCMD gives the choice as the return value, so no case may post a command.
    for (const Logged& l : MessageLog::Get().Take()) EXPECT_NE(static_cast<UINT>(WM_COMMAND), l.msg);
  }
}

TEST_F(Track, RightButtonChoosesWithTpmRightButton) {
  HMENU m = FileMenu();
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    ClickAt(ItemCenter(m, 3), VK_RBUTTON);
  });
  // TPM_RIGHTBUTTON makes the right button choose: position 3 is Exit, 102.
  EXPECT_EQ(102u, TrackAt(m, TPM_RETURNCMD | TPM_RIGHTBUTTON));
}

// The script waits until the menu is gone before it releases the button. The sequence holds no
// button-down, so the press that closed the menu does not reach the owner.
TEST_F(Track, APressOutsideTheMenuCancelsItAndIsNotPassedOn) {
  HMENU m = FileMenu();
  Script script([] {
    ASSERT_TRUE(WaitForMenus(1));
    // Inside the owner's client area, away from the menu.
    bfwin::InjectMouseButton(VK_LBUTTON, true, 450, 350);
    ASSERT_TRUE(WaitForMenus(0));
    bfwin::InjectMouseButton(VK_LBUTTON, false, 450, 350);
  });
  // Even cancelled, the call returns TRUE without TPM_RETURNCMD.
  EXPECT_EQ(TRUE, TrackAt(m));
  Pump();
  EXPECT_TRUE(SequenceIs({{"owner", WM_ENTERMENULOOP},
                          {"owner", WM_INITMENU},
                          {"owner", WM_INITMENUPOPUP},
                          {"owner", WM_UNINITMENUPOPUP},
                          {"owner", WM_MENUSELECT, kClosed},
                          {"owner", WM_EXITMENULOOP}}));
}

TEST_F(Track, PointerSelectsAndAReleaseOnAnItemChoosesIt) {
  HMENU m = FileMenu();
  // Atomic because the reply runs on the test's thread while the script's thread reads the count.
  std::atomic<int> selects{0};
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_MENUSELECT) ++selects;
    return false;
  });
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    POINT open = ItemCenter(m, 0), exit = ItemCenter(m, 3);
    // Moves not yet taken merge, as on Windows: each waits to be seen.
    bfwin::InjectMouseMove(open.x, open.y);
    // Waiting for the first highlight keeps this move from merging with the next.
    ASSERT_TRUE(WaitUntil([&] { return selects == 1; }));
    bfwin::InjectMouseMove(open.x + 1, open.y);  // no new highlight for the same item
    // The move inside ClickAt highlights Exit, giving the second select, and the release chooses
    // it.
    ClickAt(exit);
  });
  EXPECT_EQ(TRUE, TrackAt(m));
  Pump();
  EXPECT_TRUE(SequenceIs({{"owner", WM_ENTERMENULOOP},
                          {"owner", WM_INITMENU},
                          {"owner", WM_INITMENUPOPUP},
                          {"owner", WM_MENUSELECT, Select(100, MF_MOUSESELECT)},
                          {"owner", WM_MENUSELECT, Select(102, MF_MOUSESELECT)},
                          {"owner", WM_UNINITMENUPOPUP},
                          {"owner", WM_MENUSELECT, kClosed},
                          {"owner", WM_EXITMENULOOP},
                          {"owner", WM_COMMAND, 102}}));
}

// Down, Down reaches More at position 1, reported with MF_POPUP. Right opens the submenu with Deep
// (200) highlighted, and Left closes it. Enter reopens it, the first Escape closes only the
// submenu, and the second Escape closes the top menu.
TEST_F(Track, SubmenusOpenWithRightArrowAndCloseWithLeftArrowAndEscapeOneLevelAtATime) {
  HMENU sub;
  HMENU m = NestedMenu(&sub);
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RIGHT);
    ASSERT_TRUE(WaitForMenus(2));
    EXPECT_TRUE(MenuShows(sub));
    Press(VK_LEFT);
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_RETURN);  // Enter on a popup item opens it too
    ASSERT_TRUE(WaitForMenus(2));
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_ESCAPE);
  });
  EXPECT_EQ(TRUE, TrackAt(m));
  Pump();
  const WPARAM subW = reinterpret_cast<WPARAM>(sub);
  EXPECT_TRUE(SequenceIs({{"owner", WM_ENTERMENULOOP},
                          {"owner", WM_INITMENU},
                          {"owner", WM_INITMENUPOPUP},
                          {"owner", WM_MENUSELECT, Select(100, 0)},
                          {"owner", WM_MENUSELECT, Select(1, MF_POPUP)},
                          {"owner", WM_INITMENUPOPUP, subW},
                          {"owner", WM_MENUSELECT, Select(200, 0)},
                          {"owner", WM_UNINITMENUPOPUP, subW},
                          {"owner", WM_INITMENUPOPUP, subW},
                          {"owner", WM_MENUSELECT, Select(200, 0)},
                          {"owner", WM_UNINITMENUPOPUP, subW},
                          {"owner", WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(m)},
                          {"owner", WM_MENUSELECT, kClosed},
                          {"owner", WM_EXITMENULOOP}}));
}

TEST_F(Track, ASubmenuOpensWhenThePointerRestsOnItsItemAndItsItemsCanBeClicked) {
  HMENU sub;
  HMENU m = NestedMenu(&sub);
  std::vector<Logged> initPopups;
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    POINT more = ItemCenter(m, 1);
    bfwin::InjectMouseMove(more.x, more.y);
    ASSERT_TRUE(WaitForMenus(2));
    EXPECT_TRUE(MenuShows(sub));
    // Beside its item, not over it.
    RECT parentItem, first;
    // A null owner, since these are popups and not a window's bar.
    bfwin::GetMenuItemScreenRect(nullptr, m, 1, &parentItem);
    bfwin::GetMenuItemScreenRect(nullptr, sub, 0, &first);
    // The submenu opens to the right of its item, allowing an overlap of up to 8 pixels, and its
    // first item's top lines up with the item's top.
    EXPECT_GE(first.left, parentItem.right - 8);
    EXPECT_EQ(parentItem.top, first.top);
    // Position 1 of the submenu is Deeper, 201.
    ClickAt(ItemCenter(sub, 1));
  });
  EXPECT_EQ(TRUE, TrackAt(m));
  Pump();
  bool command = false;
  for (const Logged& l : MessageLog::Get().Take()) {
    if (l.msg == WM_INITMENUPOPUP) initPopups.push_back(l);
    // Assigned rather than combined with the earlier value, so the last WM_COMMAND logged decides.
    if (l.msg == WM_COMMAND) command = l.wParam == 201;
  }
  EXPECT_TRUE(command);
  ASSERT_EQ(2u, initPopups.size());
  // The submenu's item position in the low word, no window menu in the high.
  EXPECT_EQ(reinterpret_cast<WPARAM>(sub), initPopups[1].wParam);
  // The low word is More's position (1) in the parent, and the high word is 0 because this is not
  // a window menu.
  EXPECT_EQ(MAKELPARAM(1, 0), initPopups[1].lParam);
}

TEST_F(Track, OwnerDrawnItemsAreMeasuredOnceAndDrawnWithTheirStateAndMnemonicsAskTheOwner) {
  HMENU m = Keep(CreatePopupMenu());
  AppendMenu(m, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(0xA1));
  AppendMenu(m, MF_OWNERDRAW | MF_CHECKED, 302, reinterpret_cast<LPCSTR>(0xA2));
  AppendMenu(m, MF_STRING, 303, "&Zed");
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> measured;
  WPARAM menuChar = 0;
  // The reply runs on the test's thread inside the menu loop. The vectors are read only after
  // TrackAt returns, so they need no atomics.
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      EXPECT_EQ(static_cast<UINT>(ODT_MENU), mis->CtlType);
      measured.push_back(mis->itemID);
      // These sizes are checked below: a height of exactly 24, and a width of at least 80 plus the
      // check column.
      mis->itemWidth = 80;
      mis->itemHeight = 24;
      *result = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      draws.push_back(*dis);
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
      *result = TRUE;
      return true;
    }
    if (msg == WM_MENUCHAR) {
      menuChar = wParam;
      *result = MAKELRESULT(1, MNC_EXECUTE);
      return true;
    }
    return false;
  });
  Script script([] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_DOWN);
    // No mnemonic matches, so the owner gets WM_MENUCHAR with the lowercase 'q' and MF_POPUP in
    // the high word.
    Press('Q');  // no item has it as its mnemonic
  });
  EXPECT_EQ(302u, TrackAt(m, TPM_RETURNCMD));
  EXPECT_EQ((std::vector<UINT>{301, 302}), measured);
  EXPECT_EQ(MAKEWPARAM('q', MF_POPUP), menuChar);
  // Five draws: two whole-item draws as the menu shows, the highlight of 301 after Down, then 301
  // unhighlighted and 302 highlighted after the owner's answer. The plain "&Zed" item is never
  // sent here.
  ASSERT_EQ(5u, draws.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(static_cast<UINT>(ODA_DRAWENTIRE), draws[i].itemAction);
    EXPECT_EQ(static_cast<UINT>(ODT_MENU), draws[i].CtlType);
    EXPECT_EQ(reinterpret_cast<HWND>(m), draws[i].hwndItem);
    EXPECT_EQ(24, draws[i].rcItem.bottom - draws[i].rcItem.top);
    // The check mark's room comes on top of the measured width, as on Windows.
    EXPECT_GE(draws[i].rcItem.right - draws[i].rcItem.left, 80 + GetSystemMetrics(SM_CXMENUCHECK) - 1);
  }
  EXPECT_EQ(0xA1u, draws[0].itemData);
  EXPECT_EQ(static_cast<UINT>(ODS_CHECKED), draws[1].itemState);
  // Owner-drawn items are stacked with no gap between them.
  EXPECT_EQ(draws[0].rcItem.bottom, draws[1].rcItem.top);
  // Down highlights the first; the owner's answer moves the highlight to the second.
  EXPECT_EQ(301u, draws[2].itemID);
  EXPECT_EQ(static_cast<UINT>(ODA_SELECT), draws[2].itemAction);
  EXPECT_EQ(static_cast<UINT>(ODS_SELECTED), draws[2].itemState);
  EXPECT_EQ(0u, draws[3].itemState);
  EXPECT_EQ(static_cast<UINT>(ODS_SELECTED | ODS_CHECKED), draws[4].itemState);

  // Shown again, the items keep their sizes.
  measured.clear();
  // The measured sizes are kept from the first showing, so no WM_MEASUREITEM may come this time.
  Script again([] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_ESCAPE);
  });
  EXPECT_EQ(0u, TrackAt(m, TPM_RETURNCMD));
  EXPECT_TRUE(measured.empty());
}

struct MenuCharCase {
  const char* name;
  LRESULT answer;
  std::vector<int> keysAfter;
  UINT expected;
};

// Each case sends 'Q', which is no item's mnemonic. MNC_SELECT at 2 highlights 303 and Enter
// chooses it. MNC_CLOSE returns 0. After MNC_IGNORE nothing is highlighted, so Enter does nothing
// and Escape ends the menu. Position 9 of three items does nothing, so Escape ends it too.
TEST_F(Track, TheOwnersAnswerToAKeyWithoutMnemonicSelectsChoosesClosesOrIsIgnored) {
  const MenuCharCase cases[] = {
      {"execute", MAKELRESULT(1, MNC_EXECUTE), {}, 302},
      {"select, then Enter", MAKELRESULT(2, MNC_SELECT), {VK_RETURN}, 303},
      {"close", MAKELRESULT(0, MNC_CLOSE), {}, 0},
      {"ignore, then Enter with nothing highlighted", MAKELRESULT(1, MNC_IGNORE), {VK_RETURN, VK_ESCAPE}, 0},
      {"a position past the end", MAKELRESULT(9, MNC_EXECUTE), {VK_ESCAPE}, 0},
  };
  for (const MenuCharCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU m = Keep(CreatePopupMenu());
    // Owner-drawn items with no string and no item data, so no key can match a mnemonic and every
    // key reaches WM_MENUCHAR.
    for (UINT id = 301; id <= 303; ++id) AppendMenu(m, MF_OWNERDRAW, id, nullptr);
    MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      // Sets the height but still reports the message as not handled, because only WM_MENUCHAR
      // returns true.
      if (msg == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
      if (msg != WM_MENUCHAR) return false;
      *result = c.answer;
      return true;
    });
    {
      // Scoped so that the script is joined before Pump handles what is left.
      Script script([&] {
        ASSERT_TRUE(WaitForMenus(1));
        Press('Q');
        for (int vk : c.keysAfter) Press(vk);
      });
      EXPECT_EQ(c.expected, TrackAt(m, TPM_RETURNCMD));
    }
    Pump();
  }
}

TEST_F(Track, TheOwnerMayChangeTheItemsWhenThePopupIsAboutToShow) {
  HMENU m = FileMenu();
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    // Runs as the popup is about to show, so its changes are in the items the keys move over.
    if (msg == WM_INITMENUPOPUP) {
      HMENU popup = reinterpret_cast<HMENU>(wParam);
      EnableMenuItem(popup, 101, MF_ENABLED);
      AppendMenu(popup, MF_STRING, 104, "&Late");
      // One menu at a time per thread.
      EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, owner, nullptr));
      EXPECT_EQ(static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE), GetLastError());
    }
    return false;
  });
  Script script([] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_DOWN);
    Press(VK_DOWN);  // the enabled "Save" now
    // 'L' is the mnemonic of the item added in the reply, so 104 is chosen.
    Press('L');
  });
  EXPECT_EQ(104u, TrackAt(m, TPM_RETURNCMD));
  // Four FileMenu entries plus the one appended when the popup showed, which happened once.
  EXPECT_EQ(5, GetMenuItemCount(m));
  bool sawSave = false;
  for (const Logged& l : MessageLog::Get().Take()) sawSave = sawSave || (l.msg == WM_MENUSELECT && LOWORD(l.wParam) == 101);
  EXPECT_TRUE(sawSave);
}

struct CancelCase {
  const char* name;
  std::function<void(HWND owner)> before;  // on the menu's thread
  std::function<void(HWND owner)> act;     // on the script's
};

TEST_F(Track, CancelModeDisablingTheOwnerAndEndMenuEndTheMenu) {
  const auto nothing = [](HWND) {};
  // The timer ends the menu only once the script has seen it: a menu ended at once could come and
  // go between two of the script's looks on a loaded machine.
  static std::atomic<bool> seen;
  seen = false;
  const CancelCase cases[] = {
      {"WM_CANCELMODE to the menu window", nothing,
       [](HWND) { SendMessage(ShownMenuWindows().front(), WM_CANCELMODE, 0, 0); }},
      {"WM_CANCELMODE to the owner", nothing, [](HWND owner) { SendMessage(owner, WM_CANCELMODE, 0, 0); }},
      {"owner disabled", nothing, [](HWND owner) { EnableWindow(owner, FALSE); }},
      {"EndMenu from the owner's timer", [](HWND owner) { SetTimer(owner, 7, 10, nullptr); },
       [](HWND) { seen = true; }},
  };
  MessageLog::Get().SetReply([](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    // The timer keeps firing until EndMenu succeeds after the script has seen the menu; only then
    // is it killed.
    if (msg == WM_TIMER && wParam == 7 && seen && EndMenu()) KillTimer(hwnd, 7);
    return false;
  });
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU m = FileMenu();
    c.before(owner);
    Script script([&] {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(WaitForMenus(1));
      c.act(owner);
    });
    EXPECT_EQ(0u, TrackAt(m, TPM_RETURNCMD));
    EXPECT_TRUE(ShownMenuWindows().empty());
    // Undoes the disabled case and brings the owner back to the front, so the next case starts the
    // same way.
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
    Pump();
  }
  // EndMenu fails when no menu is open.
  EXPECT_FALSE(EndMenu());  // nothing open any more
}

TEST_F(Track, NoNotifyTellsTheOwnerNothing) {
  HMENU m = FileMenu();
  Script script([] {
    ASSERT_TRUE(WaitForMenus(1));
    Press(VK_DOWN);
    Press(VK_RETURN);
  });
  // Position 0 is chosen after one Down; TPM_NONOTIFY leaves the log empty.
  EXPECT_EQ(100u, TrackAt(m, TPM_RETURNCMD | TPM_NONOTIFY));
  Pump();
  EXPECT_TRUE(SequenceIs({}));
}

TEST_F(Track, AlignmentFlagsPlaceTheMenuAroundThePointAndKeepItOnTheScreen) {
  struct Case {
    UINT flags;
    POINT at;
    bool right, bottom;  // the point is the menu's right / bottom edge
  };
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  const Case cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, {200, 200}, false, false},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {400, 400}, true, true},
      {TPM_LEFTALIGN, {cx - 5, cy - 5}, true, true},  // flipped to stay on the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    HMENU m = FileMenu();
    RECT shown{};
    {
      Script script([&] {
        ASSERT_TRUE(WaitForMenus(1));
        GetWindowRect(ShownMenuWindows().front(), &shown);
        Press(VK_ESCAPE);
      });
      TrackPopupMenu(m, c.flags, c.at.x, c.at.y, 0, owner, nullptr);
    }
    EXPECT_EQ(c.at.x, c.right ? shown.right : shown.left);
    EXPECT_EQ(c.at.y, c.bottom ? shown.bottom : shown.top);
  }
}

// Converts a system colour into the surface's pixel format, so it can be compared with
// Surface::Pixel.
uint32_t PixelOf(int color) { return bfwin::PixelFromColor(GetSysColor(color)); }

// Whether any pixel of the rectangle has the colour.
bool HasPixel(const bfwin::Surface& s, RECT r, uint32_t pixel) {
  // The rectangle is scanned half-open, so an empty rectangle gives false.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.Pixel(x, y) == pixel) return true;
  return false;
}

TEST_F(Track, AnOpenMenuRendersToAPngInTheClassicStyle) {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 200, "&Deep");
  HMENU m = Keep(CreatePopupMenu());
  // The items are, in order: checked with a shortcut, grey, separator, popup, and plain; the
  // checks below index item[0] to item[4] that way.
  AppendMenu(m, MF_STRING | MF_CHECKED, 100, "ﾁｪｯｸ(&C)\tCtrl+C");
  AppendMenu(m, MF_STRING | MF_GRAYED, 101, "無効(&G)");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "ｻﾌﾞﾒﾆｭｰ(&S)");
  AppendMenu(m, MF_STRING, 102, "選択(&X)");
  const std::string dir = TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/menu-popup.png";
  // Removes any old picture, so that a file from an earlier run cannot pass.
  std::remove(path.c_str());
  HWND shownWindow = nullptr;
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    // Told after the highlight is drawn, so the picture shows it.
    if (msg == WM_MENUSELECT && LOWORD(wParam) == 102) {
      // Up with nothing highlighted wraps to position 4, id 102, so the picture is taken with the
      // last item highlighted.
      shownWindow = ShownMenuWindows().front();
      EXPECT_TRUE(bfwin::WriteWindowPng(shownWindow, path.c_str()));
    }
    return false;
  });
  {
    Script script([] {
      ASSERT_TRUE(WaitForMenus(1));
      Press(VK_UP);
      Press(VK_ESCAPE);
    });
    TrackAt(m);
  }
  ASSERT_NE(nullptr, shownWindow);

  bfwin::KRef<bfwin::Surface> png = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(png);
  RECT item[5];
  // Cleared so that the second showing does not write the picture again.
  MessageLog::Get().SetReply(nullptr);
  // The item rectangles, from the menu shown again at the same place.
  {
    Script measure([&] {
      ASSERT_TRUE(WaitForMenus(1));
      for (UINT i = 0; i < 5; ++i) {
        bfwin::GetMenuItemScreenRect(nullptr, m, i, &item[i]);
        // The menu opens with its top-left at kAt, so subtracting kAt gives positions within the
        // menu window, matching the picture's pixels.
        OffsetRect(&item[i], -kAt.x, -kAt.y);
      }
      Press(VK_ESCAPE);
    });
    TrackAt(m);
  }

  const bfwin::Surface& s = *png.get();
  // The picture holds the frame as well as the items, so it is wider than an item.
  EXPECT_GT(s.Width(), item[0].right - item[0].left);
  // The raised frame: light outside, white inside at the top left.
  EXPECT_EQ(PixelOf(COLOR_3DLIGHT), s.Pixel(0, 0));
  EXPECT_EQ(PixelOf(COLOR_3DHILIGHT), s.Pixel(1, 1));
  EXPECT_EQ(PixelOf(COLOR_3DDKSHADOW), s.Pixel(s.Width() - 1, s.Height() - 1));
  // The highlighted last item is the selection colour with light text.
  EXPECT_EQ(PixelOf(COLOR_HIGHLIGHT), s.Pixel(item[4].left + 1, item[4].top + 1));
  EXPECT_TRUE(HasPixel(s, item[4], PixelOf(COLOR_HIGHLIGHTTEXT)));
  // A check mark in the first item's check column, in the text colour.
  RECT check = item[0];
  // The check column is taken as the check-mark width plus 4 pixels from the item's left edge.
  check.right = check.left + GetSystemMetrics(SM_CXMENUCHECK) + 4;
  EXPECT_TRUE(HasPixel(s, check, PixelOf(COLOR_MENUTEXT)));
  // Grey text is embossed: white and shadow pixels, no black.
  EXPECT_TRUE(HasPixel(s, item[1], PixelOf(COLOR_3DHILIGHT)));
  EXPECT_TRUE(HasPixel(s, item[1], PixelOf(COLOR_3DSHADOW)));
  EXPECT_FALSE(HasPixel(s, item[1], PixelOf(COLOR_MENUTEXT)));
  // The separator is an etched line: shadow over white.
  const int mid = (item[2].top + item[2].bottom) / 2 - 1;
  EXPECT_EQ(PixelOf(COLOR_3DSHADOW), s.Pixel(item[2].left + 5, mid));
  EXPECT_EQ(PixelOf(COLOR_3DHILIGHT), s.Pixel(item[2].left + 5, mid + 1));
  // The submenu arrow at the right end of the popup item.
  RECT arrow = item[3];
  // The arrow is looked for in the same width, taken from the item's right end.
  arrow.left = arrow.right - GetSystemMetrics(SM_CXMENUCHECK) - 4;
  EXPECT_TRUE(HasPixel(s, arrow, PixelOf(COLOR_MENUTEXT)));
}


TEST_F(Track, OwnerDrawnItemsWithTextKeepItForMnemonicsAndReadingAndPopupsGetTheirArrowInTheOwnersColour) {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 200, "&Deep");
  HMENU m = Keep(CreatePopupMenu());
  auto ownerDrawn = [](HMENU menu, UINT id, HMENU submenu, const char* text) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    // MIIM_STRING keeps a real string on an owner-drawn item, unlike AppendMenu below.
    // MIIM_SUBMENU is set only for the popup.
    mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_DATA | (submenu ? MIIM_SUBMENU : 0);
    mii.fType = MFT_OWNERDRAW;
    mii.wID = id;
    mii.hSubMenu = submenu;
    // Each item gets distinct data: 301 gets 0xB0 + 301.
    mii.dwItemData = 0xB0 + id;
    mii.dwTypeData = const_cast<LPSTR>(text);
    // Position -1, taken by position, appends at the end.
    return InsertMenuItem(menu, static_cast<UINT>(-1), TRUE, &mii);
  };
  ASSERT_TRUE(ownerDrawn(m, 301, nullptr, "&Alpha"));
  ASSERT_TRUE(ownerDrawn(m, 302, sub, "&Popup"));
  ASSERT_TRUE(ownerDrawn(m, 303, nullptr, "&Zed"));
  char text[16] = {};
  EXPECT_EQ(4, GetMenuString(m, 303, text, sizeof text, MF_BYCOMMAND));
  EXPECT_STREQ("&Zed", text);
  // The old-style calls give an owner-drawn item no text: its string is its data.
  HMENU plain = Keep(CreatePopupMenu());
  AppendMenu(plain, MF_OWNERDRAW, 5, "&Data");
  // Here the pointer is stored as item data, so the item has no text and its length is 0.
  EXPECT_EQ(0, GetMenuString(plain, 5, nullptr, 0, MF_BYCOMMAND));

  const COLORREF kArrow = RGB(200, 0, 0);
  bool askedForChar = false;
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      mis->itemWidth = 90;
      mis->itemHeight = 22;
      *result = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // The colour left in the DC after the owner draws; the popup's arrow must be drawn in it.
      SetTextColor(dis->hDC, kArrow);
      *result = TRUE;
      return true;
    }
    if (msg == WM_MENUCHAR) askedForChar = true;
    return false;
  });
  RECT popupItem{};
  uint32_t arrowPixels = 0, otherRed = 0;
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    ASSERT_TRUE(bfwin::GetMenuItemScreenRect(nullptr, m, 1, &popupItem));
    HWND shown = ShownMenuWindows().front();
    RECT wr;
    GetWindowRect(shown, &wr);
    const uint32_t red = bfwin::PixelFromColor(kArrow);
    // The arrow at the right end of the popup item, nothing of it elsewhere.
    WaitUntil([&] {
      bfwin::KRef<bfwin::Surface> surface = bfwin::GetWindowSurface(shown);
      const bfwin::Surface& s = *surface.get();
      arrowPixels = otherRed = 0;
      for (int y = popupItem.top; y < popupItem.bottom; ++y)
        for (int x = popupItem.left; x < popupItem.right; ++x) {
          if (s.Pixel(x - wr.left, y - wr.top) != red) continue;
          // Red within the check-mark width plus 4 pixels from the item's right edge counts as
          // arrow; any other red is counted apart.
          if (x >= popupItem.right - GetSystemMetrics(SM_CXMENUCHECK) - 4)
            ++arrowPixels;
          else
            ++otherRed;
        }
      return arrowPixels > 0;
    });
    // 'Z' matches the kept "&Zed" text, so 303 is chosen without asking the owner.
    Press('Z');
  });
  EXPECT_EQ(303u, TrackAt(m, TPM_RETURNCMD));
  EXPECT_FALSE(askedForChar);
  EXPECT_GT(arrowPixels, 0u);
  EXPECT_EQ(0u, otherRed);
}

}  // namespace
