#include "JoinJob.h"

#include "JoinDlg.h"
#include "JoinFile.h"
#include "JoinProgressDlg.h"

namespace {

UINT JoinJobThreadProc(LPVOID pParam) {
  CJoinJob* pJob = static_cast<CJoinJob*>(pParam);
  pJob->Run();
  pJob->m_pThread = NULL;
  return 0;
}

}  // namespace

void CJoinJob::Start(CJoinDlg* pDlg, JoinMode nMode) {
  m_pDlg = pDlg;
  m_nMode = nMode;
  // Made suspended and stored before it runs, so that a job ending at once
  // never leaves a stale pointer behind for the dialog to wait on.
  CWinThread* pThread = AfxBeginThread(JoinJobThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  m_pThread = pThread;
  pThread->ResumeThread();
}

void CJoinJob::Run() {
  m_pDlg->AddTrayIcon(m_nMode);
  CJoinFile* pFile = new CJoinFile;
  if (m_nMode == kJoinModeJoin)
    pFile->Join(m_pDlg);
  else
    pFile->CheckPieces(m_pDlg);
  delete pFile;
  m_pDlg->RemoveTrayIcon(m_nMode);
  // A join stopped from its progress window ends the program once the
  // partial file is gone.
  if (CJoinProgressDlg::IsStopRequested()) {
    CJoinProgressDlg::ClearStopRequest();
    CJoinDlg::EndProgram(-1);
  }
}
