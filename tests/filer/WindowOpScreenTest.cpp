// The window operations and the tool panel on a real X display with a window
// manager: two other programs' windows minimised, restored and closed through
// the main window's commands and the panel's, the picking dialog, and the
// panel shown in the tray, dragged and made translucent by the desktop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "WindowOpDlg.h"
#include "XDisplayTestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/present.h"
#include "win/user_input.h"
#include "MainFilerDlgAccess.h"

namespace {

using xdisplay::Spawn;

std::string Output(const std::string& command) { return xdisplay::Output(command + " 2>/dev/null"); }

// The X window of the program whose title is given; empty while none shows.
std::string XWindowNamed(const std::string& title) {
  std::string id = Output("xdotool search --name '^" + title + "$'");
  return id.substr(0, id.find('\n'));
}

// "Normal", "Iconic" or empty, as the window manager records the window.
std::string WmState(const std::string& xid) {
  const std::string out = Output("xprop -id " + xid + " WM_STATE");
  const size_t at = out.find("window state: ");
  if (at == std::string::npos) return {};
  const std::string rest = out.substr(at + 14);
  return rest.substr(0, rest.find('\n'));
}

// A point of the window's face that no control covers, in client coordinates.
bool FreePoint(HWND hwnd, POINT* pt) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  for (int y = client.top + 1; y < client.bottom - 1; y++)
    for (int x = client.left + 1; x < client.right - 1; x++) {
      bool covered = false;
      for (HWND c = ::GetWindow(hwnd, GW_CHILD); c != NULL && !covered; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        RECT r;
        ::GetWindowRect(c, &r);
        POINT s = {x, y};
        ::ClientToScreen(hwnd, &s);
        covered = ::PtInRect(&r, s) != FALSE;
      }
      if (!covered) {
        *pt = {x, y};
        return true;
      }
    }
  return false;
}

BOOL AcceptTrayIcon(DWORD, PNOTIFYICONDATA) { return TRUE; }

class WindowOpScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox", "xmessage", "xdotool", "xprop"}) ASSERT_TRUE(bftest::NeedTool(tool));
    std::string name;
    ASSERT_TRUE(xdisplay::StartXvfb(&m_xvfb, &name));
    setenv("DISPLAY", name.c_str(), 1);
    if (const char* h = getenv("BF_HEADLESS")) m_headless = h, m_hadHeadless = true;
    unsetenv("BF_HEADLESS");
    m_wm = Spawn({"openbox", "--sm-disable"});
    ASSERT_GT(m_wm, 0);
    ASSERT_TRUE(bftest::WaitUntil(
        [] { return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }, 30000))
        << "openbox never took the display";
    // Two other programs' windows.
    for (const char* title : {"Alpha window", "Beta window"}) {
      m_clients.push_back(Spawn({"xmessage", "-title", title, "-geometry", m_clients.empty() ? "+60+400" : "+400+400",
                                 std::string(title) + " of another program"}));
      ASSERT_GT(m_clients.back(), 0);
      const auto managed = [&] { return WmState(XWindowNamed(title)) == "Normal"; };
      // Now and then openbox, just started, leaves a window that maps at that moment
      // unmanaged; shown again, it is managed.
      if (!bftest::WaitUntil(managed, 10000) && !XWindowNamed(title).empty()) {
        Output("xdotool windowunmap --sync " + XWindowNamed(title));
        Output("xdotool windowmap --sync " + XWindowNamed(title));
      }
      ASSERT_TRUE(bftest::WaitUntil(managed, 20000))
          << title << " [" << Output("xprop -id " + XWindowNamed(title)) << "] wm alive " << (waitpid(m_wm, nullptr, WNOHANG) == 0);
    }
    // Alpha shows a picture of its own (4 x 4, red and white squares); Beta none.
    std::string icon = "4,4";
    for (int i = 0; i < 16; i++) icon += (i / 4 + i % 4) % 2 ? ",0xffffffff" : ",0xffdd1111";
    Output("xprop -id " + XWindowNamed("Alpha window") + " -f _NET_WM_ICON 32c -set _NET_WM_ICON '" + icon + "'");
    ASSERT_TRUE(bfwin::StartPresenter());

    m_settingsScope.emplace(m_dir, "");
    g_bInTray = 0;
  }

  void TearDown() override {
    bfwin::StopPresenter();
    m_settingsScope.reset();
    g_bInTray = 0;
    for (pid_t pid : m_clients)
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    for (pid_t pid : {m_wm, m_xvfb})
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    if (m_hadHeadless) setenv("BF_HEADLESS", m_headless.c_str(), 1);
  }

  // The main window shown on the display; `shown` runs in it.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    filertest::RunMainWindow(m_script, shown, [](CMainFilerDlg& dlg) { Inside(dlg).m_tray.m_pfnNotifyIcon = &AcceptTrayIcon; });
  }

  // Both test programs in the given state, as the window manager has them.
  bool BothAre(const char* state) {
    return bftest::WaitUntil(
        [&] { return WmState(XWindowNamed("Alpha window")) == state && WmState(XWindowNamed("Beta window")) == state; },
        20000);
  }

  // Whether the test program ended by itself (its close request answered),
  // not by a signal.
  bool EndedByItself(pid_t pid) {
    int status = 0;
    if (!bftest::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000)) return false;
    return WIFEXITED(status);
  }

  bftest::TempDir m_dir;
  bftest::Script m_script;
  std::optional<filertest::ProgramSettingsScope> m_settingsScope;
  pid_t m_xvfb = -1, m_wm = -1;
  std::vector<pid_t> m_clients;
  std::string m_headless;
  bool m_hadHeadless = false;
};

