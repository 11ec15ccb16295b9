// The main window as the program opens it: its child windows, the layout the
// fixed window size gives, the menu bar and the close.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "BrineFarrowApp.h"
#include "MainFilerDlg.h"
#include "MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldProfile = theApp.m_pszProfileName;
    theApp.m_pszProfileName = ::strdup(Win("BrineFarrow.ini").c_str());
    theApp.m_settings.Load();
    fs::create_directories(Posix("start"));
    theApp.m_settings.m_strSettingSelectedFolder = (Win("start") + "\\").c_str();
    theApp.m_settings.m_strMakeTempPath = Win("temp").c_str();
    theApp.m_settings.m_bTempPathOS = FALSE;
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  void TearDown() override {
    theApp.m_szWorkFolder[0] = '\0';
    std::free(const_cast<char*>(theApp.m_pszProfileName));
    theApp.m_pszProfileName = m_oldProfile;
  }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }

  // Runs the main window modally; `shown` runs once it is on the screen and
  // the window is then closed as its close box closes it.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    CMainFilerDlg dlg;
    CWnd* pOldMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &dlg;
    m_script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
      shown(dlg, hwnd);
      ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    dlg.DoModal();
    theApp.m_pMainWnd = pOldMain;
  }

  static CRect ClientRectOf(HWND dlg, int id) {
    HWND child = ::GetDlgItem(dlg, id);
    CRect rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  bftest::TempDir m_dir;
  LPCTSTR m_oldProfile = nullptr;
  bftest::Script m_script;
};

std::string PicturePath(const char* name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

TEST_F(MainWindowTest, OnePaneWindowShowsEveryPartAndClosesWithTheCloseBox) {
  bool sawWindow = false;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    sawWindow = true;
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    for (int id : {IDD_WINDOW_BAR, IDD_INFO_PANE, IDD_FOLDER_BAR, IDD_VIEW_BAR, IDC_INFOLINE, IDC_MAIN_STATUSBAR,
                   IDC_VIEW_SPLITTER, IDC_LIST_SPLITTER, IDC_PATHLINE, IDC_COUNTLINE, IDC_FOLDERLIST, IDC_FILELIST})
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, id))) << id;
    for (int id : {IDC_LEFTPANE, IDC_RIGHTPANE, IDC_LEFTPATH, IDC_RIGHTPATH, 3006})
      EXPECT_EQ(::GetDlgItem(hwnd, id), nullptr) << id;
    EXPECT_NE(::GetMenu(hwnd), nullptr);
    EXPECT_EQ(dlg.m_strCurFolder, (Win("start") + "\\").c_str());
    EXPECT_STREQ(theApp.m_szWorkFolder, (Win("temp") + "\\bf_tmp\\").c_str());
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("main-window-one-pane.png")));
  });
  EXPECT_TRUE(sawWindow);
}

}  // namespace
