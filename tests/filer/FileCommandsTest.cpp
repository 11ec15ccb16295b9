// The file, folder and drive commands of the main window and the commands
// of its run-time menu items (bookmarks, send-to, the two histories), on a
// temporary tree, with recording stand-ins for every outside program.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "commands/PropertiesDlg.h"
#include "RenameDlg.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "window/MainMessages.h"
#include "win/user_input.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using bftest::StartedProgram;

const char kOpenWithCaption[] = "ファイルを開くプログラムの選択";

class FileCommandsTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Outside programs are stand-ins alone on PATH; the trash and the type
    // database live in the test's folder.
    for (const char* name : {"xdg-open", "x-terminal-emulator", "bf-viewer"}) m_stand.Add(name);
    m_home.Env().Set("PATH", m_stand.BinFolder());
    m_home.Env().Unset("VISUAL");
    m_home.Env().Unset("EDITOR");
    m_home.Env().Set("XDG_DATA_HOME", Posix("data"));
    const std::string share = Posix("share");
    m_home.Env().Set("XDG_DATA_DIRS", share);
    fs::create_directories(share + "/mime");
    fs::create_directories(share + "/applications");
    bftest::WriteFileBytes(share + "/mime/globs2", "50:text/plain:*.txt\n");
    bftest::WriteFileBytes(share + "/applications/editor.desktop",
                           "[Desktop Entry]\nType=Application\nName=Editor\nExec=bf-viewer %f\nMimeType=text/plain;\n");
  }
  void TearDown() override {
    for (int i = 0; i < OPEN_WITH_COUNT; i++) theApp.m_settings.m_strOpenFile[i].Empty();
    MainWindowTest::TearDown();
  }

  // The file list's selection becomes exactly these names.
  static void Select(CMainFilerDlg& dlg, const std::vector<std::string>& names) {
    filertest::SelectInFileList(dlg, names);
  }
  static void Command(HWND hwnd, UINT id) { ::SendMessage(hwnd, WM_COMMAND, id, 0); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const bftest::Script::Asked& a : m_script.MessageBoxes()) texts.push_back(a.text);
    return texts;
  }

  bftest::TempHome m_home;
  bftest::StandIns m_stand{m_dir.PosixPath("stand-ins")};
};

// Open by association: a document through the desktop's opener, a console
// program in a terminal in its own folder (the program's own folder stays),
// a file no application takes in the Open With box, as the chooser command
// shows it for any file; the folder commands
// show the current folder through the opener.
TEST_F(FileCommandsTest, OpenRoutesEachKindOfItem) {
  Write("start/doc.txt");
  Write("start/data.xyz");
  Write("start/tool", "#!/bin/sh\n");
  ::chmod(Posix("start/tool").c_str(), 0755);
  std::vector<std::string> openWithFiles;
  for (int i = 0; i < 2; i++) {
    m_script.OnDialog(kOpenWithCaption, [&](HWND box) {
      openWithFiles.push_back(bftest::GetText(box, 100));
      bftest::Click(box, IDCANCEL);
    });
  }
  char before[1040] = {}, after[1040] = {};
  ::GetCurrentDirectory(sizeof before, before);
  StartedProgram doc, console, folder, explorer;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"doc.txt"});
    Command(hwnd, ID_CTX_FILE_OPEN);
    doc = m_stand.WaitFor("xdg-open");
    Select(dlg, {"tool"});
    Command(hwnd, ID_CTX_FILE_OPEN);
    console = m_stand.WaitFor("x-terminal-emulator");
    ::GetCurrentDirectory(sizeof after, after);
    Select(dlg, {"data.xyz"});
    Command(hwnd, ID_CTX_FILE_OPEN);
    Select(dlg, {"doc.txt"});
    Command(hwnd, ID_CTX_FILE_OPENCHOOSER);
    Command(hwnd, ID_CTX_FOLDER_OPEN);
    folder = m_stand.WaitFor("xdg-open");
    Command(hwnd, ID_CTX_FOLDER_EXPLORER);
    explorer = m_stand.WaitFor("xdg-open");
  });
  EXPECT_EQ(std::vector<std::string>{Posix("start/doc.txt")}, doc.args);
  ASSERT_EQ(6u, console.args.size());
  EXPECT_EQ((std::vector<std::string>{"-e", "/bin/sh", "-c"}), std::vector<std::string>(console.args.begin(), console.args.begin() + 3));
  EXPECT_EQ(Posix("start/tool"), console.args[5]) << "the program reaches the terminal's shell as an argument";
  EXPECT_EQ(Posix("start"), console.cwd);
  EXPECT_STREQ(before, after) << "the program's own folder stays where it was";
  EXPECT_EQ((std::vector<std::string>{"data.xyz", "doc.txt"}), openWithFiles)
      << "no application takes the first; the second was asked for";
  EXPECT_EQ(std::vector<std::string>{Posix("start")}, folder.args);
  EXPECT_EQ(std::vector<std::string>{Posix("start")}, explorer.args);
  EXPECT_EQ(0u, m_script.Pending());
}

