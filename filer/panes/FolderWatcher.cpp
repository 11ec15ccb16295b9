#include "panes/FolderWatcher.h"

#include <algorithm>

FolderChangedProc g_pfnFolderChanged = NULL;

CFolderWatcher::CFolderWatcher() { m_hWakeEvent = ::CreateEvent(NULL, FALSE, FALSE, NULL); }

CFolderWatcher::~CFolderWatcher() {
  // The owner waits for the thread before it lets the watcher go; this is
  // the last guard, bounded so that a stuck thread cannot hang the end.
  if (m_pThread.load() != NULL) {
    Stop();
    ::WaitForSingleObject(m_hThread, 5000);
  }
  CloseFolderHandle();
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  if (m_hWakeEvent != NULL) ::CloseHandle(m_hWakeEvent);
}

void CFolderWatcher::Init(CString strFolder, FolderChangedProc pfnCallback, short nMode) {
  m_lock.Lock();
  m_strFolder = strFolder;
  ++m_nFolderSerial;
  m_lock.Unlock();
  g_pfnFolderChanged = pfnCallback;
  m_nMode = nMode;
  OpenFolderHandle(strFolder);
}

void CFolderWatcher::Start() {
  // Set before the thread exists, so that a Stop that comes before the
  // thread runs is not undone by it.
  m_lock.Lock();
  m_bRun = 1;
  m_lock.Unlock();
  CWinThread* pThread = AfxBeginThread(ThreadProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
  if (pThread == NULL) {
    m_bRun = 0;
    return;
  }
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  m_hThread = NULL;
  ::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &m_hThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  m_pThread = pThread;
  pThread->ResumeThread();
}

void CFolderWatcher::SetFolder(const char* pszFolder) {
  m_lock.Lock();
  m_strFolder = pszFolder;
  ++m_nFolderSerial;
  m_lock.Unlock();
  ::SetEvent(m_hWakeEvent);
  OpenFolderHandle(pszFolder);
}

void CFolderWatcher::Stop() {
  m_lock.Lock();
  m_bRun = 0;
  ::SetEvent(m_hWakeEvent);
  CloseFolderHandle();
  m_lock.Unlock();
}

DWORD CFolderWatcher::Suspend() {
  if (m_hThread == NULL) return static_cast<DWORD>(-1);
  const DWORD nPrevious = static_cast<DWORD>(m_nPause.fetch_add(1));
  ::SetEvent(m_hWakeEvent);  // a report about to go out waits now
  return nPrevious;
}

DWORD CFolderWatcher::Resume() {
  if (m_hThread == NULL) return static_cast<DWORD>(-1);
  int nPause = m_nPause.load();
  while (nPause > 0 && !m_nPause.compare_exchange_weak(nPause, nPause - 1)) {
  }
  if (nPause == 1) ::SetEvent(m_hWakeEvent);
  return static_cast<DWORD>(nPause);
}

void CFolderWatcher::CloseFolderHandle() {
  if (m_hFolder != NULL) ::CloseHandle(m_hFolder);
  m_hFolder = NULL;
}

// The folder is opened to see that it can be, and not kept open: here an
// open handle keeps no other program from removing the folder, and it would
// hold back the system's notice that the folder went (and keep its drive
// from being unmounted).
BOOL CFolderWatcher::OpenFolderHandle(const char* pszFolder) {
  CloseFolderHandle();
  HANDLE h = ::CreateFile(pszFolder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(h);
  return TRUE;
}

UINT CFolderWatcher::ThreadProc(LPVOID pWatcher) {
  CFolderWatcher* pSelf = static_cast<CFolderWatcher*>(pWatcher);
  pSelf->Run();
  pSelf->m_pThread = NULL;
  return 0;
}

BOOL CFolderWatcher::FolderStillCurrent(int nSerial) {
  m_lock.Lock();
  const BOOL bCurrent = m_bRun.load() != 0 && nSerial == m_nFolderSerial;
  m_lock.Unlock();
  return bCurrent;
}

void CFolderWatcher::Run() {
  for (;;) {
    m_lock.Lock();
    if (!m_bRun.load()) {
      m_lock.Unlock();
      return;
    }
    const CString strFolder = m_strFolder;
    const int nSerial = m_nFolderSerial;
    m_lock.Unlock();
    WatchFolder(strFolder, nSerial);
  }
}

// The wake event is one for the watcher's life, so a stop or a new folder
// that comes while no wait is under way is still seen by the next one.
void CFolderWatcher::WatchFolder(const CString& strFolder, int nSerial) {
  HANDLE hChange =
      ::FindFirstChangeNotification(strFolder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (hChange == INVALID_HANDLE_VALUE) {
    // Gone or unreadable: tried again after a while, or at once for a new folder.
    ::WaitForSingleObject(m_hWakeEvent, m_nRetryMs);
    return;
  }
  m_hChange = hChange;
  ++m_nWatchesSetUp;
  BOOL bPending = FALSE;
  BOOL bGone = FALSE;
  DWORD nFirstChange = 0;
  DWORD nLastChange = 0;
  for (;;) {
    DWORD nTimeout = INFINITE;
    if (bPending && m_nPause.load() == 0) {
      const DWORD nNow = ::GetTickCount();
      const DWORD nQuietLeft = m_nQuietMs - std::min(nNow - nLastChange, m_nQuietMs);
      const DWORD nLongestLeft = m_nLongestDelayMs - std::min(nNow - nFirstChange, m_nLongestDelayMs);
      nTimeout = bGone ? 0 : std::min(nQuietLeft, nLongestLeft);
    }
    const HANDLE handles[2] = {m_hWakeEvent, hChange};
    const DWORD nWait = ::WaitForMultipleObjects(bGone ? 1 : 2, handles, FALSE, nTimeout);
    if (nWait == WAIT_OBJECT_0) {
      if (!FolderStillCurrent(nSerial)) break;
      continue;  // a pause began or ended
    }
    if (nWait == WAIT_OBJECT_0 + 1) {
      nLastChange = ::GetTickCount();
      if (!bPending) nFirstChange = nLastChange;
      bPending = TRUE;
      if (!::FindNextChangeNotification(hChange)) bGone = TRUE;
      continue;
    }
    if (nWait != WAIT_TIMEOUT) break;
    // No lock is held here: the window thread handles the report while this
    // thread waits in the send.
    bPending = FALSE;
    if (g_pfnFolderChanged != NULL) g_pfnFolderChanged(m_nMode == 1, strFolder);
    if (bGone) break;
  }
  m_hChange = NULL;
  ::FindCloseChangeNotification(hChange);
}

BOOL CFolderWatcher::WaitForEndPumping(DWORD nMs) {
  if (m_hThread == NULL) return TRUE;
  const DWORD nStart = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (m_pThread.load() == NULL && ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0) return TRUE;
    const DWORD nElapsed = ::GetTickCount() - nStart;
    if (nElapsed >= nMs) return FALSE;
    ::MsgWaitForMultipleObjects(1, &m_hThread, FALSE, std::min<DWORD>(nMs - nElapsed, 50), QS_ALLINPUT);
  }
}
