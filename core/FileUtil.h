// Path, name, file-system and formatting helpers shared by every part of the program.
//
// Paths are Windows paths in the program's multibyte code page; searches for '\' step
// over whole multibyte characters. '/' separates the folders of archive entry names,
// '\' those of file-system paths, and folder paths handed around end with '\'.
// ".tar.gz" and ".tar.bz2" count as one extension.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CProgressDlg;

class CFileUtil {
public:
  CFileUtil();
  virtual ~CFileUtil();

  // Names and paths.
  CString GetFileName(LPCTSTR lpszPath);
  CString GetEntryName(LPCTSTR lpszPath);
  CString RemoveExtension(LPCTSTR lpszPath);
  CString GetExtension(LPCTSTR lpszPath);
  int SetExtension(CString& strName, LPCTSTR lpszExt);
  CString AppendBackslash(LPCTSTR lpszPath);
  int SplitPath(LPCTSTR lpszPath, CString& strFolder, CString& strName, short nMode);
  BOOL StripTrailingChar(CString& strText, LPCTSTR lpszSet, int nSetLength);
  BOOL StripTrailingDigit(CString& strText);

  // Existence and folders.
  BOOL Exists(LPCTSTR lpszPath);
  BOOL IsFile(LPCTSTR lpszPath);
  BOOL IsFolder(LPCTSTR lpszPath);
  BOOL IsFolderAccessible(LPCTSTR lpszFolder);
  BOOL EnsureFolder(LPCTSTR lpszPath);
  // Fails, making nothing, for a path beyond FitsSystemLimits.
  int CreateFolderPath(LPCTSTR lpszPath);
  // Whether the path, as the file system stores it, stays within the system's limits:
  // MAX_SYSTEM_NAME bytes a level, MAX_SYSTEM_PATH in all. A name beyond them is never
  // cut to fit: written cut, it would stand under another name.
  BOOL FitsSystemLimits(LPCTSTR lpszPath);
  BOOL DeleteFolderTree(LPCTSTR lpszFolder);

  // File times and sizes. The time setters report whether the time was set.
  BOOL SetFileTimeUtc(LPCTSTR lpszPath, const FILETIME& ft);
  BOOL SetFileTimeDos(LPCTSTR lpszPath, WORD wDosDate, WORD wDosTime);
  BOOL SetFileTimeUnix(LPCTSTR lpszPath, DWORD dwUnixTime);
  // Every 32-bit count of seconds since 1970 is a time before 2106: this cannot fail.
  static FILETIME FileTimeOfUnix(DWORD dwUnixTime);
  ULONGLONG GetTotalSize(const CString& strFolder, const CString* pstrNames, int nCount);
  ULONGLONG GetFolderEntriesSize(const CString& strFolder, const CString* pstrNames, int nCount,
                                 const CString& strPrefix, int& nFirstIndex, int& nEntryCount);
  CString FormatSize(LONGLONG nBytes);
  CString FormatThousands(LONGLONG nValue);
  CString GetExeType(LPCTSTR lpszPath);

  // The pattern list of files stored without compression.
  void SetPatternList(LPCTSTR lpszList);
  BOOL MatchPatternList(LPCTSTR lpszName);
  BOOL MatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName);

  // Jobs.
  int ConfirmOverwrite(const CString& strFolder, const CString& strName, short bOverwriteAll, short bSkipAll,
                       CProgressDlg* pProgress);
  BOOL IsDistinctOutput(LPCTSTR lpszOutput, LPCTSTR lpszSource);
  BOOL IsOutputNotSource(const CString& strOutFolder, const CString& strOutName, const CString& strSrcFolder,
                         const CString* pstrSrcNames, int nCount);

  // The clipboard: the text as CF_TEXT, owned by the application's main window.
  BOOL CopyTextToClipboard(LPCTSTR lpszText);

  // The longest pattern, in bytes.
  enum { MAX_WORK_PATH = 1039 };
  enum { MAX_SYSTEM_PATH = 4095, MAX_SYSTEM_NAME = 255 };

private:
  CStringArray m_arrPattern;
};
