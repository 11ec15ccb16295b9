// The panes' side of the folder watchers: where their reports go and what a
// report re-lists.
#include <atomic>

#include "BrineFarrowApp.h"
#include "panes/FilerPanes.h"
#include "window/MainMessages.h"

namespace {

// The window the watchers report to; set once the window exists.
std::atomic<HWND> s_hReportTarget{NULL};

// Runs on a watcher's thread. No lock is held across the send: the window
// thread may be waiting for this thread (closing, the two-pane toggle) while
// it pumps, and the send is what it pumps for.
void FolderChangeCallback(BOOL bFromRightPane, const char* pszFolder) {
  const HWND hTarget = s_hReportTarget.load();
  if (hTarget != NULL) ::SendMessage(hTarget, WM_FOLDER_CHANGED, bFromRightPane ? 1 : 0, reinterpret_cast<LPARAM>(pszFolder));
}

void StopWatcher(void* pWatcher) { static_cast<CFolderWatcher*>(pWatcher)->Stop(); }

}  // namespace

CFolderWatcher& CFilerPanes::ActiveWatcher() {
  CFilerPane& pane = ActivePane();
  // While the panes are being made, the first pane's watcher stands for both.
  return pane.m_hWnd != NULL ? pane.Watcher() : m_watcherMain;
}

void CFilerPanes::StartWatcher(CFolderWatcher& watcher, short nMode) {
  s_hReportTarget = m_owner.m_hWnd;
  watcher.Init(m_strCurFolder, &FolderChangeCallback, nMode);
  watcher.Start();
  BackgroundThread thread;
  thread.hThread = watcher.m_hThread;
  thread.pfnStop = &StopWatcher;
  thread.pContext = &watcher;
  m_window.SetWatcherThread(nMode == 1, thread);
}

void CFilerPanes::StartFolderWatchers() { StartWatcher(m_watcherMain, 0); }

LRESULT CFilerPanes::OnFolderChanged(WPARAM wParam, LPARAM lParam) {
  Layout().FolderChanged(wParam == 1, reinterpret_cast<const char*>(lParam));
  ShowFolderDate("");
  if (m_window.IsViewZoomed()) m_window.ShowAllPanes();
  return 0;
}

void COnePaneLayout::FolderChanged(BOOL, const CString&) { m_panes.RefreshFiler(); }

// The pane the report is about is re-listed as if it were active; the active
// pane and the current folder stay as they were.
void CTwoPaneLayout::FolderChanged(BOOL bFromRight, const CString& strFolder) {
  const CString strSaved = m_panes.m_strCurFolder;
  m_panes.m_strCurFolder = strFolder;
  CFilerPane& watched = bFromRight ? m_panes.m_rightPane : m_panes.m_leftPane;
  CFilerPane& other = bFromRight ? m_panes.m_leftPane : m_panes.m_rightPane;
  const BOOL bMoved = other.IsActive();
  if (bMoved) {
    other.SetActive(FALSE);
    watched.SetActive(TRUE);
  }
  m_panes.RefreshActivePane();
  m_panes.m_strCurFolder = strSaved;
  if (bMoved) {
    watched.SetActive(FALSE);
    other.SetActive(TRUE);
    // The listing took the watched folder for the selected one; the active
    // pane's folder is the one the commands, the title and the next start use.
    m_panes.RememberCurrentFolder();
    m_panes.SelectCurrentDrive();
  }
}
