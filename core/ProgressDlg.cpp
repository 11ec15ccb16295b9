/*
 * Runs the progress window of archive jobs on top of CProgressWindow and decides how the program
 * ends after a stop. Start records the run's context and a pointer to the task tray setting. A
 * confirmed stop asks the context to stop and sets one shared stop event. The run later calls
 * EndProgramIfStopped, which ends the process through a replaceable handler. The stop flags and
 * handlers are atomics because the window's thread, the run's thread and a signal all reach them.
 */
#include "ProgressDlg.h"

#include "BrineFarrowApp.h"
#include "JobRequest.h"
#include "UiText.h"
#include "resource.h"

namespace {

const COLORREF kAbortShade = RGB(0x37, 0x37, 0xFF);

const ProgressWindowStyle kStyle = {
    IDD_PROGRESS,
    IDC_PROGRESS_ABORT,
    IDC_PROGRESS_BAR,
    IDC_PROGRESS_PERCENT,
    IDC_PROGRESS_FILE,
    IDC_PROGRESS_INDEX,
    IDC_PROGRESS_KIND,
    IDC_PROGRESS_LEVEL,
    IDC_PROGRESS_ELAPSED,
    IDC_PROGRESS_REMAINING,
    IDS_PROGRESS_STOP_ASK,
    ProgressStats::kOverrunNeverHappens,
    true,
};

// How the program ends after a stop; the stop itself is the run's (CRunContext).
std::atomic<bool> g_bStopToEnd{false};  // asked by a signal: the program ends with 1
// Set on a confirmed stop from the task tray setting at that moment, and read by
// EndProgramIfStopped.
std::atomic<bool> g_bLeaveTrayOnStop{false};
std::atomic<CProgressDlg::PFN_LEAVETRAY> g_pfnLeaveTray{NULL};

// EndProgramNow is the default, and it comes back whenever a null handler is set.
std::atomic<CProgressDlg::PFN_ENDPROGRAM> g_pfnEndProgram{&CProgressDlg::EndProgramNow};
std::atomic<CProgressDlg::PFN_ENDCLEANUP> g_pfnEndCleanup{NULL};

// The kind's text; NULL keeps the template's.
LPCTSTR KindText(short nKind) {
  switch (nKind) {
    case kProgressAdd:
      return UiTextPtr(IDS_PROGRESS_KIND_ADD);
    case kProgressExtract:
      return UiTextPtr(IDS_PROGRESS_KIND_EXTRACT);
    case kProgressDecode:
      return UiTextPtr(IDS_PROGRESS_KIND_DECODE);
    case kProgressDivide:
      return UiTextPtr(IDS_PROGRESS_KIND_SPLIT);
    default:
      return NULL;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CProgressWindow)
  ON_BN_CLICKED(IDC_PROGRESS_ABORT, OnStop)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd*) : CProgressWindow(kStyle) {}

CProgressDlg::~CProgressDlg() {
  // The window's thread calls this class until it ends.
  if (m_pThread.load() != NULL) CloseAndWait();
}

void CProgressDlg::DoDataExchange(CDataExchange* pDX) {
  CProgressWindow::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS_ABORT, m_btnAbort);
}

void CProgressDlg::Start(CRunContext& context, ProgressCounter* pRemaining, ULONGLONG nTotal, CString strFileText,
                         int nIndex, int nCount, CString strCaption, short nKind) {
  m_pContext = &context;
  // Kept as a pointer, so the setting's value at the moment the stop is confirmed is the one that
  // counts.
  m_pbTaskTray = &theApp.m_settings.m_bTaskTray;
  StartWindow(pRemaining, nTotal, strFileText, nIndex, nCount, strCaption, KindText(nKind));
}

BOOL CProgressDlg::OnInitDialog() {
  CProgressWindow::OnInitDialog();
  m_btnAbort.SetShade(4, 8, 20, 5, kAbortShade);
  return TRUE;
}

void CProgressDlg::OnStopConfirmed() {
  g_bLeaveTrayOnStop = m_pbTaskTray && *m_pbTaskTray;
  if (m_pContext) m_pContext->RequestStop();
  ::SetEvent(StopEvent());
}