// Notepad is the user's editor in a terminal; a registered program starts
// once for each selected file with that file as its one argument.
TEST_F(FileCommandsTest, NotepadAndRegisteredProgramsGetEachFileAsOneArgument) {
  Write("start/a b.txt");
  Write("start/c.txt");
  const std::string log = Posix("opened.log");
  // Each start writes its line in one append: the two starts may run at once.
  Write("prog/viewer", "#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line$a|\"; done\nprintf '%s\\n' \"$line\" >> '" + log + "'\n");
  ::chmod(Posix("prog/viewer").c_str(), 0755);
  theApp.m_settings.m_strOpenFile[1] = Win("prog/viewer").c_str();
  m_home.Env().Set("EDITOR", "vi");
  StartedProgram editor;
  std::string opened;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"a b.txt"});
    Command(hwnd, ID_CTX_FILE_NOTEPAD);
    editor = m_stand.WaitFor("x-terminal-emulator");
    Select(dlg, {"a b.txt", "c.txt"});
    Command(hwnd, ID_CTX_OPENWITH_FIRST + 1);
    bftest::WaitUntil([&] {
      opened = bftest::ReadFileBytes(log);
      return std::count(opened.begin(), opened.end(), '\n') == 2;
    });
  });
  EXPECT_EQ((std::vector<std::string>{"-e", "vi", Posix("start/a b.txt")}), editor.args);
  const std::string a = Posix("start/a b.txt") + "|\n", c = Posix("start/c.txt") + "|\n";
  EXPECT_TRUE(opened == a + c || opened == c + a) << opened;
}

// Delete moves the items to the trash with a record the desktop's trash
// reads back; with Shift held they are deleted for good. Either way the
// shell asks first.
TEST_F(FileCommandsTest, DeleteGoesToTheTrashUnlessShiftIsHeld) {
  Write("start/keep.txt");
  Write("start/old one.txt", "old");
  Write("start/gone.txt");
  m_script.AnswerMessageBox("ファイルの削除の確認", IDYES, bftest::Repeat::Always);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"old one.txt"});
    Command(hwnd, ID_CTX_FILE_DELETE);
    Inside(dlg).m_panes.RefreshFiler();
    Select(dlg, {"gone.txt"});
    bfwin::InjectKey(VK_SHIFT, true);
    bftest::Pump();
    const bool shiftDown = ::GetKeyState(VK_SHIFT) < 0;
    Command(hwnd, ID_CTX_FILE_DELETE);
    bfwin::InjectKey(VK_SHIFT, false);
    bftest::Pump();
    EXPECT_TRUE(shiftDown);
  });
  EXPECT_TRUE(fs::exists(Posix("start/keep.txt")));
  EXPECT_FALSE(fs::exists(Posix("start/old one.txt")));
  EXPECT_FALSE(fs::exists(Posix("start/gone.txt")));
  const std::string trash = Posix("data/Trash");
  EXPECT_EQ("old", bftest::ReadFileBytes(trash + "/files/old one.txt"));
  const std::string info = bftest::ReadFileBytes(trash + "/info/old one.txt.trashinfo");
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + Posix("start") +
                                                  "/old%20one\\.txt\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
  EXPECT_FALSE(fs::exists(trash + "/files/gone.txt")) << "Shift deletes for good";
  const std::vector<bftest::Script::Asked> asked = m_script.MessageBoxes();
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("'old one.txt' をごみ箱に移しますか?", asked[0].text);
  EXPECT_EQ("'gone.txt' を削除しますか?", asked[1].text);
}

