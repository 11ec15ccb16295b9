// Fibers hand over only when told, each going on where it left off, with its
// own stack; the thread comes back as a thread.
#include <gtest/gtest.h>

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

}  // namespace
