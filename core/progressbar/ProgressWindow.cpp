#include "ProgressWindow.h"

#include "BitmapProgress.h"
#include "win/screen.h"

namespace {

const UINT_PTR kClockTimer = 10;
const UINT kClockPeriod = 1000;
const int kBarUpper = 100;

// The operation's file text for the window's thread to show: lParam points at a FileText.
const UINT kFileTextMessage = WM_APP + 0x100;

struct FileText {
  LPCTSTR lpszFileText;
  int nIndex;
  LPCTSTR lpszLevel;
};

// The longest a window thread sleeps between looks at its counter; ending it
// early posts it a message.
const DWORD kCounterLook = 50;

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// Pumps the calling thread's queue until one of the objects is signalled or a
// message comes, at most dwMilliseconds: waking on the event itself, a short job
// does not wait out a nap after it ended.
void PumpAndWait(DWORD nCount, const HANDLE* pObjects, DWORD dwMilliseconds) {
  Pump();
  ::MsgWaitForMultipleObjects(nCount, pObjects, FALSE, dwMilliseconds, QS_ALLINPUT);
}

void PumpAndWait(HANDLE hObject, DWORD dwMilliseconds) { PumpAndWait(hObject ? 1 : 0, &hObject, dwMilliseconds); }

}  // namespace

BEGIN_MESSAGE_MAP(CProgressWindow, CDialog)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_MESSAGE(kFileTextMessage, OnFileText)
END_MESSAGE_MAP()

CProgressWindow::CProgressWindow(const ProgressWindowStyle& style) : CDialog(style.nTemplate, NULL), m_style(style) {}

CProgressWindow::~CProgressWindow() {
  // The window's thread uses this object until it ends: an operation that deletes
  // the window early still waits for that.
  if (m_pThread.load() != NULL) CloseAndWait();
  if (m_hThread) ::CloseHandle(m_hThread);
  if (m_hShown) ::CloseHandle(m_hShown);
}

void CProgressWindow::StartWindow(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText,
                                  int nIndex, int nCount, const CString& strCaption, LPCTSTR lpszKind) {
  m_pRemaining = pRemaining;
  m_nTotal = nTotal;
  m_stats.Reset(nTotal, m_style.overrun);  // one percent is total / 100
  m_strFileText = strFileText;
  m_nIndex = nIndex;
  m_nCount = nCount;
  m_strCaption = strCaption;
  m_bKind = lpszKind != NULL;
  m_strKind = lpszKind ? lpszKind : "";
  // Without a screen nobody sees the window or presses its stop: no window, and no
  // thread to make one, which would cost a short job more than its own work.
  if (bfwin::NoScreen()) return;
  if (!m_hShown) m_hShown = ::CreateEvent(NULL, TRUE, FALSE, NULL);
  ::ResetEvent(m_hShown);
  // Made suspended and stored before it runs, so that a window that ends at once is
  // never taken for a running one; our own handle stays valid after the thread
  // object has deleted itself.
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

UINT CProgressWindow::ProgressThreadProc(LPVOID pParam) {
  static_cast<CProgressWindow*>(pParam)->RunWindow();
  return 0;
}

void CProgressWindow::RunWindow() {
  m_nRunning = 0;
  // Unless it belongs to the main window, the window has no owner: it stays up
  // on its own while the main window waits.
  CWinThread* pThread = AfxGetThread();
  CWnd* pThreadMainWnd = pThread->m_pMainWnd;
  pThread->m_pMainWnd = NULL;
  if (Create(m_style.nTemplate, m_bOwnedByMainWindow ? pThreadMainWnd : NULL)) {
    // Its own questions are owned by it.
    pThread->m_pMainWnd = this;
    if (m_style.nBarId) m_pProgressBar = new CBitmapProgressCtrl(GetDlgItem(m_style.nBarId), kBarUpper);
    SetItemText(m_style.nLevelId, "");
    if (m_bKind) SetItemText(m_style.nKindId, m_strKind);
    SetItemText(m_style.nFileId, m_strFileText);
    ShowIndex(m_nIndex);
    SetWindowText(m_strCaption);
    ShowWindow(SW_SHOW);
    m_nRunning = 1;
    ::SetEvent(m_hShown);
    for (ULONGLONG nRemaining; (nRemaining = m_pRemaining->load()) != 0;) {
      if (m_style.bPercentBetweenTicks) ShowPercent(m_stats.NewPercent(nRemaining));
      Pump();
      // A close that came while the queue was pumped had its wake-up taken by the
      // pump: the wait would sleep its whole nap, which is most of a short job's time.
      if (m_pRemaining->load() == 0) break;
      ::MsgWaitForMultipleObjects(0, NULL, FALSE, kCounterLook, QS_ALLINPUT);
    }
  }
  if (m_hWnd) {
    // What other threads sent the window while it was held around a question is
    // answered before it goes, rather than failed: a look never takes a posted
    // message (a close asking the stop question) once the operation is done.
    MSG msg;
    ::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
    KillTimer(kClockTimer);
    // The bar goes first, while the control it covers is still there.
    delete m_pProgressBar;
    m_pProgressBar = NULL;
    DestroyWindow();
  }
  pThread->m_pMainWnd = NULL;
  OnWindowGone(pThreadMainWnd);
  m_nRunning = 0;
  m_pThread = NULL;
}

BOOL CProgressWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  m_stats.Reset(m_nTotal, m_style.overrun);
  SetTimer(kClockTimer, kClockPeriod, NULL);
  return TRUE;
}

