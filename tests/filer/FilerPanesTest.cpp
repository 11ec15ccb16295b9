// The filer's lists on temporary trees: the folder list, the file list, the
// icon cache, the count and title, the sort, and the two panes.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BrineFarrowApp.h"
#include "RenameDlg.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using filertest::GoTo;

std::string PicturePath(const char* name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// Copies a CStringList into a vector from head to tail. GetNext returns the item at pos and moves
// pos on, and it leaves pos NULL after the last item. An empty list gives an empty vector. The
// tests use this to compare the filer's item lists with expected vectors.
std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> items;
  for (POSITION pos = list.GetHeadPosition(); pos != NULL;) items.emplace_back(list.GetNext(pos));
  return items;
}

// Reads the texts a list box shows, in index order. Comparing this with Items of the matching item
// list checks that the screen and the list agree.
std::vector<std::string> BoxItems(const CListBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.GetCount(); i++) {
    CString text;
    box.GetText(i, text);
    items.emplace_back(text);
  }
  return items;
}

// The buffer is zeroed, so a failed read gives an empty string. A caption longer than 1023
// characters comes back cut short.
std::string WindowText(HWND hwnd) {
  char text[1024] = {};
  ::GetWindowText(hwnd, text, sizeof text);
  return text;
}

// SB_GETTEXT copies the text of status-bar part `pane` into the zeroed buffer. The tests read part
// 1, where the filer writes the folder date and the sort messages.
std::string StatusPane(CMainFilerDlg& dlg, int pane) {
  char text[1024] = {};
  Inside(dlg).m_statusBar.SendMessage(SB_GETTEXT, pane, reinterpret_cast<LPARAM>(text));
  return text;
}

// Builds the WM_COMMAND a list box sends its parent: the control ID in the low word, the
// notification code in the high word, and the control's window in lParam. SendMessage runs the
// dialog's handler before returning, so the test can check the result at once.
void Notify(CMainFilerDlg& dlg, CWnd& list, int code) {
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(list.m_hWnd));
}

// Selects one item of a pane as a click does and tells the window.
void ClickPaneItem(CMainFilerDlg& dlg, CPaneListBox& pane, int index) {
  // In a multiple-selection list box, index -1 applies to every item, so this clears the whole
  // selection first. Afterwards only `index` is selected.
  pane.SetSel(-1, FALSE);
  pane.SetSel(index, TRUE);
  Notify(dlg, pane, LBN_SELCHANGE);
}

// Returns the position of the first exact match, or -1 when the text is absent. Tests use -1 to
// assert that an item is missing, and a non-negative result to find an item whose position they do
// not fix.
int IndexOf(const std::vector<std::string>& items, const std::string& item) {
  for (size_t i = 0; i < items.size(); i++)
    if (items[i] == item) return static_cast<int>(i);
  return -1;
}

// Whether a view-bar button shows image nImage of the main image list.
bool ButtonShows(CMainFilerDlg& dlg, UINT nButton, int nImage) {
  // Looks up the view bar's button window for nButton and hands it to the shared helper that
  // compares its picture.
  return filertest::ButtonShows(dlg, Inside(dlg).m_viewBar.Button(nButton), nImage);
}

// Fixture for the filer tests. MainWindowTest supplies Run, the temporary tree helpers (Posix,
// Win, WinFolder, Write) and the scripted answers in m_script.
class FilerPanesTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Every message box raised during a test is answered with IDOK, so no box can stop a Run from
    // returning.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }


};

TEST_F(FilerPanesTest, FolderListShowsTheOpenLevelsThenTheSubfoldersAndChoosingAnItemGoesThere) {
  fs::create_directories(Posix("a/b/x"));
  fs::create_directories(Posix("a/b/y"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // WinFolder gives the Windows form of the folder. The loop below relies on its trailing
    // backslash, which closes the last name.
    const std::string b = WinFolder("a/b");
    GoTo(dlg, b);
    // C:\tmp\bftest.xxx\a\b\ : every name between the separators is one open level.
    std::vector<std::string> open{"00000oC:"};
    int level = 0;
    for (size_t start = 3, sep; (sep = b.find('\\', start)) != std::string::npos; start = sep + 1) {
      char item[512];
      std::snprintf(item, sizeof item, "%05do%s", ++level, b.substr(start, sep - start).c_str());
      open.push_back(item);
    }
    EXPECT_EQ(Inside(dlg).m_panes.m_nFolderLevel, level);
    std::vector<std::string> items = Items(Inside(dlg).m_panes.m_folderItems);
    // The two extra items are the subfolders x and y.
    ASSERT_EQ(items.size(), open.size() + 2);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + open.size()), open);
    char sub[16];
    // Subfolders sit one level below the current folder. They are sorted here because their order
    // in the list is not part of the check.
    std::snprintf(sub, sizeof sub, "%05dc", level + 1);
    std::vector<std::string> subs(items.begin() + open.size(), items.end());
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<std::string>{std::string(sub) + "x", std::string(sub) + "y"}));
    EXPECT_EQ(BoxItems(Inside(dlg).m_panes.m_folderList), items);
    // The selected item is the current folder itself: the drive is index 0, so the folder at
    // `level` is at index `level`.
    EXPECT_EQ(Inside(dlg).m_panes.m_folderList.GetCurSel(), level);
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - b");
    EXPECT_EQ(bftest::GetText(hwnd, IDC_PATHLINE), b);
    EXPECT_EQ(std::string(theApp.m_settings.m_strSettingSelectedFolder), b);

    // The drive, an ancestor, a subfolder.
    struct Choice {
      int index;
      std::string folder;
    };
    // Index level-1 is the parent folder a, and index 0 is the drive.
    const Choice choices[] = {
        {level - 1, WinFolder("a")},
        {0, "C:\\"},
    };
    for (const Choice& c : choices) {
      // Each choice starts again from b, because the choice before it moved the current folder.
      GoTo(dlg, b);
      Inside(dlg).m_panes.m_folderList.SetCurSel(c.index);
      Notify(dlg, Inside(dlg).m_panes.m_folderList, LBN_SELCHANGE);
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), c.folder);
    }
    GoTo(dlg, b);
    // The subfolder's index is found by its text, since the order of x and y is not fixed.
    const int x = IndexOf(BoxItems(Inside(dlg).m_panes.m_folderList), std::string(sub) + "x");
    Inside(dlg).m_panes.m_folderList.SetCurSel(x);
    Notify(dlg, Inside(dlg).m_panes.m_folderList, LBN_SELCHANGE);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("a/b/x"));
    // Once entered, x becomes an open level one below b, and the selection follows it there.
    EXPECT_EQ(Inside(dlg).m_panes.m_folderList.GetCurSel(), level + 1);

    // The root: only the drive is open, its subfolders are at level 1.
    GoTo(dlg, "C:\\");
    // At the root there are no levels below the drive, so the level is 0.
    EXPECT_EQ(Inside(dlg).m_panes.m_nFolderLevel, 0);
    items = Items(Inside(dlg).m_panes.m_folderItems);
    EXPECT_EQ(items[0], "00000oC:");
    // The temporary trees live under C:\tmp, so tmp must appear as a level-1 subfolder of the
    // drive.
    EXPECT_NE(IndexOf(items, "00001ctmp"), -1);
    EXPECT_EQ(Inside(dlg).m_panes.m_folderList.GetCurSel(), 0);
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - C:");
    // At the root the folder-date pane shows dashes in place of a date.
    EXPECT_EQ(StatusPane(dlg, 1), "ﾌｫﾙﾀﾞ更新日 --/--/--");
  });
}

