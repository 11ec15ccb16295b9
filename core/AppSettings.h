// The settings record. So far it holds only what the file helpers read; the rest
// of the record joins it together with its INI reader.
#pragma once

#include <afx.h>

class CAppSettings {
public:
  CString m_strSettingSelectedFolder;  // the filer's current folder, with a trailing backslash
};
