/*
 * Records a hash of the path, the size and the last-write time of each file reached from the given
 * sources, sorted by hash, and later walks the same sources again to compare. Take must run first.
 * AnyChanged looks each file up by hash and reports a change only for a file whose hash was
 * recorded but whose size and time match none of the records under that hash.
 */
#include "SourceStates.h"

#include <afxwin.h>

#include <algorithm>
#include <functional>
#include <string>

namespace writer {

namespace {

// Joins two 32-bit halves into one 64-bit value: high 1 and low 2 give 4294967298.
ULONGLONG Joined(DWORD nHigh, DWORD nLow) { return (static_cast<ULONGLONG>(nHigh) << 32) | nLow; }

size_t NameHash(const CString& strPath) {
  return std::hash<std::string>()(std::string(static_cast<LPCTSTR>(strPath), strPath.GetLength()));
}

// Every file at or below strPath, with its size and write time. A link to a folder
// is not followed: the program stores the link, or reads what it points to, and a
// loop of links would never end.
void WalkFiles(const CString& strPath, const std::function<void(const CString&, ULONGLONG, ULONGLONG)>& visit) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return;
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    visit(strPath, Joined(data.nFileSizeHigh, data.nFileSizeLow),
          Joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
    return;
  }
  // A folder that is a reparse point is not entered, even when it is given directly as a source.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
  const CString strFolder = strPath.Right(1) == "\\" ? strPath : strPath + "\\";
  WIN32_FIND_DATA fd;
  HANDLE hFind = ::FindFirstFile(strFolder + "*.*", &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    const CString strName = fd.cFileName;
    if (strName == "." || strName == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) WalkFiles(strFolder + strName, visit);
      continue;
    }
    visit(strFolder + strName, Joined(fd.nFileSizeHigh, fd.nFileSizeLow),
          Joined(fd.ftLastWriteTime.dwHighDateTime, fd.ftLastWriteTime.dwLowDateTime));
  } while (::FindNextFile(hFind, &fd));
  ::FindClose(hFind);
}

}  // namespace

void CSourceStates::Take(const CStringArray& sources) {
  m_states.clear();
  m_sources.Copy(sources);
  for (int i = 0; i < sources.GetSize(); ++i)
    WalkFiles(sources[i], [&](const CString& strFile, ULONGLONG nSize, ULONGLONG nTime) {
      m_states.push_back({NameHash(strFile), nSize, nTime});
    });
  std::sort(m_states.begin(), m_states.end());
}

BOOL CSourceStates::AnyChanged() const {
  BOOL bChanged = FALSE;
  // The check on bChanged only stops before the next source; the current walk still visits every
  // file.
  for (int i = 0; i < m_sources.GetSize() && !bChanged; ++i)
    WalkFiles(m_sources[i], [&](const CString& strFile, ULONGLONG nSize, ULONGLONG nTime) {
      const State now = {NameHash(strFile), nSize, nTime};
      // Records are ordered by hash alone, so paths sharing a hash land in one range, and the file
      // counts as unchanged if any of them matches.
      const auto range = std::equal_range(m_states.begin(), m_states.end(), now);
      if (range.first == range.second) return;
      BOOL bSame = FALSE;
      for (auto it = range.first; it != range.second && !bSame; ++it) bSame = it->nSize == nSize && it->nTime == nTime;
      if (!bSame) bChanged = TRUE;
    });
  return bChanged;
}

}  // namespace writer