// The settings are changed before Run, so the filer reads them when it opens. Both cases use the
// same tree: one dot-named file, one plain file, one dot-named folder and one plain folder.
TEST_F(FilerPanesTest, HiddenFilesAndFoldersAreListedOnlyWhenTheViewSettingsAllow) {
  Write("h/.secret.txt");
  Write("h/plain.txt");
  fs::create_directories(Posix("h/.hidden-folder"));
  fs::create_directories(Posix("h/shown-folder"));
  // notShowHidden sets both the hidden and the system flags. files and folders are the names
  // expected in each case.
  struct Case {
    BOOL notShowHidden;
    std::vector<std::string> files, folders;
  };
  const Case cases[] = {
      {TRUE, {"plain.txt"}, {"shown-folder"}},
      {FALSE, {".secret.txt", "plain.txt"}, {".hidden-folder", "shown-folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notShowHidden);
    // Both flags are set to the same value. With TRUE, the dot-named entries are expected to be
    // left out.
    theApp.m_settings.m_bNotShowHidden = c.notShowHidden;
    theApp.m_settings.m_bNotShowSystem = c.notShowHidden;
    Run([&](CMainFilerDlg& dlg, HWND) {
      GoTo(dlg, WinFolder("h"));
      std::vector<std::string> files = Items(Inside(dlg).m_panes.m_fileItems);
      std::sort(files.begin(), files.end());
      EXPECT_EQ(files, c.files);
      std::vector<std::string> folders;
      for (const std::string& item : Items(Inside(dlg).m_panes.m_folderItems))
        if (item[5] == 'c') folders.push_back(item.substr(6));
      std::sort(folders.begin(), folders.end());
      EXPECT_EQ(folders, c.folders);
      // Two panes list the same.
      dlg.SendMessage(WM_TOGGLE_PANES);
      std::vector<std::string> pane = Items(Inside(dlg).m_panes.m_rightPane.m_items);
      std::sort(pane.begin(), pane.end());
      std::vector<std::string> expected{"d.."};
      for (const std::string& f : c.folders) expected.push_back("d" + f);
      for (const std::string& f : c.files) expected.push_back("f" + f);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(pane, expected);
      // Switches back to one pane so that each Run ends in the mode it started in.
      dlg.SendMessage(WM_TOGGLE_PANES);
    });
  }
  // theApp's settings outlive each test, so the defaults are put back for the tests that follow.
  theApp.m_settings.m_bNotShowHidden = TRUE;
  theApp.m_settings.m_bNotShowSystem = TRUE;
}

// a.png matches both the picture filter and the text filter. The expected lists show it only once,
// in the picture group. d.dat matches no filter.
TEST_F(FilerPanesTest, FilterGroupsListAFileOfTwoGroupsOnceAtItsFirstMatch) {
  for (const char* name : {"a.png", "b.txt", "c.zip", "d.dat", "e.jpg"}) Write(std::string("f/") + name);
  // Each filter is a list of patterns, each ending in a slash. Within a group, files follow the
  // pattern order: e.jpg (*.jpg) comes before a.png (*.png).
  theApp.m_settings.m_strImageFilter = "*.jpg/*.png/";
  theApp.m_settings.m_strTextFilter = "*.png/*.txt/";
  theApp.m_settings.m_strEncodeFilter = "*.zip/";
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // All groups are turned off first, so only the groups set here take part in the listing.
    for (int& flag : Inside(dlg).m_panes.m_filterFlags) flag = 0;
    Inside(dlg).m_panes.m_filterFlags[2] = 1;  // pictures
    Inside(dlg).m_panes.m_filterFlags[3] = 1;  // text
    GoTo(dlg, WinFolder("f"));
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_fileItems), (std::vector<std::string>{"e.jpg", "a.png", "b.txt"}));
    // The count line counts each listed name once: 3, not 4.
    EXPECT_EQ(bftest::GetText(hwnd, IDC_COUNTLINE), "3個のﾌｧｲﾙ");
    // Archives come before pictures whatever the flag order.
    Inside(dlg).m_panes.m_filterFlags[1] = 1;
    GoTo(dlg, WinFolder("f"));
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_fileItems), (std::vector<std::string>{"c.zip", "e.jpg", "a.png", "b.txt"}));
    // A pane listed alone lists each name once too.
    dlg.SendMessage(WM_TOGGLE_PANES);
    // After the toggle, RefreshActivePane re-lists the left pane with the current flags. There are
    // no subfolders in f, so the only folder item is "d..".
    Inside(dlg).m_panes.RefreshActivePane();
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_leftPane.m_items), (std::vector<std::string>{"d..", "fc.zip", "fe.jpg", "fa.png", "fb.txt"}));
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

