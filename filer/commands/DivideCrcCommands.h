// The split and CRC commands: the selected files cut into pieces, and CRC lists
// of the selection or the folder written and checked.
#pragma once

#include "DivideRequest.h"
#include "commands/CommandGroup.h"

class CDivideCrcCommands : public CCommandGroup {
public:
  explicit CDivideCrcCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_selection(parts.selection), m_jobs(parts.jobs),
        m_pSettings(parts.settings) {}

  afx_msg void OnDivideSettings();
  afx_msg void OnDivideDesktop();
  afx_msg void OnDivideHere();
  afx_msg void OnDivideDefault();
  afx_msg void OnItemDivideSettings();
  afx_msg void OnItemDivideDesktop();
  afx_msg void OnItemDivideHere();
  afx_msg void OnItemDivideDefault();
  afx_msg void OnCrc16Files();
  afx_msg void OnCrc32Files();
  afx_msg void OnCrc16Folder();
  afx_msg void OnCrc32Folder();
  afx_msg void OnItemCrc16();
  afx_msg void OnItemCrc32();
  afx_msg void OnCrcCheck();
  void DivideFiles(int nDestination, BOOL bPane);
  void ListCrcOfSelection(CrcKind nKind, BOOL bPane);
  void ListCrcOfFolder(CrcKind nKind);

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  IFilerSelection& m_selection;
  IJobStarter& m_jobs;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
