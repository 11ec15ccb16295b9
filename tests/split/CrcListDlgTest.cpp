// The CRC list windows on their own threads: filled by the CRC list engine as a
// run fills them, sorted, written to files and the clipboard, deleting the files
// a verification found, and their side of a stopped run.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CrcCalcDlg.h"
#include "CrcCheckDlg.h"
#include "Crc.h"
#include "Crc32.h"
#include "CrcList.h"
#include "CrcListFormat.h"
#include "DivideDialogTest.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

const char kSaveCaption[] = "名前を付けて保存";
const int kFileName = 0x0480;  // the save box's name edit
const int kLookIn = 0x0471;    // and the folder it shows

// Factory handed to the engine through m_pfnCreateDialog, and used directly by DrivenDialog. It
// maps each of the two dialog ids to its window class. Any other id gives NULL, so no window
// appears.
CCrcListDialog* NewDialog(int nDialogId) {
  if (nDialogId == IDD_CRC_CALC) return new CCrcCalcDlg;
  if (nDialogId == IDD_CRC_CHECK) return new CCrcCheckDlg;
  return NULL;
}

// Reads at most 511 characters into the fixed buffer, so a longer caption comes back cut.
std::string WindowText(HWND hWnd) {
  char text[512] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

HWND ListOf(HWND hDlg) { return ::GetDlgItem(hDlg, IDC_CRC_LIST); }

// Gathers one column's text for every row, top to bottom, in the order the list shows them, so
// that a sort can be checked as one whole vector. Each cell is read into 1100 bytes, which caps
// what a row can report.
std::vector<std::string> Column(HWND hDlg, int nColumn) {
  std::vector<std::string> cells;
  const int nRows = ListView_GetItemCount(ListOf(hDlg));
  for (int i = 0; i < nRows; ++i) {
    char text[1100] = "";
    ListView_GetItemText(ListOf(hDlg), i, nColumn, text, sizeof text);
    cells.push_back(text);
  }
  return cells;
}

// Index -1 clears the selection state on every item first, so afterwards exactly the given rows
// are selected and nothing is left from an earlier call.
void SelectRows(HWND hDlg, std::initializer_list<int> rows) {
  ListView_SetItemState(ListOf(hDlg), -1, 0, LVIS_SELECTED);
  for (int nRow : rows) ListView_SetItemState(ListOf(hDlg), nRow, LVIS_SELECTED, LVIS_SELECTED);
}

// Every CRC-32 value of a column shows whole: its text and the cell's
// margins (six pixels at each side) fit in the column.
void ExpectChecksumsShowWhole(HWND hDlg, int nColumn) {
  // The column's width in pixels, the room each checksum's text and margins must fit in.
  const int nWidth = ListView_GetColumnWidth(ListOf(hDlg), nColumn);
  int nChecked = 0;
  for (const std::string& text : Column(hDlg, nColumn)) {
    // Only cells of exactly eight upper-case hex digits count, so the header, dash, verdict and
    // total rows are passed over. The at-least-one expectation below makes a column without any
    // checksum fail rather than pass empty.
    if (text.size() != 8 || text.find_first_not_of("0123456789ABCDEF") != std::string::npos) continue;
    // For example, a value 56 pixels wide passes in a 70-pixel column, since 56 + 12 = 68 is at
    // most 70; the same value in a 66-pixel column fails.
    EXPECT_LE(ListView_GetStringWidth(ListOf(hDlg), text.c_str()) + 12, nWidth) << text << " is cut";
    nChecked++;
  }
  EXPECT_GT(nChecked, 0) << "no CRC-32 value in column " << nColumn;
}

// Delivers the column-click notification synchronously to the dialog, as the list would send it
// for a header click, so sorting can be driven without the mouse. iItem -1 because no row is
// involved.
void ClickColumn(HWND hDlg, int nColumn) {
  NMLISTVIEW nm = {};
  nm.hdr.hwndFrom = ListOf(hDlg);
  nm.hdr.idFrom = IDC_CRC_LIST;
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iItem = -1;
  nm.iSubItem = nColumn;
  ::SendMessage(hDlg, WM_NOTIFY, IDC_CRC_LIST, reinterpret_cast<LPARAM>(&nm));
}

// Sends the command with notification code 0 and no control handle, the shape a menu entry gives,
// so context-menu commands can run without opening the menu.
void Command(HWND hDlg, int nID) { ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nID, 0), 0); }

// Splits text on CR LF. Text after the last CR LF is not returned and fails the expectation:
// "a\r\nb" gives {"a"}, and nStart ends at 3 against a size of 4.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t nStart = 0;
  for (size_t nEnd; (nEnd = text.find("\r\n", nStart)) != std::string::npos; nStart = nEnd + 2)
    lines.push_back(text.substr(nStart, nEnd - nStart));
  EXPECT_EQ(nStart, text.size()) << "every line ends with CR LF";
  return lines;
}

