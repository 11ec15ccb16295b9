// The main window's filters, histories, navigation, drops, watcher reports
// and memory-release messages, on temporary trees.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "panes/FileFilter.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/dragdrop.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// Copies the list head to tail into strings, so a test can compare it with EXPECT_EQ or sort it
// first.
std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> items;
  for (POSITION pos = list.GetHeadPosition(); pos != NULL;) items.emplace_back(list.GetNext(pos));
  return items;
}

// Matches whole entries with a case-sensitive compare. The pane lists are looked up with a leading
// letter before the name, as "fb.jpg" for b.jpg, so the caller must pass the entry text exactly as
// stored.
bool Contains(const CStringList& list, const std::string& item) {
  for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
    if (std::string(list.GetNext(pos)) == item) return true;
  return false;
}

// Reads the file list in row order. GetSel returns a positive value only for a selected row, so
// both 0 and an error value are skipped.
std::vector<std::string> SelectedFiles(CMainFilerDlg& dlg) {
  std::vector<std::string> names;
  for (int i = 0; i < Inside(dlg).m_panes.m_fileList.GetCount(); i++) {
    if (Inside(dlg).m_panes.m_fileList.GetSel(i) <= 0) continue;
    CString text;
    Inside(dlg).m_panes.m_fileList.GetItemText(i, text);
    names.emplace_back(text);
  }
  return names;
}

// Texts are read by position, top item first, so they follow the menu's order.
std::vector<std::string> MenuTexts(CMenu* pMenu) {
  std::vector<std::string> texts;
  for (UINT i = 0; i < pMenu->GetMenuItemCount(); i++) {
    CString text;
    pMenu->GetMenuString(i, text, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  return texts;
}

// A drop from another program: the block the system hands the window.
HDROP DropOf(const std::vector<std::string>& paths) {
  // Counts the header, each path with its own terminating zero, and one more zero that ends the
  // list. For two paths of 4 and 5 characters, that is sizeof(DROPFILES) + 1 + 5 + 6 bytes.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) size += p.size() + 1;
  // GMEM_ZEROINIT supplies the final zero and leaves the header's other fields at zero. With fWide
  // left false, the paths are read as narrow characters.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = static_cast<BYTE*>(::GlobalLock(block));
  DROPFILES header{};
  // pFiles is the offset of the first path from the start of the block, so the paths begin right
  // after the header.
  header.pFiles = sizeof(DROPFILES);
  std::memcpy(bytes, &header, sizeof header);
  size_t at = sizeof(DROPFILES);
  for (const std::string& p : paths) {
    std::memcpy(bytes + at, p.c_str(), p.size() + 1);
    at += p.size() + 1;
  }
  ::GlobalUnlock(block);
  return static_cast<HDROP>(block);
}

// Window-level tests on temporary trees; the base fixture supplies Run, the paths and the settings
// file.
class FilerNavigationTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Every message box is answered OK, every time, so no test waits on a box.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
};

// Each step sends one filter message and then checks four things: the ten flags, the listed files,
// the status bar text and the saved settings. A group message toggles that group. The image and
// text steps add up, and taking the last group away turns the all-files flag back on.
TEST_F(FilerNavigationTest, FilterBoxesKeepAllFilesExactlyWhenNoGroupIsSetAndSaveEachChange) {
  for (const char* f : {"a.zip", "b.jpg", "c.txt", "d.exe"}) Write("start/" + std::string(f));
  struct Step {
    UINT message;
    std::vector<int> flags;  // the ten, in [FileFilter] order
    std::vector<std::string> files;
    const char* status;
  };
  const Step steps[] = {
      {WM_FILTER_IMAGE, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {"b.jpg"}, "画像ﾌｧｲﾙを表示"},
      {WM_FILTER_TEXT, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, {"b.jpg", "c.txt"}, "画像/ﾃｷｽﾄﾌｧｲﾙを表示"},
      {WM_FILTER_IMAGE, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {"c.txt"}, "ﾃｷｽﾄﾌｧｲﾙを表示"},
      // The last group taken away shows all files again.
      {WM_FILTER_TEXT, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"a.zip", "b.jpg", "c.txt", "d.exe"}, "全てのﾌｧｲﾙを表示"},
      {WM_FILTER_EXE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {"d.exe"}, "実行ﾌｧｲﾙを表示"},
      {WM_FILTER_ARCHIVE, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {"a.zip", "d.exe"}, "圧縮/実行ﾌｧｲﾙを表示"},
      {WM_FILTER_ALL, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"a.zip", "b.jpg", "c.txt", "d.exe"}, "全てのﾌｧｲﾙを表示"},
      // All files again on a checked box leaves it checked.
      {WM_FILTER_ALL, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"a.zip", "b.jpg", "c.txt", "d.exe"}, "全てのﾌｧｲﾙを表示"},
  };
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.status);
      ::SendMessage(hwnd, s.message, 0, 0);
      // Copies kFilterFlagCount flags so the whole array is compared in one go.
      std::vector<int> flags(Inside(dlg).m_panes.m_filterFlags, Inside(dlg).m_panes.m_filterFlags + kFilterFlagCount);
      EXPECT_EQ(flags, s.flags);
      std::vector<std::string> files = Items(Inside(dlg).m_panes.m_fileItems);
      // The listing order is not what is checked, so the names are sorted to match the step's
      // sorted list.
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, s.files);
      char status[256] = {};
      // The filter description is in the status bar's second part, index 1.
      Inside(dlg).m_statusBar.SendMessage(SB_GETTEXT, 1, reinterpret_cast<LPARAM>(status));
      EXPECT_STREQ(status, s.status);
      // The [FileFilter] key of each flag, in flag order.
      const char* const keys[kFilterFlagCount] = {"AllMode",   "EncodeMode", "ImageMode", "TextMode",  "UserMode1",
                                                  "UserMode2", "UserMode3",  "MovieMode", "MusicMode", "ExeMode"};
      for (int i = 0; i < kFilterFlagCount; i++) {
        SCOPED_TRACE(keys[i]);
        // Checked after every step, so each single change must already be written to the
        // [FileFilter] section, and the view bar's box must match the flag.
        EXPECT_EQ(IniValue("FileFilter", keys[i]), s.flags[i]);
        EXPECT_EQ(Inside(dlg).m_viewBar.Button(kFilterCheckIds[i])->GetCheck(), s.flags[i]);
      }
    }
  });
  // Runs after the window has closed: the app's settings record holds the last step's flags, all
  // files on and executables off.
  EXPECT_TRUE(theApp.m_settings.m_bAllMode) << "the settings record keeps the last flags";
  EXPECT_FALSE(theApp.m_settings.m_bExeMode);
}

