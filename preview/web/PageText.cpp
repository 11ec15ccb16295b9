#include "PageText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace web {

namespace {

// How far into a page its <meta> charset is looked for: pages put it in the
// head, some behind a long comment.
constexpr size_t kMetaReach = 4096;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); i++)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

// The name after "charset" at text[at], "=" and blanks or quotes between.
std::string CharsetNameAt(std::string_view text, size_t at) {
  size_t i = at + 7;
  while (i < text.size() && IsBlank(text[i])) i++;
  if (i >= text.size() || text[i] != '=') return std::string();
  i++;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '"' || text[i] == '\'')) i++;
  std::string name;
  while (i < text.size() && IsNameChar(text[i]) && name.size() < 40) name += Lower(text[i++]);
  return name;
}

// The charset a <meta> element near the top names. Text that is not UTF-8 is
// walked by CP932 character, so that a second byte is never read as a letter
// of the markup.
std::string MetaCharset(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min(bytes.size(), kMetaReach));
  const bool bUtf8 = bfwin::IsValidUtf8(head);
  auto step = [&](size_t i) { return bUtf8 ? 1 : bfwin::Cp932CharLen(head.data() + i, head.size() - i); };
  bool bInMeta = false;
  for (size_t i = 0; i < head.size(); i += step(i)) {
    const char c = head[i];
    if (c == '<') {
      bInMeta = StartsWithNoCase(head, i + 1, "meta") && i + 5 < head.size() && IsBlank(head[i + 5]);
    } else if (c == '>') {
      bInMeta = false;
    } else if (bInMeta && StartsWithNoCase(head, i, "charset")) {
      std::string name = CharsetNameAt(head, i);
      if (!name.empty()) return name;
    }
  }
  return std::string();
}

bool KnownCharset(std::string_view name, PageCharset* pCharset) {
  static const struct {
    const char* name;
    PageCharset charset;
  } kNames[] = {
      {"utf-8", PageCharset::Utf8},         {"utf8", PageCharset::Utf8},
      {"shift_jis", PageCharset::Cp932},    {"shift-jis", PageCharset::Cp932},
      {"sjis", PageCharset::Cp932},         {"x-sjis", PageCharset::Cp932},
      {"windows-31j", PageCharset::Cp932},  {"cp932", PageCharset::Cp932},
      {"ms932", PageCharset::Cp932},        {"ms_kanji", PageCharset::Cp932},
      {"csshiftjis", PageCharset::Cp932},   {"x-ms-cp932", PageCharset::Cp932},
      {"euc-jp", PageCharset::EucJp},       {"eucjp", PageCharset::EucJp},
      {"x-euc-jp", PageCharset::EucJp},     {"cseucpkdfmtjapanese", PageCharset::EucJp},
      {"iso-2022-jp", PageCharset::Iso2022Jp}, {"csiso2022jp", PageCharset::Iso2022Jp},
      {"iso-8859-1", PageCharset::Latin1},  {"latin1", PageCharset::Latin1},
      {"us-ascii", PageCharset::Latin1},    {"ascii", PageCharset::Latin1},
      {"windows-1252", PageCharset::Latin1}, {"utf-16le", PageCharset::Utf16Le},
      {"utf-16", PageCharset::Utf16Le},     {"utf-16be", PageCharset::Utf16Be},
  };
  std::string lower;
  for (char c : name) lower += Lower(c);
  for (const auto& n : kNames)
    if (lower == n.name) {
      *pCharset = n.charset;
      return true;
    }
  return false;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// UTF-16 units as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<char16_t>& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); i++) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      i++;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bBigEndian) {
  std::vector<char16_t> units(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); i++) {
    const auto b0 = static_cast<unsigned char>(bytes[2 * i]), b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  if (bytes.size() % 2 != 0) units.push_back(kReplacement);  // a byte left alone by a cut page
  return Utf16ToUtf8(units);
}

// UTF-8 with every byte that starts no well-formed sequence made U+FFFD.
std::string RepairUtf8(std::string_view bytes) {
  if (bfwin::IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t len = 1;
    for (size_t n = 1; n <= 4 && i + n <= bytes.size(); n++)
      if (bfwin::IsValidUtf8(bytes.substr(i, n))) {
        len = n;
        break;
      }
    if (bfwin::IsValidUtf8(bytes.substr(i, len)))
      out.append(bytes.substr(i, len));
    else
      AppendUtf8(out, kReplacement);
    i += len;
  }
  return out;
}

std::string Cp932PageToUtf8(std::string_view bytes) {
  std::string out;
  if (bfwin::Cp932ToUtf8(bytes, &out)) return out;
  // The conversion call makes each byte without a character U+FFFD.
  const int n = static_cast<int>(bytes.size());
  const int cch = ::MultiByteToWideChar(932, 0, bytes.data(), n, NULL, 0);
  std::vector<char16_t> units(static_cast<size_t>(cch > 0 ? cch : 0));
  if (cch > 0) ::MultiByteToWideChar(932, 0, bytes.data(), n, reinterpret_cast<LPWSTR>(units.data()), cch);
  return Utf16ToUtf8(units);
}

