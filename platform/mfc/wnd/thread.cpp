// CWinThread, the message loops (thread and modal) and the global Afx
// functions that find the thread, the application and its main window.
#include "afxstate.h"
#include "win/dialog_hooks.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

using namespace bfmfc;

namespace bfmfc {

// One message through the thread's pre-translation and on to its window;
// FALSE on WM_QUIT (which stays in *pMsg).
BOOL PumpOne(MSG* pMsg) {
  if (!::GetMessage(pMsg, nullptr, 0, 0)) return FALSE;
  CWinThread* pThread = AfxGetThread();
  BOOL handled = pThread ? pThread->PreTranslateMessage(pMsg) : CWnd::WalkPreTranslateTree(nullptr, pMsg);
  if (!handled) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
  }
  return TRUE;
}

// Messages that say nothing new happened (the pointer resting, painting)
// do not start another round of idle work.
BOOL IsIdleMessageDefault(MSG* pMsg, MSG& last) {
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    bool same = last.message == pMsg->message && last.pt.x == pMsg->pt.x && last.pt.y == pMsg->pt.y;
    last = *pMsg;
    return !same;
  }
  return pMsg->message != WM_PAINT;
}

}  // namespace bfmfc

// ---------------------------------------------------------------------------
// CWinThread

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
  if (CurrentThread() == this) CurrentThread() = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (m_hThread) return FALSE;
  // Made suspended, so that the handle and id are in place before the
  // thread runs (and may delete this object).
  DWORD id = 0;
  HANDLE h = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                            dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(h);
  return TRUE;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID pParam) {
  auto* pThread = static_cast<CWinThread*>(pParam);
  CurrentThread() = pThread;
  // As in MFC, a new thread starts with the application's main window as
  // its own, so its message boxes and dialogs have an owner.
  CWinApp* pApp = AfxGetApp();
  if (pApp && !pThread->m_pMainWnd && pApp->m_pMainWnd && CWnd::SafeHwndOf(pApp->m_pMainWnd))
    pThread->m_pMainWnd = pApp->m_pMainWnd;
  UINT nResult;
  if (pThread->m_pfnThreadProc) {
    nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
  } else if (!pThread->InitInstance()) {
    nResult = static_cast<UINT>(pThread->ExitInstance());
  } else {
    nResult = static_cast<UINT>(pThread->Run());
  }
  CurrentThread() = nullptr;
  pThread->Delete();
  return nResult;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  CWinThread* pThread = CurrentThread();
  CurrentThread() = nullptr;
  if (pThread && bDelete) pThread->Delete();
  ::ExitThread(nExitCode);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd ? m_pMainWnd : CWnd::GetActiveWindow(); }

