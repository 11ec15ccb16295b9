// The job-command frame on the running main window: each family takes its steps
// in its own order, runs its jobs with the window disabled, in the tray and with
// the watchers paused, and whatever step ends a command early, the window comes
// back enabled and out of the tray with no watcher left paused.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "commands/JobCommandFrame.h"
#include "JobDispatch.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// The codes the families' jobs run under; the test's job line stands in for the
// reader, writer or engine of each.
const JobCode kTestCodes[] = {ExtractAllJob(kArchiveZip), ExtractSelectedJob(kArchiveZip), OpenInsideJob(kArchiveZip),
                              WriterJob(kFormatZip), kJobDivide, kJobCrcList, kJobCrcCheck};

// g_steps receives each step number the frame reports through the probe, in order. g_undone
// receives only the steps reported as undo.
std::vector<int> g_steps;
std::vector<int> g_undone;
// 0 makes no step fail, because every step number in the tables is 1 or more.
int g_failAt = 0;

// Installed as g_pfnJobStepProbe. An undo report always returns TRUE, and a forward step returns
// FALSE only when it equals g_failAt. With g_failAt 5, step 5 returns FALSE and every other step
// returns TRUE.
BOOL RecordStep(int nStep, BOOL bUndo) {
  (bUndo ? g_undone : g_steps).push_back(nStep);
  return bUndo || nStep != g_failAt;
}

// What the job saw of the window while it ran.
struct JobView {
  int index;
  bool windowEnabled;
  bool inTray;
  // Both pause fields are the depth PauseOf reads while the job runs, that is, the number of
  // suspensions already held at that moment.
  DWORD mainPause;
  DWORD rightPause;
};
// Set only inside Run's callback, so that TestJob can reach the window; it is null outside it.
CMainFilerDlg* g_pDlg = nullptr;
std::vector<JobView> g_jobs;
// The result folder each job index reports; none for an index not listed.
std::vector<std::string> g_results;
// The job whose user answers a same-name question with "cancel all"; -1 none.
int g_cancelAt = -1;

// Reads a watcher's pause depth and leaves it as it was. Suspend returns the count held before its
// own pause (0, then 1, when nested), and the Resume that follows takes back that one. A watcher
// paused once by the frame therefore reads 1.
DWORD PauseOf(CFolderWatcher& watcher) {
  const DWORD n = watcher.Suspend();
  watcher.Resume();
  return n;
}

// The job line for every code in kTestCodes. It records what the window looked like at that
// moment, then applies the result name and cancel answer the test set for this index.
void TestJob(CArchiveJob& job) {
  // An extraction in a loop names its archive by index; every other job has one.
  const int nIndex = IsExtractJob(job.m_nJobCode) ? job.m_extract.sources.nIndex : 0;
  g_jobs.push_back({nIndex, ::IsWindowEnabled(g_pDlg->m_hWnd) != FALSE, g_bInTray != 0,
                    PauseOf(Inside(*g_pDlg).m_panes.m_watcherMain), PauseOf(Inside(*g_pDlg).m_panes.m_watcherRight)});
  // An index past the end of g_results leaves m_strResultName as the job had it, which is how a
  // job that writes nothing gives no result.
  if (nIndex < static_cast<int>(g_results.size())) job.m_strResultName = g_results[nIndex].c_str();
  // Answering "cancel all" through the job's context is what ends an extraction batch in the
  // cancel test.
  if (nIndex == g_cancelAt) job.m_context.CancelAll = 1;
}

// Replaces the tray's notify-icon call, so that going to the tray touches no real notification
// area; it always reports success.
BOOL FakeNotifyIcon(DWORD, PNOTIFYICONDATA) { return TRUE; }

struct FamilyCase {
  const char* label;
  const JobFamily* family;
  JobCode code;
  bool dialog;                 // the command has an option dialog
  // The step list expected from one run with the names a.zip and b.zip. In the extract-all
  // families the run 19, 11, 12, 13 appears twice, once for each archive.
  std::vector<int> order;      // with two names
};

