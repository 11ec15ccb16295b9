// The progress window: its own thread, the texts it shows, the once-a-second
// statistics, closing itself at a counter of 0, holding its thread around questions,
// and the stop button's question with its safe stop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "JobDispatch.h"
#include "JobTestSupport.h"
#include "OverwriteQuestion.h"
#include "ProgressDlg.h"
#include "TestSupport.h"
#include "resource.h"
#include "win/screen.h"
#include "win/user_hooks.h"

namespace {

const char kCaption[] = "[ZIP書庫 解凍] (1/1) test.zip を解凍中...";

std::string WindowText(HWND hWnd) {
  // The buffer starts empty, so a window with no title gives an empty string; GetWindowText copies
  // at most 511 characters plus the terminator.
  char text[512] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

// A window started as the engines start it, closed as they close it.
class ProgressDlgTest : public ::testing::Test {
protected:
  // Starts the window the way an operation does. The counter is set to the total first, since the
  // window reads it through the pointer passed to Start. WaitUntilVisible lets the tests read the
  // handle and texts at once. nCount defaults to 3, so the index reads (1/3).
  void StartWindow(ULONGLONG nTotal, short nKind = kProgressExtract, int nCount = 3) {
    m_remaining = nTotal;
    m_pDlg = new CProgressDlg(NULL);
    m_pDlg->Start(m_context, &m_remaining, nTotal, "a.txt", 1, nCount, kCaption, nKind);
    m_pDlg->WaitUntilVisible();
    m_hDlg = m_pDlg->GetSafeHwnd();
  }
  // Tests that close and free the window themselves set m_pDlg to NULL, so TearDown only closes
  // and deletes a window still held here.
  void TearDown() override {
    if (m_pDlg) {
      m_pDlg->CloseAndWait();
      delete m_pDlg;
    }
  }
  // Needed where a label follows the counter, which the window reads on its own thread, so the
  // text changes some time after the counter does.
  bool WaitForText(int nId, const std::string& text) {
    return bftest::WaitUntil([&] { return bftest::GetText(m_hDlg, nId) == text; });
  }

  CRunContext m_context;
  // Remaining amount the window reads; tests lower it to move the percentage and the remaining
  // time.
  ProgressCounter m_remaining{0};
  CProgressDlg* m_pDlg = NULL;
  HWND m_hDlg = NULL;
};

TEST_F(ProgressDlgTest, ShowsTheOperationOnItsOwnThread) {
  StartWindow(5000);
  ASSERT_TRUE(m_hDlg);
  EXPECT_TRUE(::IsWindowVisible(m_hDlg));
  // m_nRunning counts one live window thread, and the window is owned by a thread other than the
  // caller's.
  EXPECT_EQ(m_pDlg->m_nRunning, 1);
  EXPECT_NE(::GetWindowThreadProcessId(m_hDlg, NULL), ::GetCurrentThreadId());
  EXPECT_EQ(::GetParent(m_hDlg), (HWND)NULL) << "no owner";
  EXPECT_EQ(WindowText(m_hDlg), kCaption);
  // The index starts at (1/nCount) with nCount 3. The level label stays empty until SetFileText
  // gives one, and the percentage starts at 0%.
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(1/3)");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_KIND), "解凍");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_LEVEL), "");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_FILE), "a.txt");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_PERCENT), "0%");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_ABORT), "終了");

  // One call replaces three labels: the file name, the index (entry 2 of the count 3 given at
  // start) and the level text.
  m_pDlg->SetFileText("ﾃﾞｰﾀ\\b.txt", 2, "Deflate");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_FILE), "ﾃﾞｰﾀ\\b.txt");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(2/3)");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_LEVEL), "Deflate");
}

