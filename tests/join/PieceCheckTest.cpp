// The piece check: every piece's CRC-16 and the whole file's against the
// trailer, the verdict rows in the list, the list as text, deleting listed
// pieces, and the main dialog back afterwards. Nothing is written by the
// check itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Crc.h"
#include "JoinTestSupport.h"
#include "win/clipboard.h"
#include "win/system.h"

namespace {

using jointest::FolderNames;
using jointest::MakeDivided;
using jointest::PatternBytes;

// Caption of the check window once it has finished; RunCheck waits for a window matching this
// text.
const char kFinished[] = "CRCの照合が終了しました。";

// Four upper-case hex digits, zero-padded, as the list shows CRCs: 0x00AB gives "00AB".
std::string Hex(uint16_t n) {
  char text[8];
  snprintf(text, sizeof text, "%04X", n);
  return text;
}

// One list row as ListRows renders it: five columns joined by '|', with absent columns left empty,
// so Row("", "x") is "|x|||".
std::string Row(const std::string& mark, const std::string& name, const std::string& stored = "",
                const std::string& computed = "", const std::string& verdict = "") {
  return mark + "|" + name + "|" + stored + "|" + computed + "|" + verdict;
}

// Reads every row of list 1215 in the check window as five cells joined in the same form as Row.
std::vector<std::string> ListRows(HWND hCheck) {
  HWND hList = ::GetDlgItem(hCheck, 1215);
  std::vector<std::string> rows;
  const int nCount = ListView_GetItemCount(hList);
  for (int i = 0; i < nCount; ++i) {
    std::string row;
    for (int c = 0; c < 5; ++c) {
      char text[512] = "";
      ListView_GetItemText(hList, i, c, text, sizeof text);
      row += (c ? "|" : "") + std::string(text);
    }
    rows.push_back(row);
  }
  return rows;
}

// Runs a check from the main dialog; `atEnd` sees the finished list (on a
// thread of the test's own), which is then closed, and the main dialog is
// checked to be back before it is cancelled.
jointest::DialogRun RunCheck(const std::string& posixImage, const std::function<void(HWND)>& atEnd,
                             const std::function<void(bftest::Script&)>& prepare = nullptr) {
  // A separate thread does the waiting and clicking, so the callback can return and the dialog's
  // thread keeps running the check.
  std::thread driver;
  bool bBack = false;
  jointest::DialogRun run = jointest::RunMainDialog(posixImage, 3, prepare, [&](HWND hDlg) {
    // hDlg is captured by value. The other captures refer to this function's locals, which outlive
    // the thread because it is joined before RunCheck returns.
    driver = std::thread([&, hDlg] {
      HWND hCheck = bftest::WaitForWindow(bftest::WindowQuery(kFinished, "", 187));
      EXPECT_TRUE(hCheck) << "the check list never finished";
      if (hCheck) {
        // The main dialog must be hidden while the check window is up.
        EXPECT_FALSE(::IsWindowVisible(hDlg)) << "the main dialog hides while the check runs";
        atEnd(hCheck);
        // Control 1009 closes the finished list. Waiting for the window to go comes before looking
        // for the main dialog again.
        bftest::Click(hCheck, 1009);
        bftest::WaitForWindowGone(hCheck);
      }
      // Polls until the main dialog is visible and enabled again. Only then is it cancelled, so
      // the run ends with IDCANCEL either way.
      bBack = bftest::WaitUntil([&] { return ::IsWindowVisible(hDlg) && ::IsWindowEnabled(hDlg); });
      ::PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
  });
  // joinable guards the case where the dialog never showed and the thread was never started.
  if (driver.joinable()) driver.join();
  EXPECT_TRUE(bBack) << "the main dialog is shown and usable again after a check";
  EXPECT_EQ(run.nResult, IDCANCEL);
  return run;
}

// Each case spoils a three-piece split of 2500 bytes in its own way. The test then compares the
// whole list against rows built here from the files left on disk.
TEST(PieceCheckTest, ListsEachPieceAndTheVerdict) {
  const struct {
    const char* what;
    std::function<void(const bftest::TempDir&)> spoil;
    std::vector<const char*> marks;  // the piece rows' marks
    std::vector<const char*> verdicts;
    // Whether the whole-file CRC the program computes from the readable pieces matches the
    // trailer's.
    bool whole;
  } cases[] = {
      {"all present and correct", [](const bftest::TempDir&) {}, {"◎", "◎", "◎"}, {"→全て一致しました"}, true},
      {"one missing",
       [](const bftest::TempDir& d) { std::filesystem::remove(d.PosixPath("data.001")); },
       {"◎", "×", "◎"},
       {"→存在しないファイルがあります"},
       false},
      {"all missing",
       [](const bftest::TempDir& d) {
         // All three pieces are removed, so every mark is × and a second verdict row follows the
         // first.
         for (const char* n : {"data.000", "data.001", "data.002"}) std::filesystem::remove(d.PosixPath(n));
       },
       {"×", "×", "×"},
       {"→存在しないファイルがあります", "→比較されませんでした"},
       false},
      {"damaged and missing",
       [](const bftest::TempDir& d) {
         // A 1000-byte piece of other bytes is present but has a wrong CRC, so it is marked ▲.
         bftest::WriteFileBytes(d.PosixPath("data.000"), std::string(1000, 'z'));
         std::filesystem::remove(d.PosixPath("data.002"));
       },
       {"▲", "◎", "×"},
       {"→壊れているファイルがあります", "→存在しないファイルがあります"},
       false},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    // 2500 bytes in 1000-byte pieces gives data.000, data.001 and data.002 of 1000, 1000 and 500
    // bytes, plus data.exe.
    const divide::DivideTrailer t = MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
    c.spoil(dir);
    // The listing is taken after spoiling, so any later difference could only come from the check.
    const auto before = FolderNames(dir.Posix());
    std::vector<std::string> rows;
    const jointest::DialogRun run = RunCheck(dir.PosixPath("data.exe"), [&](HWND hCheck) { rows = ListRows(hCheck); });

    std::vector<std::string> expected = {Row("", "[分割ファイル]")};
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const std::string mark = c.marks[i];
      const std::string name = "data." + std::string(i == 0 ? "000" : i == 1 ? "001" : "002");
      // A missing piece reads as empty. Its computed CRC goes unused, because × rows show ----
      // instead.
      const std::string piece = std::filesystem::exists(dir.PosixPath(name)) ? bftest::ReadFileBytes(dir.PosixPath(name)) : "";
      crc::Crc16Table table;
      crc::MakeCrc16Table(table);
      const std::string computed = Hex(crc::UpdateCrc16(table, crc::kCrc16Start, piece.data(), piece.size()));
      // The CRC is recomputed from what is on disk, so a ▲ row's computed column is the damaged
      // file's CRC.
      if (mark == "◎") {
        ++counts[0];
        expected.push_back(Row(mark, name, Hex(t.pieceCrcs[i]), computed, "(正しいファイル)"));
      } else if (mark == "▲") {
        ++counts[1];
        expected.push_back(Row(mark, name, Hex(t.pieceCrcs[i]), computed, "(不正なファイル)"));
      } else {
        ++counts[2];
        expected.push_back(Row(mark, name, Hex(t.pieceCrcs[i]), "----", "(ファイルがない)"));
      }
    }
    char summary[64];
    // The summary counts each mark. For example, the damaged-and-missing case gives one ◎, one ▲
    // and one ×.
    snprintf(summary, sizeof summary, "◎:%d個  ▲:%d個  ×:%d個", counts[0], counts[1], counts[2]);
    expected.push_back(Row("", summary));
    for (const char* v : c.verdicts) expected.push_back(Row("", v));
    expected.push_back(Row("", "[結合ファイル]"));
    // Two rows more than built so far: the joined file's row and the final verdict. Both depend on
    // the CRC the program computed, which is taken from the list below.
    ASSERT_EQ(rows.size(), expected.size() + 2) << c.what;
    // The whole-file value counts only the pieces that could be read.
    const std::string whole = rows[expected.size()];
    // The second '|' ends the name. Six more bytes pass the '|', the four stored digits and the
    // next '|', landing on the four computed digits: "▲|data.bin|ABCD|1234|..." gives "1234".
    const std::string computed = whole.substr(whole.find('|', whole.find('|') + 1) + 6, 4);
    // The whole-file CRC matches only when every piece is present and correct.
    EXPECT_EQ(computed == Hex(t.nWholeCrc), c.whole) << c.what;
    expected.push_back(c.whole ? Row("◎", "data.bin", Hex(t.nWholeCrc), computed, "(正しいファイル)")
                               : Row("▲", "data.bin", Hex(t.nWholeCrc), computed, "(不正なファイル)"));
    // The final verdict follows the whole-file row and depends only on the match.
    expected.push_back(Row("", c.whole ? "→正常に結合できます" : "→結合できません"));
    EXPECT_EQ(rows, expected) << c.what;
    // No case raises a message box.
    EXPECT_TRUE(run.boxes.empty()) << c.what;
    EXPECT_EQ(FolderNames(dir.Posix()), before) << c.what << ": a check writes nothing";
  }
}

TEST(PieceCheckTest, WholeFileOfAnotherLengthThanTheTrailerStatesCannotBeJoined) {
  bftest::TempDir dir;
  divide::DivideTrailer t = MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  // Only the stated size grows by one byte; every CRC stays as the data gives it.
  t.nSize += 1;
  // Rewriting the image replaces the trailer MakeDivided wrote; the piece files stay as they were.
  jointest::WriteImage(dir.PosixPath("data.exe"), divide::TrailerBytes(t));
  std::vector<std::string> rows;
  RunCheck(dir.PosixPath("data.exe"), [&](HWND hCheck) { rows = ListRows(hCheck); });
  ASSERT_GE(rows.size(), 2u);
  // Every piece and the CRC of all of them match; only the length tells.
  EXPECT_EQ(rows[rows.size() - 2], Row("▲", "data.bin", Hex(t.nWholeCrc), Hex(t.nWholeCrc), "(不正なファイル)"));
  EXPECT_EQ(rows.back(), Row("", "→結合できません"));
}

TEST(PieceCheckTest, CopiesTheChosenRowsWithEveryRowAfterThePieces) {
  bftest::TempDir dir;
  const divide::DivideTrailer t = MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  std::filesystem::remove(dir.PosixPath("data.001"));
  std::string text, whole;
  RunCheck(dir.PosixPath("data.exe"), [&](HWND hCheck) {
    // With data.001 removed, the rows are: heading, three pieces, summary, one verdict, joined
    // heading, joined row, final verdict. That makes row 7 the joined file's row.
    whole = ListRows(hCheck)[7];
    ::PostMessage(hCheck, WM_COMMAND, MAKEWPARAM(40104, 0), 0);  // ｺﾋﾟｰ, ×のﾃﾞｰﾀ
    // Waits for the copy-done window before reading the clipboard, so the text is already there.
    ASSERT_TRUE(bftest::WaitForWindow(bftest::WindowQuery("ｺﾋﾟｰ完了", "", 187)));
    ASSERT_TRUE(::OpenClipboard(NULL));
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(::GlobalLock(h));
      ::GlobalUnlock(h);
    }
    ::CloseClipboard();
  });
  // Computed column taken from the right: the last '|' ends it and the '|' before that starts it.
  const std::string computedWhole = whole.substr(whole.rfind('|', whole.rfind('|') - 1) + 1, 4);
  // The copied text is a header line, the × piece row alone among the piece rows, and every row
  // from the summary on. Columns are space-padded rather than '|'-joined, and each line ends in
  // CRLF.
  EXPECT_EQ(text,
            "   ファイル名  <元> <対象> <評価>          \r\n"
            "[分割ファイル]\r\n"
            "× data.001    " + Hex(t.pieceCrcs[1]) + "  ----  (ファイルがない)\r\n"
            "  ◎:2個  ▲:0個  ×:1個\r\n"
            "→存在しないファイルがあります\r\n"
            "[結合ファイル]\r\n"
            "▲ data.bin  " + Hex(t.nWholeCrc) + "  " + computedWhole + "  (不正なファイル)\r\n"
            "→結合できません\r\n");
}

TEST(PieceCheckTest, DeletesOnlySelectedPiecesThatAreThere) {
  bftest::TempDir dir, trash;
  // The user data folder points at a temporary directory for this test only and is unset
  // afterwards.
  setenv("XDG_DATA_HOME", trash.Posix().c_str(), 1);
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  std::filesystem::remove(dir.PosixPath("data.001"));
  auto select = [](HWND hCheck, std::initializer_list<int> rows) {
    HWND hList = ::GetDlgItem(hCheck, 1215);
    // All rows are deselected first, so each call leaves exactly the given rows selected.
    for (int i = 0; i < ListView_GetItemCount(hList); ++i) ListView_SetItemState(hList, i, 0, LVIS_SELECTED);
    for (int i : rows) ListView_SetItemState(hList, i, LVIS_SELECTED, LVIS_SELECTED);
  };
  const jointest::DialogRun run = RunCheck(
      dir.PosixPath("data.exe"),
      [&](HWND hCheck) {
        // The "×" row alone: nothing there to delete.
        select(hCheck, {2});
        ::SendMessage(hCheck, WM_COMMAND, MAKEWPARAM(40000, 0), 0);
        // Row 1 (◎ data.000), the × row, the summary and the joined file's row.
        select(hCheck, {1, 2, 4, 7});
        ::SendMessage(hCheck, WM_COMMAND, MAKEWPARAM(40000, 0), 0);
      },
      [](bftest::Script& script) {
        // Answers are used in order: OK for the box raised by the first delete, then Yes for the
        // confirmation of the second.
        script.AnswerMessageBox("", IDOK).AnswerMessageBox("", IDYES);
      });
  unsetenv("XDG_DATA_HOME");
  ASSERT_GE(run.boxes.size(), 1u);
  // The first box comes from the delete where only the × row was selected.
  EXPECT_EQ(run.boxes[0].text, "削除対象のファイルは存在しません。");
  // Of rows 1, 2, 4 and 7, only data.000 exists. So it alone goes, while data.002 (unselected) and
  // the image stay.
  EXPECT_FALSE(std::filesystem::exists(dir.PosixPath("data.000")));
  EXPECT_TRUE(std::filesystem::exists(dir.PosixPath("data.002")));
  EXPECT_TRUE(std::filesystem::exists(dir.PosixPath("data.exe")));
}

TEST(PieceCheckTest, SortsThePieceRowsAndKeepsTheSummaryInPlace) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  // data.001 is rewritten with other bytes, so one ▲ row sits among ◎ rows.
  bftest::WriteFileBytes(dir.PosixPath("data.001"), std::string(1000, 'q'));
  std::vector<std::string> before, byName, byNameDown, byMark;
  RunCheck(dir.PosixPath("data.exe"), [&](HWND hCheck) {
    // Sends the LVN_COLUMNCLICK notification the list sends for a header click, with iItem -1,
    // then reads the rows back.
    auto click = [&](int nColumn) {
      NMLISTVIEW nm = {};
      nm.hdr.hwndFrom = ::GetDlgItem(hCheck, 1215);
      nm.hdr.idFrom = 1215;
      nm.hdr.code = LVN_COLUMNCLICK;
      nm.iItem = -1;
      nm.iSubItem = nColumn;
      ::SendMessage(hCheck, WM_NOTIFY, 1215, reinterpret_cast<LPARAM>(&nm));
      return ListRows(hCheck);
    };
    before = ListRows(hCheck);
    // A second click on the same column reverses the order; the third click sorts by mark.
    byName = click(1);
    byNameDown = click(1);
    byMark = click(0);
  });
  // Nine rows: heading, three pieces, summary, one verdict, joined heading, joined row, final
  // verdict.
  ASSERT_EQ(before.size(), 9u);
  EXPECT_EQ(byName, before) << "already in ascending order";
  std::vector<std::string> expected = before;
  // Descending by name swaps data.000 (row 1) and data.002 (row 3); data.001 and all rows outside
  // the pieces stay put.
  std::swap(expected[1], expected[3]);
  EXPECT_EQ(byNameDown, expected);
  // By mark, the rows of one mark keeping their order: ◎ data.002, ◎ data.000, ▲ data.001.
  expected = byNameDown;
  // From ◎ data.002, ▲ data.001, ◎ data.000, sorting by mark swaps the last two.
  std::swap(expected[2], expected[3]);
  EXPECT_EQ(byMark, expected);
}