// Rename: Cancel skips that item only; a name already there, a separator,
// "." and ".." are refused with the box left open for another name.
TEST_F(FileCommandsTest, RenameSkipsCancelledItemsAndRefusesClashesAndSeparators) {
  Write("start/a.txt", "a");
  Write("start/b.txt", "b");
  Write("start/taken.txt", "t");
  std::vector<std::string> refusedWhileOpen;
  m_script.AnswerDialog(bftest::Target::Dialog(CRenameDlg::IDD), IDCANCEL);
  m_script.OnDialog(bftest::Target::Dialog(CRenameDlg::IDD), [&](HWND d) {
    for (const char* name : {"taken.txt", "x\\y", "x/y", ".", ".."}) {
      bftest::SetText(d, IDC_NEW_NAME, name);
      bftest::Click(d, IDOK);
      if (::IsWindowVisible(d)) refusedWhileOpen.push_back(name);
    }
    bftest::SetText(d, IDC_NEW_NAME, "new b.txt");
    bftest::Click(d, IDOK);
  });
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"a.txt", "b.txt"});
    Command(hwnd, ID_CTX_FILE_RENAME);
  });
  EXPECT_EQ((std::vector<std::string>{"taken.txt", "x\\y", "x/y", ".", ".."}), refusedWhileOpen);
  EXPECT_EQ("a", bftest::ReadFileBytes(Posix("start/a.txt"))) << "cancelled: kept";
  EXPECT_EQ("b", bftest::ReadFileBytes(Posix("start/new b.txt")));
  EXPECT_EQ("t", bftest::ReadFileBytes(Posix("start/taken.txt")));
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(5u, texts.size());
  EXPECT_EQ("既に存在するファイルまたはフォルダ名です。名前を変更してください。", texts[0]);
  for (size_t i = 1; i < texts.size(); i++) EXPECT_NE(std::string::npos, texts[i].find("使えません")) << texts[i];
}

// The properties box names the item and shows its type, size, times, mode
// and owner; an item that went away is told by the error's name.
TEST_F(FileCommandsTest, PropertiesShowTheItemOrNameTheFailure) {
  Write("start/report.txt", std::string(1234, 'r'));
  ::chmod(Posix("start/report.txt").c_str(), 0640);
  std::string caption, name, size, mode, location, modified;
  m_script.OnDialog(bftest::Target::Dialog(CPropertiesDlg::IDD), [&](HWND d) {
    char text[256] = {};
    ::GetWindowText(d, text, sizeof text);
    caption = text;
    name = bftest::GetText(d, IDC_PROP_NAME);
    size = bftest::GetText(d, IDC_PROP_SIZE);
    mode = bftest::GetText(d, IDC_PROP_MODE);
    location = bftest::GetText(d, IDC_PROP_LOCATION);
    modified = bftest::GetText(d, IDC_PROP_MODIFIED);
    fs::create_directories(TEST_OUTPUT_DIR);
    bftest::WritePng(d, std::string(TEST_OUTPUT_DIR) + "/dialog-properties.png");
    bftest::Click(d, IDOK);
  });
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"report.txt"});
    Command(hwnd, ID_CTX_FILE_PROPERTIES);
    fs::remove(Posix("start/report.txt"));
    Command(hwnd, ID_CTX_FILE_PROPERTIES);
  });
  EXPECT_EQ("report.txtのﾌﾟﾛﾊﾟﾃｨ", caption);
  EXPECT_EQ("report.txt", name);
  EXPECT_EQ(WinFolder("start"), location);
  EXPECT_NE(std::string::npos, size.find("(1,234 ﾊﾞｲﾄ)")) << size;
  EXPECT_EQ("-rw-r----- (0640)", mode);
  EXPECT_NE(std::string::npos, modified.find("年")) << modified;
  EXPECT_EQ(std::vector<std::string>{"ERROR_FILE_NOT_FOUND"}, Texts());
}

