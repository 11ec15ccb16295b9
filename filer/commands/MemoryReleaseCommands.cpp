// The memory release menu's commands: the release runs as the job of the
// main window, which waits for it with its controls shut.
#include "AppSettings.h"
#include "commands/ToolCommands.h"
#include "ArchiveJob.h"
#include "MemoryRelease.h"
#include "MemoryStopDlg.h"
#include "resource.h"

void CToolCommands::OnMemoryRelease(UINT nID) {
  // The panel's menus stay open to the user while the window waits: a second
  // choice is the way to stop the release in work.
  if (CMemoryRelease::IsRunning() || m_jobs.Job().m_pThread.load() != NULL) {
    CMemoryRelease::RequestStop();
    return;
  }
  // Each part gets back the state it had: one shut for its own reasons stays shut.
  BOOL wasEnabled[IToolWindow::kReleaseParts] = {};
  m_jobs.EnableMainWindow(FALSE);
  m_toolWindow.ShutPartsForRelease(wasEnabled);
  m_toolWindow.ShowMemoryStopBox(TRUE);
  m_jobs.Job().StartMemoryRelease(MemoryReleaseRequest{static_cast<short>(nID - ID_MEMORY_RELEASE10 + 1)});
  m_jobs.WaitForJob();
  m_toolWindow.ShowMemoryStopBox(FALSE);
  m_jobs.EnableMainWindow(TRUE);
  m_toolWindow.ReopenPartsAfterRelease(wasEnabled);
}
