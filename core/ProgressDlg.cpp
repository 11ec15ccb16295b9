#include "ProgressDlg.h"

#include "BitmapProgress.h"
#include "BrineFarrowApp.h"
#include "resource.h"

namespace {

const UINT_PTR kClockTimer = 10;
const UINT kClockPeriod = 1000;
const int kBarUpper = 100;
const COLORREF kAbortShade = RGB(0x37, 0x37, 0xFF);

// The stop the user asked for, for the whole program.
std::atomic<bool> g_bStopRequested{false};
std::atomic<bool> g_bLeaveTrayOnStop{false};
std::atomic<CProgressDlg::PFN_LEAVETRAY> g_pfnLeaveTray{NULL};

void EndProgramNow(int nExitCode) { ::ExitProcess(static_cast<UINT>(nExitCode)); }
std::atomic<CProgressDlg::PFN_ENDPROGRAM> g_pfnEndProgram{&EndProgramNow};

LPCTSTR KindText(short nKind) {
  switch (nKind) {
    case kProgressAdd:
      return "追加";
    case kProgressExtract:
      return "解凍";
    case kProgressDecode:
      return "デコード";
    case kProgressSplit:
      return "分割";
    default:
      return NULL;
  }
}

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// Pumps the calling thread's queue once and gives the other threads a moment.
void PumpAndNap() {
  Pump();
  ::Sleep(1);
}

// Pumps the calling thread's queue until hObject is signalled or a message
// comes, at most dwMilliseconds: waking on the event itself, a short job does
// not wait out a nap after it ended.
void PumpAndWait(HANDLE hObject, DWORD dwMilliseconds) {
  Pump();
  ::MsgWaitForMultipleObjects(hObject ? 1 : 0, hObject ? &hObject : NULL, FALSE, dwMilliseconds, QS_ALLINPUT);
}

// The longest a window thread sleeps between looks at its counter; ending it
// early posts it a message.
const DWORD kCounterLook = 50;

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_BN_CLICKED(IDC_PROGRESS_ABORT, OnAbort)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CProgressDlg::~CProgressDlg() {
  // The window's thread uses this object until it ends: an operation that deletes
  // the window early still waits for that.
  if (m_pThread.load() != NULL) CloseAndWait();
  if (m_hThread) ::CloseHandle(m_hThread);
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS_ABORT, m_btnAbort);
}

void CProgressDlg::Start(ProgressCounter* pRemaining, ULONGLONG nTotal, CString strFileText, int nIndex,
                         int nCount, CString strCaption, short nKind) {
  m_pRemaining = pRemaining;
  m_nTotal = nTotal;
  m_stats.Reset(nTotal);  // one percent is total / 100
  m_strFileText = strFileText;
  m_nIndex = nIndex;
  m_nCount = nCount;
  m_strCaption = strCaption;
  m_nKind = nKind;
  m_pbTaskTray = &theApp.m_settings.m_bTaskTray;
  // Made suspended and stored before it runs, so that a window that ends at once is
  // never taken for a running one; our own handle keeps Suspend and Resume safe
  // after the thread object has deleted itself.
  CWinThread* pThread = AfxBeginThread(ProgressThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  if (m_hThread) ::CloseHandle(m_hThread);
  m_hThread = NULL;
  ::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &m_hThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  m_nThreadId = pThread->m_nThreadID;
  m_pThread = pThread;
  pThread->ResumeThread();
}

UINT CProgressDlg::ProgressThreadProc(LPVOID pParam) {
  static_cast<CProgressDlg*>(pParam)->RunWindow();
  return 0;
}

void CProgressDlg::RunWindow() {
  m_nRunning = 0;
  // The window has no owner: it stays up on its own while the main window waits.
  CWinThread* pThread = AfxGetThread();
  CWnd* pAppMainWnd = pThread->m_pMainWnd;
  pThread->m_pMainWnd = NULL;
  if (Create(IDD, NULL)) {
    // Its own questions are owned by it.
    pThread->m_pMainWnd = this;
    m_pProgressBar = new CBitmapProgressCtrl(GetDlgItem(IDC_PROGRESS_BAR), kBarUpper);
    SetDlgItemText(IDC_PROGRESS_LEVEL, "");
    SetDlgItemText(IDC_PROGRESS_FILE, m_strFileText);
    ShowIndex(m_nIndex);
    if (LPCTSTR lpszKind = KindText(m_nKind)) SetDlgItemText(IDC_PROGRESS_KIND, lpszKind);
    SetWindowText(m_strCaption);
    ShowWindow(SW_SHOW);
    m_nRunning = 1;
    for (ULONGLONG nRemaining; (nRemaining = m_pRemaining->load()) != 0;) {
      ShowPercent(m_stats.NewPercent(nRemaining));
      PumpAndWait(NULL, kCounterLook);
    }
  }
  if (m_hWnd) {
    KillTimer(kClockTimer);
    // The bar goes first, while the control it covers is still there.
    delete m_pProgressBar;
    m_pProgressBar = NULL;
    DestroyWindow();
  }
  pThread->m_pMainWnd = NULL;
  if (pAppMainWnd && ::IsWindow(pAppMainWnd->GetSafeHwnd())) ::SetForegroundWindow(pAppMainWnd->GetSafeHwnd());
  m_nRunning = 0;
  m_pThread = NULL;
}

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnAbort.SetShade(4, 8, 20, 5, kAbortShade);
  m_stats.Reset(m_nTotal);
  SetTimer(kClockTimer, kClockPeriod, NULL);
  return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClockTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  ShowPercent(m_stats.ShowTick(m_hWnd, IDC_PROGRESS_ELAPSED, IDC_PROGRESS_REMAINING, m_pRemaining->load()));
}

