// The signals that ask a program to end reach its console control handlers, on a
// thread of the layer's, last added first, until one takes them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <vector>

#include "windows.h"

namespace {

std::atomic<int> g_nCalls{0};
std::vector<int> g_order;  // written by the handlers, under the calls' own order
std::atomic<DWORD> g_nType{~0u};
std::atomic<DWORD> g_nThread{0};
HANDLE g_hCalled = NULL;

BOOL WINAPI Declines(DWORD) {
  g_order.push_back(1);
  return FALSE;
}

BOOL WINAPI Takes(DWORD nType) {
  g_order.push_back(2);
  g_nType = nType;
  g_nThread = ::GetCurrentThreadId();
  ++g_nCalls;
  ::SetEvent(g_hCalled);
  return TRUE;
}

TEST(ConsoleCtrlTest, SignalsReachTheHandlersOnAThreadOfTheirOwnLastAddedFirst) {
  g_hCalled = ::CreateEvent(NULL, FALSE, FALSE, NULL);
  ASSERT_TRUE(::SetConsoleCtrlHandler(Declines, TRUE));
  ASSERT_TRUE(::SetConsoleCtrlHandler(Takes, TRUE));
  const struct {
    int nSignal;
    DWORD nType;
  } cases[] = {{SIGINT, CTRL_C_EVENT},
               {SIGTERM, CTRL_CLOSE_EVENT},
               {SIGHUP, CTRL_CLOSE_EVENT},  // the terminal closed: the console closed
               {SIGQUIT, CTRL_BREAK_EVENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nSignal);
    g_order.clear();
    ASSERT_EQ(::raise(c.nSignal), 0);
    ASSERT_EQ(::WaitForSingleObject(g_hCalled, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(g_nType.load(), c.nType);
    EXPECT_NE(g_nThread.load(), ::GetCurrentThreadId());
    // The one that took it ended the calls: the first added was never asked.
    EXPECT_EQ(g_order, std::vector<int>{2});
  }
  EXPECT_EQ(g_nCalls.load(), 4);
  EXPECT_TRUE(::SetConsoleCtrlHandler(Takes, FALSE));
  EXPECT_FALSE(::SetConsoleCtrlHandler(Takes, FALSE)) << "removed once only";
  EXPECT_FALSE(::SetConsoleCtrlHandler(NULL, TRUE));
  ::CloseHandle(g_hCalled);
}

// A write into a pipe nobody reads fails, as on Windows, and ends nothing:
// a closed pager or ssh session would otherwise end a run mid-file.
TEST(ConsoleCtrlTest, AWriteIntoAPipeNobodyReadsFailsAndEndsNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  errno = 0;
  EXPECT_EQ(::write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
  ASSERT_EQ(::raise(SIGPIPE), 0);
}

}  // namespace
