// The extract commands of the context menus: the selected archives extracted
// whole, the selected entries of the shown archive extracted into a folder, and
// the selected entries opened from the work folder.
#pragma once

#include "commands/CommandGroup.h"

class CExtractCommands : public CCommandGroup {
public:
  explicit CExtractCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_views(parts.views),
        m_jobs(parts.jobs), m_pSettings(parts.settings) {}

  afx_msg void OnExtractSettings();
  afx_msg void OnExtractDesktop();
  afx_msg void OnExtractHere();
  afx_msg void OnExtractDefault();
  afx_msg void OnUnitExtractSettings();
  afx_msg void OnUnitExtractDesktop();
  afx_msg void OnUnitExtractHere();
  afx_msg void OnUnitExtractDefault();
  afx_msg void OnOpenEntryAssociated();
  afx_msg void OnOpenEntryNotepad();
  afx_msg void OnOpenEntryProgram1();
  afx_msg void OnOpenEntryProgram2();
  afx_msg void OnOpenEntryProgram3();
  afx_msg void OnOpenEntryOpenWith();
  // The whole-archive extract into the dialog's choice (bDialog) or the folder
  // given, the selected-entry extract likewise, the open with an OpenWithChoice.
  int ExtractSelectedArchives(BOOL bDialog, const CString& strFolder);
  int ExtractSelectedEntries(BOOL bDialog, const CString& strFolder);
  int OpenSelectedEntries(short nOpenWithChoice);

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IFilerViews& m_views;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