// The engine's run on a thread of its own, as the job's thread runs it; the test
// thread is the user in front of the window.
class EngineRun {
public:
  // Builds the request from the folder and names and plugs NewDialog into the engine so that it
  // makes the real windows. It then starts the engine and blocks until a window with the matching
  // dialog id exists. If the wait gives up, m_hDlg stays NULL.
  EngineRun(const std::string& folder, bool bCheck, std::vector<CString> names, CrcKind nKind = kCrc16) {
    m_request.sources.strFolder = folder.c_str();
    for (const CString& strName : names) m_request.sources.names.Add(strName);
    m_request.nKind = nKind;
    m_engine.m_pfnCreateDialog = NewDialog;
    // The thread captures this, so the object must outlive the thread. The destructor's join
    // guarantees that.
    m_thread = std::thread([this, bCheck] {
      if (bCheck)
        m_engine.CheckList(m_request, m_context);
      else
        m_engine.CalcList(m_request, m_context);
      // Set only once CalcList or CheckList has returned. Being atomic, it is read safely from the
      // test thread.
      m_bDone = true;
    });
    m_hDlg = bftest::WaitForWindow(bftest::WindowQuery("", "", bCheck ? IDD_CRC_CHECK : IDD_CRC_CALC));
  }
  // The engine's call does not return while its window is open, so an open window is closed first.
  // Without that, the wait on m_bDone would time out and the join would hang.
  ~EngineRun() {
    if (::IsWindow(m_hDlg)) bftest::Click(m_hDlg, IDC_CRC_CLOSE);
    EXPECT_TRUE(bftest::WaitUntil([&] { return m_bDone.load(); })) << "the job ends once the window is closed";
    if (m_thread.joinable()) m_thread.join();
  }
  HWND Dialog() const { return m_hDlg; }
  // A run counts as finished when the close button takes the finished caption, the same one
  // DrivenDialog::Finish sets. With no window the wait is skipped and false is returned.
  bool WaitUntilFinished() {
    return m_hDlg && bftest::WaitUntil([&] { return bftest::GetText(m_hDlg, IDC_CRC_CLOSE) == "閉じる(&C)"; });
  }
  bool Done() const { return m_bDone; }

private:
  CrcListRequest m_request;
  CRunContext m_context;
  CCrcList m_engine;
  std::thread m_thread;
  std::atomic<bool> m_bDone{false};
  HWND m_hDlg = NULL;
};

class CrcListDlgTest : public ::testing::Test {
protected:
  // The POSIX form of a path under the work folder, for reading and checking files on disk.
  std::string Work(const std::string& rel) const { return m_settings.Posix("work/" + rel); }
  void WriteWork(const std::string& rel, const std::string& bytes) const { bftest::WriteFileBytes(Work(rel), bytes); }
  // The save box of the window answered with a path; the window's WM_CRCLIST_WRITTEN
  // is recorded with the path as it was during the call.
  void SaveAs(bftest::Script& script, const std::string& winPath) {
    // The handler copies winPath, so the path is still valid when the box appears later inside a
    // click.
    script.OnDialog(kSaveCaption, [winPath](HWND box) {
      bftest::SetText(box, kFileName, winPath.c_str());
      bftest::Click(box, IDOK);
    });
  }
  void RecordWrittenPaths() {
    m_main.Recorder().SetReply([this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      if (msg == WM_CRCLIST_WRITTEN) m_written.push_back(reinterpret_cast<LPCTSTR>(wParam));
      return false;
    });
  }

  splittest::ScopedSettings m_settings;
  splittest::StandInMainWindow m_main;
  // Filled by RecordWrittenPaths' hook, one entry per written list, and checked after the output
  // commands.
  std::vector<std::string> m_written;
};

