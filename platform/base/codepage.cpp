/*
 * Converts text between CP932, UTF-8 and UTF-16, and implements MultiByteToWideChar and
 * WideCharToMultiByte on top of those conversions. A CP932 table is built once from iconv on first
 * use by Cp932(). Decoding looks up one byte or a lead and trail pair in that table, and encoding
 * looks the code point up in a map. NameFromArchive turns archive names into UTF-8 and maps any
 * byte it cannot decode to code point 0xF000 plus that byte; StandInsAsBytes turns those code
 * points back into bytes. The ISO-8859 and Japanese converters open iconv afresh on each call. The
 * two Win32 functions accept only the UTF-8 code pages and 932, and report sizes the Win32 way
 * through CopyOut.
 */
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "utf8seq.h"
#include "win/text.h"

namespace bfwin {
namespace {

// Marks a table entry that has no character; it lies above every Unicode code point, so no real
// decoding yields it.
constexpr char32_t kNone = 0xFFFFFFFF;

// Lead bytes of a two-byte CP932 character; the trail ranges below leave out 0x7F.
bool IsCp932Lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// CP932 as iconv knows it (NEC and IBM extensions included), tabulated once so
// that conversions need no iconv state and can tell, per character, whether the
// trip back gives the same character.
struct Cp932Table {
  // Holds 65,536 entries, indexed by a single byte or by lead << 8 | trail, with kNone wherever
  // iconv gives nothing.
  std::vector<char32_t> decode;  // a single byte, or lead << 8 | trail
  // Maps a code point to the table index of the bytes to write; values below 0x100 stand for a
  // single byte.
  std::unordered_map<char32_t, uint16_t> encode;
};

// Resets the shift state first. It accepts only exactly one UTF-32LE character (four output bytes)
// with all input used, and assembles that character little-endian; anything else gives kNone.
char32_t IconvDecodeOne(iconv_t cd, const unsigned char* in, size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char out[8];
  char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  char* op = reinterpret_cast<char*>(out);
  size_t il = n, ol = sizeof out;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 4)
    return kNone;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

// The byte sequence iconv itself picks for c, as a table index, or 0.
uint16_t IconvEncodeOne(iconv_t cd, char32_t c) {
  // After the same reset, c goes in as little-endian UTF-32. Two output bytes come back as lead <<
  // 8 | trail, the same index that decode uses.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                         static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
  unsigned char out[4];
  char* ip = reinterpret_cast<char*>(in);
  char* op = reinterpret_cast<char*>(out);
  size_t il = sizeof in, ol = sizeof out;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
  size_t n = sizeof out - ol;
  if (n == 1) return out[0];
  if (n == 2) return static_cast<uint16_t>(out[0] << 8 | out[1]);
  return 0;
}

Cp932Table BuildCp932Table() {
  Cp932Table t;
  // ASCII maps to itself without iconv. If either iconv fails to open, only ASCII ever decodes.
  t.decode.assign(0x10000, kNone);
  for (unsigned b = 0; b < 0x80; ++b) t.decode[b] = b;
  iconv_t dec = iconv_open("UTF-32LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-32LE");
  if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) return t;
  // Single bytes 0xA1 to 0xDF are asked of iconv one at a time.
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    unsigned char in = static_cast<unsigned char>(b);
    t.decode[b] = IconvDecodeOne(dec, &in, 1);
  }
  // Every lead and trail pair is asked of iconv; pairs it rejects stay kNone.
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932Lead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsCp932Trail(trail)) continue;
      unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.decode[lead << 8 | trail] = IconvDecodeOne(dec, in, 2);
    }
  }
  // Some characters have two codes (NEC and IBM rows); write the one Windows
  // writes, which is the one iconv picks.
  for (unsigned code = 0; code < 0x10000; ++code) {
    char32_t c = t.decode[code];
    if (c == kNone) continue;
    // Scanning upward, the lowest code of a character wins at first. A later duplicate swaps in
    // iconv's own choice, but only if that code decodes back to the same character.
    auto [it, fresh] = t.encode.emplace(c, static_cast<uint16_t>(code));
    if (!fresh) {
      uint16_t preferred = IconvEncodeOne(enc, c);
      if (preferred != 0 && t.decode[preferred] == c) it->second = preferred;
    }
  }
  iconv_close(dec);
  iconv_close(enc);
  return t;
}

