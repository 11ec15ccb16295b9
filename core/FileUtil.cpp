#include "FileUtil.h"

#include <cstring>

#include <afxwin.h>
#include <shellapi.h>
#include <windows.h>

#include "ProgressDlg.h"
#include "SameNameDlg.h"
#include "UiText.h"
#include "resource.h"
#include "win/clipboard.h"
#include "win/paths.h"

namespace {

// Endings that are one extension as a whole.
const LPCTSTR kCompoundExtensions[] = {".tar.gz", ".tar.bz2"};

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// Case-insensitive for the single-byte letters only, so no byte of a multibyte character is changed.
BOOL EqualNoCase(LPCTSTR a, LPCTSTR b) {
  for (; *a && *b; ++a, ++b)
    if (UpperAscii(*a) != UpperAscii(*b)) return FALSE;
  return *a == *b;
}

BOOL EndsWithNoCase(const CString& str, LPCTSTR lpszTail) {
  const int nTail = (int)strlen(lpszTail);
  return str.GetLength() >= nTail && EqualNoCase((LPCTSTR)str + str.GetLength() - nTail, lpszTail);
}

// Index of the last backslash, walking whole characters so that no byte inside a
// multibyte character is taken for one; -1 when there is none.
int ReverseFindBackslash(LPCTSTR lpsz) {
  int nLast = -1;
  for (LPCTSTR p = lpsz; *p; p = CharNextA(p))
    if (*p == '\\') nLast = (int)(p - lpsz);
  return nLast;
}

// Index of the last character's first byte; -1 for an empty text.
int LastCharIndex(LPCTSTR lpsz) {
  int nLast = -1;
  for (LPCTSTR p = lpsz; *p; p = CharNextA(p)) nLast = (int)(p - lpsz);
  return nLast;
}

BOOL EndsWithBackslash(LPCTSTR lpsz) {
  const int n = LastCharIndex(lpsz);
  return n >= 0 && lpsz[n] == '\\';
}

// A compound ending counts only when a name stands before it.
BOOL HasCompoundExtension(const CString& str, LPCTSTR lpszExt) {
  return str.GetLength() > (int)strlen(lpszExt) && EndsWithNoCase(str, lpszExt);
}

// Where the extension begins: at a compound ending, else at the last '.'; -1 when there is no '.'.
int ExtensionIndex(const CString& str) {
  for (LPCTSTR lpszExt : kCompoundExtensions)
    if (HasCompoundExtension(str, lpszExt)) return str.GetLength() - (int)strlen(lpszExt);
  return str.ReverseFind('.');
}

ULONGLONG SizeOfFile(const CString& strPath) {
  HANDLE h = CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER li;
  const ULONGLONG size = (GetFileSizeEx(h, &li) && li.QuadPart > 0) ? (ULONGLONG)li.QuadPart : 0;
  CloseHandle(h);
  return size;
}

// The progress window's thread should stop within moments; a thread that never answers
// must not hang the job, so the retries end after about five seconds.
const int kThreadControlTries = 5000;

}  // namespace

CFileUtil::CFileUtil() {}

CFileUtil::~CFileUtil() {}

// ---------------------------------------------------------------------------
// Names and paths

CString CFileUtil::GetFileName(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  int nSep = strPath.ReverseFind('/');
  if (nSep < 0) nSep = ReverseFindBackslash(lpszPath);
  return nSep < 0 ? strPath : strPath.Mid(nSep + 1);
}

CString CFileUtil::GetEntryName(LPCTSTR lpszPath) {
  // A name ending with '/' is a folder entry and has no name of its own.
  return GetFileName(lpszPath);
}

CString CFileUtil::RemoveExtension(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  const int nExt = ExtensionIndex(strPath);
  return nExt < 0 ? strPath : strPath.Left(nExt);
}

CString CFileUtil::GetExtension(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  const int nExt = ExtensionIndex(strPath);
  return nExt < 0 ? CString() : strPath.Mid(nExt);
}