TEST_F(FilerPanesTest, CountLineAndTitleFollowTheFolder) {
  fs::create_directories(Posix("empty"));
  Write("three/1.txt");
  Write("three/2.txt");
  Write("three/3.txt");
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    GoTo(dlg, WinFolder("empty"));
    // An empty folder gets its own count text rather than a count of 0.
    EXPECT_EQ(bftest::GetText(hwnd, IDC_COUNTLINE), "ﾌｧｲﾙなし");
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetCount(), 0);
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - empty");
    GoTo(dlg, WinFolder("three"));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_COUNTLINE), "3個のﾌｧｲﾙ");
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - three");
    EXPECT_EQ(StatusPane(dlg, 1).rfind("ﾌｫﾙﾀﾞ更新日 ", 0), 0u);
    // The real date of the folder varies from run to run, so only the prefix and the total width
    // of the pane text are compared.
    EXPECT_EQ(StatusPane(dlg, 1).size(), std::string("ﾌｫﾙﾀﾞ更新日 26/12/15").size());
    // Year, month, day of the local date: the 5th of November 2023 at noon.
    std::tm local = {};
    // tm_year counts from 1900, so 123 means 2023. tm_mon counts from 0, so 10 means November. The
    // pane text is expected as yy/mm/dd: 23/11/05.
    local.tm_year = 123;
    local.tm_mon = 10;
    local.tm_mday = 5;
    local.tm_hour = 12;
    // With -1, mktime decides for itself whether daylight saving applies. Noon keeps the local day
    // away from midnight.
    local.tm_isdst = -1;
    // from_sys turns the system_clock time into the file clock's time, which last_write_time
    // needs.
    fs::last_write_time(Posix("three"), fs::file_time_type::clock::from_sys(
                                            std::chrono::system_clock::from_time_t(std::mktime(&local))));
    // Entering the folder again makes the filer read the changed date.
    GoTo(dlg, WinFolder("three"));
    EXPECT_EQ(StatusPane(dlg, 1), "ﾌｫﾙﾀﾞ更新日 23/11/05");
  });
}

// Two folders share the .txt and .png extensions. The second visit should need no new icons.
TEST_F(FilerPanesTest, TheIconCacheAsksOncePerRegisteredExtensionAndKeepsOthersGeneric) {
  for (const char* name : {"a.txt", "b.TXT", "c.png", "d.unknownext", "noext"}) Write(std::string("i/") + name);
  Write("j/e.txt");
  Write("j/f.png");
  Run([&](CMainFilerDlg& dlg, HWND) {
    // The registered list is replaced by two empty entries followed by .txt and .png. Only these
    // two extensions count as registered during the test.
    Inside(dlg).m_panes.m_registeredExts.RemoveAll();
    for (const char* ext : {"", "", ".txt", ".png"}) Inside(dlg).m_panes.m_registeredExts.Add(ext);
    // The counts are taken before entering the folder, so the checks below measure only what this
    // folder added: one entry for .txt and one for .png, a total of 2.
    const int images = Inside(dlg).m_panes.m_fileTypeIcons.GetImageCount();
    const INT_PTR names = Inside(dlg).m_panes.m_iconNames.GetSize();
    GoTo(dlg, WinFolder("i"));
    EXPECT_EQ(Inside(dlg).m_panes.m_iconNames.GetSize(), names + 2);
    EXPECT_EQ(Inside(dlg).m_panes.m_fileTypeIcons.GetImageCount(), images + 2);
    const int txt = Inside(dlg).m_panes.m_fileList.GetIconIndex("a.txt");
    // Index 0 is the generic icon used for unknown extensions and files without an extension. The
    // .txt icon is therefore expected at index 2 or later.
    EXPECT_GE(txt, 2);
    // b.TXT shares a.txt's icon, so the extension is matched without regard to case.
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetIconIndex("b.TXT"), txt);
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_iconNames[txt]), ".txt");
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetIconIndex("d.unknownext"), 0);
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetIconIndex("noext"), 0);
    // Another folder with the same extensions asks nothing more.
    GoTo(dlg, WinFolder("j"));
    // The sizes are unchanged, so the cached .txt and .png entries were reused and nothing was
    // fetched again.
    EXPECT_EQ(Inside(dlg).m_panes.m_iconNames.GetSize(), names + 2);
    EXPECT_EQ(Inside(dlg).m_panes.m_fileTypeIcons.GetImageCount(), images + 2);
  });
}

