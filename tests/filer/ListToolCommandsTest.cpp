// The Tools commands of the main window: launcher entries started by kind
// (the argument vector and folder each gets), the list menus rebuilt after
// every add and organise, the default programs and folders, the URL shortcuts'
// browser, help and the about box. Outside programs are recording stand-ins.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DefaultPrograms.h"
#include "ExeImages.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/text.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A menu item as a test sees it: its command id and its shown text. Two items are equal only when
// both match, so one EXPECT_EQ on two vectors checks ids, texts, order and count together.
struct MenuItem {
  UINT id;
  std::string text;
  bool operator==(const MenuItem& o) const { return id == o.id && text == o.text; }
};
// Lets gtest print a differing item as "id:text", e.g. "41000:B", when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const MenuItem& m) { return os << m.id << ":" << m.text; }

// The items of a popup from position nFirst on.
std::vector<MenuItem> ItemsFrom(CMenu* pMenu, int nFirst) {
  std::vector<MenuItem> items;
  // Positions run from nFirst to the item count, so a null popup, or an nFirst at or past the end,
  // gives an empty vector. GetMenuItemID gives (UINT)-1 for an item that opens a popup, so such an
  // item shows with that id.
  for (UINT i = static_cast<UINT>(nFirst); pMenu != nullptr && i < pMenu->GetMenuItemCount(); i++) {
    CString text;
    pMenu->GetMenuString(i, text, MF_BYPOSITION);
    items.push_back({pMenu->GetMenuItemID(static_cast<int>(i)), std::string(text)});
  }
  return items;
}

// SendMessage runs the command's handler before it returns. The message boxes, started programs
// and changed settings it causes can therefore be checked on the very next line. An lParam of 0
// makes it a menu choice rather than a control's notification.
void Command(CMainFilerDlg& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, id, 0); }

// Each test gets a temporary home, a bin folder that m_stand fills with programs recording how
// they were started, a program-settings scope over that home, and a script that answers the
// window's dialogs and message boxes.
class ListToolCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings scope is built over the temporary home here and ended first in TearDown, before
    // the global lists are cleared and loaded again.
    m_settingsScope.emplace(m_home.Dir());
    // PATH holds only m_stand's bin folder, so a program counts as installed only once a test adds
    // it there. VISUAL and EDITOR are cleared so that no editor is taken from the environment.
    m_home.Env().Set("PATH", m_stand.BinFolder());
    m_home.Env().Unset("VISUAL");
    m_home.Env().Unset("EDITOR");
    // No MIME database: documents go to xdg-open whatever their type.
    m_home.Env().Set("XDG_DATA_DIRS", Posix("no-share"));
    // Every message box, whatever its text, is answered OK and recorded. A failure message
    // therefore never blocks the window, and AskedFrom can read it afterwards.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  void TearDown() override {
    // The scope ends before the lists are reset and Load runs.
    m_settingsScope.reset();
    // Loading replaces the lists without freeing what the tests put there.
    CAppSettings& s = theApp.m_settings;
    // Each list is freed with delete[], so a test that points a list at an array of its own must
    // put the old pointer back before TearDown.
    delete[] s.m_pBookmarks;
    delete[] s.m_pLaunchers;
    delete[] s.m_pUrls;
    s.m_pBookmarks = nullptr;
    s.m_pLaunchers = nullptr;
    s.m_pUrls = nullptr;
    // Counts are zeroed together with the pointers, so each list is an empty, consistent pair
    // before Load.
    s.m_nBookmarkCount = s.m_nLauncherCount = s.m_nUrlCount = 0;
    s.Load();
  }

  // A path under the temporary home in POSIX form; Posix("docs") is the home's "docs" folder.
  std::string Posix(const std::string& rel) const { return m_home.Dir().PosixPath(rel); }
  // The Windows form of a folder under the home, ending in a backslash as folder entries and
  // bookmarks store it. WinFolder("books/A") is WinPathOf(Posix("books/A")) followed by one
  // backslash.
  std::string WinFolder(const std::string& rel) const { return bftest::WinPathOf(Posix(rel)) + "\\"; }
  // Shows the main window and calls shown with it and its handle while it is up. Settings set
  // before Run are the ones the window starts with.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) { filertest::RunMainWindow(m_script, shown); }
  // The message boxes from the nth on.
  std::vector<std::string> AskedFrom(size_t n) const {
    // Tests take AskedCount before a command and pass it to AskedFrom afterwards, so only the
    // boxes that one command raised are compared.
    std::vector<std::string> texts;
    const auto asked = m_script.MessageBoxes();
    for (size_t i = n; i < asked.size(); i++) texts.push_back(asked[i].text);
    return texts;
  }
  size_t AskedCount() const { return m_script.MessageBoxes().size(); }
  // Sets the current folder straight into the dialog and refreshes the panes. Commands that take
  // the current folder, such as adding a bookmark or a launcher folder, then see it without any
  // navigation.
  static void GoTo(CMainFilerDlg& dlg, const std::string& folder) {
    Inside(dlg).m_strCurFolder = folder.c_str();
    Inside(dlg).m_panes.RefreshFiler();
  }

  // Declared before m_stand, whose initializer uses m_home.Dir(). Members are built in declaration
  // order, so these two must keep this order.
  bftest::TempHome m_home;
  bftest::StandIns m_stand{m_home.Dir().PosixPath("stand-ins")};
  // Optional so the scope can be built in SetUp and ended at a chosen point in TearDown, rather
  // than living as long as the fixture.
  std::optional<filertest::ProgramSettingsScope> m_settingsScope;
  // Handlers given to m_script for one dialog are used in the order they were added, one per
  // opening. Pending counts those not yet used.
  bftest::Script m_script;
};

