// The memory release menu's commands: the release runs as the job of the
// main window, which waits for it with its controls shut.
#include "AppSettings.h"
#include "commands/ToolCommands.h"
#include "window/MainFilerDlg.h"
#include "MemoryRelease.h"
#include "MemoryStopDlg.h"
#include "resource.h"

void CToolCommands::OnMemoryRelease(UINT nID) {
  // The panel's menus stay open to the user while the window waits: a second
  // choice is the way to stop the release in work.
  if (CMemoryRelease::IsRunning() || m_window.m_job.m_pThread.load() != NULL) {
    CMemoryRelease::RequestStop();
    return;
  }
  CWnd* const parts[] = {&m_window.m_windowBar, &m_window.m_folderBar, &m_window.m_viewBar, &m_window.m_infoPane, &m_window.m_infoLine};
  // Each part gets back the state it had: one shut for its own reasons stays shut.
  BOOL wasEnabled[5] = {};
  m_window.EnableMainWindow(FALSE);
  for (int i = 0; i < 5; i++)
    if (parts[i]->m_hWnd != NULL) wasEnabled[i] = !parts[i]->EnableWindow(FALSE);
  m_window.m_pMemFreeButton = &m_window.m_toolPanel.m_buttons[4];  // the panel's memory button, which counts in the tray
  m_window.m_memoryStop.Show(&m_window);
  m_window.m_job.StartMemoryRelease(static_cast<short>(nID - ID_MEMORY_RELEASE10 + 1));
  m_window.WaitForJob();
  if (m_window.m_memoryStop.m_hWnd != NULL) m_window.m_memoryStop.DestroyWindow();
  m_window.EnableMainWindow(TRUE);
  for (int i = 0; i < 5; i++)
    if (parts[i]->m_hWnd != NULL) parts[i]->EnableWindow(wasEnabled[i]);
}