// The comparator on names with the sizes and times of real files.
class SortTest : public FilerPanesTest {
protected:
  // Sorts the names in place with the filer's comparator. A dialog object that is never shown
  // supplies the settings, and its current folder is set to s, where the size and date keys find
  // the files. In the table below, direction is 1 for ascending and 2 for descending; key is 1 for
  // name, 2 for extension, 3 for size and 4 for date.
  std::vector<std::string> Sorted(std::vector<std::string> names, short direction, short key) {
    CMainFilerDlg dlg;
    Inside(dlg).m_strCurFolder = WinFolder("s").c_str();
    std::vector<CString> array;
    for (const std::string& name : names) array.emplace_back(name.c_str());
    SortNames(array.data(), static_cast<int>(array.size()), direction, key, *Inside(dlg).m_pSettings, Inside(dlg).m_strCurFolder);
    return std::vector<std::string>(array.begin(), array.end());
  }
  // Sets the file's modification time hoursAgo hours before now. This gives the date cases a fixed
  // order: old, then mid, then new.
  void SetTime(const std::string& rel, int hoursAgo) {
    fs::last_write_time(Posix(rel), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
  }
};

TEST_F(SortTest, EachKeyOrdersAsTheTableSays) {
  fs::create_directories(Posix("s"));
  // Sizes: a sparse 5 GB file must sort after a 2 GB one (no 32-bit size).
  for (auto [name, size] : std::vector<std::pair<std::string, uintmax_t>>{
           {"big5g", 5ull << 30}, {"big2g", 2ull << 30}, {"small", 10}, {"empty", 0}}) {
    // Creates the file empty, then resize_file sets its length without writing data.
    std::ofstream(Posix("s/" + name)).close();
    fs::resize_file(Posix("s/" + name), size);
  }
  for (auto [name, hours] : std::vector<std::pair<std::string, int>>{{"old", 300}, {"mid", 30}, {"new", 1}}) {
    Write("s/" + name);
    SetTime("s/" + name, hours);
  }
  struct Case {
    const char* what;
    BOOL notLs, notLsFile, notLsExt;
    short direction, key;
    std::vector<std::string> in, out;
  };
  // In the "name, bytes" case, 'B' (0x42) comes before 'a' (0x61). With m_bNotLs FALSE, names
  // compare by bytes even when m_bNotLsFile is TRUE. With the extension key and m_bNotLsExt TRUE,
  // TXT sorts between lzh and zip. Only the part after the last dot counts, so a.tar.gz sorts by
  // gz. The file "gone" does not exist and sorts with size 0.
  const Case cases[] = {
      {"name, bytes", TRUE, FALSE, TRUE, 1, 1, {"a.txt", "B.txt"}, {"B.txt", "a.txt"}},
      {"name, no case", TRUE, TRUE, TRUE, 1, 1, {"B.txt", "a.txt"}, {"a.txt", "B.txt"}},
      {"name, NotLs off wins", FALSE, TRUE, TRUE, 1, 1, {"a.txt", "B.txt"}, {"B.txt", "a.txt"}},
      {"name, descending", TRUE, TRUE, TRUE, 2, 1, {"a", "c", "b"}, {"c", "b", "a"}},
      // Code page 932 order, which UTF-8's differs from: full-width letters
      // before hiragana, half-width katakana after them; a name CP932 cannot
      // hold after them all.
      {"name, code page 932", TRUE, TRUE, TRUE, 1, 1,
       {"😀.txt", "ｱ", "あ", "Ａ", "z"}, {"z", "Ａ", "あ", "ｱ", "😀.txt"}},
      {"name, trail byte is no letter", TRUE, TRUE, TRUE, 1, 1, {"ソa", "ソb", "ゾ"}, {"ソa", "ソb", "ゾ"}},
      {"extension, none first", TRUE, TRUE, TRUE, 1, 2, {"a.zip", "b", "c.TXT", "d.lzh"},
       {"b", "d.lzh", "c.TXT", "a.zip"}},
      {"extension, bytes", TRUE, TRUE, FALSE, 1, 2, {"a.txt", "b.TXT"}, {"b.TXT", "a.txt"}},
      {"extension, last dot", TRUE, TRUE, TRUE, 2, 2, {"a.tar.gz", "b.zip", "c.tar"}, {"b.zip", "c.tar", "a.tar.gz"}},
      {"size", TRUE, TRUE, TRUE, 1, 3, {"big5g", "small", "big2g", "empty", "gone"},
       {"empty", "gone", "small", "big2g", "big5g"}},
      {"size, descending", TRUE, TRUE, TRUE, 2, 3, {"big2g", "small", "big5g"}, {"big5g", "big2g", "small"}},
      {"date", TRUE, TRUE, TRUE, 1, 4, {"new", "old", "mid"}, {"old", "mid", "new"}},
      {"date, descending", TRUE, TRUE, TRUE, 2, 4, {"mid", "old", "new"}, {"new", "mid", "old"}},
      {"nothing", TRUE, TRUE, TRUE, 1, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three case flags are set before each sort. Sorted reads them through the dialog's
    // settings.
    theApp.m_settings.m_bNotLs = c.notLs;
    theApp.m_settings.m_bNotLsFile = c.notLsFile;
    theApp.m_settings.m_bNotLsExt = c.notLsExt;
    std::vector<std::string> out = Sorted(c.in, c.direction, c.key);
    // "empty" and "gone" both sort as 0: either order.
    if (std::string(c.what) == "size" && out.size() == 5 && out[0] == "gone") std::swap(out[0], out[1]);
    EXPECT_EQ(out, c.out);
  }
}

// This checks that shuffling neither loses nor duplicates names. It does not check that the order
// changed.
TEST_F(SortTest, ShufflingKeepsEveryNameAndLeavesOneOrNoneAlone) {
  // With count 0, the empty vector's data pointer must not be touched.
  std::vector<CString> none;
  ::ShuffleNames(none.data(), 0);
  std::vector<CString> one{"only"};
  ::ShuffleNames(one.data(), 1);
  EXPECT_EQ(std::string(one[0]), "only");
  std::vector<CString> many;
  for (int i = 0; i < 200; i++) many.push_back(CString(std::to_string(i).c_str()));
  ::ShuffleNames(many.data(), 200);
  std::vector<std::string> sorted(many.begin(), many.end());
  // Sorted by number value, the names must be exactly 0 to 199, each once.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  for (int i = 0; i < 200; i++) EXPECT_EQ(sorted[i], std::to_string(i));
}

// Under m_nFileOrder 1 the first press of a sort button sorts ascending. Each press after that
// turns the direction round.
TEST_F(FilerPanesTest, SortButtonsSortTurnRoundAndARefreshPutsThemBack) {
  for (const char* name : {"b.txt", "c.txt", "a.txt"}) Write(std::string("t/") + name);
  theApp.m_settings.m_nFileOrder = 1;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("t"));
    // m_nSortNameDir holds the direction of the name button's next press. Its picture shows that
    // same direction.
    EXPECT_EQ(Inside(dlg).m_panes.m_nSortNameDir, 1);
    // The name button's pictures: 1 for an ascending press, 2 for a descending one.
    ASSERT_FALSE(ButtonShows(dlg, IDC_SORT_NAME, 2)) << "the two pictures must differ";
    EXPECT_TRUE(ButtonShows(dlg, IDC_SORT_NAME, 1));
    dlg.SendMessage(WM_SORT_NAME);
    // The item list and the shown list box must agree after the sort.
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_fileItems), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(BoxItems(Inside(dlg).m_panes.m_fileList), Items(Inside(dlg).m_panes.m_fileItems));
    EXPECT_EQ(StatusPane(dlg, 1), "名前順にｿｰﾄ [昇り順]");
    // After an ascending press, the next press is descending (2), and the picture switches to
    // image 2.
    EXPECT_EQ(Inside(dlg).m_panes.m_nSortNameDir, 2);
    EXPECT_TRUE(ButtonShows(dlg, IDC_SORT_NAME, 2)) << "turned round";
    EXPECT_FALSE(ButtonShows(dlg, IDC_SORT_NAME, 1));
    dlg.SendMessage(WM_SORT_NAME);
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_fileItems), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(StatusPane(dlg, 1), "名前順にｿｰﾄ [降り順]");
    EXPECT_EQ(Inside(dlg).m_panes.m_nSortNameDir, 1);
    EXPECT_TRUE(ButtonShows(dlg, IDC_SORT_NAME, 1));
    dlg.SendMessage(WM_SORT_NAME);
    EXPECT_TRUE(ButtonShows(dlg, IDC_SORT_NAME, 2));
    // A refresh sets the name button back to its starting direction and picture.
    Inside(dlg).m_panes.RefreshFiler();
    EXPECT_EQ(Inside(dlg).m_panes.m_nSortNameDir, 1);
    EXPECT_TRUE(ButtonShows(dlg, IDC_SORT_NAME, 1)) << "a refresh puts the first picture back";
    // Each of the other buttons turns round with its own pair of pictures.
    const struct {
      UINT message, button;
      int ascending, descending;
    } others[] = {{WM_SORT_EXT, IDC_SORT_EXT, 3, 4}, {WM_SORT_SIZE, IDC_SORT_SIZE, 5, 6}, {WM_SORT_DATE, IDC_SORT_DATE, 7, 8}};
    for (const auto& o : others) {
      const bool ascending = ButtonShows(dlg, o.button, o.ascending);
      EXPECT_NE(ascending, ButtonShows(dlg, o.button, o.descending)) << o.button;
      dlg.SendMessage(o.message);
      EXPECT_EQ(ButtonShows(dlg, o.button, o.ascending), !ascending) << o.button;
      EXPECT_EQ(ButtonShows(dlg, o.button, o.descending), ascending) << o.button;
    }
    // A random order keeps all three files listed.
    dlg.SendMessage(WM_SORT_RANDOM);
    EXPECT_EQ(StatusPane(dlg, 1), "ﾌｧｲﾙの並び順をﾗﾝﾀﾞﾏｲｽﾞ");
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetCount(), 3);
  });
  // A button set to start descending does so.
  theApp.m_settings.m_nFileOrder = 2;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("t"));
    dlg.SendMessage(WM_SORT_NAME);
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_fileItems), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
  });
  theApp.m_settings.m_nFileOrder = 1;
}

