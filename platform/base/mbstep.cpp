#include <cstdint>

#include "utf8seq.h"
#include "win/text.h"

using bfwin::Utf8SeqLen;

BOOL IsDBCSLeadByte(BYTE TestChar) { return TestChar >= 0xC2 && TestChar <= 0xF4; }

int _ismbblead(unsigned int c) { return c <= 0xFF && IsDBCSLeadByte(static_cast<BYTE>(c)); }

size_t _mbclen(const unsigned char* c) {
  size_t len = Utf8SeqLen(c, SIZE_MAX);
  return len ? len : 1;
}

unsigned char* _mbsinc(const unsigned char* current) {
  return const_cast<unsigned char*>(current + _mbclen(current));
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (current <= start) return nullptr;
  return reinterpret_cast<unsigned char*>(
      CharPrevA(reinterpret_cast<LPCSTR>(start), reinterpret_cast<LPCSTR>(current)));
}

LPSTR CharNextA(LPCSTR lpsz) {
  if (*lpsz == '\0') return const_cast<LPSTR>(lpsz);
  return reinterpret_cast<LPSTR>(_mbsinc(reinterpret_cast<const unsigned char*>(lpsz)));
}

// A character ends at lpszCurrent only when a lead byte at most three bytes back
// starts a well-formed sequence of exactly that length; otherwise the byte
// before is a character of its own, just as CharNextA would have stepped.
LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  if (lpszCurrent <= lpszStart) return const_cast<LPSTR>(lpszStart);
  auto start = reinterpret_cast<const unsigned char*>(lpszStart);
  auto cur = reinterpret_cast<const unsigned char*>(lpszCurrent);
  for (size_t back = 1; back <= 4 && back <= static_cast<size_t>(cur - start); ++back) {
    const unsigned char* p = cur - back;
    if ((*p & 0xC0) == 0x80) continue;
    if (Utf8SeqLen(p, back) == back) return reinterpret_cast<LPSTR>(const_cast<unsigned char*>(p));
    break;
  }
  return const_cast<LPSTR>(lpszCurrent - 1);
}
