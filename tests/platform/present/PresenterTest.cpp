// The presenter on a real X display: a private Xvfb server, input from
// xdotool as a user's would arrive, and a screenshot of the server compared
// with the layer's own picture of the same window.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SlowClipboardOwner.h"
#include "StandInClipboardManager.h"
#include "TestSupport.h"
#include "win/clipboard.h"
#include "win/desktopfiles.h"
#include "win/dragdrop.h"
#include "win/system.h"
#include "win/ctl_button.h"
#include "win/ctl_edit.h"
#include "win/dialog_hooks.h"
#include "win/menu.h"
#include "win/present.h"
#include "win/process.h"
#include "win/restemplate.h"
#include "win/user_surface.h"
#include "win/sysmetrics.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const auto kPatience = std::chrono::seconds(60);

std::string FindProgram(const char* name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int g_clicks = 0;

INT_PTR CALLBACK CountingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == BN_CLICKED) {
    ++g_clicks;
    return TRUE;
  }
  return FALSE;
}

// A screenshot as xwd writes it (ZPixmap, 24 or 32 bits a pixel), pixels as
// 0x00RRGGBB.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool ReadXwd(const std::string& path, Screenshot* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto field = [&](int i) {
    const unsigned char* p = data.data() + 4 * i;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (data.size() < 100) return false;
  const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
  const uint32_t byteOrder = field(7), bpp = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), ncolors = field(19);
  if (format != 2 || (bpp != 32 && bpp != 24)) return false;
  const size_t start = headerSize + static_cast<size_t>(ncolors) * 12;
  if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
  auto channel = [](uint32_t v, uint32_t mask) {
    if (!mask) return 0u;
    while (!(mask & 1)) {
      mask >>= 1;
      v >>= 1;
    }
    return v & mask;
  };
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.resize(static_cast<size_t>(width) * height);
  const int bytes = static_cast<int>(bpp / 8);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = data.data() + start + static_cast<size_t>(y) * bytesPerLine + x * bytes;
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * (byteOrder == 0 ? i : bytes - 1 - i));
      out->pixels[static_cast<size_t>(y) * width + x] =
          channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask);
    }
  return true;
}

