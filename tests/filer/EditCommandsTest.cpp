// The Edit menu on temporary trees: files cut or copied in the filer and
// pasted into another folder, lists from other programs pasted, the
// selection commands' tables, and names copied as text.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FilerTestSupport.h"
#include "TextClipboard.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "win/clipboard.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using filertest::GoTo;

using Names = std::set<std::string>;

// The file list or a pane by the names its items show.
CString ItemName(CListBox& box, int i, BOOL bPane) {
  CString name;
  // The two list kinds read their item names differently: a pane through GetItemName and the file
  // list through GetItemText, so `bPane` must match the real type of `box` for these casts to
  // hold.
  if (bPane)
    static_cast<CPaneListBox&>(box).GetItemName(i, name);
  else
    static_cast<CIconListBox&>(box).GetItemText(i, name);
  return name;
}

// Selects exactly the items whose shown names are in `names`. Clearing first keeps an earlier
// case's selection from carrying over, names the list does not show are ignored, and an empty set
// leaves nothing selected.
void SelectOnly(CListBox& box, const Names& names, BOOL bPane = FALSE) {
  box.SetSel(-1, FALSE);
  for (int i = 0; i < box.GetCount(); i++)
    if (names.count(static_cast<LPCTSTR>(ItemName(box, i, bPane)))) box.SetSel(i, TRUE);
}

// GetSel returns a positive value for a selected item and a negative one on error, so only a
// result above zero counts as selected.
Names Selected(CListBox& box, BOOL bPane = FALSE) {
  Names names;
  for (int i = 0; i < box.GetCount(); i++)
    if (box.GetSel(i) > 0) names.insert(static_cast<LPCTSTR>(ItemName(box, i, bPane)));
  return names;
}

// The clipboard's file list and effect, as a paste elsewhere reads them.
struct ClipFiles {
  // The paths in the order the drop list holds them; the tests compare this order directly with
  // what the copy commands placed.
  std::vector<std::string> paths;
  DWORD effect = 0;
  // Tells a missing effect format apart from one that holds zero, since `effect` stays 0 in both
  // cases.
  bool hasEffect = false;
};

// Returns an empty result when the clipboard cannot be opened, so a failed open shows up as an
// expectation mismatch rather than a crash.
ClipFiles ReadClipFiles() {
  ClipFiles got;
  if (!::OpenClipboard(NULL)) return got;
  if (HDROP drop = static_cast<HDROP>(::GetClipboardData(CF_HDROP))) {
    // Passing 0xFFFFFFFF as the index makes DragQueryFile return the number of files instead of
    // copying a name.
    for (UINT i = 0, n = ::DragQueryFile(drop, 0xFFFFFFFF, NULL, 0); i < n; i++) {
      // A NULL buffer gives the name's length without its terminator, hence the +1. The resize
      // then trims the string to the count actually copied, dropping the terminator.
      std::string path(::DragQueryFile(drop, i, NULL, 0) + 1, '\0');
      path.resize(::DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
      got.paths.push_back(path);
    }
  }
  // "Preferred DropEffect" holds one DWORD of shell drop-effect bits: 1 copy, 2 move, 4 link. The
  // tests read 1 as copy and 2 as cut.
  if (HANDLE block = ::GetClipboardData(::RegisterClipboardFormat("Preferred DropEffect"))) {
    got.effect = *static_cast<const DWORD*>(::GlobalLock(block));
    got.hasEffect = true;
    ::GlobalUnlock(block);
  }
  ::CloseClipboard();
  return got;
}

// Returns the CF_TEXT block as one string up to its first NUL, or an empty string when there is no
// text or the clipboard cannot be opened.
std::string ClipText() {
  std::string text;
  if (!::OpenClipboard(NULL)) return text;
  if (HANDLE block = ::GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(::GlobalLock(block));
    ::GlobalUnlock(block);
  }
  ::CloseClipboard();
  return text;
}

// Puts blocks on the clipboard as another program would; a format given
// with no bytes is left out.
void PlaceOnClipboard(const std::string& list, const DWORD* pEffect) {
  // ASSERT_TRUE in a void helper only returns from this function on failure; the calling test goes
  // on with whatever the clipboard held.
  ASSERT_TRUE(::OpenClipboard(NULL));
  ::EmptyClipboard();
  if (!list.empty()) {
    // GMEM_ZEROINIT leaves every DROPFILES field other than pFiles zero, so fWide is FALSE and the
    // names are read as ANSI. The extra byte after the list stays zero.
    HGLOBAL drop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() + 1);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(drop));
    // pFiles is the offset of the name list from the block's start, here directly after the
    // header.
    header->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
    ::GlobalUnlock(drop);
    ::SetClipboardData(CF_HDROP, drop);
  }
  // A null pointer leaves the effect format off entirely, which is how the cases model a list with
  // no effect.
  if (pEffect) {
    HGLOBAL effect = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    *static_cast<DWORD*>(::GlobalLock(effect)) = *pEffect;
    ::GlobalUnlock(effect);
    ::SetClipboardData(::RegisterClipboardFormat("Preferred DropEffect"), effect);
  }
  ::CloseClipboard();
}