TEST_F(FilerNavigationTest, AFilterInTwoPanesReListsOnlyTheActivePane) {
  for (const char* f : {"a.zip", "b.jpg"}) Write("start/" + std::string(f));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    // SetSel alone sends no notification, so the LBN_SELCHANGE the parent would get is sent by
    // hand to make the right pane active.
    Inside(dlg).m_panes.m_rightPane.SetSel(0, TRUE);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RIGHTPANE, LBN_SELCHANGE), reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_rightPane.m_hWnd));
    ASSERT_TRUE(Inside(dlg).m_panes.m_rightPane.IsActive());
    ::SendMessage(hwnd, WM_FILTER_IMAGE, 0, 0);
    // Only the active right pane is filtered down to the image; the left pane still lists the
    // archive.
    EXPECT_TRUE(Contains(Inside(dlg).m_panes.m_rightPane.m_items, "fb.jpg"));
    EXPECT_FALSE(Contains(Inside(dlg).m_panes.m_rightPane.m_items, "fa.zip"));
    EXPECT_TRUE(Contains(Inside(dlg).m_panes.m_leftPane.m_items, "fa.zip")) << "the inactive pane keeps its list";
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
  });
}

// No window is created here. The menu is loaded straight into the dialog object and destroyed by
// hand at the end, because nothing else owns it.
TEST_F(FilerNavigationTest, TheVisitedMenuKeepsTwentyNewestFirstAndRenumbersAfterAThousandIds) {
  CMainFilerDlg dlg;
  ASSERT_TRUE(Inside(dlg).m_menus.m_mainMenu.LoadMenu(IDR_MAIN_MENU));
  CMenu* pMenu = Inside(dlg).m_menus.HistoryMenu(FALSE);
  ASSERT_NE(pMenu, nullptr);
  // An empty history shows a single placeholder item.
  EXPECT_EQ(MenuTexts(pMenu), std::vector<std::string>{"なし"});
  // Twenty-one pushes against a limit of twenty drop f1. Push n gets the label [n] and the id
  // ID_NAVHISTORY_FIRST + n - 1, so f21 is on top with FIRST + 20.
  for (int i = 1; i <= 21; i++) Inside(dlg).m_panes.PutOnHistoryMenu(FALSE, ("C:\\f" + std::to_string(i) + "\\").c_str());
  std::vector<std::string> texts = MenuTexts(pMenu);
  ASSERT_EQ(texts.size(), 20u);
  EXPECT_EQ(texts.front(), "[21] C:\\f21\\");
  EXPECT_EQ(texts.back(), "[2] C:\\f2\\") << "the 21st pushed the oldest out";
  EXPECT_EQ(pMenu->GetMenuItemID(0), static_cast<UINT>(ID_NAVHISTORY_FIRST + 20));
  // Pushing the folder that is already on top adds nothing and renumbers nothing.
  Inside(dlg).m_panes.PutOnHistoryMenu(FALSE, "C:\\f21\\");
  EXPECT_EQ(MenuTexts(pMenu), texts) << "the folder on top again changes nothing";

  // Forcing the next id to 1000 makes the next push renumber everything. The twenty kept entries,
  // the new one and f21 down to f3, are relabelled [20] to [1]. The ids run FIRST + 0 to FIRST +
  // 18 from f21 to f3, the new entry takes FIRST + 19, and the counter resumes at 20.
  Inside(dlg).m_panes.m_nNavHistoryNext = 1000;
  Inside(dlg).m_panes.PutOnHistoryMenu(FALSE, "C:\\new\\");
  texts = MenuTexts(pMenu);
  ASSERT_EQ(texts.size(), 20u);
  EXPECT_EQ(texts[0], "[20] C:\\new\\");
  EXPECT_EQ(pMenu->GetMenuItemID(0), static_cast<UINT>(ID_NAVHISTORY_FIRST + 19));
  EXPECT_EQ(texts[1], "[19] C:\\f21\\");
  EXPECT_EQ(pMenu->GetMenuItemID(1), static_cast<UINT>(ID_NAVHISTORY_FIRST + 0));
  EXPECT_EQ(texts[19], "[1] C:\\f3\\");
  EXPECT_EQ(pMenu->GetMenuItemID(19), static_cast<UINT>(ID_NAVHISTORY_FIRST + 18));
  EXPECT_EQ(Inside(dlg).m_panes.m_nNavHistoryNext, 20);

  // The output menu is a list of its own.
  Inside(dlg).m_panes.AddOutputHistoryMenu("C:\\out\\");
  EXPECT_EQ(MenuTexts(Inside(dlg).m_menus.HistoryMenu(TRUE)), std::vector<std::string>{"[1] C:\\out\\"});
  Inside(dlg).m_menus.m_mainMenu.DestroyMenu();
}