const Cp932Table& Cp932() {
  // A function-local static, so the table is built on the first call only, and C++11 makes that
  // initialisation thread-safe.
  static const Cp932Table table = BuildCp932Table();
  return table;
}

// Bytes used by the CP932 character at p, or 0 when it is not one.
size_t Cp932SeqLen(const Cp932Table& t, const unsigned char* p, size_t n, char32_t* cp) {
  // Needs n >= 1. A lead byte with nothing after it gives 0, and so does any byte or pair whose
  // entry is kNone.
  unsigned b = p[0];
  char32_t c;
  size_t len = 1;
  if (IsCp932Lead(b)) {
    if (n < 2) return 0;
    c = t.decode[b << 8 | p[1]];
    len = 2;
  } else {
    c = t.decode[b];
  }
  if (c == kNone) return 0;
  *cp = c;
  return len;
}

bool Cp932Encode(const Cp932Table& t, char32_t c, std::string* out) {
  auto it = t.encode.find(c);
  if (it == t.encode.end()) return false;
  // A code of 0x100 or more is written lead byte first, then trail byte.
  if (it->second >= 0x100) out->push_back(static_cast<char>(it->second >> 8));
  out->push_back(static_cast<char>(it->second & 0xFF));
  return true;
}

// CP_ACP counts as UTF-8 here, so these functions treat the system code page as UTF-8.
bool IsUtf8CodePage(UINT cp) { return cp == CP_ACP || cp == CP_UTF8; }

void AppendUtf16(std::u16string* out, char32_t c) {
  // Example: U+1F600 minus 0x10000 is 0xF600; 0xD800 | 0x3D gives 0xD83D, and 0xDC00 | 0x200 gives
  // 0xDE00.
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// Copies a result out as the Win32 converters do: a zero capacity asks for the size.
template <typename Ch, typename Str>
int CopyOut(const Str& s, Ch* dst, int cap) {
  // A zero capacity only asks for the size. A buffer that is too small gets nothing copied and a
  // result of 0.
  int size = static_cast<int>(s.size());
  if (cap == 0) return size;
  if (size > cap) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, s.data(), s.size() * sizeof(Ch));
  return size;
}

int Fail(DWORD err) {
  SetLastError(err);
  return 0;
}

}  // namespace

