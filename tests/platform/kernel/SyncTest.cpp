/*
 * Exercises the Win32 synchronisation calls (events, mutexes, semaphores, multi-object waits,
 * critical sections, interlocked operations and tick counters) against the results and error codes
 * Windows gives. Cross-thread cases run std::thread workers and join them. Handshakes go through
 * events, so a check depends on signalling and not on sleeps alone. kLong bounds waits that must
 * succeed, turning a hang into a failure, and kShort bounds waits that must time out. The local
 * Handle type closes what it holds when it leaves scope.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/handle.h"
#include "windows.h"

namespace {

// Waits that must succeed get this long; a loaded machine is slow, not stuck.
const DWORD kLong = 20000;
// Waits that must time out: long enough for a wrong wake-up to show.
const DWORD kShort = 50;

// Closes the held handle at scope end, skipping null; the conversion lets it be passed straight to
// the API.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  operator HANDLE() const { return h; }
};

TEST(EventTest, AutoResetReleasesOneWaitManualResetStaysSignalled) {
  // secondWait is what a second zero-timeout wait after one SetEvent returns: the first wait
  // consumed the auto-reset event, and the manual one stays signalled.
  struct Case {
    BOOL manual;
    DWORD secondWait;
  } cases[] = {{FALSE, WAIT_TIMEOUT}, {TRUE, WAIT_OBJECT_0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manual ? "manual reset" : "auto reset");
    Handle e(CreateEvent(nullptr, c.manual, FALSE, nullptr));
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.secondWait);
    // After ResetEvent even the manual event is unsignalled, so a short wait must time out.
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, kShort), WAIT_TIMEOUT);
  }
}

TEST(EventTest, InitialStateIsHonoured) {
  Handle e(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
}

TEST(EventTest, SetEventWakesAThreadAlreadyWaiting) {
  Handle e(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] { result = WaitForSingleObject(e, kLong); });
  // Gives the waiter time to block first; if it has not, the auto-reset event stays set until its
  // wait takes it.
  Sleep(20);
  SetEvent(e);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
}

// Two threads hand a turn back and forth through auto-reset events many
// times; a wake-up lost between a waiter's test and its sleep stalls them.
TEST(EventTest, PingPongLosesNoWakeUp) {
  Handle ping(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  Handle pong(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  const int rounds = 20000;
  int answered = 0;
  std::thread partner([&] {
    for (int i = 0; i < rounds; ++i) {
      // A timed-out wait returns early, so a lost wake-up ends both loops short and the counts
      // show it instead of the test hanging.
      if (WaitForSingleObject(ping, kLong) != WAIT_OBJECT_0) return;
      ++answered;
      SetEvent(pong);
    }
  });
  int completed = 0;
  for (int i = 0; i < rounds; ++i) {
    SetEvent(ping);
    if (WaitForSingleObject(pong, kLong) != WAIT_OBJECT_0) break;
    ++completed;
  }
  partner.join();
  EXPECT_EQ(completed, rounds);
  EXPECT_EQ(answered, rounds);
}

TEST(EventTest, NamedEventOpenedTwiceIsOneObject) {
  HANDLE a = CreateEvent(nullptr, TRUE, FALSE, "BfSyncTestEvent");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateEvent(nullptr, FALSE, TRUE, "BfSyncTestEvent");  // arguments ignored: it exists
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Two handles to one object: setting it through a makes b signalled.
  EXPECT_NE(a, b);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // still the manual-reset one

  // The name belongs to an event, so a mutex of that name fails with ERROR_INVALID_HANDLE.
  EXPECT_EQ(CreateMutex(nullptr, FALSE, "BfSyncTestEvent"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  CloseHandle(a);
  CloseHandle(b);
  Handle again(CreateEvent(nullptr, TRUE, FALSE, "BfSyncTestEvent"));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // the name went with its last handle
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
}

TEST(MutexTest, OwnerReentersAndMustReleaseEveryTime) {
  // Created owned, then waited on twice: held three times, so three releases are needed before
  // another thread can take it, and a fourth fails with ERROR_NOT_OWNER.
  Handle m(CreateMutex(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  // Tries from a fresh thread without waiting and gives back anything it gets, so the main
  // thread's hold count is unchanged.
  auto otherThreadGets = [&] {
    DWORD r = WAIT_FAILED;
    std::thread t([&] {
      r = WaitForSingleObject(m, 0);
      if (r == WAIT_OBJECT_0) ReleaseMutex(m);
    });
    t.join();
    return r;
  };
  for (int held = 3; held > 0; --held) {
    EXPECT_EQ(otherThreadGets(), WAIT_TIMEOUT) << held;
    ASSERT_TRUE(ReleaseMutex(m));
  }
  EXPECT_EQ(otherThreadGets(), WAIT_OBJECT_0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(MutexTest, AnotherThreadCannotRelease) {
  Handle m(CreateMutex(nullptr, TRUE, nullptr));
  BOOL released = TRUE;
  DWORD error = 0;
  std::thread t([&] {
    released = ReleaseMutex(m);
    error = GetLastError();
  });
  t.join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, ERROR_NOT_OWNER);
  // The owner can still release after the other thread's refused attempt.
  EXPECT_TRUE(ReleaseMutex(m));
}

TEST(MutexTest, OwnerEndingWithoutReleaseAbandonsIt) {
  Handle m(CreateMutex(nullptr, FALSE, nullptr));
  // The thread ends still holding the mutex.
  std::thread t([&] { WaitForSingleObject(m, kLong); });
  t.join();
  // The next waiter gets WAIT_ABANDONED and becomes the owner.
  EXPECT_EQ(WaitForSingleObject(m, kLong), WAIT_ABANDONED);
  // The abandoning is reported once; the new owner holds it normally.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  // Two acquisitions, so exactly two releases succeed.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
}

TEST(MutexTest, WaiterBlockedOnOwnerGetsAbandonedWhenOwnerEnds) {
  Handle m(CreateMutex(nullptr, FALSE, nullptr));
  Handle unset(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  Handle taken(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  Handle finish(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  // Takes the mutex, reports through taken, and ends only once finish is set, so waiter blocks
  // while it is held.
  std::thread owner([&] {
    WaitForSingleObject(m, kLong);
    SetEvent(taken);
    WaitForSingleObject(finish, kLong);
  });
  ASSERT_EQ(WaitForSingleObject(taken, kLong), WAIT_OBJECT_0);
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] {
    // unset is never signalled, so only index 1 can wake the wait; WAIT_ABANDONED_0 + 1 reports
    // the abandoned mutex at that index.
    HANDLE both[] = {unset, m};
    result = WaitForMultipleObjects(2, both, FALSE, kLong);
    // An abandoned wait still grants ownership, so the waiter releases it.
    if (result == WAIT_ABANDONED_0 + 1) ReleaseMutex(m);
  });
  SetEvent(finish);
  owner.join();
  waiter.join();
  EXPECT_EQ(result, WAIT_ABANDONED_0 + 1);
}

TEST(SemaphoreTest, CountsDownAndRefusesPostsOverMaximum) {
  // Initial count 2, maximum 3. After two waits the count is 0; posting 4 would exceed 3 and
  // fails, posting 3 reaches the maximum with previous 0, and one more fails.
  Handle s(CreateSemaphore(nullptr, 2, 3, nullptr));
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(s, 4, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_TRUE(ReleaseSemaphore(s, 3, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));

  // An initial count above the maximum is refused.
  EXPECT_EQ(CreateSemaphore(nullptr, 2, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SemaphoreTest, ConsumersTakeExactlyWhatIsReleased) {
  Handle s(CreateSemaphore(nullptr, 0, 100000, nullptr));
  Handle done(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  const LONG items = 20000;
  LONG taken = 0;
  std::vector<std::thread> consumers;
  for (int i = 0; i < 3; ++i)
    consumers.emplace_back([&] {
      HANDLE both[] = {s, done};
      while (WaitForMultipleObjects(2, both, FALSE, kLong) == WAIT_OBJECT_0) InterlockedIncrement(&taken);
    });
  for (LONG i = 0; i < items; ++i) ReleaseSemaphore(s, 1, nullptr);
  // Polls for up to about 20000 one-millisecond sleeps; a compare-exchange of 0 with 0 serves as
  // an atomic read.
  for (int i = 0; i < 20000 && InterlockedCompareExchange(&taken, 0, 0) < items; ++i) Sleep(1);
  SetEvent(done);
  for (auto& t : consumers) t.join();
  EXPECT_EQ(taken, items);
  // No count is left over, so the consumers took exactly what was posted.
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
}

TEST(WaitTest, WaitForAnyGivesLowestSignalledIndex) {
  Handle a(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  // b and c start signalled, so the lowest index, 1, is returned, and 0 once a is set.
  Handle b(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  Handle c(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  HANDLE all[] = {a, b, c};
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0);
}

TEST(WaitTest, WaitForAllTakesNothingUntilEverythingIsSignalled) {
  Handle autoEvent(CreateEvent(nullptr, FALSE, TRUE, nullptr));
  Handle sem(CreateSemaphore(nullptr, 1, 1, nullptr));
  Handle missing(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  HANDLE all[] = {autoEvent, sem, missing};
  // missing is unset, so a wait for all must time out.
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, kShort), WAIT_TIMEOUT);
  // The failed wait consumed neither the event nor the semaphore's count.
  SetEvent(missing);
  // Now all three are taken at once: the auto-reset event resets and the semaphore drops to 0.
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
}

// A thread waiting for both of two auto-reset events must not hold on to the
// first while the second is missing: another thread can still take it.
TEST(WaitTest, WaitForAllLeavesPartlySignalledObjectsToOthers) {
  Handle a(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  Handle b(CreateEvent(nullptr, FALSE, FALSE, nullptr));
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] {
    HANDLE both[] = {a, b};
    result = WaitForMultipleObjects(2, both, TRUE, kLong);
  });
  // The sleeps let the waiter block before a is set, and then let it see a while b is still
  // missing.
  Sleep(20);
  SetEvent(a);
  Sleep(20);
  // The main thread can take a, so the waiter did not consume it.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // With both set, the waiter takes both at once, leaving neither signalled.
  SetEvent(a);
  SetEvent(b);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(WaitTest, BadArgumentsFail) {
  Handle e(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  HANDLE pipeRead = nullptr, pipeWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&pipeRead, &pipeWrite, nullptr, 0));
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e.h);
  HANDLE twice[] = {e, e};
  // Closed right away, so waits on it must fail.
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"no handles", 0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {"more than the maximum", MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"one object twice in a wait for all", 2, twice, TRUE, ERROR_INVALID_PARAMETER},
      {"closed handle", 1, &closed, FALSE, ERROR_INVALID_HANDLE},
      {"handle that cannot be waited on", 1, &pipeRead, FALSE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);  // allowed in a wait for any
  // Exactly the maximum count is accepted, even with one handle repeated.
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  CloseHandle(pipeRead);
  CloseHandle(pipeWrite);
}

TEST(CriticalSectionTest, OwnerReentersOthersWaitUntilLastLeave) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  // Entered twice by this thread, so another thread is refused until the second Leave.
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  auto otherThreadEnters = [&] {
    BOOL entered = FALSE;
    std::thread t([&] {
      entered = TryEnterCriticalSection(&cs);
      if (entered) LeaveCriticalSection(&cs);
    });
    t.join();
    return entered;
  };
  EXPECT_FALSE(otherThreadEnters());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(otherThreadEnters());
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(otherThreadEnters());
  DeleteCriticalSection(&cs);
}

TEST(CriticalSectionTest, GuardsAPlainCounterUnderContention) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;
  // Any lost update would leave counter below 4 * 50000 = 200000.
  const int threads = 4, rounds = 50000;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&] {
      for (int j = 0; j < rounds; ++j) {
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);  // re-entry on the way
        ++counter;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(counter, long{threads} * rounds);
  DeleteCriticalSection(&cs);
}

TEST(InterlockedTest, CountersStayExactUnderContention) {
  LONG volatile up = 0, down = 0, added = 0;
  const int threads = 4, rounds = 100000;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&] {
      for (int j = 0; j < rounds; ++j) {
        InterlockedIncrement(&up);
        InterlockedDecrement(&down);
        InterlockedExchangeAdd(&added, 3);
      }
    });
  for (auto& t : workers) t.join();
  // Expected totals: up 400000, down -400000, added 3 * 400000 = 1200000.
  EXPECT_EQ(up, threads * rounds);
  EXPECT_EQ(down, -threads * rounds);
  EXPECT_EQ(added, 3 * threads * rounds);
}

TEST(InterlockedTest, ReturnValuesFollowWindows) {
  LONG volatile v = 5;
  // Increment and decrement return the new value; ExchangeAdd, Exchange and CompareExchange return
  // the old one.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(InterlockedExchange(&v, 1), 15);
  EXPECT_EQ(InterlockedCompareExchange(&v, 7, 2), 1);  // no match: unchanged
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedCompareExchange(&v, 7, 1), 1);
  EXPECT_EQ(v, 7);

  int a = 0, b = 0;
  PVOID volatile p = &a;
  // The comparand nullptr does not match &a, so p is unchanged and &a is returned.
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, nullptr), &a);
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
  EXPECT_EQ(p, &b);
}

TEST(TickTest, CountersAdvanceAtLeastBySleptTime) {
  LARGE_INTEGER frequency, c0, c1;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  ULONGLONG t0 = GetTickCount64();
  DWORD s0 = GetTickCount();
  QueryPerformanceCounter(&c0);
  Sleep(30);
  QueryPerformanceCounter(&c1);
  DWORD s1 = GetTickCount();
  ULONGLONG t1 = GetTickCount64();
  EXPECT_GE(t1 - t0, 30u);
  EXPECT_GE(DWORD(s1 - s0), 30u);  // unsigned difference: right across the 32-bit wrap too
  // Counter ticks times 1000 over ticks per second gives milliseconds.
  EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000 / frequency.QuadPart, 30);
  // Read back to back so both come from nearly the same moment.
  DWORD low = GetTickCount();
  ULONGLONG full = GetTickCount64();
  EXPECT_LT(DWORD(full) - low, 1000u);  // the same clock, cut to 32 bits
}

}  // namespace
