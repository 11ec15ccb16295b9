// The memory release menu's commands: the release runs as the job of the
// main window, which waits for it with its controls shut.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"
#include "MemoryRelease.h"
#include "MemoryStopDlg.h"
#include "resource.h"

void CMainFilerDlg::OnMemoryRelease(UINT nID) {
  // The panel's menus stay open to the user while the window waits: a second
  // choice is the way to stop the release in work.
  if (CMemoryRelease::IsRunning() || m_job.m_pThread.load() != NULL) {
    CMemoryRelease::RequestStop();
    return;
  }
  CWnd* const parts[] = {&m_windowBar, &m_folderBar, &m_viewBar, &m_infoPane, &m_infoLine};
  // Each part gets back the state it had: one shut for its own reasons stays shut.
  BOOL wasEnabled[5] = {};
  EnableMainWindow(FALSE);
  for (int i = 0; i < 5; i++)
    if (parts[i]->m_hWnd != NULL) wasEnabled[i] = !parts[i]->EnableWindow(FALSE);
  m_pMemFreeButton = &m_toolPanel.m_buttons[4];  // the panel's memory button, which counts in the tray
  m_pSettings->m_nMemoryReleaseLevel = static_cast<short>(nID - ID_MEMORY_RELEASE10 + 1);
  m_memoryStop.Show(this);
  m_job.StartMemoryRelease();
  WaitForJob();
  if (m_memoryStop.m_hWnd != NULL) m_memoryStop.DestroyWindow();
  EnableMainWindow(TRUE);
  for (int i = 0; i < 5; i++)
    if (parts[i]->m_hWnd != NULL) parts[i]->EnableWindow(wasEnabled[i]);
}
