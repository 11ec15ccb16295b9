// Worker threads and user-interface threads started by the framework.
#include <atomic>

#include "MfcTest.h"

using namespace mfctest;

namespace {

// Shared between a test and its worker: the worker fills seenThread and seenMainWnd before it sets
// ran, and hDeleted is an event that CTrackedThread's destructor signals.
struct WorkerContext {
  std::atomic<bool> ran{false};
  CWinThread* seenThread = nullptr;
  CWnd* seenMainWnd = nullptr;
  HANDLE hDeleted = nullptr;
};

// Records what the framework reports as the current thread and main window from inside the new
// thread, and returns 42, which the tests read back as the thread's exit code.
UINT Worker(LPVOID pParam) {
  auto* ctx = static_cast<WorkerContext*>(pParam);
  ctx->seenThread = AfxGetThread();
  ctx->seenMainWnd = AfxGetMainWnd();
  ctx->ran = true;
  return 42;
}

// Tells when the thread object is gone.
class CTrackedThread : public CWinThread {
public:
  CTrackedThread(AFX_THREADPROC pfn, WorkerContext* ctx) : CWinThread(pfn, ctx), m_pContext(ctx) {}
  // Signalled from the destructor, so a test can wait for an auto-deleting object to be gone
  // without touching it; hDeleted must exist before the thread starts.
  ~CTrackedThread() override { ::SetEvent(m_pContext->hDeleted); }

private:
  WorkerContext* m_pContext;
};

class ThreadTest : public MfcTest {};

TEST_F(ThreadTest, WorkerRunsItsFunctionAndDeletesItsObject) {
  WorkerContext ctx;
  ctx.hDeleted = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The test never deletes this object: it waits on hDeleted for the framework to delete it after
  // Worker returns.
  auto* pThread = new CTrackedThread(Worker, &ctx);
  ASSERT_TRUE(pThread->CreateThread());
  // Deletion follows Worker's return, so once the event is set, ran and seenThread are already
  // written for the checks below.
  ASSERT_EQ(::WaitForSingleObject(ctx.hDeleted, kWait), WAIT_OBJECT_0);
  EXPECT_TRUE(ctx.ran);
  EXPECT_EQ(ctx.seenThread, pThread) << "AfxGetThread inside the worker is its object";
  ::CloseHandle(ctx.hDeleted);
}

TEST_F(ThreadTest, SuspendedThreadKeepsItsObjectAndGivesItsExitCode) {
  WorkerContext ctx;
  CWinThread* pThread = AfxBeginThread(Worker, &ctx, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(pThread, nullptr);
  // Set while the thread is still suspended, so the object and m_hThread outlive the thread for
  // GetExitCodeThread; the test deletes the object itself at the end.
  pThread->m_bAutoDelete = FALSE;
  EXPECT_NE(pThread->m_hThread, nullptr);
  EXPECT_NE(pThread->m_nThreadID, 0u);
  EXPECT_EQ(pThread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  ::Sleep(50);
  // The 50 ms sleep gives a thread that did start too early time to set ran.
  EXPECT_FALSE(ctx.ran) << "nothing runs before ResumeThread";
  pThread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, kWait), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(::GetExitCodeThread(pThread->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(ctx.ran);
  delete pThread;
}

TEST_F(ThreadTest, NewThreadStartsWithTheApplicationsMainWindow) {
  CWnd mainWnd;
  ASSERT_TRUE(mainWnd.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  // Set before the thread begins and cleared once it has ended, so no later test finds a window
  // that goes at the end of this scope.
  AfxGetApp()->m_pMainWnd = &mainWnd;
  WorkerContext ctx;
  CWinThread* pThread = AfxBeginThread(Worker, &ctx, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(pThread, nullptr);
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  EXPECT_EQ(::WaitForSingleObject(pThread->m_hThread, kWait), WAIT_OBJECT_0);
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_EQ(ctx.seenMainWnd, &mainWnd);
  delete pThread;
}

// AfxEndThread does not return, which is why there is no return statement; 7 becomes the exit
// code.
UINT EndingWorker(LPVOID pParam) {
  static_cast<WorkerContext*>(pParam)->ran = true;
  AfxEndThread(7);
}

TEST_F(ThreadTest, AfxEndThreadEndsTheThreadWithItsCodeAndDeletesTheObject) {
  WorkerContext ctx;
  ctx.hDeleted = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto* pThread = new CTrackedThread(EndingWorker, &ctx);
  // Started suspended so the handle can be duplicated before the thread can end and its object
  // delete itself.
  ASSERT_TRUE(pThread->CreateThread(CREATE_SUSPENDED));
  HANDLE hThread = nullptr;
  // The object may be deleted as soon as the thread ends, taking m_hThread with it; the duplicate
  // stays valid for the wait and GetExitCodeThread and is closed by the test.
  ASSERT_TRUE(::DuplicateHandle(nullptr, pThread->m_hThread, nullptr, &hThread, 0, FALSE, DUPLICATE_SAME_ACCESS));
  pThread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(hThread, kWait), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeThread(hThread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(::WaitForSingleObject(ctx.hDeleted, kWait), WAIT_OBJECT_0);
  ::CloseHandle(hThread);
  ::CloseHandle(ctx.hDeleted);
}

// ---------------------------------------------------------------------------
// A user-interface thread: its own main window, message loop and thread
// messages; it ends when its main window goes.

const UINT kPing = WM_APP + 1;
const UINT kAsk = WM_APP + 2;
// Globals, because CPumpThread is made from RUNTIME_CLASS with no arguments; InitInstance sets
// g_hReady once m_pMainWnd is in place.
HANDLE g_hReady = nullptr;
// The sum of the pings' wParams; atomic since the pump thread writes it and the test thread reads
// it.
std::atomic<int> g_pings{0};

class CThreadWnd : public CWnd {
protected:
  // Returns 1 when wParam is the id of the thread that runs the handler; the test passes the
  // window's thread id, so 1 shows a cross-thread SendMessage ran here, and 2 otherwise.
  afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM) {
    // Runs on the window's own thread, whoever sends.
    return ::GetCurrentThreadId() == static_cast<DWORD>(wParam) ? 1 : 2;
  }
  // The window is made with new in InitInstance and deletes itself when WM_CLOSE destroys it.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThreadWnd, CWnd)
  ON_MESSAGE(kAsk, OnAsk)
END_MESSAGE_MAP()

class CPumpThread : public CWinThread {
  // Lets AfxBeginThread create the object from RUNTIME_CLASS(CPumpThread).
  DECLARE_DYNCREATE(CPumpThread)
public:
  BOOL InitInstance() override {
    auto* pWnd = new CThreadWnd;
    if (!pWnd->CreateEx(0, nullptr, "thread main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr)) return FALSE;
    // Set before g_hReady is signalled, because the test reads m_pMainWnd right after its wait.
    m_pMainWnd = pWnd;
    ::SetEvent(g_hReady);
    return TRUE;
  }
  // Becomes the thread's exit code: 1000 plus pings of 2 and 3 gives 1005.
  int ExitInstance() override { return 1000 + g_pings; }

protected:
  afx_msg void OnPing(WPARAM wParam, LPARAM) { g_pings += static_cast<int>(wParam); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPumpThread, CWinThread)

BEGIN_MESSAGE_MAP(CPumpThread, CWinThread)
  ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

TEST_F(ThreadTest, UserInterfaceThreadRunsItsLoopUntilItsMainWindowGoes) {
  g_hReady = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  g_pings = 0;
  CWinThread* pThread = AfxBeginThread(RUNTIME_CLASS(CPumpThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(pThread, nullptr);
  ASSERT_TRUE(pThread->IsKindOf(RUNTIME_CLASS(CPumpThread)));
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(g_hReady, kWait), WAIT_OBJECT_0);

  HWND hMain = pThread->m_pMainWnd->GetSafeHwnd();
  ASSERT_NE(hMain, nullptr);
  EXPECT_TRUE(pThread->PostThreadMessage(kPing, 2, 0));
  EXPECT_TRUE(pThread->PostThreadMessage(kPing, 3, 0));
  // SendMessage blocks until the window's own thread has handled kAsk.
  EXPECT_EQ(::SendMessage(hMain, kAsk, ::GetWindowThreadProcessId(hMain, nullptr), 0), 1);
  EXPECT_TRUE(bftest::WaitUntil([] { return g_pings == 5; }));

  ::PostMessage(hMain, WM_CLOSE, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, kWait), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeThread(pThread->m_hThread, &code);
  EXPECT_EQ(code, 1005u);
  // Destroying the main window left the thread with no main window, and its loop ended.
  EXPECT_EQ(pThread->m_pMainWnd, nullptr);
  delete pThread;
  ::CloseHandle(g_hReady);
}

}  // namespace

namespace {

// The program's own start: AfxWinMain runs the application object on the
// main thread until its main window goes.
class CClosingWnd : public CWnd {
protected:
  void PostNcDestroy() override { delete this; }
};

TEST_F(ThreadTest, AfxWinMainRunsTheApplicationUntilItsMainWindowGoes) {
  // The window posts WM_CLOSE to itself before the loop starts, so AfxWinMain's loop handles it,
  // destroys the window and returns 0.
  g_initInstance = [] {
    auto* pWnd = new CClosingWnd;
    if (!pWnd->CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr)) return FALSE;
    AfxGetApp()->m_pMainWnd = pWnd;
    pWnd->PostMessage(WM_CLOSE);
    return TRUE;
  };
  char cmdLine[] = "";
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, cmdLine, SW_SHOWNORMAL), 0);
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
  // The same pointer that was passed in, not a copy.
  EXPECT_EQ(AfxGetApp()->m_lpCmdLine, cmdLine);

  // InitInstance FALSE: no loop at all, so a waiting message stays.
  g_initInstance = [] { return FALSE; };
  ::PostThreadMessage(::GetCurrentThreadId(), WM_APP + 9, 0, 0);
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, cmdLine, SW_SHOWNORMAL), 0);
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_APP + 9, WM_APP + 9, PM_REMOVE));
  // Reset so that later tests run without this InitInstance.
  g_initInstance = nullptr;
}

}  // namespace
