/*
 * Reports failed assertions and out-of-range collection indexes on standard error, then aborts.
 * AfxTrace formats its arguments through CString and writes the text to standard error without
 * adding a newline.
 */
#include <cstdio>
#include <cstdlib>

#include "afx.h"

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine) {
  std::fprintf(stderr, "assertion failed: %s(%d)\n", lpszFileName, nLine);
  std::abort();
}

void AfxTrace(LPCTSTR lpszFormat, ...) {
  CString text;
  va_list args;
  va_start(args, lpszFormat);
  text.FormatV(lpszFormat, args);
  va_end(args);
  std::fputs(text, stderr);
}

namespace bfmfc {

void FailBadIndex(LPCSTR lpszCollection, LPCSTR lpszOperation, long long nIndex, long long nSize) {
  std::fprintf(stderr, "%s::%s: index %lld outside 0..%lld\n", lpszCollection, lpszOperation, nIndex, nSize);
  std::abort();
}

}  // namespace bfmfc
