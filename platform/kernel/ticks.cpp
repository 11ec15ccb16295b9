// Tick counts and the performance counter.
#include <time.h>

#include "win/sync.h"

namespace {

ULONGLONG Nanoseconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(ts.tv_nsec);
}

}  // namespace

// The boot-time clock goes on through a suspend, as Windows' tick count does.
ULONGLONG GetTickCount64() { return Nanoseconds(CLOCK_BOOTTIME) / 1000000ull; }

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(Nanoseconds(CLOCK_MONOTONIC));
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}
