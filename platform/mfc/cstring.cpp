/*
 * Implements CString's editing, searching, trimming and formatting over its std::string member
 * m_str, with all lengths and indexes in bytes. Character-set operations (span, trim, find-one-of)
 * treat the text as UTF-8 through CharBytes, so a multi-byte character is matched or skipped
 * whole. Case folding and comparison touch only ASCII letters. Out-of-range indexes and counts are
 * clamped rather than rejected, and several methods read a null string as empty. Format and its
 * kin translate Windows printf size prefixes before handing the arguments to vsnprintf.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "afx.h"
#include "afxwin.h"

namespace {

// This is the set that the argument-less TrimLeft and TrimRight cut.
const char kWhiteSpace[] = " \t\n\v\f\r";

// Bytes in the UTF-8 character that starts at p, never past end. A stray
// byte counts as one character, so every walk moves on.
size_t CharBytes(const char* p, const char* end) {
  unsigned char c = static_cast<unsigned char>(*p);
  // The count comes from the lead byte. Below 0xC0 (ASCII or a continuation byte) it is 1,
  // 0xC0-0xDF gives 2, 0xE0-0xEF gives 3, 0xF0-0xF7 gives 4, and above that 1. For example, C3 A9
  // is one 2-byte character, and a sequence cut short at end is clamped.
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
  return std::min(n, static_cast<size_t>(end - p));
}

// Whether the character [p, p+n) is one of the characters of set.
bool InCharSet(const char* p, size_t n, LPCTSTR set) {
  // A null set matches nothing: SpanChars then spans nothing when inSet is true and everything
  // when it is false.
  if (!set) return false;
  const char* setEnd = set + std::strlen(set);
  for (const char* s = set; s < setEnd;) {
    size_t m = CharBytes(s, setEnd);
    // Matches only a whole character of the same length and bytes, so a lone byte never matches
    // part of a multi-byte set entry.
    if (m == n && std::memcmp(s, p, n) == 0) return true;
    s += m;
  }
  return false;
}

// Length of the leading run of characters that are (or are not) in set.
size_t SpanChars(const std::string& text, LPCTSTR set, bool inSet) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* p = begin;
  // A set of one-byte characters (separators, say), as readers look each entry's name
  // up in, is a table: a character of more bytes is in no such set.
  if (set && std::all_of(set, set + std::strlen(set), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Every set byte is below 0x80, so each indexes the table safely.
    bool inTable[0x80] = {};
    for (const char* s = set; *s; ++s) inTable[static_cast<unsigned char>(*s)] = true;
    for (; p < end; p += CharBytes(p, end)) {
      const auto c = static_cast<unsigned char>(*p);
      // A multi-byte character's lead byte is 0x80 or above and so never in the table. For
      // example, SpanChars("a,b", ",", false) stops at the comma and returns 1.
      if ((c < 0x80 && inTable[c]) != inSet) break;
    }
    return static_cast<size_t>(p - begin);
  }
  while (p < end) {
    size_t n = CharBytes(p, end);
    if (InCharSet(p, n, set) != inSet) break;
    p += n;
  }
  return static_cast<size_t>(p - begin);
}

// Length of the text once trailing characters of set are cut.
size_t TrimmedEnd(const std::string& text, LPCTSTR set) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // keep ends up at the end of the last character not in set; if every character is in set it
  // stays 0 and the string empties.
  size_t keep = 0;
  for (const char* p = begin; p < end;) {
    size_t n = CharBytes(p, end);
    p += n;
    if (!InCharSet(p - n, n, set)) keep = static_cast<size_t>(p - begin);
  }
  return keep;
}

// Bytes of 0x80 and above pass unchanged, so non-ASCII text is compared exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reduces strcmp's result to -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

// Rewrites the Windows printf size prefixes into their glibc forms: I64 is
// ll, I32 is nothing, I is z, and l on an integer is dropped because LONG
// and DWORD are 32 bits here; h before s or c is dropped (it only says
// "narrow" on Windows).
std::string TranslateFormat(LPCTSTR fmt) {
  std::string out;
  out.reserve(std::strlen(fmt) + 8);
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    out += *p++;
    // "%%" is copied whole so the second % does not start a conversion.
    if (*p == '%') {
      out += *p++;
      continue;
    }
    while (*p && std::strchr("-+ #0", *p)) out += *p++;
    while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*' || *p == '.')) out += *p++;
    // Flags, width and precision have been copied. The conversion letter after the prefix is
    // copied on the next pass as an ordinary byte, so "%-8I64d" becomes "%-8lld" and "%Iu" becomes
    // "%zu".
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'I') {
      out += 'z';
      p += 1;
    } else if (p[0] == 'l' && p[1] == 'l') {
      out += "ll";
      p += 2;
    } else if (p[0] == 'l' && p[1] && std::strchr("diouxX", p[1])) {
      p += 1;
    } else if (p[0] == 'h' && (p[1] == 's' || p[1] == 'c')) {
      p += 1;
    }
  }
  return out;
}

}  // namespace

TCHAR CString::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  // Out of range, the checked index yields '\0' instead of reading past the string.
  return nIndex >= 0 && nIndex < GetLength() ? m_str[static_cast<size_t>(nIndex)] : '\0';
}

void CString::SetAt(int nIndex, TCHAR ch) {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  if (nIndex >= 0 && nIndex < GetLength()) m_str[static_cast<size_t>(nIndex)] = ch;
}

// A null psz compares as the empty string.
int CString::Compare(LPCTSTR psz) const { return Sign(std::strcmp(m_str.c_str(), psz ? psz : "")); }

int CString::CompareNoCase(LPCTSTR psz) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(FoldAscii(static_cast<char>(*a)));
    unsigned char cb = static_cast<unsigned char>(FoldAscii(static_cast<char>(*b)));
    // A string that is a prefix of the other compares less, because its NUL is lower than any
    // byte; "abc" against "ABD" gives -1 at c < d.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  long long len = GetLength();
  // Done in long long so len - first cannot overflow. On "hello", Mid(-2, 3) gives first 0 and
  // count 3, "hel", and Mid(10) gives "".
  long long first = std::clamp<long long>(nFirst, 0, len);
  long long count = std::clamp<long long>(nCount, 0, len - first);
  CString s;
  s.m_str.assign(m_str, static_cast<size_t>(first), static_cast<size_t>(count));
  return s;
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  // Right(10) on "abc" clamps count to 3 and returns Mid(0, 3).
  int count = std::clamp(nCount, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
  // SpanChars stops only on character boundaries, so the cut never splits a UTF-8 character.
  return Left(static_cast<int>(SpanChars(m_str, lpszCharSet, true)));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
  return Left(static_cast<int>(SpanChars(m_str, lpszCharSet, false)));
}

void CString::MakeUpper() {
  for (char& c : m_str)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void CString::MakeLower() {
  for (char& c : m_str) c = FoldAscii(c);
}

int CString::Replace(TCHAR chOld, TCHAR chNew) {
  // Equal characters return 0 without counting the matches.
  if (chOld == chNew) return 0;
  int count = 0;
  for (char& c : m_str)
    if (c == chOld) {
      c = chNew;
      ++count;
    }
  return count;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
  size_t oldLen = lpszOld ? std::strlen(lpszOld) : 0;
  if (oldLen == 0) return 0;
  const char* with = lpszNew ? lpszNew : "";
  int count = 0;
  std::string out;
  size_t from = 0;
  // Matches are taken left to right without overlap, and from moves past each one, so inserted
  // text is never rescanned. On "aaa", Replace("aa", "b") gives "ba" and 1.
  for (size_t at; (at = m_str.find(lpszOld, from, oldLen)) != std::string::npos; from = at + oldLen) {
    out.append(m_str, from, at - from).append(with);
    ++count;
  }
  // m_str is left untouched when nothing matched.
  if (count) {
    out.append(m_str, from, std::string::npos);
    m_str.swap(out);
  }
  return count;
}

int CString::Remove(TCHAR ch) {
  size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, TCHAR ch) {
  // The index is clamped, so a negative one prepends and a large one appends. The new length is
  // returned.
  m_str.insert(static_cast<size_t>(std::clamp(nIndex, 0, GetLength())), 1, ch);
  return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR psz) {
  if (psz) m_str.insert(static_cast<size_t>(std::clamp(nIndex, 0, GetLength())), psz);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  // On "hello", Delete(3, 10) clamps count to 2, leaves "hel" and returns 3.
  int first = std::clamp(nIndex, 0, GetLength());
  int count = std::clamp(nCount, 0, GetLength() - first);
  m_str.erase(static_cast<size_t>(first), static_cast<size_t>(count));
  return GetLength();
}

void CString::TrimLeft() { TrimLeft(kWhiteSpace); }

void CString::TrimLeft(TCHAR chTarget) {
  const char set[2] = {chTarget, '\0'};
  TrimLeft(set);
}

void CString::TrimLeft(LPCTSTR lpszTargets) { m_str.erase(0, SpanChars(m_str, lpszTargets, true)); }

void CString::TrimRight() { TrimRight(kWhiteSpace); }

void CString::TrimRight(TCHAR chTarget) {
  const char set[2] = {chTarget, '\0'};
  TrimRight(set);
}

// The string keeps only the bytes up to the last character outside the set.
void CString::TrimRight(LPCTSTR lpszTargets) { m_str.resize(TrimmedEnd(m_str, lpszTargets)); }

int CString::Find(TCHAR ch, int nStart) const {
  // An index at or past the end finds nothing, and a negative one starts at 0.
  if (ch == '\0' || nStart >= GetLength()) return -1;
  size_t at = m_str.find(ch, static_cast<size_t>(std::max(nStart, 0)));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  // nStart may equal the length, so an empty lpszSub is found there.
  if (!lpszSub || nStart > GetLength()) return -1;
  size_t at = m_str.find(lpszSub, static_cast<size_t>(std::max(nStart, 0)));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(TCHAR ch) const {
  if (ch == '\0') return -1;
  size_t at = m_str.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
  // The first character in the set ends the run of those outside it; a run reaching the end, or a
  // null set, gives -1.
  size_t at = SpanChars(m_str, lpszCharSet, false);
  return at < m_str.size() ? static_cast<int>(at) : -1;
}

void CString::Format(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void CString::FormatV(LPCTSTR lpszFormat, va_list argList) {
  std::string fmt = TranslateFormat(lpszFormat ? lpszFormat : "");
  char small[256];
  va_list copy;
  // vsnprintf uses up a va_list, so the first try gets a copy and argList stays fresh for a second
  // pass.
  va_copy(copy, argList);
  int n = std::vsnprintf(small, sizeof small, fmt.c_str(), copy);
  va_end(copy);
  if (n < 0) {
    m_str.clear();
  } else if (static_cast<size_t>(n) < sizeof small) {
    m_str.assign(small, static_cast<size_t>(n));
  } else {
    // The first pass returned the full length, such as 300 for 300 bytes of output, so the second
    // pass writes into exactly that many bytes.
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt.c_str(), argList);
    m_str.swap(out);
  }
}

void CString::Format(UINT nFormatID, ...) {
  CString format;
  format.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  FormatV(format, args);
  va_end(args);
}

BOOL CString::LoadString(UINT nID) {
  UINT length = 0;
  // The text is copied by its length, so it need not end in NUL.
  const char* text = bfwin::FindStringResource(AfxGetResourceHandle(), nID, &length);
  if (!text) return FALSE;
  m_str.assign(text, length);
  return TRUE;
}

void CString::AppendFormat(LPCTSTR lpszFormat, ...) {
  CString more;
  va_list args;
  va_start(args, lpszFormat);
  // Formats into a separate string first, so this string's own text is appended to rather than
  // replaced.
  more.FormatV(lpszFormat, args);
  va_end(args);
  *this += more;
}

LPTSTR CString::GetBuffer(int nMinBufLength) {
  // Only ever grows the string; a smaller request keeps the current text and length until
  // ReleaseBuffer sets it.
  if (nMinBufLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufLength));
  return m_str.data();
}

LPTSTR CString::GetBufferSetLength(int nNewLength) {
  m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
  return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // A negative length takes the text up to the first NUL. After GetBuffer(100) and writing
  // "abc\0", ReleaseBuffer() leaves 3 bytes, and a larger length is clamped to the buffer's size.
  size_t len = nNewLength < 0 ? strnlen(m_str.data(), m_str.size())
                              : std::min(static_cast<size_t>(nNewLength), m_str.size());
  m_str.resize(len);
}