// The orders of the frame's table; the extract families take their selection
// where the extract commands first need it, and a loop runs once per archive.
const std::vector<FamilyCase>& Families() {
  // A function-local static, built on the first call and shared by every test in this file.
  static const std::vector<FamilyCase> cases = {
      {"extract here", &kJobFamilyExtractAll, ExtractAllJob(kArchiveZip), false,
       {1, 5, 6, 7, 2, 3, 8, 9, 10, 19, 11, 12, 13, 19, 11, 12, 13, 9, 14, 15, 16, 17, 18}},
      {"extract with options", &kJobFamilyExtractAllDialog, ExtractAllJob(kArchiveZip), true,
       {1, 7, 2, 3, 4, 5, 6, 8, 9, 10, 19, 11, 12, 13, 19, 11, 12, 13, 9, 14, 15, 16, 18, 17}},
      {"extract entries here", &kJobFamilyExtractSelected, ExtractSelectedJob(kArchiveZip), false,
       {1, 5, 7, 6, 2, 3, 8, 19, 9, 10, 11, 12, 18, 9, 14, 13, 16, 17}},
      {"extract entries with options", &kJobFamilyExtractSelectedDialog, ExtractSelectedJob(kArchiveZip), true,
       {1, 7, 2, 3, 4, 8, 5, 6, 19, 9, 10, 11, 12, 18, 13, 16, 14, 17}},
      {"open an entry", &kJobFamilyOpenEntry, OpenInsideJob(kArchiveZip), false,
       {1, 5, 2, 3, 8, 19, 10, 11, 12, 18, 14, 17}},
      {"compress files with options", &kJobFamilyFileCompress, WriterJob(kFormatZip), true,
       {1, 2, 3, 4, 5, 20, 6, 13, 8, 9, 10, 11, 12, 18, 17, 14, 15}},
      {"compress files here", &kJobFamilyFileCompress, WriterJob(kFormatZip), false,
       {1, 2, 3, 5, 20, 6, 13, 8, 9, 10, 11, 12, 18, 17, 14, 15}},
      {"compress a folder", &kJobFamilyFolderCompress, WriterJob(kFormatZip), true,
       {1, 3, 2, 4, 5, 6, 13, 8, 9, 10, 11, 12, 18, 14, 15, 17}},
      {"compress the pane's items", &kJobFamilyPaneCompress, WriterJob(kFormatZip), true,
       {1, 3, 2, 4, 5, 20, 6, 13, 8, 9, 10, 11, 12, 18, 14, 15, 17}},
      {"divide with options", &kJobFamilyDivideDialog, kJobDivide, true,
       {1, 2, 3, 4, 8, 5, 6, 13, 10, 11, 12, 15, 18, 14, 17}},
      {"split here", &kJobFamilyDivide, kJobDivide, false, {1, 5, 6, 2, 3, 8, 13, 10, 11, 12, 15, 18, 14, 17}},
      {"CRC list", &kJobFamilyCrcList, kJobCrcList, false, {1, 2, 3, 8, 10, 11, 12, 18, 14, 17}},
      {"CRC verify", &kJobFamilyCrcVerify, kJobCrcCheck, false, {1, 2, 3, 8, 10, 11, 12, 14, 17, 18}},
  };
  return cases;
}

bool HasStep(const FamilyCase& c, int nStep) {
  for (int s : c.order)
    if (s == nStep) return true;
  return false;
}

class JobCommandFrameTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The tray setting is on so that the frame's tray steps take effect. Every message box is
    // answered OK and unscripted dialogs are cancelled, so no step waits on a user.
    theApp.m_settings.m_bTaskTray = TRUE;
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    m_script.CancelUnscriptedDialogs();
    // Sends every job the families run to TestJob instead of a reader, writer or engine. TearDown
    // clears these lines and the probe again.
    for (JobCode nCode : kTestCodes) JobDispatch::SetTestLine(nCode, &TestJob);
    g_pfnJobStepProbe = &RecordStep;
    g_bInTray = 0;
  }
  void TearDown() override {
    g_pfnJobStepProbe = NULL;
    for (JobCode nCode : kTestCodes) JobDispatch::SetTestLine(nCode, NULL);
    theApp.m_settings.m_bTaskTray = FALSE;
    g_bInTray = 0;
    MainWindowTest::TearDown();
  }

  // g_pDlg and the fake notify icon are set before the test body runs, and g_pDlg is cleared after
  // it, so TestJob never sees a window that has closed.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
      g_pDlg = &dlg;
      Inside(dlg).m_tray.m_pfnNotifyIcon = &FakeNotifyIcon;
      shown(dlg, hwnd);
      g_pDlg = nullptr;
    });
  }

  // One command of the family with two names, every hook agreeing.
  int RunFamily(CMainFilerDlg& dlg, const FamilyCase& c, int nFailAt) {
    // All per-run records are reset here, so each call's checks see only this command.
    g_steps.clear();
    g_undone.clear();
    g_jobs.clear();
    g_failAt = nFailAt;
    JobCommand cmd(*c.family);
    // select always yields the same two names, which is why the extract-all loops run twice.
    cmd.select = [](CStringArray& names) {
      names.Add("a.zip");
      names.Add("b.zip");
      return TRUE;
    };
    // Only families with an option dialog get one, and it always answers OK.
    if (c.dialog) cmd.optionDialog = [] { return static_cast<INT_PTR>(IDOK); };
    const CString strOut = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    cmd.destination = [strOut] { return strOut; };
    cmd.checkOutputName = [] { return TRUE; };
    const JobCode nCode = c.code;
    // Every index maps to the same code, so no archive is left out of the batch.
    cmd.jobCode = [nCode](int) { return nCode; };
    cmd.nJobCode = nCode;
    // The tests expect 0 when the command runs to its end and -1 when a step ends it early.
    return dlg.RunJobCommand(cmd);
  }
};

TEST_F(JobCommandFrameTest, EachFamilyTakesItsStepsInItsOrderAndLeavesTheWindowAsItWas) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const FamilyCase& c : Families()) {
      SCOPED_TRACE(c.label);
      // Both flags are set to 1 before each run. A family with the clear-flags step shows 0
      // afterwards, and one without it still shows 1.
      Inside(dlg).m_job.m_context.OverwriteAll = 1;
      Inside(dlg).m_job.m_context.SkipAll = 1;
      Inside(dlg).m_job.m_context.CancelAll = 0;
      EXPECT_EQ(RunFamily(dlg, c, 0), 0);
      EXPECT_EQ(g_steps, c.order);
      EXPECT_TRUE(g_undone.empty()) << "a command run to its end has nothing to undo";
      // Only the two extract-all families loop over archives, so their two names give two jobs
      // with indexes 0 and 1. Every other family runs one job, with index 0.
      const bool bLoop = c.family == &kJobFamilyExtractAll || c.family == &kJobFamilyExtractAllDialog;
      const size_t nJobs = bLoop ? 2u : 1u;
      ASSERT_EQ(g_jobs.size(), nJobs);
      for (size_t i = 0; i < g_jobs.size(); ++i) {
        EXPECT_EQ(g_jobs[i].index, nJobs == 2 ? static_cast<int>(i) : 0);
        EXPECT_FALSE(g_jobs[i].windowEnabled) << "no second command while a job runs";
        EXPECT_TRUE(g_jobs[i].inTray);
        // 1 is the frame's own pause; the watcher is not paused before the run.
        EXPECT_EQ(g_jobs[i].mainPause, 1u) << "the main watcher is paused once";
      }
      EXPECT_TRUE(::IsWindowEnabled(hwnd));
      EXPECT_EQ(g_bInTray, 0);
      EXPECT_TRUE(::IsWindowVisible(hwnd));
      // After the command the main watcher is back to no pause at all.
      EXPECT_EQ(PauseOf(Inside(dlg).m_panes.m_watcherMain), 0u);
      // Divide, CRC and the open commands leave the question flags alone.
      const short nExpectedFlag = HasStep(c, kStepClearFlags) ? 0 : 1;
      EXPECT_EQ(Inside(dlg).m_job.m_context.OverwriteAll, nExpectedFlag);
      EXPECT_EQ(Inside(dlg).m_job.m_context.SkipAll, nExpectedFlag);
    }
  });
}

