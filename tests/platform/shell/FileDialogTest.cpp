// The open and save boxes over a small folder: names typed as a user types
// them, the filter and typed wildcards narrowing the list, folders entered
// and left, the overwrite question, refusals that keep the box, failures
// the caller is told about, and a picture of the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <commdlg.h>
#include <windows.h>

#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/ctl_combobox.h"
#include "win/ctl_listview.h"
#include "win/gdi_surface.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;

// The window titles Box waits for when the open or save box appears; they are also the captions of
// the message boxes those boxes show.
const char kOpenCaption[] = "ファイルを開く";
const char kSaveCaption[] = "名前を付けて保存";

// An MFC-style filter ('|' after each text) in the form the call takes.
std::string Filter(const char* mfc) {
  // Each '|' becomes a NUL, so the trailing "||" of an MFC filter gives the ending double NUL. The
  // two added NULs keep the list ended even when the text closes with a single '|'. Example:
  // "A|*.a||" becomes "A", "*.a" and then four NULs.
  std::string s = mfc;
  std::replace(s.begin(), s.end(), '|', '\0');
  return s + std::string(2, '\0');
}

// A box run on a thread of its own, as a program thread runs it, while the
// test drives it from outside with the calls a user's input makes.
class Box {
public:
  // The settings a box is started with. The defaults make an open box with no filter, no start
  // folder or name, the first filter selected and a full-size name buffer.
  struct Setup {
    bool save = false;
    DWORD flags = 0;
    std::string filter;  // from Filter(); empty for none
    std::string initialDir;
    std::string initialName;
    const char* defExt = nullptr;
    DWORD filterIndex = 1;
    // Can be set below the buffer's real size, so that a name too long for it can be provoked.
    DWORD maxFile = MAX_PATH;
  };

  // The pointers in ofn go into m_setup's strings, not into s. s is often a temporary, such as
  // In()'s result, and is gone once the constructor returns.
  explicit Box(const Setup& s) : m_setup(s) {
    memset(&ofn, 0, sizeof ofn);
    memset(m_file, 0, sizeof m_file);
    memset(m_title, 0, sizeof m_title);
    // At most one byte short of the buffer is copied, so the NUL left by memset always ends it.
    strncpy(m_file, s.initialName.c_str(), sizeof m_file - 1);
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = m_setup.filter.empty() ? nullptr : m_setup.filter.c_str();
    ofn.nFilterIndex = s.filterIndex;
    ofn.lpstrFile = m_file;
    ofn.nMaxFile = s.maxFile;
    ofn.lpstrFileTitle = m_title;
    ofn.nMaxFileTitle = sizeof m_title;
    ofn.lpstrInitialDir = m_setup.initialDir.empty() ? nullptr : m_setup.initialDir.c_str();
    ofn.lpstrDefExt = s.defExt;
    ofn.Flags = s.flags;
    // The modal call runs on its own thread so that this thread stays free to drive the box. Only
    // that thread writes m_result, m_error and the two buffers, and they are read only after a
    // join.
    m_thread = std::thread([this] {
      m_result = m_setup.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
      m_error = CommDlgExtendedError();
    });
    // Blocks until a standard dialog with the matching title exists. dlg is null when none
    // appears, and every test asserts on that before driving the box.
    dlg = bftest::WaitForWindow(bftest::WindowQuery(s.save ? kSaveCaption : kOpenCaption, "#32770"));
  }
  ~Box() {
    // A box still open at destruction is cancelled so the modal call returns and the join cannot
    // hang. A box that has already closed is simply joined.
    if (!m_thread.joinable()) return;
    if (IsWindow(dlg)) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    m_thread.join();
  }

  // Waits for the box to end: the call's answer.
  BOOL Result() {
    // Once joined, later calls return the stored answer at once.
    if (m_thread.joinable()) m_thread.join();
    return m_result;
  }
  DWORD Error() {
    // Joins first, so the error read is the one the ended call left.
    Result();
    return m_error;
  }
  // The chosen path and the bare name; they are only meaningful after Result.
  std::string File() const { return m_file; }
  std::string Title() const { return m_title; }
  // True while the box is open, for checks that an input kept the box instead of ending it.
  bool Showing() const { return IsWindow(dlg) && IsWindowVisible(dlg); }