TEST_F(ListToolCommandsTest, LauncherEntriesStartByKindFromArgumentVectors) {
  // Only xdg-open and the terminal are on PATH here, so every start in the table goes to one of
  // them.
  for (const char* name : {"xdg-open", "x-terminal-emulator"}) m_stand.Add(name);
  fs::create_directories(Posix("progs dir"));
  fs::create_directories(Posix("docs"));
  // A shell script, made executable with chmod 0755 below. The table expects it to run in a
  // terminal that stays open, with the script's folder as the working folder.
  bftest::WriteFileBytes(Posix("progs dir/tool"), "#!/bin/sh\n");
  ::chmod(Posix("progs dir/tool").c_str(), 0755);
  // A file holding a PE image. The table expects it to be opened through xdg-open like a document,
  // not run in a terminal.
  bftest::WriteFileBytes(Posix("progs dir/app.exe"), bftest::PeImage(2, 4, 0));
  bftest::WriteFileBytes(Posix("docs/read me.txt"), "text");
  // One row per launcher entry in entry order, so row i is started by command ID_LAUNCHER_FIRST +
  // i.
  const struct {
    std::string path;
    short attribute;
    const char* program;  // nullptr: nothing starts
    Args args;
    std::string cwd;  // empty: not checked
  } cases[] = {
      {WinFolder("docs"), LAUNCHER_FOLDER, "xdg-open", {Posix("docs")}, ""},
      // A console program: a terminal that stays open, in the program's folder.
      {bftest::WinPathOf(Posix("progs dir/tool")), LAUNCHER_FILE, "x-terminal-emulator",
       {"-e", "/bin/sh", "-c", "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh", Posix("progs dir/tool")},
       Posix("progs dir")},
      {bftest::WinPathOf(Posix("progs dir/app.exe")), LAUNCHER_FILE, "xdg-open", {Posix("progs dir/app.exe")}, ""},
      {bftest::WinPathOf(Posix("docs/read me.txt")), LAUNCHER_FILE, "xdg-open", {Posix("docs/read me.txt")}, ""},
      {bftest::WinPathOf(Posix("docs/gone.txt")), LAUNCHER_FILE, nullptr, {}, ""},
  };
  CAppSettings& s = theApp.m_settings;
  // The count and the array are set together; TearDown frees the array with delete[].
  s.m_nLauncherCount = static_cast<int>(std::size(cases));
  s.m_pLaunchers = new LauncherEntry[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); i++)
    s.m_pLaunchers[i] = {cases[i].path.c_str(), "entry", cases[i].attribute};
  // The process's own working folder before any start, compared after each one: the console
  // entry's folder goes only to the started program.
  char szBefore[1040] = "";
  ::GetCurrentDirectory(sizeof szBefore, szBefore);
  Run([&](CMainFilerDlg& dlg, HWND) {
    for (size_t i = 0; i < std::size(cases); i++) {
      const size_t nAsked = AskedCount();
      Command(dlg, ID_LAUNCHER_FIRST + static_cast<UINT>(i));
      // The row without a program is the entry whose file does not exist. It raises exactly one
      // message box and starts nothing.
      if (cases[i].program == nullptr) {
        EXPECT_EQ(AskedFrom(nAsked), Args{"起動に失敗しました。"});
        continue;
      }
      // A row that starts something raises no box. WaitFor then blocks until the named program
      // records a start, and gives back its arguments and working folder.
      EXPECT_TRUE(AskedFrom(nAsked).empty()) << i;
      const bftest::StartedProgram started = m_stand.WaitFor(cases[i].program);
      // Arguments are compared as whole vectors, so a path with a space, like "read me.txt", must
      // arrive as one element.
      EXPECT_EQ(started.args, cases[i].args) << i;
      // Only the console row names a folder; the other rows leave cwd empty and skip this check.
      if (!cases[i].cwd.empty()) {
        EXPECT_EQ(started.cwd, cases[i].cwd) << i;
      }
      char szNow[1040] = "";
      ::GetCurrentDirectory(sizeof szNow, szNow);
      EXPECT_STREQ(szNow, szBefore) << "the program's own folder stays";
    }
    // One past the last entry: no entry answers this id, so nothing may start.
    Command(dlg, ID_LAUNCHER_FIRST + static_cast<UINT>(std::size(cases)));  // beyond the list: nothing
  });
  // Each WaitFor above took one xdg-open start and none may be left, so neither the missing file
  // nor the id past the list started it.
  EXPECT_FALSE(m_stand.WasStarted("xdg-open"));
}

