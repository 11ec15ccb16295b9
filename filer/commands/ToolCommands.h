// The commands of the Tools, bookmark, launcher and other menus: the lists
// organised and added to, default programs and folders, help, the window
// operations (WindowOpCommands.cpp), the network tools (NetworkCommands.cpp) and
// the memory release (MemoryReleaseCommands.cpp).
#pragma once

#include "commands/CommandGroup.h"

class CToolCommands : public CCommandGroup {
public:
  using CCommandGroup::CCommandGroup;

  // The network menu's commands: the tool's dialog, then the tool in a
  // command window that stays open.
  afx_msg void OnNetworkCommand(UINT nID);
  // The memory release menu's commands, 10 % to 100 %; chosen while a
  // release runs (from the tool panel), they stop it, as the box shown
  // meanwhile does.
  afx_msg void OnMemoryRelease(UINT nID);
  // The six commands on other programs' windows (all at once, or picked in a list).
  afx_msg void OnWindowOperation(UINT nID);
  afx_msg void OnBookmarkAdd();
  afx_msg void OnBookmarkOrganize();
  afx_msg void OnLauncherAddFiles();
  afx_msg void OnLauncherAddFolder();
  afx_msg void OnLauncherAddPane();
  afx_msg void OnLauncherOrganize();
  afx_msg void OnUrlOrganize();
  afx_msg void OnDefaultProgram(UINT nID);
  afx_msg void OnDefaultFolder(UINT nID);
  afx_msg void OnShowHelp();
  afx_msg void OnAbout();
  // The name dialog in launcher mode, then the entry and its menu item; FALSE
  // when the user skipped it or it could not be stored.
  BOOL AskAndAddLauncher(const CString& strName, const CString& strPath, short nAttribute);

  DECLARE_MESSAGE_MAP()
};
