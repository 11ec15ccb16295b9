// Fibers hand over only when told, each going on where it left off, with its
// own stack; the thread comes back as a thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <windows.h>

namespace {

struct PingPong {
  LPVOID pMain = nullptr;
  LPVOID pOther = nullptr;
  std::string trace;
};

void WINAPI Other(LPVOID pParameter) {
  PingPong& p = *static_cast<PingPong*>(pParameter);
  char local = 'b';  // lives on this fiber's stack across the hand-overs
  for (int i = 0; i < 3; i++) {
    p.trace += local;
    SwitchToFiber(p.pMain);
    local++;
  }
  for (;;) SwitchToFiber(p.pMain);
}

TEST(Fiber, FibersTakeTurnsWhereTheyLeftOffAndTheThreadComesBack) {
  EXPECT_EQ(nullptr, GetCurrentFiber());
  PingPong p;
  p.pMain = ConvertThreadToFiber(nullptr);
  ASSERT_NE(nullptr, p.pMain);
  EXPECT_EQ(p.pMain, GetCurrentFiber());
  EXPECT_EQ(nullptr, ConvertThreadToFiber(nullptr)) << "a fiber already";
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_FIBER), GetLastError());

  p.pOther = CreateFiber(64 * 1024, &Other, &p);
  ASSERT_NE(nullptr, p.pOther);
  for (int i = 0; i < 3; i++) {
    p.trace += 'a';
    SwitchToFiber(p.pOther);
  }
  EXPECT_EQ("abacad", p.trace);
  EXPECT_EQ(p.pMain, GetCurrentFiber());

  DeleteFiber(p.pOther);
  EXPECT_TRUE(ConvertFiberToThread());
  EXPECT_EQ(nullptr, GetCurrentFiber());
  EXPECT_FALSE(ConvertFiberToThread());
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_THREAD), GetLastError());
}

// Work that keeps values in registers the switch must keep, and throws and
// catches on its own stack, between hand-overs.
struct Busy {
  LPVOID pMain = nullptr;
  double sum = 0;
  long caught = 0;
};

long Deep(Busy& b, int n) {
  if (n == 0) {
    SwitchToFiber(b.pMain);
    throw std::runtime_error("deep");
  }
  return Deep(b, n - 1) + n;
}

void WINAPI Worker(LPVOID pParameter) {
  Busy& b = *static_cast<Busy*>(pParameter);
  for (int i = 1;; i++) {
    double x = i * 0.5;
    long n = i;
    try {
      n += Deep(b, 20);
    } catch (const std::runtime_error&) {
      b.caught++;
    }
    b.sum += x + double(n);
  }
}

TEST(Fiber, RegistersAndExceptionsLiveAcrossHandOvers) {
  Busy b;
  b.pMain = ConvertThreadToFiber(nullptr);
  ASSERT_NE(nullptr, b.pMain);
  LPVOID pWorker = CreateFiber(0, &Worker, &b);
  ASSERT_NE(nullptr, pWorker);
  double kept[4] = {1.25, 2.5, 3.75, 5.0};
  double total = 0;
  for (int i = 0; i < 1000; i++) {
    SwitchToFiber(pWorker);
    for (double v : kept) total += v;
  }
  // The first hand-over started the worker; each later one finished a round.
  EXPECT_EQ(999, b.caught);
  double expected = 0;
  for (int i = 1; i < 1000; i++) expected += i * 0.5 + i;
  EXPECT_DOUBLE_EQ(expected, b.sum);
  EXPECT_DOUBLE_EQ(12.5 * 1000, total);
  DeleteFiber(pWorker);
  EXPECT_TRUE(ConvertFiberToThread());
}

}  // namespace
