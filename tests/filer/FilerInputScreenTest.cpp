// The main window on a real X display, used as a user uses it: the file
// lists browsed by the keys and the wheel after a click, in one pane and in
// two, and the button bars' tips, which show over the window without taking
// its focus. Input comes from xdotool through the desktop; the window runs in
// this process, so its lists and focus can be looked at directly.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "JobDispatch.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "ProgressDlg.h"
#include "TestSupport.h"
#include "XDisplayTestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/present.h"
#include "MainFilerDlgAccess.h"

namespace {

using xdisplay::Spawn;

std::string Output(const std::string& command) { return xdisplay::Output(command + " 2>/dev/null"); }

// The X window the desktop shows a title in; empty while none shows.
std::string XWindowNamed(const std::string& title) {
  std::string id = Output("xdotool search --onlyvisible --name '^" + title + "$'");
  return id.substr(0, id.find('\n'));
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class FilerInputScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) ASSERT_TRUE(bftest::NeedTool(tool));
    std::string name;
    ASSERT_TRUE(xdisplay::StartXvfb(&m_xvfb, &name));
    setenv("DISPLAY", name.c_str(), 1);
    if (const char* h = getenv("BF_HEADLESS")) m_headless = h, m_hadHeadless = true;
    unsetenv("BF_HEADLESS");
  }

  void TearDown() override {
    bfwin::StopPresenter();
    m_settingsScope.reset();
    for (pid_t pid : {m_wm, m_xvfb})
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    if (m_hadHeadless) setenv("BF_HEADLESS", m_headless.c_str(), 1);
  }

  void StartWindowManager() {
    ASSERT_TRUE(bftest::NeedTool("openbox"));
    m_wm = Spawn({"openbox", "--sm-disable"});
    ASSERT_GT(m_wm, 0);
    ASSERT_TRUE(bftest::WaitUntil(
        [] { return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }, 30000))
        << "openbox never took the display";
  }

  // The main window on the display, on `folder` (below the test's folder);
  // `shown` runs in it.
  void Run(const std::string& folder, const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    m_settingsScope.emplace(m_dir, folder);
    ASSERT_TRUE(bfwin::StartPresenter());
    filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
      // Shown on the desktop, the pointer away from every control.
      const auto onDesktop = [] { return !XWindowNamed("BrineFarrow v0[.]03 - .*").empty(); };
      // Now and then openbox, just started, leaves a window that maps at that
      // moment unmanaged and unseen; mapped again, it is managed.
      if (m_wm > 0 && !PumpAsTheProgram(onDesktop, 10000)) {
        std::string id = Output("xdotool search --name '^BrineFarrow v0[.]03 - .*$'");
        id = id.substr(0, id.find('\n'));
        if (!id.empty()) {
          X("windowunmap --sync " + id);
          X("windowmap --sync " + id);
        }
      }
      ASSERT_TRUE(PumpAsTheProgram(onDesktop)) << "the window never showed";
      X("mousemove --sync 1010 760");
      shown(dlg, hwnd);
    });
  }

  // The thread's messages handled as the program's own loop handles them
  // (the windows' pre-translation, the dialog's keys) until `done`.
  static bool PumpAsTheProgram(const std::function<bool()>& done, DWORD timeoutMs = 20000) {
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
      MSG msg;
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        CWinThread* pThread = AfxGetThread();
        if (pThread ? pThread->PreTranslateMessage(&msg) : CWnd::WalkPreTranslateTree(NULL, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      if (done()) return true;
      if (::GetTickCount64() - start >= timeoutMs) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // xdotool on the display; the window keeps answering meanwhile.
  static void X(const std::string& args) {
    pid_t pid = Spawn({"sh", "-c", "xdotool " + args + " >/dev/null 2>&1"});
    ASSERT_GT(pid, 0);
    int status = 0;
    PumpAsTheProgram([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000);
  }

  static std::string At(POINT pt) { return std::to_string(pt.x) + " " + std::to_string(pt.y); }

  // The middle of item `i` of a list box, on the screen.
  static POINT ItemPoint(HWND list, int i) {
    RECT r{};
    ::SendMessage(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list, &pt);
    return pt;
  }

  static int Caret(HWND list) { return static_cast<int>(::SendMessage(list, LB_GETCARETINDEX, 0, 0)); }
  static int Top(HWND list) { return static_cast<int>(::SendMessage(list, LB_GETTOPINDEX, 0, 0)); }

  // A picture of part of the screen, kept for looking at, and its pixels
  // (RGB, row by row).
  std::string Screenshot(const RECT& r, const std::string& name) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name;
    const std::string geometry = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                                 std::to_string(r.left) + "+" + std::to_string(r.top);
    const std::string raw = m_dir.PosixPath("shot.rgb");
    Output("import -window root -crop " + geometry + " +repage " + path);
    Output("import -window root -crop " + geometry + " +repage -depth 8 rgb:" + raw);
    return bftest::ReadFileBytes(raw);
  }

  // Every way the keys and the wheel move through a list the user clicked
  // in: the list keeps the keys while the clicked file is identified.
  void BrowseByKeysAndWheel(CMainFilerDlg& dlg, HWND list, const char* where) {
    SCOPED_TRACE(where);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    ASSERT_GE(count, 40) << "a list longer than the window";
    auto settled = [&] { return ::IsWindowEnabled(dlg.m_hWnd) && !Inside(dlg).m_panes.m_bIdentifying; };
    X("mousemove --sync " + At(ItemPoint(list, 2)) + " click 1");
    ASSERT_TRUE(PumpAsTheProgram([&] { return Caret(list) == 2 && settled(); })) << "the click chose no file";
    EXPECT_TRUE(PumpAsTheProgram([&] { return ::GetFocus() == list; })) << "the clicked list has not the keys";
    X("mousemove --sync 1010 760");

    const struct {
      const char* key;
      std::function<bool()> moved;
    } steps[] = {
        {"Down", [&] { return Caret(list) == 3; }},
        {"Down", [&] { return Caret(list) == 4; }},
        {"End", [&] { return Caret(list) == count - 1; }},
        {"Home", [&] { return Caret(list) == 0; }},
        {"Next", [&] { return Caret(list) > 4; }},
    };
    for (const auto& step : steps) {
      X(std::string("key ") + step.key);
      EXPECT_TRUE(PumpAsTheProgram([&] { return step.moved() && settled(); }))
          << step.key << " left the caret at " << Caret(list);
    }

    // Back at the top, the wheel turned over the list scrolls it down.
    X("key Home");
    ASSERT_TRUE(PumpAsTheProgram([&] { return Caret(list) == 0 && Top(list) == 0 && settled(); }));
    X("mousemove --sync " + At(ItemPoint(list, 1)) + " click 5 click 5");
    EXPECT_TRUE(PumpAsTheProgram([&] { return Top(list) > 0; })) << "the wheel did not scroll the list";
    X("mousemove --sync 1010 760");

    // Tab moves on to the next control.
    X("key Tab");
    EXPECT_TRUE(PumpAsTheProgram([&] { return ::GetFocus() != list && ::IsChild(dlg.m_hWnd, ::GetFocus()); }))
        << "Tab took the focus nowhere";
  }

  bftest::TempDir m_dir;
  bftest::Script m_script;
  std::optional<filertest::ProgramSettingsScope> m_settingsScope;
  pid_t m_xvfb = -1, m_wm = -1;
  std::string m_headless;
  bool m_hadHeadless = false;
};

TEST_F(FilerInputScreenTest, KeysAndWheelBrowseTheListsAfterAClickInOneAndTwoPanes) {
  for (int i = 0; i < 60; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "files/f%02d.txt", i);
    bftest::WriteFileBytes(m_dir.PosixPath(name), "x");
  }
  Run("files", [&](CMainFilerDlg& dlg, HWND hwnd) {
    BrowseByKeysAndWheel(dlg, Inside(dlg).m_panes.m_fileList.m_hWnd, "the file list");
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
    ASSERT_TRUE(PumpAsTheProgram([&] { return dlg.FilerMode() == kTwoPanes && ::IsWindowVisible(Inside(dlg).m_panes.m_rightPane.m_hWnd); }));
    BrowseByKeysAndWheel(dlg, Inside(dlg).m_panes.m_leftPane.m_hWnd, "the left pane");
    BrowseByKeysAndWheel(dlg, Inside(dlg).m_panes.m_rightPane.m_hWnd, "the right pane");
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
  });
}

// A button bar's tip, under a window manager: a plain box over the window,
// its whole text inside, no caption of its own, and the window keeps the
// focus, here and on the desktop.
TEST_F(FilerInputScreenTest, ButtonTipsShowAsPlainBoxesAndLeaveTheFocusInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  Run("", [&](CMainFilerDlg& dlg, HWND hwnd) {
    const std::string xmain = XWindowNamed("BrineFarrow v0[.]03 - .*");
    ASSERT_TRUE(PumpAsTheProgram([&] { return Trimmed(Output("xdotool getactivewindow")) == xmain; }))
        << "the desktop never made the window the active one";
    HWND list = Inside(dlg).m_panes.m_fileList.m_hWnd;
    ::SetFocus(list);
    HWND button = Inside(dlg).m_windowBar.GetDlgItem(IDC_WB_TOGGLE_PANES)->m_hWnd;
    RECT b;
    ::GetWindowRect(button, &b);
    X("mousemove --sync " + At(POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2}));
    HWND tip = NULL;
    ASSERT_TRUE(PumpAsTheProgram([&] {
      tip = ::FindWindowEx(NULL, NULL, "tooltips_class32", NULL);
      while (tip != NULL && !(::IsWindowVisible(tip) && ::GetWindow(tip, GW_OWNER) == hwnd))
        tip = ::FindWindowEx(NULL, tip, "tooltips_class32", NULL);
      return tip != NULL;
    })) << "no tip showed";
    // Shown a while, as the user reads it.
    PumpAsTheProgram([] { return false; }, 1000);
    EXPECT_EQ(hwnd, ::GetActiveWindow());
    EXPECT_EQ(list, ::GetFocus());
    EXPECT_EQ(xmain, Trimmed(Output("xdotool getactivewindow"))) << "the desktop gave the tip the focus";

    RECT r, client;
    ::GetWindowRect(tip, &r);
    ::GetClientRect(tip, &client);
    EXPECT_EQ(r.right - r.left, client.right) << "a frame around the tip";
    EXPECT_EQ(r.bottom - r.top, client.bottom) << "a caption over the tip";
    const std::string pixels = Screenshot(r, "button-tip-screen.png");
    const int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 3));
    auto colourAt = [&](int x, int y) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels.data()) + 3 * (y * w + x);
      return RGB(p[0], p[1], p[2]);
    };
    int caption = 0, text = 0;
    const COLORREF back = ::GetSysColor(COLOR_INFOBK) & 0xFFFFFF;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const COLORREF c = colourAt(x, y);
        if (c == (::GetSysColor(COLOR_ACTIVECAPTION) & 0xFFFFFF) || c == (::GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF))
          caption++;
        if (x > 0 && y > 0 && x < w - 1 && y < h - 1 && c != back) text++;
      }
    EXPECT_EQ(0, caption) << "caption pixels in the tip";
    EXPECT_EQ(back, colourAt(2, 1)) << "the tip's face at its top";
    EXPECT_GT(text, 20) << "no text drawn in the tip";
    X("mousemove --sync 1010 760");
  });
}

