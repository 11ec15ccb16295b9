/*
 * Helpers for the job tests: WaitForJob pumps the test thread's messages until a job's thread
 * pointer clears, and StandInMainWindow makes a recorded window the application's main window for
 * as long as it lives.
 */
#include "JobTestSupport.h"

namespace jobtest {

bool WaitForJob(CArchiveJob& job, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (job.m_pThread != NULL) {
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    ::Sleep(1);
    // GetTickCount arithmetic is unsigned, so the elapsed time stays right across the tick
    // counter's wrap.
    if (::GetTickCount() - start > timeoutMs) return false;
  }
  return true;
}

StandInMainWindow::StandInMainWindow() {
  m_hWnd = m_rec.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200, NULL, 0, 0, "BrineFarrow");
  m_wnd.Attach(m_hWnd);
  AfxGetApp()->m_pMainWnd = &m_wnd;
}

StandInMainWindow::~StandInMainWindow() {
  AfxGetApp()->m_pMainWnd = NULL;
  m_wnd.Detach();
  ::DestroyWindow(m_hWnd);
  bftest::Pump();
}

// Keeps only messages from nFirst to nLast, both ends included, in the order the recorder took
// them.
std::vector<bftest::Recorded> StandInMainWindow::Take(UINT nFirst, UINT nLast) {
  std::vector<bftest::Recorded> picked;
  for (const bftest::Recorded& r : m_rec.Take())
    if (r.msg >= nFirst && r.msg <= nLast) picked.push_back(r);
  return picked;
}

}  // namespace jobtest