  void Type(const std::string& text) { bftest::SetText(dlg, bfwin::kFileDlgName, text.c_str()); }
  void Ok() { bftest::Click(dlg, IDOK); }
  std::string Name() const { return bftest::GetText(dlg, bfwin::kFileDlgName); }
  std::string LookIn() const { return bftest::GetText(dlg, bfwin::kFileDlgLookIn); }
  HWND List() const { return GetDlgItem(dlg, bfwin::kFileDlgList); }

  // The first column's text of each list row, from top to bottom.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    int n = ListView_GetItemCount(List());
    for (int i = 0; i < n; i++) {
      char text[MAX_PATH] = {};
      ListView_GetItemText(List(), i, 0, text, sizeof text);
      rows.push_back(text);
    }
    return rows;
  }
  // The texts of a combo box on the box, in their order.
  std::vector<std::string> Items(int comboId) const {
    std::vector<std::string> items;
    HWND combo = GetDlgItem(dlg, comboId);
    int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char text[MAX_PATH * 2] = {};
      SendMessage(combo, CB_GETLBTEXT, i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }

  // A click or double click on a row, as the mouse gives it.
  void ClickRow(const std::string& name, bool twice = false) {
    // ASSERT_NE leaves this void method early when the row is missing, and the failure stands in
    // the calling test.
    std::vector<std::string> rows = Rows();
    auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(at, rows.end()) << name;
    RECT r;
    // A point 4 pixels inside the label's left edge, halfway down, lands on the row's text
    // whatever the column width.
    ASSERT_TRUE(ListView_GetItemRect(List(), (int)(at - rows.begin()), &r, LVIR_LABEL));
    // The box is raised first so that the mouse input reaches it and not a window above it.
    bftest::BringToFront(dlg);
    if (twice)
      bftest::DoubleClickAt(List(), r.left + 4, (r.top + r.bottom) / 2);
    else
      bftest::ClickAt(List(), r.left + 4, (r.top + r.bottom) / 2);
  }
  void DoubleClickRow(const std::string& name) { ClickRow(name, true); }
  // After a folder change the list is filled again, possibly later than the click. This polls
  // until the rows match and returns whether they did in time.
  bool WaitForRows(const std::vector<std::string>& rows) const {
    return bftest::WaitUntil([&] { return Rows() == rows; });
  }

  // Public so tests can read what the call writes back, such as nFileOffset and nFilterIndex.
  OPENFILENAME ofn;
  HWND dlg = nullptr;

private:
  Setup m_setup;
  char m_file[MAX_PATH * 2];
  char m_title[MAX_PATH];
  std::thread m_thread;
  BOOL m_result = FALSE;
  DWORD m_error = 0;
};

class FileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Mixed-case extensions, a name with no extension, a dot-file and a subfolder give the filter
    // and hidden-file cases their material.
    for (const char* rel : {"a.txt", "b.TXT", "c.log", "notes", "Rar.exe", ".hidden.txt", "sub/inner.txt"})
      bftest::WriteFileBytes(m_dir.PosixPath(rel), "x");
    // The Windows form of the temporary folder, which every Box starts in unless a case says
    // otherwise.
    m_folder = WinPathOf(m_dir.Posix());
  }
  std::string Win(const std::string& rel) const { return WinPathOf(m_dir.PosixPath(rel)); }
  Box::Setup In(const std::string& rel = "") const {
    Box::Setup s;
    // An empty rel starts in the temporary folder itself; otherwise the box starts in the
    // subfolder given.
    s.initialDir = rel.empty() ? m_folder : Win(rel);
    return s;
  }

  bftest::TempDir m_dir;
  std::string m_folder;
};

// Folders come first, then files ordered without regard to case: "notes" comes before "Rar.exe"
// although 'R' sorts before 'n' by byte value. ".hidden.txt" is left out.
const std::vector<std::string> kAllRows = {"sub", "a.txt", "b.TXT", "c.log", "notes", "Rar.exe"};

TEST_F(FileDialogTest, UnattendedBoxIsCancelledAndLeavesTheBufferAlone) {
  // No thread drives this box, so each call must come back cancelled. The same buffer is used for
  // both calls to show that neither wrote to it.
  char file[MAX_PATH] = "keep.txt";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = m_folder.c_str();
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(0u, CommDlgExtendedError()) << "a cancel is no failure";
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_STREQ("keep.txt", file);
}

