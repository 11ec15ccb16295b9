// Elements of the lists kept in the list files of the folder "設定" beside the
// program (bookmarks, launcher entries, URL shortcuts, command templates).
#pragma once

#include <afx.h>

struct TitledPath {
  CString strPath;   // a folder (bookmarks) or a URL
  CString strTitle;  // its menu text
};

enum { LAUNCHER_FILE = 1, LAUNCHER_FOLDER = 2 };

struct LauncherEntry {
  CString strPath;
  CString strTitle;
  short nAttribute = LAUNCHER_FILE;
};

struct CommandTemplate {
  CString strCommand;
  CString strName;
};
