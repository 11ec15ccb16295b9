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

// A file made new beside strFinalPath, in its folder under a name of its own
// ("~bf*.tmp"), opened with nAccess; strTemp is set to its name. A file written there
// whole and then renamed over strFinalPath replaces what stood there only once it is
// whole. INVALID_HANDLE_VALUE, with the system's error, when none can be made.
HANDLE CreateFileBeside(const CString& strFinalPath, DWORD nAccess, CString& strTemp);
// Puts a copy of lpszSource at lpszTarget by way of a file beside the target, so that
// neither a file that stood there nor a cut copy is left where the copy fails (a full
// disk): with bReplace such a file is replaced by the whole copy; without it the
// call fails with ERROR_ALREADY_EXISTS. With bMove the source goes once the copy is in.
BOOL PlaceCopy(LPCTSTR lpszSource, LPCTSTR lpszTarget, BOOL bReplace, BOOL bMove);

// The bytes of the named files in strFolder (which ends with '\\').
ULONGLONG GetTotalSize(const CString& strFolder, const CString* pstrNames, int nCount);
// The bytes of the entries of one folder among names listed with '/' between
// levels: those that start with strPrefix; the first one's index and their count
// are set when there is one.
ULONGLONG GetFolderEntriesSize(const CString& strFolder, const CString* pstrNames, int nCount,
                               const CString& strPrefix, int& nFirstIndex, int& nEntryCount);
CString GetExeType(LPCTSTR lpszPath);
