// The main window as the program opens it: its child windows, the layout the
// fixed window size gives, the menu bar and the close.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/text.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

class MainWindowTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    filertest::MainWindowTest::SetUp();
    // Each message box the tests raise is scripted to get IDOK on every showing (Repeat::Always),
    // so no box holds a run open waiting for a click.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }

  // The main window closes as its close box closes it.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    // The base Run returns the code the dialog ended with; every test in this fixture expects
    // IDCANCEL, the code of the close box.
    EXPECT_EQ(filertest::MainWindowTest::Run(shown), IDCANCEL);
  }

  // GetWindowRect gives screen coordinates. MapWindowPoints with a null source converts both
  // corners, the RECT read as two POINTs, into the dialog's client coordinates. Rectangles then
  // compare directly with each other and with the layout's stored rectangles.
  static CRect ClientRectOf(HWND dlg, int id) {
    HWND child = ::GetDlgItem(dlg, id);
    CRect rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
};

// create_directories does nothing when the folder already exists, so every picture test can call
// this first.
std::string PicturePath(const char* name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// Beyond the visible children, the checks cover the child ids that must not exist in the one-pane
// layout, the menu bar, the start folder and the work folder.
TEST_F(MainWindowTest, OnePaneWindowShowsEveryPartAndClosesWithTheCloseBox) {
  bool sawWindow = false;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    sawWindow = true;
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    for (int id : {IDD_WINDOW_BAR, IDD_INFO_PANE, IDD_FOLDER_BAR, IDD_VIEW_BAR, IDC_INFOLINE, IDC_MAIN_STATUSBAR,
                   IDC_VIEW_SPLITTER, IDC_LIST_SPLITTER, IDC_PATHLINE, IDC_COUNTLINE, IDC_FOLDERLIST, IDC_FILELIST})
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, id))) << id;
    // None of these ids, 3006 among them, may have a child window at all in this layout;
    // GetDlgItem must return null.
    for (int id : {IDC_LEFTPANE, IDC_RIGHTPANE, IDC_LEFTPATH, IDC_RIGHTPATH, 3006})
      EXPECT_EQ(::GetDlgItem(hwnd, id), nullptr) << id;
    EXPECT_NE(::GetMenu(hwnd), nullptr);
    // The start folder comes back with a trailing backslash added.
    EXPECT_EQ(Inside(dlg).m_strCurFolder, (Win("start") + "\\").c_str());
    EXPECT_STREQ(theApp.m_szWorkFolder, (Win("temp") + "\\bf_tmp\\").c_str());
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("main-window-one-pane.png")));
  });
  // sawWindow shows the callback ran; without it, the EXPECTs inside it could pass without ever
  // running.
  EXPECT_TRUE(sawWindow);
}

}  // namespace

namespace {

struct DragCase {
  const char* name;
  int mode;     // 1 one pane, 2 two panes
  int barId;
  // dx is the drag distance in pixels; a negative dx drags to the left.
  int dx;
  std::vector<int> left;   // controls whose right edge follows the bar
  std::vector<int> right;  // controls whose left edge follows it
};

// The list area as the pane toggle leaves it for the two-pane filer.
void SwitchToTwoPanes(CMainFilerDlg& dlg) {
  // m_nFilerMode is set between the destroys and the creates, so the path edits and lists are
  // remade while the two-pane mode is in force.
  Inside(dlg).m_panes.DestroyFileList();
  Inside(dlg).m_panes.DestroyFolderList();
  Inside(dlg).m_panes.DestroyPathEdits();
  Inside(dlg).m_nFilerMode = kTwoPanes;
  Inside(dlg).m_panes.CreatePathEdits();
  Inside(dlg).m_panes.CreatePaneLists();
  // Both pane lists are shown after they are made; the drag checks then measure them beside the
  // other visible controls.
  for (int id : {IDC_LEFTPANE, IDC_RIGHTPANE}) ::ShowWindow(::GetDlgItem(dlg.m_hWnd, id), SW_SHOW);
}

// A drag as the mouse makes it: press on the bar, move, release.
void Drag(HWND bar, int dx) {
  ::PostMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
  ::PostMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(dx / 2), 5));
  ::PostMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(dx), 5));
  ::PostMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(dx), 5));
  // The four posted messages wait until Pump dispatches them, so the caller sees the moved
  // rectangles on return. The WORD casts keep a negative dx in the low word as two's complement:
  // -60 becomes 0xFFC4, which a signed x reading turns back into -60.
  bftest::Pump();
}

}  // namespace