TEST_F(FilerPanesTest, TwoPanesStartOnTheFolderAndFollowClicksAndDoubleClicks) {
  Write("p/z.txt");
  Write("p/a.txt", "longer content");
  Write("p/sub/inner.txt");
  fs::create_directories(Posix("p/other"));
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    GoTo(dlg, WinFolder("p"));
    dlg.SendMessage(WM_TOGGLE_PANES);
    // In two-pane mode the one-pane lists are destroyed, so their IDs find no window. The left
    // pane starts active, and both panes list the current folder.
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    EXPECT_TRUE(::IsWindowVisible(Inside(dlg).m_panes.m_leftPane.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(Inside(dlg).m_panes.m_rightPane.m_hWnd));
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_FILELIST), nullptr);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_FOLDERLIST), nullptr);
    EXPECT_TRUE(Inside(dlg).m_panes.m_leftPane.IsActive());
    EXPECT_FALSE(Inside(dlg).m_panes.m_rightPane.IsActive());
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_leftPane.m_items), Items(Inside(dlg).m_panes.m_rightPane.m_items));
    EXPECT_EQ(BoxItems(Inside(dlg).m_panes.m_leftPane), Items(Inside(dlg).m_panes.m_leftPane.m_items));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_LEFTPATH), WinFolder("p"));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_RIGHTPATH), WinFolder("p"));
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - p");
    // Folders (".." among them) before files.
    std::vector<std::string> items = Items(Inside(dlg).m_panes.m_leftPane.m_items);
    // The five items are "..", sub, other, a.txt and z.txt. The three folder items come first.
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(items[i][0], 'd') << items[i];
    EXPECT_NE(IndexOf(items, "d.."), -1);

    // A click in the right pane makes it active.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_rightPane, IndexOf(Items(Inside(dlg).m_panes.m_rightPane.m_items), "fz.txt"));
    EXPECT_TRUE(Inside(dlg).m_panes.m_rightPane.IsActive());
    EXPECT_FALSE(Inside(dlg).m_panes.m_leftPane.IsActive());
    EXPECT_TRUE(Inside(dlg).m_panes.m_rightPane.HasSelectionMade());

    // Into "sub" in the left pane: the right pane's selection goes.
    const int sub = IndexOf(Items(Inside(dlg).m_panes.m_leftPane.m_items), "dsub");
    // Selecting a folder, then sending a double-click, enters the folder in that pane only.
    // m_strCurFolder follows the active pane, while the right pane stays on p.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_leftPane, sub);
    Notify(dlg, Inside(dlg).m_panes.m_leftPane, LBN_DBLCLK);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("p/sub"));
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_leftPane.m_strFolder), WinFolder("p/sub"));
    EXPECT_EQ(std::string(Inside(dlg).m_panes.m_rightPane.m_strFolder), WinFolder("p"));
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_leftPane.m_items), (std::vector<std::string>{"d..", "finner.txt"}));
    // Entering a folder in one pane clears the selection of the other pane.
    EXPECT_EQ(Inside(dlg).m_panes.m_rightPane.GetSelCount(), 0);
    EXPECT_FALSE(Inside(dlg).m_panes.m_rightPane.HasSelectionMade());
    EXPECT_EQ(bftest::GetText(hwnd, IDC_LEFTPATH), WinFolder("p/sub"));
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - sub");

    // Up again: the folder we came from is selected.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_leftPane, 0);
    Notify(dlg, Inside(dlg).m_panes.m_leftPane, LBN_DBLCLK);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("p"));
    // When going up, the folder just left is selected, and nothing else is.
    const int back = IndexOf(BoxItems(Inside(dlg).m_panes.m_leftPane), "dsub");
    ASSERT_GE(back, 0);
    EXPECT_TRUE(Inside(dlg).m_panes.m_leftPane.GetSel(back));
    EXPECT_EQ(Inside(dlg).m_panes.m_leftPane.GetSelCount(), 1);

    // Sorting by size keeps ".." first and folders above files, by name.
    dlg.SendMessage(WM_SORT_SIZE);
    dlg.SendMessage(WM_SORT_SIZE);
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_leftPane.m_items),
              (std::vector<std::string>{"d..", "dsub", "dother", "fa.txt", "fz.txt"}));
    EXPECT_EQ(BoxItems(Inside(dlg).m_panes.m_leftPane), Items(Inside(dlg).m_panes.m_leftPane.m_items));

    // Back to one pane on the active pane's folder.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_rightPane, 0);
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_rightPane, IndexOf(Items(Inside(dlg).m_panes.m_rightPane.m_items), "dsub"));
    Notify(dlg, Inside(dlg).m_panes.m_rightPane, LBN_DBLCLK);
    dlg.SendMessage(WM_TOGGLE_PANES);
    // One-pane mode takes the active pane's folder, and the pane windows are destroyed.
    EXPECT_EQ(dlg.FilerMode(), kOnePane);
    EXPECT_EQ(::GetDlgItem(hwnd, IDC_LEFTPANE), nullptr);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("p/sub"));
    EXPECT_EQ(BoxItems(Inside(dlg).m_panes.m_fileList), (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_PATHLINE), WinFolder("p/sub"));
  });
}