// A run that finds its entries as it goes has no count before its end: each
// entry's number stands alone until the run gives the count.
TEST_F(ProgressDlgTest, ACountNotYetKnownIsNotShown) {
  // kCountUnknown drops the count part of the index, leaving only the entry number.
  StartWindow(5000, kProgressExtract, CProgressDlg::kCountUnknown);
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(1)");
  m_pDlg->SetFileText("b.txt", 33, "");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(33)");
  // The count given here is checked with the next entry's number: 34 of 40.
  m_pDlg->SetCount(40);
  m_pDlg->SetFileText("c.txt", 34, "");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(34/40)");
}

TEST_F(ProgressDlgTest, KindNamesTheOperation) {
  const struct {
    short kind;
    const char* text;
  } cases[] = {{1, "追加"}, {2, "解凍"}, {3, "デコード"}, {4, "分割"}, {0, "方法"}, {5, "方法"}};
  for (const auto& c : cases) {
    StartWindow(100, c.kind);
    EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_KIND), c.text) << c.kind;
    // Closed, freed and cleared each round, so the next StartWindow starts afresh and TearDown
    // does not free the same window twice.
    m_pDlg->CloseAndWait();
    delete m_pDlg;
    m_pDlg = NULL;
  }
}

TEST_F(ProgressDlgTest, CountsDownASixtyFourBitCounterAndClosesItself) {
  // 6,000,000,000 is more than 4,294,967,295, so a counter cut to 32 bits would give wrong
  // percentages.
  const ULONGLONG nTotal = 6000000000ULL;  // above 32 bits
  StartWindow(nTotal);
  // Taking half of 6,000,000,000 leaves 3,000,000,000, which shows as 50%.
  m_remaining -= nTotal / 2;
  ASSERT_TRUE(WaitForText(IDC_PROGRESS_PERCENT, "50%"));
  ASSERT_TRUE(bftest::WaitUntil([&] { return bftest::GetText(m_hDlg, IDC_PROGRESS_REMAINING) != "00:00:00"; }))
      << "the remaining time follows the counter";
  // Waiting for a remaining time also waits out at least one tick of the statistics, so the
  // elapsed clock has left zero too.
  EXPECT_NE(bftest::GetText(m_hDlg, IDC_PROGRESS_ELAPSED), "00:00:00");

  // create_directories does nothing when the folder already exists, so each test makes it before
  // writing its picture.
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  const std::string png = std::string(TEST_OUTPUT_DIR) + "/progress-window.png";
  m_pDlg->SetFileText("ﾃﾞｰﾀ\\画像ﾌｧｲﾙ.bmp", 2, "Deflate");
  EXPECT_TRUE(bftest::WritePng(m_hDlg, png));

  m_remaining -= nTotal / 2;  // exactly 0, by the operation's own count
  // The window closes itself at 0 with no call from the test. Its thread pointer clears, the
  // window is gone and m_nRunning drops back to 0.
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_pDlg->m_pThread == NULL; }));
  EXPECT_FALSE(::IsWindow(m_hDlg));
  EXPECT_EQ(m_pDlg->m_nRunning, 0);
}

// A run of small files gets far within the clock's first second: the
// percentage follows the counter, not only the clock.
TEST_F(ProgressDlgTest, PercentFollowsTheCounterBetweenTicksOfTheClock) {
  // 20,000 entries over a total of 20,000.
  StartWindow(20000, kProgressAdd, 20000);
  // The clock held, so that only a look at the counter can show anything.
  bfwin::RunOnWindowThread(m_hDlg, [this] { return static_cast<LRESULT>(::KillTimer(m_hDlg, 10)); });
  m_pDlg->SetFileText("f16087.dat", 16087, "Deflate");
  // 4,000 of 20,000 left means 16,000 done, which is 80%.
  m_remaining = 4000;
  ASSERT_TRUE(WaitForText(IDC_PROGRESS_PERCENT, "80%"));
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_ELAPSED), "00:00:00") << "the clock was held";
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  EXPECT_TRUE(bftest::WritePng(m_hDlg, std::string(TEST_OUTPUT_DIR) + "/progress-window-80.png"));
}