TEST_F(CrcListDlgTest, ComputedListShowsItsRowsAndWritesThemInTheSortedOrder) {
  WriteWork("b.txt", std::string(1000, 'b'));
  WriteWork("a.txt", "hello");
  WriteWork("ｶﾅ.dat", std::string(20000, 'k'));
  RecordWrittenPaths();
  // kCrc32 makes column 1 hold eight-digit values, which the width check below needs.
  EngineRun run(m_settings.CurrentFolder(), false, {"b.txt", "a.txt", "ｶﾅ.dat"}, kCrc32);
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(hDlg);
  ASSERT_TRUE(run.WaitUntilFinished());
  EXPECT_NE(::GetWindowThreadProcessId(hDlg, NULL), ::GetCurrentThreadId()) << "a thread of its own";
  EXPECT_EQ(::GetParent(hDlg), (HWND)NULL) << "no owner";
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_CRC_OUTPUT))) << "the finished list may be written";
  // Before any sort, rows follow the request order after a leading dash row: b.txt is row 1 and
  // a.txt is row 2.
  EXPECT_EQ(Column(hDlg, 0)[2], "a.txt");
  EXPECT_EQ(Column(hDlg, 1)[2], "3610A686") << "CRC-32 of \"hello\"";

  // Sizes 5 < 1000 < 20000 put a.txt, b.txt, then the kana file in order. The two dash rows and
  // the total keep their places.
  ClickColumn(hDlg, 2);  // by size, ascending
  // 1000 + 5 + 20000 = 21,005 bytes in the total.
  EXPECT_EQ(Column(hDlg, 0), (std::vector<std::string>{"--------------------------", "a.txt", "b.txt", "ｶﾅ.dat",
                                                       "--------------------------", "Total  3 Files  21,005 Bytes"}));
  EXPECT_TRUE(bftest::WritePng(hDlg, splittest::PicturePath("crc-calc-dialog.png")));
  ExpectChecksumsShowWhole(hDlg, 1);

  bftest::Script script;
  SaveAs(script, m_settings.Win("work/list.crc"));
  bftest::Click(hDlg, IDC_CRC_OUTPUT);
  EXPECT_EQ(script.Pending(), 0u) << "the save box was asked";
  // The caption change is the notice that the list was written.
  // CancelledOrUncreatableOutputWritesAndTellsNothing relies on its absence.
  EXPECT_EQ(WindowText(hDlg), "出力完了");
  ASSERT_EQ(m_written, (std::vector<std::string>{m_settings.Win("work/list.crc")}));

  // Code page 932 on disk, where a half-width character takes one column.
  std::string text;
  ASSERT_TRUE(bfwin::Cp932ToUtf8(bftest::ReadFileBytes(Work("list.crc")), &text));
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Name    CRC       Bytes ");
  EXPECT_EQ(lines[1], "------  --------  ------");
  EXPECT_EQ(lines[2].substr(0, 18), "a.txt   3610A686  ");
  // Sizes are right-aligned in their six columns, so 5 is preceded by five blanks.
  EXPECT_EQ(lines[2].substr(18), "     5");
  EXPECT_EQ(lines[3].substr(0, 8), "b.txt   ");
  // In UTF-8 each half-width kana takes three bytes, so twelve bytes cover the name and its two
  // spaces, although on disk that is eight bytes.
  EXPECT_EQ(lines[4].substr(0, 12), "ｶﾅ.dat  ");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 6), "20,000");
  EXPECT_EQ(lines[5], std::string(24, '-'));
  EXPECT_EQ(lines[6], "Total  3 Files  21,005 Bytes");
}

// A list is checked against the files beside it: the save box starts there,
// with a computed list named after the folder.
TEST_F(CrcListDlgTest, SaveBoxStartsInTheFilesFolderWithTheListNamedAfterIt) {
  WriteWork("a.txt", "hello");
  // A minimal list naming a.txt with its real CRC-32 and size, for the verification case.
  WriteWork("files.crc", "Name  CRC  Bytes\r\na.txt  3610A686  5\r\n-----\r\nTotal  1 Files  5 Bytes\r\n");
  const struct {
    bool bCheck;
    const char* name;
    const char* lookIn;
    const char* fileName;
  } cases[] = {{false, "a.txt", "work", "work.crc"}, {true, "files.crc", "work", ""}};
  for (const auto& c : cases) {
    EngineRun run(m_settings.CurrentFolder(), c.bCheck, {c.name});
    ASSERT_TRUE(run.WaitUntilFinished());
    std::string lookIn, fileName;
    bftest::Script script;
    // The handler only reads the box and cancels it, so nothing is written and m_written stays
    // empty.
    script.OnDialog(kSaveCaption, [&](HWND box) {
      lookIn = bftest::GetText(box, kLookIn);
      fileName = bftest::GetText(box, kFileName);
      bftest::Click(box, IDCANCEL);
    });
    bftest::Click(run.Dialog(), IDC_CRC_OUTPUT);
    EXPECT_EQ(script.Pending(), 0u) << c.name;
    EXPECT_EQ(lookIn, m_settings.Win(c.lookIn)) << c.name;
    EXPECT_EQ(fileName, c.fileName) << c.name;
  }
}

// The window works in the folder its run was asked for: the main window moving
// to another folder meanwhile moves neither the save box nor what is deleted.
TEST_F(CrcListDlgTest, TheWindowKeepsItsRunsFolderWhenTheMainWindowMovesOn) {
  WriteWork("a.txt", "hello");
  WriteWork("files.crc", "Name  CRC  Bytes\r\na.txt  3610A686  5\r\n-----\r\nTotal  1 Files  5 Bytes\r\n");
  bftest::WriteFileBytes(m_settings.Posix("other/a.txt"), "hello");
  for (const bool bCheck : {false, true}) {
    SCOPED_TRACE(bCheck ? "verified" : "computed");
    EngineRun run(m_settings.CurrentFolder(), bCheck, {bCheck ? "files.crc" : "a.txt"});
    ASSERT_TRUE(run.WaitUntilFinished());
    // Moves the main window's selected folder after the run has finished. The save box and the
    // deletion below must still use the run's work folder.
    theApp.m_settings.m_strSettingSelectedFolder = (m_settings.Win("other") + "\\").c_str();
    std::string lookIn;
    {
      bftest::Script script;
      script.OnDialog(kSaveCaption, [&](HWND box) {
        lookIn = bftest::GetText(box, kLookIn);
        bftest::Click(box, IDCANCEL);
      });
      bftest::Click(run.Dialog(), IDC_CRC_OUTPUT);
    }
    EXPECT_EQ(lookIn, m_settings.Win("work"));
    // Only the verification window deletes files, so the computed case stops after the save box.
    if (!bCheck) continue;
    // Row 0 is a.txt's verdict row, found and matching, so it is offered for deletion with a
    // single-file confirmation.
    SelectRows(run.Dialog(), {0});
    bftest::Script script;
    script.AnswerMessageBox("ファイルの削除の確認", IDYES);
    Command(run.Dialog(), 40000);
    EXPECT_EQ(script.MessageBoxes().size(), 1u);
  }
  EXPECT_FALSE(fs::exists(Work("a.txt")));
  EXPECT_TRUE(fs::exists(m_settings.Posix("other/a.txt")));
}