void CProgressDlg::ShowPercent(int nPercent) {
  if (nPercent < 0) return;
  if (m_pProgressBar) m_pProgressBar->SetPos(nPercent);
  CString strPercent;
  strPercent.Format("%d%%", nPercent);
  SetDlgItemText(IDC_PROGRESS_PERCENT, strPercent);
}

void CProgressDlg::OnAbort() {
  if (AfxMessageBox("強制終了します。よろしいですか？", MB_YESNO) != IDYES) {
    SetForegroundWindow();
    return;
  }
  // The program does not end under the running operation: it stops at its next
  // check and removes what it was writing, and the program ends after that.
  g_bLeaveTrayOnStop = m_pbTaskTray && *m_pbTaskTray;
  g_bStopRequested = true;
  m_btnAbort.EnableWindow(FALSE);
}

// The desktop asking the window to close (Alt+F4, a session that ends) is
// the user wanting the program to end: the stop button's question.
void CProgressDlg::OnClose() {
  if (m_btnAbort.IsWindowEnabled()) OnAbort();
}

void CProgressDlg::ShowIndex(int nIndex) {
  CString strIndex;
  strIndex.Format("(%d/%d)", nIndex, m_nCount);
  SetDlgItemText(IDC_PROGRESS_INDEX, strIndex);
}

void CProgressDlg::SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel) {
  SetDlgItemText(IDC_PROGRESS_FILE, lpszFileText);
  ShowIndex(nIndex);
  SetDlgItemText(IDC_PROGRESS_LEVEL, lpszLevel);
}

BOOL CProgressDlg::HasThreadEnded() const { return ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0; }

int CProgressDlg::Suspend() {
  if (!m_hThread) return 0;
  const DWORD nPrevious = ::SuspendThread(m_hThread);
  if (nPrevious == static_cast<DWORD>(-1)) return HasThreadEnded() ? 0 : -1;
  return static_cast<int>(nPrevious);
}

int CProgressDlg::Resume() {
  if (!m_hThread) return 0;
  const DWORD nPrevious = ::ResumeThread(m_hThread);
  if (nPrevious == static_cast<DWORD>(-1)) return HasThreadEnded() ? 0 : -1;
  return static_cast<int>(nPrevious);
}

void CProgressDlg::WaitUntilVisible() {
  while (m_nRunning.load() == 0 && m_pThread.load() != NULL) PumpAndNap();
}

void CProgressDlg::CloseAndWait() {
  if (m_pRemaining && m_pRemaining->load() != 0) m_pRemaining->store(0);
  // Woken, the window's thread sees the counter at once, not at its next look.
  if (m_nThreadId) ::PostThreadMessage(m_nThreadId, WM_NULL, 0, 0);
  while (m_pThread.load() != NULL) PumpAndWait(m_hThread, kCounterLook);
}

BOOL CProgressDlg::IsStopRequested() { return g_bStopRequested.load(); }

void CProgressDlg::SetLeaveTrayHandler(PFN_LEAVETRAY pfnLeaveTray) { g_pfnLeaveTray = pfnLeaveTray; }

CProgressDlg::PFN_ENDPROGRAM CProgressDlg::SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram) {
  return g_pfnEndProgram.exchange(pfnEndProgram ? pfnEndProgram : &EndProgramNow);
}

void CProgressDlg::EndProgramIfStopped() {
  if (!g_bStopRequested.load()) return;
  if (g_bLeaveTrayOnStop.load()) {
    if (CWnd* pMainWnd = AfxGetMainWnd()) pMainWnd->ShowWindow(SW_HIDE);
    if (PFN_LEAVETRAY pfnLeaveTray = g_pfnLeaveTray.load()) pfnLeaveTray();
  }
  g_pfnEndProgram.load()(-1);
  // Only a handler that returns (a test's) gets here: the program goes on.
  g_bLeaveTrayOnStop = false;
  g_bStopRequested = false;
}
