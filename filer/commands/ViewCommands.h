// The View menu's commands: the window's place and the tray, the attribute
// filters and the menu style.
#pragma once

#include "commands/CommandGroup.h"

class CViewCommands : public CCommandGroup {
public:
  using CCommandGroup::CCommandGroup;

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

  DECLARE_MESSAGE_MAP()
};