// Each typed name is read against the folder shown. Quotes and surrounding spaces are dropped,
// "..\" is resolved and a full path is taken as it is. A path starting with a backslash keeps the
// shown folder's drive, which substr(2) leaves off the case.
TEST_F(FileDialogTest, TypedNameIsTakenAgainstTheFolderShown) {
  struct Case {
    std::string typed;
    std::string chosen;
  } cases[] = {
      {"a.txt", Win("a.txt")},
      {"sub\\inner.txt", Win("sub/inner.txt")},
      {"\"c.log\"", Win("c.log")},
      {"  notes ", Win("notes")},
      {"sub\\..\\Rar.exe", Win("Rar.exe")},
      {Win("sub/inner.txt"), Win("sub/inner.txt")},
      {m_folder.substr(2) + "\\a.txt", Win("a.txt")},  // on the drive of the folder shown
  };
  bftest::Script script;
  for (const Case& c : cases) {
    Box box(In());
    ASSERT_TRUE(box.dlg) << c.typed;
    box.Type(c.typed);
    box.Ok();
    ASSERT_TRUE(box.Result()) << c.typed;
    EXPECT_EQ(c.chosen, box.File()) << c.typed;
    std::string name = c.chosen.substr(c.chosen.find_last_of('\\') + 1);
    EXPECT_EQ(name, box.Title());
    // nFileOffset is where the bare name starts in the path. nFileExtension is the index just past
    // the name's first dot, or the path's length when there is no dot. Example: for C:\t\a.txt,
    // length 10, the name starts at 5 and its dot is at 6, so the extension starts at 7.
    EXPECT_EQ(c.chosen.size() - name.size(), box.ofn.nFileOffset);
    size_t dot = name.find('.');
    EXPECT_EQ(dot == std::string::npos ? c.chosen.size() : c.chosen.size() - name.size() + dot + 1,
              box.ofn.nFileExtension);
  }
  // One Script covers every case, so none of these names may have raised a message box.
  EXPECT_TRUE(script.MessageBoxes().empty());
}

TEST_F(FileDialogTest, FilterAndTypedWildcardNarrowTheListWithFoldersFirst) {
  bftest::Script script;
  Box::Setup s = In();
  // Four types: one pattern, two patterns separated by "; ", a bare file name, and everything.
  s.filter = Filter("Text (*.txt)|*.txt|Logs and text|*.log; *.txt|Rar.exe (Rar.exe)|Rar.exe|All Files (*.*)|*.*||");
  // Filter indexes count from 1, so 2 starts on "Logs and text"; the combo indexes used below
  // count from 0.
  s.filterIndex = 2;
  Box box(s);
  ASSERT_TRUE(box.dlg);
  EXPECT_EQ((std::vector<std::string>{"Text (*.txt)", "Logs and text", "Rar.exe (Rar.exe)", "All Files (*.*)"}),
            box.Items(bfwin::kFileDlgTypes));
  EXPECT_EQ((std::vector<std::string>{"sub", "a.txt", "b.TXT", "c.log"}), box.Rows()) << "the type asked for";

  const std::vector<std::string> byType[] = {
      {"sub", "a.txt", "b.TXT"}, {"sub", "a.txt", "b.TXT", "c.log"}, {"sub", "Rar.exe"}, kAllRows};
  // This order makes each selection change the list from the one before. The last, All Files, is
  // combo index 3 and is reported back as filter index 4.
  for (int i : {0, 2, 1, 3}) {
    bftest::SelectItem(box.dlg, bfwin::kFileDlgTypes, i);
    EXPECT_EQ(byType[i], box.Rows()) << "type " << i;
  }

  // Matching ignores case, so "*.LOG" finds c.log, and the folder stays listed.
  box.Type("*.LOG");
  box.Ok();
  EXPECT_TRUE(box.Showing()) << "a wildcard narrows the list and chooses nothing";
  EXPECT_EQ((std::vector<std::string>{"sub", "c.log"}), box.Rows());
  EXPECT_EQ("*.LOG", box.Name());
  // A path with a wildcard enters the folder and leaves only the pattern in the name box. sub has
  // no folders, so inner.txt is its only row.
  box.Type("sub\\*.txt");
  box.Ok();
  EXPECT_EQ(Win("sub"), box.LookIn());
  EXPECT_EQ((std::vector<std::string>{"inner.txt"}), box.Rows());
  EXPECT_EQ("*.txt", box.Name());

  box.Type("inner.txt");
  box.Ok();
  ASSERT_TRUE(box.Result());
  EXPECT_EQ(Win("sub/inner.txt"), box.File());
  EXPECT_EQ(4u, box.ofn.nFilterIndex) << "the type shown when the box ended";
}