TEST_F(JobCommandFrameTest, EveryWayOutUndoesWhatTheCommandHadDoneAndNothingMore) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const FamilyCase& c : Families()) {
      // The steps made to fail in turn; a step missing from a family's order is skipped for that
      // family.
      for (int nFail : {1, 2, 4, 5, 6, 20}) {
        if (!HasStep(c, nFail)) continue;
        SCOPED_TRACE(std::string(c.label) + ", failing step " + std::to_string(nFail));
        EXPECT_EQ(RunFamily(dlg, c, nFail), -1);
        ASSERT_FALSE(g_steps.empty());
        EXPECT_EQ(g_steps.back(), nFail) << "nothing after the step that failed";
        std::vector<int> expected;
        // The steps taken before the failing one; the failing step itself is left out.
        const std::vector<int> before(g_steps.begin(), g_steps.end() - 1);
        auto took = [&](int s) { return std::find(before.begin(), before.end(), s) != before.end(); };
        // The expected undo list is built in a fixed order: enable the window, restore from the
        // tray, resume the watchers. Each one is included only if its forward step was among those
        // taken.
        if (took(kStepDisableWindow)) expected.push_back(kStepEnableWindow);
        if (took(kStepTray)) expected.push_back(kStepRestoreTray);
        if (took(kStepSuspendWatchers)) expected.push_back(kStepResumeWatchers);
        EXPECT_EQ(g_undone, expected);
        // The test expects no job to have started whichever of these steps failed.
        EXPECT_TRUE(g_jobs.empty());
        EXPECT_TRUE(::IsWindowEnabled(hwnd));
        EXPECT_EQ(g_bInTray, 0);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        EXPECT_EQ(PauseOf(Inside(dlg).m_panes.m_watcherMain), 0u);
      }
    }
  });
}

TEST_F(JobCommandFrameTest, TheRightPaneWatcherPausesOnlyForTheFamiliesThatSaySoInTwoPanes) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    // Two panes are needed for the right watcher to take part; the second toggle at the end goes
    // back to one pane.
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    for (const FamilyCase& c : Families()) {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(RunFamily(dlg, c, 0), 0);
      ASSERT_FALSE(g_jobs.empty());
      // Only families flagged kFamilyBothWatchers pause the right watcher; the rest must leave it
      // at 0 while the job runs.
      const bool bBoth = (c.family->nFlags & kFamilyBothWatchers) != 0;
      EXPECT_EQ(g_jobs[0].rightPause, bBoth ? 1u : 0u);
      EXPECT_EQ(g_jobs[0].mainPause, 1u);
      // Whichever family ran, the right watcher is unpaused afterwards.
      EXPECT_EQ(PauseOf(Inside(dlg).m_panes.m_watcherRight), 0u);
    }
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

// The window comes back from the tray the command sent it to even when the
// setting went off meanwhile (an options dialog may write it).
TEST_F(JobCommandFrameTest, TheWindowComesBackFromTheTrayEvenWhenTheSettingWentOff) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // Cancel must give -1 and OK must give 0. In both cases the window has to come back from the
    // tray.
    for (INT_PTR answer : {IDCANCEL, IDOK}) {
      SCOPED_TRACE(answer);
      theApp.m_settings.m_bTaskTray = TRUE;
      g_steps.clear();
      g_failAt = 0;
      JobCommand cmd(kJobFamilyFileCompress);
      cmd.names.Add("a.txt");
      cmd.optionDialog = [answer] {
        // The window is already in the tray when this family's option dialog opens, so its tray
        // step comes before the dialog.
        EXPECT_EQ(g_bInTray, 1);
        theApp.m_settings.m_bTaskTray = FALSE;
        return answer;
      };
      cmd.destination = [] { return CString(theApp.m_settings.m_strSettingSelectedFolder); };
      cmd.nJobCode = WriterJob(kFormatZip);
      EXPECT_EQ(dlg.RunJobCommand(cmd), answer == IDOK ? 0 : -1);
      EXPECT_EQ(g_bInTray, 0);
      EXPECT_TRUE(::IsWindowVisible(hwnd));
    }
  });
}

