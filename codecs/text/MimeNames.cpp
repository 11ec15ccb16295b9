#include "MimeNames.h"

#include <map>
#include <vector>

#include "Base64Format.h"
#include "TextFormat.h"
#include "win/text.h"

namespace textfmt {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWhite(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Utf8FromRaw(const std::string& strRaw) { return bfwin::NameFromArchive(strRaw, false); }

// A control character (a NUL above all) would cut or garble the name of a file.
bool IsPrintable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string DecodeBase64Text(const char* p, const char* pEnd) {
  std::string bytes;
  uint32_t nBits = 0;
  int nBitCount = 0;
  for (; p < pEnd; ++p) {
    if (*p == '=') break;
    const int nValue = Base64Value(static_cast<unsigned char>(*p));
    if (nValue < 0) continue;
    nBits = (nBits << 6) | static_cast<uint32_t>(nValue);
    nBitCount += 6;
    if (nBitCount >= 8) {
      nBitCount -= 8;
      bytes += static_cast<char>((nBits >> nBitCount) & 0xFF);
    }
  }
  return bytes;
}

// The Q encoding: '_' for a blank, "=XX" for any byte.
std::string DecodeQText(const char* p, const char* pEnd) {
  std::string bytes;
  for (; p < pEnd; ++p) {
    if (*p == '_') {
      bytes += ' ';
    } else if (*p == '=' && pEnd - p >= 3 && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
      bytes += static_cast<char>(HexValue(p[1]) << 4 | HexValue(p[2]));
      p += 2;
    } else {
      bytes += *p;
    }
  }
  return bytes;
}

// RFC 2231's "%XX" bytes.
std::string DecodePercentText(const std::string& s) {
  std::string bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(s[i + 1]) << 4 | HexValue(s[i + 2]));
      i += 2;
    } else {
      bytes += s[i];
    }
  }
  return bytes;
}

