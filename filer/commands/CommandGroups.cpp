/*
 * Routes a command to the main window's groups, in a fixed order.
 */
#include "commands/CommandGroups.h"

BOOL CCommandGroups::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CCmdTarget* const groups[] = {&m_fileMenuCommands, &m_editCommands,     &m_viewCommands,
                                &m_toolCommands,     &m_settingsCommands, &m_fileCommands,
                                &m_folderCommands,   &m_extractCommands,  &m_compressCommands,
                                &m_divideCrcCommands, &m_menuListCommands};
  // The first group whose map takes the id wins, so an id mapped in two groups goes to the one
  // earlier in this list.
  for (CCmdTarget* pGroup : groups)
    if (pGroup->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}
