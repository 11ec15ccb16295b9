// The folder watcher: one report for each change made by another program,
// none for writes in place, one after a pause however many changes it held,
// and an end that cannot hang on a report the window has not taken yet.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panes/FolderWatcher.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_nReports{0};
std::mutex g_lastLock;
std::string g_strLastFolder;
BOOL g_bLastFromRight = FALSE;

void CountReport(BOOL bFromRightPane, const char* pszFolder) {
  std::lock_guard<std::mutex> g(g_lastLock);
  g_strLastFolder = pszFolder;
  g_bLastFromRight = bFromRightPane;
  ++g_nReports;
}

// Reports take a quiet spell of 20 ms; anything later than this after the
// last one is a second report.
const auto kSettle = std::chrono::milliseconds(400);

BOOL WaitForReports(int nAtLeast) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_nReports.load() < nAtLeast) {
    if (std::chrono::steady_clock::now() > end) return FALSE;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return TRUE;
}

class FolderWatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_nReports = 0;
    fs::create_directories(m_dir.PosixPath("watched/sub"));
    bftest::WriteFileBytes(m_dir.PosixPath("watched/old.txt"), "x");
    m_watcher.m_nQuietMs = 20;
    m_watcher.m_nRetryMs = 50;
  }
  void TearDown() override {
    m_watcher.Stop();
    EXPECT_TRUE(m_watcher.WaitForEndPumping(10000));
  }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)) + "\\"; }
  void StartOn(const std::string& rel, short nMode = 0) {
    m_watcher.Init(Win(rel).c_str(), &CountReport, nMode);
    m_watcher.Start();
    WaitForWatch();
  }
  // The watch is set up once the thread runs its first wait; an idle thread
  // on a busy machine may take a while.
  void WaitForWatch() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_watcher.m_hChange.load() == NULL && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  bftest::TempDir m_dir;
  CFolderWatcher m_watcher;
};

TEST_F(FolderWatcherTest, EachNameChangeIsReportedOnceAndWritesInPlaceNotAtAll) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    int reports;
  };
  const Case cases[] = {
      {"created", [](const std::string& d) { bftest::WriteFileBytes(d + "/new.txt", "x"); }, 1},
      {"deleted", [](const std::string& d) { fs::remove(d + "/new.txt"); }, 1},
      {"renamed", [](const std::string& d) { fs::rename(d + "/old.txt", d + "/older.txt"); }, 1},
      {"a folder made", [](const std::string& d) { fs::create_directory(d + "/made"); }, 1},
      {"written in place", [](const std::string& d) { bftest::WriteFileBytes(d + "/older.txt", "longer"); }, 0},
      {"made inside a subfolder", [](const std::string& d) { bftest::WriteFileBytes(d + "/sub/in.txt", "x"); }, 0},
  };
  StartOn("watched", 1);
  EXPECT_EQ(::GetThreadPriority(m_watcher.m_hThread), THREAD_PRIORITY_IDLE) << "watching never competes with work";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_nReports = 0;
    c.change(m_dir.PosixPath("watched"));
    if (c.reports > 0) {
      ASSERT_TRUE(WaitForReports(c.reports));
    }
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(g_nReports.load(), c.reports);
  }
  std::lock_guard<std::mutex> g(g_lastLock);
  EXPECT_EQ(g_strLastFolder, Win("watched"));
  EXPECT_TRUE(g_bLastFromRight) << "mode 1 is the right pane's watcher";
}

TEST_F(FolderWatcherTest, ChangesDuringAPauseAreReportedOnceAfterTheLastResume) {
  StartOn("watched");
  ASSERT_EQ(m_watcher.Suspend(), 0u);
  ASSERT_EQ(m_watcher.Suspend(), 1u) << "pauses nest, as a thread's suspensions do";
  for (int i = 0; i < 20; i++) bftest::WriteFileBytes(m_dir.PosixPath("watched/f" + std::to_string(i)), "x");
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(g_nReports.load(), 0);
  EXPECT_EQ(m_watcher.Resume(), 2u);
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(g_nReports.load(), 0) << "still paused once";
  EXPECT_EQ(m_watcher.Resume(), 1u);
  EXPECT_EQ(m_watcher.Resume(), 0u) << "the callers' loop ends on a watcher already running";
  ASSERT_TRUE(WaitForReports(1));
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(g_nReports.load(), 1);
}

