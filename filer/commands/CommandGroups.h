// The main window's command groups, one per menu, in the order of the menus:
// the File, Edit, View, Tools (with the bookmark, launcher and other menus) and
// 設定 menus, then the context menus, then the items made from lists at run
// time. Each gets the parts of the window it works on and nothing else.
#pragma once

#include "commands/CompressCommands.h"
#include "commands/EditCommands.h"
#include "commands/ExtractCommands.h"
#include "commands/FileCommands.h"
#include "commands/FileMenuCommands.h"
#include "commands/FolderCommands.h"
#include "commands/MenuListCommands.h"
#include "commands/SettingsCommands.h"
#include "commands/DivideCrcCommands.h"
#include "commands/ToolCommands.h"
#include "commands/ViewCommands.h"
#include "commands/WindowParts.h"

class CCommandGroups {
public:
  explicit CCommandGroups(const WindowParts& parts)
      : m_fileMenuCommands(parts), m_editCommands(parts), m_viewCommands(parts), m_toolCommands(parts),
        m_settingsCommands(parts), m_fileCommands(parts), m_folderCommands(parts), m_extractCommands(parts),
        m_compressCommands(parts), m_divideCrcCommands(parts), m_menuListCommands(parts) {}
  CCommandGroups(const CCommandGroups&) = delete;
  CCommandGroups& operator=(const CCommandGroups&) = delete;

  // Offers a command to each group in turn, as a frame offers it to its view;
  // TRUE when one took it.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  CFileMenuCommands m_fileMenuCommands;
  CEditCommands m_editCommands;
  CViewCommands m_viewCommands;
  CToolCommands m_toolCommands;
  CSettingsCommands m_settingsCommands;
  CFileCommands m_fileCommands;
  CFolderCommands m_folderCommands;
  CExtractCommands m_extractCommands;
  CCompressCommands m_compressCommands;
  CDivideCrcCommands m_divideCrcCommands;
  CMenuListCommands m_menuListCommands;
};
