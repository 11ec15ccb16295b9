// The CRC list engine over a stand-in dialog: a window on a thread of its own
// with the list and controls the engine addresses. It keeps what the engine
// showed and closes itself once the engine has handed it to the user.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "Cp932Names.h"
#include "Crc.h"
#include "Crc32.h"
#include "CrcList.h"
#include "CrcListFormat.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace {

// What one dialog showed when its run ended.
struct ShownRun {
  // The id the engine passed to the factory, compared with IDD_CRC_CALC for computing and
  // IDD_CRC_CHECK for verifying.
  int nDialogId = 0;
  std::string strCaption;
  // One entry per list-view row, each holding that row's five cells with trailing empty cells
  // dropped, so a summary row keeps two cells and a computed-list file row three.
  std::vector<std::vector<std::string>> rows;
  bool bClosedByUser = false;  // false: the engine ended it (abort)
  // These defaults differ from what a finished run shows, so a field the snapshot failed to fill
  // makes the finished-run expectations fail.
  bool bBusyAtEnd = true;
  bool bOutputEnabled = false;
  int nProgress = -1;
  std::string strRemaining;
  // Read from the engine's shared remaining-bytes counter at the moment of the snapshot.
  ULONGLONG nRemaining = 1;
};

struct StandInLog {
  std::mutex lock;
  std::vector<ShownRun> runs;
  // nLive counts dialog windows between creation and the end of Run, and nMostLive keeps its peak,
  // showing whether two dialogs were ever up at once.
  int nLive = 0;
  int nMostLive = 0;
  // Counted in the destructor; Run compares it with the kept runs, so each dialog that showed a
  // run must also have been deleted.
  int nDeleted = 0;
  // SIZE_MAX means the user never stops the run.
  size_t nAbortAfterRows = SIZE_MAX;  // the user stops the run once this many rows show
};
StandInLog g_log;

// Built by the engine through Create; Start hands the engine's counters to a new thread, which
// builds a window with the engine's control ids and pumps its messages until the engine clears
// m_bRunning.
class CStandInCrcDialog : public CCrcListDialog {
public:
  explicit CStandInCrcDialog(int nDialogId) : m_nDialogId(nDialogId) {}
  // Counted under lock because the engine's thread and the dialog threads may run at once.
  ~CStandInCrcDialog() override {
    std::lock_guard<std::mutex> guard(g_log.lock);
    ++g_log.nDeleted;
  }

  // Returns at once after starting the thread, so the window and m_hWnd do not exist yet when
  // Start returns; the caption argument is ignored.
  void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString&) override {
    m_link.m_pRemaining = pRemaining;
    m_link.m_nTotal = nTotal;
    // ThreadProc sets this back to NULL once Run has returned.
    m_link.m_pThread = AfxBeginThread(&CStandInCrcDialog::ThreadProc, this);
  }
  // Stays NULL until the dialog thread has created the window.
  HWND GetDialogWindow() const override { return m_hWnd; }

  // Matches the engine's m_pfnCreateDialog factory signature.
  static CCrcListDialog* Create(int nDialogId) { return new CStandInCrcDialog(nDialogId); }

