/*
 * Checks the Windows kernel calls for memory status, version, system information, environment
 * variables, computer and user names, global and local blocks, and virtual memory against what
 * callers rely on. Each test fills a record and calls through windows.h. It then compares the
 * results with fixed figures or with each other. It repeats the call with a bad size, handle,
 * address or name to pin down both the failure value and the last-error code. Where a test sets
 * the last error beforehand, it does so to show that the call itself wrote the code it checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "windows.h"

namespace {

TEST(MemoryStatusTest, ExtendedRecordHoldsSaneValues) {
  MEMORYSTATUSEX m{};
  // dwLength must hold the record's size before the call, or the call refuses the record, as the
  // wrong-size case below shows.
  m.dwLength = sizeof m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  // 16ull << 20 is 16 MiB.
  EXPECT_GT(m.ullTotalPhys, 16ull << 20);
  EXPECT_GT(m.ullAvailPhys, 0ull);
  EXPECT_LE(m.ullAvailPhys, m.ullTotalPhys);
  EXPECT_LE(m.dwMemoryLoad, 100u);
  // The test expects the page-file total to include physical memory, so it can never be the
  // smaller of the two.
  EXPECT_GE(m.ullTotalPageFile, m.ullTotalPhys);
  EXPECT_LE(m.ullAvailPageFile, m.ullTotalPageFile);
  EXPECT_GT(m.ullAvailVirtual, 0ull);
  EXPECT_LT(m.ullAvailVirtual, m.ullTotalVirtual);

  MEMORYSTATUSEX wrongSize{};
  // 32 bytes matches no MEMORYSTATUSEX, so the call must fail with ERROR_INVALID_PARAMETER instead
  // of filling the record.
  wrongSize.dwLength = 32;
  EXPECT_FALSE(GlobalMemoryStatusEx(&wrongSize));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

// The legacy record gives the same figures cut to 32 bits, so a caller that
// divides them never sees a wrapped-around small number.
TEST(MemoryStatusTest, LegacyRecordClampsTo32Bits) {
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  MEMORYSTATUS m{};
  GlobalMemoryStatus(&m);
  ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
  // Mirrors the rule under test: a 64-bit figure above 0xFFFFFFFF becomes 0xFFFFFFFF and anything
  // else passes unchanged, so 6 GiB reads as 4 GiB less one byte.
  auto clamp = [](DWORDLONG v) { return v > 0xFFFFFFFFull ? SIZE_T{0xFFFFFFFF} : SIZE_T(v); };
  EXPECT_EQ(m.dwLength, sizeof m);
  EXPECT_EQ(m.dwTotalPhys, clamp(ex.ullTotalPhys));
  EXPECT_EQ(m.dwTotalPageFile, clamp(ex.ullTotalPageFile));
  EXPECT_EQ(m.dwTotalVirtual, clamp(ex.ullTotalVirtual));
  EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
  EXPECT_LE(m.dwAvailVirtual, SIZE_T{0xFFFFFFFF});
  EXPECT_GT(ex.ullTotalVirtual, 0xFFFFFFFFull);  // a 64-bit address space: the clamp is in play
}

TEST(VersionTest, ReportsWindowsXpProfessional) {
  OSVERSIONINFOEX ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  // OSVERSIONINFOEX begins with the OSVERSIONINFO fields, so the extended record is passed through
  // the plain pointer type and its size field tells the call which record it got.
  ASSERT_TRUE(GetVersionEx(reinterpret_cast<LPOSVERSIONINFO>(&ex)));
  // The layer reports NT 5.1, build 2600, as a workstation without the personal suite bit.
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.dwBuildNumber, 2600u);
  EXPECT_EQ(ex.dwPlatformId, DWORD{VER_PLATFORM_WIN32_NT});
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(ex.wSuiteMask & VER_SUITE_PERSONAL, 0);

  OSVERSIONINFO plain{};
  plain.dwOSVersionInfoSize = sizeof plain;
  ASSERT_TRUE(GetVersionEx(&plain));
  EXPECT_EQ(plain.dwMajorVersion, 5u);
  EXPECT_EQ(plain.dwMinorVersion, 1u);

  OSVERSIONINFO wrong{};
  // Four bytes short of the record's size is refused with ERROR_INSUFFICIENT_BUFFER.
  wrong.dwOSVersionInfoSize = sizeof wrong - 4;
  EXPECT_FALSE(GetVersionEx(&wrong));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});

  // GetVersion packs the major version into the low byte, the minor into the next byte and the
  // build into the high word: 5, 1 and 2600 here.
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
  EXPECT_EQ(HIWORD(v), 2600);  // bit 31 clear: the NT family
}

TEST(SystemInfoTest, ProcessorsPagesAndGranularity) {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  EXPECT_GE(si.dwPageSize, 4096u);
  // x & (x - 1) is zero only for a power of two, for example 4096 & 4095 = 0.
  EXPECT_EQ(si.dwPageSize & (si.dwPageSize - 1), 0u);
  EXPECT_GE(si.dwAllocationGranularity, 65536u);
  // The granularity must be a whole number of pages, for example 65536 / 4096 = 16.
  EXPECT_EQ(si.dwAllocationGranularity % si.dwPageSize, 0u);
  EXPECT_NE(si.dwActiveProcessorMask, 0u);
}

TEST(EnvironmentTest, GetSetAndDelete) {
  ASSERT_TRUE(SetEnvironmentVariable("BF_SYSTEST_VAR", "value 1"));
  char buf[64];
  // The result is the length without the NUL: "value 1" is 7 characters.
  EXPECT_EQ(GetEnvironmentVariable("BF_SYSTEST_VAR", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "value 1");
  // Too small: the size needed, with the terminating NUL.
  EXPECT_EQ(GetEnvironmentVariable("BF_SYSTEST_VAR", buf, 7), 8u);

  // An empty value is set, not deleted. Reading it returns 0 but leaves ERROR_SUCCESS, which is
  // how a caller tells it from a missing name.
  ASSERT_TRUE(SetEnvironmentVariable("BF_SYSTEST_VAR", ""));
  // Seeds a stale error so the check below proves the call cleared it.
  SetLastError(123);
  EXPECT_EQ(GetEnvironmentVariable("BF_SYSTEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});

  // A null value deletes the name, so the read now fails with ERROR_ENVVAR_NOT_FOUND.
  ASSERT_TRUE(SetEnvironmentVariable("BF_SYSTEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariable("BF_SYSTEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ENVVAR_NOT_FOUND});
  // A name may not contain '='.
  EXPECT_FALSE(SetEnvironmentVariable("BAD=NAME", "x"));
}

TEST(EnvironmentTest, ExpandReplacesKnownNamesAndKeepsTheRest) {
  SetEnvironmentVariable("BF_EXP_A", "alpha");
  SetEnvironmentVariable("BF_EXP_B", "beta");
  SetEnvironmentVariable("BF_EXP_NONE", nullptr);
  // An unknown name keeps its percent signs, and its closing % can open the next name. In
  // "%BF_EXP_NONE%BF_EXP_A%", "%BF_EXP_NONE" stays as it is and "%BF_EXP_A%" becomes "alpha". A
  // lone % or an empty %% pair is copied unchanged.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%BF_EXP_A%\\x", "alpha\\x"},
      {"%BF_EXP_A%%BF_EXP_B%", "alphabeta"},
      {"%BF_EXP_NONE%", "%BF_EXP_NONE%"},
      {"%BF_EXP_NONE%BF_EXP_A%", "%BF_EXP_NONEalpha"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"no vars", "no vars"},
  };
  for (const Case& c : cases) {
    char buf[128];
    DWORD n = ExpandEnvironmentStrings(c.in, buf, sizeof buf);
    EXPECT_STREQ(buf, c.out) << c.in;
    // The count returned includes the terminating NUL.
    EXPECT_EQ(n, std::strlen(c.out) + 1) << c.in;
  }
  char tiny[4];
  // A buffer that is too small gets the size needed instead: "alpha" plus its NUL is 6.
  EXPECT_EQ(ExpandEnvironmentStrings("%BF_EXP_A%", tiny, sizeof tiny), 6u);
}

TEST(NamesTest, ComputerAndUserNamesReportSizes) {
  char buf[256];
  DWORD size = sizeof buf;
  ASSERT_TRUE(GetComputerName(buf, &size));
  EXPECT_EQ(size, std::strlen(buf));  // without the NUL
  DWORD small = 1;
  EXPECT_FALSE(GetComputerName(buf, &small));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BUFFER_OVERFLOW});
  // On overflow GetComputerName reports the size needed with the NUL, one more than the length it
  // returned on success.
  EXPECT_EQ(small, size + 1);

  size = sizeof buf;
  ASSERT_TRUE(GetUserName(buf, &size));
  EXPECT_EQ(size, std::strlen(buf) + 1);  // with the NUL
  EXPECT_GT(std::strlen(buf), 0u);
  small = 1;
  EXPECT_FALSE(GetUserName(buf, &small));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  // GetUserName counts the NUL on both success and failure, so the size it asks for equals the
  // earlier result.
  EXPECT_EQ(small, size);
}

TEST(GlobalMemoryTest, MoveableBlockIsReachedThroughLock) {
  // GHND asks for a moveable, zero-filled block. Its handle is not an address, and the bytes are
  // reached only through GlobalLock.
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 100u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;  // zero-initialised
  std::memcpy(p, "clip", 5);
  // Locking again returns the same address, and the block is now locked twice.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // locked twice: still locked
  SetLastError(123);
  // The final unlock returns FALSE with NO_ERROR, which marks a block left unlocked rather than a
  // failure; the seeded 123 shows that the call wrote the code.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), DWORD{NO_ERROR});
  EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "clip");
  GlobalUnlock(h);
  // GlobalFree returns NULL on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // already freed
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST(GlobalMemoryTest, FixedBlockHandleIsItsAddress) {
  // GPTR asks for a fixed, zero-filled block, so the handle is the address and locking returns it
  // unchanged.
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(static_cast<char*>(h)[15], 0);
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalFree(h), nullptr);

  HLOCAL l = LocalAlloc(LPTR, 8);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(static_cast<char*>(l)[7], 0);
  EXPECT_EQ(LocalFree(l), nullptr);
}

TEST(VirtualMemoryTest, RangeComesZeroedAndIsReleasedOnce) {
  // 3 MiB spans many pages, so the last byte tests the far end of the zeroed range.
  const SIZE_T n = 3 << 20;
  unsigned char* p = static_cast<unsigned char*>(VirtualAlloc(NULL, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[n - 1], 0);
  memset(p, 0xA5, n);
  EXPECT_EQ(p[n / 2], 0xA5);
  EXPECT_FALSE(VirtualFree(p, n, MEM_RELEASE));  // a release names no size
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(VirtualFree(p + 4096, 0, MEM_RELEASE));  // nor a place inside the range
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  // Only the base address with a size of 0 releases the whole range, and a second release finds
  // nothing there.
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

  // A request for zero bytes is refused.
  EXPECT_EQ(VirtualAlloc(NULL, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  // The test expects a reserve without a commit to be refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(VirtualAlloc(NULL, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
