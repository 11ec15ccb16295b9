// The join program's threads wait for each other by pumping their own queue,
// so that the windows of every thread keep answering meanwhile.
#pragma once

#include <afxwin.h>

// Handles everything in the calling thread's queue, then gives the other
// threads a millisecond.
inline void PumpAndNap() {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ::Sleep(1);
}