// The widest texts the window shows in its labels fit them: clocks, the
// counter of a run of 99,999 files, a whole percent.
TEST_F(ProgressDlgTest, WidestTextsFitTheirLabels) {
  // Using 99999 both as the entry number and as the count gives the widest index, (99999/99999).
  StartWindow(100, kProgressExtract, 99999);
  m_pDlg->SetFileText("ﾃﾞｰﾀ\\画像ﾌｧｲﾙ.bmp", 99999, "Deflate");
  // The clocks are set straight to their widest values. 23:59:59 is the largest the clock shows,
  // since hours wrap at 24.
  bftest::SetText(m_hDlg, IDC_PROGRESS_ELAPSED, "23:59:59");
  bftest::SetText(m_hDlg, IDC_PROGRESS_REMAINING, "00:00:00");
  bftest::SetText(m_hDlg, IDC_PROGRESS_PERCENT, "100%");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_INDEX), "(99999/99999)");
  // An empty list means no static label cuts off its text.
  EXPECT_EQ(bftest::ClippedStaticTexts(m_hDlg), std::vector<std::string>{});
  // Four fifths done by the counter: the percentage and the bar say so.
  m_remaining = 20;
  // 20 left of 100 means 80 done. The labels are checked again with the bar moved.
  ASSERT_TRUE(WaitForText(IDC_PROGRESS_PERCENT, "80%"));
  EXPECT_EQ(bftest::ClippedStaticTexts(m_hDlg), std::vector<std::string>{});
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  EXPECT_TRUE(bftest::WritePng(m_hDlg, std::string(TEST_OUTPUT_DIR) + "/progress-window-widest.png"));
}

TEST(ProgressStatsTest, TicksShowElapsedRemainingAndPercent) {
  ProgressStats stats;
  // Total 1000, and the first tick sees 900 left: 100 moved in one second, so 900 / 100 = 9
  // seconds remain, and 100 of 1000 is 10%.
  stats.Reset(1000);
  ProgressStats::Tick t = stats.OnTick(900);
  EXPECT_EQ(t.strElapsed, "00:00:01");
  EXPECT_EQ(t.strRemaining, "00:00:09");  // 100 bytes a tick
  EXPECT_EQ(t.nPercent, 10);

  // The second tick finds the counter still at 900.
  t = stats.OnTick(900);
  EXPECT_EQ(t.strElapsed, "00:00:02");
  EXPECT_EQ(t.strRemaining, "") << "a counter that did not move keeps the remaining time shown";
  EXPECT_EQ(t.nPercent, -1) << "the percentage is shown again only when it changes";

  // 600 left: 400 has moved over two moving ticks, which is 200 a tick, so 600 / 200 = 3 seconds
  // remain; 400 of 1000 is 40%.
  t = stats.OnTick(600);
  EXPECT_EQ(t.strRemaining, "00:00:03") << "the average counts only the ticks that moved: 400 / 2";
  EXPECT_EQ(t.nPercent, 40);

  // At 0 left the percentage reaches 100.
  t = stats.OnTick(0);
  EXPECT_EQ(t.nPercent, 100);
}

TEST(ProgressStatsTest, BelowOneHundredBytesThePercentStaysZero) {
  ProgressStats stats;
  // With a total of 99 every tick gives -1, even at 0, so the percentage never changes from what
  // the window showed at start.
  stats.Reset(99);
  for (ULONGLONG nRemaining : {90ULL, 50ULL, 1ULL, 0ULL}) EXPECT_EQ(stats.OnTick(nRemaining).nPercent, -1);
}

TEST(ProgressStatsTest, PercentAboveOneHundredIsNeverShown) {
  ProgressStats stats;
  stats.Reset(1000);
  // 2000 left of a total of 1000 would be below 0%. The tick shows nothing and keeps the last
  // percentage at 0.
  EXPECT_EQ(stats.OnTick(2000).nPercent, -1) << "a counter above the total";
  EXPECT_EQ(stats.nLastPercent, 0);
}