class EditCommandsTest : public filertest::MainWindowTest {
protected:
  // Every message box is answered with OK, so commands that report something never block. The
  // texts are still recorded for MessagesSince.
  void SetUp() override {
    MainWindowTest::SetUp();
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }

  bool Exists(const std::string& rel) const { return fs::exists(Posix(rel)); }
  // Take the count of boxes before a command and pass it here to get only the texts that command
  // showed.
  std::vector<std::string> MessagesSince(size_t from) const {
    std::vector<std::string> texts;
    const auto boxes = m_script.MessageBoxes();
    for (size_t i = from; i < boxes.size(); i++) texts.push_back(boxes[i].text);
    return texts;
  }

  // SendMessage runs the handler synchronously, so checks after Command see its finished effects.
  static void Command(CMainFilerDlg& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, id); }
};

TEST_F(EditCommandsTest, FilesCopiedAndCutInTheFilerPasteIntoAnotherFolder) {
  struct Case {
    UINT command;
    const char* from;
    Names selected;
    std::vector<std::string> onClipboard;  // relative to the test's folder
    // The effect the command must leave on the clipboard: 1 for the copy commands, 2 for the cut
    // ones.
    DWORD effect;
    std::vector<std::string> arrived;      // relative to the destination
    bool sourcesStay;
  };
  // The folder commands put the current folder itself there, not its contents.
  const Case kCases[] = {
      {ID_EDIT_COPYFILES, "src", {"a.txt", "b.dat"}, {"src/a.txt", "src/b.dat"}, 1, {"a.txt", "b.dat"}, true},
      {ID_EDIT_CUTFILES, "src", {"a.txt", "b.dat"}, {"src/a.txt", "src/b.dat"}, 2, {"a.txt", "b.dat"}, false},
      {ID_EDIT_COPYFOLDER, "src/sub", {}, {"src/sub"}, 1, {"sub/inner.txt"}, true},
      {ID_EDIT_CUTFOLDER, "src/sub", {}, {"src/sub"}, 2, {"sub/inner.txt"}, false},
  };
  Run([&](CMainFilerDlg& dlg, HWND) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.command);
      // The tree is rebuilt for each case because the cut cases move the sources away.
      fs::remove_all(Posix("src"));
      fs::remove_all(Posix("into"));
      // Each file's content is its own relative path, so the check after the paste can tell which
      // source landed where.
      Write("src/a.txt", "src/a.txt");
      Write("src/b.dat", "src/b.dat");
      Write("src/sub/inner.txt", "src/sub/inner.txt");
      fs::create_directories(Posix("into"));
      GoTo(dlg, WinFolder(c.from));
      SelectOnly(Inside(dlg).m_panes.m_fileList, c.selected);
      Command(dlg, c.command);
      const ClipFiles clip = ReadClipFiles();
      std::vector<std::string> expected;
      for (const std::string& rel : c.onClipboard) expected.push_back(Win(rel));
      EXPECT_EQ(clip.paths, expected);
      EXPECT_EQ(clip.effect, c.effect);

      GoTo(dlg, WinFolder("into"));
      Command(dlg, ID_EDIT_PASTE);
      // For a copied file the content is expected to be `from`/`rel`. For example "a.txt" has no
      // '/', so find gives npos, npos + 1 wraps to 0 and the whole name is kept, giving
      // "src/a.txt". "sub/inner.txt" from "src/sub" keeps "inner.txt", giving "src/sub/inner.txt".
      for (const std::string& rel : c.arrived)
        EXPECT_EQ(bftest::ReadFileBytes(Posix("into/" + rel)), std::string(c.from) + "/" + rel.substr(rel.find('/') + 1));
      // Copies must leave every clipboard source in place and cuts must remove it.
      for (const std::string& rel : c.onClipboard) EXPECT_EQ(Exists(rel), c.sourcesStay) << rel;
      EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd)) << "the window is enabled again after the paste";
    }

    // Nothing selected: the message, and the clipboard keeps what it had.
    GoTo(dlg, WinFolder("into"));
    Inside(dlg).m_panes.m_fileList.SetSel(-1, FALSE);
    // Captured before the command so the check below proves a failed copy leaves the earlier
    // clipboard list untouched.
    const std::vector<std::string> had = ReadClipFiles().paths;
    const size_t before = m_script.MessageBoxes().size();
    Command(dlg, ID_EDIT_COPYFILES);
    EXPECT_EQ(MessagesSince(before), std::vector<std::string>{"ファイルを選択してください。"});
    EXPECT_EQ(ReadClipFiles().paths, had);
  });
}

