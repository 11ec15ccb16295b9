#include "Files.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <future>
#include <vector>

#include "PathNames.h"
#include "WorkerPool.h"
#include "win/file.h"
#include "win/system.h"

namespace {

// Random names that are all taken by now mean something else keeps making them.
const int kTempNameTries = 16;

// One look, not an opening: a run counts every file it will write this way first.
ULONGLONG SizeOfFile(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

BOOL Exists(LPCTSTR lpszPath) { return GetFileAttributes(lpszPath) != INVALID_FILE_ATTRIBUTES; }

BOOL IsFile(LPCTSTR lpszPath) {
  const DWORD dwAttr = GetFileAttributes(lpszPath);
  return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsFolder(LPCTSTR lpszPath) {
  const DWORD dwAttr = GetFileAttributes(lpszPath);
  return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsFolderAccessible(LPCTSTR lpszFolder) {
  WIN32_FIND_DATA fd;
  HANDLE hFind = FindFirstFile(CString(lpszFolder) + "*.*", &fd);
  // A drive's root has no "." and "..": an empty drive (a new RAM disk) is
  // searched and found empty, which is no failure to reach it.
  if (hFind == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  FindClose(hFind);
  return TRUE;
}

BOOL EnsureFolder(LPCTSTR lpszPath) { return Exists(lpszPath) || CreateDirectory(lpszPath, NULL); }

HANDLE CreateFileBeside(const CString& strFinalPath, DWORD nAccess, CString& strTemp) {
  const CString strFolder = strFinalPath.Left(strFinalPath.ReverseFind('\\') + 1);
  for (int i = 0; i < kTempNameTries; ++i) {
    DWORD nRandom = 0;
    if (!RtlGenRandom(&nRandom, sizeof nRandom)) nRandom = GetTickCount() + i;
    CString strName;
    strName.Format("%s~bf%08lx.tmp", (LPCTSTR)strFolder, (unsigned long)nRandom);
    // A new name every time: nothing that already lies there is opened or replaced.
    HANDLE hFile = CreateFile(strName, nAccess, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
      strTemp = strName;
      return hFile;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

BOOL PlaceCopy(LPCTSTR lpszSource, LPCTSTR lpszTarget, BOOL bReplace, BOOL bMove) {
  CString strTemp;
  HANDLE hTemp = CreateFileBeside(lpszTarget, GENERIC_WRITE, strTemp);
  if (hTemp == INVALID_HANDLE_VALUE) return FALSE;
  // Copied through the handle that made the file: opened again by its name, it could
  // be a link by then that another process put there, and the copy would land where
  // the link points. The rename after it moves a name, never what a link points to.
  BOOL bDone = bfwin::CopyFileToHandle(lpszSource, hTemp);
  DWORD nError = GetLastError();
  // A file that cannot be closed may not hold what was written.
  if (!CloseHandle(hTemp) && bDone) {
    bDone = FALSE;
    nError = GetLastError();
  }
  if (bDone && MoveFileEx(strTemp, lpszTarget, bReplace ? MOVEFILE_REPLACE_EXISTING : 0)) {
    if (bMove) DeleteFile(lpszSource);
    return TRUE;
  }
  if (bDone) nError = GetLastError();
  // The copy of a read-only file is read-only too, and a read-only file is not deleted.
  SetFileAttributes(strTemp, FILE_ATTRIBUTE_NORMAL);
  DeleteFile(strTemp);
  SetLastError(nError);
  return FALSE;
}

int CreateFolderPath(LPCTSTR lpszPath) {
  if (!FitsSystemLimits(lpszPath)) return 0;
  // Every folder up to the last backslash, upper ones first; the text before the first
  // backslash (a drive) and the text after the last one (a file name) are not folders to make.
  BOOL bFirst = TRUE;
  for (LPCTSTR p = lpszPath; *p; p = CharNextA(p)) {
    if (*p != '\\') continue;
    if (bFirst) {
      bFirst = FALSE;
      continue;
    }
    const CString strFolder = CString(lpszPath).Left((int)(p - lpszPath));
    if (!IsFolder(strFolder) && !CreateDirectory(strFolder, NULL)) return 0;
  }
  return 1;
}

BOOL DeleteFolderTree(LPCTSTR lpszFolder) {
  CString strFolder(lpszFolder);
  while (EndsWithBackslash(strFolder)) strFolder = strFolder.Left(strFolder.GetLength() - 1);
  // Nothing, or only a drive, left: that would be a whole drive, never a folder to delete.
  if (strFolder.IsEmpty() || (strFolder.GetLength() == 2 && strFolder[1] == ':')) return FALSE;

  // A link to a folder goes as a link; what it points to is not this tree's to delete.
  const DWORD dwAttr = GetFileAttributes(strFolder);
  if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_REPARSE_POINT))
    return (dwAttr & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectory(strFolder) : FALSE;

  WIN32_FIND_DATA fd;
  HANDLE hFind = FindFirstFile(strFolder + "\\*.*", &fd);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  do {
    const CString strEntry(fd.cFileName);
    if (strEntry == "." || strEntry == "..") continue;
    const CString strPath = strFolder + '\\' + strEntry;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      DeleteFile(strPath);
    else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      RemoveDirectory(strPath);
    else
      DeleteFolderTree(strPath);
  } while (FindNextFile(hFind, &fd));
  FindClose(hFind);
  return RemoveDirectory(strFolder);
}

ULONGLONG GetTotalSize(const CString& strFolder, const CString* pstrNames, int nCount) {
  const auto sizeOf = [&](int nFrom, int nTo) {
    ULONGLONG nTotal = 0;
    for (int i = nFrom; i < nTo; ++i) nTotal += SizeOfFile(strFolder + pstrNames[i]);
    return nTotal;
  };
  // Each look walks its path in the kernel. A tree of thousands of files is counted
  // before anything else can start, with the other processors idle: they share it.
  const int kNamesEach = 2048;
  const int nThreads = std::min(CWorkerPool::DefaultThreads(), nCount / kNamesEach);
  if (nThreads < 2) return sizeOf(0, std::max(nCount, 0));
  std::vector<ULONGLONG> totals(nThreads);
  const auto bounds = [&](int k) { return static_cast<int>(static_cast<long long>(nCount) * k / nThreads); };
  CWorkerPool pool(nThreads);
  std::vector<std::future<void>> parts;
  for (int k = 0; k < nThreads; ++k) parts.push_back(pool.Run([&, k] { totals[k] = sizeOf(bounds(k), bounds(k + 1)); }));
  for (std::future<void>& part : parts) part.wait();
  ULONGLONG nTotal = 0;
  for (ULONGLONG n : totals) nTotal += n;
  return nTotal;
}

ULONGLONG GetFolderEntriesSize(const CString& strFolder, const CString* pstrNames, int nCount,
                               const CString& strPrefix, int& nFirstIndex, int& nEntryCount) {
  ULONGLONG nTotal = 0;
  BOOL bFound = FALSE;
  for (int i = 0; i < nCount; ++i) {
    const CString& strName = pstrNames[i];
    if (strName.Find('/') < 0 || strName.Left(strPrefix.GetLength()) != strPrefix) continue;
    if (!bFound) {
      bFound = TRUE;
      nFirstIndex = i;
      nEntryCount = 0;
    }
    ++nEntryCount;
    nTotal += SizeOfFile(strFolder + strName);
  }
  return nTotal;
}

CString GetExeType(LPCTSTR lpszPath) {
  SHFILEINFO sfi;
  const DWORD dwType = (DWORD)SHGetFileInfo(lpszPath, 0, &sfi, sizeof sfi, SHGFI_EXETYPE);
  if (dwType == 0) return CString();

  CString strVersion;
  strVersion.Format("%d.%d", HIBYTE(HIWORD(dwType)), LOBYTE(HIWORD(dwType)));
  const BYTE cSig0 = LOBYTE(LOWORD(dwType)), cSig1 = HIBYTE(LOWORD(dwType));
  const BOOL bPe = cSig0 == 'P' && cSig1 == 'E';
  const BOOL bNe = cSig0 == 'N' && cSig1 == 'E';
  if (bPe || bNe) {
    switch (strVersion[0]) {
      case '0':
        return CString("Win32 CUI");
      case '3':
      case '4':
        return CString(bPe ? "Win32 GUI" : "Win16 GUI");
      default:
        return CString("UnKnown");
    }
  }
  if (cSig0 == 'M' && cSig1 == 'Z' && strVersion == "0.0") return CString("MS-DOS");
  return CString("UnKnown");
}