// A window class of the test's with the dialog face.
void RegisterFacedClass(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// A screenshot pixel (0x00RRGGBB) as a COLORREF.
uint32_t Rgb(uint32_t pixel) { return (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF); }

// The Mesa driver that SDL's GL framebuffer brings in holds allocations from
// its globals for the life of the process; unloaded when the window goes, it
// would leave them unreachable to the leak check: it is kept loaded.
void KeepGlDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        const std::string tail = "_dri.so";
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

class PresenterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(bftest::NeedTool("Xvfb"));
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is missing: run scripts/install-deps.sh";
    ASSERT_FALSE(FindProgram("xwd").empty()) << "xwd (x11-apps) is missing: run scripts/install-deps.sh";
    ASSERT_FALSE(FindProgram("xclip").empty()) << "xclip is missing: run scripts/install-deps.sh";
    std::string name;
    ASSERT_TRUE(bftest::StartXvfb("1280x1024x24", &m_xvfb, &name));
    if (const char* h = getenv("BF_HEADLESS")) m_headless = h, m_hadHeadless = true;
    unsetenv("BF_HEADLESS");
    setenv("DISPLAY", name.c_str(), 1);
    ASSERT_TRUE(bfwin::StartPresenter());
  }

  void TearDown() override {
    KeepGlDriversLoaded();
    if (m_dialog) DestroyWindow(m_dialog);
    bfwin::StopPresenter();
    if (m_hadHeadless) setenv("BF_HEADLESS", m_headless.c_str(), 1);
    if (m_wm > 0) {
      kill(m_wm, SIGTERM);
      waitpid(m_wm, nullptr, 0);
    }
    if (m_xvfb > 0) {
      kill(m_xvfb, SIGTERM);
      waitpid(m_xvfb, nullptr, 0);
    }
  }

  // Handles this thread's messages (the dialog's keyboard handling
  // included) until `done` or the patience runs out.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_dialog && IsDialogMessage(m_dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void PumpFor(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return Clock::now() >= until; });
  }

  // Runs a desktop tool while this thread keeps answering its windows.
  void Run(const std::vector<std::string>& args) {
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0) << args[0];
    int status = 0;
    bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " " << args[1] << " failed";
  }

  // Runs a desktop tool while this thread keeps answering its windows; its
  // exit status, and its output in *out when asked.
  int RunStatus(const std::string& command, std::string* out = nullptr) {
    bftest::TempDir dir;
    const std::string file = dir.PosixPath("out.txt");
    pid_t pid = Spawn({"sh", "-c", command + " > " + file});
    int status = 0;
    if (pid <= 0) return -1;
    if (!PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    if (out) *out = bftest::ReadFileBytes(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Whether the desktop comes to show a window named `name`. xdotool gives up
  // on a window that goes while it looks through them, so it is asked again.
  bool DesktopShows(const std::string& name) {
    return PumpUntil([&] { return RunStatus("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null") == 0; });
  }

  // Where the desktop shows the window named `name` ("X,Y"), empty when it
  // shows none.
  std::string DesktopPosition(const std::string& name) {
    std::string out;
    if (RunStatus("xdotool search --onlyvisible --name '^" + name + "$' getwindowgeometry", &out) != 0) return {};
    const size_t at = out.find("Position: ");
    return at == std::string::npos ? std::string() : out.substr(at + 10, out.find(' ', at + 10) - at - 10);
  }

  void ClickAt(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    Run({"xdotool", "mousemove", "--sync", std::to_string((r.left + r.right) / 2),
         std::to_string((r.top + r.bottom) / 2), "click", "1"});
  }

  // Whether the edit box comes to hold `want` (what it holds in *got).
  bool EditHolds(HWND edit, const std::string& want, std::string* got) {
    char text[64] = "";
    const bool held = PumpUntil([&] {
      GetWindowText(edit, text, sizeof(text));
      return want == text;
    });
    *got = text;
    return held;
  }

  // A dialog with a button (100) and an edit box (101) at (x, y) on the
  // screen, shown on the desktop before this returns.
  void ShowDialog(HWND owner, int x, int y) {
    bfwin::DialogTemplate tmpl;
    tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    tmpl.cx = 200;
    tmpl.cy = 80;
    tmpl.caption = "Presenter";
    bfwin::DialogItemTemplate button;
    button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    button.id = 100;
    button.x = 10, button.y = 10, button.cx = 60, button.cy = 16;
    button.className = "Button";
    button.text = "Press";
    bfwin::DialogItemTemplate edit;
    edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    edit.id = 101;
    edit.x = 10, edit.y = 40, edit.cx = 150, edit.cy = 14;
    edit.className = "Edit";
    tmpl.items = {button, edit};
    g_clicks = 0;
    m_dialog = bfwin::CreateDialogFromTemplate(tmpl, nullptr, owner, CountingProc, 0);
    ASSERT_NE(m_dialog, nullptr);
    SetWindowPos(m_dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(DesktopShows("Presenter"));
  }

  // Expects the screen to show `w` whole as the layer drew it. A loaded
  // machine may show the last change late, so a few screenshots are taken
  // before the difference counts.
  void ExpectScreenShows(HWND w) {
    bftest::TempDir dir;
    const std::string layerPng = dir.PosixPath("layer.png"), shot = dir.PosixPath("screen.xwd");
    int differing = 0, total = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
      PumpFor(500);
      ASSERT_TRUE(bfwin::WriteWindowPng(w, layerPng.c_str()));
      ASSERT_NO_FATAL_FAILURE(Run({"xwd", "-root", "-silent", "-out", shot}));
      bfwin::KRef<bfwin::Surface> layer = bfwin::ReadPng(layerPng.c_str());
      ASSERT_TRUE(layer);
      Screenshot screen;
      ASSERT_TRUE(ReadXwd(shot, &screen));
      RECT r;
      GetWindowRect(w, &r);
      ASSERT_EQ(layer->Width(), r.right - r.left);
      ASSERT_LE(r.right, screen.width);
      ASSERT_LE(r.bottom, screen.height);
      differing = 0;
      total = layer->Width() * layer->Height();
      for (int y = 0; y < layer->Height(); ++y)
        for (int x = 0; x < layer->Width(); ++x) {
          uint32_t a = layer->Pixel(x, y), b = screen.At(r.left + x, r.top + y);
          for (int shift = 0; shift <= 16; shift += 8)
            if (abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 16) {
              ++differing;
              break;
            }
        }
      if (differing <= total / 100) break;
    }
    EXPECT_LE(differing, total / 100) << differing << " of " << total << " pixels differ";
  }

  // Starts openbox on the test's server and waits until it manages it.
  void StartWindowManager() {
    ASSERT_FALSE(FindProgram("openbox").empty()) << "openbox is missing: run scripts/install-deps.sh";
    m_wm = Spawn({"openbox"});
    ASSERT_GT(m_wm, 0) << "openbox did not start";
    std::string out;
    ASSERT_TRUE(PumpUntil([&] { return RunStatus("xdotool get_num_desktops 2>/dev/null", &out) == 0; }))
        << "openbox never took the screen";
    // Now and then openbox, just started, leaves a window that maps at that
    // moment unmanaged, and the presenter would wait for its map for ever. A
    // window of another program shows when openbox has settled; shown again,
    // a window it left is managed.
    ASSERT_FALSE(FindProgram("xmessage").empty()) << "xmessage (x11-utils) is missing: run scripts/install-deps.sh";
    const pid_t probe = Spawn({"xmessage", "-title", "PresenterTestProbe", "probe"});
    ASSERT_GT(probe, 0) << "xmessage did not start";
    const auto shown = [&] { return RunStatus("xdotool search --onlyvisible --name '^PresenterTestProbe$'") == 0; };
    bool managed = false;
    for (int attempt = 0; attempt < 6 && !managed; ++attempt) {
      const auto until = Clock::now() + std::chrono::seconds(10);
      while (!(managed = shown()) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!managed)
        RunStatus("xdotool search --name '^PresenterTestProbe$' windowunmap --sync windowmap --sync 2>/dev/null");
    }
    kill(probe, SIGTERM);
    waitpid(probe, nullptr, 0);
    ASSERT_TRUE(managed) << "openbox never managed a window";
  }

  void DragAndMinimize(bool windowManager);
  void MovedByTheDesktop(bool windowManager);
  // A framed window shown at 100,120, under a window manager or on a bare server.
  HWND ShowFramed(bool windowManager);
  // Drags by the caption of w from 120 pixels into it, in two steps of half the way each.
  void DragCaption(HWND w, int dx, int dy, POINT* pGrab);

  HWND m_dialog = nullptr;
  pid_t m_wm = -1;
  pid_t m_xvfb = -1;
  std::string m_headless;
  bool m_hadHeadless = false;
};

TEST_F(PresenterTest, DesktopClickAndTypingReachTheDialogAndTheScreenShowsItsPixels) {
  ASSERT_NO_FATAL_FAILURE(ShowDialog(nullptr, 120, 90));
  ASSERT_NO_FATAL_FAILURE(ClickAt(GetDlgItem(m_dialog, 100)));
  EXPECT_TRUE(PumpUntil([] { return g_clicks == 1; })) << "the click never reached the button";

  HWND editBox = GetDlgItem(m_dialog, 101);
  ASSERT_NO_FATAL_FAILURE(ClickAt(editBox));
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == editBox; }));
  ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "type", "--delay", "60", "Hello 42"}));
  std::string text;
  EXPECT_TRUE(EditHolds(editBox, "Hello 42", &text)) << "the edit box holds \"" << text << "\"";

  // The caret blinks; everything else must be on the screen as the layer
  // drew it.
  ASSERT_NO_FATAL_FAILURE(ExpectScreenShows(m_dialog));
}

int g_ownerPresses = 0;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN) ++g_ownerPresses;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(PresenterTest, ClicksOnAnOwnerDisabledUnderItsDialogAreDropped) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "PresenterTestOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "PresenterTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_NO_FATAL_FAILURE(ShowDialog(owner, 600, 100));
  EnableWindow(owner, FALSE);
  g_ownerPresses = 0;

  ASSERT_NO_FATAL_FAILURE(ClickAt(owner));
  // Input is handled in order: once the dialog's button has its click, the
  // press on the owner would have come first.
  ASSERT_NO_FATAL_FAILURE(ClickAt(GetDlgItem(m_dialog, 100)));
  EXPECT_TRUE(PumpUntil([] { return g_clicks == 1; })) << "the click never reached the button";
  EXPECT_EQ(g_ownerPresses, 0);
  DestroyWindow(m_dialog);
  m_dialog = nullptr;
  DestroyWindow(owner);
}