TEST_F(ListToolCommandsTest, ListMenusAreRebuiltAfterEveryAddAndOrganise) {
  fs::create_directories(Posix("books/A"));
  fs::create_directories(Posix("books/B"));
  CAppSettings& s = theApp.m_settings;
  // Two bookmarks, A then B, are in place before the window starts, so its bookmark menu is built
  // with them.
  s.m_nBookmarkCount = 2;
  s.m_pBookmarks = new TitledPath[2];
  s.m_pBookmarks[0] = {WinFolder("books/A").c_str(), "A"};
  s.m_pBookmarks[1] = {WinFolder("books/B").c_str(), "B"};
  std::string preset, rootPreset;
  // The first organise dialog selects row 0 (wParam 0 of LVM_SETITEMSTATE is the item index),
  // deletes it and confirms, which leaves only B.
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_EDIT), [](HWND hDlg) {
    LVITEM item = {};
    item.state = item.stateMask = LVIS_SELECTED;
    ::SendDlgItemMessage(hDlg, IDC_LIST_ROWS, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    bftest::Click(hDlg, IDC_LIST_DELETE);
    bftest::Click(hDlg, IDOK);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    preset = bftest::GetText(hDlg, IDC_BOOKMARK_NAME);
    bftest::Click(hDlg, IDOK);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    rootPreset = bftest::GetText(hDlg, IDC_BOOKMARK_NAME);
    bftest::Click(hDlg, IDCANCEL);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    bftest::SetText(hDlg, IDC_BOOKMARK_NAME, "ここ");
    bftest::Click(hDlg, IDOK);
  });
  // An index of -1 in LVM_SETITEMSTATE selects every row, so deleteAll empties whatever list its
  // dialog shows. It answers the second bookmark organise and the launcher organise.
  auto deleteAll = [](HWND hDlg) {
    LVITEM item = {};
    item.state = item.stateMask = LVIS_SELECTED;
    ::SendDlgItemMessage(hDlg, IDC_LIST_ROWS, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&item));
    bftest::Click(hDlg, IDC_LIST_DELETE);
    bftest::Click(hDlg, IDOK);
  };
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_EDIT), deleteAll);
  m_script.OnDialog(bftest::Target::Dialog(IDD_LAUNCHER_EDIT), deleteAll);
  // The URL dialog adds one entry named "例" and confirms, so the URL menu gains exactly that item.
  m_script.OnDialog(bftest::Target::Dialog(IDD_URL_EDIT), [&](HWND hDlg) {
    bftest::SetText(hDlg, IDC_URL_NAME, "例");
    bftest::SetText(hDlg, IDC_URL_ADDRESS, "https://example.org/");
    bftest::Click(hDlg, IDC_URL_ADD);
    bftest::Click(hDlg, IDOK);
  });
  Run([&](CMainFilerDlg& dlg, HWND) {
    // Positions 0 to 2 of the bookmark popup are its fixed head. Entries follow from position 3,
    // with ids counting up from 41000 by their place in the list.
    CMenu* pBookmarks = Inside(dlg).m_menus.m_mainMenu.GetSubMenu(CFilerMenus::kBookmarkMenu);
    EXPECT_EQ(ItemsFrom(pBookmarks, 3), (std::vector<MenuItem>{{41000, "A"}, {41001, "B"}}));
    Command(dlg, ID_BOOKMARK_ORGANIZE);
    // After A is deleted, B moves to the first place and takes its id, 41000: an item's id follows
    // its place, not its entry.
    EXPECT_EQ(ItemsFrom(pBookmarks, 3), (std::vector<MenuItem>{{41000, "B"}}));
    // Three fixed items plus the one entry left.
    EXPECT_EQ(ItemsFrom(pBookmarks, 0).size(), 4u) << "the fixed head stays";

    GoTo(dlg, WinFolder("books/A"));
    Command(dlg, ID_BOOKMARK_ADD);
    // The preset name is the last folder of the current path, "A" for books/A. The new bookmark
    // goes to the end of the list, as id 41001.
    EXPECT_EQ(preset, "A");
    EXPECT_EQ(ItemsFrom(pBookmarks, 3), (std::vector<MenuItem>{{41000, "B"}, {41001, "A"}}));
    ASSERT_EQ(theApp.m_settings.m_nBookmarkCount, 2);
    EXPECT_EQ(std::string(theApp.m_settings.m_pBookmarks[1].strPath), WinFolder("books/A"));

    // Set without refreshing the panes, since only the path is needed for the preset.
    Inside(dlg).m_strCurFolder = "C:\\";
    Command(dlg, ID_BOOKMARK_ADD);
    EXPECT_EQ(rootPreset, "C:") << "a drive root is named by its drive";
    // Cancelling the dialog adds nothing, so the count stays 2.
    EXPECT_EQ(theApp.m_settings.m_nBookmarkCount, 2) << "cancelled";

    // The current folder into the launcher (one pane): a folder entry.
    GoTo(dlg, WinFolder("books/B"));
    Command(dlg, ID_LAUNCHER_ADDFOLDER);
    ASSERT_EQ(theApp.m_settings.m_nLauncherCount, 1);
    EXPECT_EQ(theApp.m_settings.m_pLaunchers[0].nAttribute, LAUNCHER_FOLDER);
    EXPECT_EQ(std::string(theApp.m_settings.m_pLaunchers[0].strPath), WinFolder("books/B"));
    CMenu* pLauncher = Inside(dlg).m_menus.m_mainMenu.GetSubMenu(CFilerMenus::kLauncherMenu);
    // Launcher entries start at position 6 of their popup, with ids counting up from 42000.
    EXPECT_EQ(ItemsFrom(pLauncher, 6), (std::vector<MenuItem>{{42000, "ここ"}}));

    // Everything deleted: only the fixed heads stay.
    Command(dlg, ID_BOOKMARK_ORGANIZE);
    // With every bookmark gone, nothing follows the head and the count is zero; the launcher list
    // empties the same way.
    EXPECT_TRUE(ItemsFrom(pBookmarks, 3).empty());
    EXPECT_EQ(theApp.m_settings.m_nBookmarkCount, 0);
    Command(dlg, ID_LAUNCHER_ORGANIZE);
    EXPECT_TRUE(ItemsFrom(pLauncher, 6).empty());
    EXPECT_EQ(theApp.m_settings.m_nLauncherCount, 0);

    Command(dlg, ID_URL_ORGANIZE);
    // URL entries start at position 2 of the URL menu. The one the dialog added takes the first
    // URL id, 47000.
    EXPECT_EQ(ItemsFrom(Inside(dlg).m_menus.UrlMenu(), 2), (std::vector<MenuItem>{{47000, "例"}}));
    // Once the tool dialogs have closed, the tray's flag for an open tool dialog is clear again.
    EXPECT_FALSE(Inside(dlg).m_tray.m_bToolDialogOpen);
    EXPECT_EQ(Inside(dlg).m_imageList.GetImageCount(), 126) << "the dialogs leave the window's pictures";
    EXPECT_EQ(Inside(dlg).m_folderIcons.GetImageCount(), 2);
  });
  // Every handler given to m_script was used, so each command opened the dialog it was meant to,
  // in this order.
  EXPECT_EQ(m_script.Pending(), 0u);
}

