// The job's worker thread and the caller's wait: jobs that run nothing end at once,
// the worker's blocking sends and message boxes are handled while the starter pumps,
// and the job flags and the result folder carry across the jobs of one batch.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "JobStart.h"
#include "AppSettings.h"
#include "FakeHandlers.h"
#include "JobDispatch.h"
#include "JobTestSupport.h"
#include "win/screen.h"

using jobtest::g_log;
using jobtest::WaitForJob;

namespace {

// Codes given to the stand-in lines below; each test takes its lines away again.
class TestLines {
public:
  ~TestLines() {
    for (JobCode nCode : m_codes) JobDispatch::SetTestLine(nCode, NULL);
  }
  void Set(JobCode nCode, JobDispatch::JobLine pfnLine) {
    JobDispatch::SetTestLine(nCode, pfnLine);
    m_codes.push_back(nCode);
  }

private:
  std::vector<JobCode> m_codes;
};

class ArchiveJobTest : public ::testing::Test {
protected:
  void SetUp() override { g_log.Clear(); }

  bftest::JobSettings m_settings;
  CArchiveJob m_job;
  TestLines m_lines;
};

TEST_F(ArchiveJobTest, CodesWithoutAHandlerEndAtOnceWithoutEffect) {
  // Outside the table, and inside it where no reader, writer or engine is built in.
  const short codes[] = {0, -1, 16, 100, 116, 400, 416, 600, 602, 700, 702, 800, 802, 900, 916, 999, 11, 115, 915};
  CString names[1] = {"a.zip"};
  m_job.m_strResultName = "C:\\out\\earlier\\";
  m_job.m_context.OverwriteAll = 1;
  m_job.m_context.SkipAll = 1;
  m_job.m_context.CancelAll = 1;
  for (short nCode : codes) {
    bftest::StartJob(m_job, static_cast<JobCode>(nCode), &m_settings, names, 1, 0, "a.zip", 0);
    ASSERT_TRUE(WaitForJob(m_job)) << nCode;
    EXPECT_EQ(m_job.m_nMode, kJobOperation);
    EXPECT_EQ(m_job.m_nJobCode, nCode);
  }
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\earlier\\");
  EXPECT_EQ(m_job.m_context.OverwriteAll, 1) << "a start never touches the flags";
  EXPECT_EQ(m_job.m_context.SkipAll, 1);
  EXPECT_EQ(m_job.m_context.CancelAll, 1);
}

TEST_F(ArchiveJobTest, ListingAndMemoryReleaseWithoutTheirHandlersEndAtOnce) {
  m_job.StartListing(NULL);
  ASSERT_TRUE(WaitForJob(m_job));
  EXPECT_EQ(m_job.m_nMode, kJobListing);
  m_job.StartMemoryRelease(MemoryReleaseRequest{1});
  ASSERT_TRUE(WaitForJob(m_job));
  EXPECT_EQ(m_job.m_nMode, kJobMemoryRelease);
}

TEST_F(ArchiveJobTest, JobsThatEndAtOnceAreNeverTakenForRunningOnes) {
  // The thread pointer is set before the worker can clear it: each wait ends.
  for (int i = 0; i < 200; ++i) {
    m_job.StartMemoryRelease(MemoryReleaseRequest{1});
    ASSERT_TRUE(WaitForJob(m_job)) << i;
  }
}

// Without a screen the starter's own thread runs the job: the start returns with the
// job ended, and the job's sends to the main window go straight to it.
DWORD g_nJobThread = 0;
void RecordJobThread(CArchiveJob&) { g_nJobThread = ::GetCurrentThreadId(); }

TEST_F(ArchiveJobTest, WithoutAScreenTheJobHasEndedWhenItsStartReturns) {
  m_lines.Set(kJobCrcList, &RecordJobThread);
  for (const bool bNoScreen : {false, true}) {
    SCOPED_TRACE(bNoScreen ? "no screen" : "screen");
    g_nJobThread = 0;
    bfwin::SetNoScreen(bNoScreen);
    bftest::StartJob(m_job, kJobCrcList, &m_settings, NULL, 0, 0, "", 0);
    const bool bEndedAtStart = m_job.m_pThread.load() == NULL;
    bfwin::SetNoScreen(false);
    ASSERT_TRUE(WaitForJob(m_job));
    EXPECT_EQ(bEndedAtStart, bNoScreen);
    EXPECT_EQ(g_nJobThread == ::GetCurrentThreadId(), bNoScreen);
    EXPECT_NE(g_nJobThread, 0u);
    EXPECT_EQ(::WaitForSingleObject(m_job.m_hEnded, 0), WAIT_OBJECT_0);
  }
}

TEST_F(ArchiveJobTest, StartStoresItsArgumentsForTheWorker) {
  static CArchiveJob* s_pSeen = NULL;
  static DWORD s_nThread = 0;
  m_lines.Set(OpenInsideJob(kArchiveZip), [](CArchiveJob& job) {
    s_pSeen = &job;
    s_nThread = ::GetCurrentThreadId();
  });
  CString names[2] = {"dir/a.txt", "b.txt"};
  bftest::StartJob(m_job, OpenInsideJob(kArchiveZip), &m_settings, names, 2, 1, "shown.lzh", 5);
  ASSERT_TRUE(WaitForJob(m_job));
  EXPECT_EQ(s_pSeen, &m_job);
  EXPECT_NE(s_nThread, ::GetCurrentThreadId()) << "the job runs on a worker thread";
  // An extraction runs on the job's own copy of its request.
  ASSERT_EQ(m_job.m_extract.sources.GetCount(), 2);
  EXPECT_EQ(m_job.m_extract.sources.names[0], "dir/a.txt");
  EXPECT_EQ(m_job.m_extract.sources.names[1], "b.txt");
  EXPECT_EQ(m_job.m_extract.sources.nIndex, 1);
  EXPECT_EQ(m_job.m_extract.strArchivePath, "shown.lzh");
  EXPECT_EQ(m_job.m_nOpenWithChoice, 5);
}

// A split or a CRC list runs on what it was started with: the command's request
// changing after the start (its names, its folders, its options) never reaches the
// run, which here holds until the change is made.
std::string g_seen;
HANDLE g_hChanged = NULL;

std::string SourcesText(const JobSources& sources) {
  std::string text(sources.strFolder);
  for (int i = 0; i < sources.GetCount(); ++i) text += std::string(" ") + static_cast<LPCTSTR>(sources.names[i]);
  return text;
}

TEST_F(ArchiveJobTest, DivideAndCrcJobsRunOnWhatTheyWereStartedWith) {
  g_hChanged = ::CreateEvent(NULL, TRUE, FALSE, NULL);
  m_lines.Set(kJobDivide, [](CArchiveJob& job) {
    ::WaitForSingleObject(g_hChanged, bftest::kDefaultWait);
    const DivideRequest& r = job.m_divide;
    g_seen = SourcesText(r.sources) + " -> " + static_cast<LPCTSTR>(r.strOutputFolder) +
             static_cast<LPCTSTR>(r.strOutputName) + " " + std::to_string(r.options.nOwnSize);
  });
  for (JobCode nCode : {kJobCrcList, kJobCrcCheck})
    m_lines.Set(nCode, [](CArchiveJob& job) {
      ::WaitForSingleObject(g_hChanged, bftest::kDefaultWait);
      g_seen = SourcesText(job.m_crcList.sources) + " " + std::to_string(job.m_crcList.nKind);
    });
  struct Case {
    JobCode code;
    std::string seen;
  } const cases[] = {
      {kJobDivide, "C:\\work\\ a.bin b.bin -> C:\\out\\a 1440"},
      {kJobCrcList, "C:\\work\\ a.bin b.bin 2"},
      {kJobCrcCheck, "C:\\work\\ a.bin b.bin 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ::ResetEvent(g_hChanged);
    g_seen.clear();
    JobSources sources;
    sources.strFolder = "C:\\work\\";
    sources.names.Add("a.bin");
    sources.names.Add("b.bin");
    DivideRequest divide;
    divide.sources = sources;
    divide.strOutputFolder = "C:\\out\\";
    divide.strOutputName = "a";
    divide.options.nOwnSize = 1440;
    CrcListRequest crcList;
    crcList.sources = sources;
    crcList.nKind = kCrc32;
    if (c.code == kJobDivide)
      m_job.StartDivide(divide);
    else
      m_job.StartCrcList(c.code, crcList);
    for (JobSources* pSources : {&divide.sources, &crcList.sources}) {
      pSources->strFolder = "C:\\elsewhere\\";
      pSources->names[0] = "changed.bin";
      pSources->names.Add("added.bin");
    }
    divide.strOutputFolder = "C:\\moved\\";
    divide.strOutputName = "renamed";
    divide.options.nOwnSize = 1;
    crcList.nKind = kCrc16;
    ::SetEvent(g_hChanged);
    ASSERT_TRUE(WaitForJob(m_job));
    EXPECT_EQ(g_seen, c.seen);
  }
  ::CloseHandle(g_hChanged);
}

// ---------------------------------------------------------------------------
// The worker talks to the main window while the starter waits.

struct Exchange {
  std::mutex lock;
  std::vector<std::string> events;  // in the order they happened
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> g(lock);
    events.push_back(e);
  }
};
Exchange g_exchange;
int g_boxAnswer = 0;

class MemoryReleaseTestLine {
public:
  static void Run(CArchiveJob& job) {
    JobDispatch::RunMemoryRelease<jobtest::CFakeMemoryRelease>(job);
    g_exchange.Add("released");
    g_boxAnswer = AfxMessageBox("物理ﾒﾓﾘを解放しました。", MB_OKCANCEL);
    g_exchange.Add("asked");
  }
};

TEST_F(ArchiveJobTest, WorkersSendsAndMessageBoxAreHandledWhileTheStarterPumps) {
  jobtest::StandInMainWindow mainWnd;
  const DWORD nStarter = ::GetCurrentThreadId();
  mainWnd.Recorder().SetReply([nStarter](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* pResult) {
    if (msg < WM_MEMFREE_BEGIN || msg > WM_MEMFREE_TRAY_STEP) return false;
    g_exchange.Add((::GetCurrentThreadId() == nStarter ? "main " : "other ") + std::to_string(msg) + " " +
                   std::to_string(wParam));
    *pResult = 0;
    return true;
  });
  g_exchange.events.clear();
  bftest::Script script;
  script.AnswerMessageBox("", IDCANCEL);
  g_bInTray = 1;
  m_lines.Set(kJobCrcList, &MemoryReleaseTestLine::Run);
  bftest::StartJob(m_job, kJobCrcList, &m_settings, NULL, 0, 0, "", 0);
  const bool bEnded = WaitForJob(m_job);
  g_bInTray = 0;
  ASSERT_TRUE(bEnded);

  // Each send was handled on the starter's thread before the worker went on; in the
  // tray each step comes twice.
  const std::vector<std::string> expected = {
      "main 2063 0", "main 2064 1", "main 2065 1", "main 2064 2", "main 2065 2",
      "main 2064 3", "main 2065 3", "main 2064 0", "main 2065 0", "released", "asked"};
  EXPECT_EQ(g_exchange.events, expected);
  const auto boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "物理ﾒﾓﾘを解放しました。");
  EXPECT_EQ(g_boxAnswer, IDCANCEL);
  EXPECT_EQ(g_log.made, 1);
  EXPECT_EQ(g_log.deleted, 1);
}