TEST_F(MainWindowTest, ListsAndLinesFollowTheSplittersInBothFilerStyles) {
  const DragCase cases[] = {
      {"one pane, list bar left", 1, IDC_LIST_SPLITTER, -60,
       {IDD_FOLDER_BAR, IDC_PATHLINE, IDC_FOLDERLIST}, {IDD_VIEW_BAR, IDC_COUNTLINE, IDC_FILELIST}},
      {"one pane, list bar right", 1, IDC_LIST_SPLITTER, 45,
       {IDD_FOLDER_BAR, IDC_PATHLINE, IDC_FOLDERLIST}, {IDD_VIEW_BAR, IDC_COUNTLINE, IDC_FILELIST}},
      {"one pane, view bar left", 1, IDC_VIEW_SPLITTER, -30, {IDD_INFO_PANE}, {IDC_INFOLINE}},
      {"two panes, list bar left", 2, IDC_LIST_SPLITTER, -50,
       {IDD_FOLDER_BAR, IDC_LEFTPATH, IDC_LEFTPANE}, {IDD_VIEW_BAR, IDC_RIGHTPATH, IDC_RIGHTPANE}},
      {"two panes, view bar right", 2, IDC_VIEW_SPLITTER, 70, {IDD_INFO_PANE}, {IDC_INFOLINE}},
  };
  // Each case opens its own window through Run, so one drag never carries into the next case.
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      if (c.mode == 2) SwitchToTwoPanes(dlg);
      const CRect bar = ClientRectOf(hwnd, c.barId);
      // The view rectangle is saved before the drag; it is compared again at the end.
      const CRect view = Inside(dlg).m_layout.m_viewRect;
      std::map<int, CRect> before;
      for (int id : c.left) {
        before[id] = ClientRectOf(hwnd, id);
        // Before the drag, the controls sit one pixel clear of the bar. With the bar at left 200
        // and right 204, each left control's right edge is 199 and each right control's left edge
        // is 205.
        EXPECT_EQ(before[id].right, bar.left - 1) << id;
      }
      for (int id : c.right) {
        before[id] = ClientRectOf(hwnd, id);
        EXPECT_EQ(before[id].left, bar.right + 1) << id;
      }
      // Only the edges that meet the bar move.
      Drag(::GetDlgItem(hwnd, c.barId), c.dx);
      // The whole bar shifts by dx and keeps its height: with dx -60, left 200 and right 204
      // become 140 and 144.
      EXPECT_EQ(ClientRectOf(hwnd, c.barId), CRect(bar.left + c.dx, bar.top, bar.right + c.dx, bar.bottom));
      for (int id : c.left) {
        CRect expected = before[id];
        // Only the edge next to the bar moves, so a left control's width changes by dx while its
        // left, top and bottom stay.
        expected.right += c.dx;
        EXPECT_EQ(ClientRectOf(hwnd, id), expected) << id;
      }
      for (int id : c.right) {
        CRect expected = before[id];
        expected.left += c.dx;
        EXPECT_EQ(ClientRectOf(hwnd, id), expected) << id;
      }
      // The view splitter moves the left edge of m_viewRect. A list splitter leaves m_viewRect
      // unchanged but rewrites the stored list rectangles.
      if (c.barId == IDC_VIEW_SPLITTER) {
        EXPECT_EQ(Inside(dlg).m_layout.m_viewRect.left, view.left + c.dx);
      } else {
        EXPECT_EQ(Inside(dlg).m_layout.m_viewRect, view);
        // The next list made goes where the lists are now.
        EXPECT_EQ(Inside(dlg).m_layout.m_leftListRect, ClientRectOf(hwnd, c.left.back()));
        EXPECT_EQ(Inside(dlg).m_layout.m_rightListRect, ClientRectOf(hwnd, c.right.back()));
      }
      // Only the two-pane list-bar case writes a picture.
      if (c.mode == 2 && c.barId == IDC_LIST_SPLITTER) {
        EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("main-window-two-panes-dragged.png")));
      }
    });
  }
}