// A drive root is named by its drive, but the bookmark leads to the root itself.
TEST_F(ListToolCommandsTest, ABookmarkOfADriveRootKeepsTheRootsBackslash) {
  std::string preset;
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    preset = bftest::GetText(hDlg, IDC_BOOKMARK_NAME);
    bftest::Click(hDlg, IDOK);
  });
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, "C:\\");
    Command(dlg, ID_BOOKMARK_ADD);
    ASSERT_EQ(theApp.m_settings.m_nBookmarkCount, 1);
    EXPECT_EQ(std::string(theApp.m_settings.m_pBookmarks[0].strTitle), "C:");
    EXPECT_EQ(std::string(theApp.m_settings.m_pBookmarks[0].strPath), "C:\\");
    // The filer leaves the root first, so the jump below must move it back there.
    GoTo(dlg, WinFolder("start"));
    // The first bookmark's id makes its stored path, with the backslash, the current folder.
    Command(dlg, ID_BOOKMARK_FIRST);
    EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), "C:\\");
  });
  EXPECT_EQ(preset, "C:");
  // Neither the add nor the jump raised a message box.
  EXPECT_TRUE(AskedFrom(0).empty());
}

TEST_F(ListToolCommandsTest, TwoPaneRegistrationTellsFoldersFromFiles) {
  fs::create_directories(Posix("p/sub"));
  bftest::WriteFileBytes(Posix("p/file.txt"), "x");
  std::vector<std::string> presets;
  // Two answers, one per selected item; each records the preset name the dialog offers.
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    presets.push_back(bftest::GetText(hDlg, IDC_BOOKMARK_NAME));
    bftest::Click(hDlg, IDOK);
  });
  m_script.OnDialog(bftest::Target::Dialog(IDD_BOOKMARK_ADD), [&](HWND hDlg) {
    presets.push_back(bftest::GetText(hDlg, IDC_BOOKMARK_NAME));
    bftest::Click(hDlg, IDOK);
  });
  size_t nAsked = 0;
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("p"));
    // In two-pane mode the launcher add command takes the active pane's selection instead of the
    // current folder.
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    // An index of -1 with FALSE clears every selection in the pane's list box.
    pane.SetSel(-1, FALSE);
    nAsked = AskedCount();
    // With nothing selected, the command asks for a selection and opens no dialog.
    Command(dlg, ID_LAUNCHER_ADDPANE);
    EXPECT_EQ(AskedFrom(nAsked), Args{"ファイルまたはフォルダを選択してください。"});
    for (int i = 0; i < pane.GetCount(); i++) {
      CString name;
      pane.GetItemName(i, name);
      // Both items are selected before one command. Each gets its own dialog, in the pane's order,
      // as the presets "sub" then "file.txt" show.
      if (name == "sub" || name == "file.txt") pane.SetSel(i, TRUE);
    }
    Command(dlg, ID_LAUNCHER_ADDPANE);
    // Back to one pane before the window closes.
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  EXPECT_EQ(presets, (Args{"sub", "file.txt"}));
  const CAppSettings& s = theApp.m_settings;
  ASSERT_EQ(s.m_nLauncherCount, 2);
  // A folder is stored with a trailing backslash as a folder entry; a file keeps its bare path and
  // becomes a file entry.
  EXPECT_EQ(std::string(s.m_pLaunchers[0].strPath), WinFolder("p") + "sub\\");
  EXPECT_EQ(s.m_pLaunchers[0].nAttribute, LAUNCHER_FOLDER);
  EXPECT_EQ(std::string(s.m_pLaunchers[1].strPath), WinFolder("p") + "file.txt");
  EXPECT_EQ(s.m_pLaunchers[1].nAttribute, LAUNCHER_FILE);
}