// A pause someone else holds stays: the frame resumes once for each pause it made.
TEST_F(JobCommandFrameTest, APauseHeldElsewhereOutlivesTheCommand) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    // A pause held from outside the frame, released by the test itself at the end.
    Inside(dlg).m_panes.m_watcherMain.Suspend();
    EXPECT_EQ(RunFamily(dlg, Families()[0], 0), 0);
    // 2 is the outside pause plus the frame's own.
    EXPECT_EQ(g_jobs[0].mainPause, 2u);
    // Only the frame's pause is taken back, so one remains.
    EXPECT_EQ(PauseOf(Inside(dlg).m_panes.m_watcherMain), 1u);
    Inside(dlg).m_panes.m_watcherMain.Resume();
  });
}

// An archive that is not one is left out of the batch; an archive whose reader
// wrote nothing gives no result, not the one before it.
TEST_F(JobCommandFrameTest, ArchivesLeftOutOrWritingNothingGiveNoResult) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    g_steps.clear();
    g_jobs.clear();
    g_failAt = 0;
    // Only index 0 has a result name; index 2 falls past the end of the list.
    g_results = {"C:\\out\\first\\"};
    JobCommand cmd(kJobFamilyExtractAll);
    for (const char* name : {"a.zip", "not-an-archive", "c.zip"}) cmd.names.Add(name);
    cmd.destination = [] { return CString(theApp.m_settings.m_strSettingSelectedFolder); };
    // Index 1 gets kJobNone, so not-an-archive is left out and no job runs for it.
    cmd.jobCode = [&](int nJob) { return nJob == 1 ? kJobNone : ExtractAllJob(kArchiveZip); };
    EXPECT_EQ(dlg.RunJobCommand(cmd), 0);
    g_results.clear();
    ASSERT_EQ(g_jobs.size(), 2u);
    EXPECT_EQ(g_jobs[0].index, 0);
    // The third archive keeps its own index 2; the skipped index is not reused.
    EXPECT_EQ(g_jobs[1].index, 2);
    // c.zip wrote no result name, so it adds nothing and does not repeat a.zip's folder.
    ASSERT_EQ(cmd.results.GetSize(), 1);
    EXPECT_EQ(std::string(cmd.results[0]), "C:\\out\\first\\");
    // The loop of the skipped archive stops at its format code.
    const std::vector<int> loop(g_steps.begin() + 9, g_steps.end() - 6);
    EXPECT_EQ(loop, (std::vector<int>{19, 11, 12, 13, 19, 19, 11, 12, 13}));
  });
}

// A cancelled same-name question ends the batch before the next archive; the
// steps after the loop still run.
TEST_F(JobCommandFrameTest, CancelAllStopsTheBatchBeforeTheNextArchive) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    g_steps.clear();
    g_jobs.clear();
    g_failAt = 0;
    JobCommand cmd(kJobFamilyExtractAll);
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) cmd.names.Add(name);
    cmd.destination = [] { return CString(theApp.m_settings.m_strSettingSelectedFolder); };
    cmd.jobCode = [](int) { return ExtractAllJob(kArchiveZip); };
    // The job at index 1 answers "cancel all", so jobs 0 and 1 run and c.zip never starts.
    g_cancelAt = 1;
    EXPECT_EQ(dlg.RunJobCommand(cmd), 0);
    g_cancelAt = -1;
    EXPECT_EQ(g_jobs.size(), 2u);
    // The last six steps are the ones after the loop, and they still run after the cancel.
    EXPECT_EQ(std::vector<int>(g_steps.end() - 6, g_steps.end()), (std::vector<int>{9, 14, 15, 16, 17, 18}));
    // The cancel answer is cleared by the time the command returns.
    EXPECT_EQ(Inside(dlg).m_job.m_context.CancelAll, 0);
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
  });
}