// An owned window belongs to its owner on the desktop as well
// (WM_TRANSIENT_FOR): the window manager keeps it over its owner when the
// owner, disabled under it, is clicked, and over an always-on-top panel
// that owns it.
TEST_F(PresenterTest, OwnedWindowsStayOverTheirOwnersUnderAWindowManager) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  RegisterFacedClass("PresenterTestOwnerFace", DefWindowProc);
  const struct {
    const char* title;
    DWORD exStyle, style;
    bool above;  // the owned window is kept above the others
  } kOwners[] = {
      {"Owner", 0, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, false},
      {"Panel", WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_BORDER | WS_VISIBLE, true},
      // The main window in the tray, hidden, its panel standing in for it.
      {"InTray", WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_BORDER | WS_VISIBLE, true},
  };
  for (const auto& o : kOwners) {
    SCOPED_TRACE(o.title);
    const bool inTray = std::string(o.title) == "InTray";
    HWND hidden = inTray ? CreateWindowEx(0, "PresenterTestOwnerFace", "Main", WS_POPUP | WS_CAPTION, 40, 40, 500, 400,
                                          nullptr, nullptr, nullptr, nullptr)
                         : nullptr;
    HWND owner = CreateWindowEx(o.exStyle, "PresenterTestOwnerFace", o.title, o.style, 40, 40, 500, 400, hidden,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    std::string out;
    ASSERT_TRUE(PumpUntil([&] { return RunStatus("xdotool search --name '^" + std::string(o.title) + "$'", &out) == 0; }));
    const unsigned long ownerId = std::stoul(out);
    ASSERT_NO_FATAL_FAILURE(ShowDialog(inTray ? hidden : owner, 120, 120));
    EnableWindow(owner, FALSE);
    unsigned long transientFor = 0;
    EXPECT_TRUE(PumpUntil([&] {
      if (RunStatus("xprop -name Presenter WM_TRANSIENT_FOR", &out) != 0) return false;
      const size_t at = out.find("# 0x");
      transientFor = at == std::string::npos ? 0 : std::stoul(out.substr(at + 2), nullptr, 16);
      return transientFor == ownerId;
    })) << out;
    EXPECT_EQ(o.above, RunStatus("xprop -name Presenter _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE") == 0);
    // A press on the owner, clear of the dialog.
    ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "mousemove", "--sync", "60", "400", "click", "1"}));
    ASSERT_NO_FATAL_FAILURE(ExpectScreenShows(m_dialog));
    DestroyWindow(m_dialog);
    m_dialog = nullptr;
    DestroyWindow(owner);
    if (hidden) DestroyWindow(hidden);
  }
}