TEST_F(MainWindowTest, AClickOnABarWithoutMovingMovesNothing) {
  Run([&](CMainFilerDlg&, HWND hwnd) {
    const CRect bar = ClientRectOf(hwnd, IDC_LIST_SPLITTER);
    const CRect list = ClientRectOf(hwnd, IDC_FOLDERLIST);
    // A press, two moves by zero and a release: neither the bar nor the folder list moves.
    Drag(::GetDlgItem(hwnd, IDC_LIST_SPLITTER), 0);
    EXPECT_EQ(ClientRectOf(hwnd, IDC_LIST_SPLITTER), bar);
    EXPECT_EQ(ClientRectOf(hwnd, IDC_FOLDERLIST), list);
  });
}

TEST_F(MainWindowTest, ADragStopsAtTheMarginOfTheControlsBeside) {
  Run([&](CMainFilerDlg&, HWND hwnd) {
    // The pane's left edge is read before the drag. A drag of -2000 goes far past it, and the bar
    // stops with its left edge 5 pixels right of that edge.
    const CRect pane = ClientRectOf(hwnd, IDD_INFO_PANE);
    Drag(::GetDlgItem(hwnd, IDC_VIEW_SPLITTER), -2000);
    EXPECT_EQ(ClientRectOf(hwnd, IDC_VIEW_SPLITTER).left, pane.left + 5);
  });
}

TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindow) {
  bool stillThere = false;
  Run([&](CMainFilerDlg&, HWND hwnd) {
    // Each key goes both to the folder list and to the dialog itself, since either could be the
    // one to end the dialog.
    for (int key : {VK_RETURN, VK_ESCAPE}) {
      ::PostMessage(::GetDlgItem(hwnd, IDC_FOLDERLIST), WM_KEYDOWN, key, 0);
      ::PostMessage(hwnd, WM_KEYDOWN, key, 0);
    }
    bftest::Pump();
    // IsWindow is checked first; after the callback the window is closed by the close box, which
    // gives Run its IDCANCEL.
    stillThere = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
  });
  EXPECT_TRUE(stillThere);
}

TEST_F(MainWindowTest, ClosingRemovesTheWorkFolderAndLeavesALinkedFolderAlone) {
  fs::create_directories(Posix("elsewhere"));
  bftest::WriteFileBytes(Posix("elsewhere/keep.txt"), "keep");
  Run([&](CMainFilerDlg&, HWND) {
    const std::string work = Posix("temp/bf_tmp");
    fs::create_directories(work + "/opened");
    bftest::WriteFileBytes(work + "/opened/entry.txt", "viewed");
    fs::create_directory_symlink(Posix("elsewhere"), work + "/link");
  });
  EXPECT_FALSE(fs::exists(Posix("temp/bf_tmp")));
  EXPECT_EQ(bftest::ReadFileBytes(Posix("elsewhere/keep.txt")), "keep");
}