TEST_F(FilerNavigationTest, TheStartFolderIsTheFirstVisitedFolder) {
  fs::create_directories(Posix("a"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    EXPECT_EQ(MenuTexts(Inside(dlg).m_menus.HistoryMenu(FALSE)), std::vector<std::string>{"[1] " + WinFolder("start")});
    // The watcher is pointed at the start folder from the first listing.
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_watcherMain.m_strFolder), WinFolder("start"));
    Inside(dlg).m_panes.GoToFolder(WinFolder("a").c_str());
    EXPECT_EQ(MenuTexts(Inside(dlg).m_menus.HistoryMenu(FALSE)),
              (std::vector<std::string>{"[2] " + WinFolder("a"), "[1] " + WinFolder("start")}));
    ::SendMessage(hwnd, WM_GO_BACK, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("start"));
    ::SendMessage(hwnd, WM_GO_FORWARD, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("a"));
  });
}

TEST_F(FilerNavigationTest, BackAndForwardSkipVanishedFoldersAndUpStopsAtTheRoot) {
  for (const char* f : {"a", "b", "c", "c/d"}) fs::create_directories(Posix(f));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // The visited order becomes start, a, b, c/d.
    for (const char* f : {"a", "b", "c/d"}) Inside(dlg).m_panes.GoToFolder(WinFolder(f).c_str());
    fs::remove(Posix("b"));
    ::SendMessage(hwnd, WM_GO_BACK, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("a")) << "b is gone and skipped";
    ::SendMessage(hwnd, WM_GO_BACK, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("start")) << "the folder the filer opened on";
    ::SendMessage(hwnd, WM_GO_BACK, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("start")) << "the first entry stays";
    ::SendMessage(hwnd, WM_GO_FORWARD, 0, 0);
    ::SendMessage(hwnd, WM_GO_FORWARD, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("c/d"));
    EXPECT_TRUE(Contains(Inside(dlg).m_panes.m_folderItems, "00000oC:")) << "the folder list follows";

    ::SendMessage(hwnd, WM_GO_UP, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("c"));
    CString strTop;
    Inside(dlg).m_menus.HistoryMenu(FALSE)->GetMenuString(0, strTop, MF_BYPOSITION);
    // Mid after the first space strips the "[n] " label, leaving the folder path.
    EXPECT_EQ(std::string(strTop.Mid(strTop.Find(' ') + 1)), WinFolder("c"));
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_watcherMain.m_strFolder), WinFolder("c")) << "the watcher follows";

    // A subfolder chosen in the folder list is watched and recorded too.
    Inside(dlg).m_panes.m_folderList.SetCurSel(Inside(dlg).m_panes.m_folderList.GetCount() - 1);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FOLDERLIST, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_folderList.m_hWnd));
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("c/d"));
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_watcherMain.m_strFolder), WinFolder("c/d"));
    Inside(dlg).m_menus.HistoryMenu(FALSE)->GetMenuString(0, strTop, MF_BYPOSITION);
    EXPECT_EQ(std::string(strTop.Mid(strTop.Find(' ') + 1)), WinFolder("c/d"));

    Inside(dlg).m_panes.GoToFolder("C:\\");
    ::SendMessage(hwnd, WM_GO_UP, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), "C:\\");

    // The drive combo's first drive is C:, the root.
    Inside(dlg).m_panes.GoToFolder(WinFolder("a").c_str());
    ASSERT_GT(Inside(dlg).m_folderBar.m_driveCombo.GetCount(), 0);
    Inside(dlg).m_folderBar.m_driveCombo.SetCurSel(0);
    ::SendMessage(hwnd, WM_DRIVE_SELECTED, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), "C:\\");
  });
}

