#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

#include "BrineFarrowApp.h"
#include "MemoryRelease.h"

namespace {

// A small machine: 4 MB of memory, of which the test says how much is
// available at each reading.
const ULONGLONG kTotal = 4ull << 20;
ULONGLONG g_available = 0;
ULONGLONG g_perReading = 0;  // what "other programs" take between readings
int g_readings = 0;
BOOL g_readable = TRUE;

BOOL FakeFigures(ULONGLONG* pnTotal, ULONGLONG* pnAvailable) {
  g_readings++;
  *pnTotal = kTotal;
  *pnAvailable = g_available;
  g_available = g_available > g_perReading ? g_available - g_perReading : 0;
  return g_readable;
}

std::vector<int> g_begins, g_steps;
int g_stopAt = -1;
void Begin(int nStep) { g_begins.push_back(nStep); }
void Step(int nStep) {
  g_steps.push_back(nStep);
  if (nStep == g_stopAt) CMemoryRelease::RequestStop();
}

class MemoryReleaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pfnOld = CMemoryRelease::SetMemoryFigures(&FakeFigures);
    CMemoryRelease::SetCallbacks(&Begin, &Step);
    g_begins.clear();
    g_steps.clear();
    g_stopAt = -1;
    g_readings = 0;
    g_perReading = 0;
    g_readable = TRUE;
  }
  void TearDown() override {
    CMemoryRelease::SetMemoryFigures(m_pfnOld);
    CMemoryRelease::SetCallbacks(NULL, NULL);
  }
  void RunStep(int nStep, ULONGLONG nAvailable) {
    g_available = nAvailable;
    CMemoryRelease release;
    release.Run(nStep);
    EXPECT_FALSE(CMemoryRelease::IsRunning());
  }
  static std::vector<int> Upto(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; i++) v.push_back(i);
    v.push_back(0);
    return v;
  }
  CMemoryRelease::PFN_MEMORYFIGURES m_pfnOld = NULL;
};

TEST_F(MemoryReleaseTest, TheBlockIsTheStepsShareOfWhatIsAvailableLessTheReserve) {
  const ULONGLONG nReserve = CMemoryRelease::Reserve(kTotal);
  EXPECT_EQ(nReserve, kTotal / 32);
  const ULONGLONG nAvailable = 2ull << 20;
  for (int nStep = 1; nStep <= 10; nStep++) {
    const ULONGLONG nShare = nAvailable / 10 * nStep;
    const ULONGLONG nExpected = nShare < nAvailable - nReserve ? nShare : nAvailable - nReserve;
    EXPECT_EQ(CMemoryRelease::BlockSize(nStep, kTotal, nAvailable), nExpected) << nStep;
  }
  // 100 % never takes what must stay available; nothing at all when only
  // the reserve is left.
  EXPECT_EQ(CMemoryRelease::BlockSize(10, kTotal, nAvailable), nAvailable - nReserve);
  EXPECT_EQ(CMemoryRelease::BlockSize(10, kTotal, nReserve), 0u);
  EXPECT_EQ(CMemoryRelease::BlockSize(1, kTotal, 0), 0u);
  // Steps outside the menu's range are held to it.
  EXPECT_EQ(CMemoryRelease::BlockSize(0, kTotal, nAvailable), CMemoryRelease::BlockSize(1, kTotal, nAvailable));
  EXPECT_EQ(CMemoryRelease::BlockSize(11, kTotal, nAvailable), CMemoryRelease::BlockSize(10, kTotal, nAvailable));
  // Sixty-four-bit figures: 32 GB available at 50 %.
  EXPECT_EQ(CMemoryRelease::BlockSize(5, 64ull << 30, 32ull << 30), (32ull << 30) / 10 * 5);
}

TEST_F(MemoryReleaseTest, ProgressRunsFromOneToAHundredThenZero) {
  RunStep(5, 2ull << 20);
  EXPECT_EQ(g_begins, std::vector<int>{5});
  EXPECT_EQ(g_steps, Upto(100));
  // Once for the size and once before each slice.
  EXPECT_EQ(g_readings, 101);
}

TEST_F(MemoryReleaseTest, TheUserStopsItBetweenSteps) {
  g_stopAt = 37;
  RunStep(10, 2ull << 20);
  EXPECT_EQ(g_steps, Upto(37));
  // A stop asked for with no release in work does not hold up the next one.
  CMemoryRelease::RequestStop();
  g_stopAt = -1;
  g_steps.clear();
  RunStep(1, 2ull << 20);
  EXPECT_EQ(g_steps, Upto(100));
}

TEST_F(MemoryReleaseTest, ItEndsWhenWhatIsLeftAvailableFallsToTheReserve) {
  // Others take 64 kB between readings: from 1 MB available the reserve
  // (128 kB) is reached at the fifteenth reading.
  g_perReading = 64ull << 10;
  RunStep(10, 1ull << 20);
  const ULONGLONG nReserve = CMemoryRelease::Reserve(kTotal);
  int nExpected = 0;
  for (ULONGLONG nAvail = (1ull << 20) - g_perReading; nAvail > nReserve; nAvail -= g_perReading) nExpected++;
  EXPECT_EQ(g_steps, Upto(nExpected));
  EXPECT_LT(nExpected, 100);
}

TEST_F(MemoryReleaseTest, NothingToTakeOrNoFiguresEndsAtOnce) {
  RunStep(10, CMemoryRelease::Reserve(kTotal));
  EXPECT_EQ(g_steps, std::vector<int>{0});
  g_steps.clear();
  g_readable = FALSE;
  RunStep(3, 2ull << 20);
  EXPECT_EQ(g_begins, (std::vector<int>{10, 3}));
  EXPECT_EQ(g_steps, std::vector<int>{0});
}

}  // namespace