int CFileUtil::SetExtension(CString& strName, LPCTSTR lpszExt) {
  if (strName.IsEmpty() || strName[0] == '.') return -1;
  const int nDot = strName.ReverseFind('.');
  if (nDot < 0) {
    strName += lpszExt;
    return 0;
  }
  for (LPCTSTR lpszCompound : kCompoundExtensions) {
    if (!EqualNoCase(lpszExt, lpszCompound)) continue;
    if (!HasCompoundExtension(strName, lpszCompound)) strName = strName.Left(nDot) + lpszCompound;
    return 0;
  }
  if (!EqualNoCase((LPCTSTR)strName + nDot, lpszExt)) strName = strName.Left(nDot) + lpszExt;
  return 0;
}

CString CFileUtil::AppendBackslash(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  if (!strPath.IsEmpty() && !EndsWithBackslash(lpszPath)) strPath += '\\';
  return strPath;
}

int CFileUtil::SplitPath(LPCTSTR lpszPath, CString& strFolder, CString& strName, short nMode) {
  CString strPath(lpszPath);
  // Mode 2 takes a folder path apart into its parent and its own name.
  if (nMode == 2 && EndsWithBackslash(strPath)) strPath = strPath.Left(strPath.GetLength() - 1);

  // As _splitpath: an optional drive, the directory up to its last separator, then the name.
  const int nDrive = (strPath.GetLength() >= 2 && strPath[1] == ':') ? 2 : 0;
  int nSep = ReverseFindBackslash(strPath);
  if (strPath.ReverseFind('/') > nSep) nSep = strPath.ReverseFind('/');
  const int nNameStart = nSep >= 0 ? nSep + 1 : nDrive;
  strFolder = strPath.Left(nNameStart);
  strName = strPath.Mid(nNameStart);
  return strName.IsEmpty() ? -1 : 0;
}

BOOL CFileUtil::StripTrailingChar(CString& strText, LPCTSTR lpszSet, int nSetLength) {
  if (nSetLength <= 0 || strText.IsEmpty()) return FALSE;
  // Characters are compared whole, so that a multibyte character of the set never
  // takes away part of a different character.
  const int nLast = LastCharIndex(strText);
  const CString strLast = strText.Mid(nLast);
  const CString strSet = CString(lpszSet).Left(nSetLength);
  for (LPCTSTR p = strSet; *p;) {
    LPCTSTR pNext = CharNextA(p);
    if ((int)(pNext - p) == strLast.GetLength() && memcmp(p, (LPCTSTR)strLast, pNext - p) == 0) {
      strText = strText.Left(nLast);
      return TRUE;
    }
    p = pNext;
  }
  return FALSE;
}