TEST_F(JobCommandFrameTest, AFolderGoneEndsTheCommandAndLeavesTheMaximisedViewForTheFamiliesThatSaySo) {
  // "gone" exists, but "gone/deeper" is never created.
  fs::create_directories(m_dir.PosixPath("gone"));
  Run([&](CMainFilerDlg& dlg, HWND) {
    for (const FamilyCase& c : {Families()[0], Families()[2]}) {
      SCOPED_TRACE(c.label);
      Inside(dlg).m_strCurFolder = (bftest::WinPathOf(m_dir.PosixPath("start")) + "\\").c_str();
      Inside(dlg).m_panes.RefreshFiler();
      if (!Inside(dlg).m_bViewZoomed) dlg.SendMessage(WM_ZOOM_VIEW);
      ASSERT_TRUE(Inside(dlg).m_bViewZoomed);
      Inside(dlg).m_strCurFolder = (bftest::WinPathOf(m_dir.PosixPath("gone/deeper")) + "\\").c_str();
      // A current folder that no longer exists ends the command at step 1.
      EXPECT_EQ(RunFamily(dlg, c, 0), -1);
      EXPECT_EQ(g_steps, std::vector<int>{1});
      // Families flagged kFamilyZoomFirst leave the maximised view; the others keep it.
      EXPECT_EQ(Inside(dlg).m_bViewZoomed != 0, (c.family->nFlags & kFamilyZoomFirst) == 0);
      // The window moves off the missing folder rather than staying on it.
      EXPECT_NE(std::string(Inside(dlg).m_strCurFolder), bftest::WinPathOf(m_dir.PosixPath("gone/deeper")) + "\\");
    }
    // Leaves the view unzoomed for whatever runs next in this window.
    if (Inside(dlg).m_bViewZoomed) dlg.SendMessage(WM_ZOOM_VIEW);
  });
}

}  // namespace

