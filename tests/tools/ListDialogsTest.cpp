// The dialogs of the bookmark, launcher and URL lists: the shared row
// operations (blocks, first and last rows, icons moving with their rows), the
// name dialog's two modes, the URL dialog's checks, and what OK and Cancel
// leave in the settings and the list files. Each dialog is also drawn to a
// picture in the test output.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppSettings.h"
#include "BookmarkDlgs.h"
#include "BrineFarrowApp.h"
#include "LauncherEditDlg.h"
#include "TestSupport.h"
#include "UrlEditDlg.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

// Writes the dialog's picture to a "tools" subfolder of the test output and checks that no static
// text in it is clipped. Without TEST_OUTPUT_DIR it does nothing, so neither check runs.
void WritePicture(HWND hDlg, const char* pszName) {
#ifdef TEST_OUTPUT_DIR
  const fs::path dir = fs::path(TEST_OUTPUT_DIR) / "tools";
  fs::create_directories(dir);
  EXPECT_TRUE(bftest::WritePng(hDlg, (dir / pszName).string()));
  EXPECT_TRUE(bftest::ClippedStaticTexts(hDlg).empty()) << pszName;
#endif
}

// Text longer than 511 characters comes back cut short.
std::string WindowText(HWND hWnd) {
  char text[512] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

HWND ListOf(HWND hDlg) { return ::GetDlgItem(hDlg, IDC_LIST_ROWS); }

// Joins the text of one column from every row, commas between rows, so bookmarks A, B and C in
// column 0 give "A,B,C" and an empty list gives "". LVM_GETITEMTEXT takes the row index in wParam,
// so only iSubItem needs setting. Any text past 255 characters is cut.
std::string Column(HWND hDlg, int nColumn) {
  std::string s;
  const HWND hList = ListOf(hDlg);
  const int n = static_cast<int>(::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; i++) {
    char text[256] = "";
    LVITEM item = {};
    item.iSubItem = nColumn;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessage(hList, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    if (i) s += ",";
    s += text;
  }
  return s;
}

// LVM_GETNEXTITEM started from -1 finds the first selected row, and each later call starts after
// the row last found. The loop ends when the call returns -1, so the rows come back in ascending
// order.
std::vector<int> Selected(HWND hDlg) {
  std::vector<int> rows;
  const HWND hList = ListOf(hDlg);
  for (int i = -1; (i = static_cast<int>(::SendMessage(hList, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
    rows.push_back(i);
  return rows;
}

// Returns the image index of each row in row order, which shows whether an icon moved with its
// row.
std::vector<int> Images(HWND hDlg) {
  std::vector<int> images;
  const HWND hList = ListOf(hDlg);
  const int n = static_cast<int>(::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; i++) {
    LVITEM item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    ::SendMessage(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    images.push_back(item.iImage);
  }
  return images;
}

// Clears selection and focus on every row first, since index -1 with a zero state applies the mask
// to all rows. It then selects only the given rows and focuses none. An empty vector leaves no row
// selected.
void Select(HWND hDlg, const std::vector<int>& rows) {
  const HWND hList = ListOf(hDlg);
  LVITEM clear = {};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessage(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  for (int row : rows) {
    LVITEM item = {};
    item.state = item.stateMask = LVIS_SELECTED;
    ::SendMessage(hList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
}

// Points the application's profile at an ini file in a temporary folder, fills an image list from
// the main bitmap strip and answers every message box with OK. Together these let each modal
// dialog run without any user input.
class ListDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The old pointer is kept so TearDown can put it back after freeing the copy.
    m_oldProfile = theApp.m_pszProfileName;
    m_strProfile = bftest::WinPathOf(m_dir.PosixPath("BrineFarrow.ini"));
    // The copy comes from strdup, so TearDown releases it with free.
    theApp.m_pszProfileName = ::strdup(m_strProfile.c_str());
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 126, 0);
    CBitmap strip;
    // Light grey becomes the mask colour. If the bitmap fails to load the list stays empty, and
    // the image-count check in the row test would fail.
    if (strip.LoadBitmap(IDB_MAIN_IMAGES)) m_images.Add(&strip, RGB(196, 196, 196));
    // Answering every box keeps a refusal's message box from blocking the dialog's thread.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  void TearDown() override {
    std::free(const_cast<char*>(theApp.m_pszProfileName));
    theApp.m_pszProfileName = m_oldProfile;
  }

  // Each title T becomes a row with path "C:\T\". Any previous array is deleted first. An empty
  // list leaves a null array and a count of 0.
  void SetBookmarks(const std::vector<std::string>& titles) {
    std::vector<TitledPath> rows;
    for (const std::string& t : titles) rows.push_back({("C:\\" + t + "\\").c_str(), t.c_str()});
    delete[] m_settings.m_pBookmarks;
    m_settings.m_nBookmarkCount = static_cast<int>(rows.size());
    m_settings.m_pBookmarks = rows.empty() ? nullptr : new TitledPath[rows.size()];
    for (size_t i = 0; i < rows.size(); i++) m_settings.m_pBookmarks[i] = rows[i];
  }

  // Runs the dialog with the action on it; the message boxes' texts go to m_asked.
  INT_PTR Run(CDialog& dlg, int nIDD, std::function<void(HWND)> action) {
    // The script keeps every message box from earlier runs, so only those past this count go into
    // m_asked.
    const size_t nBefore = m_script.MessageBoxes().size();
    // DoModal returns only once the dialog closes, so each action here ends by clicking OK or
    // Cancel.
    m_script.OnDialog(bftest::Target::Dialog(nIDD), std::move(action));
    const INT_PTR nResult = dlg.DoModal();
    m_asked.clear();
    const auto asked = m_script.MessageBoxes();
    for (size_t i = nBefore; i < asked.size(); i++) m_asked.push_back(asked[i].text);
    return nResult;
  }

  // The list files are read from a "設定" folder beside the profile in the temporary folder.
  std::string ListFile(const char* pszName) {
    return bftest::ReadFileBytes(m_dir.PosixPath(std::string("設定/") + pszName));
  }

  bftest::TempDir m_dir;
  std::string m_strProfile;
  LPCTSTR m_oldProfile = nullptr;
  bftest::Script m_script;
  CAppSettings m_settings;
  CImageList m_images;
  std::vector<std::string> m_asked;
};

// Traces: Down on rows 0 and 2 of A,B,C,D,E moves A past B and C past D, giving B,A,D,C,E with
// rows 1 and 3 still selected. Deleting rows 1 and 3 gives A,C,E. D had been at 3 and sat at 2
// once B was gone, so the row now at 2, E, is selected.
TEST_F(ListDialogsTest, RowOperationsMoveBlocksAndKeepTheEnds) {
  enum Op { kUp = IDC_LIST_UP, kDown = IDC_LIST_DOWN, kDelete = IDC_LIST_DELETE };
  const struct {
    Op op;
    std::vector<int> selected;
    const char* rows;
    std::vector<int> selectedAfter;
  } cases[] = {
      {kUp, {0}, "A,B,C,D,E", {0}},              // the first row stays
      {kDown, {4}, "A,B,C,D,E", {4}},            // the last row stays
      {kUp, {2}, "A,C,B,D,E", {1}},
      {kDown, {1, 2}, "A,D,B,C,E", {2, 3}},      // a block moves as one
      {kUp, {0, 1, 3}, "A,B,D,C,E", {0, 1, 2}},  // a block at the top stays, the rest moves
      {kDown, {3, 4}, "A,B,C,D,E", {3, 4}},
      {kDown, {0, 2}, "B,A,D,C,E", {1, 3}},
      {kDelete, {1, 3}, "A,C,E", {2}},           // the row at the last deleted place
      {kDelete, {4}, "A,B,C,D", {3}},            // the new last row
      {kDelete, {}, "A,B,C,D,E", {}},            // nothing without a selection
      {kDelete, {0, 1, 2, 3, 4}, "", {}},
  };
  // Set once only: every case cancels its own dialog, so each one starts again from A to E.
  SetBookmarks({"A", "B", "C", "D", "E"});
  for (const auto& c : cases) {
    CBookmarkEditDlg dlg(&m_settings, &m_images);
    std::string rows;
    std::vector<int> after;
    // Rows and selection are copied inside the action, since the list control is destroyed once
    // DoModal returns.
    Run(dlg, CBookmarkEditDlg::IDD, [&](HWND hDlg) {
      Select(hDlg, c.selected);
      bftest::Click(hDlg, c.op);
      rows = Column(hDlg, 0);
      after = Selected(hDlg);
      bftest::Click(hDlg, IDCANCEL);
    });
    EXPECT_EQ(rows, c.rows) << "case " << &c - cases;
    EXPECT_EQ(after, c.selectedAfter) << "case " << &c - cases;
  }
  EXPECT_EQ(m_settings.m_nBookmarkCount, 5) << "Cancel keeps the list";
  // The image list is shared with the dialogs, and it must still hold pictures after all of them
  // have closed.
  EXPECT_GT(m_images.GetImageCount(), 0) << "the lists borrow the main window's pictures and leave them";
}

// Trace: Up on row 2 turns A,B,C into A,C,B, and deleting row 0 leaves C,B. That is the order
// checked in the settings and in bookmark_list.ini.
TEST_F(ListDialogsTest, BookmarkOrganiseOkStoresTheRowsInTheirNewOrder) {
  SetBookmarks({"A", "B", "C"});
  CBookmarkEditDlg dlg(&m_settings, &m_images);
  std::string paths, firstSelection;
  ASSERT_EQ(Run(dlg, CBookmarkEditDlg::IDD,
                [&](HWND hDlg) {
                  EXPECT_EQ(Selected(hDlg), std::vector<int>{0}) << "the first row is selected at start";
                  // The paths are read before any change, while the rows still hold their initial
                  // order.
                  paths = Column(hDlg, 1);
                  WritePicture(hDlg, "bookmark_edit.png");
                  Select(hDlg, {2});
                  bftest::Click(hDlg, IDC_LIST_UP);
                  Select(hDlg, {0});
                  bftest::Click(hDlg, IDC_LIST_DELETE);
                  bftest::Click(hDlg, IDOK);
                }),
            IDOK);
  EXPECT_EQ(paths, "C:\\A\\,C:\\B\\,C:\\C\\");
  ASSERT_EQ(m_settings.m_nBookmarkCount, 2);
  EXPECT_STREQ(m_settings.m_pBookmarks[0].strTitle, "C");
  EXPECT_STREQ(m_settings.m_pBookmarks[0].strPath, "C:\\C\\");
  EXPECT_STREQ(m_settings.m_pBookmarks[1].strTitle, "B");
  const std::string file = ListFile("bookmark_list.ini");
  EXPECT_NE(file.find("BookmarkCounts=2"), std::string::npos) << file;
  EXPECT_NE(file.find("BookmarkTitle0=C"), std::string::npos) << file;

  // All rows deleted: an empty list, no array.
  CBookmarkEditDlg empty(&m_settings, &m_images);
  // The two rows left over from the first dialog are both deleted here.
  Run(empty, CBookmarkEditDlg::IDD, [&](HWND hDlg) {
    Select(hDlg, {0, 1});
    bftest::Click(hDlg, IDC_LIST_DELETE);
    bftest::Click(hDlg, IDOK);
  });
  EXPECT_EQ(m_settings.m_nBookmarkCount, 0);
  EXPECT_EQ(m_settings.m_pBookmarks, nullptr);
}

// Moving Doc up swaps rows 1 and 2, so their images 1 and 2 should swap as well, giving 0,2,1. The
// kind column shows "file" or "dir" depending on the row's attribute.
TEST_F(ListDialogsTest, LauncherRowsCarryTheirKindAndIconThroughAMove) {
  const LauncherEntry entries[] = {{"C:\\bin\\tool", "Tool", LAUNCHER_FILE},
                                   {"C:\\home\\", "Home", LAUNCHER_FOLDER},
                                   {"C:\\doc.txt", "Doc", LAUNCHER_FILE}};
  m_settings.m_nLauncherCount = 3;
  m_settings.m_pLaunchers = new LauncherEntry[3];
  for (int i = 0; i < 3; i++) m_settings.m_pLaunchers[i] = entries[i];
  CLauncherEditDlg dlg(&m_settings, &m_images);
  std::string kinds, caption;
  std::vector<int> images;
  ASSERT_EQ(Run(dlg, CLauncherEditDlg::IDD,
                [&](HWND hDlg) {
                  caption = WindowText(hDlg);
                  kinds = Column(hDlg, 1);
                  WritePicture(hDlg, "launcher_edit.png");
                  Select(hDlg, {2});
                  bftest::Click(hDlg, IDC_LIST_UP);
                  images = Images(hDlg);
                  bftest::Click(hDlg, IDOK);
                }),
            IDOK);
  EXPECT_EQ(caption, "ﾗﾝﾁｬｰの整理");
  EXPECT_EQ(kinds, "file,dir,file");
  EXPECT_EQ(images, (std::vector<int>{0, 2, 1})) << "the icon goes with its row";
  ASSERT_EQ(m_settings.m_nLauncherCount, 3);
  EXPECT_STREQ(m_settings.m_pLaunchers[1].strTitle, "Doc");
  EXPECT_EQ(m_settings.m_pLaunchers[1].nAttribute, LAUNCHER_FILE);
  EXPECT_STREQ(m_settings.m_pLaunchers[2].strPath, "C:\\home\\");
  EXPECT_EQ(m_settings.m_pLaunchers[2].nAttribute, LAUNCHER_FOLDER);
  // Home, a folder, is now the third row, and it is stored with attribute 2.
  EXPECT_NE(ListFile("launcher_list.ini").find("LauncherAttribute2=2"), std::string::npos);
}

// In each mode an OK with an empty name shows that mode's refusal and keeps the dialog open. A
// second OK with a name closes it and keeps that name.
TEST_F(ListDialogsTest, NameDialogAsksForANameInEitherMode) {
  const struct {
    short nMode;
    const char* caption;
    const char* label;
    const char* refusal;
  } modes[] = {
      {CBookmarkAddDlg::kBookmark, "ﾌﾞｯｸﾏｰｸの追加", "追加するﾌﾞｯｸﾏｰｸにつける名前を入力してください",
       "ブックマークにつける名前を入力してください。"},
      {CBookmarkAddDlg::kLauncher, "ﾗﾝﾁｬｰの追加", "追加するﾗﾝﾁｬｰにつける名前を入力してください",
       "ランチャーにつける名前を入力してください。"},
  };
  for (const auto& m : modes) {
    CBookmarkAddDlg dlg;
    dlg.m_nMode = m.nMode;
    dlg.m_strName = "preset";
    std::string caption, label, preset;
    bool stayed = false;
    ASSERT_EQ(Run(dlg, CBookmarkAddDlg::IDD,
                  [&](HWND hDlg) {
                    caption = WindowText(hDlg);
                    label = bftest::GetText(hDlg, IDC_BOOKMARK_LABEL);
                    preset = bftest::GetText(hDlg, IDC_BOOKMARK_NAME);
                    WritePicture(hDlg, m.nMode == CBookmarkAddDlg::kBookmark ? "bookmark_add.png"
                                                                             : "launcher_add.png");
                    bftest::SetText(hDlg, IDC_BOOKMARK_NAME, "");
                    bftest::Click(hDlg, IDOK);
                    // Read straight after the refused OK, when the dialog should still exist and
                    // be visible.
                    stayed = ::IsWindow(hDlg) && ::IsWindowVisible(hDlg);
                    bftest::SetText(hDlg, IDC_BOOKMARK_NAME, "資料");
                    bftest::Click(hDlg, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(caption, m.caption);
    EXPECT_EQ(label, m.label);
    EXPECT_EQ(preset, "preset");
    EXPECT_TRUE(stayed);
    // Exactly one message box is expected, the one from the empty-name OK.
    EXPECT_EQ(m_asked, std::vector<std::string>{m.refusal});
    EXPECT_STREQ(dlg.m_strName, "資料");
  }
}

TEST_F(ListDialogsTest, UrlAddChecksNameAndUrlAndResetsTheFields) {
  const struct {
    const char* name;
    const char* url;
    const char* refusal;  // nullptr: added
  } cases[] = {
      {"", "http://a.example/", "名前を入力してください。"},
      {"", "", "名前とURLを入力してください。"},
      {"", "http://", "名前とURLを入力してください。"},
      {"A", "http://", "URLを入力してください。"},
      {"A", "", "URLを入力してください。"},
      {"A", "http://a.example/", nullptr},
  };
  for (const auto& c : cases) {
    m_settings.m_bIEOn = TRUE;
    CUrlEditDlg dlg(&m_settings, &m_images);
    std::string rows, name, url;
    Run(dlg, CUrlEditDlg::IDD, [&](HWND hDlg) {
      bftest::SetText(hDlg, IDC_URL_NAME, c.name);
      bftest::SetText(hDlg, IDC_URL_ADDRESS, c.url);
      bftest::Click(hDlg, IDC_URL_ADD);
      rows = Column(hDlg, 1);
      name = bftest::GetText(hDlg, IDC_URL_NAME);
      url = bftest::GetText(hDlg, IDC_URL_ADDRESS);
      bftest::Click(hDlg, IDCANCEL);
    });
    // A refused add must leave the list without rows.
    if (c.refusal) {
      EXPECT_EQ(m_asked, std::vector<std::string>{c.refusal}) << c.name << "|" << c.url;
      EXPECT_EQ(rows, "");
    } else {
      EXPECT_TRUE(m_asked.empty());
      EXPECT_EQ(rows, c.url);
      EXPECT_EQ(name, "");
      EXPECT_EQ(url, "http://");
    }
  }
  // Every case ended with Cancel, so no URL reached the settings.
  EXPECT_EQ(m_settings.m_nUrlCount, 0) << "Cancel keeps the list";
}

// The browser path comes from the file box. Its type list is expected to hold two entries.
TEST_F(ListDialogsTest, TheBrowseButtonPutsTheChosenProgramIntoThePath) {
  m_settings.m_bIEOn = FALSE;
  const std::string browser = m_dir.PosixPath("bin/firefox");
  fs::create_directories(m_dir.PosixPath("bin"));
  bftest::WriteFileBytes(browser, "#!/bin/sh\n");
  CUrlEditDlg dlg(&m_settings, &m_images);
  std::string chosen;
  int types = 0;
  Run(dlg, CUrlEditDlg::IDD, [&](HWND hDlg) {
    // The file box is modal on this thread: it is answered from another.
    std::thread answer([&] {
      // Waits for a window titled "ファイルを開く" whose class is the standard dialog class.
      const HWND hBox = bftest::WaitForWindow(bftest::WindowQuery("ファイルを開く", "#32770"));
      ASSERT_NE(hBox, nullptr);
      types = static_cast<int>(::SendDlgItemMessage(hBox, bfwin::kFileDlgTypes, CB_GETCOUNT, 0, 0));
      bftest::SetText(hBox, bfwin::kFileDlgName, bftest::WinPathOf(browser).c_str());
      bftest::Click(hBox, IDOK);
    });
    // This click returns only once the helper thread has closed the file box.
    bftest::Click(hDlg, IDC_URL_BROWSE);
    // The thread is joined before the field is read, so the chosen path is already in it.
    answer.join();
    chosen = bftest::GetText(hDlg, IDC_URL_BROWSER);
    bftest::Click(hDlg, IDCANCEL);
  });
  EXPECT_EQ(chosen, bftest::WinPathOf(browser));
  EXPECT_EQ(types, 2) << "programs without .exe are offered too";
}

// With the browser option on and no browser path, OK is refused and the dialog stays open. Turning
// Internet Explorer on disables the browser fields. Turning it off again and giving an existing
// file lets OK store the URL, the browser path and the IE setting.
TEST_F(ListDialogsTest, UrlOkNeedsABrowserUnlessInternetExplorerIsChosen) {
  m_settings.m_bIEOn = FALSE;
  m_settings.m_strBrowserPath = "";
  const std::string browser = m_dir.PosixPath("browser");
  bftest::WriteFileBytes(browser, "#!/bin/sh\n");
  CUrlEditDlg dlg(&m_settings, &m_images);
  bool enabledWithoutIE = false, disabledWithIE = false, stayed = false;
  ASSERT_EQ(Run(dlg, CUrlEditDlg::IDD,
                [&](HWND hDlg) {
                  enabledWithoutIE = ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_URL_BROWSER)) &&
                                     ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_URL_BROWSE));
                  bftest::SetText(hDlg, IDC_URL_NAME, "例");
                  bftest::SetText(hDlg, IDC_URL_ADDRESS, "http://example.org/?q=\"x\"");
                  bftest::Click(hDlg, IDC_URL_ADD);
                  WritePicture(hDlg, "url_edit.png");
                  // The browser path is still empty here, so this OK brings up the one refusal.
                  bftest::Click(hDlg, IDOK);
                  stayed = ::IsWindowVisible(hDlg) != FALSE;
                  // Clicked twice: the second click returns to the browser state, so m_bIEOn ends
                  // FALSE.
                  bftest::Click(hDlg, IDC_URL_USE_IE);
                  disabledWithIE = !::IsWindowEnabled(::GetDlgItem(hDlg, IDC_URL_BROWSER)) &&
                                   !::IsWindowEnabled(::GetDlgItem(hDlg, IDC_URL_BROWSE));
                  bftest::Click(hDlg, IDC_URL_USE_IE);
                  bftest::SetText(hDlg, IDC_URL_BROWSER, bftest::WinPathOf(browser).c_str());
                  bftest::Click(hDlg, IDOK);
                }),
            IDOK);
  EXPECT_TRUE(enabledWithoutIE);
  EXPECT_TRUE(disabledWithIE);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(m_asked, std::vector<std::string>{"使用するブラウザが見つかりません。パスを確認してください。"});
  ASSERT_EQ(m_settings.m_nUrlCount, 1);
  EXPECT_STREQ(m_settings.m_pUrls[0].strTitle, "例");
  // The quotes in the address are stored unchanged.
  EXPECT_STREQ(m_settings.m_pUrls[0].strPath, "http://example.org/?q=\"x\"");
  EXPECT_FALSE(m_settings.m_bIEOn);
  EXPECT_STREQ(m_settings.m_strBrowserPath, bftest::WinPathOf(browser).c_str());
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(::GetPrivateProfileInt("URLJump", "IEOn", -1, m_strProfile.c_str()), 0);
  char path[1024] = "";
  ::GetPrivateProfileString("URLJump", "BrowserPath", "", path, sizeof path, m_strProfile.c_str());
  EXPECT_EQ(std::string(path), bftest::WinPathOf(browser));
  EXPECT_NE(ListFile("url_list.ini").find("URLCounts=1"), std::string::npos);
}

}  // namespace
