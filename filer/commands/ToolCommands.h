// The commands of the Tools, bookmark, launcher and other menus: the lists
// organised and added to, default programs and folders, help, the window
// operations (WindowOpCommands.cpp), the network tools (NetworkCommands.cpp) and
// the memory release (MemoryReleaseCommands.cpp), and the popup-menu organiser.
#pragma once

#include "commands/CommandGroup.h"

class CToolCommands : public CCommandGroup {
public:
  explicit CToolCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_menus(parts.menus),
        m_toolWindow(parts.tools), m_tray(parts.tray), m_jobs(parts.jobs), m_pSettings(parts.settings) {}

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
  // The popup-menu organiser: the tool pages of the three context menus.
  afx_msg void OnPopupMenuSheet();
  // The name dialog in launcher mode, then the entry and its menu item; FALSE
  // when the user skipped it or it could not be stored.
  BOOL AskAndAddLauncher(const CString& strName, const CString& strPath, short nAttribute);
  // The host of the last Ping, TraceRt or NSLookUp dialog.
  CString m_strNetworkHost;

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  ICommandMenus& m_menus;
  IToolWindow& m_toolWindow;
  ITrayIcon& m_tray;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
