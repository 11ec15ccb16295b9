// The file lists' filter: all files, or the files of the chosen kinds. Ten
// flags in the [FileFilter] order (flag 0 is "all files"); nine groups of
// wildcard patterns, each pattern followed by "/".
#pragma once

#include <afx.h>

class CAppSettings;

enum { kFilterFlagCount = 10, kFilterAll = 0 };

struct FilterGroup {
  int nFlag;                          // index into the ten flags
  UINT nCheckId;                      // the view bar's check box
  UINT nLabel;                        // in the status line, "/" after each
  CString CAppSettings::*pPatterns;   // the group's list from filter_list.ini
};

// The nine groups in the order the lists and the status line take them:
// archives, pictures, video, sound, executables, text, user 1 to 3.
extern const FilterGroup kFilterGroups[9];
// The check box of each of the ten flags, in flag order.
extern const UINT kFilterCheckIds[kFilterFlagCount];

// Pane 1 of the status bar for the flags: "全てのﾌｧｲﾙを表示", or the set
// groups' labels ("画像/ﾃｷｽﾄﾌｧｲﾙを表示").
CString FilterStatusText(const int* pFlags);