TEST_F(CrcListDlgTest, TotalOfALargeRunShowsWhole) {
  std::vector<CString> names;
  for (int i = 0; i < 11; ++i) {
    const std::string name = "file" + std::to_string(i) + ".bin";
    WriteWork(name, "x");
    names.push_back(name.c_str());
  }
  // file0 grows to 54,500,089 bytes and the ten others stay at 1 byte each, so the total reads
  // 54,500,099 and is long enough to test the label's room.
  std::filesystem::resize_file(Work("file0.bin"), 54500089);
  EngineRun run(m_settings.CurrentFolder(), false, names);
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(run.WaitUntilFinished());
  const std::vector<std::string> names0 = Column(hDlg, 0);
  ASSERT_EQ(names0.back(), "Total  11 Files  54,500,099 Bytes");
  EXPECT_TRUE(bftest::WritePng(hDlg, splittest::PicturePath("crc-calc-total.png")));
  // The total's text in the list's own font within the room its label has.
  const HWND hList = ListOf(hDlg);
  RECT label = {};
  label.left = LVIR_LABEL;
  // The rectangle of the last row's label, the total row, where the text must fit.
  ASSERT_TRUE(ListView_GetItemRect(hList, static_cast<int>(names0.size()) - 1, &label, LVIR_LABEL));
  HDC hdc = ::GetDC(hList);
  // The list's own font is selected so the measured width matches what the list draws. The old
  // font is put back before the DC is released.
  HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HFONT>(::SendMessage(hList, WM_GETFONT, 0, 0)));
  SIZE size = {};
  ::GetTextExtentPoint32(hdc, names0.back().c_str(), static_cast<int>(names0.back().size()), &size);
  ::SelectObject(hdc, old);
  ::ReleaseDC(hList, hdc);
  EXPECT_LE(size.cx, label.right - label.left) << "the total is cut";
}

TEST_F(CrcListDlgTest, SelectedRowsAreCopiedWithTheirOwnTotal) {
  WriteWork("one.bin", std::string(1234, '1'));
  WriteWork("two.bin", std::string(5, '2'));
  WriteWork("three.bin", std::string(1000000, '3'));
  // kCrc16 gives four-digit checksums, hence the four-wide CRC column in the header below.
  EngineRun run(m_settings.CurrentFolder(), false, {"one.bin", "two.bin", "three.bin"}, kCrc16);
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(run.WaitUntilFinished());

  // Rows are dash 0, one.bin 1, two.bin 2, three.bin 3, dash 4 and total 5. Only rows 1 and 3 are
  // copied as data: 1234 + 1,000,000 = 1,001,234 in "2 Files".
  SelectRows(hDlg, {0, 1, 3, 5});  // the header and the total row are never data
  Command(hDlg, 40107);
  EXPECT_EQ(WindowText(hDlg), "ｺﾋﾟｰ完了");
  std::vector<std::string> lines = Lines(splittest::ClipboardText());
  ASSERT_EQ(lines.size(), 6u);
  // Widths fit the copied rows only: "three.bin" and "1,000,000" are 9 wide and a CRC-16 is 4. So
  // 9 + 2 + 4 + 2 + 9 = 26 characters.
  EXPECT_EQ(lines[0], "Name       CRC   Bytes    ");
  EXPECT_EQ(lines[2].substr(0, 9), "one.bin  ");
  EXPECT_EQ(lines[3].substr(0, 11), "three.bin  ");
  // Six lines in all: header, dashes, the two rows, dashes, total.
  EXPECT_EQ(lines[5], "Total  2 Files  1,001,234 Bytes");

  Command(hDlg, 40106);  // every row, with the run's own total line
  lines = Lines(splittest::ClipboardText());
  ASSERT_EQ(lines.size(), 7u);
  // Adding two.bin's 5 bytes gives 1,001,239 across seven lines.
  EXPECT_EQ(lines[6], "Total  3 Files  1,001,239 Bytes");
}

TEST_F(CrcListDlgTest, ColumnClicksSortUpThenDownAndTheFixedRowsStay) {
  // Each file holds its own name, five bytes, so the total is 15 bytes.
  for (const char* name : {"m.txt", "z.txt", "a.txt"}) WriteWork(name, name);
  EngineRun run(m_settings.CurrentFolder(), false, {"m.txt", "z.txt", "a.txt"}, kCrc16);
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(run.WaitUntilFinished());
  const std::string dashes(26, '-'), total = "Total  3 Files  15 Bytes";
  ClickColumn(hDlg, 0);
  EXPECT_EQ(Column(hDlg, 0), (std::vector<std::string>{dashes, "a.txt", "m.txt", "z.txt", dashes, total}));
  // A second click on the same column reverses the order. The dash rows and the total stay fixed.
  ClickColumn(hDlg, 0);
  EXPECT_EQ(Column(hDlg, 0), (std::vector<std::string>{dashes, "z.txt", "m.txt", "a.txt", dashes, total}));
  // A click on the header itself, as the mouse gives it.
  const HWND hHeader = ListView_GetHeader(ListOf(hDlg));
  ASSERT_TRUE(hHeader);
  // The window must be in front for the real mouse click to reach the header.
  bftest::BringToFront(hDlg);
  // The third click on column 0, at a point inside its header, flips back to ascending. It comes
  // through the input queue, hence the wait below.
  bftest::ClickAt(hHeader, 10, 5);
  EXPECT_TRUE(bftest::WaitUntil([&] { return Column(hDlg, 0)[1] == "a.txt"; }));
}