private:
  // Clears m_pThread only after Run has destroyed the window and kept its snapshot.
  static UINT ThreadProc(LPVOID pParam) {
    auto* pDialog = static_cast<CStandInCrcDialog*>(pParam);
    pDialog->Run();
    pDialog->m_link.m_pThread = NULL;
    return 0;
  }

  // Passing the id as the HMENU of a child window is what lets GetDlgItem and SendDlgItemMessage
  // find the control by that id.
  HWND Child(LPCSTR lpszClass, LPCSTR lpszText, int nId, DWORD dwStyle = 0) {
    return ::CreateWindowEx(0, lpszClass, lpszText, WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 100, 20, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), NULL, NULL);
  }

  // Reads at most 255 characters; longer control text comes back cut short.
  std::string Text(int nId) {
    char text[256] = "";
    ::GetDlgItemText(m_hWnd, nId, text, sizeof text);
    return text;
  }

  // Must run before DestroyWindow, since every value except the link flags and the counter is read
  // from the live window and its controls.
  ShownRun Snapshot(bool bClosedByUser) {
    ShownRun run;
    run.nDialogId = m_nDialogId;
    char caption[512] = "";
    ::GetWindowText(m_hWnd, caption, sizeof caption);
    run.strCaption = caption;
    const HWND hList = ::GetDlgItem(m_hWnd, IDC_CRC_LIST);
    for (int i = 0; i < ListView_GetItemCount(hList); ++i) {
      std::vector<std::string> row;
      // Five columns, matching the five inserted in Run; a verification row fills all five.
      for (int c = 0; c < 5; ++c) {
        char cell[1100] = "";
        ListView_GetItemText(hList, i, c, cell, sizeof cell);
        row.push_back(cell);
      }
      while (!row.empty() && row.back().empty()) row.pop_back();
      run.rows.push_back(row);
    }
    run.bClosedByUser = bClosedByUser;
    run.bBusyAtEnd = m_link.m_bBusy.load() != 0;
    run.bOutputEnabled = ::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_CRC_OUTPUT));
    run.nProgress = static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_CRC_PROGRESS, PBM_GETPOS, 0, 0));
    run.strRemaining = Text(IDC_CRC_REMAINING);
    // m_pRemaining was set in Start before the thread began, so it is valid here.
    run.nRemaining = m_link.m_pRemaining->load();
    return run;
  }

  // The window is created on this thread, so its messages, including those the engine sends, are
  // dispatched by the loop below.
  void Run() {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    // A plain popup Static window stands in for the dialog frame; only the child controls and
    // caption matter to the engine.
    m_hWnd = ::CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    const HWND hList = Child(WC_LISTVIEW, "", IDC_CRC_LIST, LVS_REPORT);
    // Five columns so that verification rows, which use five cells, can be read back whole.
    for (int c = 0; c < 5; ++c) {
      LVCOLUMN column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 80;
      column.pszText = const_cast<LPSTR>("");
      ListView_InsertColumn(hList, c, &column);
    }
    // The user's stop comes the moment the row that prompts it shows.
    s_pfnListProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CStandInCrcDialog::ListProc)));
    ::SetWindowLongPtr(hList, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Each control carries the id the engine addresses; the output button starts disabled so the
    // test can see whether the engine enabled it.
    Child(PROGRESS_CLASS, "", IDC_CRC_PROGRESS);
    Child("Static", "00:00:00", IDC_CRC_REMAINING);
    ::EnableWindow(Child("Button", "リスト出力(&E)", IDC_CRC_OUTPUT), FALSE);
    Child("Button", "中断(&C)", IDC_CRC_CLOSE);
    ::SetTimer(m_hWnd, CRC_TIMER, 1000, NULL);
    ::ShowWindow(m_hWnd, SW_SHOW);
    {
      // Counted before m_bBusy and m_bRunning are set, so nMostLive sees the window as soon as it
      // can be used.
      std::lock_guard<std::mutex> guard(g_log.lock);
      g_log.nMostLive = std::max(g_log.nMostLive, ++g_log.nLive);
    }
    m_link.m_bBusy = 1;
    m_link.m_bRunning = 1;

    // Keeps the user-close path and the abort path from both snapshotting and destroying the same
    // window.
    bool bClosed = false;
    // Loops until the engine clears m_bRunning, even after the user has closed the window.
    while (m_link.m_bRunning.load()) {
      MSG msg;
      while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
      if (!bClosed && Text(IDC_CRC_CLOSE) == "閉じる(&C)") {
        // The user reads the finished list and closes the window.
        Keep(Snapshot(true));
        ::DestroyWindow(m_hWnd);
        bClosed = true;
      }
      ::Sleep(1);
    }
    // Reached with the window still up only when the engine cleared m_bRunning first, as after an
    // abort, so bClosedByUser is false.
    if (!bClosed) {
      Keep(Snapshot(false));
      ::DestroyWindow(m_hWnd);
    }
    // Decremented last, so nLive of zero after a job means each dialog thread has kept its
    // snapshot and destroyed its window.
    std::lock_guard<std::mutex> guard(g_log.lock);
    --g_log.nLive;
  }

  // Calls the list view's own procedure first so the item count already includes the new row; with
  // nAbortAfterRows 2, the header row makes the count 1 and the first file row makes it 2, which
  // sets m_bAbort.
  static LRESULT CALLBACK ListProc(HWND hList, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ::CallWindowProc(s_pfnListProc, hList, nMsg, wParam, lParam);
    if (nMsg == LVM_INSERTITEM && static_cast<size_t>(ListView_GetItemCount(hList)) >= g_log.nAbortAfterRows) {
      auto* pDialog = reinterpret_cast<CStandInCrcDialog*>(::GetWindowLongPtr(hList, GWLP_USERDATA));
      pDialog->m_link.m_bAbort = 1;
    }
    return result;
  }
  // Static because ListProc is a static callback; each Run stores the list view's procedure here
  // before replacing it.
  static inline WNDPROC s_pfnListProc = NULL;

  void Keep(ShownRun run) {
    std::lock_guard<std::mutex> guard(g_log.lock);
    g_log.runs.push_back(std::move(run));
  }

  int m_nDialogId;
  HWND m_hWnd = NULL;
};