void CProgressWindow::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClockTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  ShowPercent(m_stats.ShowTick(m_hWnd, m_style.nElapsedId, m_style.nRemainingId, m_pRemaining->load()));
}

void CProgressWindow::ShowPercent(int nPercent) {
  if (nPercent < 0) return;
  if (m_pProgressBar) m_pProgressBar->SetPos(nPercent);
  CString strPercent;
  strPercent.Format("%d%%", nPercent);
  SetItemText(m_style.nPercentId, strPercent);
}

void CProgressWindow::SetItemText(int nId, LPCTSTR lpszText) {
  if (nId) SetDlgItemText(nId, lpszText);
}

void CProgressWindow::OnStop() {
  if (AfxMessageBox(m_style.nStopQuestionId, MB_YESNO) != IDYES) {
    SetForegroundWindow();
    return;
  }
  // The program does not end under the running operation: it stops at its next
  // check and removes what it was writing, and the program ends after that.
  OnStopConfirmed();
  GetDlgItem(m_style.nStopId)->EnableWindow(FALSE);
}

// The desktop asking the window to close (Alt+F4, a session that ends) is
// the user wanting the program to end: the stop button's question.
void CProgressWindow::OnClose() {
  if (GetDlgItem(m_style.nStopId)->IsWindowEnabled()) OnStop();
}

void CProgressWindow::ShowIndex(int nIndex) {
  const int nCount = m_nCount.load();
  CString strIndex;
  if (nCount == kCountUnknown)
    strIndex.Format("(%d)", nIndex);
  else
    strIndex.Format("(%d/%d)", nIndex, nCount);
  SetItemText(m_style.nIndexId, strIndex);
}

// One blocking send to the window's thread instead of one for each control: each
// send is a hand-over between the threads, which on a busy machine may wait its
// turn for a processor.
void CProgressWindow::SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel) {
  if (!m_hWnd) return;
  FileText text = {lpszFileText, nIndex, lpszLevel};
  ::SendMessage(m_hWnd, kFileTextMessage, 0, reinterpret_cast<LPARAM>(&text));
}

LRESULT CProgressWindow::OnFileText(WPARAM, LPARAM lParam) {
  const FileText& text = *reinterpret_cast<const FileText*>(lParam);
  SetItemText(m_style.nFileId, text.lpszFileText);
  ShowIndex(text.nIndex);
  SetItemText(m_style.nLevelId, text.lpszLevel);
  return 0;
}

// Woken by the window showing or its thread ending, not by a nap's end, as a
// short operation's whole time may be this wait.
void CProgressWindow::WaitUntilVisible() {
  const HANDLE objects[] = {m_hShown, m_hThread};
  while (m_nRunning.load() == 0 && m_pThread.load() != NULL) PumpAndWait(m_hThread ? 2 : 1, objects, kCounterLook);
}

void CProgressWindow::CloseAndWait() {
  if (m_pRemaining && m_pRemaining->load() != 0) m_pRemaining->store(0);
  // Woken, the window's thread sees the counter at once, not at its next look.
  if (m_nThreadId) ::PostThreadMessage(m_nThreadId, WM_NULL, 0, 0);
  while (m_pThread.load() != NULL) PumpAndWait(m_hThread, kCounterLook);
}