// The texts of the selected items of a list.
std::vector<std::string> SelectedItems(CListBox& box) {
  // GetSel returns a positive value for a selected item, 0 for an unselected one and LB_ERR on
  // error, so only selected items are taken.
  std::vector<std::string> items;
  for (int i = 0; i < box.GetCount(); i++)
    if (box.GetSel(i) > 0) {
      CString text;
      box.GetText(i, text);
      items.emplace_back(text);
    }
  return items;
}

// Selects items of a list as clicks do and tells the window.
void SelectItems(CMainFilerDlg& dlg, CListBox& box, const std::vector<std::string>& items) {
  // Clears the selection, selects each named item, then sends a single LBN_SELCHANGE. With an
  // empty list of names, nothing is left selected.
  box.SetSel(-1, FALSE);
  for (const std::string& item : items) box.SetSel(IndexOf(BoxItems(box), item), TRUE);
  Notify(dlg, box, LBN_SELCHANGE);
}

// A right click on an item as the mouse makes it: the button's release on the
// list, whose menu then opens; the menu is pictured once it shows, and closed.
void RightClick(CListBox& box, const std::string& item, const std::string& picture) {
  // The click point is 10 pixels inside the item's left edge, at its vertical centre, in the
  // list's client coordinates. If the item is missing, the ASSERT returns from the function before
  // any click is made.
  CRect rc;
  ASSERT_NE(box.GetItemRect(IndexOf(BoxItems(box), item), &rc), LB_ERR) << item;
  bool shown = false;
  // The menu runs its own loop inside the SendMessage below, so a second thread must find the menu
  // and close it. "#32768" is the window class of popup menus. The thread waits up to 10 seconds;
  // if no menu appears, `shown` stays false.
  std::thread closer([&] {
    HWND menu = bftest::WaitForWindow(bftest::WindowQuery("", "#32768"), 10000);
    if (!menu) return;
    shown = true;
    if (!picture.empty()) {
      ::Sleep(100);  // the items drawn
      bftest::WritePng(menu, PicturePath(picture.c_str()));
    }
    ::PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  box.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(rc.left + 10, rc.CenterPoint().y));
  // join makes the thread's write to `shown` visible before it is read.
  closer.join();
  EXPECT_TRUE(shown) << "the menu of " << item;
}

// A right click on an item outside the selection makes that item the
// selection before the menu opens, so that the menu's commands act on what was
// clicked; one inside a selection keeps it whole. So in the file list and in
// either pane, whose click makes it the active one, whose selection the
// commands take.
TEST_F(FilerPanesTest, ARightClickActsOnTheClickedItemAndKeepsTheSelectionItFallsIn) {
  Write("p/a.txt");
  Write("p/b.txt");
  Write("p/c.txt");
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("p"));
    CListBox& files = Inside(dlg).m_panes.m_fileList;
    const struct Case {
      std::vector<std::string> selected;
      std::string clicked;
      std::vector<std::string> expected;
      // The three cases: a click outside the selection gives just the clicked item; a click inside
      // a two-item selection keeps both; a click with nothing selected selects the clicked item.
      const char* picture;
    } oneCases[] = {
        {{"a.txt"}, "c.txt", {"c.txt"}, "context-menu-right-clicked.png"},
        {{"a.txt", "b.txt"}, "b.txt", {"a.txt", "b.txt"}, ""},
        {{}, "b.txt", {"b.txt"}, ""},
    };
    for (const Case& c : oneCases) {
      SelectItems(dlg, files, c.selected);
      RightClick(files, c.clicked, c.picture);
      EXPECT_EQ(SelectedItems(files), c.expected) << c.clicked;
    }
    // After the last case only b.txt is selected, and the dialog reports that name.
    EXPECT_EQ(std::string(dlg.SelectedName()), "b.txt") << "the selection was identified";

    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    CFilerPane& left = Inside(dlg).m_panes.m_leftPane;
    CFilerPane& right = Inside(dlg).m_panes.m_rightPane;
    // Selecting in the right pane makes it active. The selection in the left pane then makes the
    // left pane active again before the right click.
    SelectItems(dlg, left, {"fa.txt"});
    ASSERT_TRUE(left.IsActive());
    // In the other pane: that pane's item alone, and that pane active.
    SelectItems(dlg, right, {"fb.txt", "fc.txt"});
    SelectItems(dlg, left, {"fa.txt"});
    ASSERT_TRUE(left.IsActive());
    RightClick(right, "fa.txt", "");
    EXPECT_EQ(SelectedItems(right), std::vector<std::string>{"fa.txt"});
    EXPECT_TRUE(right.IsActive());
    EXPECT_FALSE(left.IsActive());
    // Inside the selection of the inactive pane: kept, and that pane active.
    RightClick(left, "fa.txt", "");
    EXPECT_EQ(SelectedItems(left), std::vector<std::string>{"fa.txt"});
    EXPECT_TRUE(left.IsActive());
    CStringArray names;
    // The pane's 'f' kind letter is removed, so the command gets the bare name a.txt.
    ASSERT_TRUE(Inside(dlg).m_panes.TakeCommandSelection(names, FALSE));
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(std::string(names[0]), "a.txt") << "the commands take the clicked pane's";
    // Outside it in the active pane.
    SelectItems(dlg, left, {"fa.txt", "fb.txt"});
    RightClick(left, "fc.txt", "");
    EXPECT_EQ(SelectedItems(left), std::vector<std::string>{"fc.txt"});
  });
}