typedef std::vector<std::string> Row;

// Formats through the same crclist helper the engine is tested against, so only the checksum
// values are under test.
std::string Hex(uint32_t value, bool crc32) { return crclist::ChecksumText(value, crc32); }

// Seeded with 0, the start value these expectations use for a whole-string CRC-32.
uint32_t Crc32Of(const std::string& s) { return crc::Crc32(0, s.data(), s.size()); }
// Builds a fresh table on each call and starts from kCrc16Start.
uint16_t Crc16Of(const std::string& s) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  return crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size());
}

class CrcListEngineTest : public ::testing::Test {
protected:
  // Resets the shared log so no count or abort threshold carries over between tests, then points
  // the request at the files folder with a trailing backslash.
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_log.lock);
      g_log.runs.clear();
      g_log.nLive = g_log.nMostLive = g_log.nDeleted = 0;
      g_log.nAbortAfterRows = SIZE_MAX;
    }
    // Path("") is the files/ folder itself, which must exist before files are written into it.
    std::filesystem::create_directories(Path(""));
    m_request.sources.strFolder = (bftest::WinPathOf(Path("")) + "\\").c_str();
  }

  std::string Path(const std::string& name) { return m_dir.PosixPath("files/" + name); }

  // CheckList and CalcList return only after their dialogs have ended, so the log can be read at
  // once; a copy of the runs is returned so later clears leave it intact.
  std::vector<ShownRun> Run(bool bCheck, std::vector<CString> names) {
    CCrcList engine;
    engine.m_pfnCreateDialog = &CStandInCrcDialog::Create;
    SetNames(names.data(), static_cast<int>(names.size()));
    if (bCheck)
      engine.CheckList(m_request, m_context);
    else
      engine.CalcList(m_request, m_context);
    std::lock_guard<std::mutex> guard(g_log.lock);
    EXPECT_EQ(g_log.nLive, 0) << "every dialog has ended with its job";
    EXPECT_EQ(g_log.nDeleted, static_cast<int>(g_log.runs.size()));
    return g_log.runs;
  }

  // A list as the compute dialog writes it, in code page 932.
  void WriteList(const std::string& listName, const std::vector<crclist::ListRow>& rows, bool crc32) {
    // Checksum width 8 for CRC-32 and 4 for CRC-16; the total line's byte text is always "0".
    std::string text = crclist::FormatCrcList(rows, crc32 ? 8 : 4, crclist::TotalLine(rows.size(), "0"));
    std::string cp932;
    // ASSERT in a void helper returns only from the helper, not from the test.
    ASSERT_TRUE(bfwin::Utf8ToCp932(text, &cp932));
    bftest::WriteFileBytes(Path(listName), cp932);
  }

  void SetNames(const CString* pNames, int nCount) {
    m_request.sources.names.RemoveAll();
    for (int i = 0; i < nCount; ++i) m_request.sources.names.Add(pNames[i]);
  }

  bftest::TempDir m_dir;
  CrcListRequest m_request;
  CRunContext m_context;
};

