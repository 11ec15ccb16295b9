// What a window's default handling does for its menu: Alt enters the bar
// only when used alone, WM_CANCELMODE closes the window's own open menu and
// no other, and the menu goes with the window.

#include <atomic>

#include "MenuScript.h"
#include "menutest_resource.h"
#include "win/user_input.h"

using namespace usertest;
using namespace menutest;

namespace {

class MenuOwner : public UserTest {};

struct AltCase {
  const char* name;
  std::vector<std::pair<int, bool>> keys;  // key, pressed
  int barLoops;
};

TEST_F(MenuOwner, AltEntersTheBarOnlyWhenPressedAndReleasedAlone) {
  const AltCase cases[] = {
      {"Alt alone", {{VK_MENU, true}, {VK_MENU, false}}, 1},
      {"Alt held until it repeats", {{VK_MENU, true}, {VK_MENU, true}, {VK_MENU, false}}, 1},
      {"Alt with a letter the window takes as a mnemonic",
       {{VK_MENU, true}, {'S', true}, {'S', false}, {VK_MENU, false}},
       0},
      {"Alt with Shift", {{VK_MENU, true}, {VK_SHIFT, true}, {VK_SHIFT, false}, {VK_MENU, false}}, 0},
      {"Alt alone after a mnemonic",
       {{VK_MENU, true}, {'S', true}, {'S', false}, {VK_MENU, false}, {VK_MENU, true}, {VK_MENU, false}},
       1},
  };
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_BAR));
  HWND owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0, "LogWnd",
                            reinterpret_cast<UINT_PTR>(bar));
  Pump();
  int loops = 0;
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg == WM_SYSCHAR) {
      // Taken, as a dialog takes Alt+letter for its controls.
      *result = 0;
      return true;
    }
    if (msg == WM_ENTERMENULOOP) {
      ++loops;
      EndMenu();
    }
    return false;
  });
  for (const AltCase& c : cases) {
    SCOPED_TRACE(c.name);
    loops = 0;
    for (auto [vk, down] : c.keys) bfwin::InjectKey(vk, down);
    Pump();
    EXPECT_EQ(c.barLoops, loops);
  }
  EXPECT_EQ(owner, GetFocus());
}

TEST_F(MenuOwner, CancelModeToAnotherWindowLeavesTheMenuOpen) {
  HWND owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HWND other = CreateLogged("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 200);
  SetForegroundWindow(owner);
  Pump();
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 100, "&Open");
  std::atomic<HMENU> stillShown{nullptr};
  Script script([&] {
    ASSERT_TRUE(WaitForMenus(1));
    SendMessage(other, WM_CANCELMODE, 0, 0);
    std::vector<HWND> shown = ShownMenuWindows();
    if (!shown.empty()) stillShown = MenuShownBy(shown.front());
    Press(VK_ESCAPE);
  });
  EXPECT_EQ(0, TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr));
  EXPECT_EQ(menu, stillShown.load());
  DestroyMenu(menu);
}

struct DestroyCase {
  const char* name;
  bool swappedOut;  // SetMenu(NULL) before the window goes
  bool menuLives;
};

TEST_F(MenuOwner, DestroyWindowDestroysTheMenuItStillHolds) {
  const DestroyCase cases[] = {
      {"the window's menu", false, false},
      {"a menu taken off the window first", true, true},
  };
  for (const DestroyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_BAR));
    HMENU file = GetSubMenu(bar, 0);
    HWND top = CreateLogged("top", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300, nullptr, 0, "LogWnd",
                            reinterpret_cast<UINT_PTR>(bar));
    ASSERT_EQ(bar, GetMenu(top));
    if (c.swappedOut) {
      ASSERT_TRUE(SetMenu(top, nullptr));
    }
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(c.menuLives, IsMenu(bar) != FALSE);
    EXPECT_EQ(c.menuLives, IsMenu(file) != FALSE);  // its popups with it
    // An owner that destroys the menu again afterwards (as a menu object's
    // destructor does) is told the handle is bad, and nothing else happens.
    SetLastError(0);
    EXPECT_EQ(c.menuLives, DestroyMenu(bar) != FALSE);
    if (!c.menuLives) {
      EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
    }
  }
}

}  // namespace
