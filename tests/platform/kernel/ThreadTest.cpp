/*
 * Exercises the thread calls: creation, exit codes, suspend and resume counts, the current-thread
 * pseudo handle and priorities. Most tests drive a worker thread through a Worker, whose two
 * auto-reset events form a handshake: the test sets go, and the thread counts a round and sets
 * done. StopWorker raises the stop flag before waking the thread. The loop then ends without an
 * extra round, so the exit code equals the rounds done. Waits use kLong so that a hung thread
 * fails the test, and kShort only where the expected result is a timeout.
 */
#include <gtest/gtest.h>

#include "windows.h"

namespace {

const DWORD kLong = 20000;
const DWORD kShort = 50;

struct Worker {
  // Both events are auto-reset and start unset. Each SetEvent releases one wait, and a set that no
  // wait has taken yet stays set.
  HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // Both threads read and write these two fields only through Interlocked calls.
  LONG volatile rounds = 0;
  LONG volatile stop = 0;
  // Written by the thread itself, so the test can compare it with the id CreateThread gave.
  DWORD seenId = 0;
  ~Worker() {
    CloseHandle(go);
    CloseHandle(done);
  }
};

// Answers each `go` with `done` until told to stop; returns the rounds done.
DWORD WINAPI AnswerLoop(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  w->seenId = GetCurrentThreadId();
  while (!InterlockedCompareExchange(&w->stop, 0, 0)) {
    // 1000 on a timeout lies far above any round count, so a stuck handshake shows in the exit
    // code.
    if (WaitForSingleObject(w->go, kLong) != WAIT_OBJECT_0) return 1000;
    // StopWorker sets stop and then go, so checking again here ends the loop without counting that
    // wake-up as a round.
    if (InterlockedCompareExchange(&w->stop, 0, 0)) break;
    InterlockedIncrement(&w->rounds);
    SetEvent(w->done);
  }
  return static_cast<DWORD>(w->rounds);
}

void StopWorker(Worker& w, HANDLE thread) {
  // Stop must be set before go, or the woken thread could answer one more round.
  InterlockedExchange(&w.stop, 1);
  SetEvent(w.go);
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
}

TEST(ThreadTest, HandleSignalsAtEndWithTheExitCode) {
  Worker w;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, AnswerLoop, &w, 0, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  // The thread is blocked in its first wait, so its code is STILL_ACTIVE and its handle is
  // unsignalled.
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

  for (int i = 0; i < 3; ++i) {
    SetEvent(w.go);
    ASSERT_EQ(WaitForSingleObject(w.done, kLong), WAIT_OBJECT_0);
  }
  StopWorker(w, h);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  // Three rounds were answered, and the loop returns that count as the exit code.
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(w.seenId, id);
  EXPECT_NE(GetCurrentThreadId(), id);
  CloseHandle(h);
}

struct SetOnUnwind {
  bool* flag;
  ~SetOnUnwind() { *flag = true; }
};

// Ends the thread two calls deep, so the return in ExitsEarly is never reached.
void EndFromDeepInside() { ExitThread(42); }

DWORD WINAPI ExitsEarly(LPVOID p) {
  SetOnUnwind guard{static_cast<bool*>(p)};
  EndFromDeepInside();
  return 0;
}

TEST(ThreadTest, ExitThreadEndsWithItsCodeAndUnwinds) {
  bool unwound = false;
  HANDLE h = CreateThread(nullptr, 0, ExitsEarly, &unwound, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 42u);
  // The guard's destructor ran, so ExitThread unwound the thread's stack.
  EXPECT_TRUE(unwound);
  CloseHandle(h);
}

DWORD WINAPI ReturnSeven(LPVOID p) {
  InterlockedIncrement(static_cast<LONG*>(p));
  return 7;
}

TEST(ThreadTest, CreateSuspendedRunsOnlyAfterResume) {
  LONG ran = 0;
  HANDLE h = CreateThread(nullptr, 0, ReturnSeven, &ran, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, kShort), WAIT_TIMEOUT);
  EXPECT_EQ(ran, 0);
  // ResumeThread returns the count before the call: 1 from CREATE_SUSPENDED, which now drops to 0
  // so the thread runs.
  EXPECT_EQ(ResumeThread(h), 1u);
  ASSERT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(ran, 1);
  DWORD code = 0;
  GetExitCodeThread(h, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(h);
}

// A suspended thread stops at its next wait without taking what it waits for,
// and goes on from there once resumed.
TEST(ThreadTest, SuspendedThreadStopsAtItsNextWait) {
  Worker w;
  HANDLE h = CreateThread(nullptr, 0, AnswerLoop, &w, 0, nullptr);
  SetEvent(w.go);
  ASSERT_EQ(WaitForSingleObject(w.done, kLong), WAIT_OBJECT_0);

  // Each call returns the previous count, first 0 and then 1.
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_EQ(SuspendThread(h), 1u);
  // This go stays set while the thread is suspended, because only a wait that takes an auto-reset
  // event clears it.
  SetEvent(w.go);
  EXPECT_EQ(WaitForSingleObject(w.done, kShort), WAIT_TIMEOUT);
  EXPECT_EQ(ResumeThread(h), 2u);
  EXPECT_EQ(WaitForSingleObject(w.done, kShort), WAIT_TIMEOUT);  // still suspended once
  EXPECT_EQ(ResumeThread(h), 1u);
  // At a count of 0 the thread takes the go left set earlier and answers its second round.
  EXPECT_EQ(WaitForSingleObject(w.done, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(w.rounds, 2);
  EXPECT_EQ(ResumeThread(h), 0u);  // not suspended: nothing to undo

  StopWorker(w, h);
  CloseHandle(h);
}

DWORD WINAPI SpinUntilStopped(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  while (!InterlockedCompareExchange(&w->stop, 0, 0)) InterlockedIncrement(&w->rounds);
  return 0;
}

TEST(ThreadTest, SuspendNeverBlocksTheCaller) {
  Worker w;
  HANDLE h = CreateThread(nullptr, 0, SpinUntilStopped, &w, 0, nullptr);
  // The spinning thread never reaches a wait; the call returns all the same.
  EXPECT_EQ(SuspendThread(h), 0u);
  EXPECT_EQ(ResumeThread(h), 1u);
  StopWorker(w, h);
  CloseHandle(h);
}

DWORD WINAPI SuspendsItself(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  DWORD previous = SuspendThread(GetCurrentThread());
  InterlockedIncrement(&w->rounds);
  return previous;
}

TEST(ThreadTest, SuspendingYourselfWaitsForResume) {
  Worker w;
  HANDLE h = CreateThread(nullptr, 0, SuspendsItself, &w, 0, nullptr);
  // Until the thread has suspended itself there is nothing to resume.
  DWORD previous = 0;
  // A result of 0 means the thread has not suspended itself yet, so the resume did nothing. The
  // loop retries up to 20000 times, a millisecond apart, until it gets 1.
  for (int i = 0; i < 20000 && previous == 0; ++i) {
    previous = ResumeThread(h);
    if (previous == 0) Sleep(1);
  }
  EXPECT_EQ(previous, 1u);
  ASSERT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(w.rounds, 1);
  DWORD code = 99;
  GetExitCodeThread(h, &code);
  // SuspendThread returned the count before the call, 0, and the thread returns that as its exit
  // code.
  EXPECT_EQ(code, 0u);
  CloseHandle(h);
}

DWORD WINAPI UsePseudoHandle(LPVOID p) {
  auto* result = static_cast<int*>(p);
  // A thread's own handle is unsignalled while the thread runs, so a zero-timeout wait times out.
  result[0] = WaitForSingleObject(GetCurrentThread(), 0) == WAIT_TIMEOUT;
  result[1] = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
  result[2] = GetThreadPriority(GetCurrentThread());
  result[3] = SetThreadPriority(GetCurrentThread(), 5);  // not a level
  return 0;
}

TEST(ThreadTest, PseudoHandleNamesTheCallingThread) {
  int result[4] = {};
  HANDLE h = CreateThread(nullptr, 0, UsePseudoHandle, result, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  EXPECT_TRUE(result[0]);
  EXPECT_TRUE(result[1]);
  EXPECT_EQ(result[2], THREAD_PRIORITY_IDLE);
  EXPECT_FALSE(result[3]);
  // The priority set through the pseudo handle belongs to the thread, so the real handle reads it
  // back after the thread has ended.
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_IDLE);
  CloseHandle(h);
}

TEST(ThreadTest, PriorityIsKeptForAThreadNotYetRunning) {
  LONG ran = 0;
  HANDLE h = CreateThread(nullptr, 0, ReturnSeven, &ran, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_LOWEST);
  ResumeThread(h);
  ASSERT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  CloseHandle(h);
  // After CloseHandle the handle is dead: GetThreadPriority returns THREAD_PRIORITY_ERROR_RETURN,
  // and SuspendThread returns -1 with ERROR_INVALID_HANDLE.
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(SuspendThread(h), DWORD(-1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
