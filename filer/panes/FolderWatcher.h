// Follows one folder for names that other programs create, delete or rename
// in it, on a thread of its own at idle priority, and reports each quiet
// spell after a change through a callback. The panes part runs two: one for
// the current folder (the left pane in two-pane mode) and one for the right
// pane.
#pragma once

#include <afxwin.h>
#include <afxmt.h>

#include <atomic>

// (from the right pane, the watched folder); runs on the watcher's thread.
typedef void (*FolderChangedProc)(BOOL bFromRightPane, const char* pszFolder);
// Both watchers report through the same callback.
extern FolderChangedProc g_pfnFolderChanged;

class CFolderWatcher {
public:
  CFolderWatcher();
  virtual ~CFolderWatcher();

  // Folder (ending in '\'), callback and mode (0 main, 1 right pane).
  void Init(CString strFolder, FolderChangedProc pfnCallback, short nMode);
  void Start();
  // The thread starts a new wait on the folder; a change pending for the old
  // one is dropped, as the caller lists the new folder itself.
  void SetFolder(const char* pszFolder);
  // Asks the thread to end and returns at once; the thread is gone when
  // m_pThread is NULL.
  void Stop();
  // A pause while a job writes: changes are remembered and reported once
  // after the last Resume. Both return the previous pause count, -1 without
  // a running thread.
  DWORD Suspend();
  DWORD Resume();
  BOOL OpenFolderHandle(const char* pszFolder);
  void Run();
  static UINT ThreadProc(LPVOID pWatcher);

  // Pumps the calling thread's messages until the thread has ended or nMs
  // passed (the thread may be sending to the window of the pumping thread);
  // TRUE when it ended.
  BOOL WaitForEndPumping(DWORD nMs);

  // How long the folder must stay quiet before a change is reported, and the
  // longest a report waits under a steady stream of changes: a burst of
  // changes lists the folder once.
  DWORD m_nQuietMs = 50;
  DWORD m_nLongestDelayMs = 1000;
  // How often a folder that cannot be watched (gone, unreadable) is tried again.
  DWORD m_nRetryMs = 500;

  CCriticalSection m_lock;  // the run flag, the folder and its serial
  short m_nMode = 0;
  HANDLE m_hThread = NULL;     // our own handle of the thread, kept after it ended
  // The change notification of the current wait; set once the watch is up.
  std::atomic<HANDLE> m_hChange{NULL};
  std::atomic<int> m_nWatchesSetUp{0};  // one more for each folder watched
  HANDLE m_hWakeEvent = NULL;  // one per watcher: stop, new folder, pause and resume
  HANDLE m_hFolder = NULL;     // stays NULL: see OpenFolderHandle
  CString m_strFolder;
  std::atomic<BYTE> m_bRun{0};
  std::atomic<CWinThread*> m_pThread{NULL};

private:
  int m_nFolderSerial = 0;  // counts SetFolder calls, under m_lock
  std::atomic<int> m_nPause{0};
  void CloseFolderHandle();
  // Waits on the folder until it changes away, is stopped or cannot be watched.
  void WatchFolder(const CString& strFolder, int nSerial);
  BOOL FolderStillCurrent(int nSerial);
};
