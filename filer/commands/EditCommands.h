// The Edit menu's commands and the archive list's selection commands: selecting
// in the file list, the active pane and the shown archive's list, files cut or
// copied to the clipboard and pasted into the current folder, names as text.
#pragma once

#include "commands/CommandGroup.h"
#include "commands/FileClipboard.h"

class CEditCommands : public CCommandGroup {
public:
  explicit CEditCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_views(parts.views),
        m_jobs(parts.jobs), m_pSettings(parts.settings) {}

  CFileClipboard m_fileClipboard;

  afx_msg void OnEditSelectAll();
  afx_msg void OnEditInvertSelection();
  afx_msg void OnEditSelectSameType();
  afx_msg void OnEditCutFiles();
  afx_msg void OnEditCopyFiles();
  afx_msg void OnEditCutFolder();
  afx_msg void OnEditCopyFolder();
  afx_msg void OnPaneCut();
  afx_msg void OnPaneCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditCopyFileNames();
  afx_msg void OnEditCopyFolderFileNames();
  afx_msg void OnPaneCopyNames();
  afx_msg void OnArchiveSelectAll();
  afx_msg void OnArchiveInvertSelection();
  afx_msg void OnArchiveSelectSameType();
  // The text on the clipboard as CF_TEXT, the main window its owner.
  void CopyTextToClipboard(const char* pszText);
  // The three selection commands (by their command id) on the file list or
  // the active pane, and on the shown archive's list.
  void SelectInFiler(UINT nCommand);
  void SelectInArchive(UINT nCommand);
  // The active pane's path line and the status bar show the current folder.
  void ShowActivePaneFolder();
  void PutFileListOnClipboard(BOOL bCut);
  void PutCurrentFolderOnClipboard(BOOL bCut);
  void PutPaneSelectionOnClipboard(BOOL bCut);
  // The names as one text, a line each when there are several.
  void CopyNamesAsText(const CStringArray& names, BOOL bSkipEmpty);

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IFilerViews& m_views;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