// A current folder that went falls back to the root of its drive, whole with
// its backslash, or to the system drive's root when its drive is gone too:
// found by the reload, after a drive the combo or the drive list offers that
// cannot be searched.
TEST_F(FilerNavigationTest, AFolderThatWentFallsBackToItsDrivesRootOrTheSystemDrives) {
  // Six cases, three ways of reaching the folder times folder-gone or drive-gone. Each case runs a
  // fresh window, and all six expect C:\.
  enum Way { kReload, kDriveCombo, kDriveList };
  const struct {
    Way way;
    bool driveGone;
  } cases[] = {{kReload, false},    {kReload, true},    {kDriveCombo, false},
               {kDriveCombo, true}, {kDriveList, false}, {kDriveList, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.way) + (c.driveGone ? " drive gone" : " folder gone"));
    // Recreated for each case because the previous case removed it.
    fs::create_directories(Posix("gone"));
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      Inside(dlg).m_panes.GoToFolder(WinFolder("gone").c_str());
      fs::remove(Posix("gone"));
      // Swaps in a drive letter to stand for a drive that has gone along with the folder.
      if (c.driveGone) Inside(dlg).m_strCurFolder = "Q:\\gone\\";
      switch (c.way) {
        case kReload:
          ::SendMessage(hwnd, WM_RELOAD_FOLDER, 0, 0);
          break;
        case kDriveCombo:
          // With no drive chosen in the combo, the drive message has nothing to go to and must
          // fall back.
          Inside(dlg).m_folderBar.m_driveCombo.SetCurSel(-1);
          ::SendMessage(hwnd, WM_DRIVE_SELECTED, 0, 0);
          break;
        case kDriveList: {
          Inside(dlg).m_viewPane.ShowDriveList();
          HWND list = Inside(dlg).m_viewPane.m_driveList.m_hWnd;
          ASSERT_NE(list, nullptr);
          // The first row's text is overwritten with Q: and that row selected, then the
          // double-click notification the list would send is sent to the window.
          char drive[] = "Q:";
          ListView_SetItemText(list, 0, 0, drive);
          ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          NMHDR dbl = {list, IDC_DRIVELIST, static_cast<UINT>(NM_DBLCLK)};
          ::SendMessage(hwnd, WM_NOTIFY, IDC_DRIVELIST, reinterpret_cast<LPARAM>(&dbl));
          break;
        }
      }
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), "C:\\");
    });
  }
}

