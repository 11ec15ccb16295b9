#include "ProgressDlg.h"

int CProgressDlg::Suspend() { return m_nSuspendCount++; }

int CProgressDlg::Resume() {
  if (m_nSuspendCount == 0) return 0;
  return m_nSuspendCount--;
}