// Seven-bit text that switches into JIS X 0208 (ESC $ @ or ESC $ B) is ISO-2022-JP:
// no other encoding a page is written in has those escapes.
bool LooksLikeIso2022Jp(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return bytes.find("\x1B$B") != std::string_view::npos || bytes.find("\x1B$@") != std::string_view::npos;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace

std::string CharsetOfContentType(std::string_view contentType) {
  for (size_t i = 0; i < contentType.size(); i++)
    if (StartsWithNoCase(contentType, i, "charset")) {
      std::string name = CharsetNameAt(contentType, i);
      if (!name.empty()) return name;
    }
  return std::string();
}

PageCharset SniffPageCharset(std::string_view bytes, std::string_view headerCharset) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return PageCharset::Utf8;
  if (bytes.substr(0, 2) == "\xFF\xFE") return PageCharset::Utf16Le;
  if (bytes.substr(0, 2) == "\xFE\xFF") return PageCharset::Utf16Be;
  PageCharset charset = PageCharset::Utf8;
  if (!headerCharset.empty() && KnownCharset(headerCharset, &charset)) return charset;
  // A page written in UTF-16 says so in a byte order mark; one whose <meta>
  // claims it is read as the ASCII it must then be.
  if (KnownCharset(MetaCharset(bytes), &charset))
    return charset == PageCharset::Utf16Le || charset == PageCharset::Utf16Be ? PageCharset::Utf8 : charset;
  if (LooksLikeIso2022Jp(bytes)) return PageCharset::Iso2022Jp;
  return bfwin::IsValidUtf8(bytes) ? PageCharset::Utf8 : PageCharset::Cp932;
}

namespace {

std::string Decoded(std::string_view bytes, std::string_view headerCharset) {
  switch (SniffPageCharset(bytes, headerCharset)) {
    case PageCharset::Utf16Le:
      return Utf16BytesToUtf8(bytes.substr(bytes.substr(0, 2) == "\xFF\xFE" ? 2 : 0), false);
    case PageCharset::Utf16Be:
      return Utf16BytesToUtf8(bytes.substr(bytes.substr(0, 2) == "\xFE\xFF" ? 2 : 0), true);
    case PageCharset::Cp932:
      return Cp932PageToUtf8(bytes);
    case PageCharset::EucJp:
      return bfwin::JapaneseToUtf8(bfwin::JapaneseCode::kEucJp, bytes);
    case PageCharset::Iso2022Jp:
      return bfwin::JapaneseToUtf8(bfwin::JapaneseCode::kIso2022Jp, bytes);
    case PageCharset::Latin1:
      return Latin1ToUtf8(bytes);
    case PageCharset::Utf8:
      break;
  }
  return RepairUtf8(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes);
}

}  // namespace

std::string PageTextAsUtf8(std::string_view bytes, std::string_view headerCharset) {
  std::string text = Decoded(bytes, headerCharset);
  // The renderer reads up to a NUL: one in the page must not end it there.
  // Rebuilt in one pass, as a file of NULs may be megabytes of them.
  if (text.find('\0') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 2 * static_cast<size_t>(std::count(text.begin(), text.end(), '\0')));
  for (char c : text) {
    if (c == '\0')
      out += "\xEF\xBF\xBD";
    else
      out += c;
  }
  return out;
}

std::string StyleSheetTextAsUtf8(std::string_view bytes, std::string_view headerCharset) {
  std::string charset(headerCharset);
  // Exactly as the rule must be written: @charset "name"; and nothing before it.
  constexpr std::string_view kRule = "@charset \"";
  if (charset.empty() && bytes.substr(0, kRule.size()) == kRule) {
    const size_t end = bytes.find("\";", kRule.size());
    if (end != std::string_view::npos && end - kRule.size() <= 40)
      charset = bytes.substr(kRule.size(), end - kRule.size());
  }
  // A style sheet has no <meta>: text that looks like one names nothing.
  PageCharset sniffed = PageCharset::Utf8;
  if (charset.empty() || !KnownCharset(charset, &sniffed))
    charset = LooksLikeIso2022Jp(bytes) ? "iso-2022-jp" : bfwin::IsValidUtf8(bytes) ? "utf-8" : "shift_jis";
  return PageTextAsUtf8(bytes, charset);
}

bool CutPageForPreview(std::string* pUtf8) {
  std::string& text = *pUtf8;
  size_t nPieces = 0, pieceStart = 0;
  bool bInTag = false, bInWord = false;
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    bool bNewPiece = false;
    if (bInTag) {
      bInTag = c != '>';
    } else if (c == '<') {
      bInTag = true;
      bInWord = false;
      bNewPiece = true;
    } else if (IsBlank(c)) {
      bInWord = false;
    } else if (!bInWord || (static_cast<unsigned char>(c) & 0xC0) == 0xC0) {
      // The renderer breaks lines between the characters of scripts written
      // without blanks: each character other than ASCII counts as a word.
      bInWord = true;
      bNewPiece = true;
    }
    if (bNewPiece) {
      pieceStart = i;
      if (++nPieces > kMaxPreviewPagePieces) {
        text.erase(i);
        text.shrink_to_fit();
        return true;
      }
    }
    if (i >= kMaxPreviewPageBytes) {
      // Before a tag under way; a word is cut where it stands, between characters.
      size_t cut = bInTag ? pieceStart : i;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
      text.erase(cut);
      text.shrink_to_fit();
      return true;
    }
  }
  return false;
}

}  // namespace web