// Empty input counts as valid; one bad sequence anywhere makes the whole check fail.
bool IsValidUtf8(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0, n = bytes.size(); i < n;) {
    size_t len = Utf8SeqLen(p + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Judges only the first byte, never checking the trail byte, and is meant for stepping one
// character at a time.
size_t Cp932CharLen(const char* p, size_t n) {
  return n >= 2 && IsCp932Lead(static_cast<unsigned char>(p[0])) ? 2 : 1;
}

bool Cp932ToUtf8(std::string_view cp932, std::string* out) {
  // ASCII reads the same in both: most names never need the table built.
  if (std::all_of(cp932.begin(), cp932.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
    out->assign(cp932);
    return true;
  }
  const Cp932Table& t = Cp932();
  auto p = reinterpret_cast<const unsigned char*>(cp932.data());
  std::string s;
  // Reserves half as much again: a two-byte CP932 character becomes three UTF-8 bytes.
  s.reserve(cp932.size() * 3 / 2);
  for (size_t i = 0, n = cp932.size(); i < n;) {
    char32_t c;
    size_t len = Cp932SeqLen(t, p + i, n - i, &c);
    // One undecodable byte or pair fails the whole conversion and leaves *out untouched.
    if (len == 0) return false;
    AppendUtf8(&s, c);
    i += len;
  }
  *out = std::move(s);
  return true;
}

// Has no ASCII shortcut, so every character must be in the encode map; on failure *out stays
// untouched.
bool Utf8ToCp932(std::string_view utf8, std::string* out) {
  const Cp932Table& t = Cp932();
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::string s;
  s.reserve(utf8.size());
  for (size_t i = 0, n = utf8.size(); i < n;) {
    char32_t c;
    size_t len = Utf8SeqLen(p + i, n - i, &c);
    if (len == 0 || !Cp932Encode(t, c, &s)) return false;
    i += len;
  }
  *out = std::move(s);
  return true;
}

// Tries UTF-8 as it is, then all of it as CP932, then byte by byte with the decoder the flag
// picks. This step never fails: for example, an undecodable byte 0x80 becomes U+F080.
std::string NameFromArchive(std::string_view bytes, bool utf8Flag) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string s;
  if (Cp932ToUtf8(bytes, &s)) return s;  // also a wrongly flagged CP932 name
  const Cp932Table& t = Cp932();
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0, n = bytes.size(); i < n;) {
    char32_t c;
    size_t len = utf8Flag ? Utf8SeqLen(p + i, n - i, &c) : Cp932SeqLen(t, p + i, n - i, &c);
    if (len == 0) {
      c = 0xF000 + p[i];  // only bytes >= 0x80 get here: ASCII decodes both ways
      len = 1;
    }
    AppendUtf8(&s, c);
    i += len;
  }
  return s;
}

// Gives the same result as the overload above, but skips the temporary copy when the bytes are
// already UTF-8.
void NameFromArchive(std::string_view bytes, bool utf8Flag, std::string* out) {
  if (IsValidUtf8(bytes))
    out->assign(bytes);
  else
    *out = NameFromArchive(bytes, utf8Flag);
}

// Matches EF, then 0x80 to 0x83, then a continuation byte, which is the UTF-8 of U+F000 to U+F0FF,
// and needs all three bytes present. Example: EF 82 80 gives (2 << 6) | 0 = 0x80.
int StandInAt(std::string_view name, size_t i) {
  if (i + 2 >= name.size() || static_cast<unsigned char>(name[i]) != 0xEF) return -1;
  const auto b1 = static_cast<unsigned char>(name[i + 1]);
  const auto b2 = static_cast<unsigned char>(name[i + 2]);
  if ((b1 & 0xFC) != 0x80 || (b2 & 0xC0) != 0x80) return -1;  // U+F000..U+F0FF
  return (b1 & 3) << 6 | (b2 & 0x3F);
}

std::string StandInsAsBytes(std::string_view name) {
  // With no 0xEF byte there can be no such sequence.
  if (name.find('\xEF') == std::string_view::npos) return std::string(name);
  std::string s;
  s.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const int c = StandInAt(name, i);
    // Only values of 0x80 and up become raw bytes again, the only ones NameFromArchive makes;
    // U+F000 to U+F07F keep their three bytes.
    if (c >= 0x80) {
      s.push_back(static_cast<char>(c));
      i += 2;
    } else {
      s.push_back(name[i]);
    }
  }
  return s;
}

bool Iso8859ToUtf8(int part, std::string_view bytes, std::string* out) {
  // Allows parts 1 to 16, except 12, for which the call returns false before iconv is opened.
  if (part < 1 || part > 16 || part == 12) return false;
  const std::string name = "ISO-8859-" + std::to_string(part);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Each byte is one character of at most three UTF-8 bytes.
  std::string s(bytes.size() * 3, '\0');
  char* ip = const_cast<char*>(bytes.data());
  char* op = s.data();
  size_t il = bytes.size(), ol = s.size();
  // The whole input must convert, or the call fails with *out unchanged.
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
  iconv_close(cd);
  if (!ok) return false;
  s.resize(s.size() - ol);
  *out = std::move(s);
  return true;
}