// Only the flag is set here, with no context: EndProgramIfStopped then ends with 1 even when no
// context was stopped.
void CProgressDlg::RequestStopToEnd() {
  g_bStopToEnd = true;
  ::SetEvent(StopEvent());
}

HANDLE CProgressDlg::StopEvent() {
  // One manual-reset event, made on the first call and shared by every instance. It stays set for
  // all waiters until EndProgramIfStopped resets it.
  static const HANDLE hStop = ::CreateEvent(NULL, TRUE, FALSE, NULL);
  return hStop;
}

void CProgressDlg::OnWindowGone(CWnd* pThreadMainWnd) {
  if (pThreadMainWnd && ::IsWindow(pThreadMainWnd->GetSafeHwnd())) ::SetForegroundWindow(pThreadMainWnd->GetSafeHwnd());
}

BOOL CProgressDlg::HasThreadEnded() const { return ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0; }

// Returns the earlier suspend count, or 0 when there is no thread or it has already ended, or -1
// when the call fails on a live thread; Resume does the same.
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

void CProgressDlg::SetCaption(const CString& strCaption) {
  if (GetSafeHwnd()) SetWindowText(strCaption);
}

void CProgressDlg::SetLeaveTrayHandler(PFN_LEAVETRAY pfnLeaveTray) { g_pfnLeaveTray = pfnLeaveTray; }

CProgressDlg::PFN_ENDPROGRAM CProgressDlg::SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram) {
  // Returns the handler it replaces, so a caller can put it back.
  return g_pfnEndProgram.exchange(pfnEndProgram ? pfnEndProgram : &EndProgramNow);
}

void CProgressDlg::SetEndCleanupHandler(PFN_ENDCLEANUP pfnCleanup) { g_pfnEndCleanup = pfnCleanup; }

// ExitProcess takes a UINT, so an exit code of -1 becomes 4294967295.
void CProgressDlg::EndProgramNow(int nExitCode) {
  // Once: a second end (another thread's, a second signal) does not remove again.
  if (PFN_ENDCLEANUP pfnCleanup = g_pfnEndCleanup.exchange(NULL)) pfnCleanup();
  ::ExitProcess(static_cast<UINT>(nExitCode));
}

void CProgressDlg::EndProgramIfStopped(CRunContext& context) {
  // Returns at once unless the context was stopped or a signal asked for the end.
  if (!context.IsStopRequested() && !g_bStopToEnd.load()) return;
  if (g_bLeaveTrayOnStop.load()) {
    if (CWnd* pMainWnd = AfxGetMainWnd()) pMainWnd->ShowWindow(SW_HIDE);
    if (PFN_LEAVETRAY pfnLeaveTray = g_pfnLeaveTray.load()) pfnLeaveTray();
  }
  // Exit code 1 after a signal's request, -1 otherwise.
  g_pfnEndProgram.load()(g_bStopToEnd.load() ? 1 : -1);
  // Only a handler that returns (a test's) gets here: the program goes on.
  g_bLeaveTrayOnStop = false;
  g_bStopToEnd = false;
  context.ClearStop();
  ::ResetEvent(StopEvent());
}

// The window lives on the heap and is returned only after WaitUntilVisible; CloseJobProgress is
// its pair.
CJobProgress* OpenJobProgress(CRunContext& context, ProgressCounter* pRemaining, ULONGLONG nTotal,
                              const CString& strFileText, int nIndex, int nCount, const CString& strCaption,
                              ProgressKind nKind) {
  CProgressDlg* pProgress = new CProgressDlg(NULL);
  pProgress->Start(context, pRemaining, nTotal, strFileText, nIndex, nCount, strCaption, nKind);
  pProgress->WaitUntilVisible();
  return pProgress;
}

void CloseJobProgress(CJobProgress*& pProgress) {
  if (!pProgress) return;
  CProgressDlg* pWindow = static_cast<CProgressDlg*>(pProgress);
  // The window's thread uses the object until it ends, so the window is closed and waited for
  // before the delete. The caller's pointer is then nulled, so a second call does nothing.
  pWindow->CloseAndWait();
  delete pWindow;
  pProgress = NULL;
}
