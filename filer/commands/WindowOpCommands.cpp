// The Window operations popup: other programs' windows closed, minimised or
// restored, all at once or as picked in a list.
#include "commands/ToolCommands.h"
#include "WindowOpDlg.h"
#include "resource.h"

namespace {

const struct {
  UINT nID;
  short nMode;
} kWindowOpModes[] = {
    {ID_WINDOWS_CLOSEALL, 1},      {ID_WINDOWS_MINIMIZEALL, 2},      {ID_WINDOWS_RESTOREALL, 3},
    {ID_WINDOWS_CLOSESELECTED, 4}, {ID_WINDOWS_MINIMIZESELECTED, 5}, {ID_WINDOWS_RESTORESELECTED, 6},
};

}  // namespace

void CToolCommands::OnWindowOperation(UINT nID) {
  short nMode = 0;
  for (const auto& m : kWindowOpModes)
    if (m.nID == nID) nMode = m.nMode;
  if (nMode == 0) return;
  WindowOpMode = nMode;
  if (nMode <= 3) {
    CWindowOpDlg::ApplyToAll(m_owner.m_hWnd);
    return;
  }
  // The tray icon's clicks wait while the list is open.
  m_tray.SetToolDialogOpen(TRUE);
  CWindowOpDlg dlg(&m_owner);
  dlg.m_pFallbackImages = &m_menus.MainImages();
  dlg.DoModal();
  m_tray.SetToolDialogOpen(FALSE);
}