BOOL CFileUtil::StripTrailingDigit(CString& strText) {
  const int nLen = strText.GetLength();
  if (nLen == 0 || strText[nLen - 1] < '0' || strText[nLen - 1] > '9') return FALSE;
  strText = strText.Left(nLen - 1);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Existence and folders

BOOL CFileUtil::Exists(LPCTSTR lpszPath) { return GetFileAttributes(lpszPath) != INVALID_FILE_ATTRIBUTES; }

BOOL CFileUtil::IsFile(LPCTSTR lpszPath) {
  const DWORD dwAttr = GetFileAttributes(lpszPath);
  return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CFileUtil::IsFolder(LPCTSTR lpszPath) {
  const DWORD dwAttr = GetFileAttributes(lpszPath);
  return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CFileUtil::IsFolderAccessible(LPCTSTR lpszFolder) {
  WIN32_FIND_DATA fd;
  HANDLE hFind = FindFirstFile(CString(lpszFolder) + "*.*", &fd);
  // A drive's root has no "." and "..": an empty drive (a new RAM disk) is
  // searched and found empty, which is no failure to reach it.
  if (hFind == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  FindClose(hFind);
  return TRUE;
}

BOOL CFileUtil::EnsureFolder(LPCTSTR lpszPath) { return Exists(lpszPath) || CreateDirectory(lpszPath, NULL); }

int CFileUtil::CreateFolderPath(LPCTSTR lpszPath) {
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

BOOL CFileUtil::FitsSystemLimits(LPCTSTR lpszPath) {
  std::string strPosix;
  // A path that does not map (an unknown drive) is left to the call that uses it to refuse.
  if (!bfwin::WinToPosix(lpszPath, &strPosix)) return TRUE;
  if (strPosix.size() > MAX_SYSTEM_PATH) return FALSE;
  size_t nStart = 0;
  for (size_t i = 0; i <= strPosix.size(); ++i) {
    if (i < strPosix.size() && strPosix[i] != '/') continue;
    if (i - nStart > MAX_SYSTEM_NAME) return FALSE;
    nStart = i + 1;
  }
  return TRUE;
}

BOOL CFileUtil::DeleteFolderTree(LPCTSTR lpszFolder) {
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

// ---------------------------------------------------------------------------
// File times and sizes

BOOL CFileUtil::SetFileTimeUtc(LPCTSTR lpszPath, const FILETIME& ft) {
  HANDLE h = CreateFile(lpszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL bSet = SetFileTime(h, &ft, NULL, &ft);
  CloseHandle(h);
  return bSet;
}

BOOL CFileUtil::SetFileTimeDos(LPCTSTR lpszPath, WORD wDosDate, WORD wDosTime) {
  FILETIME ftLocal, ftUtc;
  if (!DosDateTimeToFileTime(wDosDate, wDosTime, &ftLocal)) return FALSE;
  if (!LocalFileTimeToFileTime(&ftLocal, &ftUtc)) return FALSE;
  return SetFileTimeUtc(lpszPath, ftUtc);
}

FILETIME CFileUtil::FileTimeOfUnix(DWORD dwUnixTime) {
  const ULONGLONG kUnixEpochInFileTime = 116444736000000000ULL;
  const ULONGLONG qw = kUnixEpochInFileTime + (ULONGLONG)dwUnixTime * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)qw;
  ft.dwHighDateTime = (DWORD)(qw >> 32);
  return ft;
}

BOOL CFileUtil::SetFileTimeUnix(LPCTSTR lpszPath, DWORD dwUnixTime) {
  return SetFileTimeUtc(lpszPath, FileTimeOfUnix(dwUnixTime));
}

ULONGLONG CFileUtil::GetTotalSize(const CString& strFolder, const CString* pstrNames, int nCount) {
  ULONGLONG nTotal = 0;
  for (int i = 0; i < nCount; ++i) nTotal += SizeOfFile(strFolder + pstrNames[i]);
  return nTotal;
}

ULONGLONG CFileUtil::GetFolderEntriesSize(const CString& strFolder, const CString* pstrNames, int nCount,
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

CString CFileUtil::FormatSize(LONGLONG nBytes) {
  static const struct {
    int nShift;
    const char* lpszFormat;
  } kUnits[] = {{10, "%.2f KB"}, {20, "%.2f MB"}, {30, "%.2f GB"}, {40, "%.2f TB"}};
  CString str;
  if (nBytes < 1024) {
    str.Format("%lld Byte", (long long)nBytes);
    return str;
  }
  for (const auto& unit : kUnits) {
    if (nBytes < (1LL << (unit.nShift + 10))) {
      str.Format(unit.lpszFormat, (double)nBytes / (double)(1LL << unit.nShift));
      return str;
    }
  }
  return UiText(IDS_SIZE_UNKNOWN);
}

CString CFileUtil::FormatThousands(LONGLONG nValue) {
  // The magnitude is taken unsigned so that the most negative value has one too.
  ULONGLONG nMagnitude = nValue < 0 ? 0 - (ULONGLONG)nValue : (ULONGLONG)nValue;
  char szDigits[32];
  int nPos = (int)sizeof szDigits - 1;
  szDigits[nPos] = '\0';
  int nInGroup = 0;
  do {
    if (nInGroup == 3) {
      szDigits[--nPos] = ',';
      nInGroup = 0;
    }
    szDigits[--nPos] = (char)('0' + nMagnitude % 10);
    nMagnitude /= 10;
    ++nInGroup;
  } while (nMagnitude);
  if (nValue < 0) szDigits[--nPos] = '-';
  return CString(szDigits + nPos);
}

CString CFileUtil::GetExeType(LPCTSTR lpszPath) {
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

// ---------------------------------------------------------------------------
// Patterns

void CFileUtil::SetPatternList(LPCTSTR lpszList) {
  m_arrPattern.RemoveAll();
  const CString strList(lpszList);
  int nStart = 0;
  for (int nSlash; (nSlash = strList.Find('/', nStart)) >= 0; nStart = nSlash + 1) {
    // A pattern longer than any name could be is left out rather than cut short,
    // which would make it match names it was never meant for.
    if (nSlash - nStart > MAX_WORK_PATH) continue;
    m_arrPattern.Add(strList.Mid(nStart, nSlash - nStart));
  }
}

BOOL CFileUtil::MatchPatternList(LPCTSTR lpszName) {
  CString strName(lpszName);
  for (int i = 0; i < strName.GetLength(); ++i) strName.SetAt(i, UpperAscii(strName[i]));
  for (int n = 0; n < m_arrPattern.GetSize(); ++n) {
    CString strPattern = m_arrPattern[n];
    for (int i = 0; i < strPattern.GetLength(); ++i) strPattern.SetAt(i, UpperAscii(strPattern[i]));
    if (MatchWildcard(strPattern, strName)) return TRUE;
  }
  return FALSE;
}

BOOL CFileUtil::MatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName) {
  LPCTSTR pat = lpszPattern;
  LPCTSTR name = lpszName;
  while (*name && *pat != '*') {
    if (*pat != *name && *pat != '?') return FALSE;
    ++pat;
    ++name;
  }
  // Each '*' remembers where to retry: the pattern after it against one more byte of the name.
  LPCTSTR patRetry = NULL;
  LPCTSTR nameRetry = NULL;
  while (*name) {
    if (*pat == '*') {
      if (!*++pat) return TRUE;
      patRetry = pat;
      nameRetry = name + 1;
    } else if (*pat == *name || *pat == '?') {
      ++pat;
      ++name;
    } else {
      pat = patRetry;
      name = nameRetry++;
    }
  }
  while (*pat == '*') ++pat;
  return !*pat;
}

// ---------------------------------------------------------------------------
// Jobs

int CFileUtil::ConfirmOverwrite(const CString& strFolder, const CString& strName, short bOverwriteAll,
                                short bSkipAll, CProgressDlg* pProgress) {
  // One look at the name answers both questions: a reader asks this for every entry.
  const DWORD dwAttr = GetFileAttributes(strFolder + strName);
  if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY)) return 7;
  if (bOverwriteAll || dwAttr == INVALID_FILE_ATTRIBUTES) return 1;
  if (bSkipAll) return 4;
  CSameNameDlg dlg;
  dlg.m_strText = "->" + strName;
  if (pProgress) dlg.m_hBeside = pProgress->GetSafeHwnd();

  // The progress window's thread is held while the question is open, so that it does
  // not paint over the dialog.
  BOOL bSuspended = FALSE;
  if (pProgress) {
    for (int i = 0; i < kThreadControlTries && !bSuspended; ++i) {
      bSuspended = pProgress->Suspend() != -1;
      if (!bSuspended) Sleep(1);
    }
  }
  const int nResult = dlg.DoModal();
  if (pProgress) {
    if (bSuspended) {
      for (int i = 0; i < kThreadControlTries && pProgress->Resume() != 0; ++i) Sleep(1);
    }
    pProgress->SetForegroundWindow();
  }
  return nResult;
}

BOOL CFileUtil::IsDistinctOutput(LPCTSTR lpszOutput, LPCTSTR lpszSource) {
  return !(Exists(lpszOutput) && CString(lpszOutput).Find(lpszSource) >= 0);
}

BOOL CFileUtil::IsOutputNotSource(const CString& strOutFolder, const CString& strOutName,
                                  const CString& strSrcFolder, const CString* pstrSrcNames, int nCount) {
  if (!Exists(strOutFolder + strOutName) || strOutFolder != strSrcFolder) return TRUE;
  for (int i = 0; i < nCount; ++i)
    if (pstrSrcNames[i] == strOutName) return FALSE;
  return TRUE;
}

BOOL CFileUtil::CopyTextToClipboard(LPCTSTR lpszText) {
  if (!lpszText) lpszText = "";
  const size_t nBytes = strlen(lpszText) + 1;
  HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
  if (!hMem) return FALSE;
  void* p = GlobalLock(hMem);
  if (!p) {
    GlobalFree(hMem);
    return FALSE;
  }
  memcpy(p, lpszText, nBytes);
  GlobalUnlock(hMem);
  // While someone else holds the clipboard nothing is replaced, and the block
  // that nobody took is freed.
  if (!OpenClipboard(AfxGetMainWnd()->GetSafeHwnd())) {
    GlobalFree(hMem);
    return FALSE;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, hMem)) GlobalFree(hMem);
  return CloseClipboard();
}