// A window always on top of its own is kept above by the window manager,
// whether it was made so before it showed (WS_EX_TOPMOST, or HWND_TOPMOST
// while hidden, as the program does at start-up) or is switched while it shows.
TEST_F(PresenterTest, AlwaysOnTopWindowsAreKeptAboveByTheWindowManager) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  RegisterFacedClass("PresenterTestOnTop", DefWindowProc);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // Whether the desktop comes to keep the window named `title` above (or not).
  const auto keptAbove = [&](const char* title, bool want) {
    std::string out;
    return PumpUntil([&] {
      if (RunStatus(std::string("xprop -name ") + title + " _NET_WM_STATE", &out) != 0) return false;
      return (out.find("_NET_WM_STATE_ABOVE") != std::string::npos) == want;
    });
  };
  HWND byStyle = CreateWindowEx(WS_EX_TOPMOST, "PresenterTestOnTop", "ByStyle", style | WS_VISIBLE, 40, 40, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  HWND bySetPos = CreateWindowEx(0, "PresenterTestOnTop", "BySetPos", style, 400, 40, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  HWND plain = CreateWindowEx(0, "PresenterTestOnTop", "Plain", style | WS_VISIBLE, 40, 300, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SetWindowPos(bySetPos, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(bySetPos, SW_SHOW);
  ASSERT_TRUE(DesktopShows("ByStyle") && DesktopShows("BySetPos") && DesktopShows("Plain"));
  EXPECT_TRUE(keptAbove("ByStyle", true));
  EXPECT_TRUE(keptAbove("BySetPos", true));
  EXPECT_TRUE(keptAbove("Plain", false));

  // Switched while shown, each way.
  SetWindowPos(byStyle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(plain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(keptAbove("ByStyle", false));
  EXPECT_TRUE(keptAbove("Plain", true));
  EXPECT_TRUE(keptAbove("BySetPos", true));
  SetWindowPos(plain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(keptAbove("Plain", false));
  for (HWND w : {byStyle, bySetPos, plain}) DestroyWindow(w);
}

std::string ProgramClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
      text.assign(p, strnlen(p, GlobalSize(block)));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

TEST_F(PresenterTest, TextClipboardIsSharedWithTheDesktopBothWays) {
  const std::string copied = "Copied \xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88";
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, copied.size() + 1);
  memcpy(GlobalLock(block), copied.c_str(), copied.size() + 1);
  GlobalUnlock(block);
  ASSERT_TRUE(SetClipboardData(CF_TEXT, block));
  ASSERT_TRUE(CloseClipboard());

  bftest::TempDir dir;
  const std::string pasted = dir.PosixPath("pasted.txt");
  std::string onDesktop;
  for (int attempt = 0; attempt < 20 && onDesktop != copied; ++attempt) {
    PumpFor(200);
    ASSERT_NO_FATAL_FAILURE(Run({"sh", "-c", "xclip -o -selection clipboard > " + pasted}));
    onDesktop = bftest::ReadFileBytes(pasted);
  }
  EXPECT_EQ(onDesktop, copied);

  // xclip stays behind to hand out its selection until the server ends.
  ASSERT_NO_FATAL_FAILURE(Run({"sh", "-c", "printf 'From the desktop' | xclip -selection clipboard"}));
  std::string inProgram;
  EXPECT_TRUE(PumpUntil([&] { return (inProgram = ProgramClipboardText()) == "From the desktop"; }))
      << "the program's clipboard holds \"" << inProgram << "\"";
}

// The file list on the program's clipboard, its paths and drop effect; an
// empty list when it holds none.
std::vector<std::string> ProgramClipboardFiles(DWORD* effect) {
  std::vector<std::string> paths;
  *effect = 0;
  if (!OpenClipboard(nullptr)) return paths;
  if (HANDLE drop = GetClipboardData(CF_HDROP)) {
    const UINT n = DragQueryFile(static_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      std::string path(DragQueryFile(static_cast<HDROP>(drop), i, nullptr, 0) + 1, '\0');
      path.resize(DragQueryFile(static_cast<HDROP>(drop), i, path.data(), static_cast<UINT>(path.size())));
      paths.push_back(path);
    }
  }
  if (HANDLE block = GetClipboardData(RegisterClipboardFormat("Preferred DropEffect"))) {
    memcpy(effect, GlobalLock(block), sizeof(DWORD));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return paths;
}

// Puts files on the program's clipboard as its Edit menu does: a DROPFILES
// block of Windows paths and the drop effect (1 copy, 2 cut).
void PutFilesOnClipboard(const std::vector<std::string>& paths, DWORD effectValue) {
  std::string list;
  for (const std::string& path : paths) list += path + '\0';
  list += '\0';
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
  header->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(drop);
  HGLOBAL effect = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
  *static_cast<DWORD*>(GlobalLock(effect)) = effectValue;
  GlobalUnlock(effect);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_HDROP, drop));
  ASSERT_TRUE(SetClipboardData(RegisterClipboardFormat("Preferred DropEffect"), effect));
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(PresenterTest, FileListsGoToFileManagersAndComeBackInTheirForms) {
  bftest::TempDir dir;
  const std::string folder = dir.PosixPath("a b 日本");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  const std::string winFolder = bftest::WinPathOf(folder);
  // The program cuts two files.
  ASSERT_NO_FATAL_FAILURE(PutFilesOnClipboard({winFolder + "\\1%.txt", winFolder + "\\q\xEF\x80\xBF"}, 2));

  std::string base = dir.PosixPath("");
  base.pop_back();
  const std::string uriFolder = "file://" + base + "/a%20b%20%E6%97%A5%E6%9C%AC";
  std::string out;
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t x-special/gnome-copied-files", &out));
  EXPECT_EQ("cut\n" + uriFolder + "/1%25.txt\n" + uriFolder + "/q%3F", out);
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t text/uri-list", &out));
  EXPECT_EQ(uriFolder + "/1%25.txt\r\n" + uriFolder + "/q%3F\r\n", out);
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard", &out));
  EXPECT_EQ(folder + "/1%.txt\n" + folder + "/q?", out);
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t TARGETS", &out));
  for (const char* target : {"TARGETS", "x-special/gnome-copied-files", "text/uri-list", "UTF8_STRING"})
    EXPECT_NE(std::string::npos, out.find(target)) << target << " missing from " << out;

  // A file manager's copy, its cut, a list without an effect line, a URI
  // list alone and Nautilus's text: the program reads each as its own block
  // and effect.
  struct Placed {
    const char* target;
    std::string text;
    DWORD effect;
  };
  const Placed kPlaced[] = {
      {"x-special/gnome-copied-files", "copy\n" + uriFolder + "/1%25.txt", 1},
      {"x-special/gnome-copied-files", "cut\n" + uriFolder + "/1%25.txt", 2},
      {"x-special/gnome-copied-files", uriFolder + "/1%25.txt\n", 1},
      {"text/uri-list", "# list\r\n" + uriFolder + "/1%25.txt\r\n", 1},
      {"UTF8_STRING", "x-special/nautilus-clipboard\ncut\n" + uriFolder + "/1%25.txt\n", 2},
  };
  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(p.text);
    const std::string file = dir.PosixPath("placed.txt");
    bftest::WriteFileBytes(file, p.text);
    ASSERT_NO_FATAL_FAILURE(Run({"xclip", "-selection", "clipboard", "-t", p.target, "-i", file}));
    // xclip takes the selection after it went to the background: the
    // program's own list may still be there at first.
    DWORD got = 0;
    const std::vector<std::string> placed = {winFolder + "\\1%.txt"};
    std::vector<std::string> paths;
    EXPECT_TRUE(PumpUntil([&] { return (paths = ProgramClipboardFiles(&got)) == placed && got == p.effect; }))
        << paths.size() << " paths, effect " << got;
  }

  // A list too long for one property comes piecewise (INCR).
  std::string many;
  std::vector<std::string> expected;
  for (int i = 0; i < 1500; ++i) {
    const std::string name = std::to_string(i) + std::string(1500, 'n');
    many += uriFolder + "/" + name + "\r\n";
    expected.push_back(winFolder + "\\" + name);
  }
  ASSERT_GT(many.size(), 2u << 20);
  const std::string file = dir.PosixPath("many.txt");
  bftest::WriteFileBytes(file, many);
  ASSERT_NO_FATAL_FAILURE(Run({"xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i", file}));
  std::vector<std::string> paths;
  EXPECT_TRUE(PumpUntil([&] {
    paths.clear();
    if (!OpenClipboard(nullptr)) return false;
    if (HANDLE drop = GetClipboardData(CF_HDROP)) {
      bfwin::ParseDropFiles(static_cast<const uint8_t*>(GlobalLock(drop)), GlobalSize(drop), &paths);
      GlobalUnlock(drop);
    }
    CloseClipboard();
    return paths.size() == expected.size();
  })) << paths.size() << " paths came";
  EXPECT_EQ(expected, paths);
}

// Files copied in the program paste after it ended, where the desktop runs
// a clipboard manager: the program hands its clipboard over as it ends.
TEST_F(PresenterTest, CopiedFilesStayOnTheDesktopAfterTheProgramEnds) {
  StandInClipboardManager manager;
  ASSERT_TRUE(manager.Start());
  bftest::TempDir dir;
  std::string base = dir.PosixPath("");
  base.pop_back();
  const std::string winBase = bftest::WinPathOf(base), uri = "file://" + base;
  ASSERT_NO_FATAL_FAILURE(PutFilesOnClipboard({winBase + "\\a.txt", winBase + "\\b.txt"}, 1));
  const std::string copied = "copy\n" + uri + "/a.txt\n" + uri + "/b.txt";
  std::string out;
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t x-special/gnome-copied-files", &out));
  ASSERT_EQ(copied, out);

  bfwin::StopPresenter();
  const std::map<std::string, std::string> saved = manager.Saved();
  EXPECT_EQ(copied, saved.count("x-special/gnome-copied-files") ? saved.at("x-special/gnome-copied-files") : "");
  EXPECT_EQ(1u, saved.count("text/uri-list"));
  EXPECT_EQ(1u, saved.count("UTF8_STRING"));
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t x-special/gnome-copied-files", &out));
  EXPECT_EQ(copied, out);
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t text/uri-list", &out));
  EXPECT_EQ(uri + "/a.txt\r\n" + uri + "/b.txt\r\n", out);
}

// A list longer than one X request (16 MB on this server) goes out piecewise.
TEST_F(PresenterTest, AListLongerThanOneRequestIsHandedOutInPieces) {
  bftest::TempDir dir;
  std::string base = dir.PosixPath("");
  base.pop_back();
  const std::string winBase = bftest::WinPathOf(base), uri = "file://" + base;
  std::vector<std::string> paths;
  std::string uris;
  for (int i = 0; uris.size() < (20u << 20); ++i) {
    const std::string name = std::to_string(i) + std::string(1000, 'n');
    paths.push_back(winBase + "\\" + name);
    uris += uri + "/" + name + "\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(PutFilesOnClipboard(paths, 1));
  std::string out;
  ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t text/uri-list", &out));
  EXPECT_EQ(uris.size(), out.size());
  EXPECT_TRUE(uris == out) << "the list pasted differs";
}

// The hand-over at exit waits for a clipboard manager that takes its time
// (each of its steps 300 ms late), and ends within its 15 s against one that
// floods the program with requests and never answers.
TEST_F(PresenterTest, TheHandOverWaitsForASlowManagerAndStopsInTimeForAFloodingOne) {
  bftest::TempDir dir;
  std::string base = dir.PosixPath("");
  base.pop_back();
  const std::string winBase = bftest::WinPathOf(base), uri = "file://" + base;
  {
    StandInClipboardManager manager(StandInClipboardManager::Pace::Slow);
    ASSERT_TRUE(manager.Start());
    ASSERT_NO_FATAL_FAILURE(PutFilesOnClipboard({winBase + "\\slow.txt"}, 1));
    std::string out;
    ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t x-special/gnome-copied-files", &out));
    bfwin::StopPresenter();
    const std::map<std::string, std::string> saved = manager.Saved();
    EXPECT_EQ("copy\n" + uri + "/slow.txt",
              saved.count("x-special/gnome-copied-files") ? saved.at("x-special/gnome-copied-files") : "");
  }
  ASSERT_TRUE(bfwin::StartPresenter());
  {
    StandInClipboardManager manager(StandInClipboardManager::Pace::Flooding);
    ASSERT_TRUE(manager.Start());
    // A long text, so that each answer costs the program more than the question costs the manager.
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) paths.push_back(winBase + "\\" + std::to_string(i) + std::string(300, 'f'));
    ASSERT_NO_FATAL_FAILURE(PutFilesOnClipboard(paths, 1));
    std::string out;
    ASSERT_EQ(0, RunStatus("xclip -o -selection clipboard -t TARGETS", &out));
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    // Should the stop not end, the display is taken away, which ends the
    // test's process as a failure instead of leaving it hanging.
    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
      while (!stopped && Clock::now() - start < std::chrono::seconds(55))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!stopped) kill(m_xvfb, SIGKILL);
    });
    bfwin::StopPresenter();
    stopped = true;
    watchdog.join();
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    const std::string said = testing::internal::GetCapturedStderr();
    // The cap is 15 s, but each answer to the flood waits on a server that is
    // busy with it, the more so on a loaded machine: what shows the cap is the
    // stop ending well before the flood does, which goes on for a minute.
    EXPECT_LT(took, 45) << "the hand-over took " << took << " s";
    EXPECT_NE(std::string::npos, said.find("did not take the contents over in time")) << said;
  }
}

// A window of the program's main kind: a dialog frame asking for a
// minimize box, which the program draws itself.
HWND MakeFramedWindow(const char* title, int x, int y) {
  RegisterFacedClass("PresenterTestFramed", DefWindowProc);
  return CreateWindowEx(0, "PresenterTestFramed", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                        x, y, 360, 200, nullptr, nullptr, nullptr, nullptr);
}

// The program draws its own caption: on a bare X server it is all there is
// to move the window by, and under a window manager too (the desktop adds no
// frame). The minimize box iconifies the window under a window manager, which
// gives it back when the desktop restores it, and takes it off a bare
// server's screen until the program restores it.
HWND PresenterTest::ShowFramed(bool windowManager) {
  if (windowManager) {
    StartWindowManager();
    if (HasFatalFailure()) return nullptr;
  }
  HWND w = MakeFramedWindow("Framed", 100, 120);
  std::string shown;
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Framed")) == "100,120"; })) << "shown at " << shown;
  return w;
}

void PresenterTest::DragCaption(HWND w, int dx, int dy, POINT* pGrab) {
  RECT r;
  GetWindowRect(w, &r);
  const int x = r.left + 120, y = r.top + GetSystemMetrics(SM_CYDLGFRAME) + 8;
  *pGrab = POINT{x, y};
  Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1", "mousemove", "--sync",
       std::to_string(x + dx / 2), std::to_string(y + dy / 2), "sleep", "0.2", "mousemove", "--sync",
       std::to_string(x + dx), std::to_string(y + dy), "sleep", "0.2", "mouseup", "1"});
}