// A bookmark's and a history entry's folder is gone to; a history entry's
// path keeps its blanks, and the last ids of both history ranges work.
TEST_F(FileCommandsTest, BookmarksAndHistoriesGoToTheirFolders) {
  fs::create_directories(Posix("marked"));
  fs::create_directories(Posix("with  two blanks"));
  fs::create_directories(Posix("out put"));
  CAppSettings& s = theApp.m_settings;
  TitledPath* pOld = s.m_pBookmarks;
  const int nOld = s.m_nBookmarkCount;
  TitledPath marks[2];
  marks[0].strPath = WinFolder("missing").c_str();
  marks[1].strPath = Win("marked").c_str();
  s.m_pBookmarks = marks;
  s.m_nBookmarkCount = 2;
  std::vector<std::string> folders;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Command(hwnd, ID_BOOKMARK_FIRST + 1);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_BOOKMARK_FIRST);  // gone: the message, and the folder stays
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_BOOKMARK_FIRST + 2);  // past the list: nothing
    CMenu* pNav = Inside(dlg).m_menus.HistoryMenu(FALSE);
    CMenu* pOut = Inside(dlg).m_menus.HistoryMenu(TRUE);
    pNav->AppendMenu(MF_STRING, ID_NAVHISTORY_FIRST + 999, ("[1000] " + WinFolder("with  two blanks")).c_str());
    pOut->AppendMenu(MF_STRING, ID_OUTHISTORY_FIRST + 999, ("[1000] " + WinFolder("out put")).c_str());
    pOut->AppendMenu(MF_STRING, ID_OUTHISTORY_FIRST + 998, "nonsense");
    Command(hwnd, ID_NAVHISTORY_FIRST + 999);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_OUTHISTORY_FIRST + 999);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_OUTHISTORY_FIRST + 998);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
  });
  s.m_pBookmarks = pOld;
  s.m_nBookmarkCount = nOld;
  EXPECT_EQ((std::vector<std::string>{WinFolder("marked"), WinFolder("marked"), WinFolder("with  two blanks"),
                                      WinFolder("out put"), WinFolder("out put")}),
            folders);
  EXPECT_EQ((std::vector<std::string>{"フォルダが見つかりません。", "パスが不正です。"}), Texts());
}

// A shortcut in the send-to folder: to a folder the selection is copied, to
// a program the selected paths go as its arguments, all in one start.
TEST_F(FileCommandsTest, SendToCopiesToAFolderAndHandsAProgramEveryPath) {
  Write("start/one.txt", "1");
  Write("start/two words.txt", "2");
  fs::create_directories(Posix("sendto/dest"));
  // A shortcut with only its path relative to itself, and a desktop entry.
  std::string lnk("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 20);
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  lnk += u32(0x88) + u32(FILE_ATTRIBUTE_DIRECTORY) + std::string(24, '\0') + u32(0) + u32(0) + u32(1) +
         std::string(12, '\0');
  lnk += std::string{4, 0} + std::string("d\0e\0s\0t\0", 8) + u32(0);
  bftest::WriteFileBytes(Posix("sendto/Backup.lnk"), lnk);
  bftest::WriteFileBytes(Posix("sendto/Viewer.lnk"),
                         "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + m_stand.BinFolder() + "/bf-viewer\n");
  StartedProgram viewer, folderSent;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_menus.m_sendToPaths.RemoveAll();
    Inside(dlg).m_menus.m_sendToPaths.Add(Win("sendto/Backup.lnk").c_str());
    Inside(dlg).m_menus.m_sendToPaths.Add(Win("sendto/Viewer.lnk").c_str());
    Select(dlg, {"one.txt", "two words.txt"});
    Command(hwnd, ID_SENDTO_FILE_FIRST);
    Command(hwnd, ID_SENDTO_FILE_FIRST + 1);
    viewer = m_stand.WaitFor("bf-viewer");
    Command(hwnd, ID_SENDTO_FOLDER_FIRST + 1);
    folderSent = m_stand.WaitFor("bf-viewer");
    Command(hwnd, ID_SENDTO_FOLDER_FIRST);
  });
  EXPECT_EQ("1", bftest::ReadFileBytes(Posix("sendto/dest/one.txt")));
  EXPECT_EQ("2", bftest::ReadFileBytes(Posix("sendto/dest/two words.txt")));
  EXPECT_TRUE(fs::exists(Posix("sendto/dest/start/one.txt"))) << "the folder command sends the current folder";
  EXPECT_EQ((std::vector<std::string>{Posix("start/one.txt"), Posix("start/two words.txt")}), viewer.args);
  EXPECT_EQ(std::vector<std::string>{Posix("start")}, folderSent.args);
}