TEST_F(EditCommandsTest, PasteTakesOtherProgramsListsOfAnyLengthAndTellsWhatIsMissing) {
  // Two 200-character folder names push the full path past MAX_PATH (260), so the paste must
  // handle names longer than a fixed buffer.
  const std::string longName(200, 'l');
  const std::string deep = "far/" + longName + "/" + longName + "/deep.txt";
  Write(deep, "deep");
  Write("linked.txt", "link");
  fs::create_directories(Posix("into"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("into"));
    // A cut from another program with a path longer than MAX_PATH.
    const DWORD move = 2, link = 4;
    PlaceOnClipboard(Win(deep), &move);
    Command(dlg, ID_EDIT_PASTE);
    EXPECT_EQ(bftest::ReadFileBytes(Posix("into/deep.txt")), "deep");
    EXPECT_FALSE(Exists(deep));
    // A link effect copies, which loses nothing.
    PlaceOnClipboard(Win("linked.txt"), &link);
    Command(dlg, ID_EDIT_PASTE);
    EXPECT_TRUE(Exists("into/linked.txt"));
    EXPECT_TRUE(Exists("linked.txt"));
    // Only the move bit alone moves: with the copy bit beside it the paste copies.
    for (const DWORD effect : {DWORD{3}, DWORD{7}, DWORD{5}}) {
      // 3 is copy|move, 7 is copy|move|link and 5 is copy|link; each has the copy bit, so each is
      // expected to copy and keep the source.
      SCOPED_TRACE(effect);
      // Removed so each iteration proves that its own paste created the file.
      fs::remove(Posix("into/linked.txt"));
      PlaceOnClipboard(Win("linked.txt"), &effect);
      Command(dlg, ID_EDIT_PASTE);
      EXPECT_TRUE(Exists("into/linked.txt"));
      EXPECT_TRUE(Exists("linked.txt"));
    }

    struct Case {
      std::string list;
      // Whether the effect format (copy, 1) goes on the clipboard with the list.
      bool effect;
      const char* message;
    };
    // An empty list puts no CF_HDROP at all, which is expected to report no data. A list with no
    // effect format is expected to fail with the registration message.
    const Case kCases[] = {
        {"", false, "クリップボードにデータはありません。"},
        {Win("linked.txt"), false, "登録に失敗しました。"},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.message);
      const DWORD copy = 1;
      PlaceOnClipboard(c.list, c.effect ? &copy : nullptr);
      const size_t before = m_script.MessageBoxes().size();
      Command(dlg, ID_EDIT_PASTE);
      EXPECT_EQ(MessagesSince(before), std::vector<std::string>{c.message});
    }
    // Text alone is no file list.
    CopyTextToClipboard("not files");
    const size_t before = m_script.MessageBoxes().size();
    Command(dlg, ID_EDIT_PASTE);
    EXPECT_EQ(MessagesSince(before), std::vector<std::string>{"クリップボードにデータはありません。"});
    EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
  });
}