int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() { return PumpOne(&m_msgCur); }

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) return TRUE;
  IdleCleanup();
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  thread_local MSG last{};
  return IsIdleMessageDefault(pMsg, last);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg)) return TRUE;
  CWnd* pMainWnd = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(CWnd::SafeHwndOf(pMainWnd), pMsg)) return TRUE;
  // A modeless window of its own gets the main window's pre-translation
  // as a last chance, as in MFC.
  HWND hWndMain = CWnd::SafeHwndOf(pMainWnd);
  if (hWndMain && pMsg->hwnd && ::GetWindowThreadProcessId(hWndMain, nullptr) == ::GetCurrentThreadId()) {
    CWnd* pTop = CWnd::FromHandle(pMsg->hwnd)->GetTopLevelParent();
    if (pTop && pTop->m_hWnd != hWndMain) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(pMsg->message, 0, 0);
  if (!e || e->nSig != AfxSigThread_vwl) return FALSE;
  (this->*BfFromPmsg<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Starting threads

namespace {

CWinThread* Start(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                  LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    pThread->Delete();
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  return Start(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CObject* pObject = pThreadClass ? pThreadClass->CreateObject() : nullptr;
  if (!pObject) return nullptr;
  if (!pObject->IsKindOf(RUNTIME_CLASS(CWinThread))) {
    delete pObject;
    return nullptr;
  }
  return Start(static_cast<CWinThread*>(pObject), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

// ---------------------------------------------------------------------------
// Modal loops

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  // A dialog tells the dialog manager when it is up, so that a test script
  // (or, with nobody to answer, the headless default) can take it.
  BOOL bAnnounce = IsKindOf(RUNTIME_CLASS(CDialog));
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  MSG msg{};
  MSG lastMove{};
  for (;;) {
    if (!ContinueModal()) break;
    while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The dialog shows when everything that creating it queued is done.
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        if (GetStyle() & DS_SETFOREGROUND) SetForegroundWindow();
        UpdateWindow();
        bShowIdle = FALSE;
      }
      if (bAnnounce) {
        bAnnounce = FALSE;
        // FALSE: the dialog has ended, whether or not through EndDialog of ours.
        if (!bfwin::ModalDialogShown(m_hWnd) && ContinueModal()) EndModalLoop(IDCANCEL);
        if (!ContinueModal()) break;
      }
      // Only an owner of this thread: a send to another thread could wait
      // on a thread that waits for this one.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0 &&
          ::GetWindowThreadProcessId(hWndParent, nullptr) == ::GetCurrentThreadId())
        ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
      if (lIdleCount++ == 0) IdleCleanup();
      bIdle = FALSE;
      if (!ContinueModal()) break;
    }
    if (!ContinueModal()) break;
    do {
      if (!PumpOne(&msg)) {
        // WM_QUIT ends the loop and goes on to the loop outside.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      // The dialog manager's EndDialog, called directly by someone else,
      // hides the dialog and posts it WM_NULL; its result stays with the
      // dialog manager, so the loop ends as a cancel.
      if (msg.message == WM_NULL && msg.hwnd == m_hWnd && ContinueModal() && !bAnnounce && !IsWindowVisible())
        EndModalLoop(IDCANCEL);
      if (!ContinueModal()) break;
      if (IsIdleMessageDefault(&msg, lastMove)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

// A window destroyed under the loop ends it too: nothing could end it later.
BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) && m_hWnd && ::IsWindow(m_hWnd); }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    // Wakes the loop if it waits for a message.
    if (m_hWnd) PostMessage(WM_NULL);
  }
}

// ---------------------------------------------------------------------------
// The thread, the application and its main window

CWinThread* AfxGetThread() { return CurrentThread(); }

CWnd* AfxGetMainWnd() {
  CWinThread* pThread = AfxGetThread();
  return pThread ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_hInstance ? pApp->m_hInstance : bfwin::ProgramInstance();
}

HINSTANCE AfxGetResourceHandle() { return bfwin::GetResourceModule(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { bfwin::SetResourceModule(hInstResource); }

LPCTSTR AfxGetAppName() {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->m_pszAppName : "";
}

namespace {

// The box as MFC shows it: owned by the thread's main window, the application's
// name as caption, the default icon of its type.
int ShowAppMessageBox(LPCTSTR lpszText, UINT nType) {
  if ((nType & MB_ICONMASK) == 0) {
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        nType |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        nType |= MB_ICONQUESTION;
        break;
      default:
        break;
    }
  }
  return ::MessageBox(SafeOwner(nullptr), lpszText, AfxGetAppName(), nType);
}

}  // namespace

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) { return ShowAppMessageBox(lpszPrompt, nType); }

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->DoMessageBox(lpszText, nType, nIDHelp) : ShowAppMessageBox(lpszText, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  UINT length = 0;
  const char* text = bfwin::FindStringResource(AfxGetResourceHandle(), nIDPrompt, &length);
  return AfxMessageBox(text ? text : "", nType, nIDHelp);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return -1;
  pApp->m_hInstance = hInstance ? hInstance : bfwin::ProgramInstance();
  pApp->m_lpCmdLine = lpCmdLine;
  pApp->m_nCmdShow = nCmdShow;
  if (!pApp->InitInstance()) {
    if (pApp->m_pMainWnd && CWnd::SafeHwndOf(pApp->m_pMainWnd)) pApp->m_pMainWnd->DestroyWindow();
    return pApp->ExitInstance();
  }
  return pApp->Run();
}