std::string JapaneseToUtf8(JapaneseCode code, std::string_view bytes) {
  // iconv's EUC-JP-MS holds CP932's extensions; its ISO-2022-JP-3 reads plain
  // ISO-2022-JP and the half-width katakana that Windows writes into it.
  iconv_t cd = iconv_open("UTF-8", code == JapaneseCode::kEucJp ? "EUC-JP-MS" : "ISO-2022-JP-3");
  std::string s;
  // Without iconv, ASCII bytes are kept and every other byte becomes U+FFFD.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char c : bytes) AppendUtf8(&s, c < 0x80 ? c : 0xFFFD);
    return s;
  }
  char* ip = const_cast<char*>(bytes.data());
  size_t il = bytes.size();
  char buffer[4096];
  while (il > 0) {
    char* op = buffer;
    size_t ol = sizeof buffer;
    const size_t n = iconv(cd, &ip, &il, &op, &ol);
    s.append(buffer, static_cast<size_t>(op - buffer));
    // E2BIG only means the 4 KiB buffer is full; that output is already appended, so the loop just
    // goes on.
    if (n != static_cast<size_t>(-1) || errno == E2BIG) continue;
    AppendUtf8(&s, 0xFFFD);
    // On EILSEQ the bad byte is skipped after its U+FFFD. Any other error stops the loop.
    if (errno != EILSEQ) break;  // cut off at the end
    ++ip;
    --il;
  }
  iconv_close(cd);
  return s;
}

}  // namespace bfwin

using namespace bfwin;

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  // A zero length, a length below -1, or a nonzero capacity with no buffer is rejected, as is any
  // code page other than the UTF-8 ones and 932.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr) || (!IsUtf8CodePage(CodePage) && CodePage != 932))
    return Fail(ERROR_INVALID_PARAMETER);
  // With -1 the terminating NUL is converted too, so it counts in the result.
  size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  auto p = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  bool utf8 = IsUtf8CodePage(CodePage);
  const Cp932Table* t = utf8 ? nullptr : &Cp932();
  std::u16string w;
  w.reserve(n);
  for (size_t i = 0; i < n;) {
    char32_t c;
    size_t len = utf8 ? Utf8SeqLen(p + i, n - i, &c) : Cp932SeqLen(*t, p + i, n - i, &c);
    // Without MB_ERR_INVALID_CHARS a bad byte becomes U+FFFD, and decoding resumes at the next
    // byte.
    if (len == 0) {
      if (dwFlags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      c = 0xFFFD;
      len = 1;
    }
    AppendUtf16(&w, c);
    i += len;
  }
  return CopyOut(w, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) || (!IsUtf8CodePage(CodePage) && CodePage != 932) ||
      (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)))
    return Fail(ERROR_INVALID_PARAMETER);
  size_t n = static_cast<size_t>(cchWideChar);
  if (cchWideChar == -1) {
    n = 0;
    while (lpWideCharStr[n]) ++n;
    ++n;
  }
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  bool utf8 = IsUtf8CodePage(CodePage);
  const Cp932Table* t = utf8 ? nullptr : &Cp932();
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = lpWideCharStr[i];
    bool valid = true;
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
        lpWideCharStr[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (lpWideCharStr[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      valid = false;  // a lone surrogate
    }
    if (utf8) {
      if (!valid) {
        if (dwFlags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        c = 0xFFFD;
        if (lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
      }
      AppendUtf8(&s, c);
    } else if (!valid || !Cp932Encode(*t, c, &s)) {
      if (dwFlags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      if (lpDefaultChar && *lpDefaultChar)
        s.append(lpDefaultChar, IsCp932Lead(static_cast<unsigned char>(*lpDefaultChar)) && lpDefaultChar[1] ? 2 : 1);
      else
        s += '?';
      if (lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
    }
  }
  return CopyOut(s, lpMultiByteStr, cbMultiByte);
}