bool IsJisByte(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

// Bytes in a MIME character set as UTF-8; false for a set not read here or for
// bytes the set does not hold. A language behind '*' (RFC 2231) is no part of the set.
bool CharsetToUtf8(const std::string& strCharset, const std::string& bytes, std::string* pOut) {
  std::string strSet = Lowered(strCharset);
  const size_t nStar = strSet.find('*');
  if (nStar != std::string::npos) strSet.erase(nStar);
  if (strSet == "iso-2022-jp") {
    const std::string strSjis = JisToSjis(bytes);
    std::string strUtf8;
    *pOut = bfwin::Cp932ToUtf8(strSjis, &strUtf8) ? strUtf8 : Utf8FromRaw(strSjis);
    return true;
  }
  if (strSet == "utf-8" || strSet == "utf8") {
    if (!bfwin::IsValidUtf8(bytes)) return false;
    *pOut = bytes;
    return true;
  }
  if (strSet == "us-ascii" || strSet == "ascii") {
    for (unsigned char c : bytes)
      if (c >= 0x80) return false;
    *pOut = bytes;
    return true;
  }
  for (const char* pszPrefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    const std::string strPrefix = pszPrefix;
    if (strSet.compare(0, strPrefix.size(), strPrefix) != 0) continue;
    const std::string strPart = strSet.substr(strPrefix.size());
    if (strPart.empty() || strPart.size() > 2 || strPart.find_first_not_of("0123456789") != std::string::npos)
      return false;
    return bfwin::Iso8859ToUtf8(std::stoi(strPart), bytes, pOut);
  }
  return false;
}

// Text in a character set as a name; where the set is not read, the bytes do not
// convert or the name would hold a control character, strRaw (the text as written).
std::string NameOrRaw(const std::string& strCharset, const std::string& bytes, const std::string& strRaw) {
  std::string strUtf8;
  if (CharsetToUtf8(strCharset, bytes, &strUtf8) && IsPrintable(strUtf8)) return strUtf8;
  return Utf8FromRaw(strRaw);
}

// "=?charset?B?text?=" or "=?charset?Q?text?=" at p.
struct EncodedWord {
  std::string strCharset;
  std::string bytes;
  const char* pEnd = nullptr;  // behind its "?=", or the end of the name
};

bool ReadEncodedWord(const char* p, const char* pEnd, EncodedWord* pWord) {
  const char* pCharset = p + 2;
  const char* q = pCharset;
  while (q < pEnd && *q != '?' && !IsWhite(*q)) ++q;
  if (q == pCharset || pEnd - q < 3 || q[0] != '?' || q[2] != '?') return false;
  const char cEncoding = q[1];
  if (cEncoding != 'B' && cEncoding != 'b' && cEncoding != 'Q' && cEncoding != 'q') return false;
  const char* pText = q + 3;
  // A word without its closing "?=" runs to the end of the name.
  const char* pClose = text::Find(pText, pEnd, "?=");
  const char* pTextEnd = pClose ? pClose : pEnd;
  pWord->strCharset.assign(pCharset, q);
  pWord->bytes = (cEncoding == 'B' || cEncoding == 'b') ? DecodeBase64Text(pText, pTextEnd) : DecodeQText(pText, pTextEnd);
  pWord->pEnd = pClose ? pClose + 2 : pEnd;
  return true;
}

// One parameter of a header: its name in lower case and its value, unquoted.
struct Parameter {
  std::string strName;
  std::string strValue;
};

// The bytes of the character at p in a raw header text: a whole UTF-8 sequence,
// else a code page 932 character.
size_t RawCharLen(const char* p, size_t n) {
  const unsigned char c = static_cast<unsigned char>(*p);
  const size_t nUtf8 = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
  if (nUtf8 > 1 && nUtf8 <= n && bfwin::IsValidUtf8(std::string_view(p, nUtf8))) return nUtf8;
  // A lead byte before a quotation mark is more likely ISO 8859 text than a broken
  // code page 932 character: only a byte that can be a second byte goes with it.
  const unsigned char d = n > 1 ? static_cast<unsigned char>(p[1]) : 0;
  return d >= 0x40 && d != 0x7F && d <= 0xFC ? bfwin::Cp932CharLen(p, n) : 1;
}

std::vector<Parameter> ReadParameters(const std::string& s) {
  std::vector<Parameter> parameters;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && (IsWhite(s[i]) || s[i] == ';')) ++i;
    const size_t nName = i;
    while (i < n && s[i] != '=' && s[i] != ';' && !IsWhite(s[i])) ++i;
    Parameter parameter;
    parameter.strName = Lowered(s.substr(nName, i - nName));
    while (i < n && IsWhite(s[i])) ++i;
    if (i >= n || s[i] != '=') {
      while (i < n && s[i] != ';') ++i;  // a word without a value
      continue;
    }
    ++i;
    while (i < n && IsWhite(s[i])) ++i;
    if (i < n && s[i] == '"') {
      bool bClosed = false;
      for (++i; i < n;) {
        // Raw names come in UTF-8 or code page 932, whose second bytes may be '\\'
        // (ソ is 0x83 0x5C): a character is taken whole before any byte is read as a quote.
        if (const size_t nLength = RawCharLen(s.data() + i, n - i); nLength > 1) {
          parameter.strValue.append(s, i, nLength);
          i += nLength;
          continue;
        }
        char c = s[i++];
        if (c == '"') {
          bClosed = true;
          break;
        }
        // A backslash quotes a quotation mark or itself; before anything else it is
        // the character it is, as in the Windows paths some programs put here.
        if (c == '\\' && i < n && (s[i] == '"' || s[i] == '\\')) c = s[i++];
        parameter.strValue += c;
      }
      // Behind a quotation mark that never closes, nothing can be told apart.
      if (!bClosed) break;
    } else {
      while (i < n && s[i] != ';' && !IsWhite(s[i])) parameter.strValue += s[i++];
    }
    parameters.push_back(parameter);
    while (i < n && s[i] != ';') ++i;
  }
  return parameters;
}

// The index of a continued parameter's piece, "0" to "999"; -1 for anything else.
int PieceIndex(const std::string& strDigits) {
  if (strDigits.empty() || strDigits.size() > 3 || strDigits.find_first_not_of("0123456789") != std::string::npos ||
      (strDigits.size() > 1 && strDigits[0] == '0'))
    return -1;
  return std::stoi(strDigits);
}

// An extended value's "charset'language'" head taken off.
std::string CharsetOf(std::string& strValue) {
  const size_t nFirst = strValue.find('\'');
  const size_t nSecond = nFirst == std::string::npos ? std::string::npos : strValue.find('\'', nFirst + 1);
  if (nSecond == std::string::npos) return std::string();
  const std::string strCharset = strValue.substr(0, nFirst);
  strValue.erase(0, nSecond + 1);
  return strCharset;
}

// Bytes of an extended value; without a character set they are taken as a name
// stored in an archive is.
std::string ExtendedName(const std::string& strCharset, const std::string& bytes, const std::string& strRaw) {
  if (strCharset.empty()) {
    const std::string strName = Utf8FromRaw(bytes);
    return IsPrintable(strName) ? strName : Utf8FromRaw(strRaw);
  }
  return NameOrRaw(strCharset, bytes, strRaw);
}

}  // namespace