void PresenterTest::DragAndMinimize(bool windowManager) {
  HWND w = ShowFramed(windowManager);
  ASSERT_NE(w, nullptr);
  std::string shown;
  POINT grab;
  ASSERT_NO_FATAL_FAILURE(DragCaption(w, 180, 70, &grab));
  const int x = grab.x, y = grab.y;
  RECT r;
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(w, &r);
    return r.left == 280 && r.top == 190;
  })) << "the window is at " << r.left << "," << r.top;
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Framed")) == "280,190"; }))
      << "the desktop shows it at " << shown;
  {
    bftest::TempDir dir;
    const std::string shot = dir.PosixPath("screen.xwd");
    ASSERT_NO_FATAL_FAILURE(Run({"xwd", "-root", "-silent", "-out", shot}));
    Screenshot screen;
    ASSERT_TRUE(ReadXwd(shot, &screen));
    // The caption is where the window went, and no longer where it was.
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF, Rgb(screen.At(x + 180, y + 70)));
    EXPECT_NE(GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF, Rgb(screen.At(x - 60, y)));
  }

  // The minimize box sits left of the (disabled) maximize box and the close button.
  const int bw = GetSystemMetrics(SM_CXSIZE) - 2;
  const int minX = r.right - GetSystemMetrics(SM_CXDLGFRAME) - 2 - bw / 2 - 2 * bw - 2;
  ASSERT_NO_FATAL_FAILURE(
      Run({"xdotool", "mousemove", "--sync", std::to_string(minX), std::to_string(y + 70), "click", "1"}));
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(w) != FALSE; })) << "the minimize box did not minimize";
  EXPECT_TRUE(PumpUntil([&] { return DesktopPosition("Framed").empty(); })) << "still on the screen";

  // xdotool gives up on a window that goes while it looks through them (the
  // window manager's frames come and go), so it is asked again.
  if (windowManager) {
    EXPECT_TRUE(PumpUntil([&] { return RunStatus("xdotool search --name '^Framed$' windowactivate") == 0; }));
  } else {
    ShowWindow(w, SW_RESTORE);
  }
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(w); })) << "the window stayed minimized";
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Framed")) == "280,190"; }))
      << "restored at " << shown;
  DestroyWindow(w);
}

