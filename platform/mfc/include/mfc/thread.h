// CWinThread and AfxBeginThread: worker threads that run a function, and
// user-interface threads that run their own InitInstance and message loop.
#pragma once

#include "mfc/cmdtarget.h"
#include "mfc/wnd.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
public:
  // A user-interface thread; its class overrides InitInstance.
  CWinThread();
  // A worker thread running pfnThreadProc(pParam).
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  // Closes the thread handle.
  ~CWinThread() override;

  // Starts the thread (CREATE_SUSPENDED: it waits for ResumeThread).
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

  operator HANDLE() const { return m_hThread; }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
  // Cooperative, as the kernel's: the thread stops at its next wait.
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
  }

  // The thread's life: InitInstance; when it returns TRUE, Run until
  // WM_QUIT; ExitInstance gives the exit code.
  virtual BOOL InitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // One message from the queue; FALSE on WM_QUIT.
  virtual BOOL PumpMessage();
  // Called while the queue is empty with a count that starts at 0 after
  // each message; FALSE when no more idle work is wanted. Count 1 frees the
  // thread's temporary wrappers of windows, DCs, drawing objects and menus
  // that are gone.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  // The thread's main window, else the active window.
  virtual CWnd* GetMainWnd();
  // Deletes the object when m_bAutoDelete is set (when the thread ends).
  virtual void Delete();

  // Its destruction ends the thread's message loop (WM_QUIT). A new
  // thread starts with the application's main window here.
  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
  MSG m_msgCur{};

protected:
  // Runs an ON_THREAD_MESSAGE entry for a message posted to the thread.
  BOOL DispatchThreadMessageEx(MSG* pMsg);

  DECLARE_MESSAGE_MAP()

private:
  static DWORD WINAPI ThreadEntry(LPVOID pParam);
};

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// A user-interface thread of the class (which must be DECLARE_DYNCREATE).
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread from inside it; its CWinThread is deleted first
// when bDelete and m_bAutoDelete say so.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The CWinThread of the calling thread (the application object on the
// main thread); NULL for a thread not started by the framework.
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();

class CWinApp;
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
LPCTSTR AfxGetAppName();

// A message box owned by the thread's main window with the application's
// name as caption. Without an icon in nType, MB_OK and MB_OKCANCEL show
// the exclamation mark and MB_YESNO and MB_YESNOCANCEL the question mark,
// as in MFC.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
// The text is string nIDPrompt of the resources.
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = (UINT)-1);

// The program's entry: InitInstance of the application object, then its
// Run unless InitInstance returned FALSE; gives the exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