TEST_F(ListToolCommandsTest, DefaultProgramsAndFoldersStartTheirLinuxCounterparts) {
  // The terminal, the opener and a task viewer are installed; no other default program is.
  for (const char* name : {"xdg-open", "x-terminal-emulator", "lxtask"}) m_stand.Add(name);
  fs::create_directories(Posix("work"));
  char szBefore[1040] = "";
  ::GetCurrentDirectory(sizeof szBefore, szBefore);
  Run([&](CMainFilerDlg& dlg, HWND) {
    // Every item of the two popups has its row in the table.
    CMenu* pLauncher = Inside(dlg).m_menus.m_mainMenu.GetSubMenu(CFilerMenus::kLauncherMenu);
    int nPopups = 0;
    for (UINT pos = 0; pLauncher != nullptr && pos < pLauncher->GetMenuItemCount(); pos++) {
      CString text;
      pLauncher->GetMenuString(pos, text, MF_BYPOSITION);
      // Popup names are compared exactly, half-width kana and access keys included.
      const bool bPrograms = text == "既定ﾌｧｲﾙ(&F)", bFolders = text == "既定ﾌｫﾙﾀﾞ(&D)";
      if (!bPrograms && !bFolders) continue;
      nPopups++;
      CMenu* pPopup = pLauncher->GetSubMenu(static_cast<int>(pos));
      ASSERT_NE(pPopup, nullptr);
      // Lower bounds on the two popups' item counts, so a popup that lost items fails here.
      EXPECT_GE(pPopup->GetMenuItemCount(), bPrograms ? 11u : 24u);
      for (const MenuItem& item : ItemsFrom(pPopup, 0))
        EXPECT_TRUE(bPrograms ? IsDefaultProgramCommand(item.id) : IsDefaultFolderCommand(item.id)) << item;
    }
    EXPECT_EQ(nPopups, 2);
    // The task manager command also counts as a default program command.
    EXPECT_TRUE(IsDefaultProgramCommand(ID_OTHER_TASKMANAGER));

    GoTo(dlg, WinFolder("work"));
    size_t nAsked = AskedCount();
    // The console command opens the terminal with no arguments in the filer's current folder,
    // while the process's own folder stays as it was.
    Command(dlg, ID_LAUNCH_CONSOLE);
    const bftest::StartedProgram terminal = m_stand.WaitFor("x-terminal-emulator");
    EXPECT_EQ(terminal.cwd, Posix("work")) << "the command prompt opens in the filer's folder";
    EXPECT_TRUE(terminal.args.empty());
    char szNow[1040] = "";
    ::GetCurrentDirectory(sizeof szNow, szNow);
    EXPECT_STREQ(szNow, szBefore);

    Command(dlg, ID_OTHER_TASKMANAGER);
    // The task viewer must not start in the filer's folder.
    EXPECT_NE(m_stand.WaitFor("lxtask").cwd, Posix("work")) << "other programs do not start in it";
    EXPECT_TRUE(AskedFrom(nAsked).empty());

    // None of these three has a program installed, so each raises the failure box once.
    for (UINT id : {ID_LAUNCH_ADDRESSBOOK, ID_LAUNCH_CALC, ID_LAUNCH_SYNC}) {
      nAsked = AskedCount();
      Command(dlg, id);
      EXPECT_EQ(AskedFrom(nAsked), Args{"起動に失敗しました。"}) << id;
    }

    nAsked = AskedCount();
    Command(dlg, ID_FOLDER_RECYCLEBIN);
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{"trash:///"});
    // The cookies folder raises no box.
    Command(dlg, ID_FOLDER_COOKIES);
    EXPECT_TRUE(AskedFrom(nAsked).empty()) << "a folder that cannot be shown is passed over";
    // With no settings program this fails once. After one is added to PATH, the same command
    // starts it with no arguments, so the program is looked up anew at each command.
    Command(dlg, ID_FOLDER_CONTROLPANEL);
    EXPECT_EQ(AskedFrom(nAsked), Args{"起動に失敗しました。"}) << "no settings program installed";
    m_stand.Add("xfce4-settings-manager");
    Command(dlg, ID_FOLDER_CONTROLPANEL);
    EXPECT_TRUE(m_stand.WaitFor("xfce4-settings-manager").args.empty());
    Command(dlg, ID_FOLDER_NETWORK);
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{"network:///"});
    // Since the recycle bin, only the first control-panel attempt raised a box.
    EXPECT_EQ(AskedFrom(nAsked).size(), 1u);

    // A gio that fails, and no xdg-open for the trash or its folder: said aloud.
    m_stand.Add("gio", "", 1);
    // The gio added above always ends with 1, and from here on no xdg-open is on PATH.
    fs::remove(m_stand.BinFolder() + "/xdg-open");
    nAsked = AskedCount();
    Command(dlg, ID_FOLDER_RECYCLEBIN);
    // gio is tried with "open" and the URI. Its failure, with nothing left to try, ends in the
    // failure box.
    EXPECT_EQ(m_stand.WaitFor("gio").args, (Args{"open", "trash:///"}));
    EXPECT_EQ(AskedFrom(nAsked), Args{"起動に失敗しました。"}) << "a trash nothing could show";
  });
  // Every xdg-open start was waited for above, and none came after its removal.
  EXPECT_FALSE(m_stand.WasStarted("xdg-open"));
}