TEST_F(PresenterTest, CaptionDragAndMinimizeBoxOnABareServer) { DragAndMinimize(false); }

TEST_F(PresenterTest, CaptionDragAndMinimizeBoxUnderAWindowManager) { DragAndMinimize(true); }

// The desktop moves the window itself (a window manager at the user's Alt+drag,
// xdotool here): the program's window goes there too, so that its caption takes
// a drag where it now shows.
void PresenterTest::MovedByTheDesktop(bool windowManager) {
  HWND w = ShowFramed(windowManager);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(PumpUntil([&] {
    return RunStatus("xdotool search --onlyvisible --name '^Framed$' windowmove --sync 300 200") == 0;
  }));
  RECT r;
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(w, &r);
    return r.left == 300 && r.top == 200;
  })) << "the window is at " << r.left << "," << r.top;

  POINT grab;
  ASSERT_NO_FATAL_FAILURE(DragCaption(w, 50, 30, &grab));
  std::string shown;
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(w, &r);
    return r.left == 350 && r.top == 230;
  })) << "after the drag the window is at " << r.left << "," << r.top;
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Framed")) == "350,230"; }))
      << "the desktop shows it at " << shown;
  DestroyWindow(w);
}

TEST_F(PresenterTest, AWindowMovedByTheDesktopMovesOnABareServer) { MovedByTheDesktop(false); }

TEST_F(PresenterTest, AWindowMovedByTheDesktopMovesUnderAWindowManager) { MovedByTheDesktop(true); }

// A caption-less panel that moves itself while the left button is down, as
// the tool panel does: the spot under the pointer stays put in the window, so
// only the pointer's place on the screen says where it went.
POINT g_grab{};
bool g_dragging = false;

LRESULT CALLBACK SelfMovingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      g_dragging = true;
      g_grab = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (g_dragging) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SetWindowPos(hwnd, HWND_TOPMOST, pt.x - g_grab.x, pt.y - g_grab.y, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    case WM_LBUTTONUP:
      g_dragging = false;
      ReleaseCapture();
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(PresenterTest, SelfMovingPanelFollowsThePointerAndStopsAtTheRelease) {
  RegisterFacedClass("PresenterTestPanel", SelfMovingProc);
  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "PresenterTestPanel", "Panel", WS_POPUP | WS_VISIBLE,
                          100, 100, 160, 60, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  std::string shown;
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Panel")) == "100,100"; })) << "shown at " << shown;
  g_dragging = false;

  // Steps of one pointer move each, the last ones after the release.
  struct Step {
    int dx, dy;
    bool release;  // the button goes up before this move
  };
  const Step steps[] = {{30, 10, false}, {60, 25, false}, {90, 40, false}, {140, 70, false},
                        {200, 90, false}, {260, 120, true}, {300, 160, false}};
  const int x = 130, y = 120;
  ASSERT_NO_FATAL_FAILURE(
      Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1"}));
  ASSERT_TRUE(PumpUntil([] { return g_dragging; })) << "the press never came";
  POINT expected{100, 100};
  RECT r{};
  bool released = false;
  for (const Step& step : steps) {
    if (step.release) {
      ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "mouseup", "1"}));
      released = true;
    }
    ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "mousemove", "--sync", std::to_string(x + step.dx),
                                 std::to_string(y + step.dy), "sleep", "0.1"}));
    if (!released) expected = POINT{100 + step.dx, 100 + step.dy};
    EXPECT_TRUE(PumpUntil([&] {
      GetWindowRect(w, &r);
      return r.left == expected.x && r.top == expected.y;
    })) << "after the move by " << step.dx << "," << step.dy << " the panel is at " << r.left << "," << r.top;
    PumpFor(200);
  }
  EXPECT_FALSE(g_dragging) << "the release never came";
  GetWindowRect(w, &r);
  EXPECT_EQ(expected.x, r.left);
  EXPECT_EQ(expected.y, r.top);
  const std::string where = std::to_string(expected.x) + "," + std::to_string(expected.y);
  EXPECT_TRUE(PumpUntil([&] { return (shown = DesktopPosition("Panel")) == where; })) << "the desktop shows it at "
                                                                                        << shown;
  DestroyWindow(w);
}

// With no window manager nobody but the program gives the keyboard back to a
// dialog once a message box over it is closed: typing goes on into the
// dialog, the pointer left where nothing of the program is.
TEST_F(PresenterTest, TypingGoesBackToTheDialogAfterItsMessageBoxClosesOnABareServer) {
  ASSERT_NO_FATAL_FAILURE(ShowDialog(nullptr, 120, 90));
  HWND editBox = GetDlgItem(m_dialog, 101);
  ASSERT_NO_FATAL_FAILURE(ClickAt(editBox));
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == editBox; }));
  ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "type", "--delay", "60", "ab"}));
  std::string text;
  ASSERT_TRUE(EditHolds(editBox, "ab", &text)) << "the edit box holds \"" << text << "\"";

  // The box's OK button is clicked as a user would, by a thread of its own
  // while this one is in the box's loop.
  std::atomic<bool> clicked{false};
  std::thread user([&] {
    const auto deadline = Clock::now() + kPatience;
    HWND box = nullptr, ok = nullptr;
    while (Clock::now() < deadline && !((box = FindWindow(nullptr, "Notice")) && (ok = GetDlgItem(box, IDOK)) &&
                                        IsWindowVisible(box)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ok) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RECT r;
    GetWindowRect(ok, &r);
    pid_t pid = Spawn({"xdotool", "mousemove", "--sync", std::to_string((r.left + r.right) / 2),
                       std::to_string((r.top + r.bottom) / 2), "click", "1", "sleep", "0.2", "mousemove", "--sync",
                       "1000", "800"});
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    clicked = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  });
  const int answer = MessageBox(m_dialog, "Something happened.", "Notice", MB_OK);
  user.join();
  ASSERT_TRUE(clicked) << "the box's button was never clicked";
  EXPECT_EQ(IDOK, answer);
  EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == m_dialog && GetFocus() == editBox; }));
  ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "sleep", "0.3", "type", "--delay", "60", "cd"}));
  EXPECT_TRUE(EditHolds(editBox, "abcd", &text)) << "the edit box holds \"" << text << "\"";
}

// What the windows of the end-signal test were told.
std::vector<std::pair<std::string, UINT>> g_closes;

LRESULT CALLBACK RecordingCloseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
    char title[32] = "";
    GetWindowText(hwnd, title, sizeof title);
    g_closes.emplace_back(title, msg);
    // A job's window asks before it goes, and stays.
    if (msg == WM_CLOSE && std::string(title) == "Job") return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// SIGTERM (a session ending, `timeout`), SIGINT, SIGHUP (the terminal closed)
