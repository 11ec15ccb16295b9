// What both property sheet suites share: leaving no window behind.
#pragma once

#include <vector>

#include "bftest/testing.h"
#include "win/process.h"

namespace sheettest {

inline BOOL CALLBACK CollectOwn(HWND hwnd, LPARAM lParam) {
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

// Destroys this thread's top-level windows and handles what that queued.
inline void DestroyOwnWindows() {
  std::vector<HWND> own;
  EnumWindows(CollectOwn, reinterpret_cast<LPARAM>(&own));
  for (HWND h : own)
    if (IsWindow(h)) DestroyWindow(h);
  bftest::Pump();
}

}  // namespace sheettest
