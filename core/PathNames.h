// Names and paths. Paths are Windows paths in the program's multibyte code page;
// searches for '\' step over whole multibyte characters. '/' separates the folders
// of archive entry names, '\' those of file-system paths, and folder paths handed
// around end with '\'. ".tar.gz" and ".tar.bz2" count as one extension.
#pragma once

#include <afx.h>

// The longest pattern, in bytes.
enum { MAX_WORK_PATH = 1039 };
enum { MAX_SYSTEM_PATH = 4095, MAX_SYSTEM_NAME = 255 };

CString GetFileName(LPCTSTR lpszPath);
CString GetEntryName(LPCTSTR lpszPath);
CString RemoveExtension(LPCTSTR lpszPath);
CString GetExtension(LPCTSTR lpszPath);
int SetExtension(CString& strName, LPCTSTR lpszExt);
CString AppendBackslash(LPCTSTR lpszPath);
BOOL EndsWithBackslash(LPCTSTR lpszPath);
int SplitPath(LPCTSTR lpszPath, CString& strFolder, CString& strName, short nMode);
BOOL StripTrailingChar(CString& strText, LPCTSTR lpszSet, int nSetLength);
BOOL StripTrailingDigit(CString& strText);
// Whether the path, as the file system stores it, stays within the system's limits:
// MAX_SYSTEM_NAME bytes a level, MAX_SYSTEM_PATH in all. A name beyond them is never
// cut to fit: written cut, it would stand under another name.
BOOL FitsSystemLimits(LPCTSTR lpszPath);