TEST_F(WindowOpScreenTest, OtherProgramsWindowsAreMinimisedRestoredAndClosedAndThePanelIsDragged) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // All at once from the main window's menu.
    ::SendMessage(hwnd, WM_COMMAND, ID_WINDOWS_MINIMIZEALL, 0);
    EXPECT_TRUE(BothAre("Iconic")) << "minimise all";
    EXPECT_FALSE(::IsIconic(hwnd)) << "the program's own window stays";
    ::SendMessage(hwnd, WM_COMMAND, ID_WINDOWS_RESTOREALL, 0);
    EXPECT_TRUE(BothAre("Normal")) << "restore all";

    // The tray: the panel at the top right, translucent where the desktop
    // can show it.
    ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
    HWND panel = Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(panel) && ::IsWindowVisible(panel));
    RECT before;
    ::GetWindowRect(panel, &before);
    EXPECT_EQ(before.right, ::GetSystemMetrics(SM_CXSCREEN)) << "the panel is cut at the screen's edge";
    bftest::Pump();
    EXPECT_TRUE(bftest::WritePng(panel, std::string(TEST_OUTPUT_DIR) + "/tool-panel-screen.png"));

    // Dragged by its face: the panel and its window on the desktop follow the pointer.
    POINT grab;
    ASSERT_TRUE(FreePoint(panel, &grab));
    POINT at = grab;
    ::ClientToScreen(panel, &at);
    Output("xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y));
    bftest::WaitUntil([] { return false; }, 300);
    std::string xpanel = Output("xdotool getmouselocation --shell");
    xpanel = xpanel.substr(xpanel.find("WINDOW=") + 7);
    xpanel = xpanel.substr(0, xpanel.find('\n'));
    {
      // Whole on the desktop's screen, its right edge at the screen's.
      const std::string g = Output("xdotool getwindowgeometry --shell " + xpanel);
      int x = -1, w = -1;
      std::sscanf(g.c_str() + g.find("X="), "X=%d", &x);
      std::sscanf(g.c_str() + g.find("WIDTH="), "WIDTH=%d", &w);
      EXPECT_EQ(x + w, ::GetSystemMetrics(SM_CXSCREEN)) << g;
    }
    const std::string opacity = Output("xprop -id " + xpanel + " _NET_WM_WINDOW_OPACITY");
    const size_t eq = opacity.find("= ");
    ASSERT_NE(eq, std::string::npos) << "the desktop was given no opacity: " << opacity;
    const double alpha = std::strtod(opacity.c_str() + eq + 2, nullptr) / 4294967295.0;
    EXPECT_NEAR(alpha, 0.5, 0.02);
    // Dragged as a hand drags it, through the entry points the desktop's
    // pointer uses: the panel follows in steps, then the desktop shows it there.
    bfwin::InjectMouseButton(VK_LBUTTON, true, at.x, at.y);
    RECT after = before;
    const int kSteps = 10, kDx = -30, kDy = 20;
    for (int step = 1; step <= kSteps; step++) {
      bfwin::InjectMouseMove(at.x + kDx * step, at.y + kDy * step);
      bftest::WaitUntil(
          [&] {
            ::GetWindowRect(panel, &after);
            return after.left == before.left + kDx * step && after.top == before.top + kDy * step;
          },
          3000);
    }
    bfwin::InjectMouseButton(VK_LBUTTON, false, at.x + kDx * kSteps, at.y + kDy * kSteps);
    bftest::WaitUntil([&] { return !Inside(dlg).m_tray.m_toolPanel.m_bDragging; }, 3000);
    ::GetWindowRect(panel, &after);
    EXPECT_EQ(after.left, before.left + kDx * kSteps);
    EXPECT_EQ(after.top, before.top + kDy * kSteps);
    EXPECT_FALSE(Inside(dlg).m_tray.m_toolPanel.m_bDragging);
    EXPECT_TRUE(bftest::WaitUntil(
        [&] {
          const std::string g = Output("xdotool getwindowgeometry --shell " + xpanel);
          return g.find("X=" + std::to_string(after.left) + "\n") != std::string::npos &&
                 g.find("Y=" + std::to_string(after.top) + "\n") != std::string::npos;
        },
        10000))
        << "the desktop shows the panel where it was dragged";

    // The panel's window button: its menu opens to the left of the button on
    // the right half of the screen, and "minimise all" chosen there runs in
    // the main window.
    HWND button = ::GetDlgItem(panel, IDC_PANEL_WINDOWS);
    RECT buttonRect;
    ::GetWindowRect(button, &buttonRect);
    ASSERT_GT((buttonRect.left + buttonRect.right) / 2, ::GetSystemMetrics(SM_CXMAXIMIZED) / 2);
    RECT menuRect = {};
    std::atomic<bool> chosen{false};
    std::thread chooser([&] {
      HWND menu = bftest::WaitForWindow(bftest::WindowQuery("", "#32768"), 10000);
      if (menu != NULL) {
        ::GetWindowRect(menu, &menuRect);
        bftest::WritePng(menu, std::string(TEST_OUTPUT_DIR) + "/tool-panel-window-menu.png");
        bfwin::InjectKey('M', true);
        bfwin::InjectKey('M', false);
      }
      chosen = true;
    });
    const int cx = (buttonRect.left + buttonRect.right) / 2, cy = (buttonRect.top + buttonRect.bottom) / 2;
    bfwin::InjectMouseButton(VK_LBUTTON, true, cx, cy);
    bfwin::InjectMouseButton(VK_LBUTTON, false, cx, cy);
    bftest::WaitUntil([&] { return chosen.load(); }, 15000);
    chooser.join();
    EXPECT_EQ(menuRect.right, buttonRect.left) << "the menu ends at the button's left edge";
    EXPECT_EQ(menuRect.top, buttonRect.top);
    EXPECT_TRUE(BothAre("Iconic")) << "minimise all from the panel's menu";
    ::SendMessage(panel, WM_COMMAND, ID_WINDOWS_RESTOREALL, 0);
    EXPECT_TRUE(BothAre("Normal")) << "restore all from the panel";

    // Picked in the list: Alpha closed, Beta left alone.
    m_script.OnDialog(bftest::Target::Dialog(IDD_WINDOWOP), [&](HWND list) {
      HWND box = ::GetDlgItem(list, IDC_WINDOWOP_LIST);
      EXPECT_EQ(::SendMessage(box, LB_GETCOUNT, 0, 0), 2);
      EXPECT_EQ(Inside(dlg).m_tray.m_bToolDialogOpen, 1) << "the tray icon's clicks wait for the list";
      bftest::Pump();
      EXPECT_TRUE(bftest::WritePng(list, std::string(TEST_OUTPUT_DIR) + "/window-operations-screen.png"));
      for (int i = 0; i < static_cast<int>(::SendMessage(box, LB_GETCOUNT, 0, 0)); i++) {
        char row[256] = {};
        ::SendMessage(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
        if (std::string(row).find("Beta") != std::string::npos) ::SendMessage(box, LB_SETSEL, FALSE, i);
      }
      bftest::Click(list, IDOK);
    });
    ::SendMessage(panel, WM_COMMAND, ID_WINDOWS_CLOSESELECTED, 0);
    EXPECT_TRUE(EndedByItself(m_clients[0])) << "Alpha answered its close request";
    EXPECT_EQ(Inside(dlg).m_tray.m_bToolDialogOpen, 0);
    EXPECT_EQ(WmState(XWindowNamed("Beta window")), "Normal");
    EXPECT_EQ(waitpid(m_clients[1], nullptr, WNOHANG), 0) << "Beta was not picked";

    // Close all from the main menu: Beta too.
    ::SendMessage(hwnd, WM_COMMAND, ID_WINDOWS_CLOSEALL, 0);
    EXPECT_TRUE(EndedByItself(m_clients[1])) << "Beta answered its close request";

    // Back from the tray: the panel goes.
    ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    EXPECT_FALSE(::IsWindow(panel));
  });
}

}  // namespace
