// The join's progress window: its texts, its clock, and its stop button,
// which stops the join cleanly before the program ends.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "JoinProgressDlg.h"
#include "JoinTestSupport.h"

namespace {

// Each test shares m_remaining with the window it starts; the window closes itself once the
// counter reaches zero.
class JoinProgressTest : public ::testing::Test {
protected:
  void StartWindow(ULONGLONG nTotal) {
    m_remaining = nTotal;
    // Start takes the counter by address, so later writes to m_remaining drive the window. The
    // handle is taken only after the window is visible.
    m_pDlg = new CJoinProgressDlg;
    m_pDlg->Start(&m_remaining, nTotal, "data.bin", 0, 3, "[結合] data.bin を作成中...");
    m_pDlg->WaitUntilVisible();
    m_hDlg = m_pDlg->GetSafeHwnd();
  }
  void TearDown() override {
    if (m_pDlg) {
      m_pDlg->WaitUntilClosed();
      delete m_pDlg;
    }
    // The stop request is class-wide, so it is cleared here to keep it from carrying into the next
    // test.
    CJoinProgressDlg::ClearStopRequest();
  }

  std::atomic<ULONGLONG> m_remaining{0};
  CJoinProgressDlg* m_pDlg = NULL;
  HWND m_hDlg = NULL;
};

TEST_F(JoinProgressTest, ShowsTheJoinAndEachPiece) {
  StartWindow(3000);
  ASSERT_TRUE(m_hDlg);
  char caption[128] = "";
  ::GetWindowText(m_hDlg, caption, sizeof caption);
  EXPECT_STREQ(caption, "[結合] data.bin を作成中...");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1270), "結合");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1271), "");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1040), "(0/3)");
  // Piece 2 of 3 sets the name, counter and size texts in one call.
  m_pDlg->SetFileText("data.001", 2, "1,000 Byte");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1030), "data.001");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1040), "(2/3)");
  EXPECT_EQ(bftest::GetText(m_hDlg, 1271), "1,000 Byte");
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  EXPECT_TRUE(bftest::WritePng(m_hDlg, TEST_OUTPUT_DIR "/divide-progress.png"));
  // Dropping the count to zero lets the window close itself; its thread pointer going null shows
  // that it has.
  m_remaining = 0;
  EXPECT_TRUE(bftest::WaitUntil([&] { return m_pDlg->m_pThread.load() == NULL; })) << "closes itself at 0";
}

// The stop button asks; so does the desktop's close (Alt+F4, a session that
// ends), the window having no close box of its own.
TEST_F(JoinProgressTest, StopAsksAndOnlyYesStops) {
  const struct {
    const char* name;
    UINT msg;
    WPARAM wParam;
  } ways[] = {{"the stop button", WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED)},
              {"the desktop's close", WM_SYSCOMMAND, SC_CLOSE}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way gets a fresh window.
    StartWindow(3000);
    {
      bftest::Script script;
      // No is answered first: the box appears but nothing is stopped.
      script.AnswerMessageBox("", IDNO);
      ::SendMessage(m_hDlg, way.msg, way.wParam, 0);
      ASSERT_EQ(script.MessageBoxes().size(), 1u);
      EXPECT_EQ(script.MessageBoxes()[0].text, "強制終了します。よろしいですか？");
    }
    EXPECT_FALSE(CJoinProgressDlg::IsStopRequested());
    {
      bftest::Script script;
      script.AnswerMessageBox("", IDYES);
      ::SendMessage(m_hDlg, way.msg, way.wParam, 0);
    }
    EXPECT_TRUE(CJoinProgressDlg::IsStopRequested());
    // After Yes, the stop button is disabled and a further close asks nothing.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_hDlg, 1008)));
    {
      bftest::Script script;
      ::SendMessage(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_TRUE(script.MessageBoxes().empty()) << "asked again after the stop";
    }
    // Closed and deleted here with the pointer nulled, so TearDown does not delete it again.
    m_remaining = 0;
    m_pDlg->WaitUntilClosed();
    delete m_pDlg;
    m_pDlg = NULL;
    CJoinProgressDlg::ClearStopRequest();
  }
}

TEST_F(JoinProgressTest, AStoppedJoinLeavesNothingAndEndsTheProgram) {
  // The stop is set before the join runs and is still set when the main dialog joins.
  StartWindow(3000);
  {
    bftest::Script script;
    script.AnswerMessageBox("", IDYES);
    ::SendMessage(m_hDlg, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
  }
  ASSERT_TRUE(CJoinProgressDlg::IsStopRequested());
  bftest::TempDir dir;
  jointest::MakeDivided(dir, "data.bin", "data", jointest::PatternBytes(2500), 1000);
  const auto before = jointest::FolderNames(dir.Posix());
  const jointest::DialogRun run = jointest::RunMainDialog(dir.PosixPath("data.exe"), IDOK);
  EXPECT_TRUE(run.boxes.empty());
  // The join ends the program with -1, shows no box and writes nothing into the folder.
  EXPECT_EQ(run.exitCodes, std::vector<int>{-1});
  EXPECT_EQ(jointest::FolderNames(dir.Posix()), before);
}

TEST(JoinProgressStatsTest, TicksShowTimeAndPercentAndCountWhatIsPastTheTotalAsDone) {
  ProgressStats clock;
  // Total of 1000 bytes; each tick passes the bytes still remaining.
  clock.Reset(1000, ProgressStats::kOverrunIsDone);
  // The first tick has nothing done yet: one second elapsed, no estimate, and percent -1.
  ProgressStats::Tick tick = clock.OnTick(1000);
  EXPECT_EQ(std::string(tick.strElapsed), "00:00:01");
  EXPECT_TRUE(tick.strRemaining.IsEmpty());
  EXPECT_EQ(tick.nPercent, -1);
  tick = clock.OnTick(750);
  EXPECT_EQ(std::string(tick.strRemaining), "00:00:03");
  // 250 of 1000 bytes done gives 25 percent.
  EXPECT_EQ(tick.nPercent, 25);
  // Pieces longer than the stored size take the counter past zero: it wraps.
  tick = clock.OnTick(static_cast<ULONGLONG>(-5));
  // A wrapped counter counts as done: 100 percent and nothing left.
  EXPECT_EQ(tick.nPercent, 100);
  EXPECT_EQ(std::string(tick.strRemaining), "00:00:00");
  // Below 100 bytes one percent is nothing: no division by it.
  clock.Reset(50, ProgressStats::kOverrunIsDone);
  EXPECT_EQ(clock.OnTick(10).nPercent, 100);
}

}  // namespace