TEST_F(CrcListEngineTest, ComputedListHoldsTheFilesThatOpenAndTheirTotal) {
  bftest::WriteFileBytes(Path("check.txt"), "123456789");
  bftest::WriteFileBytes(Path("big.bin"), std::string(1234, 'x'));
  // Mode 1 is the 16-bit and mode 2 the 32-bit kind, as the expected captions show.
  for (short mode : {1, 2}) {
    SCOPED_TRACE(mode);
    m_request.nKind = static_cast<CrcKind>(mode);
    // SetUp ran once for both modes, so the log is cleared by hand before the second run.
    g_log.runs.clear();
    g_log.nDeleted = 0;
    const bool crc32 = mode == 2;
    // gone.txt is never written, so it is left out of the rows and the total: 2 files and 9 + 1234
    // = 1,243 bytes.
    const auto runs = Run(false, {"check.txt", "gone.txt", "big.bin"});
    ASSERT_EQ(runs.size(), 1u);
    const ShownRun& run = runs[0];
    EXPECT_EQ(run.nDialogId, IDD_CRC_CALC);
    EXPECT_EQ(run.strCaption, crc32 ? "[32bit CRC] CRCの算出が終了しました。" : "[16bit CRC] CRCの算出が終了しました。");
    const std::vector<Row> expected = {
        {std::string(26, '-'), crc32 ? "--------" : "----", std::string(18, '-')},
        {"check.txt", crc32 ? "CBF43926" : "6F91", "9"},
        {"big.bin", crc32 ? Hex(Crc32Of(std::string(1234, 'x')), true) : Hex(Crc16Of(std::string(1234, 'x')), false),
         "1,234"},
        {std::string(26, '-'), std::string(11, '-'), std::string(18, '-')},
        {"Total  2 Files  1,243 Bytes"},
    };
    EXPECT_EQ(run.rows, expected);
    EXPECT_TRUE(run.bClosedByUser);
    EXPECT_FALSE(run.bBusyAtEnd);
    EXPECT_TRUE(run.bOutputEnabled);
    // A finished run shows full progress, a zero remaining time and a zero counter.
    EXPECT_EQ(run.nProgress, 100);
    EXPECT_EQ(run.strRemaining, "00:00:00");
    EXPECT_EQ(run.nRemaining, 0u);
  }
}

TEST_F(CrcListEngineTest, VerificationGivesAVerdictForEveryListedFile) {
  // changed.txt is listed with the CRC of "contents before" but holds "contents after!"; grown.txt
  // and small.txt hold 5 bytes against listed sizes of 2 and 2,000, yet keep ◎ because their CRCs
  // match.
  const std::string same = "unchanged contents", changed = "contents before", grown = "short";
  bftest::WriteFileBytes(Path("same.txt"), same);
  bftest::WriteFileBytes(Path("日本語.txt"), same);
  bftest::WriteFileBytes(Path("changed.txt"), "contents after!");
  bftest::WriteFileBytes(Path("grown.txt"), grown);
  bftest::WriteFileBytes(Path("small.txt"), grown);
  // Written one level above files/, so only the "..\\" name reaches it, and that name is refused
  // with (対象外の名前).
  bftest::WriteFileBytes(m_dir.PosixPath("outside.txt"), same);
  WriteList("list.crc",
            {{"same.txt", Hex(Crc32Of(same), true), std::to_string(same.size())},
             {"日本語.txt", Hex(Crc32Of(same), true), std::to_string(same.size())},
             {"changed.txt", Hex(Crc32Of(changed), true), std::to_string(changed.size())},
             {"missing.txt", "0BADF00D", "10"},
             {"grown.txt", Hex(Crc32Of(grown), true), "2"},
             {"small.txt", Hex(Crc32Of(grown), true), "2,000"},
             {"..\\outside.txt", Hex(Crc32Of(same), true), std::to_string(same.size())}},
            true);
  const auto runs = Run(true, {"list.crc"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].nDialogId, IDD_CRC_CHECK);
  EXPECT_EQ(runs[0].strCaption, "[1/1] CRCの照合が終了しました。");
  const std::string sameCrc = Hex(Crc32Of(same), true);
  // Counts: ◎ for same, 日本語, grown and small is 4; ▲ for changed is 1; × for missing and outside
  // is 2.
  const std::vector<Row> expected = {
      {"◎", "same.txt", sameCrc, sameCrc, "(正しいファイル)"},
      {"◎", "日本語.txt", sameCrc, sameCrc, "(正しいファイル)"},
      {"▲", "changed.txt", Hex(Crc32Of(changed), true), Hex(Crc32Of("contents after!"), true), "(不正なファイル)"},
      {"×", "missing.txt", "0BADF00D", "--------", "(ファイルがない)"},
      {"◎", "grown.txt", Hex(Crc32Of(grown), true), Hex(Crc32Of(grown), true), "(大きいファイル)"},
      {"◎", "small.txt", Hex(Crc32Of(grown), true), Hex(Crc32Of(grown), true), "(小さいファイル)"},
      {"×", "..\\outside.txt", sameCrc, "--------", "(対象外の名前)"},
      {"", "◎:4個  ▲:1個  ×:2個"},
      {"", "→壊れているファイルがあります"},
      {"", "→存在しないファイルがあります"},
  };
  EXPECT_EQ(runs[0].rows, expected);
  EXPECT_EQ(runs[0].nRemaining, 0u) << "the listed sizes of missing files count as done";
}