std::string DecodeMimeName(const std::string& strRaw) {
  const char* const pEnd = strRaw.data() + strRaw.size();
  std::string strName;
  const char* p = strRaw.data();  // what is not yet in the name
  // Adjacent words in one character set are converted together: a character may
  // be cut between two of them.
  const char* pRun = nullptr;
  const char* pRunEnd = nullptr;
  std::string strRunCharset, runBytes;
  const auto endRun = [&]() {
    if (pRun) strName += NameOrRaw(strRunCharset, runBytes, std::string(pRun, pRunEnd));
    pRun = nullptr;
  };
  for (const char* q = text::Find(p, pEnd, "=?"); q; q = text::Find(q, pEnd, "=?")) {
    EncodedWord word;
    if (!ReadEncodedWord(q, pEnd, &word)) {
      q += 2;
      continue;
    }
    // White space between two encoded words only separates them.
    bool bAdjacent = pRun != nullptr;
    for (const char* w = p; bAdjacent && w < q; ++w) bAdjacent = IsWhite(*w);
    if (bAdjacent && Lowered(word.strCharset) == Lowered(strRunCharset)) {
      runBytes += word.bytes;
    } else {
      endRun();
      if (!bAdjacent) strName += Utf8FromRaw(std::string(p, q));
      pRun = q;
      strRunCharset = word.strCharset;
      runBytes = word.bytes;
    }
    pRunEnd = word.pEnd;
    p = q = word.pEnd;
  }
  endRun();
  strName += Utf8FromRaw(std::string(p, pEnd));
  return strName;
}

std::string JisToSjis(const std::string& strJis) {
  enum { kAscii, kKanji, kKana } mode = kAscii;
  std::string strSjis;
  const size_t n = strJis.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(strJis[i]);
    if (c == 0x1B) {
      // An escape and its two bytes choose the character set that follows.
      if (i + 2 >= n) break;
      const char a = strJis[i + 1];
      const char b = strJis[i + 2];
      if (a == '$')
        mode = kKanji;
      else if (a == '(')
        mode = b == 'I' ? kKana : kAscii;
      i += 2;
      continue;
    }
    if (mode == kKanji && i + 1 < n) {
      const unsigned char d = static_cast<unsigned char>(strJis[i + 1]);
      if (c == 0x8E) {
        strSjis += static_cast<char>(d);
        ++i;
        continue;
      }
      if (IsJisByte(c) && IsJisByte(d)) {
        const unsigned s1 = ((c + 1u) >> 1) + (c <= 0x5E ? 0x70u : 0xB0u);
        const unsigned s2 = d + ((c & 1) ? (d >= 0x60 ? 0x20u : 0x1Fu) : 0x7Eu);
        strSjis += static_cast<char>(s1);
        strSjis += static_cast<char>(s2);
        ++i;
        continue;
      }
    }
    if (mode == kKana && c >= 0x21 && c <= 0x5F)
      strSjis += static_cast<char>(c + 0x80);
    else
      strSjis += static_cast<char>(c);
  }
  return strSjis;
}

bool FileNameParameter(const std::string& strParameters, std::string* pName) {
  return NamedParameter(strParameters, "filename", pName);
}

bool NamedParameter(const std::string& strParameters, const std::string& strKey, std::string* pName) {
  const std::vector<Parameter> parameters = ReadParameters(strParameters);
  const Parameter* pPlain = nullptr;
  const Parameter* pExtended = nullptr;
  // The pieces of a continued name by their index, each with whether it is extended.
  std::map<int, std::pair<const Parameter*, bool>> pieces;
  for (const Parameter& parameter : parameters) {
    const std::string& strName = parameter.strName;
    if (strName.compare(0, strKey.size(), strKey) != 0) continue;
    const std::string strRest = strName.substr(strKey.size());
    if (strRest.empty()) {
      if (!pPlain) pPlain = &parameter;
    } else if (strRest == "*") {
      if (!pExtended) pExtended = &parameter;
    } else if (strRest[0] == '*') {
      const bool bExtended = strRest.back() == '*';
      const int nIndex = PieceIndex(strRest.substr(1, strRest.size() - (bExtended ? 2 : 1)));
      if (nIndex >= 0) pieces.emplace(nIndex, std::make_pair(&parameter, bExtended));
    }
  }
  if (pExtended) {
    std::string strValue = pExtended->strValue;
    const std::string strCharset = CharsetOf(strValue);
    *pName = ExtendedName(strCharset, DecodePercentText(strValue), pExtended->strValue);
    return true;
  }
  if (pieces.count(0)) {
    std::string strCharset, bytes, strRaw;
    for (int i = 0; pieces.count(i); ++i) {
      const auto& piece = pieces[i];
      std::string strValue = piece.first->strValue;
      strRaw += strValue;
      if (!piece.second) {
        bytes += strValue;
        continue;
      }
      if (i == 0) strCharset = CharsetOf(strValue);
      bytes += DecodePercentText(strValue);
    }
    *pName = pieces[0].second ? ExtendedName(strCharset, bytes, strRaw) : Utf8FromRaw(bytes);
    return true;
  }
  if (pPlain) {
    *pName = DecodeMimeName(pPlain->strValue);
    return true;
  }
  return false;
}