TEST_F(ListToolCommandsTest, ALauncherEntryWithoutAnIconOfItsOwnGetsTheProgramPicture) {
  CAppSettings& s = theApp.m_settings;
  s.m_nLauncherCount = 1;
  s.m_pLaunchers = new LauncherEntry[1];
  // A file entry whose file does not exist, so no icon can be read from it.
  s.m_pLaunchers[0] = {bftest::WinPathOf(Posix("gone/tool")).c_str(), "Tool", LAUNCHER_FILE};
  Run([&](CMainFilerDlg& dlg, HWND) {
    // One picture per launcher entry. This entry's picture equals image 82 of the window's main
    // list, pixel by pixel.
    ASSERT_EQ(Inside(dlg).m_menus.m_launcherIcons.GetImageCount(), 1);
    EXPECT_EQ(filertest::ImagePixels(Inside(dlg).m_menus.m_launcherIcons, 0), filertest::ImagePixels(Inside(dlg).m_imageList, 82));
  });
}

TEST_F(ListToolCommandsTest, TheImagingItemIsOfferedWhereAnImageViewerIs) {
  // Two windows, one before and one after ristretto is on PATH. The imaging item must be present
  // only in the second, so the menu follows what is installed when the window starts.
  for (bool bViewer : {false, true}) {
    if (bViewer) m_stand.Add("ristretto");
    Run([&](CMainFilerDlg& dlg, HWND) {
      // GetMenuState returns -1 for a command that no item carries.
      EXPECT_EQ(::GetMenuState(Inside(dlg).m_menus.m_mainMenu, ID_LAUNCH_IMAGING, MF_BYCOMMAND) != static_cast<UINT>(-1), bViewer);
      if (!bViewer) return;
      // With the viewer present, the item starts it with no arguments.
      Command(dlg, ID_LAUNCH_IMAGING);
      EXPECT_TRUE(m_stand.WaitFor("ristretto").args.empty());
    });
  }
}

TEST_F(ListToolCommandsTest, UrlsGoToTheBrowserAsOneArgument) {
  m_stand.Add("xdg-open");
  // my-browser lives in its own folder, off PATH, so it can be reached only through the configured
  // browser path.
  m_stand.Add("my-browser", Posix("browsers"));
  // The quotes, the space and the trailing "--new-window" check that the URL reaches the browser
  // as one argument, neither split nor read as an option.
  const std::string url = "http://example.org/?q=\"a b\" --new-window";
  CAppSettings& s = theApp.m_settings;
  s.m_nUrlCount = 1;
  s.m_pUrls = new TitledPath[1];
  s.m_pUrls[0] = {url.c_str(), "例"};
  Run([&](CMainFilerDlg& dlg, HWND) {
    // Changed while the window is up, so the browser settings are read at each jump.
    s.m_bIEOn = FALSE;
    s.m_strBrowserPath = bftest::WinPathOf(Posix("browsers/my-browser")).c_str();
    Command(dlg, ID_URLJUMP_FIRST);
    EXPECT_EQ(m_stand.WaitFor("my-browser").args, Args{url});
    // Internet Explorer chosen, or the browser gone: the desktop's browser.
    s.m_bIEOn = TRUE;
    Command(dlg, ID_URLJUMP_FIRST);
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{url});
    s.m_bIEOn = FALSE;
    // A configured browser that does not exist also falls back to xdg-open.
    s.m_strBrowserPath = bftest::WinPathOf(Posix("browsers/gone")).c_str();
    Command(dlg, ID_URLJUMP_FIRST);
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{url});
  });
}