TEST_F(EditCommandsTest, SameTypeSelectsEveryFileOfTheSelectedExtensions) {
  for (const char* name : {"a.txt", "B.TXT", "c.tar.gz", "d.TAR.GZ", "e.gz", "plain", "other", "x.dat"})
    Write(std::string("t/") + name);
  struct Case {
    Names selected;
    Names expected;
  };
  // Types match without regard to case, and a multi-part extension such as .tar.gz is one type, so
  // c.tar.gz picks d.TAR.GZ but not e.gz. Names without an extension form a type of their own, and
  // types from several selected files add together.
  const Case kCases[] = {
      {{"a.txt"}, {"a.txt", "B.TXT"}},
      {{"plain"}, {"plain", "other"}},
      {{"c.tar.gz"}, {"c.tar.gz", "d.TAR.GZ"}},
      {{"e.gz", "x.dat"}, {"e.gz", "x.dat"}},
      {{"B.TXT", "plain"}, {"a.txt", "B.TXT", "plain", "other"}},
      {{}, {}},
  };
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("t"));
    for (const Case& c : kCases) {
      SelectOnly(Inside(dlg).m_panes.m_fileList, c.selected);
      Command(dlg, ID_EDIT_SELECTSAMETYPE);
      EXPECT_EQ(Selected(Inside(dlg).m_panes.m_fileList), c.expected) << *c.selected.begin();
    }
  });
}

TEST_F(EditCommandsTest, InvertAndSelectAllInTheFileList) {
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) Write(std::string("i/") + name);
  fs::create_directories(Posix("empty"));
  const Names all = {"1.txt", "2.txt", "3.txt"};
  struct Case {
    UINT command;
    Names selected;
    Names expected;
  };
  // Invert is checked from none, one, two and all of the three files selected; select all must
  // reach every file from a partial selection.
  const Case kCases[] = {
      {ID_EDIT_INVERTSELECTION, {}, all},
      {ID_EDIT_INVERTSELECTION, {"2.txt"}, {"1.txt", "3.txt"}},
      {ID_EDIT_INVERTSELECTION, {"1.txt", "3.txt"}, {"2.txt"}},
      {ID_EDIT_INVERTSELECTION, all, {}},
      {ID_EDIT_SELECTALL, {"1.txt"}, all},
  };
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    GoTo(dlg, WinFolder("i"));
    for (const Case& c : kCases) {
      SelectOnly(Inside(dlg).m_panes.m_fileList, c.selected);
      Command(dlg, c.command);
      EXPECT_EQ(Selected(Inside(dlg).m_panes.m_fileList), c.expected) << c.command << " on " << c.selected.size();
    }
    // Clearing everything shows the folder's count and title again.
    SelectOnly(Inside(dlg).m_panes.m_fileList, all);
    ::SetWindowText(hwnd, "stale");
    // Inverting a full selection leaves nothing selected, which is expected to rewrite the "stale"
    // title with the folder's one.
    Command(dlg, ID_EDIT_INVERTSELECTION);
    char title[256] = {};
    ::GetWindowText(hwnd, title, sizeof title);
    EXPECT_EQ(std::string(title), "BrineFarrow v0.03 - i");
    // An empty folder: nothing to select, and nothing breaks.
    GoTo(dlg, WinFolder("empty"));
    // In an empty folder the three selection commands must run without touching any item.
    Command(dlg, ID_EDIT_SELECTALL);
    Command(dlg, ID_EDIT_INVERTSELECTION);
    Command(dlg, ID_EDIT_SELECTSAMETYPE);
    EXPECT_EQ(Inside(dlg).m_panes.m_fileList.GetCount(), 0);
  });
}

TEST_F(EditCommandsTest, PanesSelectFoldersAsATypeAndCutTheirItems) {
  Write("p/a.txt", "a");
  Write("p/b.txt", "b");
  Write("p/c.dat", "c");
  fs::create_directories(Posix("p/d1"));
  fs::create_directories(Posix("p/d2"));
  fs::create_directories(Posix("out"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("p"));
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    // The reference is held through every case, since the selection commands are expected to act
    // on the active pane without switching it.
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    struct Case {
      UINT command;
      Names selected;
      Names expected;
    };
    // In a pane folders count as one type, and ".." is an item that select all takes and invert
    // can leave out.
    const Case kCases[] = {
        {ID_EDIT_SELECTSAMETYPE, {"d1"}, {"d1", "d2"}},
        {ID_EDIT_SELECTSAMETYPE, {"a.txt"}, {"a.txt", "b.txt"}},
        {ID_EDIT_SELECTSAMETYPE, {"d2", "c.dat"}, {"d1", "d2", "c.dat"}},
        {ID_EDIT_INVERTSELECTION, {"..", "d1", "d2", "a.txt"}, {"b.txt", "c.dat"}},
        {ID_EDIT_SELECTALL, {}, {"..", "d1", "d2", "a.txt", "b.txt", "c.dat"}},
    };
    for (const Case& c : kCases) {
      SelectOnly(pane, c.selected, TRUE);
      Command(dlg, c.command);
      EXPECT_EQ(Selected(pane, TRUE), c.expected) << c.command << " from " << *c.selected.begin();
    }

    // Cut takes folders and files but not "..".
    SelectOnly(pane, {"..", "d1", "a.txt"}, TRUE);
    Command(dlg, ID_EDIT_PANECUT);
    ClipFiles clip = ReadClipFiles();
    // Compared as sets because only membership, not order, is checked; ".." must be dropped from
    // the cut.
    EXPECT_EQ(Names(clip.paths.begin(), clip.paths.end()), (Names{Win("p/d1"), Win("p/a.txt")}));
    EXPECT_EQ(clip.effect, 2u);
    SelectOnly(pane, {"b.txt"}, TRUE);
    Command(dlg, ID_EDIT_PANECOPY);
    EXPECT_EQ(ReadClipFiles().effect, 1u);
    Command(dlg, ID_EDIT_PANECOPYNAMES);
    // A single name is copied with no line end, while several names each end in CRLF.
    EXPECT_EQ(ClipText(), "b.txt");
    SelectOnly(pane, {"d2", "c.dat"}, TRUE);
    Command(dlg, ID_EDIT_PANECOPYNAMES);
    EXPECT_EQ(ClipText(), "d2\r\nc.dat\r\n");
  });
}

