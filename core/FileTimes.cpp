/*
 * Sets a file's creation and last-write times; the DOS and Unix setters convert to UTC FILETIME,
 * then call SetFileTimeUtc.
 */
#include "FileTimes.h"

#include <windows.h>

BOOL SetFileTimeUtc(LPCTSTR lpszPath, const FILETIME& ft) {
  HANDLE h = CreateFile(lpszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  // Creation and last-write times get the same value; the access time is left as it was.
  const BOOL bSet = SetFileTime(h, &ft, NULL, &ft);
  CloseHandle(h);
  return bSet;
}

BOOL SetFileTimeDos(LPCTSTR lpszPath, WORD wDosDate, WORD wDosTime) {
  FILETIME ftLocal, ftUtc;
  if (!DosDateTimeToFileTime(wDosDate, wDosTime, &ftLocal)) return FALSE;
  if (!LocalFileTimeToFileTime(&ftLocal, &ftUtc)) return FALSE;
  return SetFileTimeUtc(lpszPath, ftUtc);
}

FILETIME FileTimeOfUnix(DWORD dwUnixTime) {
  const ULONGLONG kUnixEpochInFileTime = 116444736000000000ULL;
  // FILETIME counts 100-nanosecond ticks since 1601; dwUnixTime 1 gives the epoch offset plus
  // 10000000.
  const ULONGLONG qw = kUnixEpochInFileTime + (ULONGLONG)dwUnixTime * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)qw;
  ft.dwHighDateTime = (DWORD)(qw >> 32);
  return ft;
}

BOOL SetFileTimeUnix(LPCTSTR lpszPath, DWORD dwUnixTime) {
  return SetFileTimeUtc(lpszPath, FileTimeOfUnix(dwUnixTime));
}
