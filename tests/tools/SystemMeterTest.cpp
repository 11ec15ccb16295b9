/*
 * Tests the system meter on saved proc files. The meter parses meminfo, status, cpuinfo and stat,
 * turns the figures into the seven meter texts, takes the CPU load from two stat readings, and
 * runs a thread that passes samples to a callback. CCpuUsage keeps its previous reading in
 * g_cpuPrevIdle and g_cpuPrevTime, which every object shares. The tests that use these globals
 * zero them first and again at the end, so that no reading carries over into another test.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "SystemMeter.h"
#include "TestSupport.h"

namespace {

// Turns a fixture name under proc/ into a Windows path that ReadProcText can open.
CString Fixture(const char* name) { return bftest::WinPathOf(bftest::FixturePath(std::string("proc/") + name)).c_str(); }

// A failed read is marked with EXPECT but still returns the text, possibly empty, so the parse
// check that follows also reports.
std::string Read(const char* name) {
  CString text;
  EXPECT_TRUE(ReadProcText(Fixture(name), text)) << name;
  return std::string(text);
}

TEST(SystemMeterFiles, MemInfoIsReadWithSixtyFourBitFigures) {
  const struct {
    const char* file;
    // All four figures are in kB, as the files give them.
    ULONGLONG total, available, swapTotal, swapFree;
  } cases[] = {
      {"meminfo", 8388608, 2097152, 2097152, 1572864},
      // Kernels before MemAvailable: free, buffers and cache together.
      {"meminfo-nomemavailable", 524288, 131072 + 16384 + 65536, 0, 0},
      {"meminfo-large", 6442450944ull, 4294967296ull, 1048576, 1048576},
  };
  for (const auto& c : cases) {
    MemInfo info;
    ASSERT_TRUE(ParseMemInfo(Read(c.file).c_str(), &info)) << c.file;
    EXPECT_EQ(info.nTotalKb, c.total) << c.file;
    EXPECT_EQ(info.nAvailableKb, c.available) << c.file;
    EXPECT_EQ(info.nSwapTotalKb, c.swapTotal) << c.file;
    EXPECT_EQ(info.nSwapFreeKb, c.swapFree) << c.file;
  }
  MemInfo info;
  // Without a MemTotal line the parse fails, whether the text holds other keys or nothing at all.
  EXPECT_FALSE(ParseMemInfo("SwapTotal: 10 kB\n", &info));
  EXPECT_FALSE(ParseMemInfo("", &info));
  // A line that only starts like the key is another key.
  EXPECT_TRUE(ParseMemInfo("MemTotalX: 5 kB\nMemTotal: 7 kB\n", &info));
  // The value is 7 from the exact key, not 5 from MemTotalX.
  EXPECT_EQ(info.nTotalKb, 7u);
}

TEST(SystemMeterFiles, StatusAndCpuInfoGiveTheAddressSpaceAndTheClock) {
  ULONGLONG nKb = 0;
  ASSERT_TRUE(ParseVmSize(Read("status").c_str(), &nKb));
  // The fixture's VmSize of 786432 kB.
  EXPECT_EQ(nKb, 786432u);
  // A VmPeak line is not taken for VmSize, so a status without VmSize fails.
  EXPECT_FALSE(ParseVmSize("Name:\tx\nVmPeak:\t 5 kB\n", &nKb));
  // The MHz figure 2394.457 from cpuinfo, multiplied by one million into Hz.
  EXPECT_DOUBLE_EQ(ParseCpuInfoHz(Read("cpuinfo").c_str()), 2394.457e6);
  // Without a clock line the result is 0, which FormatCpuClock shows as the unknown text.
  EXPECT_EQ(ParseCpuInfoHz("processor : 0\n"), 0);
  CString text;
  EXPECT_FALSE(ReadProcText(Fixture("no-such-file"), text));
}

TEST(SystemMeterFiles, CpuLoadComesFromTwoReadingsAndNeverDividesByZero) {
  CpuTimes before, after;
  ASSERT_TRUE(ParseCpuTimes(Read("stat-before").c_str(), &before));
  ASSERT_TRUE(ParseCpuTimes(Read("stat-after").c_str(), &after));
  // Before: 95000 ticks in all, 81000 of them counted as idle.
  EXPECT_EQ(before.nTotal, 95000u);
  EXPECT_EQ(before.nIdle, 81000u);
  // 1000 ticks passed, 600 of them idle or waiting.
  EXPECT_EQ(CpuLoadBetween(before, after), 40);
  // Each brace pair is {nIdle, nTotal}. For example, {50,100} to {50,200} is 100 ticks with no
  // idle time, which gives 100. The load is 0 when no time passed or the counters went back. From
  // {50,100} to {250,200}, 200 idle ticks over 100 would be a negative load and is shown as 0.
  const struct {
    CpuTimes a, b;
    int load;
  } cases[] = {
      {{0, 0}, {0, 0}, 0},            // nothing read yet
      {{50, 100}, {50, 100}, 0},      // no time between the readings
      {{50, 100}, {40, 90}, 0},       // the counters went back
      {{50, 100}, {150, 200}, 0},     // all idle
      {{50, 100}, {50, 200}, 100},    // never idle
      {{50, 100}, {250, 200}, 0},     // more idle than time: clamped
  };
  for (const auto& c : cases) EXPECT_EQ(CpuLoadBetween(c.a, c.b), c.load) << c.b.nIdle << "/" << c.b.nTotal;
  CpuTimes times;
  // A per-CPU line such as cpu0 is not the summary line, and a summary line with fewer than four
  // figures is refused.
  EXPECT_FALSE(ParseCpuTimes("cpu0 1 2 3 4\n", &times));
  EXPECT_FALSE(ParseCpuTimes("cpu  1 2\n", &times));
  // Old kernels give four figures only.
  ASSERT_TRUE(ParseCpuTimes("cpu  1 2 3 4\n", &times));
  // The total is 1+2+3+4 = 10, and the fourth figure, 4, is the idle count.
  EXPECT_EQ(times.nTotal, 10u);
  EXPECT_EQ(times.nIdle, 4u);
}

// Sizes under 1024 kB, and those of 1024 TB and above, give the unknown text. Below 1 GB the unit
// is MB, below 1 TB it is GB, and above that TB. The number is padded to five characters with two
// decimals. For example, 1048575 kB is 1023.999 MB, which rounds to 1024.00 and stays in MB.
TEST(SystemMeterTexts, SizesUsesAndTheClockAreFormatted) {
  const struct {
    ULONGLONG kb;
    const char* text;
  } sizes[] = {
      {0, "物理ﾒﾓﾘ 不明"},
      {1023, "物理ﾒﾓﾘ 不明"},
      {1024, "物理ﾒﾓﾘ  1.00 MB"},
      {524288, "物理ﾒﾓﾘ 512.00 MB"},
      {1048575, "物理ﾒﾓﾘ 1024.00 MB"},
      {1048576, "物理ﾒﾓﾘ  1.00 GB"},
      {8388608, "物理ﾒﾓﾘ  8.00 GB"},
      {1073741824ull, "物理ﾒﾓﾘ  1.00 TB"},
      {137438953472ull, "物理ﾒﾓﾘ 128.00 TB"},
      {1099511627776ull, "物理ﾒﾓﾘ 不明"},
  };
  for (const auto& c : sizes) EXPECT_EQ(std::string(FormatMemorySize("物理ﾒﾓﾘ", c.kb)), c.text) << c.kb;
  // The use is the share of the total not available: (8388608 - 2097152) / 8388608 = 75.00 %. A
  // zero total, or more available than the total, gives 0.00 %.
  const struct {
    ULONGLONG available, total;
    const char* text;
  } uses[] = {{2097152, 8388608, "75.00 %"}, {0, 100, "100.00 %"}, {100, 100, "0.00 %"},
              {0, 0, "0.00 %"}, {200, 100, "0.00 %"}, {1, 3, "66.67 %"}};
  for (const auto& c : uses)
    EXPECT_EQ(std::string(FormatMemoryUse(c.available, c.total)), c.text) << c.available << "/" << c.total;
  // From 1 GHz up the clock is shown in GHz, below it in MHz. 2394.457e6 gives 2.39 GHz, and zero
  // gives the unknown text.
  const struct {
    double hz;
    const char* text;
  } clocks[] = {{3.0e9, "CPU 3.00 GHz"},   {1.0e9, "CPU 1.00 GHz"},  {999.99e6, "CPU 999.99 MHz"},
                {800e6, "CPU 800.00 MHz"}, {2394.457e6, "CPU 2.39 GHz"}, {0, "CPU 不明"}};
  for (const auto& c : clocks) EXPECT_EQ(std::string(FormatCpuClock(c.hz)), c.text) << c.hz;
}

// The texts come in this order: physical size and use, paging size and use, virtual size and use,
// CPU load. A load of -1 is printed as it stands.
TEST(SystemMeterTexts, TheSevenTextsFollowTheFiles) {
  MemInfo mem;
  ASSERT_TRUE(ParseMemInfo(Read("meminfo").c_str(), &mem));
  MeterFigures f;
  f.nPhysTotalKb = mem.nTotalKb;
  f.nPhysAvailKb = mem.nAvailableKb;
  f.nSwapTotalKb = mem.nSwapTotalKb;
  f.nSwapFreeKb = mem.nSwapFreeKb;
  f.nVirtualTotalKb = 137438953472ull;
  ASSERT_TRUE(ParseVmSize(Read("status").c_str(), &f.nVirtualUsedKb));
  f.nCpuLoad = -1;
  CString texts[kMeterTexts];
  FormatMeterTexts(f, texts);
  const char* expected[kMeterTexts] = {"物理ﾒﾓﾘ  8.00 GB", "75.00 %", "ﾍﾟｰｼﾞﾝｸﾞ  2.00 GB", "25.00 %",
                                       "仮想ﾒﾓﾘ 128.00 TB", "0.00 %",   "-1 %"};
  for (int i = 0; i < kMeterTexts; i++) EXPECT_EQ(std::string(texts[i]), expected[i]) << i;
  // No swap and an address space smaller than what is in use.
  f.nSwapTotalKb = f.nSwapFreeKb = 0;
  f.nVirtualTotalKb = 1024;
  f.nVirtualUsedKb = 4096;
  FormatMeterTexts(f, texts);
  EXPECT_EQ(std::string(texts[2]), "ﾍﾟｰｼﾞﾝｸﾞ 不明");
  EXPECT_EQ(std::string(texts[3]), "0.00 %");
  EXPECT_EQ(std::string(texts[5]), "100.00 %");
}

// The first reading is compared with the zeroed globals and gives 0. LookUpQueryFunction tells
// whether the stat file can be read at all.
TEST(CpuUsage, FirstCallGivesZeroThenTheLoadAndAMissingFileMinusOne) {
  g_cpuPrevIdle = g_cpuPrevTime = 0;
  CCpuUsage first;
  first.m_strStatPath = Fixture("stat-before");
  EXPECT_TRUE(first.LookUpQueryFunction());
  EXPECT_EQ(first.GetCpuUsage(), 0);
  // Another object goes on from the reading the first one left.
  CCpuUsage second;
  second.m_strStatPath = Fixture("stat-after");
  // 40 %, from the stat-before reading the first object stored.
  EXPECT_EQ(second.GetCpuUsage(), 40);
  CCpuUsage missing;
  missing.m_strStatPath = Fixture("no-such-file");
  EXPECT_FALSE(missing.LookUpQueryFunction());
  // An unreadable stat file gives -1.
  EXPECT_EQ(missing.GetCpuUsage(), -1);
  g_cpuPrevIdle = g_cpuPrevTime = 0;
}

// The meter's thread on the saved files: the clock once, then a sample per
// cycle while the pane is free or the owner is in the tray.
struct MeterRecord {
  // The callback runs on the meter's thread, so both the appending and the counting hold this
  // mutex.
  static std::mutex mutex;
  static std::vector<std::vector<std::string>> samples;
  static void Callback(const CString* texts) {
    std::vector<std::string> v;
    for (int i = 0; i < kMeterTexts; i++) v.push_back(std::string(texts[i]));
    std::lock_guard<std::mutex> hold(mutex);
    samples.push_back(v);
  }
  static size_t Count() {
    std::lock_guard<std::mutex> hold(mutex);
    return samples.size();
  }
};
std::mutex MeterRecord::mutex;
std::vector<std::vector<std::string>> MeterRecord::samples;

TEST(SystemMeterThread, SamplesOnlyWhileWantedAndStopsWhenAsked) {
  MeterRecord::samples.clear();
  g_cpuPrevIdle = g_cpuPrevTime = 0;
  CCriticalSection lock;
  // Both the pane flag and the tray flag are 0 at the start, so the thread may not sample until
  // one is set.
  BYTE bRun = 1, bPaneFree = 0, bInTray = 0, bNT = 1;
  // Stays "-" until the meter writes the clock text, which starts with "CPU ".
  char szClock[260] = "-";
  CSystemMeter meter;
  meter.m_strMemInfoPath = Fixture("meminfo");
  meter.m_strStatusPath = Fixture("status");
  meter.m_strStatPath = Fixture("stat-before");
  meter.m_nClockMs = 50;
  meter.m_nCycleMs = 10;
  meter.Init({&bRun, &bPaneFree, &bInTray, &bNT, szClock, &lock}, &MeterRecord::Callback);
  meter.Start();
  ASSERT_NE(meter.m_hThread, nullptr);
  // The clock first (the thread runs at idle priority: on a busy machine
  // it may wait its turn).
  std::string clock;
  // Waits up to 1000 × 10 ms = 10 s, reading szClock under the same lock the meter writes it
  // under.
  for (int i = 0; i < 1000 && clock.rfind("CPU ", 0) != 0; i++) {
    ::Sleep(10);
    CSingleLock hold(&lock, TRUE);
    clock = szClock;
  }
  EXPECT_EQ(clock.rfind("CPU ", 0), 0u) << clock;
  // Busy pane, not in the tray: cycles pass without a sample.
  ::Sleep(100);
  // 100 ms is about ten 10 ms cycles, all with no sample taken.
  EXPECT_EQ(MeterRecord::Count(), 0u);
  {
    CSingleLock hold(&lock, TRUE);
    // The flag is set under the lock, as the thread reads it under the same lock.
    bInTray = 1;
  }
  // Waits up to 10 s for two samples.
  for (int i = 0; i < 1000 && MeterRecord::Count() < 2; i++) ::Sleep(10);
  meter.Stop();
  // Stop must end the thread within 5 s and clear m_bRunning.
  ASSERT_EQ(::WaitForSingleObject(meter.m_hThread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(meter.m_bRunning.load(), 0);
  ASSERT_GE(MeterRecord::samples.size(), 2u);
  EXPECT_EQ(MeterRecord::samples[0][0], "物理ﾒﾓﾘ  8.00 GB");
  EXPECT_EQ(MeterRecord::samples[0][1], "75.00 %");
  EXPECT_EQ(MeterRecord::samples[0][6], "0 %");  // the first load of the program
  // Reset so that no later test starts from this thread's reading.
  g_cpuPrevIdle = g_cpuPrevTime = 0;
}

}  // namespace