// and SIGQUIT end the program as its close box does: the window with the close box is closed through it. While
// a job holds that window (it is disabled), the job's window is asked as its
// close would ask it, and the held window is closed once it is free again;
// windows that are no one's to close (a tip) are left alone.
TEST_F(PresenterTest, EndSignalsCloseTheProgramsWindowAsItsCloseBoxDoes) {
  RegisterFacedClass("PresenterTestClosing", RecordingCloseProc);
  auto make = [](const char* title, DWORD style, int x) {
    return CreateWindowEx(0, "PresenterTestClosing", title, style | WS_VISIBLE, x, 100, 200, 120, nullptr, nullptr,
                          nullptr, nullptr);
  };
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    g_closes.clear();
    HWND main = make("Main", WS_POPUP | WS_CAPTION | WS_SYSMENU, 50);
    ASSERT_TRUE(DesktopShows("Main"));
    kill(getpid(), sig);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); })) << "the window stayed";
    EXPECT_EQ((std::vector<std::pair<std::string, UINT>>{{"Main", WM_SYSCOMMAND}, {"Main", WM_CLOSE}}), g_closes);
  }

  g_closes.clear();
  HWND main = make("Main", WS_POPUP | WS_CAPTION | WS_SYSMENU, 50);
  HWND job = make("Job", WS_POPUP | WS_CAPTION, 300);
  HWND tip = make("Tip", WS_POPUP, 600);
  EnableWindow(main, FALSE);
  ASSERT_TRUE(DesktopShows("Job"));
  kill(getpid(), SIGTERM);
  EXPECT_TRUE(PumpUntil([&] { return g_closes.size() >= 2; })) << "the job's window was not asked";
  PumpFor(500);
  EXPECT_EQ((std::vector<std::pair<std::string, UINT>>{{"Job", WM_SYSCOMMAND}, {"Job", WM_CLOSE}}), g_closes);
  EXPECT_TRUE(IsWindow(main) && IsWindow(job) && IsWindow(tip));
  // The job ends: its window goes and the main window is free.
  DestroyWindow(job);
  EnableWindow(main, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); })) << "the main window stayed once free";
  EXPECT_TRUE(IsWindow(tip));
  DestroyWindow(tip);
}

// An end signal asks nothing: the question open takes the answer nobody's
// gives (the one that loses no data), and none is asked after it. The
// program's console control handlers hear the signal first: one that takes it
// (a job that stops, after which the program ends itself) keeps the windows.
std::atomic<int> g_endsTaken{0};
BOOL WINAPI TakesTheEnd(DWORD) {
  ++g_endsTaken;
  return TRUE;
}

TEST_F(PresenterTest, AnEndSignalAnswersTheOpenQuestionAsNobodyWouldAndAsksNoMore) {
  RegisterFacedClass("PresenterTestClosing", RecordingCloseProc);
  g_closes.clear();
  g_endsTaken = 0;
  ASSERT_TRUE(SetConsoleCtrlHandler(TakesTheEnd, TRUE));
  HWND main = CreateWindowEx(0, "PresenterTestClosing", "Main", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50,
                             100, 200, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DesktopShows("Main"));
  std::atomic<int> answer{0};
  std::thread asker([&] { answer = MessageBox(nullptr, "Stop?", "Question", MB_YESNO); });
  EXPECT_TRUE(DesktopShows("Question"));
  testing::internal::CaptureStderr();
  kill(getpid(), SIGTERM);
  EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; })) << "the question stayed";
  asker.join();
  EXPECT_EQ(answer.load(), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Again?", "Question", MB_YESNO), IDNO) << "asked again";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("[message box] Question: Stop? -> IDNO (nobody to answer)"), std::string::npos) << said;
  EXPECT_EQ(g_endsTaken.load(), 1);
  PumpFor(300);
  EXPECT_TRUE(IsWindow(main)) << "closed though the program took the signal";
  EXPECT_TRUE(g_closes.empty());
  EXPECT_TRUE(SetConsoleCtrlHandler(TakesTheEnd, FALSE));
  DestroyWindow(main);
}

// A paste from a program that hands out its text slowly piece by piece
// gives up after 15 s in all, and at once when the program is asked to end;
// what came of it is not taken for the clipboard's contents.
TEST_F(PresenterTest, APasteFromASlowOwnerEndsInTimeAndAtAnEndSignal) {
  {
    SlowClipboardOwner owner(std::chrono::milliseconds(500));
    ASSERT_TRUE(owner.Start());
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    const std::string text = ProgramClipboardText();
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string::npos, text.find("sss")) << "a part was pasted";
    EXPECT_GE(owner.Pieces(), 2) << "the paste never got going";
    // The owner would go on for a minute.
    EXPECT_LT(took, 40) << "the paste took " << took << " s";
    EXPECT_NE(std::string::npos, said.find("did not come in time")) << said;
  }
  {
    g_endsTaken = 0;
    ASSERT_TRUE(SetConsoleCtrlHandler(TakesTheEnd, TRUE));
    SlowClipboardOwner owner(std::chrono::milliseconds(300));
    ASSERT_TRUE(owner.Start());
    std::atomic<bool> pasted{false};
    Clock::time_point signalled{};
    std::thread user([&] {
      const auto deadline = Clock::now() + kPatience;
      while (!pasted && owner.Pieces() < 1 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      signalled = Clock::now();
      kill(getpid(), SIGTERM);
    });
    const std::string text = ProgramClipboardText();
    const auto returned = Clock::now();
    pasted = true;
    user.join();
    const auto afterSignal = std::chrono::duration_cast<std::chrono::seconds>(returned - signalled).count();
    EXPECT_EQ(std::string::npos, text.find("sss")) << "a part was pasted";
    // Well before the paste's own 15 s run out.
    EXPECT_LT(afterSignal, 8) << "the paste went on " << afterSignal << " s after the signal";
    EXPECT_TRUE(PumpUntil([&] { return g_endsTaken.load() == 1; }));
    EXPECT_TRUE(SetConsoleCtrlHandler(TakesTheEnd, FALSE));
  }
}

// The program's main window as a dialog of nobody's, which opens a menu
// from its own procedure once it shows (once only): a popup menu, or its menu bar's
// first menu as Alt+F opens it.
constexpr UINT kOpenMenu = WM_APP + 1;
bool g_fromBar = false;
// The first window of the menu open, which holds the capture while it is.
std::atomic<HWND> g_menuWindow{nullptr};

