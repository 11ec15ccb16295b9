// The file context menu's commands: open by association, in the text editor,
// with a registered program or through the Open With box; rename, delete and
// the properties box.
#pragma once

#include "commands/CommandGroup.h"

class CFileCommands : public CCommandGroup {
public:
  explicit CFileCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_files(parts.files),
        m_jobs(parts.jobs), m_pSettings(parts.settings) {}

  afx_msg void OnFileOpen();
  afx_msg void OnFileOpenNotepad();
  afx_msg void OnFileOpenWith1();
  afx_msg void OnFileOpenWith2();
  afx_msg void OnFileOpenWith3();
  afx_msg void OnFileOpenWithChooser();
  afx_msg void OnFileRename();
  afx_msg void OnFileDelete();
  afx_msg void OnFileProperties();
  void OpenEachSelected(LPCTSTR lpszVerb, const CString& strProgram, BOOL bFilesOnly);

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IFileStarter& m_files;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
