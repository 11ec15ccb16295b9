// Decoding and encoding of single UTF-8 sequences, shared by the text module's files.
#pragma once

#include <cstddef>
#include <string>

namespace bfwin {

// Length of the well-formed UTF-8 sequence at p (at most n bytes readable), or 0
// when p does not start one (overlong forms, surrogates, stray trail bytes).
// A NUL is never a trail byte, so a terminated string may pass n = SIZE_MAX.
inline size_t Utf8SeqLen(const unsigned char* p, size_t n, char32_t* cp = nullptr) {
  if (n == 0) return 0;
  unsigned char b = p[0];
  if (b < 0x80) {
    if (cp) *cp = b;
    return 1;
  }
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t v;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    v = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    v = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    v = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= n) return 0;
    unsigned char c = p[i];
    if (c < lo || c > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
    v = (v << 6) | (c & 0x3F);
  }
  if (cp) *cp = v;
  return len;
}

inline void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace bfwin