TEST(ProgressStatsTest, ClockShowsSecondsAsATimeOfDay) {
  const struct {
    ULONGLONG seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {61, "00:01:01"}, {3600 + 120 + 3, "01:02:03"},
               {24 * 3600 - 1, "23:59:59"}, {25 * 3600, "01:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(ProgressStats::FormatClock(c.seconds), c.text) << c.seconds;

  ProgressStats stats;
  stats.Reset(1000);
  // One second short of 25 hours. The tick adds a second and reaches 90,000.
  stats.nElapsed = 25 * 3600 - 1;
  EXPECT_EQ(stats.OnTick(1000).strElapsed, "01:00:00") << "a run of 25 hours";
}

// ---------------------------------------------------------------------------
// Questions on the operation's thread.

TEST_F(ProgressDlgTest, ThreadIsHeldAroundAQuestionAndRunsAgainAfterIt) {
  StartWindow(1000);
  // Each call returns the hold count from before the call, so two holds give 0 and then 1.
  EXPECT_EQ(m_pDlg->Suspend(), 0);
  EXPECT_EQ(m_pDlg->Suspend(), 1);
  {
    bftest::Script script;
    script.AnswerMessageBox("", IDOK);
    // A question shown by the test thread while the window's thread is held; the script answers it
    // with OK.
    AfxMessageBox("ﾊﾟｽﾜｰﾄﾞを入力してください");
  }
  // The releases give 2, 1 and 0. Only the second release lets the thread run, and the third finds
  // nothing held.
  EXPECT_EQ(m_pDlg->Resume(), 2);
  EXPECT_EQ(m_pDlg->Resume(), 1) << "this call let the thread run again";
  EXPECT_EQ(m_pDlg->Resume(), 0) << "already running";
  // The window answers again after the release.
  m_pDlg->SetFileText("after.txt", 2, "");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_FILE), "after.txt");
}

TEST_F(ProgressDlgTest, SameNameQuestionHoldsTheWindowAndLetsItGoAgain) {
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("exists.txt"), "old");
  const CString strFolder = CString(bftest::WinPathOf(dir.Posix()).c_str()) + "\\";
  StartWindow(1000);
  bftest::Script script;
  // Any dialog the script has no answer for is cancelled, so the question cannot block the test;
  // the answer is only checked to lie between 2 and 6.
  script.CancelUnscriptedDialogs();
  // Given the progress window, the question holds its thread while it asks. Resume returning 0
  // afterwards shows that it let the thread go.
  const int nAnswer = ConfirmOverwrite(strFolder, "exists.txt", 0, 0, m_pDlg);
  EXPECT_TRUE(nAnswer >= 2 && nAnswer <= 6) << "the question was asked: " << nAnswer;
  EXPECT_EQ(m_pDlg->Resume(), 0);
  m_pDlg->SetFileText("next.txt", 2, "");
  EXPECT_EQ(bftest::GetText(m_hDlg, IDC_PROGRESS_FILE), "next.txt");
}

TEST_F(ProgressDlgTest, SameNameQuestionStandsBesideItsProgressWindow) {
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("readme.txt"), "old");
  const CString strFolder = CString(bftest::WinPathOf(dir.Posix()).c_str()) + "\\";
  StartWindow(1000);
  // The main window as a run finds it: over the middle of the screen, held
  // while the job runs.
  jobtest::StandInMainWindow mainWnd;
  // The screen rectangle, used both to cover the screen with the main window and to check that the
  // question lies within it.
  const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  ::MoveWindow(mainWnd.Handle(), screen.left, screen.top, screen.Width(), screen.Height(), TRUE);
  ::EnableWindow(mainWnd.Handle(), FALSE);
  CRect progress, question;
  std::string text;
  bftest::Script script;
  // Runs when the same-name dialog appears. It records the dialog's place and text, saves a
  // picture, then presses Skip, which ConfirmOverwrite returns as 4.
  script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [&](HWND hDlg) {
    ::GetWindowRect(hDlg, &question);
    text = bftest::GetText(hDlg, IDC_SAME_NAME);
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(bftest::WritePng(hDlg, std::string(TEST_OUTPUT_DIR) + "/same-name-question.png"));
    bftest::Click(hDlg, IDC_SKIP);
  });
  ::GetWindowRect(m_hDlg, &progress);
  EXPECT_EQ(ConfirmOverwrite(strFolder, "readme.txt", 0, 0, m_pDlg), 4);
  ASSERT_FALSE(question.IsRectEmpty());
  CRect both;
  // IntersectRect returns FALSE when the two rectangles do not overlap.
  EXPECT_FALSE(both.IntersectRect(&progress, &question)) << "the question covers its progress window";
  both.IntersectRect(&question, &screen);
  // The intersection with the screen equals the question only when the question lies wholly on the
  // screen.
  EXPECT_EQ(both, question) << "the question lies on the screen";
  // The label shows the file name after an arrow.
  EXPECT_EQ(text, "->readme.txt");
}