TEST_F(FileDialogTest, FoldersAreEnteredAndLeft) {
  bftest::Script script;
  Box box(In());
  ASSERT_TRUE(box.dlg);
  EXPECT_EQ(m_folder, box.LookIn());
  EXPECT_EQ(kAllRows, box.Rows()) << "no filter lists every file but the hidden ones";
  std::vector<std::string> places = box.Items(bfwin::kFileDlgLookIn);
  for (std::string f = m_folder; f.size() > 3; f = f.substr(0, f.find_last_of('\\')))
    EXPECT_NE(std::find(places.begin(), places.end(), f), places.end()) << f;
  EXPECT_NE(std::find(places.begin(), places.end(), "C:\\"), places.end());

  // A double click on a folder opens it; the new rows may come later, hence the wait.
  box.DoubleClickRow("sub");
  ASSERT_TRUE(box.WaitForRows({"inner.txt"}));
  EXPECT_EQ(Win("sub"), box.LookIn());

  // The Up button's rows are read without waiting, so the list must already be filled when the
  // click returns.
  bftest::Click(box.dlg, bfwin::kFileDlgUp);
  EXPECT_EQ(kAllRows, box.Rows());
  EXPECT_EQ(m_folder, box.LookIn());

  box.Type("sub");
  box.Ok();
  EXPECT_EQ((std::vector<std::string>{"inner.txt"}), box.Rows()) << "a folder's name opens it";
  EXPECT_EQ("", box.Name());

  places = box.Items(bfwin::kFileDlgLookIn);
  // The parent's position in the look-in combo. find gives the end when the parent is absent, and
  // the ASSERT catches that before selecting.
  int parent = (int)(std::find(places.begin(), places.end(), m_folder) - places.begin());
  ASSERT_LT(parent, (int)places.size());
  bftest::SelectItem(box.dlg, bfwin::kFileDlgLookIn, parent);
  EXPECT_EQ(kAllRows, box.Rows());

  box.DoubleClickRow("sub");
  ASSERT_TRUE(box.WaitForRows({"inner.txt"}));
  box.DoubleClickRow("inner.txt");
  ASSERT_TRUE(box.Result()) << "a double click on a file chooses it";
  EXPECT_EQ(Win("sub/inner.txt"), box.File());
}

// Enter opens the folder picked in the list but takes the typed name when
// the name box has the focus; Backspace in the list goes up.
TEST_F(FileDialogTest, KeyboardFollowsTheFocus) {
  bftest::Script script;
  Box box(In());
  ASSERT_TRUE(box.dlg);
  // Rows are clicked with the mouse so the focus moves as a user's would. Picking a file copies
  // its name into the name box.
  box.ClickRow("a.txt");
  ASSERT_TRUE(bftest::WaitUntil([&] { return box.Name() == "a.txt"; })) << "a file picked in the list is named";
  box.ClickRow("sub");
  // The list has the focus after the click on sub, so Enter opens the folder instead of taking the
  // typed a.txt.
  bftest::PressKeys({VK_RETURN});
  ASSERT_TRUE(box.WaitForRows({"inner.txt"}));
  EXPECT_EQ("a.txt", box.Name()) << "a folder leaves the name alone";
  bftest::PressKeys({VK_BACK});
  ASSERT_TRUE(box.WaitForRows(kAllRows));

  RECT r;
  GetClientRect(GetDlgItem(box.dlg, bfwin::kFileDlgName), &r);
  // Clicking into the name box gives it the focus, so the same Enter now takes the name still held
  // there: a.txt, from the first click.
  bftest::ClickAt(GetDlgItem(box.dlg, bfwin::kFileDlgName), r.right / 2, r.bottom / 2);
  bftest::PressKeys({VK_RETURN});
  ASSERT_TRUE(box.Result());
  EXPECT_EQ(Win("a.txt"), box.File());
}