// A right click on a folder of the folder list makes it the current folder
// before the menu opens, as a left click does, so that the folder menu's
// commands act on the folder clicked and not on the one current before: its
// rename shows the clicked folder's name. So for a subfolder, an ancestor and
// the current folder itself.
TEST_F(FilerPanesTest, ARightClickInTheFolderListActsOnTheClickedFolder) {
  fs::create_directories(Posix("a/b/x"));
  fs::create_directories(Posix("a/b/y"));
  std::vector<std::string> renameShown;
  // Three rename-dialog handlers are queued, one for each case, in case order. Each records the
  // name the dialog shows, then cancels, so nothing is renamed.
  for (int i = 0; i < 3; i++)
    m_script.OnDialog(bftest::Target::Dialog(CRenameDlg::IDD), [&](HWND d) {
      renameShown.push_back(bftest::GetText(d, IDC_CURRENT_NAME));
      bftest::Click(d, IDCANCEL);
    });
  Run([&](CMainFilerDlg& dlg, HWND) {
    CListBox& folders = Inside(dlg).m_panes.m_folderList;
    const struct Case {
      // After the five level digits: 'c' with the name for a subfolder, or 'o' with the name for
      // an open level.
      const char* clicked;  // the folder list's item, after its level
      std::string current;
      const char* picture;
    } cases[] = {
        {"cx", WinFolder("a/b/x"), "folder-list-right-clicked.png"},
        {"oa", WinFolder("a"), ""},
        {"ob", WinFolder("a/b"), ""},
    };
    for (const Case& c : cases) {
      GoTo(dlg, WinFolder("a/b"));
      std::string item;
      for (const std::string& text : BoxItems(folders))
        if (text.substr(5) == c.clicked) item = text;
      ASSERT_FALSE(item.empty()) << c.clicked;
      RightClick(folders, item, c.picture);
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), c.current) << c.clicked;
      // The rename command is sent after the menu has closed. It has to act on the folder the
      // right click made current.
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CTX_FOLDER_RENAME, 0), 0);
    }
  });
  // The names appear in case order: the subfolder x, the ancestor a, then b itself.
  EXPECT_EQ(renameShown, (std::vector<std::string>{"x", "a", "b"}));
}

TEST_F(FilerPanesTest, AChangeInTheInactivePanesFolderReListsItAndLeavesTheActivePaneInCharge) {
  Write("p/a.txt");
  fs::create_directories(Posix("p/q"));
  Write("p/q/old.txt");
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    GoTo(dlg, WinFolder("p"));
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    // The right pane into q, then the left pane active again.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_rightPane, IndexOf(Items(Inside(dlg).m_panes.m_rightPane.m_items), "dq"));
    Notify(dlg, Inside(dlg).m_panes.m_rightPane, LBN_DBLCLK);
    ASSERT_EQ(std::string(Inside(dlg).m_panes.m_rightPane.m_strFolder), WinFolder("p/q"));
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_leftPane, IndexOf(Items(Inside(dlg).m_panes.m_leftPane.m_items), "fa.txt"));
    ASSERT_TRUE(Inside(dlg).m_panes.m_leftPane.IsActive());
    ASSERT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - p");

    // Another program moves a file out of q: the right watcher reports it.
    fs::rename(Posix("p/q/old.txt"), Posix("p/old.txt"));
    // The path is copied into a local CString so that the pointer passed in lParam stays valid
    // while the synchronous send runs.
    const CString strWatched = Inside(dlg).m_panes.m_rightPane.m_strFolder;
    dlg.SendMessage(WM_FOLDER_CHANGED, 1, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strWatched)));
    // After the move, q holds nothing, so the right pane lists only its "..".
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_rightPane.m_items), (std::vector<std::string>{"d.."}));
    // Re-listing the inactive pane does not change which pane is active, the current folder, the
    // title or the saved folder.
    EXPECT_TRUE(Inside(dlg).m_panes.m_leftPane.IsActive());
    EXPECT_FALSE(Inside(dlg).m_panes.m_rightPane.IsActive());
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("p"));
    EXPECT_EQ(WindowText(hwnd), "BrineFarrow v0.03 - p");
    EXPECT_EQ(std::string(theApp.m_settings.m_strSettingSelectedFolder), WinFolder("p"));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_LEFTPATH), WinFolder("p"));
    EXPECT_EQ(bftest::GetText(hwnd, IDC_RIGHTPATH), WinFolder("p/q"));
  });
}