TEST_F(CrcListDlgTest, VerificationShowsVerdictsWritesChosenRowsAndDeletesOnlyFoundFilesInsideTheFolder) {
  WriteWork("good.txt", "good");
  WriteWork("bad.txt", "bad!");
  WriteWork("grown.txt", "grown and more");
  bftest::WriteFileBytes(m_settings.Posix("outside.txt"), "out");
  // Listed: good as it is, bad with another checksum, grown with its old size,
  // one missing and one name that climbs out of the list's folder.
  // Checksums as the engine computes them, so that the list fits the files.
  auto crc32 = [](const std::string& s) {
    return crclist::ChecksumText(crc::Crc32(0, s.data(), s.size()), true);
  };
  // bad.txt is listed with good's checksum, grown.txt with size 5 though it holds 14 bytes, and
  // gone.txt does not exist. The outside entry climbs out of work.
  const std::string text = "Name  CRC  Bytes\r\n"
                           "good.txt  " + crc32("good") + "  4\r\n"
                           "bad.txt  " + crc32("good") + "  4\r\n"
                           "grown.txt  " + crc32("grown and more") + "  5\r\n"
                           "gone.txt  " + crc32("gone") + "  4\r\n"
                           "..\\outside.txt  " + crc32("out") + "  3\r\n"
                           "-----\r\n"
                           "Total  5 Files  20 Bytes\r\n";
  WriteWork("files.crc", text);
  EngineRun run(m_settings.CurrentFolder(), true, {"files.crc"});
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(run.WaitUntilFinished());
  // Five verdict rows in list order, then three summary rows with empty marks. grown.txt keeps the
  // first mark but takes its own remark in column 4.
  EXPECT_EQ(Column(hDlg, 0), (std::vector<std::string>{"◎", "▲", "◎", "×", "×", "", "", ""}));
  EXPECT_EQ(Column(hDlg, 4)[0], "(正しいファイル)");
  EXPECT_EQ(Column(hDlg, 4)[1], "(不正なファイル)");
  EXPECT_EQ(Column(hDlg, 4)[2], "(大きいファイル)");
  EXPECT_EQ(Column(hDlg, 4)[3], "(ファイルがない)");

  ClickColumn(hDlg, 0);
  // Two clicks give descending marks. The two missing files come first, and the summary rows stay
  // last.
  ClickColumn(hDlg, 0);  // marks descending: × first, the summary rows stay last
  EXPECT_EQ(Column(hDlg, 0), (std::vector<std::string>{"×", "×", "▲", "◎", "◎", "", "", ""}));
  // Counts of two, one and two, matching the marks above.
  EXPECT_EQ(Column(hDlg, 1)[5], "◎:2個  ▲:1個  ×:2個");
  EXPECT_TRUE(bftest::WritePng(hDlg, splittest::PicturePath("crc-check-dialog.png")));
  // Columns 2 and 3 hold the listed and computed checksums, and both must show whole.
  ExpectChecksumsShowWhole(hDlg, 2);
  ExpectChecksumsShowWhole(hDlg, 3);

  {
    bftest::Script script;
    SaveAs(script, m_settings.Win("work/missing.txt"));
    // Writes only the rows marked as missing. The save box is answered with missing.txt.
    Command(hDlg, 40004);  // the "×" rows
    EXPECT_EQ(script.Pending(), 0u);
  }
  // The file is read raw, in code page 932. It has six lines: header, the two missing rows, then
  // the three summary rows.
  const std::vector<std::string> lines = Lines(bftest::ReadFileBytes(Work("missing.txt")));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 13), std::string("   ") + "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc");
  EXPECT_NE(lines[0].find("    <"), std::string::npos) << "the CRC-32 header";
  EXPECT_EQ(lines[1].substr(0, 2), "\x81\x7e") << "× in code page 932";
  EXPECT_NE(lines[1].find("gone.txt"), std::string::npos);
  EXPECT_NE(lines[2].find("..\\outside.txt"), std::string::npos);
  // The summary rows follow the chosen rows. Their mark column is blank.
  EXPECT_EQ(lines[3].substr(0, 2), "  ") << "the first summary row";

  // Only missing files selected: nothing to delete.
  SelectRows(hDlg, {0, 1});
  {
    bftest::Script script;
    script.AnswerMessageBox("", IDOK);
    Command(hDlg, 40000);
    const auto asked = script.MessageBoxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "削除対象のファイルは存在しません。");
  }
  // Everything selected: the found files go to the trash after the shell's
  // question; the missing ones and the one outside the folder are not offered.
  SelectRows(hDlg, {0, 1, 2, 3, 4, 5, 6, 7});
  {
    bftest::Script script;
    script.AnswerMessageBox("複数ファイルの削除の確認", IDYES);
    Command(hDlg, 40000);
    const auto asked = script.MessageBoxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(" 3 "), std::string::npos) << asked[0].text;
  }
  EXPECT_FALSE(fs::exists(Work("good.txt")));
  EXPECT_FALSE(fs::exists(Work("bad.txt")));
  EXPECT_FALSE(fs::exists(Work("grown.txt")));
  EXPECT_TRUE(fs::exists(m_settings.Posix("outside.txt")));
  // The trash lies under the test's home folder, which shows the files were moved there rather
  // than removed outright.
  EXPECT_TRUE(fs::exists(m_settings.Posix("home/.local/share/Trash/files/good.txt"))) << "in the trash";
  EXPECT_EQ(Column(hDlg, 0).size(), 8u) << "the rows stay";
  EXPECT_TRUE(::IsWindowEnabled(hDlg));
}