TEST_F(ProgressDlgTest, WindowWithoutAThreadHasNothingToHold) {
  // A window that was never started has no thread, so both calls return 0.
  CProgressDlg notStarted;
  EXPECT_EQ(notStarted.Suspend(), 0);
  EXPECT_EQ(notStarted.Resume(), 0);

  StartWindow(1000);
  // After CloseAndWait the thread is gone, and the calls return 0, as for a window never started.
  m_pDlg->CloseAndWait();
  EXPECT_EQ(m_pDlg->Suspend(), 0);
  EXPECT_EQ(m_pDlg->Resume(), 0);
}

// Nobody sees a window without a screen: none is made, nothing waits for one, and
// the operation's calls to it do nothing.
TEST_F(ProgressDlgTest, WithoutAScreenNoWindowIsMade) {
  // The flag is cleared right after Start, so a failing expectation below cannot leave later tests
  // without a screen.
  bfwin::SetNoScreen(true);
  StartWindow(1000);
  bfwin::SetNoScreen(false);
  // WaitUntilVisible returned even though no window was made, so m_hDlg is NULL and no thread
  // runs.
  EXPECT_EQ(m_hDlg, HWND(NULL));
  EXPECT_EQ(m_pDlg->m_pThread.load(), nullptr);
  EXPECT_EQ(m_pDlg->m_nRunning, 0);
  m_pDlg->SetFileText("b.txt", 2, "");
  EXPECT_EQ(m_pDlg->Suspend(), 0);
  EXPECT_EQ(m_pDlg->Resume(), 0);
  m_pDlg->CloseAndWait();
  // StartWindow set the counter to 1000; after CloseAndWait the test expects it at 0.
  EXPECT_EQ(m_remaining.load(), 0u);
}

// ---------------------------------------------------------------------------
// The stop button.

TEST_F(ProgressDlgTest, AnsweringNoLeavesTheOperationRunning) {
  StartWindow(1000);
  jobtest::StandInMainWindow mainWnd;
  ::SetForegroundWindow(mainWnd.Handle());
  bftest::Script script;
  script.AnswerMessageBox("", IDNO);
  bftest::Click(m_hDlg, IDC_PROGRESS_ABORT);
  const auto boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "強制終了します。よろしいですか？");
  // Only the button-set bits are compared, so icon or default-button flags on the box do not
  // matter.
  EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  // No leaves the context with no stop request, the window shown, the button enabled and the
  // thread running.
  EXPECT_FALSE(m_context.IsStopRequested());
  EXPECT_TRUE(::IsWindowVisible(m_hDlg));
  EXPECT_EQ(::GetForegroundWindow(), m_hDlg) << "the window comes back to the front";
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_hDlg, IDC_PROGRESS_ABORT)));
  EXPECT_NE(m_pDlg->m_pThread, nullptr);
}