TEST_F(FilerNavigationTest, TheOutputButtonGoesToNewerThenOlderOutputsAndAWrittenListRecordsItsFolder) {
  for (const char* f : {"out1", "out2", "gone"}) fs::create_directories(Posix(f));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // The output history holds out1, then gone. The written list below adds its own folder, out2,
    // as the newest.
    for (const char* f : {"out1", "gone"}) Inside(dlg).m_panes.m_history.AddOutputFolder(WinFolder(f).c_str());
    const std::string list = Win("out2") + "\\files.crc";
    ::SendMessage(hwnd, WM_CRCLIST_WRITTEN, reinterpret_cast<WPARAM>(list.c_str()), 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("start")) << "a written list leaves the folder alone";
    fs::remove(Posix("gone"));
    ::SendMessage(hwnd, WM_GO_OUTPUT, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("out2"));
    ::SendMessage(hwnd, WM_GO_OUTPUT, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("out1")) << "the vanished one is skipped";
    ::SendMessage(hwnd, WM_GO_OUTPUT, 0, 0);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("out1"));
    CString strTop;
    Inside(dlg).m_menus.HistoryMenu(TRUE)->GetMenuString(0, strTop, MF_BYPOSITION);
    EXPECT_EQ(std::string(strTop), "[1] " + WinFolder("out2"));
  });
}

TEST_F(FilerNavigationTest, DropsOpenTheFoldersAndSelectTheFiles) {
  for (const char* f : {"a/1.txt", "a/2.txt", "a/3.txt", "b/4.txt"}) Write(f);
  // A folder path longer than any fixed buffer of the old drop code.
  std::string deep = "deep";
  // Six levels of 200 characters each give a folder path over 1200 characters long.
  for (int i = 0; i < 6; i++) deep += "/" + std::string(200, static_cast<char>('k' + i));
  fs::create_directories(Posix(deep));
  struct Case {
    const char* name;
    std::vector<std::string> dropped;
    std::string folder;
    std::vector<std::string> selected;
  };
  // The last dropped item decides the folder. If it is a file, that file is selected, along with
  // the other dropped files from the same folder. A folder selects nothing, and a path that does
  // not exist leaves the start folder.
  const Case cases[] = {
      {"three files of one folder", {Win("a/1.txt"), Win("a/2.txt"), Win("a/3.txt")}, WinFolder("a"),
       {"1.txt", "2.txt", "3.txt"}},
      {"files of two folders", {Win("a/1.txt"), Win("b/4.txt")}, WinFolder("b"), {"4.txt"}},
      {"a folder", {Win("b")}, WinFolder("b"), {}},
      {"a folder, then a file", {Win("b"), Win("a/2.txt")}, WinFolder("a"), {"2.txt"}},
      {"a file, then a folder", {Win("a/2.txt"), Win("b")}, WinFolder("b"), {}},
      {"the root", {"C:\\"}, "C:\\", {}},
      {"a folder with its separator", {WinFolder("a")}, WinFolder("a"), {}},
      {"a long path", {Win(deep)}, WinFolder(deep), {}},
      {"nothing usable", {Win("none")}, WinFolder("start"), {}},
  };
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Each case starts from the start folder, so the folder it ends in and the top of the
      // visited menu come only from the drop.
      Inside(dlg).m_panes.GoToFolder(WinFolder("start").c_str());
      ::SendMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(c.dropped)), 0);
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), c.folder);
      EXPECT_EQ(SelectedFiles(dlg), c.selected);
      CString strTop;
      Inside(dlg).m_menus.HistoryMenu(FALSE)->GetMenuString(0, strTop, MF_BYPOSITION);
      EXPECT_EQ(std::string(strTop.Mid(strTop.Find(' ') + 1)), c.folder) << "recorded as visited";
    }
  });
}