TEST_F(MainWindowTest, AnUnusableLastFolderStartsOnTheDesktop) {
  const struct {
    const char* name;
    std::string folder;
    std::string expected;
  } cases[] = {
      {"missing", Win("gone") + "\\", std::string(theApp.GetDesktopFolder())},
      {"without its backslash", Win("start"), Win("start") + "\\"},
      {"ending in a multibyte character", Win("表"), Win("表") + "\\"},
  };
  // The folder is made so the multibyte case is an existing folder, and only the backslash is in
  // question.
  fs::create_directories(Posix("表"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    theApp.m_settings.m_strSettingSelectedFolder = c.folder.c_str();
    std::string cur;
    // The folder is copied out inside the callback; the dialog is gone once Run returns.
    Run([&](CMainFilerDlg& dlg, HWND) { cur = static_cast<const char*>(Inside(dlg).m_strCurFolder); });
    EXPECT_EQ(cur, c.expected);
    EXPECT_EQ(std::string(theApp.m_settings.m_strSettingSelectedFolder), c.expected);
  }
}

namespace {

// The settings of an old installation: written by the Windows program in
// code page 932, with the filer's folder and a menu style in them.
TEST_F(MainWindowTest, StartsFromAnIniTheOldProgramWroteInCodePage932) {
  fs::create_directories(Posix("日本語フォルダ"));
  const std::string utf8 = "[Setting]\r\nSelectedFolder=" + Win("日本語フォルダ") +
                           "\\\r\n[Style]\r\nMenuStyle=2\r\n[View]\r\nForeGround=1\r\n";
  std::string cp932;
  ASSERT_TRUE(bfwin::Utf8ToCp932(utf8, &cp932));
  // The converted bytes must differ from the UTF-8 text, so the test really needs the code page
  // 932 decoding to pass.
  ASSERT_NE(cp932, utf8);
  bftest::WriteFileBytes(Posix("BrineFarrow.ini"), cp932);
  // Load reads the file before Run, so the dialog starts from these settings.
  theApp.m_settings.Load();
  std::string cur;
  DWORD exStyle = 0;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    cur = static_cast<const char*>(Inside(dlg).m_strCurFolder);
    exStyle = static_cast<DWORD>(::GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  });
  EXPECT_EQ(cur, Win("日本語フォルダ") + "\\");
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "ForeGround keeps the window on top";
  EXPECT_EQ(theApp.m_settings.m_nMenuStyle, 2);
}

// OpenDropped takes main-style arguments and is called on a dialog that is never shown. A folder
// becomes current. A file makes its folder current, selects its name and returns TRUE. With
// several items the last decides, and a missing path leaves the start folder.
TEST_F(MainWindowTest, ADroppedFolderBecomesCurrentAndADroppedFileSelectsItself) {
  fs::create_directories(Posix("a/b"));
  bftest::WriteFileBytes(Posix("a/b/picked.txt"), "x");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string folder, selected;
    BOOL fileSelected;
  };
  const Case cases[] = {
      {"a folder", {Win("a")}, Win("a") + "\\", "", FALSE},
      {"a file", {Win("a/b/picked.txt")}, Win("a/b") + "\\", "picked.txt", TRUE},
      {"a file, then a folder", {Win("a/b/picked.txt"), Win("a")}, Win("a") + "\\", "", FALSE},
      {"nothing there", {Win("gone")}, Win("start") + "\\", "", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFilerDlg dlg;
    Inside(dlg).m_strCurFolder = (Win("start") + "\\").c_str();
    // argv[0] is the program name, as main receives it; the dropped items follow.
    std::vector<std::string> args{"BrineFarrow"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // &a[0] gives a writable char* into each string. args outlives argv because both live for the
    // same loop iteration.
    for (auto& a : args) argv.push_back(&a[0]);
    EXPECT_EQ(dlg.OpenDropped(static_cast<int>(argv.size()), argv.data()), c.fileSelected);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), c.folder);
    // The selected name matters only when a file was selected.
    if (c.fileSelected) {
      EXPECT_EQ(std::string(Inside(dlg).m_strSelName), c.selected);
    }
  }
}

}  // namespace
