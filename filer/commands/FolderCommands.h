// The folder and drive context menus' commands on the current folder and the
// drive list's selected drives: open, show in the file manager, find, rename,
// delete and the properties box.
#pragma once

#include "commands/CommandGroup.h"

class CFolderCommands : public CCommandGroup {
public:
  explicit CFolderCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_jobs(parts.jobs) {}

  afx_msg void OnFolderOpen();
  afx_msg void OnFolderExplorer();
  afx_msg void OnFolderFind();
  afx_msg void OnFolderRename();
  afx_msg void OnFolderDelete();
  afx_msg void OnFolderProperties();
  afx_msg void OnDriveOpen();
  afx_msg void OnDriveExplorer();
  afx_msg void OnDriveFind();
  afx_msg void OnDriveProperties();

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IJobStarter& m_jobs;
};
