/*
 * Enumerates directory entries one step ahead of the caller. FindFile loads the first entry into
 * m_next. Each FindNextFile makes that entry current in m_found, fetches the following one, and
 * returns whether more remain. The accessors read m_found and the root directory taken from the
 * pattern, so FindNextFile must be called once before any of them.
 */
#include <algorithm>
#include <cstring>

#include "afx.h"
#include "mfcutil.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD dwUnused) {
  Close();
  if (!pstrName) pstrName = "*.*";

  m_hContext = FindFirstFile(pstrName, &m_next);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // A null context marks that no search is open, so Close never passes the invalid handle to
    // FindClose.
    m_hContext = nullptr;
    return FALSE;
  }
  m_bHaveNext = true;

  // The root is the full form of the pattern up to its last separator.
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathName(pstrName, sizeof full, full, nullptr);
  // If the call fails or the result does not fit, the pattern is used as given. Cutting at the
  // last separator of either kind turns C:\data\*.txt into C:\data.
  m_strRoot = n && n < sizeof full ? full : pstrName;
  int cut = std::max(m_strRoot.ReverseFind('\\'), m_strRoot.ReverseFind('/'));
  if (cut >= 0) m_strRoot = m_strRoot.Left(cut);
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_bHaveNext) return FALSE;  // past the last entry, which stays current
  m_found = m_next;
  m_bHaveFound = true;
  m_bHaveNext = ::FindNextFile(m_hContext, &m_next) != FALSE;
  return m_bHaveNext;
}

void CFileFind::Close() {
  if (m_hContext) FindClose(m_hContext);
  m_hContext = nullptr;
  m_bHaveFound = m_bHaveNext = false;
  m_strRoot.Empty();
}

const WIN32_FIND_DATA* CFileFind::Found() const {
  ASSERT(m_bHaveFound);
  return m_bHaveFound ? &m_found : nullptr;
}

ULONGLONG CFileFind::GetLength() const {
  const WIN32_FIND_DATA* f = Found();
  return f ? (static_cast<ULONGLONG>(f->nFileSizeHigh) << 32) | f->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const {
  const WIN32_FIND_DATA* f = Found();
  return f ? CString(f->cFileName) : CString();
}

CString CFileFind::GetFilePath() const {
  CString path = m_strRoot;
  // A separator is added only when the root lacks one, so the root C:\data and the name a.txt give
  // C:\data\a.txt.
  if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\' && path[path.GetLength() - 1] != '/') path += '\\';
  return path + GetFileName();
}

CString CFileFind::GetFileTitle() const { return bfmfc::TitleOf(GetFileName()); }

// The member pointer selects which of the three time fields is copied.
BOOL CFileFind::GetTime(FILETIME WIN32_FIND_DATA::*which, FILETIME* pTimeStamp) const {
  const WIN32_FIND_DATA* f = Found();
  if (!f || !pTimeStamp) return FALSE;
  *pTimeStamp = f->*which;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  return GetTime(&WIN32_FIND_DATA::ftLastWriteTime, pTimeStamp);
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  return GetTime(&WIN32_FIND_DATA::ftLastAccessTime, pTimeStamp);
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  return GetTime(&WIN32_FIND_DATA::ftCreationTime, pTimeStamp);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  const WIN32_FIND_DATA* f = Found();
  return f && (f->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const {
  const WIN32_FIND_DATA* f = Found();
  return f && (f->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (!std::strcmp(f->cFileName, ".") || !std::strcmp(f->cFileName, ".."));
}
