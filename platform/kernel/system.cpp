// Memory status, version, processor information, computer and user names.
#include "win/system.h"

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The user part of the address space on a 64-bit Linux.
const ULONGLONG kUserAddressSpace = sizeof(void*) == 8 ? (1ull << 47) : (3ull << 30);

// A "Name:   123 kB" field of a /proc file, in bytes; -1 when missing.
long long KbField(const std::string& text, const char* name) {
  // The leading newline makes only a field at the start of a line match; prepending one to the
  // text lets the first line match too.
  std::string key = std::string("\n") + name + ":";
  size_t pos = ("\n" + text).find(key);
  if (pos == std::string::npos) return -1;
  // The key matched at pos in the padded text, so text + pos + key.size() - 1 points just past the
  // colon, and atoll skips the spaces: "MemTotal:   16 kB" gives 16 * 1024 = 16384.
  return std::atoll(text.c_str() + pos + key.size() - 1) * 1024;
}

// A file that cannot be read gives an empty string, so every field read from it counts as missing.
std::string ReadProcFile(const char* path) {
  std::ifstream f(path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// For the 32-bit fields of MEMORYSTATUS: 8 GiB reports as 4294967295.
SIZE_T Clamp32(DWORDLONG v) { return static_cast<SIZE_T>(std::min<DWORDLONG>(v, 0xFFFFFFFFull)); }

// Copies a name and its size as GetComputerName and GetUserName report them.
BOOL CopyName(const std::string& name, LPSTR buffer, LPDWORD size, DWORD tooSmallError, bool countNul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size needed counts the terminating NUL: "host" needs 5, and that is what *size reports
  // when the buffer is missing or too small.
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(tooSmallError);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = countNul ? needed : needed - 1;
  return TRUE;
}

}  // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX m) {
  if (!m || m->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string info = ReadProcFile("/proc/meminfo");
  const long long total = std::max(0LL, KbField(info, "MemTotal"));
  long long avail = KbField(info, "MemAvailable");
  // Without MemAvailable, free, buffers and cached memory together stand in for it.
  if (avail < 0) avail = KbField(info, "MemFree") + KbField(info, "Buffers") + KbField(info, "Cached");
  // Keeps the available amount within 0 to total, so the load below stays within 0 to 100.
  avail = std::clamp(avail, 0LL, total);
  const long long swapTotal = std::max(0LL, KbField(info, "SwapTotal"));
  const long long swapFree = std::clamp(KbField(info, "SwapFree"), 0LL, swapTotal);

  ULONGLONG virtualTotal = kUserAddressSpace;
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    virtualTotal = std::min<ULONGLONG>(virtualTotal, limit.rlim_cur);
  // This process's own virtual size counts as the address space already used.
  const long long used = std::max(0LL, KbField(ReadProcFile("/proc/self/status"), "VmSize"));

  m->ullTotalPhys = static_cast<DWORDLONG>(total);
  m->ullAvailPhys = static_cast<DWORDLONG>(avail);
  // With 8 GiB in total and 2 GiB available the load is (8 - 2) * 100 / 8 = 75.
  m->dwMemoryLoad = total > 0 ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
  // The page file is reported as physical memory plus swap.
  m->ullTotalPageFile = static_cast<DWORDLONG>(total + swapTotal);
  m->ullAvailPageFile = static_cast<DWORDLONG>(avail + swapFree);
  m->ullTotalVirtual = virtualTotal;
  // The min keeps the subtraction from wrapping when the used size exceeds the limit.
  m->ullAvailVirtual = virtualTotal - std::min<ULONGLONG>(virtualTotal, static_cast<ULONGLONG>(used));
  m->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS m) {
  if (!m) return;
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  // Its result is not checked: dwLength is set above, so the size test passes.
  GlobalMemoryStatusEx(&ex);
  m->dwLength = sizeof(MEMORYSTATUS);
  m->dwMemoryLoad = ex.dwMemoryLoad;
  m->dwTotalPhys = Clamp32(ex.ullTotalPhys);
  m->dwAvailPhys = Clamp32(ex.ullAvailPhys);
  m->dwTotalPageFile = Clamp32(ex.ullTotalPageFile);
  m->dwAvailPageFile = Clamp32(ex.ullAvailPageFile);
  m->dwTotalVirtual = Clamp32(ex.ullTotalVirtual);
  m->dwAvailVirtual = Clamp32(ex.ullAvailVirtual);
}

BOOL GetVersionEx(LPOSVERSIONINFO v) {
  // Only the two known structure sizes are accepted; any other fails with
  // ERROR_INSUFFICIENT_BUFFER.
  if (!v || (v->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) && v->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  v->dwMajorVersion = 5;
  v->dwMinorVersion = 1;
  v->dwBuildNumber = 2600;
  v->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::snprintf(v->szCSDVersion, sizeof v->szCSDVersion, "Service Pack 3");
  // Only the larger structure has room for these fields.
  if (v->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEX>(v);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;  // Professional: no VER_SUITE_PERSONAL
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

// Major version in the low byte, minor in the next and the build in the high word: 5 | 0x100 |
// 0x0A280000 = 0x0A280105.
DWORD GetVersion() { return 5u | (1u << 8) | (2600u << 16); }

void GetSystemInfo(LPSYSTEM_INFO si) {
  if (!si) return;
  *si = SYSTEM_INFO{};
#if defined(__x86_64__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  si->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__i386__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  si->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#elif defined(__aarch64__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  si->dwPageSize = static_cast<DWORD>(page);
  // Windows maps views at 64 KiB steps; that is a whole number of pages here too.
  si->dwAllocationGranularity = static_cast<DWORD>(std::max(page, 65536L));
  si->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
  si->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(kUserAddressSpace - 0x10001));
  long n = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  si->dwNumberOfProcessors = static_cast<DWORD>(n);
  // One bit for each processor online, 4 giving 0xF; at 64 or more every bit is set, as a shift by
  // the full width is undefined.
  si->dwActiveProcessorMask = n >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << n) - 1;
}

BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize) {
  char host[256] = {};
  // One byte short of the buffer, so the zero the initialiser left ends even a cut-off name.
  if (gethostname(host, sizeof host - 1) != 0) return FailFromErrno();
  return CopyName(host, lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  std::string name;
  passwd pw;
  passwd* found = nullptr;
  char buf[4096];
  // The account entry is read into a stack buffer; with no entry the numeric user id stands as the
  // name.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found)
    name = found->pw_name;
  else
    name = std::to_string(geteuid());  // no account entry (a bare container)
  return CopyName(name, lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}