TEST_F(FileDialogTest, ExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  struct Case {
    DWORD flags;
    int answer;  // to the overwrite question; 0 when none may be asked
    bool chosen;
  } cases[] = {
      {OFN_OVERWRITEPROMPT, IDNO, false},
      {OFN_OVERWRITEPROMPT, IDYES, true},
      {OFN_HIDEREADONLY, 0, true},  // a box that asks nothing: the caller wants it so
  };
  for (const Case& c : cases) {
    // Each case has its own Script so it counts only its own message boxes. The answer is set
    // before the box opens because the question comes during Ok.
    bftest::Script script;
    if (c.answer) script.AnswerMessageBox(kSaveCaption, c.answer);
    Box::Setup s = In();
    s.save = true;
    s.flags = c.flags;
    // The typed "a" gets the default extension, so the name checked is a.txt, which exists.
    s.defExt = "txt";
    Box box(s);
    ASSERT_TRUE(box.dlg);
    box.Type("a");
    box.Ok();
    std::vector<bftest::Script::Asked> asked = script.MessageBoxes();
    // With no answer set, no question may come; that is how the case without OFN_OVERWRITEPROMPT
    // shows it was not asked.
    ASSERT_EQ(c.answer ? 1u : 0u, asked.size()) << c.flags;
    if (c.answer) {
      EXPECT_EQ(Win("a.txt") + " は既に存在します。\n上書きしますか?", asked[0].text);
      EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), asked[0].type);
    }
    if (c.chosen) {
      ASSERT_TRUE(box.Result());
      EXPECT_EQ(Win("a.txt"), box.File());
      continue;
    }
    // After No the box stays with "a" in the name box. A name that does not exist then ends the
    // box without a second question.
    EXPECT_TRUE(box.Showing()) << "No keeps the box for another name";
    EXPECT_EQ("a", box.Name());
    box.Type("fresh");
    box.Ok();
    ASSERT_TRUE(box.Result());
    EXPECT_EQ(Win("fresh.txt"), box.File());
    EXPECT_EQ(1u, script.MessageBoxes().size()) << "a new name asks nothing";
  }
}

// "list" gets .crc, "list.txt" keeps its own extension, and "sub\inner" gets .crc in the
// subfolder. None of these files exists and no flags are set, so no question comes into it.
TEST_F(FileDialogTest, DefaultExtensionGoesOnlyOnANameWithoutOne) {
  struct Case {
    const char* typed;
    std::string chosen;
  } cases[] = {
      {"list", Win("list.crc")},
      {"list.txt", Win("list.txt")},
      {"sub\\inner", Win("sub/inner.crc")},
  };
  bftest::Script script;
  for (const Case& c : cases) {
    Box::Setup s = In();
    s.save = true;
    s.defExt = "crc";
    s.filter = Filter("CRC File(*.crc)|*.crc|All Files (*.*)|*.*||");
    Box box(s);
    ASSERT_TRUE(box.dlg);
    box.Type(c.typed);
    box.Ok();
    ASSERT_TRUE(box.Result()) << c.typed;
    EXPECT_EQ(c.chosen, box.File());
  }
}

TEST_F(FileDialogTest, NamesThatCannotBeTakenAreRefusedAndTheBoxStays) {
  struct Case {
    DWORD flags;
    const char* typed;
    const char* message;  // the line after the typed name
  } cases[] = {
      {OFN_FILEMUSTEXIST, "missing.txt", "ファイルが見つかりません。"},
      {OFN_FILEMUSTEXIST, "nowhere\\x.txt", "パスが存在しません。"},
      {OFN_PATHMUSTEXIST, "nowhere\\x.txt", "パスが存在しません。"},
      {OFN_FILEMUSTEXIST, "nowhere\\*.txt", "パスが存在しません。"},
      {0, "a|b.txt", "ファイル名が正しくありません。"},
      {0, "\\\\server\\share\\a.txt", "ファイル名が正しくありません。"},  // no network here
  };
  // Each case raises one message box, answered OK, whose text starts with the typed name, a line
  // break and the reason. The box must then stay open with the name in place.
  for (const Case& c : cases) {
    bftest::Script script;
    script.AnswerMessageBox(kOpenCaption, IDOK);
    Box::Setup s = In();
    s.flags = c.flags;
    Box box(s);
    ASSERT_TRUE(box.dlg);
    box.Type(c.typed);
    box.Ok();
    std::vector<bftest::Script::Asked> asked = script.MessageBoxes();
    ASSERT_EQ(1u, asked.size()) << c.typed;
    // find returning 0 means the text begins with the name and the reason; anything after them is
    // not checked.
    EXPECT_EQ(0u, asked[0].text.find(std::string(c.typed) + "\n" + c.message)) << asked[0].text;
    EXPECT_TRUE(box.Showing()) << c.typed;
    EXPECT_EQ(c.typed, box.Name()) << "left for the user to correct";
    // Cancelling after a refusal reports a plain cancel: no result, no error, and the name buffer,
    // empty at the start, is still empty.
    bftest::Click(box.dlg, IDCANCEL);
    EXPECT_FALSE(box.Result());
    EXPECT_EQ(0u, box.Error());
    EXPECT_STREQ("", box.ofn.lpstrFile);
  }
}