std::string ParameterValue(const std::string& strParameters, const std::string& strName) {
  const std::string strWanted = Lowered(strName);
  for (const Parameter& parameter : ReadParameters(strParameters))
    if (parameter.strName == strWanted) return parameter.strValue;
  return std::string();
}

namespace {

const char kDispositionField[] = "content-disposition:";
const char kTypeField[] = "content-type:";
const char kEncodingField[] = "content-transfer-encoding:";

// Whether [p, pEnd) starts with the lower-case word, without regard to case.
bool StartsWithNoCase(const char* p, const char* pEnd, const char* pszWord) {
  for (; *pszWord; ++p, ++pszWord) {
    if (p >= pEnd) return false;
    const char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
    if (c != *pszWord) return false;
  }
  return true;
}

// The value's first word (a disposition type, a media type, an encoding), in lower case.
std::string FirstWord(const std::string& strValue) {
  size_t i = 0;
  while (i < strValue.size() && IsWhite(strValue[i])) ++i;
  size_t j = i;
  while (j < strValue.size() && strValue[j] != ';' && !IsWhite(strValue[j])) ++j;
  return Lowered(strValue.substr(i, j - i));
}

}  // namespace

void CMimePartHeaders::Add(const std::string& strHeader) {
  const char* p = strHeader.data();
  const char* pEnd = p + strHeader.size();
  if (StartsWithNoCase(p, pEnd, kDispositionField)) {
    if (m_bDisposition) return;  // the first of two stands
    const std::string strValue = strHeader.substr(sizeof(kDispositionField) - 1);
    const std::string strType = FirstWord(strValue);
    m_bDisposition = true;
    m_bAttachment = strType == "attachment";
    m_bFileDisposition = m_bAttachment || strType == "inline";
    m_bFileName = NamedParameter(strValue, "filename", &m_strFileName);
  } else if (StartsWithNoCase(p, pEnd, kTypeField)) {
    if (m_bTypeName || m_bContainer) return;
    const std::string strValue = strHeader.substr(sizeof(kTypeField) - 1);
    const std::string strType = FirstWord(strValue);
    m_bContainer = strType.compare(0, 10, "multipart/") == 0 || strType.compare(0, 8, "message/") == 0;
    m_bTypeName = NamedParameter(strValue, "name", &m_strTypeName);
  } else if (StartsWithNoCase(p, pEnd, kEncodingField)) {
    m_bBase64 = FirstWord(strHeader.substr(sizeof(kEncodingField) - 1)) == "base64";
  }
}

bool CMimePartHeaders::IsFile() const {
  if (m_bContainer || (m_bDisposition && !m_bFileDisposition)) return false;
  return m_bFileName || m_bTypeName || m_bAttachment;
}

bool IsPartHeaderName(const char* p, const char* pEnd) {
  return StartsWithNoCase(p, pEnd, kDispositionField) || StartsWithNoCase(p, pEnd, kTypeField) ||
         StartsWithNoCase(p, pEnd, kEncodingField);
}

bool HasBase64FilePart(const char* p, const char* pEnd) {
  // Block by block, a block ending at an empty line; a header goes on over the lines
  // that begin with a blank.
  CMimePartHeaders headers;
  std::string strHeader;
  bool bInHeader = false;
  auto endHeader = [&] {
    if (bInHeader) headers.Add(strHeader);
    bInHeader = false;
    strHeader.clear();
  };
  while (p < pEnd) {
    const char* pLineEnd = p;
    while (pLineEnd < pEnd && *pLineEnd != '\r' && *pLineEnd != '\n') ++pLineEnd;
    if (pLineEnd == p) {
      endHeader();
      if (headers.IsBase64() && headers.IsFile() && headers.HasName()) return true;
      headers = CMimePartHeaders();
    } else if (IsBlank(*p)) {
      // Long values are cut short: a name does not run to kilobytes.
      if (bInHeader && strHeader.size() < 4096) strHeader.append(p, pLineEnd);
    } else {
      endHeader();
      bInHeader = IsPartHeaderName(p, pLineEnd);
      if (bInHeader) strHeader.assign(p, pLineEnd - p < 4096 ? pLineEnd : p + 4096);
    }
    // One line end: CR LF, LF or CR.
    p = pLineEnd;
    if (p < pEnd && *p == '\r') {
      ++p;
      if (p < pEnd && *p == '\n') ++p;
    } else if (p < pEnd) {
      ++p;
    }
  }
  return false;
}

}  // namespace textfmt
