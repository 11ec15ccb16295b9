// What the file system holds: existence, folders made and deleted, sizes, and the
// kind of a program file.
#pragma once

#include <afx.h>

BOOL Exists(LPCTSTR lpszPath);
BOOL IsFile(LPCTSTR lpszPath);
BOOL IsFolder(LPCTSTR lpszPath);
BOOL IsFolderAccessible(LPCTSTR lpszFolder);
BOOL EnsureFolder(LPCTSTR lpszPath);
// Fails, making nothing, for a path beyond FitsSystemLimits.
int CreateFolderPath(LPCTSTR lpszPath);
BOOL DeleteFolderTree(LPCTSTR lpszFolder);

// The bytes of the named files in strFolder (which ends with '\\').
ULONGLONG GetTotalSize(const CString& strFolder, const CString* pstrNames, int nCount);
// The bytes of the entries of one folder among names listed with '/' between
// levels: those that start with strPrefix; the first one's index and their count
// are set when there is one.
ULONGLONG GetFolderEntriesSize(const CString& strFolder, const CString* pstrNames, int nCount,
                               const CString& strPrefix, int& nFirstIndex, int& nEntryCount);
CString GetExeType(LPCTSTR lpszPath);