// An open box without OFN_FILEMUSTEXIST hands back a name that is not
// there, and the overwrite question belongs to save boxes alone.
TEST_F(FileDialogTest, OpenBoxWithoutChecksTakesAnyName) {
  // One Script covers both names, so neither the missing file nor the existing a.txt may raise a
  // question, though OFN_OVERWRITEPROMPT is set.
  bftest::Script script;
  for (const char* typed : {"missing.key", "a.txt"}) {
    Box::Setup s = In();
    s.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // The filter ends with a single '|', leaving its final double NUL to the two NULs Filter adds.
    s.filter = Filter("Key File (*.*)|*.*|");
    Box box(s);
    ASSERT_TRUE(box.dlg);
    box.Type(typed);
    box.Ok();
    ASSERT_TRUE(box.Result());
    EXPECT_EQ(Win(typed), box.File());
  }
  EXPECT_TRUE(script.MessageBoxes().empty());
}

// A given folder alone is where the box starts. A full path as the name puts the box in that
// path's folder with the bare name in the name box, even when the file is missing. A bare name
// stays with the given folder.
TEST_F(FileDialogTest, BoxStartsWhereTheCallerSays) {
  char cwd[MAX_PATH * 2];
  // The box starts in the current folder when the given folder does not exist, so the current
  // folder is read first.
  ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
  struct Case {
    std::string initialDir, initialName;
    std::string lookIn, name;
  } cases[] = {
      {Win("sub"), "", Win("sub"), ""},
      {"", Win("sub/inner.txt"), Win("sub"), "inner.txt"},
      {m_folder, Win("sub/x.txt"), Win("sub"), "x.txt"},  // the name's folder comes first
      {m_folder, "given.txt", m_folder, "given.txt"},
      {Win("gone"), "", cwd, ""},
  };
  bftest::Script script;
  for (const Case& c : cases) {
    Box::Setup s;
    s.initialDir = c.initialDir;
    s.initialName = c.initialName;
    Box box(s);
    ASSERT_TRUE(box.dlg);
    EXPECT_EQ(c.lookIn, box.LookIn()) << c.initialDir << " " << c.initialName;
    EXPECT_EQ(c.name, box.Name());
  }
}

TEST_F(FileDialogTest, FailuresAreToldApartFromACancel) {
  bftest::Script script;
  {
    Box::Setup s = In();
    // Room for 8 characters cannot hold the full path of a.txt, so the call must fail with
    // FNERR_BUFFERTOOSMALL rather than report a cancel.
    s.maxFile = 8;
    Box box(s);
    ASSERT_TRUE(box.dlg);
    box.Type("a.txt");
    box.Ok();
    EXPECT_FALSE(box.Result());
    EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), box.Error());
  }
  OPENFILENAME ofn{};
  // A size one byte short of the structure must fail with CDERR_STRUCTSIZE. The call is made
  // directly on the test thread, with no Box around it.
  ofn.lStructSize = sizeof ofn - 1;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());
}

TEST_F(FileDialogTest, BoxesAreDrawn) {
  bftest::Script script;
  // The folder for the pictures is created if it is missing.
  fs::create_directories(TEST_OUTPUT_DIR);
  for (bool save : {false, true}) {
    Box::Setup s = In();
    s.save = save;
    s.filter = Filter("CRC File(*.crc)|*.crc|All Files (*.*)|*.*||");
    s.filterIndex = 2;
    Box box(s);
    ASSERT_TRUE(box.dlg);
    // Typed before the picture is taken, so the name box shows text in it.
    box.Type("list.crc");
    const std::string png = std::string(TEST_OUTPUT_DIR) + (save ? "/file-save-box.png" : "/file-open-box.png");
    // Any old picture is removed first, so a failed write cannot pass with a stale file.
    fs::remove(png);
    ASSERT_TRUE(bftest::WritePng(box.dlg, png));
    bfwin::KRef<bfwin::Surface> picture = bfwin::ReadPng(png.c_str());
    ASSERT_TRUE(picture);
    RECT r;
    GetWindowRect(box.dlg, &r);
    // The picture read back must cover the box's whole window, frame and title included, as
    // GetWindowRect measures it.
    EXPECT_EQ(r.right - r.left, picture->Width());
    EXPECT_EQ(r.bottom - r.top, picture->Height());
  }
}

}  // namespace
