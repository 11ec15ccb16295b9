// Tray icons on a real X display: a private Xvfb server, a stand-in tray
// written here (it owns the tray selection and embeds what asks to dock),
// and clicks from xdotool as a user's would arrive.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <shellapi.h>
#include <wingdi.h>
#include <windows.h>

#include "TestSupport.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"
#include "win/user.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const auto kPatience = std::chrono::seconds(60);
const UINT kTrayMessage = WM_APP + 25;
const int kTrayX = 100, kTrayY = 100, kIconSide = 24;

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

std::vector<std::pair<WPARAM, LPARAM>> g_notes;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTrayMessage) g_notes.emplace_back(wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A 16x16 icon, all red.
HICON RedIcon() {
  std::vector<DWORD> color(16 * 16, 0xFF0000);
  std::vector<BYTE> mask(2 * 16, 0);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = CreateBitmap(16, 16, 1, 32, color.data());
  ii.hbmMask = CreateBitmap(16, 16, 1, 1, mask.data());
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return icon;
}

class TrayIconTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(bftest::NeedTool("Xvfb"));
    std::string name;
    ASSERT_TRUE(bftest::StartXvfb("640x480x24", &m_xvfb, &name));
    for (const char* variable : {"DISPLAY", "BF_HEADLESS"}) {
      const char* value = getenv(variable);
      m_env.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("BF_HEADLESS");

    m_dpy = XOpenDisplay(name.c_str());
    ASSERT_NE(m_dpy, nullptr);
    XSetWindowAttributes a{};
    a.background_pixel = 0x0000FF;  // blue shows where the icon is transparent
    m_tray = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), kTrayX, kTrayY, 64, 64, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel, &a);
    XSelectInput(m_dpy, m_tray, SubstructureNotifyMask);
    XMapWindow(m_dpy, m_tray);
    XSetSelectionOwner(m_dpy, XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_S0", False), m_tray, CurrentTime);
    XSync(m_dpy, False);

    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "TrayIconTestOwner";
    RegisterClass(&wc);
    m_owner = CreateWindowEx(0, "TrayIconTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(m_owner, nullptr);
    g_notes.clear();
  }

  void TearDown() override {
    if (m_owner) DestroyWindow(m_owner);
    if (m_dpy) XCloseDisplay(m_dpy);
    if (m_xvfb > 0) {
      kill(m_xvfb, SIGTERM);
      waitpid(m_xvfb, nullptr, 0);
    }
    for (auto& [name, value] : m_env) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

  NOTIFYICONDATA IconData(HICON icon, const char* tip) {
    NOTIFYICONDATA nid{};
    nid.cbSize = 488;
    nid.hWnd = m_owner;
    nid.uID = 7;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = icon;
    strcpy(nid.szTip, tip);
    return nid;
  }

  // Handles this thread's messages and the stand-in tray's events until
  // `done` or the patience runs out.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      while (XPending(m_dpy)) {
        XEvent e;
        XNextEvent(m_dpy, &e);
        if (e.type == ClientMessage && e.xclient.message_type == XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_OPCODE", False) &&
            e.xclient.data.l[1] == 0)
          m_docked.push_back(static_cast<Window>(e.xclient.data.l[2]));
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Embeds the icon that asked to dock at the tray's top left, at the
  // tray's size for icons, as a tray does.
  Window AcceptDock() {
    if (!PumpUntil([&] { return !m_docked.empty(); })) return 0;
    const Window icon = m_docked.back();
    XReparentWindow(m_dpy, icon, m_tray, 0, 0);
    XResizeWindow(m_dpy, icon, kIconSide, kIconSide);
    XMapWindow(m_dpy, icon);
    XSync(m_dpy, False);
    return icon;
  }

  // xdotool's actions, one after the other as given.
  void Xdotool(const std::vector<std::string>& actions) {
    std::vector<std::string> args = {"xdotool"};
    args.insert(args.end(), actions.begin(), actions.end());
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0) << "xdotool is missing: run scripts/install-deps.sh";
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
  }

  // One client's motion and press reach the server in order: the press
  // lands where the pointer went.
  void Click(int button) {
    Xdotool({"mousemove", std::to_string(kTrayX + kIconSide / 2), std::to_string(kTrayY + kIconSide / 2), "click",
             std::to_string(button)});
  }

  // A window shown over everything without the window manager: the tip.
  Window ShownTip() {
    Window root, parent, *children = nullptr, tip = 0;
    unsigned count = 0;
    XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(m_dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
        tip = children[i];
    }
    if (children) XFree(children);
    return tip;
  }

  unsigned long PixelAt(Window w, int x, int y) {
    XImage* image = XGetImage(m_dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  std::string Property(Window w, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(m_dpy, w, XInternAtom(m_dpy, name, False), 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      value.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
      XFree(data);
    }
    return value;
  }

  unsigned TrayChildren() {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(m_dpy, m_tray, &root, &parent, &children, &count);
    if (children) XFree(children);
    return count;
  }

  pid_t m_xvfb = -1;
  std::vector<std::pair<const char*, std::optional<std::string>>> m_env;
  Display* m_dpy = nullptr;
  Window m_tray = 0;
  std::vector<Window> m_docked;
  HWND m_owner = nullptr;
};

TEST_F(TrayIconTest, AnIconDocksShowsItsPictureAndTipAndPostsItsClicksToTheOwner) {
  HICON red = RedIcon();
  NOTIFYICONDATA nid = IconData(red, "Left Click \xE2\x86\x92 Restore");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  DestroyIcon(red);  // the tray keeps a copy of its own
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid)) << "the same window and id are there already";
  const Window icon = AcceptDock();
  ASSERT_NE(icon, 0u) << "no dock request reached the tray";

  const std::string info = Property(icon, "_XEMBED_INFO");
  ASSERT_EQ(2 * sizeof(long), info.size());
  EXPECT_EQ(1, reinterpret_cast<const long*>(info.data())[1] & 1) << "the tray is asked to show it";
  EXPECT_EQ(nid.szTip, Property(icon, "_NET_WM_NAME"));

  // The picture is centred in the room the tray gives, the tray around it.
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(icon, kIconSide / 2, kIconSide / 2) == 0xFF0000; }))
      << "the icon was never drawn";
  EXPECT_EQ(0x0000FFu, PixelAt(icon, 1, 1));

  ASSERT_NO_FATAL_FAILURE(Click(1));
  ASSERT_TRUE(PumpUntil([] { return g_notes.size() >= 2; })) << "the left click never reached the owner";
  ASSERT_NO_FATAL_FAILURE(Click(3));
  ASSERT_TRUE(PumpUntil([] { return g_notes.size() >= 4; })) << "the right click never reached the owner";
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {
      {7, WM_LBUTTONDOWN}, {7, WM_LBUTTONUP}, {7, WM_RBUTTONDOWN}, {7, WM_RBUTTONUP}};
  EXPECT_EQ(expected, g_notes);

  // The tip shows once the pointer rests on the icon, and goes with it.
  ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "400", "400"}));
  ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", std::to_string(kTrayX + 2), std::to_string(kTrayY + 2)}));
  Window tip = 0;
  EXPECT_TRUE(PumpUntil([&] { return (tip = ShownTip()) != 0; })) << "no tip";
  // Framed in black, on the colour of tips.
  const COLORREF back = GetSysColor(COLOR_INFOBK);
  const unsigned long backPixel = GetRValue(back) << 16 | GetGValue(back) << 8 | GetBValue(back);
  EXPECT_TRUE(PumpUntil([&] { return !tip || (PixelAt(tip, 0, 0) == 0 && PixelAt(tip, 2, 2) == backPixel); }))
      << "the tip was never drawn";
  ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "400", "400"}));
  EXPECT_TRUE(PumpUntil([&] { return ShownTip() == 0; })) << "the tip stayed";

  strcpy(nid.szTip, "確認中...");
  nid.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_EQ("確認中...", Property(icon, "_NET_WM_NAME"));

  ASSERT_EQ(1u, TrayChildren());
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  XSync(m_dpy, False);
  EXPECT_EQ(0u, TrayChildren()) << "the icon's window is gone from the tray";
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
}

