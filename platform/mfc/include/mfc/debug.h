// Debug checks: ASSERT, VERIFY and TRACE, and the stop for a bad index.
#pragma once

#include "win/base.h"

// Prints the failed check with its place and stops the program.
[[noreturn]] void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
void AfxTrace(LPCTSTR lpszFormat, ...);

#ifndef NDEBUG
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define TRACE(...) AfxTrace(__VA_ARGS__)
#else
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define TRACE(...) \
  do {             \
    if (false) AfxTrace(__VA_ARGS__); \
  } while (0)
#endif
#define TRACE0(sz) TRACE("%s", sz)

namespace bfmfc {

// An index or position outside a collection: MFC only asserts and then
// corrupts memory; here every build stops with a message instead.
[[noreturn]] void FailBadIndex(LPCSTR lpszCollection, LPCSTR lpszOperation, long long nIndex, long long nSize);

}  // namespace bfmfc