TEST_F(CrcListEngineTest, SummaryRowsFollowTheCounts) {
  bftest::WriteFileBytes(Path("a.txt"), "123456789");
  // The lowercase checksum is accepted, as good.crc verifies as a match.
  WriteList("good.crc", {{"a.txt", "6f91", "9"}}, false);
  WriteList("gone.crc", {{"x.txt", "6F91", "9"}, {"y.txt", "6F91", "9"}}, false);
  // Holds only a header, dashes and a total, so no file is compared at all.
  bftest::WriteFileBytes(Path("empty.crc"), "Name  CRC   Bytes\r\n------------------\r\nTotal  0 Files  0 Bytes\r\n");
  const struct {
    const char* list;
    std::vector<std::string> summary;
  } cases[] = {
      {"good.crc", {"◎:1個  ▲:0個  ×:0個", "→全て一致しました"}},
      {"gone.crc", {"◎:0個  ▲:0個  ×:2個", "→存在しないファイルがあります", "→比較されませんでした"}},
      {"empty.crc", {"◎:0個  ▲:0個  ×:0個", "→比較されませんでした"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    g_log.runs.clear();
    g_log.nDeleted = 0;
    const auto runs = Run(true, {c.list});
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> summary;
    // Summary rows are the only ones with two cells and an empty first cell.
    for (const Row& row : runs[0].rows)
      if (row.size() == 2 && row[0].empty()) summary.push_back(row[1]);
    EXPECT_EQ(summary, c.summary);
  }
}

// A list computed in a folder of such a name, written in code page 932 as the
// dialog writes it, read back and verified: names whose second bytes read as
// '\\' alone are names of files in the list's folder, not paths.
TEST_F(CrcListEngineTest, NamesInCodePage932AreListedReadBackAndVerified) {
  const std::string folder = cp932names::FolderNames()[1] + "/";
  std::vector<CString> names;
  for (const std::string& name : cp932names::FileNames()) {
    bftest::WriteFileBytes(Path(folder + name), "bytes of " + name);
    names.emplace_back(name.c_str());
  }
  // Moves the request into the named folder so the computed names are relative to it.
  m_request.sources.strFolder = (bftest::WinPathOf(Path(folder)) + "\\").c_str();
  for (short mode : {1, 2}) {
    SCOPED_TRACE(mode);
    m_request.nKind = static_cast<CrcKind>(mode);
    g_log.runs.clear();
    g_log.nDeleted = 0;
    const auto computed = Run(false, names);
    ASSERT_EQ(computed.size(), 1u);
    std::vector<crclist::ListRow> rows;
    std::vector<Row> expected;
    for (const Row& row : computed[0].rows) {
      // Keeps only file rows: three cells, a checksum and a name that is not all dashes; the
      // separators are all dashes and the total line has one cell.
      if (row.size() != 3 || row[1].empty() || row[0].find_first_not_of('-') == std::string::npos) continue;
      rows.push_back({row[0], row[1], row[2]});
      expected.push_back({"◎", row[0], row[1], row[1], "(正しいファイル)"});
    }
    ASSERT_EQ(rows.size(), cp932names::FileNames().size());
    // Written into the same folder so the check resolves each listed name beside the list.
    WriteList(folder + "names.crc", rows, mode == 2);

    g_log.runs.clear();
    g_log.nDeleted = 0;
    const auto checked = Run(true, {"names.crc"});
    ASSERT_EQ(checked.size(), 1u);
    expected.push_back({"", "◎:" + std::to_string(rows.size()) + "個  ▲:0個  ×:0個"});
    expected.push_back({"", "→全て一致しました"});
    EXPECT_EQ(checked[0].rows, expected);
  }
}

TEST_F(CrcListEngineTest, EachListGetsItsOwnDialogOneAfterTheOther) {
  bftest::WriteFileBytes(Path("a.txt"), "123456789");
  WriteList("one.crc", {{"a.txt", "6F91", "9"}}, false);
  WriteList("two.crc", {{"a.txt", "CBF43926", "9"}}, true);
  // unreadable.crc is never written; captions number lists out of all three names, so index 2 is
  // skipped.
  const auto runs = Run(true, {"one.crc", "unreadable.crc", "two.crc"});
  ASSERT_EQ(runs.size(), 2u) << "a list that cannot be opened is passed over";
  EXPECT_EQ(runs[0].strCaption, "[1/3] CRCの照合が終了しました。");
  EXPECT_EQ(runs[1].strCaption, "[3/3] CRCの照合が終了しました。");
  EXPECT_EQ(runs[1].rows[0], (Row{"◎", "a.txt", "CBF43926", "CBF43926", "(正しいファイル)"}));
  // The engine waits for each dialog to end before creating the next, so the peak stays at one.
  EXPECT_EQ(g_log.nMostLive, 1) << "the second dialog shows only after the first has closed";
}

TEST_F(CrcListEngineTest, StopFromTheDialogEndsTheWholeOperation) {
  // Files of 300000 bytes each leave time for the stop to land before the second file's row.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) bftest::WriteFileBytes(Path(name), std::string(300000, 'z'));
  g_log.nAbortAfterRows = 2;  // the header row and the first file
  m_request.nKind = kCrc32;
  const auto runs = Run(false, {"a.txt", "b.txt", "c.txt"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].bClosedByUser) << "the engine ended the dialog";
  EXPECT_EQ(runs[0].rows.size(), 2u) << "the header and the first file; no further files, no total";
}

TEST_F(CrcListEngineTest, WithoutADialogNothingRuns) {
  bftest::WriteFileBytes(Path("a.txt"), "x");
  CCrcList engine;
  // A factory returning NULL must make both operations return 0 without showing anything.
  engine.m_pfnCreateDialog = [](int) -> CCrcListDialog* { return NULL; };
  CString names[] = {"a.txt"};
  SetNames(names, 1);
  EXPECT_EQ(engine.CalcList(m_request, m_context), 0);
  EXPECT_EQ(engine.CheckList(m_request, m_context), 0);
}

TEST_F(CrcListEngineTest, FileChecksumsMatchTheRoutinesAndCountDown) {
  const std::string data = std::string(100000, 'q') + "tail";
  bftest::WriteFileBytes(Path("f.bin"), data);
  CCrcList engine;
  // Crc16OfFile needs the engine's table built first.
  engine.MakeCrc16Table();
  const CString path = (bftest::WinPathOf(Path("f.bin"))).c_str();
  for (bool crc32 : {false, true}) {
    // Starting 10 above the file size shows the reading subtracts exactly the file's 100004 bytes.
    engine.m_nRemaining = data.size() + 10;
    // A new handle for each mode, since reading the file moves its position to the end.
    HANDLE h = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    if (crc32) {
      DWORD value = 0;
      EXPECT_TRUE(engine.Crc32OfFile(h, &value));
      EXPECT_EQ(value, Crc32Of(data));
    } else {
      WORD value = 0;
      EXPECT_TRUE(engine.Crc16OfFile(h, &value));
      EXPECT_EQ(value, Crc16Of(data));
    }
    ::CloseHandle(h);
    EXPECT_EQ(engine.m_nRemaining.load(), 10u);
  }
}

}  // namespace