TEST(PieceCheckTest, AbortEndsTheCheckAndClosesTheList) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  // The first piece is a pipe the test holds open: the check cannot pass it
  // until the test writes, whether the abort finds it in its first read or
  // still before it (then it stops without reading and the list closes at
  // once, so the rows are read before the abort).
  std::filesystem::remove(dir.PosixPath("data.000"));
  // Opening the FIFO read-write does not block and keeps a writer. So the check's read waits
  // instead of seeing end of file.
  ASSERT_EQ(mkfifo(dir.PosixPath("data.000").c_str(), 0600), 0);
  const int fd = open(dir.PosixPath("data.000").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  std::thread driver;
  bool bClosedByItself = false, bBack = false;
  std::vector<std::string> rows;
  const jointest::DialogRun run = jointest::RunMainDialog(
      dir.PosixPath("data.exe"), 3,
      [](bftest::Script& script) { script.AnswerMessageBox("", IDYES); },
      [&](HWND hDlg) {
        driver = std::thread([&, hDlg] {
          // The caption shown while the first of three pieces is read at 0%.
          HWND hCheck = bftest::WaitForWindow(bftest::WindowQuery("CRC照合中...(1/3) 0% data.000", "", 187));
          EXPECT_TRUE(hCheck);
          if (hCheck) {
            // Rows read before the stop, when only the heading is listed.
            rows = ListRows(hCheck);
            // Clicking 1009 during the run asks to stop, and the script answers Yes.
            bftest::Click(hCheck, 1009);
            // One byte lets a waiting read return so the check can act on the stop; closing the fd
            // leaves no writer.
            EXPECT_EQ(write(fd, "x", 1), 1);
            close(fd);
            bClosedByItself = bftest::WaitForWindowGone(hCheck);
            // Clicks again only if the window stayed, so the dialog can still end.
            if (!bClosedByItself) bftest::Click(hCheck, 1009);  // let a failed test end
          } else {
            close(fd);
          }
          bBack = bftest::WaitUntil([&] { return ::IsWindowVisible(hDlg) && ::IsWindowEnabled(hDlg); });
          ::PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
      });
  if (driver.joinable()) driver.join();
  // Exactly one box: the stop confirmation.
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "中断します。よろしいですか？");
  EXPECT_EQ(rows, std::vector<std::string>{Row("", "[分割ファイル]")});
  EXPECT_TRUE(bClosedByItself);
  EXPECT_TRUE(bBack);
}

TEST(PieceCheckTest, PictureOfTheFinishedList) {
  bftest::TempDir dir;
  MakeDivided(dir, "data.bin", "data", PatternBytes(2500), 1000);
  bftest::WriteFileBytes(dir.PosixPath("data.001"), std::string(1000, 'q'));
  RunCheck(dir.PosixPath("data.exe"), [](HWND hCheck) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    // Saves a picture of the finished list with one ▲ piece to the test output folder.
    EXPECT_TRUE(bftest::WritePng(hCheck, TEST_OUTPUT_DIR "/divide-check.png"));
  });
}

}  // namespace
