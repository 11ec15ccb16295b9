// Tray icons without a desktop to show them, and the mouse messages a tray
// icon's owner gets from presses and releases.
#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "win/sysmetrics.h"
#include "win/user.h"
#include "tray_private.h"

namespace {

NOTIFYICONDATA IconData(UINT flags) {
  NOTIFYICONDATA nid{};
  nid.cbSize = 488;  // Windows' own record size, as callers give it
  nid.hWnd = reinterpret_cast<HWND>(0x1234);
  nid.uID = 1;
  nid.uFlags = flags;
  nid.uCallbackMessage = WM_APP + 1;
  strcpy(nid.szTip, "Left Click \xE2\x86\x92 Restore");
  return nid;
}

TEST(TrayTest, AddingFailsWithoutADesktopThatCanShowIt) {
  struct Case {
    const char* display;
    const char* headless;
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {":198", "1"},   // asked to stay headless, whatever the display
      {":199", nullptr},  // no server there
  };
  for (const Case& c : cases) {
    bftest::ScopedEnv env;
    if (c.display) env.Set("DISPLAY", c.display); else env.Unset("DISPLAY");
    if (c.headless) env.Set("BF_HEADLESS", c.headless); else env.Unset("BF_HEADLESS");
    NOTIFYICONDATA nid = IconData(NIF_MESSAGE | NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid)) << (c.display ? c.display : "(none)");
    // Nothing was added, so there is nothing to change or take away.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
  }
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
}

TEST(TrayTest, PressesAndReleasesBecomeTheOwnersMouseMessages) {
  const DWORD twice = GetDoubleClickTime();
  const int near = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  struct Step {
    int button;
    bool press;
    DWORD time;
    int x;
    UINT expected;
  };
  const Step steps[] = {
      {1, true, 1000, 50, WM_LBUTTONDOWN},
      {1, false, 1010, 50, WM_LBUTTONUP},
      {1, true, 1000 + twice, 50 + near, WM_LBUTTONDBLCLK},
      {1, false, 1000 + twice, 50, WM_LBUTTONUP},
      {1, true, 1000 + twice + 10, 50, WM_LBUTTONDOWN},  // a third press starts over
      {1, false, 5000, 50, WM_LBUTTONUP},
      {1, true, 5000 + twice + 1, 50, WM_LBUTTONDOWN},  // too late
      {1, true, 6000 + 2 * twice + 2, 50, WM_LBUTTONDOWN},
      {1, true, 6000 + 2 * twice + 3, 51 + near, WM_LBUTTONDOWN},  // too far
      {3, true, 6000 + 2 * twice + 4, 51 + near, WM_RBUTTONDOWN},  // another button
      {3, false, 6000 + 2 * twice + 5, 51 + near, WM_RBUTTONUP},
      {3, true, 6000 + 2 * twice + 6, 51 + near, WM_RBUTTONDBLCLK},
      {3, false, 6000 + 2 * twice + 7, 51 + near, WM_RBUTTONUP},
      {2, true, 9000, 50, 0},  // the middle button and the wheel say nothing
      {4, true, 9001, 50, 0},
      {2, false, 9002, 50, 0},
  };
  bfwin::TrayClicks clicks;
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(s.expected, clicks.Message(s.button, s.press, s.time, s.x, 20)) << "step " << i;
  }
}

}  // namespace