TEST_F(FilerPanesTest, LeavingTwoPanesWaitsForAHungRightPaneWatcherOnlySoLong) {
  fs::create_directories(Posix("w"));
  // A watcher thread that never hears its stop.
  HANDLE hRelease = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE hHung = ::CreateThread(
      nullptr, 0, [](LPVOID e) -> DWORD { return ::WaitForSingleObject(static_cast<HANDLE>(e), INFINITE); }, hRelease,
      0, nullptr);
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("w"));
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    // The real right-pane watcher is stopped first, so its slot can be given to the thread that
    // never ends.
    Inside(dlg).m_panes.StopRightPaneWatcher();
    // The no-op stop callback means the stop request never reaches the thread. Leaving two panes
    // must then give up after m_nWatcherWaitMs.
    dlg.SetBackgroundThread(CMainFilerDlg::kRightWatcher, {hHung, [](void*) {}, nullptr});
    // With a bound of 300 ms, the toggle below returns after about that long instead of waiting
    // forever.
    Inside(dlg).m_panes.m_nWatcherWaitMs = 300;
    // Without the bound this send would never come back.
    dlg.SendMessage(WM_TOGGLE_PANES);
    EXPECT_EQ(dlg.FilerMode(), kOnePane);
    // The slot is emptied once the wait times out.
    EXPECT_EQ(Inside(dlg).m_threads[CMainFilerDlg::kRightWatcher].hThread, nullptr) << "closing does not wait for it again";
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("w"));
  });
  ::SetEvent(hRelease);
  ::WaitForSingleObject(hHung, INFINITE);
  ::CloseHandle(hHung);
  ::CloseHandle(hRelease);
}

TEST_F(FilerPanesTest, AtTheRootThePanesHaveNoWayUp) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, "C:\\");
    dlg.SendMessage(WM_TOGGLE_PANES);
    // At the drive root there is no parent, so there is no "d.." item. The root's folders, such as
    // tmp, are still listed.
    EXPECT_EQ(IndexOf(Items(Inside(dlg).m_panes.m_leftPane.m_items), "d.."), -1);
    EXPECT_NE(IndexOf(Items(Inside(dlg).m_panes.m_leftPane.m_items), "dtmp"), -1);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

TEST_F(FilerPanesTest, ADroppedFileOpensItsFolderWithTheFileSelected) {
  Write("d/one.txt");
  Write("d/two.txt");
  Run([&](CMainFilerDlg& dlg, HWND) {
    // argv is laid out as a command line: the program name, then the dropped path. &s[0] gives the
    // writable char* the array needs.
    std::string arg0 = "BrineFarrow", arg1 = Win("d/two.txt");
    char* argv[] = {&arg0[0], &arg1[0]};
    EXPECT_TRUE(dlg.OpenDropped(2, argv));
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), WinFolder("d"));
    // Only the dropped file is selected in the file list.
    ASSERT_EQ(Inside(dlg).m_panes.m_fileList.GetSelCount(), 1);
    int sel = -1;
    Inside(dlg).m_panes.m_fileList.GetSelItems(1, &sel);
    CString name;
    Inside(dlg).m_panes.m_fileList.GetItemText(sel, name);
    EXPECT_EQ(std::string(name), "two.txt");
    // The last folder item is the opened folder d. substr(6) drops its level and kind letter.
    EXPECT_EQ(Items(Inside(dlg).m_panes.m_folderItems).back().substr(6), "d");
  });
}

// A tree a Japanese user has: names in kanji and kana, half-width katakana,
// a long name, files of several types.
void MakePictureTree(FilerPanesTest* t, const std::function<void(const std::string&)>& touch,
                     const std::function<void(const std::string&)>& mkdir) {
  (void)t;
  // The tree mixes kanji, full-width and half-width kana, and long names in folders and files. The
  // files use several extensions so that different icons are drawn.
  for (const char* folder : {"写真", "ﾃﾞｰﾀ", "とても長い名前のフォルダ_with_a_very_long_name_indeed"}) mkdir(folder);
  for (const char* file : {"議事録.txt", "ｶﾀｶﾅ.zip", "picture.png", "setup.exe", "index.html",
                           "とても長い名前のファイル名_which_goes_on_and_on_past_the_edge.doc", "README",
                           "music.mp3", "page.htm", "notes.ini"})
    touch(file);
}

TEST_F(FilerPanesTest, PicturesOfBothFilerStylesOnAJapaneseTree) {
  auto touch = [&](const std::string& name) { Write("pic/" + name); };
  auto mkdir = [&](const std::string& name) { fs::create_directories(Posix("pic/" + name)); };
  MakePictureTree(this, touch, mkdir);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    GoTo(dlg, WinFolder("pic"));
    dlg.SendMessage(WM_SORT_NAME);
    // Items 1 and 3 are selected so that the picture shows a selection that is not contiguous.
    Inside(dlg).m_panes.m_fileList.SetSel(1, TRUE);
    Inside(dlg).m_panes.m_fileList.SetSel(3, TRUE);
    // At least six icon-cache entries show that several of the tree's extensions got icons of
    // their own.
    EXPECT_GE(Inside(dlg).m_panes.m_iconNames.GetSize(), 6) << "several registered types got icons";
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("filer-one-pane-japanese.png")));
    dlg.SendMessage(WM_TOGGLE_PANES);
    dlg.SendMessage(WM_SORT_NAME);
    // The click makes the right pane active with item 4 selected. Adding item 5 gives the picture
    // a two-item selection there.
    ClickPaneItem(dlg, Inside(dlg).m_panes.m_rightPane, 4);
    Inside(dlg).m_panes.m_rightPane.SetSel(5, TRUE);
    EXPECT_TRUE(bftest::WritePng(hwnd, PicturePath("filer-two-panes-japanese.png")));
    // Switches back to one pane, as in the other two-pane tests.
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

}  // namespace