TEST_F(ArchiveJobTest, OutsideTheTrayEachMemoryStepArrivesOnce) {
  jobtest::StandInMainWindow mainWnd;
  m_lines.Set(kJobCrcList, [](CArchiveJob& job) { JobDispatch::RunMemoryRelease<jobtest::CFakeMemoryRelease>(job); });
  bftest::StartJob(m_job, kJobCrcList, &m_settings, NULL, 0, 0, "", 0);
  ASSERT_TRUE(WaitForJob(m_job));
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const auto& r : mainWnd.Take(WM_MEMFREE_BEGIN, WM_MEMFREE_TRAY_STEP)) seen.emplace_back(r.msg, r.wParam);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_MEMFREE_BEGIN, 0}, {WM_MEMFREE_STEP, 1}, {WM_MEMFREE_STEP, 2}, {WM_MEMFREE_STEP, 3}, {WM_MEMFREE_STEP, 0}};
  EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------
// A batch: the extract command runs one job per archive over one names array.

void ExtractAllLine(CArchiveJob& job) {
  JobDispatch::RunReader<jobtest::CFakeReader>(job, JobDispatch::kExtractAll);
}
void OpenInsideLine(CArchiveJob& job) {
  JobDispatch::RunReader<jobtest::CFakeReader>(job, JobDispatch::kOpenInside);
}

