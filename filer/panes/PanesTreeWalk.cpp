// The folder walks that turn a folder into the names a job takes.
#include <cstring>
#include <functional>

#include "panes/FilerPanes.h"

namespace {

// A link to a folder is not followed: it may lead back up the tree, or out of it.
bool IsFolderLink(const WIN32_FIND_DATA& fd) {
  return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsDots(const WIN32_FIND_DATA& fd) {
  return strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0;
}

// Every entry directly in the folder but the dots and the folder links, in the
// order the search gives them. FALSE when the folder cannot be searched.
BOOL ForEachEntry(const CString& strFolder, const std::function<void(const WIN32_FIND_DATA&)>& visit) {
  WIN32_FIND_DATA fd;
  const HANDLE hFind = ::FindFirstFile(strFolder + "*.*", &fd);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  do {
    if (!IsDots(fd) && !IsFolderLink(fd)) visit(fd);
  } while (::FindNextFile(hFind, &fd));
  ::FindClose(hFind);
  return TRUE;
}

// The recursive walk: each file's full path, and each folder that holds nothing
// (or cannot be searched) as its full path with its '\'.
void WalkTree(const CString& strFolder, const std::function<void(const CString&)>& visit) {
  BOOL bAny = FALSE;
  ForEachEntry(strFolder, [&](const WIN32_FIND_DATA& fd) {
    bAny = TRUE;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      WalkTree(strFolder + fd.cFileName + "\\", visit);
    else
      visit(strFolder + fd.cFileName);
  });
  if (!bAny) visit(strFolder);
}

}  // namespace

int CFilerPanes::CountTreeEntries(LPCTSTR lpszFolder) {
  int nCount = 0;
  WalkTree(lpszFolder, [&](const CString&) { ++nCount; });
  return nCount;
}

void CFilerPanes::CollectTreeEntries(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity) {
  CStringArray names;
  CollectTreeEntries(lpszFolder, names);
  for (int i = 0; i < names.GetSize() && *pNext < nCapacity; ++i) pNames[(*pNext)++] = names[i];
}

int CFilerPanes::CountFolderFiles(LPCTSTR lpszFolder) {
  int nCount = 0;
  ForEachEntry(lpszFolder, [&](const WIN32_FIND_DATA& fd) {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++nCount;
  });
  return nCount;
}

void CFilerPanes::CollectFolderFiles(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity) {
  ForEachEntry(lpszFolder, [&](const WIN32_FIND_DATA& fd) {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && *pNext < nCapacity) pNames[(*pNext)++] = fd.cFileName;
  });
}

void CFilerPanes::CollectCurrentFolder(CStringArray& names) {
  ForEachEntry(m_strCurFolder, [&](const WIN32_FIND_DATA& fd) {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CollectTreeEntries(m_strCurFolder + fd.cFileName + "\\", names);
  });
  CollectFolderFiles(m_strCurFolder, names);
}

void CFilerPanes::CollectTreeEntries(LPCTSTR lpszFolder, CStringArray& names) {
  const int nPrefix = m_strCurFolder.GetLength();
  WalkTree(lpszFolder, [&](const CString& strPath) {
    // Archive entry names separate their levels with '/'.
    CString strName = strPath.Mid(nPrefix);
    strName.Replace('\\', '/');
    names.Add(strName);
  });
}

void CFilerPanes::CollectFolderFiles(LPCTSTR lpszFolder, CStringArray& names) {
  ForEachEntry(lpszFolder, [&](const WIN32_FIND_DATA& fd) {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.Add(fd.cFileName);
  });
}
