// The File menu's commands: a new folder or file in the current folder, the run
// box, emptying the trash and ending the program.
#pragma once

#include "commands/CommandGroup.h"

class CFileMenuCommands : public CCommandGroup {
public:
  explicit CFileMenuCommands(const WindowParts& parts)
      : CCommandGroup(parts.owner), m_folder(parts.folder), m_pSettings(parts.settings) {}

  afx_msg void OnNewFile();
  afx_msg void OnNewFolder();
  afx_msg void OnRunDialog();
  afx_msg void OnEmptyRecycleBin();
  afx_msg void OnAppExit();

  DECLARE_MESSAGE_MAP()

private:
  IFilerFolder& m_folder;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& m_pSettings;
};