TEST_F(ListToolCommandsTest, HelpOpensTheHelpFileBesideTheProgramInTheFirstBrowserAndAboutShowsTheBox) {
  m_stand.Add("xdg-open");
  const CString strProgramFolder = theApp.GetProgramFolder();
  std::string posixFolder;
  {
    // The program folder as a POSIX path: its drive C: is the root.
    std::string win(strProgramFolder);
    // The folder must start with "C:\". That prefix is dropped and each backslash becomes a slash,
    // so "C:\opt\bf\" gives "/opt/bf/".
    ASSERT_EQ(win.compare(0, 3, "C:\\"), 0) << win;
    posixFolder = "/" + win.substr(3);
    for (char& c : posixFolder)
      if (c == '\\') c = '/';
  }
  // The two help files beside the program. Both are removed first, so the first help command finds
  // neither.
  const std::string mht = posixFolder + "Help.mht", htm = posixFolder + "Help.htm";
  fs::remove(mht);
  fs::remove(htm);
  // The about box is answered Cancel; the Pending check after Run shows it was opened.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_ABOUT), IDCANCEL);
  Run([&](CMainFilerDlg& dlg, HWND) {
    size_t nAsked = AskedCount();
    Command(dlg, ID_OTHER_HELP);
    // With neither file present, the help command says so in a message box.
    EXPECT_EQ(AskedFrom(nAsked), Args{"Helpファイルが見つかりません。"});
    bftest::WriteFileBytes(htm, "<html></html>");
    Command(dlg, ID_OTHER_HELP);
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{htm});
    bftest::WriteFileBytes(mht, "MIME");
    Command(dlg, ID_OTHER_HELP);
    // With both files present, the .mht file is the one opened.
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, Args{mht}) << "the .mht file comes first";
    Command(dlg, ID_OTHER_ABOUT);
  });
  // Only the .htm file is left for the cases below.
  fs::remove(mht);
  EXPECT_EQ(m_script.Pending(), 0u) << "the about box was shown";

  // The help goes to the first of the desktop's opener and Debian's two browser
  // names that is installed and does not end at once with a failure (as
  // sensible-browser does where it finds no browser); where none is, the user
  // is told. In the same test, as both use the one file beside the test program.
  const struct Case {
    std::vector<std::string> installed;
    std::vector<std::string> failing;  // installed, ending at once with 1
    const char* started;               // nullptr: none can be
  } cases[] = {
      {{"xdg-open", "sensible-browser", "x-www-browser"}, {}, "xdg-open"},
      {{"sensible-browser", "x-www-browser"}, {}, "sensible-browser"},
      {{"x-www-browser"}, {}, "x-www-browser"},
      {{}, {}, nullptr},
      {{"x-www-browser"}, {"xdg-open", "sensible-browser"}, "x-www-browser"},
      {{}, {"sensible-browser"}, nullptr},
  };
  for (const Case& c : cases) {
    // Each case has its own bin folder, named by its index in the table (&c - cases), and PATH
    // holds only that folder. Programs added for earlier cases are therefore out of reach.
    const std::string bin = Posix("bin-" + std::to_string(&c - cases));
    for (const std::string& name : c.installed) m_stand.Add(name, bin);
    for (const std::string& name : c.failing) m_stand.Add(name, bin, 1);
    m_home.Env().Set("PATH", bin);
    // A fresh window per case; the help command tries the three names in order.
    Run([&](CMainFilerDlg& dlg, HWND) {
      const size_t nAsked = AskedCount();
      Command(dlg, ID_OTHER_HELP);
      if (c.started != nullptr) {
        EXPECT_EQ(m_stand.WaitFor(c.started).args, Args{htm}) << c.started;
        EXPECT_TRUE(AskedFrom(nAsked).empty()) << c.started;
      } else {
        EXPECT_EQ(AskedFrom(nAsked), Args{"起動に失敗しました。"});
      }
    });
    // Each failing program was tried with the help file before the one that started, so a failure
    // moves on to the next name.
    for (const std::string& name : c.failing) EXPECT_EQ(m_stand.WaitFor(name).args, Args{htm}) << name << " tried";
    // After the waits above, no browser other than the expected one has a start left.
    for (const char* name : {"xdg-open", "sensible-browser", "x-www-browser"}) {
      if (!c.started || std::string(name) != c.started) {
        EXPECT_FALSE(m_stand.WasStarted(name)) << name;
      }
    }
  }
  // Removed at the end so the file does not stay beside the program.
  fs::remove(htm);
}