// The window has no close box; the desktop's close (Alt+F4, a session that
// ends, the program's end signal) is the user wanting the program to end:
// the stop button's question, and No goes on as there.
TEST_F(ProgressDlgTest, TheDesktopsCloseAsksTheStopButtonsQuestion) {
  StartWindow(1000);
  bftest::Script script;
  script.AnswerMessageBox("", IDNO);
  ::PostMessage(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return script.MessageBoxes().size() == 1; })) << "nothing was asked";
  EXPECT_EQ(script.MessageBoxes()[0].text, "強制終了します。よろしいですか？");
  EXPECT_FALSE(m_context.IsStopRequested());
  EXPECT_TRUE(::IsWindowVisible(m_hDlg));
  EXPECT_NE(m_pDlg->m_pThread, nullptr);
}

// An operation that writes its output in blocks, as the writers and readers do,
// checking for a stop after each block.
struct StoppableWrite {
  // Run, LeaveTray and EndProgram are plain function pointers with no object, so whatever they
  // share with the test is kept in statics.
  static std::string s_posixPath;
  // Atomics, because the test's waits read these while the operation sets them.
  static std::atomic<CProgressDlg*> s_pProgress;
  static std::atomic<bool> s_bFileGoneWhenEnding;
  static std::atomic<int> s_nExitCode;
  static std::atomic<int> s_nEnds;

  static void Run(CArchiveJob& job) {
    // With 2^40 as the total and 2^20 taken per block, reaching 0 needs 1,048,576 blocks, each
    // followed by a nap, so the test has time to press the stop button while the loop runs.
    ProgressCounter remaining{1ULL << 40};
    CProgressDlg* pProgress = new CProgressDlg(NULL);
    // The window gets the job's context, which is where the loop below looks for the stop.
    pProgress->Start(job.m_context, &remaining, remaining.load(), "big.bin", 1, 1, "[ZIP書庫 作成] big.zip を作成中...",
                     kProgressAdd);
    pProgress->WaitUntilVisible();
    // Set only once the window is visible, so the test can take its handle from it.
    s_pProgress = pProgress;
    FILE* pOut = std::fopen(s_posixPath.c_str(), "wb");
    const std::string block(1024, 'x');
    const DWORD nStart = ::GetTickCount();
    // The loop ends at 0, on a stop, or after bftest::kDefaultWait milliseconds of writing.
    while (remaining != 0 && ::GetTickCount() - nStart < bftest::kDefaultWait) {
      // 1 KiB is written per block while the counter drops by 1 MiB; only the counter drives the
      // window.
      std::fwrite(block.data(), 1, block.size(), pOut);
      remaining -= 1 << 20;
      if (job.m_context.IsStopRequested()) {
        // The partial output is no archive: it goes.
        std::fclose(pOut);
        pOut = NULL;
        // The file is removed before the window closes and before EndProgram runs, and EndProgram
        // records whether the file is already gone.
        std::remove(s_posixPath.c_str());
        break;
      }
      ::Sleep(1);
    }
    // Closed here only when the loop ended without a stop.
    if (pOut) std::fclose(pOut);
    // The window is closed and waited for before it is freed.
    pProgress->CloseAndWait();
    s_pProgress = NULL;
    delete pProgress;
  }

  static void LeaveTray() {
    // Records whether the main window was already hidden when the tray was left.
    s_bMainHiddenWhenLeavingTray = !::IsWindowVisible(AfxGetApp()->m_pMainWnd->GetSafeHwnd());
    ++s_nTrayLeaves;
  }

  static void EndProgram(int nExitCode) {
    // Records whether the partial output was gone by the time the program's end was asked for, and
    // how many tray leaves came before it.
    s_bFileGoneWhenEnding = !std::filesystem::exists(s_posixPath);
    s_nExitCode = nExitCode;
    s_nTrayLeavesWhenEnding = s_nTrayLeaves.load();
    ++s_nEnds;
  }

