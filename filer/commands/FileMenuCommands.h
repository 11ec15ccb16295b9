// The File menu's commands: a new folder or file in the current folder, the run
// box, emptying the trash and ending the program.
#pragma once

#include "commands/CommandGroup.h"

class CFileMenuCommands : public CCommandGroup {
public:
  using CCommandGroup::CCommandGroup;

  afx_msg void OnNewFile();
  afx_msg void OnNewFolder();
  afx_msg void OnRunDialog();
  afx_msg void OnEmptyRecycleBin();
  afx_msg void OnAppExit();

  DECLARE_MESSAGE_MAP()
};