// The help shipped beside the built program: UTF-8 text that says so, its
// elements closed in order, its links inside it leading somewhere, and every
// command of the main menu named as the menu names it.
TEST_F(ListToolCommandsTest, TheHelpBesideTheProgramIsUtf8HtmlNamingEveryMenuCommand) {
  // Help.htm is read from the folder of the built program, BF_PROGRAM.
  const std::string html = bftest::ReadFileBytes((fs::path(BF_PROGRAM).parent_path() / "Help.htm").string());
  ASSERT_FALSE(html.empty()) << "Help.htm beside " << BF_PROGRAM;
  EXPECT_TRUE(bfwin::IsValidUtf8(html));
  // rfind from position 0 matches only at the start, so the file must begin with the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\""), std::string::npos);

  std::vector<std::string> open;
  std::vector<std::string> ids, links, files;
  // Each tag runs from a '<' to the next '>'; a '<' with no '>' after it fails the test.
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const size_t end = html.find('>', at);
    ASSERT_NE(end, std::string::npos) << at;
    const std::string tag = html.substr(at + 1, end - at - 1);
    // Three things are collected from each tag: id values, in-page links after href="#, and what
    // follows href="README in a link. So href="README.md" gives ".md".
    for (const auto& [attribute, into] : {std::pair<std::string, std::vector<std::string>*>{" id=\"", &ids},
                                          {" href=\"#", &links}, {" href=\"README", &files}}) {
      const size_t value = tag.find(attribute);
      if (value != std::string::npos) {
        const size_t first = value + attribute.size();
        into->push_back(tag.substr(first, tag.find('"', first) - first));
      }
    }
    // Empty tags, doctype and comments (starting with '!'), and self-closing tags ending in '/'
    // take no part in the nesting check.
    if (tag.empty() || tag[0] == '!' || tag.back() == '/') continue;
    const bool closing = tag[0] == '/';
    // The element name runs to the first space, tab or newline. "a href=\"#x\"" gives "a"; "/div"
    // gives the closing name "div".
    const std::string name = tag.substr(closing ? 1 : 0, tag.find_first_of(" \t\n", closing ? 1 : 0) - (closing ? 1 : 0));
    if (!closing) {
      open.push_back(name);
      continue;
    }
    // A closing tag must match the innermost open element.
    ASSERT_FALSE(open.empty()) << "</" << name << "> at " << at;
    ASSERT_EQ(open.back(), name) << "at " << at;
    open.pop_back();
  }
  EXPECT_TRUE(open.empty());
  // Each in-page link must name an id that is present in the file.
  for (const std::string& link : links)
    EXPECT_NE(std::find(ids.begin(), ids.end(), link), ids.end()) << "#" << link;
  // The README the help sends the reader to lies beside it.
  EXPECT_EQ(files, std::vector<std::string>{".md"});
  // The README that the help names lies beside the program.
  EXPECT_TRUE(fs::exists(fs::path(BF_PROGRAM).parent_path() / "README.md"));

  Run([&](CMainFilerDlg& dlg, HWND) {
    // Every item of the main menu but the lists the user fills and their
    // empty markers, without its access key, ellipsis and the tag that shows
    // the format or size chosen now.
    std::function<void(CMenu*)> walk = [&](CMenu* pMenu) {
      // Recursive through each popup; the std::function lets the lambda call itself.
      for (UINT i = 0; pMenu != nullptr && i < pMenu->GetMenuItemCount(); i++) {
        const UINT nId = pMenu->GetMenuItemID(static_cast<int>(i));
        // Each user list owns a block of 1000 ids from its first id. Items in these blocks are the
        // user's own entries and are not looked for in the help.
        if (nId >= ID_BOOKMARK_FIRST && nId < ID_BOOKMARK_FIRST + 1000) continue;
        if (nId >= ID_LAUNCHER_FIRST && nId < ID_LAUNCHER_FIRST + 1000) continue;
        if (nId >= ID_URLJUMP_FIRST && nId < ID_URLJUMP_FIRST + 1000) continue;
        CString text;
        pMenu->GetMenuString(i, text, MF_BYPOSITION);
        std::string name(text);
        // The access key is removed as four characters, "(&", the key and ")": "全て選択(&A)" becomes
        // "全て選択".
        const size_t key = name.find("(&");
        if (key != std::string::npos) name.erase(key, 4);
        const size_t dots = name.find("...");
        if (dots != std::string::npos) name.erase(dots, 3);
        // Everything from " [" on is dropped. "分割(&P) [700 MB]" becomes "分割 [700 MB]" once the key
        // goes, then "分割".
        const size_t tag = name.find(" [");
        if (tag != std::string::npos) name.erase(tag);
        // Separators give an empty name and "なし" marks an empty list, so neither is looked for.
        if (!name.empty() && name != "なし") {
          EXPECT_NE(html.find(name), std::string::npos) << name;
        }
        const bool bHistory = name == "移動先履歴" || name == "出力先履歴";
        // An id of -1 marks a popup, which is walked in turn. The two history popups are looked up
        // by name, but their contents are not walked.
        if (nId == static_cast<UINT>(-1) && !bHistory) walk(pMenu->GetSubMenu(static_cast<int>(i)));
      }
    };
    walk(&Inside(dlg).m_menus.m_mainMenu);
  });
}

}  // namespace
