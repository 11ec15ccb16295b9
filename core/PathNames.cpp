#include "PathNames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <windows.h>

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

}  // namespace

BOOL EndsWithBackslash(LPCTSTR lpsz) {
  const int n = LastCharIndex(lpsz);
  return n >= 0 && lpsz[n] == '\\';
}

CString GetFileName(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  int nSep = strPath.ReverseFind('/');
  if (nSep < 0) nSep = ReverseFindBackslash(lpszPath);
  return nSep < 0 ? strPath : strPath.Mid(nSep + 1);
}

CString GetEntryName(LPCTSTR lpszPath) {
  // A name ending with '/' is a folder entry and has no name of its own.
  return GetFileName(lpszPath);
}

CString RemoveExtension(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  const int nExt = ExtensionIndex(strPath);
  return nExt < 0 ? strPath : strPath.Left(nExt);
}

CString GetExtension(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  const int nExt = ExtensionIndex(strPath);
  return nExt < 0 ? CString() : strPath.Mid(nExt);
}

int SetExtension(CString& strName, LPCTSTR lpszExt) {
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

CString AppendBackslash(LPCTSTR lpszPath) {
  CString strPath(lpszPath);
  if (!strPath.IsEmpty() && !EndsWithBackslash(lpszPath)) strPath += '\\';
  return strPath;
}

int SplitPath(LPCTSTR lpszPath, CString& strFolder, CString& strName, short nMode) {
  int nLength = static_cast<int>(strlen(lpszPath));
  // Mode 2 takes a folder path apart into its parent and its own name.
  if (nMode == 2 && EndsWithBackslash(lpszPath)) --nLength;

  // As _splitpath: an optional drive, the directory up to its last separator, then the
  // name. Every path a reader writes comes here: it is walked once, and either part
  // may be the path itself.
  const int nDrive = (nLength >= 2 && lpszPath[1] == ':') ? 2 : 0;
  int nSep = -1;
  for (LPCTSTR p = lpszPath; p < lpszPath + nLength; p = CharNextA(p))
    if (*p == '\\' || *p == '/') nSep = static_cast<int>(p - lpszPath);
  const int nNameStart = nSep >= 0 ? nSep + 1 : nDrive;
  CString strNewName(lpszPath + nNameStart, nLength - nNameStart);
  strFolder = CString(lpszPath, nNameStart);
  strName = std::move(strNewName);
  return strName.IsEmpty() ? -1 : 0;
}

BOOL StripTrailingChar(CString& strText, LPCTSTR lpszSet, int nSetLength) {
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

BOOL StripTrailingDigit(CString& strText) {
  const int nLen = strText.GetLength();
  if (nLen == 0 || strText[nLen - 1] < '0' || strText[nLen - 1] > '9') return FALSE;
  strText = strText.Left(nLen - 1);
  return TRUE;
}

BOOL FitsSystemLimits(LPCTSTR lpszPath) {
  std::string strPosix;
  // A path that does not map (an unknown drive) is left to the call that uses it to refuse.
  if (!bfwin::WinToPosix(lpszPath, &strPosix)) return TRUE;
  if (strPosix.size() > MAX_SYSTEM_PATH) return FALSE;
  for (size_t nStart = 0; nStart <= strPosix.size();) {
    const size_t nEnd = std::min(strPosix.find('/', nStart), strPosix.size());
    if (nEnd - nStart > MAX_SYSTEM_NAME) return FALSE;
    nStart = nEnd + 1;
  }
  return TRUE;
}