// The folder commands on the current folder: rename and delete move the
// filer only when the shell did the work; a cancelled delete leaves all as
// it was; a drive root is neither renamed nor deleted. The drive commands
// act on each selected row of the drive list.
TEST_F(FileCommandsTest, FolderCommandsMoveTheFilerAndDriveCommandsTakeEachRow) {
  Write("start/inner/x.txt");
  m_script.OnDialog(bftest::Target::Dialog(CRenameDlg::IDD), [&](HWND d) {
    bftest::SetText(d, IDC_NEW_NAME, "renamed");
    bftest::Click(d, IDOK);
  });
  m_script.AnswerMessageBox("フォルダの削除の確認", IDNO);
  m_script.AnswerMessageBox("フォルダの削除の確認", IDYES);
  std::string folderCaption, folderSize, driveLocation;
  m_script.OnDialog(bftest::Target::Dialog(CPropertiesDlg::IDD), [&](HWND d) {
    char text[256] = {};
    ::GetWindowText(d, text, sizeof text);
    folderCaption = text;
    folderSize = bftest::GetText(d, IDC_PROP_SIZE);
    bftest::Click(d, IDOK);
  });
  m_script.OnDialog(bftest::Target::Dialog(CPropertiesDlg::IDD), [&](HWND d) {
    driveLocation = bftest::GetText(d, IDC_PROP_LOCATION);
    bftest::Click(d, IDOK);
  });
  std::vector<std::string> folders;
  StartedProgram driveOpen, driveExplorer;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_panes.GoToFolder(WinFolder("start/inner").c_str());
    Command(hwnd, ID_CTX_FOLDER_PROPERTIES);
    Command(hwnd, ID_CTX_FOLDER_RENAME);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_CTX_FOLDER_DELETE);  // answered No
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Command(hwnd, ID_CTX_FOLDER_DELETE);
    folders.emplace_back(Inside(dlg).m_strCurFolder);
    Inside(dlg).m_panes.GoToFolder("C:\\");
    Command(hwnd, ID_CTX_FOLDER_RENAME);
    Command(hwnd, ID_CTX_FOLDER_DELETE);
    Inside(dlg).m_viewPane.ShowDriveList();
    ASSERT_NE(Inside(dlg).m_viewPane.m_driveList.m_hWnd, nullptr);
    ListView_SetItemState(Inside(dlg).m_viewPane.m_driveList.m_hWnd, 0, LVIS_SELECTED, LVIS_SELECTED);
    Command(hwnd, ID_CTX_DRIVE_OPEN);
    driveOpen = m_stand.WaitFor("xdg-open");
    Command(hwnd, ID_CTX_DRIVE_EXPLORER);
    driveExplorer = m_stand.WaitFor("xdg-open");
    Command(hwnd, ID_CTX_DRIVE_PROPERTIES);
  });
  EXPECT_EQ("innerのﾌﾟﾛﾊﾟﾃｨ", folderCaption);
  EXPECT_EQ("1 個の項目", folderSize);
  EXPECT_EQ((std::vector<std::string>{WinFolder("start/renamed"), WinFolder("start/renamed"), WinFolder("start")}),
            folders);
  EXPECT_FALSE(fs::exists(Posix("start/renamed")));
  EXPECT_TRUE(fs::exists(Posix("data/Trash/files/renamed/x.txt")));
  EXPECT_TRUE(fs::exists(Posix("data/Trash/info/renamed.trashinfo")));
  EXPECT_EQ((std::vector<std::string>{"フォルダの削除の確認", "フォルダの削除の確認"}),
            [&] {
              std::vector<std::string> captions;
              for (const bftest::Script::Asked& a : m_script.MessageBoxes())
                if (a.caption == "フォルダの削除の確認") captions.push_back(a.caption);
              return captions;
            }());
  std::vector<std::string> texts;
  for (const bftest::Script::Asked& a : m_script.MessageBoxes())
    if (a.caption != "フォルダの削除の確認") texts.push_back(a.text);
  EXPECT_EQ((std::vector<std::string>{"フォルダ名の取得に失敗しました。", "ドライブの削除はできません。"}), texts);
  EXPECT_EQ(std::vector<std::string>{"/"}, driveOpen.args);
  EXPECT_EQ(std::vector<std::string>{"/"}, driveExplorer.args);
  EXPECT_EQ("C:\\", driveLocation);
  EXPECT_EQ(0u, m_script.Pending());
}

