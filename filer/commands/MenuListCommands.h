// The commands whose menu items are made from lists at run time: launcher
// entries, URL shortcuts, bookmarks, send-to shortcuts and the two histories.
// Their ids come in ranges as long as the lists, so the group answers them
// itself instead of through a map.
#pragma once

#include "commands/CommandGroup.h"

class CMenuListCommands : public CCommandGroup {
public:
  explicit CMenuListCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_files(parts.files),
        m_menus(parts.menus), m_pSettings(parts.settings) {}

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The launcher's entry: a program started (a console program in a
  // terminal, in its own folder), a folder opened.
  void RunLauncherEntry(int nIndex);
  // The URL shortcut in the configured browser.
  void OpenUrl(int nIndex);
  // A bookmark or history entry's folder: gone to, or the message and the
  // current-folder guard when it is not there any more.
  void GoToListedFolder(const CString& strFolder, BOOL bBookmark);
  void GoToBookmark(int nIndex);
  void GoToHistoryEntry(UINT nId, BOOL bOutput);
  // The send-to shortcut's target gets the selection (bFolder: the current
  // folder): a folder a copy, a GUI program the paths as its arguments.
  void SendToTarget(int nIndex, BOOL bFolder);

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IFileStarter& m_files;
  ICommandMenus& m_menus;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