// The window bar's list-style buttons, clicked as a user clicks them, switch
// the shown archive between its list and its report, with and without the
// enlarged pane; they are there while an archive is shown and go with it.
TEST_F(FilerInputScreenTest, TheWindowBarsStyleButtonsSwitchTheShownArchivesListAndGoWithIt) {
  bftest::WriteFileBytes(m_dir.PosixPath("arc/tree.zip"),
                         filertest::StoredZip({{"readme.txt", std::string(1500, 'r')},
                                               {"docs/", ""},
                                               {"docs/guide.html", std::string(40000, 'g')},
                                               {"pictures/photo.jpg", std::string(25000, 'p')}}));
  bftest::WriteFileBytes(m_dir.PosixPath("arc/note.txt"), "a note");
  theApp.m_settings.m_nUnpStyle = 1;
  Run("arc", [&](CMainFilerDlg& dlg, HWND hwnd) {
    auto settled = [&] { return ::IsWindowEnabled(hwnd) && !Inside(dlg).m_panes.m_bIdentifying; };
    HWND list = Inside(dlg).m_panes.m_fileList.m_hWnd;
    auto chooseFile = [&](const char* name) {
      int row = -1;
      for (int i = 0; i < Inside(dlg).m_panes.m_fileList.GetCount() && row < 0; i++) {
        CString text;
        Inside(dlg).m_panes.m_fileList.GetItemText(i, text);
        if (text == name) row = i;
      }
      ASSERT_GE(row, 0) << name << " is not listed";
      X("mousemove --sync " + At(ItemPoint(list, row)) + " click 1");
      ASSERT_TRUE(PumpAsTheProgram([&] { return Caret(list) == row && Inside(dlg).m_strSelName == name && settled(); }))
          << "the click chose no " << name;
      X("mousemove --sync 1010 760");
    };
    auto button = [&](UINT id) { return Inside(dlg).m_windowBar.GetDlgItem(id)->m_hWnd; };
    const UINT kStyleButtons[] = {IDC_WB_LISTSTYLE_SWITCH, IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_ZOOM};
    auto styleButtonsEnabled = [&](bool enabled) {
      for (UINT id : kStyleButtons)
        if ((::IsWindowEnabled(button(id)) != FALSE) != enabled) return false;
      return true;
    };
    // Two clicks on one button are told apart from a double click by where
    // they land: at its left, then at its right.
    bool atLeft = true;
    auto click = [&](UINT id) {
      RECT r;
      ::GetWindowRect(button(id), &r);
      atLeft = !atLeft;
      X("mousemove --sync " + At(POINT{atLeft ? r.left + 3 : r.right - 4, (r.top + r.bottom) / 2}) + " click 1");
      X("mousemove --sync 1010 760");
    };
    auto showing = [&](short style, bool zoomed) {
      const bool box = Inside(dlg).m_viewPane.m_pArchiveBox != NULL && ::IsWindowVisible(Inside(dlg).m_viewPane.m_pArchiveBox->m_hWnd) &&
                       Inside(dlg).m_viewPane.m_pArchiveBox->GetCount() == 4;
      const bool view = Inside(dlg).m_viewPane.m_pArchiveView != NULL && ::IsWindowVisible(Inside(dlg).m_viewPane.m_pArchiveView->m_hWnd) &&
                        Inside(dlg).m_viewPane.m_pArchiveView->GetItemCount() == 4;
      return (style == 1 ? box && !view : view && !box) && Inside(dlg).m_pSettings->m_nUnpStyle == style &&
             (Inside(dlg).m_bViewZoomed != 0) == zoomed && settled();
    };
    auto picture = [&](const char* name) {
      RECT r;
      ::GetWindowRect(hwnd, &r);
      Screenshot(r, name);
    };

    chooseFile("note.txt");
    EXPECT_TRUE(styleButtonsEnabled(false)) << "style buttons without a list";
    chooseFile("tree.zip");
    ASSERT_TRUE(PumpAsTheProgram([&] { return showing(1, false) && styleButtonsEnabled(true); }))
        << "the shown archive left the style buttons off";
    picture("archive-style-list-screen.png");

    const struct {
      UINT button;
      short style;
      bool zoomed;
      const char* picture;
    } steps[] = {
        {IDC_WB_LISTSTYLE_SWITCH, 2, false, "archive-style-report-screen.png"},
        {IDC_WB_LISTSTYLE_SHIFT, 1, false, nullptr},
        {IDC_WB_LISTSTYLE_ZOOM, 2, true, "archive-style-zoomed-screen.png"},
        {IDC_WB_LISTSTYLE_ZOOM, 1, false, nullptr},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.button);
      click(step.button);
      ASSERT_TRUE(PumpAsTheProgram([&] { return showing(step.style, step.zoomed); }))
          << "the click left the style at " << Inside(dlg).m_pSettings->m_nUnpStyle;
      EXPECT_EQ(::GetPrivateProfileInt("Style", "UnpStyle", 0, theApp.m_pszProfileName), step.style);
      // The icons by extension are the file list's too: a view that went left them.
      EXPECT_GT(::ImageList_GetImageCount(Inside(dlg).m_panes.m_fileTypeIcons.GetSafeHandle()), 0) << "the view took the icons with it";
      EXPECT_TRUE(::IsWindowEnabled(button(IDC_WB_LISTSTYLE_ZOOM)));
      EXPECT_EQ(::IsWindowEnabled(button(IDC_WB_LISTSTYLE_SWITCH)) != FALSE, !step.zoomed)
          << "the enlarged pane keeps the layout buttons off";
      if (step.picture) picture(step.picture);
    }

    // Another file takes the archive's view, and the buttons go with it.
    chooseFile("note.txt");
    EXPECT_TRUE(PumpAsTheProgram([&] { return !Inside(dlg).m_viewPane.m_bArchiveViewShown && styleButtonsEnabled(false); }))
        << "the style buttons outlived the archive's view";
    // A click on a button that is off changes nothing: the archive chosen
    // after it (input comes in order) shows in the style it had.
    click(IDC_WB_LISTSTYLE_SWITCH);
    chooseFile("tree.zip");
    EXPECT_TRUE(PumpAsTheProgram([&] { return showing(1, false) && styleButtonsEnabled(true); }));
  });
}

