// Wildcard patterns ('*' and '?', byte by byte) and the pattern list of the files
// stored without compression.
#pragma once

#include <afx.h>
#include <afxcoll.h>

BOOL MatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName);

class CPatternList {
public:
  // lpszList: patterns, each followed by '/'; text after the last '/' is no pattern.
  void SetPatternList(LPCTSTR lpszList);
  // Whether a pattern matches the name, ignoring the case of single-byte letters.
  BOOL MatchPatternList(LPCTSTR lpszName) const;

private:
  CStringArray m_arrPattern;
};