// Search opens the desktop's search tool on the current folder or each
// selected drive, or says once that none is installed.
TEST_F(FileCommandsTest, SearchOpensTheSearchToolOnTheFolderOrSaysNoneIsInstalled) {
  Write("start/inner/x.txt");
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  const std::string kNone = "検索ツールがインストールされていません。catfish、gnome-search-tool または kfind をインストールしてください。";
  StartedProgram folderSearch, driveSearch;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_panes.GoToFolder(WinFolder("start/inner").c_str());
    Command(hwnd, ID_CTX_FOLDER_FIND);
    Inside(dlg).m_viewPane.ShowDriveList();
    ASSERT_NE(Inside(dlg).m_viewPane.m_driveList.m_hWnd, nullptr);
    for (int i = 0; i < ListView_GetItemCount(Inside(dlg).m_viewPane.m_driveList.m_hWnd); i++)
      ListView_SetItemState(Inside(dlg).m_viewPane.m_driveList.m_hWnd, i, LVIS_SELECTED, LVIS_SELECTED);
    Command(hwnd, ID_CTX_DRIVE_FIND);
    EXPECT_EQ((std::vector<std::string>{kNone, kNone}), Texts()) << "once for the folder, once for all drives";

    m_stand.Add("kfind");
    Inside(dlg).m_panes.GoToFolder(WinFolder("start/inner").c_str());
    Command(hwnd, ID_CTX_FOLDER_FIND);
    folderSearch = m_stand.WaitFor("kfind");
    Inside(dlg).m_viewPane.ShowDriveList();
    ListView_SetItemState(Inside(dlg).m_viewPane.m_driveList.m_hWnd, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(Inside(dlg).m_viewPane.m_driveList.m_hWnd, 0, LVIS_SELECTED, LVIS_SELECTED);
    Command(hwnd, ID_CTX_DRIVE_FIND);
    driveSearch = m_stand.WaitFor("kfind");
  });
  EXPECT_EQ(std::vector<std::string>{Posix("start/inner")}, folderSearch.args);
  EXPECT_EQ(std::vector<std::string>{"/"}, driveSearch.args);
  EXPECT_EQ(2u, Texts().size());
}

// A bookmark whose folder is gone leaves the enlarged view even though the
// filer stays where it is; a history entry whose folder is gone leaves it only
// when the filer had to move.
TEST_F(FileCommandsTest, AVanishedBookmarkLeavesTheEnlargedView) {
  CAppSettings& s = theApp.m_settings;
  TitledPath* pOld = s.m_pBookmarks;
  const int nOld = s.m_nBookmarkCount;
  TitledPath marks[1];
  marks[0].strPath = WinFolder("missing").c_str();
  s.m_pBookmarks = marks;
  s.m_nBookmarkCount = 1;
  const struct {
    bool bookmark;
    bool leaves;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bookmark ? "bookmark" : "history entry");
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      dlg.SendMessage(WM_ZOOM_VIEW);
      ASSERT_TRUE(Inside(dlg).m_bViewZoomed);
      const std::string before(Inside(dlg).m_strCurFolder);
      if (c.bookmark) {
        Command(hwnd, ID_BOOKMARK_FIRST);
      } else {
        Inside(dlg).m_menus.HistoryMenu(FALSE)->AppendMenu(MF_STRING, ID_NAVHISTORY_FIRST + 999, ("[1000] " + WinFolder("missing")).c_str());
        Command(hwnd, ID_NAVHISTORY_FIRST + 999);
      }
      EXPECT_EQ(std::string(Inside(dlg).m_strCurFolder), before);
      EXPECT_EQ(Inside(dlg).m_bViewZoomed == 0, c.leaves);
    });
  }
  s.m_pBookmarks = pOld;
  s.m_nBookmarkCount = nOld;
  EXPECT_EQ((std::vector<std::string>{"フォルダが見つかりません。", "フォルダが見つかりません。"}), Texts());
}