// A job with its progress window, which runs until the test lets it end (or
// the user stops it).
struct HeldJob {
  static std::atomic<bool> s_finish;
  static std::atomic<HWND> s_window;

  static void Run(CArchiveJob& job) {
    ProgressCounter remaining{1000};
    CProgressDlg* pProgress = new CProgressDlg(NULL);
    pProgress->Start(job.m_context, &remaining, remaining.load(), "big.bin", 1, 1, "[ZIP書庫 作成] big.zip を作成中...",
                     kProgressAdd);
    pProgress->WaitUntilVisible();
    s_window = pProgress->GetSafeHwnd();
    while (!s_finish && !job.m_context.IsStopRequested()) ::Sleep(10);
    pProgress->CloseAndWait();
    s_window = NULL;
    delete pProgress;
  }
};
std::atomic<bool> HeldJob::s_finish{false};
std::atomic<HWND> HeldJob::s_window{NULL};

// The end signal of a session, of `timeout` or of a closed terminal while a job
// runs ends the program as a run without a screen ends: nothing is asked, the
// job stops and the program ends once it has, with 1.
std::atomic<int> g_endedWith{0};

TEST_F(FilerInputScreenTest, AnEndSignalDuringAJobStopsItWithoutAskingAndEndsTheProgram) {
  JobDispatch::SetTestLine(WriterJob(kFormatZip), &HeldJob::Run);
  HeldJob::s_finish = false;
  g_endedWith = 0;
  const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler([](int nCode) { g_endedWith = nCode; });
  CArchiveJob::StopOnEndSignals();
  Run("", [&](CMainFilerDlg& dlg, HWND) {
    // As a command runs a job; a failed step lets it end.
    dlg.EnableMainWindow(FALSE);
    Inside(dlg).m_job.StartCompress(WriterJob(kFormatZip), CompressRequest());
    struct LetItEnd {
      CMainFilerDlg& dlg;
      ~LetItEnd() {
        HeldJob::s_finish = true;
        Inside(dlg).m_job.PumpUntilEnded();
        dlg.EnableMainWindow(TRUE);
      }
    } letItEnd{dlg};
    ASSERT_TRUE(PumpAsTheProgram([] { return HeldJob::s_window.load() != NULL; })) << "the job never showed its window";
    ASSERT_TRUE(PumpAsTheProgram([] { return !XWindowNamed(".* big[.]zip .*").empty(); }))
        << "the desktop never showed the job's window";
    m_script.AnswerMessageBox("", IDNO);
    kill(getpid(), SIGTERM);
    EXPECT_TRUE(PumpAsTheProgram([] { return g_endedWith.load() != 0; })) << "the job was not stopped";
    EXPECT_EQ(g_endedWith.load(), 1);
    EXPECT_TRUE(m_script.MessageBoxes().empty()) << m_script.MessageBoxes()[0].text;
  });
  CProgressDlg::SetEndProgramHandler(pfnOld);
  JobDispatch::SetTestLine(WriterJob(kFormatZip), NULL);
}

}  // namespace