TEST_F(FolderWatcherTest, AnotherFolderIsWatchedAfterSetFolderAndTheOldOneNoLonger) {
  fs::create_directories(m_dir.PosixPath("other"));
  StartOn("watched");
  const int nWatches = m_watcher.m_nWatchesSetUp.load();
  m_watcher.SetFolder(Win("other").c_str());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m_watcher.m_nWatchesSetUp.load() == nWatches && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bftest::WriteFileBytes(m_dir.PosixPath("watched/ignored.txt"), "x");
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(g_nReports.load(), 0);
  bftest::WriteFileBytes(m_dir.PosixPath("other/seen.txt"), "x");
  ASSERT_TRUE(WaitForReports(1));
  std::lock_guard<std::mutex> g(g_lastLock);
  EXPECT_EQ(g_strLastFolder, Win("other"));
}

TEST_F(FolderWatcherTest, AFolderThatVanishesIsReportedAndWatchedAgainWhenItReturns) {
  StartOn("watched");
  fs::remove_all(m_dir.PosixPath("watched"));
  ASSERT_TRUE(WaitForReports(1));
  std::this_thread::sleep_for(kSettle);
  const int nAfterVanishing = g_nReports.load();
  EXPECT_GE(nAfterVanishing, 1);
  EXPECT_LE(nAfterVanishing, 2) << "the folder's files and the folder itself go in one spell or two";
  fs::create_directories(m_dir.PosixPath("watched"));
  WaitForWatch();  // the retry finds it again
  g_nReports = 0;
  bftest::WriteFileBytes(m_dir.PosixPath("watched/back.txt"), "x");
  EXPECT_TRUE(WaitForReports(1));
}

// The report is a send to a window of the thread that stops the watcher; the
// stop must not wait for a thread that waits for it.
TEST_F(FolderWatcherTest, StopsWhileItsReportWaitsForTheWindowThread) {
  static std::atomic<int> s_nHandled{0};
  static std::atomic<bool> s_bSending{false};
  static HWND s_hTarget = NULL;
  s_nHandled = 0;
  s_bSending = false;
  s_hTarget = ::CreateWindowEx(0, "STATIC", "watch target", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_NE(s_hTarget, nullptr);
  struct Sender {
    static void Report(BOOL, const char*) {
      s_bSending = true;
      ::SendMessage(s_hTarget, WM_NULL, 0, 0);
      ++s_nHandled;
    }
  };
  m_watcher.Init(Win("watched").c_str(), &Sender::Report, 0);
  m_watcher.Start();
  WaitForWatch();
  bftest::WriteFileBytes(m_dir.PosixPath("watched/new.txt"), "x");
  // The watcher's report is on its way into a send that only this thread's
  // pumping can end, and this thread has not pumped.
  // (Waited for without pumping.)
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!s_bSending.load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(s_bSending.load()) << "the change was never reported";
  m_watcher.Stop();
  EXPECT_TRUE(m_watcher.WaitForEndPumping(10000));
  EXPECT_EQ(s_nHandled.load(), 1);
  EXPECT_EQ(m_watcher.m_pThread.load(), nullptr);
  ::DestroyWindow(s_hTarget);
}

TEST_F(FolderWatcherTest, AStopBeforeTheThreadRunsIsNotLost) {
  m_watcher.Init(Win("watched").c_str(), &CountReport, 0);
  m_watcher.Start();
  m_watcher.Stop();
  EXPECT_TRUE(m_watcher.WaitForEndPumping(10000));
}

}  // namespace