// The whole-archive extract command's loop, as the commands run it.
std::vector<CString> ExtractBatch(CArchiveJob& job, bftest::JobSettings& settings, CString* pNames, int nCount) {
  std::vector<CString> results;
  job.m_context.CancelAll = 0;
  job.m_context.SkipAll = 0;
  job.m_context.OverwriteAll = 0;
  for (int i = 0; i < nCount && !job.m_context.CancelAll; ++i) {
    bftest::StartJob(job, ExtractAllJob(kArchiveZip), &settings, pNames, nCount, i, "", 0);
    if (!WaitForJob(job)) break;
    results.push_back(job.GetResultName());
  }
  return results;
}

TEST_F(ArchiveJobTest, CancelInTheSecondArchiveStartsNoThird) {
  m_lines.Set(ExtractAllJob(kArchiveZip), &ExtractAllLine);
  CString names[3] = {"a.zip", "cancel.zip", "c.zip"};
  const std::vector<CString> results = ExtractBatch(m_job, m_settings, names, 3);
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"ExtractAll a.zip 3 0", "ExtractAll cancel.zip 3 1"}));
  EXPECT_EQ(results, (std::vector<CString>{"C:\\out\\a\\", ""}));
}

TEST_F(ArchiveJobTest, OverwriteAllAnsweredInOneArchiveHoldsForTheRestOfTheBatch) {
  m_lines.Set(ExtractAllJob(kArchiveZip), &ExtractAllLine);
  CString names[3] = {"all.zip", "b.zip", "c.zip"};
  const std::vector<CString> results = ExtractBatch(m_job, m_settings, names, 3);
  EXPECT_EQ(results, (std::vector<CString>{"C:\\out\\all\\", "C:\\out\\b\\", "C:\\out\\c\\"}));
  EXPECT_EQ(m_job.m_context.OverwriteAll, 1);
}

TEST_F(ArchiveJobTest, ResultOfTheLastExtractionOutlivesOtherJobs) {
  m_lines.Set(ExtractAllJob(kArchiveZip), &ExtractAllLine);
  m_lines.Set(OpenInsideJob(kArchiveZip), &OpenInsideLine);
  // The split and CRC engines stand in as jobs that leave no result of their own;
  // the real CRC list would wait for someone to close its window.
  for (JobCode nCode : {kJobDivide, kJobCrcList, kJobCrcCheck}) m_lines.Set(nCode, [](CArchiveJob&) {});
  CString names[1] = {"kept.zip"};
  bftest::StartJob(m_job, ExtractAllJob(kArchiveZip), &m_settings, names, 1, 0, "", 0);
  ASSERT_TRUE(WaitForJob(m_job));
  for (JobCode nCode : {OpenInsideJob(kArchiveZip), kJobDivide, kJobCrcList, kJobCrcCheck}) {
    bftest::StartJob(m_job, nCode, &m_settings, names, 1, 0, "kept.zip", 1);
    ASSERT_TRUE(WaitForJob(m_job));
  }
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\kept\\");
  EXPECT_EQ(g_log.openMode, 3) << "the open-inside job ran";
}

}  // namespace
