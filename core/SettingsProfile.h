// How the settings record meets its files: the application's profile (the INI
// file beside the program) and the private list files of the folder "設定",
// which lies beside the INI file.
#pragma once

#include <afx.h>

// The application's profile; without an application object every read gives the
// default and nothing is written.
int ProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);
// The low 16 bits of the stored number, as a 16-bit field holds it.
short ProfileShort(LPCTSTR pszSection, LPCTSTR pszKey, short nDefault);
// A value outside nMin..nMax gives the default.
int ProfileIntInRange(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault, int nMin, int nMax);
short ProfileShortInRange(LPCTSTR pszSection, LPCTSTR pszKey, short nDefault, short nMin, short nMax);
CString ProfileString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault);
BOOL WriteProfileNumber(LPCTSTR pszSection, LPCTSTR pszKey, int nValue);
BOOL WriteProfileText(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue);

// The largest count of a history or counted list that is taken as written by the
// program; a larger or negative count is read as 0.
enum { MAX_LIST_COUNT = 100000 };

// The folder of the list files, with a trailing backslash: "設定" beside the INI
// file, which lies beside the program.
CString ListFolder();
