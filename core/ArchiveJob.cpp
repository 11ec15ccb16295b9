#include "ArchiveJob.h"

#include <afxwin.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "ProgressDlg.h"
#include "win/process.h"
#include "win/screen.h"

BYTE g_bInTray = 0;

namespace {

// The runs of the jobs running, kept under the lock that an end signal takes too: a
// job either starts before the signal, which then stops its run and waits for it,
// or sees the stop and never starts.
std::mutex g_jobsLock;
std::vector<CRunContext*> g_running;
bool g_bEndSignalled = false;

// bWindowsClose: with no job running, the program's windows close as by their
// close boxes (the caller's part); else the program ends at once.
BOOL StopToEnd(BOOL bWindowsClose) {
  std::lock_guard<std::mutex> g(g_jobsLock);
  // Asked twice: nobody wants to wait for the stop.
  if (g_bEndSignalled) CProgressDlg::EndProgramNow(1);
  g_bEndSignalled = true;
  // Between jobs nothing is half written.
  if (g_running.empty()) {
    if (!bWindowsClose) CProgressDlg::EndProgramNow(1);
    return FALSE;
  }
  CProgressDlg::RequestStopToEnd();
  for (CRunContext* pContext : g_running) pContext->RequestStop();
  return TRUE;
}

BOOL WINAPI OnEndSignal(DWORD) { return StopToEnd(!bfwin::NoScreen()); }

}  // namespace

void CArchiveJob::StopOnEndSignals() { ::SetConsoleCtrlHandler(OnEndSignal, TRUE); }

void CArchiveJob::StopOnDisplayLoss() { StopToEnd(FALSE); }

CArchiveJob::CArchiveJob() : m_hEnded(::CreateEvent(NULL, TRUE, TRUE, NULL)) {}

CArchiveJob::~CArchiveJob() {
  if (m_hEnded) ::CloseHandle(m_hEnded);
}

void CArchiveJob::StartExtract(JobCode nJobCode, const ExtractRequest& request, short nOpenWithChoice) {
  m_extract = request;
  m_nOpenWithChoice = nOpenWithChoice;
  StartOperation(nJobCode);
}

void CArchiveJob::StartCompress(JobCode nJobCode, const CompressRequest& request) {
  StartCompress(nJobCode, CompressRequest(request));
}

void CArchiveJob::StartCompress(JobCode nJobCode, CompressRequest&& request) {
  m_compress = std::move(request);
  StartOperation(nJobCode);
}

void CArchiveJob::StartDivide(const DivideRequest& request) {
  m_divide = request;
  StartOperation(kJobDivide);
}

void CArchiveJob::StartCrcList(JobCode nJobCode, const CrcListRequest& request) {
  m_crcList = request;
  StartOperation(nJobCode);
}

void CArchiveJob::StartListing(IArchiveListSink* pSink, const ExtractRequest& request) {
  m_pListSink = pSink;
  m_extract = request;
  m_nMode = kJobListing;
  StartWorker();
}

void CArchiveJob::StartMemoryRelease(const MemoryReleaseRequest& request) {
  m_memoryRelease = request;
  m_nMode = kJobMemoryRelease;
  StartWorker();
}

CString CArchiveJob::GetResultName() { return m_strResultName; }

void CArchiveJob::StartOperation(JobCode nJobCode) {
  m_nJobCode = nJobCode;
  m_nMode = kJobOperation;
  StartWorker();
}

void CArchiveJob::StartWorker() {
  // Without a screen nobody can use the main window while the job runs, and every
  // caller waits for the job's end at once: it runs on the caller's thread, which
  // saves a thread's start and two hand-overs, most of a small job's time.
  if (bfwin::NoScreen()) {
    if (m_hEnded) ::ResetEvent(m_hEnded);
    m_pThread = AfxGetThread();
    ArchiveJobThreadProc(this);
    return;
  }
  // The thread is made suspended and stored before it runs: a job that ends at once
  // clears the pointer only after it was set, so the caller's wait always ends and
  // never takes an ended job for a running one.
  CWinThread* pThread = AfxBeginThread(ArchiveJobThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  if (m_hEnded) ::ResetEvent(m_hEnded);
  m_pThread = pThread;
  pThread->ResumeThread();
}

void CArchiveJob::PumpUntilEnded() {
  MSG msg;
  while (m_pThread.load() != NULL) {
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (m_pThread.load() == NULL) break;
    // The job has signalled its end and is about to clear its pointer: it gets the
    // processor, where a wait on the signalled event would return at once, again
    // and again, on the processor the job needs.
    if (m_hEnded && ::WaitForSingleObject(m_hEnded, 0) == WAIT_OBJECT_0) {
      ::Sleep(0);
      continue;
    }
    // Wakes on the job's end or a message; the timeout only guards a job
    // started without the event.
    ::MsgWaitForMultipleObjects(m_hEnded ? 1 : 0, m_hEnded ? &m_hEnded : NULL, FALSE, m_hEnded ? 100 : 1,
                                QS_ALLINPUT);
  }
}

UINT ArchiveJobThreadProc(LPVOID pParam) {
  CArchiveJob* pJob = static_cast<CArchiveJob*>(pParam);
  BOOL bRuns;
  {
    std::lock_guard<std::mutex> g(g_jobsLock);
    bRuns = !g_bEndSignalled;
    if (bRuns) g_running.push_back(&pJob->m_context);
  }
  if (bRuns) {
    pJob->Run();
    std::lock_guard<std::mutex> g(g_jobsLock);
    g_running.erase(std::find(g_running.begin(), g_running.end(), &pJob->m_context));
  } else {
    // Refused after an end signal that came between two jobs (the windows are
    // closing): the run the job belonged to is cut short, as a stop cuts it.
    pJob->m_context.RequestStop();
    CProgressDlg::RequestStopToEnd();
  }
  // The operation has returned and cleaned up after itself, so a stop the user
  // asked for in the progress window may end the program now.
  CProgressDlg::EndProgramIfStopped(pJob->m_context);
  {
    // Only an end handler that returns (a test's) gets here after an end signal:
    // the program goes on, and the next signal stops it again.
    std::lock_guard<std::mutex> g(g_jobsLock);
    if (g_running.empty()) g_bEndSignalled = false;
  }
  // Signalled first: once the pointer is clear the waiter may delete the job.
  // A waiter woken early pumps once more and finds the pointer clear.
  if (pJob->m_hEnded) ::SetEvent(pJob->m_hEnded);
  pJob->m_pThread = NULL;
  return 0;
}

// Both go to the main window with a blocking send: the window's thread pumps while
// it waits for the job, so each send is handled before the engine goes on.
void MemoryReleaseBeginCallback(int) {
  if (CWnd* pMainWnd = AfxGetMainWnd()) ::SendMessage(pMainWnd->GetSafeHwnd(), WM_MEMFREE_BEGIN, 0, 0);
}

void MemoryReleaseStepCallback(int nStep) {
  CWnd* pMainWnd = AfxGetMainWnd();
  if (!pMainWnd) return;
  ::SendMessage(pMainWnd->GetSafeHwnd(), WM_MEMFREE_STEP, static_cast<WPARAM>(nStep), 0);
  if (g_bInTray) ::SendMessage(pMainWnd->GetSafeHwnd(), WM_MEMFREE_TRAY_STEP, static_cast<WPARAM>(nStep), 0);
}
