// The View menu's commands: the window's place and the tray, the attribute
// filters and the menu style.
#pragma once

#include "commands/CommandGroup.h"

class CViewCommands : public CCommandGroup {
public:
  explicit CViewCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_menus(parts.menus), m_pSettings(parts.settings) {}

  afx_msg void OnViewForeground();
  afx_msg void OnViewTaskTray();
  afx_msg void OnViewHideSystem();
  afx_msg void OnViewHideHidden();
  afx_msg void OnViewClearBothAttributes();
  afx_msg void OnViewCheckBothAttributes();
  afx_msg void OnMenuStyleLuna();
  afx_msg void OnMenuStyleClassic();
  // Both attribute filters set, marked, written and the folder listed again.
  void SetAttributeFilters(BOOL bHideSystem, BOOL bHideHidden);
  // The style stored and the program started again (1 Luna, 2 classic).
  void ChangeMenuStyle(short nStyle);
  // The program a menu-style change starts again; empty for this program's
  // own file.
  CString m_strRestartProgram;

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  ICommandMenus& m_menus;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
