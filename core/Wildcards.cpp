#include "Wildcards.h"

#include "PathNames.h"

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

}  // namespace

BOOL MatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName) {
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

void CPatternList::SetPatternList(LPCTSTR lpszList) {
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

BOOL CPatternList::MatchPatternList(LPCTSTR lpszName) const {
  CString strName(lpszName);
  for (int i = 0; i < strName.GetLength(); ++i) strName.SetAt(i, UpperAscii(strName[i]));
  for (int n = 0; n < m_arrPattern.GetSize(); ++n) {
    CString strPattern = m_arrPattern[n];
    for (int i = 0; i < strPattern.GetLength(); ++i) strPattern.SetAt(i, UpperAscii(strPattern[i]));
    if (MatchWildcard(strPattern, strName)) return TRUE;
  }
  return FALSE;
}