TEST_F(EditCommandsTest, NamesCopyAsOneLineOrALineEach) {
  Write("n/one.txt");
  Write("n/two words.txt");
  Write("n/日本.txt");
  fs::create_directories(Posix("n/folder"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("n"));
    SelectOnly(Inside(dlg).m_panes.m_fileList, {"one.txt"});
    Command(dlg, ID_EDIT_COPYFILENAMES);
    EXPECT_EQ(ClipText(), "one.txt");
    char status[256] = {};
    Inside(dlg).m_statusBar.SendMessage(SB_GETTEXT, 1, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(std::string(status), "ｺﾋﾟｰ完了");
    SelectOnly(Inside(dlg).m_panes.m_fileList, {"one.txt", "日本.txt"});
    Command(dlg, ID_EDIT_COPYFILENAMES);
    const std::string text = ClipText();
    EXPECT_TRUE(text == "one.txt\r\n日本.txt\r\n" || text == "日本.txt\r\none.txt\r\n") << text;
    // Every file of the folder, none of its folders, whatever is selected.
    Inside(dlg).m_panes.m_fileList.SetSel(-1, FALSE);
    Command(dlg, ID_EDIT_COPYFOLDERFILENAMES);
    std::set<std::string> lines;
    // The text is split at each CRLF. The total size check below catches an extra or repeated line
    // that the set would hide, such as the folder's name.
    std::string all = ClipText();
    for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.insert(all.substr(at, end - at));
    EXPECT_EQ(lines, (std::set<std::string>{"one.txt", "two words.txt", "日本.txt"}));
    EXPECT_EQ(all.size(), std::string("one.txt\r\ntwo words.txt\r\n日本.txt\r\n").size());
  });
}

TEST_F(EditCommandsTest, SelectionCommandsLeaveTheMaximisedViewAndPutTheDriveListBack) {
  fs::create_directories(Posix("empty"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    GoTo(dlg, WinFolder("empty"));
    for (UINT command : {ID_EDIT_INVERTSELECTION, ID_EDIT_SELECTSAMETYPE, ID_EDIT_SELECTALL}) {
      SCOPED_TRACE(command);
      // Each command starts from the maximised view with the drive list shown inside it, which the
      // two assertions confirm.
      dlg.SendMessage(WM_ZOOM_VIEW);
      ASSERT_TRUE(Inside(dlg).m_bViewZoomed);
      ASSERT_TRUE(Inside(dlg).m_viewPane.m_bDriveListShown);
      Command(dlg, command);
      EXPECT_FALSE(Inside(dlg).m_bViewZoomed);
      CRect placed;
      Inside(dlg).m_viewPane.m_driveList.GetWindowRect(&placed);
      // Converted to the dialog's client coordinates so it can be compared with the layout's view
      // rectangle.
      dlg.ScreenToClient(&placed);
      EXPECT_EQ(placed, Inside(dlg).m_layout.m_viewRect) << "the drive list is back in the view pane";
      EXPECT_TRUE(::IsWindowVisible(Inside(dlg).m_viewPane.m_driveList.m_hWnd));
    }
  });
}

}  // namespace

