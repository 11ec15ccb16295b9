/*
 * Win32 string length, copy, concatenation, comparison, ASCII case mapping and wsprintf formatting
 * over UTF-8 text. The functions that cut text, lstrcpynA and wvsprintfA, go through
 * CharBoundaryPrefix, which steps over whole sequences with Utf8SeqLen. wvsprintfA parses each
 * Windows conversion itself, rebuilds it as a C printf spec widened to long long, formats it with
 * snprintf through AppendFormatted into a std::string, and only then copies the result out.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "utf8seq.h"
#include "win/text.h"

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The longest prefix of s of at most limit bytes that does not end inside a
// UTF-8 sequence: a cut text never ends in a broken character.
size_t CharBoundaryPrefix(const char* s, size_t limit) {
  auto p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  while (i < limit && p[i]) {
    size_t len = bfwin::Utf8SeqLen(p + i, SIZE_MAX);
    // A byte that starts no valid sequence counts as one character. With limit 4 and "ab" followed
    // by a 3-byte sequence, i reaches 2, then 2 + 3 > 4 stops the loop and 2 is returned.
    if (len == 0) len = 1;
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

// A pointer value below 0x10000 is one character to convert, returned the same way.
LPSTR MapCase(LPSTR lpsz, char (*map)(char)) {
  auto v = reinterpret_cast<uintptr_t>(lpsz);
  // Only the low byte of such a value is mapped, and the result comes back in the pointer value:
  // CharUpperA((LPSTR)'a') returns (LPSTR)0x41.
  if ((v >> 16) == 0)
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(map(static_cast<char>(v)))));
  for (char* p = lpsz; *p; ++p) *p = map(*p);
  return lpsz;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void AppendFormatted(std::string* out, const std::string& spec, T value) {
  // The first call, with a null buffer, only measures; n <= 0 (an error or empty output) appends
  // nothing. The resize reserves one byte for snprintf's NUL, and the second resize drops it
  // again.
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return;
  size_t old = out->size();
  out->resize(old + static_cast<size_t>(n) + 1);
  std::snprintf(out->data() + old, static_cast<size_t>(n) + 1, spec.c_str(), value);
  out->resize(old + static_cast<size_t>(n));
}
#pragma GCC diagnostic pop

}  // namespace

int lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) { return std::strcpy(lpString1, lpString2); }

// Unlike Windows, the copy is cut at a character boundary.
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  // A size of zero or less writes nothing, not even a terminator. Otherwise iMaxLength - 1 bytes
  // are left for text; memmove allows the source and destination to overlap.
  if (iMaxLength <= 0) return lpString1;
  size_t n = CharBoundaryPrefix(lpString2, static_cast<size_t>(iMaxLength) - 1);
  std::memmove(lpString1, lpString2, n);
  lpString1[n] = '\0';
  return lpString1;
}

LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2) { return std::strcat(lpString1, lpString2); }

// Byte order (which is code point order in UTF-8), not the locale's word sort.
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
  // A null string compares as empty, and Sign reduces strcmp's result to -1, 0 or 1.
  return Sign(std::strcmp(lpString1 ? lpString1 : "", lpString2 ? lpString2 : ""));
}

int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  auto a = reinterpret_cast<const unsigned char*>(lpString1 ? lpString1 : "");
  auto b = reinterpret_cast<const unsigned char*>(lpString2 ? lpString2 : "");
  for (;; ++a, ++b) {
    // Only ASCII letters are folded, and bytes compare unsigned, so UTF-8 bytes sort after all
    // ASCII; the loop ends at the first difference or at a shared terminator.
    int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
    int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
    if (ca != cb || ca == 0) return Sign(ca - cb);
  }
}

LPSTR CharUpperA(LPSTR lpsz) { return MapCase(lpsz, AsciiUpper); }

LPSTR CharLowerA(LPSTR lpsz) { return MapCase(lpsz, AsciiLower); }

DWORD CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  // Exactly cchLength bytes are converted, even past a NUL, and that count is returned.
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = AsciiUpper(lpsz[i]);
  return cchLength;
}

int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  std::string out;
  va_list args;
  // Working on a copy leaves the caller's arglist unconsumed; the copy is ended after the loop.
  va_copy(args, arglist);
  for (const char* f = lpFmt; *f;) {
    if (*f != '%') {
      out += *f++;
      continue;
    }
    const char* specStart = f++;
    // "%%" puts out a single '%'.
    if (*f == '%') {
      out += *f++;
      continue;
    }
    std::string spec = "%";
    while (*f == '-' || *f == '#' || *f == '0') spec += *f++;
    while (*f >= '0' && *f <= '9') spec += *f++;
    if (*f == '.') {
      spec += *f++;
      while (*f >= '0' && *f <= '9') spec += *f++;
    }
    enum { kInt, kShort, kInt64 } size = kInt;
    if (*f == 'h') {
      size = kShort;
      ++f;
    } else if (*f == 'l') {
      ++f;  // a Windows long is an int
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      size = kInt64;
      f += 3;
    }
    char type = *f;
    // A format that ends inside a conversion stops the output there.
    if (!type) break;
    ++f;
    switch (type) {
      case 'd':
      case 'i': {
        // Short arguments arrive promoted to int and are narrowed here: %hd given 70000 prints
        // 4464.
        long long v = size == kInt64 ? va_arg(args, long long) : va_arg(args, int);
        if (size == kShort) v = static_cast<short>(v);
        // Every integer is widened to long long so that one snprintf path serves all three sizes;
        // %hx given 0x12345 prints 2345.
        AppendFormatted(&out, spec + "lld", v);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long v = size == kInt64 ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
        if (size == kShort) v = static_cast<unsigned short>(v);
        AppendFormatted(&out, spec + "ll" + type, v);
        break;
      }
      case 'c':
        AppendFormatted(&out, spec + "c", va_arg(args, int));
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        AppendFormatted(&out, spec + "s", s ? s : "(null)");
        break;
      }
      case 'p':  // all digits, in capitals, as Windows shows pointers
        // The spec's flags and width are ignored here; a 64-bit build prints 16 zero-padded
        // digits.
        AppendFormatted(&out, "%0" + std::to_string(2 * sizeof(void*)) + "llX",
                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
        break;
      default:
        // An unknown conversion is copied through as written, flags and all.
        out.append(specStart, f);
        break;
    }
  }
  va_end(args);
  // Windows' 1024-byte limit includes the terminator, so at most 1023 bytes are kept, cut at a
  // character boundary; lpOut must hold 1024 bytes, and the count returned leaves out the NUL.
  size_t n = CharBoundaryPrefix(out.c_str(), std::min<size_t>(out.size(), 1023));
  std::memcpy(lpOut, out.data(), n);
  lpOut[n] = '\0';
  return static_cast<int>(n);
}

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintfA(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