INT_PTR CALLBACK MenuOpeningProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      HMENU bar = CreateMenu(), file = CreatePopupMenu();
      AppendMenu(file, MF_STRING, 300, "&Open");
      AppendMenu(file, MF_STRING, 301, "E&xit");
      AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
      SetMenu(hDlg, bar);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // Once the modal loop shows it: by then the dialog is asking the user.
      if (wParam) PostMessage(hDlg, kOpenMenu, 0, 0);
      return FALSE;
    case kOpenMenu:
      if (g_fromBar) {
        SendMessage(hDlg, WM_SYSCOMMAND, SC_KEYMENU, 'f');
      } else {
        RECT r;
        GetWindowRect(hDlg, &r);
        TrackPopupMenu(GetSubMenu(GetMenu(hDlg), 0), TPM_RETURNCMD, r.left + 40, r.top + 60, 0, hDlg, nullptr);
      }
      return TRUE;
    case WM_INITMENUPOPUP:
      g_menuWindow = GetCapture();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      DestroyMenu(GetMenu(hDlg));
      return FALSE;
  }
  return FALSE;
}

// A menu open in front of the program's window does not keep an end signal
// from closing it: the menu closes as by Escape, then the window as by its
// close box.
TEST_F(PresenterTest, AnEndSignalClosesAnOpenMenuAndThenTheProgramsWindow) {
  bfwin::DialogTemplate tmpl;
  tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  tmpl.cx = 200;
  tmpl.cy = 100;
  tmpl.caption = "MenuMain";
  for (bool fromBar : {false, true})
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(fromBar ? "menu bar, " : "popup menu, ") + strsignal(sig));
      g_fromBar = fromBar;
      // The end before this one left nobody to choose from a menu.
      bfwin::SetInteractive(true);
      g_menuWindow = nullptr;
      std::atomic<bool> ended{false}, signalled{false}, rescued{false};
      std::thread user([&] {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && !ended && !g_menuWindow.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended && g_menuWindow.load()) {
          kill(getpid(), sig);
          signalled = true;
        }
        // The window must end well before this; should it not, the menu is
        // cancelled by hand so that the test fails instead of hanging.
        while (Clock::now() < deadline && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended) return;
        rescued = true;
        PostMessage(g_menuWindow.load(), WM_CANCELMODE, 0, 0);
      });
      const INT_PTR result = bfwin::DialogBoxFromTemplate(tmpl, nullptr, nullptr, MenuOpeningProc, 0);
      ended = true;
      user.join();
      ASSERT_TRUE(signalled) << "the menu never showed";
      ASSERT_FALSE(rescued) << "the menu stayed open after the signal";
      EXPECT_EQ(IDCANCEL, result);
      EXPECT_FALSE(IsWindow(g_menuWindow.load())) << "the menu's window stayed";
    }
  bfwin::SetInteractive(true);
}

// xdotool windowclose destroys the desktop's window under the presenter,
// which SDL goes on addressing: the window is asked to close, and nothing
// ends the program with an X error (Xlib's own handler prints one and exits).
TEST_F(PresenterTest, WindowDestroyedByTheDesktopClosesWithoutAnXError) {
  HWND w = MakeFramedWindow("Doomed", 200, 200);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(DesktopShows("Doomed"));
  testing::internal::CaptureStderr();
  ASSERT_NO_FATAL_FAILURE(Run({"xdotool", "search", "--onlyvisible", "--name", "^Doomed$", "windowclose"}));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(w); })) << "the window was not asked to close";
  // The presenter woken and ended, as the program does when it ends.
  HWND other = MakeFramedWindow("Survivor", 300, 300);
  // xdotool gives up when a window goes while it looks through them, as the
  // closed one's may still be doing: it is asked again, and the X error it
  // prints then is its own, kept out of this process's captured stderr.
  EXPECT_TRUE(PumpUntil([&] { return RunStatus("xdotool search --onlyvisible --name '^Survivor$' 2>/dev/null") == 0; }))
      << "the next window never showed";
  DestroyWindow(other);
  PumpFor(300);
  KeepGlDriversLoaded();
  bfwin::StopPresenter();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, err.find("X Error")) << err;
}

// A Japanese caption is the window's name for every reader of the desktop,
// also those that read only the old name property (older window managers,
// xdotool's search); a changed caption follows there too.
TEST_F(PresenterTest, JapaneseCaptionsNameTheWindowForEveryDesktopReader) {
  HWND w = MakeFramedWindow("ﾊﾟｽﾜｰﾄﾞ入力", 200, 200);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(DesktopShows("ﾊﾟｽﾜｰﾄﾞ入力"));
  SetWindowText(w, "解凍中 (1/2)");
  EXPECT_TRUE(DesktopShows("解凍中 [(]1/2[)]"));
  SetWindowText(w, "Plain");
  EXPECT_TRUE(DesktopShows("Plain"));
  DestroyWindow(w);
}

// What a program does when its display goes away: its handler is told once,
// whichever of the presenter's connections met the loss first, and the
// program's work goes on until it ends the program itself: windows are made
// and painted without holding their thread on the dead server, and questions
// take their headless answer, since nobody can see them. A program that does
// not end by itself is ended with 1 after a while, one without a handler at
// once.
std::atomic<int> g_displayLosses{0};

void WorkOnAndEnd() {
  g_displayLosses++;
  std::thread([] {
    for (int i = 0; i < 20; ++i) {
      HWND w = MakeFramedWindow("After", 100 + i, 100);
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      DestroyWindow(w);
    }
    const int answer = MessageBox(nullptr, "Go on?", "Question", MB_YESNO);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // another connection may meet the loss meanwhile
    fprintf(stderr, "told %d, answered %d\n", g_displayLosses.load(), answer);
    ExitProcess(3);
  }).detach();
}

void NeverEnd() { g_displayLosses++; }

TEST_F(PresenterTest, ALostDisplayTellsTheProgramWhichEndsItselfOrIsEnded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*handler)();
    int code;
    std::string said;
  } cases[] = {
      {"a program that ends itself", WorkOnAndEnd, 3,
       "the display has gone(.|\n)*told 1, answered " + std::to_string(IDNO)},
      {"a program that does not", NeverEnd, 1, "the display has gone"},
      {"no handler", nullptr, 1, "the display has gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          bfwin::SetDisplayLostHandler(c.handler);
          // The presenter waits for the next change with a window shown:
          // SDL wakes it through the server then.
          MakeFramedWindow("Before", 100, 100);
          if (!DesktopShows("Before")) _exit(100);
          kill(m_xvfb, SIGKILL);
          for (;;) pause();
        },
        ::testing::ExitedWithCode(c.code), c.said);
  }
}

}  // namespace
