#include "JoinProgressDlg.h"

#include "BitmapProgress.h"
#include "JoinPump.h"
#include "resource.h"

namespace {

const UINT_PTR kClockTimer = 1;
const UINT kClockPeriod = 1000;
std::atomic<bool> g_bStopRequested{false};

}  // namespace

BEGIN_MESSAGE_MAP(CJoinProgressDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_BN_CLICKED(IDC_PROGRESS_STOP, OnStop)
END_MESSAGE_MAP()

CJoinProgressDlg::CJoinProgressDlg() : CDialog(IDD, NULL) {}

CJoinProgressDlg::~CJoinProgressDlg() {
  // The window's thread uses this object until it ends.
  if (m_pThread.load() != NULL) WaitUntilClosed();
}

void CJoinProgressDlg::Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText,
                             int nIndex, int nCount, const CString& strCaption) {
  m_pRemaining = pRemaining;
  m_nTotal = nTotal;
  m_strFileText = strFileText;
  m_nIndex = nIndex;
  m_nCount = nCount;
  m_strCaption = strCaption;
  CWinThread* pThread = AfxBeginThread(ProgressThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  m_pThread = pThread;
  pThread->ResumeThread();
}

UINT CJoinProgressDlg::ProgressThreadProc(LPVOID pParam) {
  static_cast<CJoinProgressDlg*>(pParam)->RunWindow();
  return 0;
}

void CJoinProgressDlg::RunWindow() {
  // No owner: the window stays up on its own while the main dialog is hidden.
  CWinThread* pThread = AfxGetThread();
  pThread->m_pMainWnd = NULL;
  if (Create(IDD, NULL)) {
    pThread->m_pMainWnd = this;  // its own question is owned by it
    m_pProgressBar = new CBitmapProgressCtrl(GetDlgItem(IDC_PROGRESS_BAR), 100);
    SetDlgItemText(IDC_PROGRESS_LEVEL, "");
    SetDlgItemText(IDC_PROGRESS_KIND, "結合");
    SetDlgItemText(IDC_PROGRESS_FILE, m_strFileText);
    ShowIndex(m_nIndex);
    SetWindowText(m_strCaption);
    ShowWindow(SW_SHOW);
    m_nRunning = 1;
    while (m_pRemaining->load() != 0) PumpAndNap();
  }
  if (m_hWnd) {
    KillTimer(kClockTimer);
    delete m_pProgressBar;
    m_pProgressBar = NULL;
    DestroyWindow();
  }
  pThread->m_pMainWnd = NULL;
  m_nRunning = 0;
  m_pThread = NULL;
}

BOOL CJoinProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_clock.Reset(m_nTotal, ProgressStats::kOverrunIsDone);
  SetTimer(kClockTimer, kClockPeriod, NULL);
  return TRUE;
}

void CJoinProgressDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClockTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  const int nPercent = m_clock.ShowTick(m_hWnd, IDC_ELAPSED, IDC_REMAINING, m_pRemaining->load());
  if (nPercent >= 0) {
    if (m_pProgressBar) m_pProgressBar->SetPos(nPercent);
    CString strPercent;
    strPercent.Format("%d%%", nPercent);
    SetDlgItemText(IDC_PROGRESS_PERCENT, strPercent);
  }
}

// The desktop asking the window to close (Alt+F4, a session that ends) is
// the user wanting the program to end: the stop button's question.
void CJoinProgressDlg::OnClose() {
  if (GetDlgItem(IDC_PROGRESS_STOP)->IsWindowEnabled()) OnStop();
}

void CJoinProgressDlg::OnStop() {
  if (AfxMessageBox("強制終了します。よろしいですか？", MB_YESNO) != IDYES) {
    SetForegroundWindow();
    return;
  }
  // The program does not end under the join: the join stops at its next
  // block and removes its partial file first, and the program ends after it.
  g_bStopRequested = true;
  GetDlgItem(IDC_PROGRESS_STOP)->EnableWindow(FALSE);
}

BOOL CJoinProgressDlg::IsStopRequested() { return g_bStopRequested.load(); }
void CJoinProgressDlg::ClearStopRequest() { g_bStopRequested = false; }

void CJoinProgressDlg::ShowIndex(int nIndex) {
  CString strIndex;
  strIndex.Format("(%d/%d)", nIndex, m_nCount);
  SetDlgItemText(IDC_PROGRESS_INDEX, strIndex);
}

void CJoinProgressDlg::SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel) {
  SetDlgItemText(IDC_PROGRESS_FILE, lpszFileText);
  ShowIndex(nIndex);
  SetDlgItemText(IDC_PROGRESS_LEVEL, lpszLevel);
}

void CJoinProgressDlg::WaitUntilVisible() {
  while (m_nRunning.load() == 0 && m_pThread.load() != NULL) PumpAndNap();
}

void CJoinProgressDlg::WaitUntilClosed() {
  if (m_pRemaining && m_pRemaining->load() != 0) m_pRemaining->store(0);
  while (m_pThread.load() != NULL) PumpAndNap();
}
