// The key table of "BrineFarrow.ini": each single value of the settings record
// with its section, key, default and accepted range, named once for reading,
// writing and copying.
#pragma once

#include "AppSettings.h"

LPCTSTR SettingSectionName(SettingSection section);

enum KeyKind { KEY_INT, KEY_SHORT, KEY_TEXT, KEY_DESKTOP, KEY_PROGRAM, KEY_FORMAT, KEY_FOLDER_FORMAT };

// One key of the INI file and the field that holds it. Int keys also fill the
// BOOL fields; a default of desktop or program is that folder at the time of
// reading. A read-only key is never written by the program: the user may set it
// by hand.
struct SettingKey {
  SettingSection section;
  LPCTSTR pszKey;
  KeyKind kind;
  int CAppSettings::*pInt;
  short CAppSettings::*pShort;
  CString CAppSettings::*pText;
  int nDefault;
  LPCTSTR pszDefault;
  int nMin;
  int nMax;
  CompressFormat CAppSettings::*pFormat;
  FolderFormat CAppSettings::*pFolderFormat;
  bool bReadOnly;

  LPCTSTR Section() const { return SettingSectionName(section); }
};

// Within a section the keys stand in the order in which a file without them gets them.
extern const SettingKey kSettingKeys[];
extern const int kSettingKeyCount;