// A plain XEmbed tray (trayer's kind) gives an icon the tray's height and
// the width the icon's size hints ask for at least, 1 pixel when they ask
// for nothing, and sizes it again when they change. The icon comes out a
// square of the tray's height, its picture in the middle.
TEST_F(TrayIconTest, APlainXembedTrayGivesTheIconASquareOfItsHeight) {
  const int kTrayHeight = 30;
  // The tray decides every size: the icon's own requests only reach it.
  XSelectInput(m_dpy, m_tray, SubstructureNotifyMask | SubstructureRedirectMask);
  HICON red = RedIcon();
  NOTIFYICONDATA nid = IconData(red, "BrineFarrow");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  DestroyIcon(red);
  ASSERT_TRUE(PumpUntil([&] { return !m_docked.empty(); })) << "no dock request reached the tray";
  const Window icon = m_docked.back();
  auto hintedWidth = [&] {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(m_dpy, icon, &hints, &supplied) || !(hints.flags & PMinSize)) return 1;
    return std::max(1, hints.min_width);
  };
  auto place = [&] {
    XResizeWindow(m_dpy, icon, static_cast<unsigned>(hintedWidth()), kTrayHeight);
    XSync(m_dpy, False);
  };
  XReparentWindow(m_dpy, icon, m_tray, 0, 0);
  place();
  XMapWindow(m_dpy, icon);
  XSync(m_dpy, False);
  auto size = [&] {
    XWindowAttributes a{};
    XGetWindowAttributes(m_dpy, icon, &a);
    return std::make_pair(a.width, a.height);
  };
  EXPECT_TRUE(PumpUntil([&] {
    // As the tray follows a change of the hints.
    if (hintedWidth() != size().first) place();
    return size() == std::make_pair(kTrayHeight, kTrayHeight);
  })) << "the icon stayed " << size().first << "x" << size().second;
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(icon, kTrayHeight / 2, kTrayHeight / 2) == 0xFF0000; }))
      << "the picture is not in the middle";
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
}

TEST_F(TrayIconTest, ALostDisplayTakesTheIconsButNotTheProgram) {
  NOTIFYICONDATA nid = IconData(nullptr, "結合中...");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  ASSERT_NE(AcceptDock(), 0u);
  XCloseDisplay(m_dpy);
  m_dpy = nullptr;
  kill(m_xvfb, SIGKILL);
  waitpid(m_xvfb, nullptr, 0);
  m_xvfb = -1;
  // The tray notices at once or at the next call; either way the icon is gone.
  Shell_NotifyIcon(NIM_MODIFY, &nid);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
}

TEST_F(TrayIconTest, AddingFailsWhenNoTrayOwnsTheSelection) {
  XSetSelectionOwner(m_dpy, XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_S0", False), None, CurrentTime);
  XSync(m_dpy, False);
  NOTIFYICONDATA nid = IconData(nullptr, "結合中...");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
}

}  // namespace