// The window driven as the engine drives it, rows and all, so that it stays busy
// for as long as the test likes.
class DrivenDialog {
public:
  // The folder is the run's, which the engine hands over.
  DrivenDialog(CCrcListDialog* pDialog, ULONGLONG nTotal, const std::string& folder) : m_pDialog(pDialog) {
    // Set before Start, since the dialog reads its progress through this pointer from its own
    // thread.
    m_remaining = nTotal;
    m_pDialog->Start(&m_remaining, nTotal, folder.c_str());
    // Waits until the dialog reports running, or has no thread at all when the start failed. The
    // result is not checked, so m_hDlg may be NULL, which each test asserts.
    bftest::WaitUntil([&] { return m_pDialog->m_link.m_bRunning.load() || !m_pDialog->m_link.m_pThread.load(); });
    m_hDlg = m_pDialog->GetDialogWindow();
  }
  ~DrivenDialog() {
    // Clearing m_bRunning is what lets the dialog thread end. The wait for m_pThread to become
    // NULL keeps the delete from freeing the dialog while its thread still uses it.
    m_pDialog->m_link.m_bRunning = 0;
    EXPECT_TRUE(bftest::WaitUntil([&] { return m_pDialog->m_link.m_pThread.load() == NULL; }));
    delete m_pDialog;
  }
  // The first cell inserts a new row at the end of the list. Each later cell fills the next column
  // of that row.
  void AddRow(std::initializer_list<const char*> cells) {
    LVITEM item = {};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(ListOf(m_hDlg));
    int nColumn = 0;
    for (const char* cell : cells) {
      if (nColumn == 0) {
        item.pszText = const_cast<char*>(cell);
        ListView_InsertItem(ListOf(m_hDlg), &item);
      } else {
        ListView_SetItemText(ListOf(m_hDlg), item.iItem, nColumn, cell);
      }
      ++nColumn;
    }
  }
  // Does what the engine does when a run ends: clears busy, enables the output button, and sets
  // the caption that WaitUntilFinished waits for.
  void Finish() {
    m_pDialog->m_link.m_bBusy = 0;
    ::EnableWindow(::GetDlgItem(m_hDlg, IDC_CRC_OUTPUT), TRUE);
    ::SetDlgItemText(m_hDlg, IDC_CRC_CLOSE, "閉じる(&C)");
  }

  // Atomic because the tests lower it while the dialog thread reads it.
  std::atomic<ULONGLONG> m_remaining{0};
  CCrcListDialog* m_pDialog;
  HWND m_hDlg = NULL;
};

// "#32768" is the window class of popup menus. NULL is returned when none appears in time.
HWND WaitForMenu() {
  HWND hMenu = NULL;
  bftest::WaitUntil([&] {
    hMenu = bftest::FindTopLevel(bftest::WindowQuery("", "#32768"));
    return hMenu != NULL;
  });
  return hMenu;
}

// The states of a popup's entries by position: 'g' greyed, 'e' enabled, '-' a separator.
std::string EntryStates(HMENU hMenu) {
  std::string states;
  for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
    const UINT nState = ::GetMenuState(hMenu, i, MF_BYPOSITION);
    // Separators are tested before the greyed flag, so a separator never reads as greyed.
    states += nState & MF_SEPARATOR ? '-' : nState & MF_GRAYED ? 'g' : 'e';
  }
  return states;
}

// The context menu of the list as the window opens it at a right click.
std::string ContextMenuStates(HWND hDlg) {
  RECT rc;
  ::GetWindowRect(ListOf(hDlg), &rc);
  ::PostMessage(hDlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ListOf(hDlg)), MAKELPARAM(rc.left + 20, rc.top + 20));
  const HWND hMenuWnd = WaitForMenu();
  if (!hMenuWnd) return "no menu";
  const std::string states =
      EntryStates(reinterpret_cast<HMENU>(::SendMessage(hMenuWnd, MN_GETHMENU, 0, 0)));
  ::SendMessage(hMenuWnd, WM_CANCELMODE, 0, 0);
  // Waits for the menu to go, so that a later call cannot find this menu instead of its own.
  bftest::WaitUntil([] { return bftest::FindTopLevel(bftest::WindowQuery("", "#32768")) == NULL; });
  return states;
}

