// File times: set on a file by name, from the forms archives keep them in. The
// setters report whether the time was set.
#pragma once

#include <afx.h>

BOOL SetFileTimeUtc(LPCTSTR lpszPath, const FILETIME& ft);
BOOL SetFileTimeDos(LPCTSTR lpszPath, WORD wDosDate, WORD wDosTime);
BOOL SetFileTimeUnix(LPCTSTR lpszPath, DWORD dwUnixTime);
// Every 32-bit count of seconds since 1970 is a time before 2106: this cannot fail.
FILETIME FileTimeOfUnix(DWORD dwUnixTime);
