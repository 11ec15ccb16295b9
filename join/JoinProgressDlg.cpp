#include "JoinProgressDlg.h"

#include "BitmapProgress.h"
#include "JoinPump.h"
#include "resource.h"

namespace {

const UINT_PTR kClockTimer = 1;
const UINT kClockPeriod = 1000;
std::atomic<bool> g_bStopRequested{false};

}  // namespace

void JoinClock::Reset(ULONGLONG nTotalBytes) {
  *this = JoinClock();
  nTotal = nTotalBytes;
  nOnePercent = nTotalBytes / 100;
  nLastRemaining = nTotalBytes;
}

CString JoinClock::FormatClock(ULONGLONG nSeconds) {
  CString strClock;
  strClock.Format("%02d:%02d:%02d", static_cast<int>(nSeconds / 3600 % 24), static_cast<int>(nSeconds / 60 % 60),
                  static_cast<int>(nSeconds % 60));
  return strClock;
}

void JoinClock::Tick(ULONGLONG nRemaining, CString* pstrElapsed, CString* pstrRemaining, int* pnPercent) {
  *pstrElapsed = FormatClock(++nElapsed);
  pstrRemaining->Empty();
  *pnPercent = -1;
  // Pieces holding more than the stored size take the counter below zero,
  // where it wraps: what is past the total counts as done.
  if (nRemaining > nTotal) nRemaining = 0;
  if (nRemaining != nLastRemaining) {
    ++nMovingTicks;
    nDone += nLastRemaining > nRemaining ? nLastRemaining - nRemaining : 0;
    const ULONGLONG nAverage = nDone / nMovingTicks;
    if (nAverage != 0) *pstrRemaining = FormatClock(nRemaining / nAverage);
    nLastRemaining = nRemaining;
  }
  // Below 100 bytes one percent is nothing: such a join is done at once.
  const ULONGLONG nPercent = nOnePercent == 0 ? 100 : (nTotal - nRemaining) / nOnePercent;
  if (nPercent <= 100 && static_cast<int>(nPercent) != nLastPercent) {
    *pnPercent = static_cast<int>(nPercent);
    nLastPercent = *pnPercent;
  }
}

int JoinClock::ShowTick(HWND hDlg, ULONGLONG nRemaining) {
  CString strElapsed, strRemaining;
  int nPercent;
  Tick(nRemaining, &strElapsed, &strRemaining, &nPercent);
  ::SetDlgItemText(hDlg, IDC_ELAPSED, strElapsed);
  if (!strRemaining.IsEmpty()) ::SetDlgItemText(hDlg, IDC_REMAINING, strRemaining);
  return nPercent;
}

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
  m_clock.Reset(m_nTotal);
  SetTimer(kClockTimer, kClockPeriod, NULL);
  return TRUE;
}

void CJoinProgressDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClockTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  const int nPercent = m_clock.ShowTick(m_hWnd, m_pRemaining->load());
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