// In two panes the commands take the active pane's items, folders too: a
// folder opens in the file manager and is renamed. A double click in the one-pane file
// list opens the item under the caret.
TEST_F(FileCommandsTest, PaneFoldersOpenAndADoubleClickOpensTheCaretItem) {
  Write("start/sub/inner.txt");
  Write("start/doc.txt");
  std::string renameCaption;
  std::vector<std::string> clipped;
  m_script.OnDialog(bftest::Target::Dialog(CRenameDlg::IDD), [&](HWND d) {
    char text[256] = {};
    ::GetWindowText(d, text, sizeof text);
    renameCaption = text;
    clipped = bftest::ClippedStaticTexts(d);
    fs::create_directories(TEST_OUTPUT_DIR);
    bftest::WritePng(d, std::string(TEST_OUTPUT_DIR) + "/dialog-rename-pane-item.png");
    bftest::SetText(d, IDC_NEW_NAME, "folder b");
    bftest::Click(d, IDOK);
  });
  StartedProgram folder, doubleClicked;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Select(dlg, {"doc.txt"});
    const int item = Inside(dlg).m_panes.m_fileList.GetCaretIndex();
    CRect rc;
    Inside(dlg).m_panes.m_fileList.GetItemRect(item, &rc);
    bftest::DoubleClickAt(Inside(dlg).m_panes.m_fileList.m_hWnd, rc.left + 4, rc.top + rc.Height() / 2);
    bftest::WaitUntil([&] { return m_stand.WasStarted("xdg-open"); });  // the clicks are handled meanwhile
    doubleClicked = m_stand.WaitFor("xdg-open");
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(kTwoPanes, dlg.FilerMode());
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    int index = 0;
    for (POSITION pos = Inside(dlg).m_panes.m_leftPane.m_items.GetHeadPosition(); pos != NULL; index++)
      if (std::string(Inside(dlg).m_panes.m_leftPane.m_items.GetNext(pos)) == "dsub") break;
    pane.SetSel(-1, FALSE);
    pane.SetSel(index, TRUE);
    Command(hwnd, ID_CTX_FILE_OPEN);
    folder = m_stand.WaitFor("xdg-open");
    Command(hwnd, ID_CTX_FILE_RENAME);
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
  EXPECT_EQ(std::vector<std::string>{Posix("start/doc.txt")}, doubleClicked.args);
  EXPECT_EQ(std::vector<std::string>{Posix("start/sub")}, folder.args);
  EXPECT_EQ("ﾌｧｲﾙ/ﾌｫﾙﾀﾞの名変更", renameCaption) << "a pane's item may be a file or a folder";
  EXPECT_EQ(std::vector<std::string>{}, clipped);
  EXPECT_EQ("x", bftest::ReadFileBytes(Posix("start/folder b/inner.txt")));
}

// A selection change in a folder that went away moves the filer to the
// root instead of identifying a file that is no longer there.
TEST_F(FileCommandsTest, ASelectionChangeInAVanishedFolderMovesToTheRoot) {
  Write("start/gone/doc.txt");
  std::string folder;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_panes.GoToFolder(WinFolder("start/gone").c_str());
    Select(dlg, {"doc.txt"});
    fs::remove_all(Posix("start/gone"));
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_FILELIST, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(Inside(dlg).m_panes.m_fileList.m_hWnd));
    folder = std::string(Inside(dlg).m_strCurFolder);
  });
  EXPECT_EQ(Win("").substr(0, 3), folder);
}

}  // namespace