// Every eight-digit value shows whole in both checksum columns, whichever
// hex digits it is made of (the widest repeated eight times too).
TEST_F(CrcListDlgTest, TheChecksumColumnsShowEveryEightDigitValueWhole) {
  std::string text = "Name  CRC  Bytes\r\n";
  for (const char digit : std::string("0123456789ABCDEF"))
    text += "gone" + std::string(1, digit) + ".txt  " + std::string(8, digit) + "  4\r\n";
  // gone.txt is the one listed file that exists.
  WriteWork("gone.txt", "gone");
  // 17 entries of 4 bytes each give 68 bytes.
  text += "gone.txt  FFFFFFFF  4\r\n-----\r\nTotal  17 Files  68 Bytes\r\n";
  WriteWork("digits.crc", text);
  EngineRun run(m_settings.CurrentFolder(), true, {"digits.crc"});
  const HWND hDlg = run.Dialog();
  ASSERT_TRUE(run.WaitUntilFinished());
  // Rows follow the list, so row 15 is goneF.txt with the widest value.
  ASSERT_EQ(Column(hDlg, 2)[15], "FFFFFFFF");
  ExpectChecksumsShowWhole(hDlg, 2);
  ExpectChecksumsShowWhole(hDlg, 3);
  EXPECT_TRUE(bftest::WritePng(hDlg, splittest::PicturePath("crc-check-digits.png")));
}

TEST_F(CrcListDlgTest, RunningWindowRefusesSortingAndGreysItsMenuUntilTheRunEnds) {
  const struct {
    int nDialogId;
    const char* refusal;
    const char* busyMenu;
    const char* doneMenu;
  } cases[] = {
      {IDD_CRC_CALC, "処理中はソートできません", "gg-gg", "ee-ee"},
      {IDD_CRC_CHECK, "処理中はソートできません。", "gg-g", "ee-e"},
  };
  for (const auto& c : cases) {
    // A total of 1000 that is never counted down keeps the window busy for the whole case.
    DrivenDialog dlg(NewDialog(c.nDialogId), 1000, m_settings.CurrentFolder());
    ASSERT_TRUE(dlg.m_hDlg);
    dlg.AddRow({"b", "b", "b", "b", "b"});
    dlg.AddRow({"a", "a", "a", "a", "a"});
    {
      bftest::Script script;
      script.AnswerMessageBox("", IDOK);
      // The refusal comes as a message box, answered OK, and the rows stay in their added order.
      ClickColumn(dlg.m_hDlg, 1);
      const auto asked = script.MessageBoxes();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].text, c.refusal);
    }
    EXPECT_EQ(Column(dlg.m_hDlg, 1), (std::vector<std::string>{"b", "a"})) << "not sorted";
    // The two windows' menus differ in entry count: the computed one has four entries around a
    // separator, the verification one three.
    EXPECT_EQ(ContextMenuStates(dlg.m_hDlg), c.busyMenu) << c.nDialogId;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hDlg, IDC_CRC_OUTPUT)));
    dlg.Finish();
    EXPECT_EQ(ContextMenuStates(dlg.m_hDlg), c.doneMenu) << c.nDialogId;
  }
}

TEST_F(CrcListDlgTest, StopAsksWhileRunningAndClosesTheFinishedWindow) {
  DrivenDialog dlg(new CCrcCheckDlg, 1000, m_settings.CurrentFolder());
  ASSERT_TRUE(dlg.m_hDlg);
  {
    bftest::Script script;
    // Answering No leaves m_bAbort at 0 and the window open.
    script.AnswerMessageBox("", IDNO);
    bftest::Click(dlg.m_hDlg, IDC_CRC_CLOSE);
    ASSERT_EQ(script.MessageBoxes().size(), 1u);
    EXPECT_EQ(script.MessageBoxes()[0].text, "中断します。よろしいですか？");
  }
  EXPECT_EQ(dlg.m_pDialog->m_link.m_bAbort.load(), 0);
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hDlg));
  {
    bftest::Script script;
    script.AnswerMessageBox("", IDYES);
    ::PostMessage(dlg.m_hDlg, WM_COMMAND, IDCANCEL, 0);  // Escape asks the same
    EXPECT_TRUE(bftest::WaitUntil([&] { return dlg.m_pDialog->m_link.m_bAbort.load() == 1; }));
  }
  // The engine ends a stopped run at once: the window goes without a close.
  dlg.m_pDialog->m_link.m_bRunning = 0;
  EXPECT_TRUE(bftest::WaitForWindowGone(dlg.m_hDlg));

  DrivenDialog done(new CCrcCalcDlg, 1000, m_settings.CurrentFolder());
  done.Finish();
  bftest::Click(done.m_hDlg, IDC_CRC_CLOSE);
  EXPECT_FALSE(::IsWindow(done.m_hDlg)) << "closed at the user's click, which the engine waits for";
}

