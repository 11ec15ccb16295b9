// CFileFind: walks the names matching a pattern, over FindFirstFile.
#pragma once

#include "mfc/object.h"
#include "mfc/string.h"
#include "win/file.h"

// As in MFC, FindFile only starts the search: each FindNextFile makes the
// next entry current, and returns FALSE when that entry is the last one,
// which can still be read.
//
//   BOOL more = finder.FindFile("C:\\dir\\*.*");
//   while (more) { more = finder.FindNextFile(); ...finder.GetFileName()... }
class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
public:
  CFileFind() = default;
  ~CFileFind() override { Close(); }

  // pstrName NULL means "*.*" in the current folder.
  virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  // The folder searched, without a trailing separator ("C:" for a drive root).
  virtual CString GetRoot() const { return m_strRoot; }

  virtual BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetCreationTime(FILETIME* pTimeStamp) const;

  virtual BOOL MatchesMask(DWORD dwMask) const;
  virtual BOOL IsDots() const;
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsCompressed() const { return MatchesMask(FILE_ATTRIBUTE_COMPRESSED); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

private:
  // The current entry; NULL (and a debug stop) before the first FindNextFile.
  const WIN32_FIND_DATA* Found() const;
  BOOL GetTime(FILETIME WIN32_FIND_DATA::*which, FILETIME* pTimeStamp) const;

  HANDLE m_hContext = nullptr;
  WIN32_FIND_DATA m_found{};
  WIN32_FIND_DATA m_next{};
  bool m_bHaveFound = false;
  bool m_bHaveNext = false;
  CString m_strRoot;
};
