// Shared pieces of the job and progress window tests: the caller's wait for a job,
// and a recorded window of the test thread standing in for the main window.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ArchiveJob.h"
#include "bftest/testing.h"

namespace jobtest {

// The caller's wait, as every command does it: pump, nap, until the job's thread
// pointer is NULL. False when the job has not ended within the time-out.
bool WaitForJob(CArchiveJob& job, DWORD timeoutMs = bftest::kDefaultWait);

// A window of the test thread that is the application's main window while it lives;
// what it receives is recorded.
class StandInMainWindow {
public:
  StandInMainWindow();
  ~StandInMainWindow();

  HWND Handle() const { return m_hWnd; }
  bftest::MessageRecorder& Recorder() { return m_rec; }
  // The recorded messages between nFirst and nLast, in order.
  std::vector<bftest::Recorded> Take(UINT nFirst, UINT nLast);

private:
  bftest::MessageRecorder m_rec;
  HWND m_hWnd = NULL;
  CWnd m_wnd;
};

}  // namespace jobtest