  static std::atomic<bool> s_bMainHiddenWhenLeavingTray;
  static std::atomic<int> s_nTrayLeaves;
  static std::atomic<int> s_nTrayLeavesWhenEnding;
};
std::string StoppableWrite::s_posixPath;
std::atomic<CProgressDlg*> StoppableWrite::s_pProgress{NULL};
std::atomic<bool> StoppableWrite::s_bFileGoneWhenEnding{false};
std::atomic<int> StoppableWrite::s_nExitCode{0};
std::atomic<int> StoppableWrite::s_nEnds{0};
std::atomic<bool> StoppableWrite::s_bMainHiddenWhenLeavingTray{false};
std::atomic<int> StoppableWrite::s_nTrayLeaves{0};
std::atomic<int> StoppableWrite::s_nTrayLeavesWhenEnding{0};

TEST(ProgressStopTest, YesStopsTheOperationRemovesItsOutputAndThenEndsTheProgram) {
  // Runs once outside the task tray and once inside it; with the tray on, the tray must be left
  // before the end.
  for (BOOL bTaskTray : {FALSE, TRUE}) {
    SCOPED_TRACE(bTaskTray ? "in the task tray" : "not in the task tray");
    jobtest::StandInMainWindow mainWnd;
    bftest::TempDir dir;
    StoppableWrite::s_posixPath = dir.PosixPath("big.zip");
    StoppableWrite::s_nEnds = 0;
    StoppableWrite::s_nTrayLeaves = 0;
    StoppableWrite::s_bFileGoneWhenEnding = false;
    theApp.m_settings.m_bTaskTray = bTaskTray;
    // The previous end handler is kept, to be put back after the run.
    const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&StoppableWrite::EndProgram);
    CProgressDlg::SetLeaveTrayHandler(&StoppableWrite::LeaveTray);
    // Routes the zip writer job to StoppableWrite::Run.
    JobDispatch::SetTestLine(WriterJob(kFormatZip), &StoppableWrite::Run);
    CArchiveJob job;
    job.StartCompress(WriterJob(kFormatZip), CompressRequest());

    // The starter pumps while the user looks at the window and presses the stop button.
    ASSERT_TRUE(bftest::WaitUntil([] { return StoppableWrite::s_pProgress.load() != NULL; }));
    const HWND hDlg = StoppableWrite::s_pProgress.load()->GetSafeHwnd();
    // Waits for the output file, so the stop has a partial output to remove.
    ASSERT_TRUE(bftest::WaitUntil([] { return std::filesystem::exists(StoppableWrite::s_posixPath); }));
    {
      bftest::Script script;
      script.AnswerMessageBox("", IDYES);
      bftest::Click(hDlg, IDC_PROGRESS_ABORT);
      // Yes is the only question asked.
      EXPECT_EQ(script.MessageBoxes().size(), 1u);
    }
    const bool bEnded = jobtest::WaitForJob(job);
    // Handlers and settings are put back before the ASSERT below, so a job that does not end
    // cannot leave them in place for later tests.
    JobDispatch::SetTestLine(WriterJob(kFormatZip), NULL);
    CProgressDlg::SetLeaveTrayHandler(NULL);
    CProgressDlg::SetEndProgramHandler(pfnOld);
    theApp.m_settings.m_bTaskTray = FALSE;
    ASSERT_TRUE(bEnded);

    EXPECT_EQ(StoppableWrite::s_nEnds, 1) << "the program ends once the operation has returned";
    EXPECT_EQ(StoppableWrite::s_nExitCode, -1);
    EXPECT_TRUE(StoppableWrite::s_bFileGoneWhenEnding) << "no partial output is left behind";
    EXPECT_FALSE(::IsWindow(hDlg));
    EXPECT_FALSE(job.m_context.IsStopRequested()) << "a handler that returns lets the program go on";
    EXPECT_EQ(StoppableWrite::s_nTrayLeavesWhenEnding, bTaskTray ? 1 : 0) << "the tray is left before the end";
    if (bTaskTray) EXPECT_TRUE(StoppableWrite::s_bMainHiddenWhenLeavingTray);
    else EXPECT_TRUE(::IsWindowVisible(mainWnd.Handle()));
  }
}

}  // namespace