TEST_F(FilerNavigationTest, AFileMadeByAnotherProgramAppearsWithoutAKeyPress) {
  fs::create_directories(Posix("right"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // Shortens the watcher's quiet time to 20 ms so the change is reported quickly.
    Inside(dlg).m_panes.m_watcherMain.m_nQuietMs = 20;
    // Waits until the change handle is open; a file written before that would not be reported.
    ASSERT_TRUE(bftest::WaitUntil([&] { return Inside(dlg).m_panes.m_watcherMain.m_hChange.load() != NULL; }, 20000));
    Write("start/outside.txt");
    EXPECT_TRUE(bftest::WaitUntil([&] { return Contains(Inside(dlg).m_panes.m_fileItems, "outside.txt"); }, 20000));
    fs::remove(Posix("start/outside.txt"));
    EXPECT_TRUE(bftest::WaitUntil([&] { return !Contains(Inside(dlg).m_panes.m_fileItems, "outside.txt"); }, 20000));

    // Two panes: a change in the inactive pane's folder re-lists that pane.
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    Inside(dlg).m_panes.m_watcherRight.m_nQuietMs = 20;
    ASSERT_TRUE(bftest::WaitUntil([&] { return Inside(dlg).m_panes.m_watcherRight.m_hChange.load() != NULL; }, 20000));
    Write("start/both.txt");
    EXPECT_TRUE(bftest::WaitUntil([&] {
      return Contains(Inside(dlg).m_panes.m_leftPane.m_items, "fboth.txt") && Contains(Inside(dlg).m_panes.m_rightPane.m_items, "fboth.txt");
    }, 20000));
    EXPECT_TRUE(Inside(dlg).m_panes.m_leftPane.IsActive());
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("start"));
    ::SendMessage(hwnd, WM_TOGGLE_PANES, 0, 0);
    // Leaving two panes must have stopped the right watcher's thread and cleared its pointer.
    EXPECT_EQ(Inside(dlg).m_panes.m_watcherRight.m_pThread.load(), nullptr) << "leaving two panes ends its watcher";
  });
}

TEST_F(FilerNavigationTest, MemoryReleaseMovesTheProgressBarOrTheTrayButtonCaption) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    CButton button;
    ASSERT_TRUE(button.Create("物理ﾒﾓﾘ解放", WS_CHILD, CRect(0, 0, 80, 20), &dlg, 0x7777));
    Inside(dlg).m_pMemFreeButton = &button;
    ::SendMessage(hwnd, WM_MEMFREE_BEGIN, 0, 0);
    ::SendMessage(hwnd, WM_MEMFREE_STEP, 40, 0);
    // Out of the tray, a step moves the progress bar and leaves the button caption unchanged.
    EXPECT_EQ(Inside(dlg).m_infoPane.m_progress.GetPos(), 40);
    ::SendMessage(hwnd, WM_MEMFREE_TRAY_STEP, 40, 0);
    EXPECT_EQ(bftest::GetText(hwnd, 0x7777), "物理ﾒﾓﾘ解放") << "not in the tray";
    g_bInTray = 1;
    ::SendMessage(hwnd, WM_MEMFREE_STEP, 60, 0);
    EXPECT_EQ(Inside(dlg).m_infoPane.m_progress.GetPos(), 40) << "in the tray the bar stays";
    ::SendMessage(hwnd, WM_MEMFREE_TRAY_STEP, 60, 0);
    // In the tray, the step shows as a percentage caption and the bar keeps its old position. A
    // step of 0 restores the caption.
    EXPECT_EQ(bftest::GetText(hwnd, 0x7777), " 60 %");
    ::SendMessage(hwnd, WM_MEMFREE_TRAY_STEP, 0, 0);
    EXPECT_EQ(bftest::GetText(hwnd, 0x7777), "物理ﾒﾓﾘ解放");
    // Cleared before the button is destroyed, so the dialog keeps no pointer to a window that has
    // gone.
    g_bInTray = 0;
    Inside(dlg).m_pMemFreeButton = NULL;
    button.DestroyWindow();
  });
}

}  // namespace