namespace {

// Names come back in list order, so a name's position in the vector is the index SetSel takes.
std::vector<std::string> PaneItems(CPaneListBox& pane) {
  std::vector<std::string> items;
  for (int i = 0; i < pane.GetCount(); ++i) {
    CString name;
    pane.GetItemName(i, name);
    items.emplace_back(name);
  }
  return items;
}

TEST_F(JobCommandFrameTest, PaneSelectionLeavesOutTheParentAndFoldersWhenAskedAndSaysWhenNothingIsLeft) {
  bftest::WriteFileBytes(m_dir.PosixPath("p/a.txt"), "a");
  bftest::WriteFileBytes(m_dir.PosixPath("p/b.txt"), "b");
  fs::create_directories(m_dir.PosixPath("p/sub"));
  const struct {
    std::vector<std::string> selected;
    short filesOnly;
    // An empty names list means the test expects the message box and a result of -1.
    std::vector<std::string> names;  // empty: the message, -1
  } cases[] = {
      {{".."}, 0, {}},
      {{"sub"}, 1, {}},
      {{"..", "sub"}, 1, {}},
      {{"..", "sub", "b.txt"}, 0, {"sub", "b.txt"}},
      {{"..", "sub", "b.txt", "a.txt"}, 1, {"a.txt", "b.txt"}},
  };
  // The probe is off; this test calls the pane helpers directly and records no steps.
  g_pfnJobStepProbe = NULL;
  Run([&](CMainFilerDlg& dlg, HWND) {
    Inside(dlg).m_strCurFolder = (bftest::WinPathOf(m_dir.PosixPath("p")) + "\\").c_str();
    Inside(dlg).m_panes.RefreshFiler();
    dlg.SendMessage(WM_TOGGLE_PANES);
    ASSERT_EQ(dlg.FilerMode(), kTwoPanes);
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    const std::vector<std::string> items = PaneItems(pane);
    // A missing name gives items.size(), one past the last index.
    auto indexOf = [&](const std::string& name) {
      return static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
    };
    pane.SetSel(-1, FALSE);
    const size_t nBoxes = m_script.MessageBoxes().size();
    // An empty selection counts 0. With the warning on, it shows exactly one message box; with it
    // off (the next check), none.
    EXPECT_EQ(Inside(dlg).m_panes.GetPaneSelCount(TRUE), 0);
    ASSERT_EQ(m_script.MessageBoxes().size(), nBoxes + 1);
    EXPECT_EQ(m_script.MessageBoxes().back().text, "ファイルを選択してください。");
    EXPECT_EQ(Inside(dlg).m_panes.GetPaneSelCount(FALSE), 0);
    EXPECT_EQ(m_script.MessageBoxes().size(), nBoxes + 1) << "no message without the warning";
    EXPECT_TRUE(Inside(dlg).m_panes.IsPaneItemFolder(indexOf("sub")));
    EXPECT_FALSE(Inside(dlg).m_panes.IsPaneItemFolder(indexOf("a.txt")));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.selected.size());
      pane.SetSel(-1, FALSE);
      for (const std::string& name : c.selected) pane.SetSel(indexOf(name), TRUE);
      int nCount = Inside(dlg).m_panes.GetPaneSelCount(TRUE);
      // The count includes ".." and folders; leaving them out is GetPaneSelNames' job.
      ASSERT_EQ(nCount, static_cast<int>(c.selected.size()));
      // Both arrays are sized to the count, which is passed as the capacity.
      std::vector<CString> names(static_cast<size_t>(nCount));
      std::vector<int> indexes(static_cast<size_t>(nCount));
      const size_t nBefore = m_script.MessageBoxes().size();
      const int nResult = Inside(dlg).m_panes.GetPaneSelNames(names.data(), indexes.data(), nCount, c.filesOnly);
      std::vector<std::string> got;
      for (int i = 0; i < nCount; ++i) got.emplace_back(names[static_cast<size_t>(i)]);
      std::vector<std::string> expected = c.names;
      // Both lists are sorted, because only the set of names is under test, not their order.
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(got, expected);
      EXPECT_EQ(nResult, c.names.empty() ? -1 : 0);
      EXPECT_EQ(m_script.MessageBoxes().size(), nBefore + (c.names.empty() ? 1 : 0));
      CStringArray taken;
      // TakePaneSelection reports nonzero exactly when names remain and fills taken with them.
      EXPECT_EQ(Inside(dlg).m_panes.TakePaneSelection(taken, c.filesOnly) != FALSE, !c.names.empty());
      EXPECT_EQ(taken.GetSize(), static_cast<int>(c.names.size()));
    }
    dlg.SendMessage(WM_TOGGLE_PANES);
  });
}

// The walks into growable arrays take a tree that grew after it was counted whole.
TEST_F(JobCommandFrameTest, GrowableWalksTakeWhatTheTreeHoldsWhenWalked) {
  // Before the count, the tree holds one.txt and an empty folder.
  bftest::WriteFileBytes(m_dir.PosixPath("t/one.txt"), "1");
  fs::create_directories(m_dir.PosixPath("t/empty"));
  CMainFilerDlg dlg;
  Inside(dlg).m_strCurFolder = (bftest::WinPathOf(m_dir.PosixPath("t")) + "\\").c_str();
  // Counted before the tree grows; the test expects 2 here.
  const int nCounted = Inside(dlg).m_panes.CountTreeEntries(Inside(dlg).m_strCurFolder);
  bftest::WriteFileBytes(m_dir.PosixPath("t/two.txt"), "2");
  bftest::WriteFileBytes(m_dir.PosixPath("t/empty/now.txt"), "3");
  CStringArray tree, flat;
  // The walk takes the tree as it is now, with the two files added after the count. The expected
  // list holds the files only, with paths relative to the root.
  Inside(dlg).m_panes.CollectTreeEntries(Inside(dlg).m_strCurFolder, tree);
  // The flat walk is expected to find 2 files, the ones at the top level.
  Inside(dlg).m_panes.CollectFolderFiles(Inside(dlg).m_strCurFolder, flat);
  std::vector<std::string> names;
  for (int i = 0; i < tree.GetSize(); ++i) names.emplace_back(tree[i]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(nCounted, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"empty/now.txt", "one.txt", "two.txt"}));
  EXPECT_EQ(flat.GetSize(), 2);
}

}  // namespace