TEST_F(CrcListDlgTest, ClockAndBarFollowTheEnginesCounter) {
  // Six billion bytes exceed 32 bits. Removing three billion leaves half, so the bar should read
  // 50.
  DrivenDialog dlg(new CCrcCalcDlg, 6000000000ULL, m_settings.CurrentFolder());
  ASSERT_TRUE(dlg.m_hDlg);
  dlg.m_remaining -= 3000000000ULL;
  const HWND hBar = ::GetDlgItem(dlg.m_hDlg, IDC_CRC_PROGRESS);
  EXPECT_TRUE(bftest::WaitUntil([&] { return ::SendMessage(hBar, PBM_GETPOS, 0, 0) == 50; }));
  EXPECT_TRUE(bftest::WaitUntil([&] { return bftest::GetText(dlg.m_hDlg, IDC_CRC_REMAINING) != "00:00:00"; }));
  EXPECT_NE(bftest::GetText(dlg.m_hDlg, IDC_CRC_ELAPSED), "00:00:00");

  // A total below one percent's worth of bytes divides by nothing.
  DrivenDialog tiny(new CCrcCalcDlg, 7, m_settings.CurrentFolder());
  // Counting straight to zero. The window must survive and its elapsed clock still tick, with no
  // division by a zero percent step.
  tiny.m_remaining = 0;
  EXPECT_TRUE(bftest::WaitUntil([&] { return bftest::GetText(tiny.m_hDlg, IDC_CRC_ELAPSED) != "00:00:00"; }));
  EXPECT_TRUE(::IsWindow(tiny.m_hDlg));
}

TEST_F(CrcListDlgTest, CancelledOrUncreatableOutputWritesAndTellsNothing) {
  RecordWrittenPaths();
  WriteWork("plain.txt", "x");
  DrivenDialog dlg(new CCrcCalcDlg, 100, m_settings.CurrentFolder());
  ASSERT_TRUE(dlg.m_hDlg);
  // Rows shaped like a finished computed list: dash row, one file, dash row, total.
  dlg.AddRow({"--------------------------", "----", "------------------"});
  dlg.AddRow({"a.txt", "1234", "5"});
  dlg.AddRow({"--------------------------", "-----------", "------------------"});
  dlg.AddRow({"Total  1 Files  5 Bytes", "", ""});
  dlg.Finish();
  ::SetWindowText(dlg.m_hDlg, "caption");
  {
    bftest::Script script;
    script.OnDialog(kSaveCaption, [](HWND box) { bftest::Click(box, IDCANCEL); });
    // Cancelling the save box must leave the caption unchanged and send no written message.
    Command(dlg.m_hDlg, 40006);
    EXPECT_EQ(script.Pending(), 0u);
  }
  EXPECT_EQ(WindowText(dlg.m_hDlg), "caption");
  {
    // A path below a regular file cannot be created.
    bftest::Script script;
    // plain.txt is a regular file, so no file can be created beneath it. The window reports this
    // in a message box and writes nothing.
    SaveAs(script, m_settings.Win("work/plain.txt/list.crc"));
    script.AnswerMessageBox("", IDOK);
    Command(dlg.m_hDlg, 40006);
    const auto asked = script.MessageBoxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "出力ファイルを開けません。");
  }
  EXPECT_TRUE(m_written.empty());
}

TEST_F(CrcListDlgTest, DeleteNeverOffersANameOutsideTheListsFolder) {
  bftest::WriteFileBytes(m_settings.Posix("outside.txt"), "out");
  WriteWork("sub/inside.txt", "in");
  DrivenDialog dlg(new CCrcCheckDlg, 100, m_settings.CurrentFolder());
  ASSERT_TRUE(dlg.m_hDlg);
  // Marked as found, as a list naming the same files twice over might have them.
  dlg.AddRow({"◎", "..\\outside.txt", "1234", "1234", "(正しいファイル)"});
  dlg.AddRow({"▲", "sub/../../outside.txt", "1234", "4321", "(不正なファイル)"});
  dlg.AddRow({"◎", m_settings.Win("outside.txt").c_str(), "1234", "1234", "(正しいファイル)"});
  dlg.Finish();
  SelectRows(dlg.m_hDlg, {0, 1, 2});
  {
    bftest::Script script;
    script.AnswerMessageBox("", IDOK);
    Command(dlg.m_hDlg, 40000);
    const auto asked = script.MessageBoxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "削除対象のファイルは存在しません。");
  }
  EXPECT_TRUE(fs::exists(m_settings.Posix("outside.txt")));

  // A name inside the folder, written with a backslash, is the only one deletable here.
  dlg.AddRow({"◎", "sub\\inside.txt", "1234", "1234", "(正しいファイル)"});
  SelectRows(dlg.m_hDlg, {0, 1, 2, 3});
  {
    bftest::Script script;
    script.AnswerMessageBox("ファイルの削除の確認", IDYES);
    Command(dlg.m_hDlg, 40000);
    // A single-file confirmation shows the three outside names were dropped before the shell's
    // question.
    EXPECT_EQ(script.MessageBoxes().size(), 1u) << "only the file inside is asked about";
  }
  EXPECT_FALSE(fs::exists(Work("sub/inside.txt")));
  EXPECT_TRUE(fs::exists(m_settings.Posix("outside.txt")));
}

}  // namespace
