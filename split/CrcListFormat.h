// The two text files of the CRC lists: a list of names, checksums and sizes
// (.crc) and the verdicts of a verification (.txt), and the reading of a list
// back. Plain code over byte strings, shared by the main program and the join
// program. The writers build the text in the caller's code page and measure
// the columns with the caller's length function, so that the columns line up
// in the code page the file is finally written in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace crclist {

// A text's length in the bytes of the file it goes into.
typedef size_t (*TextLength)(const std::string& strText);
inline size_t ByteLength(const std::string& strText) { return strText.size(); }

inline std::string Blanks(size_t n) { return std::string(n, ' '); }
inline std::string PadRight(const std::string& s, size_t nWidth, TextLength pfnLength) {
  const size_t n = pfnLength(s);
  return n >= nWidth ? s : s + Blanks(nWidth - n);
}

// "%04X" or "%08X".
inline std::string ChecksumText(uint32_t nValue, bool bCrc32) {
  char text[16];
  std::snprintf(text, sizeof text, bCrc32 ? "%08X" : "%04X", static_cast<unsigned>(nValue));
  return text;
}

// A listed checksum longer than four characters is a CRC-32.
inline bool IsCrc32Text(const std::string& strChecksum) { return strChecksum.size() > 4; }

inline std::string TotalLine(long long nFiles, const std::string& strSizeText) {
  char text[64];
  std::snprintf(text, sizeof text, "Total  %lld Files  ", nFiles);
  return text + strSizeText + " Bytes";
}

struct ListRow {
  std::string strName;
  std::string strChecksum;
  std::string strSize;  // with thousands separators
};

// The .crc text: header, dashes, one line per row (names left, sizes right),
// closing dashes and the total line, each ended by CR LF. nChecksumWidth is 4
// for a CRC-16 list and 8 for a CRC-32 list.
inline std::string FormatCrcList(const std::vector<ListRow>& rows, size_t nChecksumWidth,
                                 const std::string& strTotalLine, TextLength pfnLength = ByteLength) {
  size_t wn = 4, ws = 5;
  for (const ListRow& row : rows) {
    if (pfnLength(row.strName) > wn) wn = pfnLength(row.strName);
    if (pfnLength(row.strSize) > ws) ws = pfnLength(row.strSize);
  }
  const size_t wc = nChecksumWidth;
  std::string text = "Name" + Blanks(wn - 4) + "  " + (wc == 4 ? "CRC   Bytes" : "CRC       Bytes") + Blanks(ws - 5) + "\r\n";
  text += std::string(wn, '-') + "  " + std::string(wc, '-') + "  " + std::string(ws, '-') + "\r\n";
  for (const ListRow& row : rows) {
    const size_t nSize = pfnLength(row.strSize);
    text += PadRight(row.strName, wn, pfnLength) + "  " + row.strChecksum + "  " + Blanks(ws - nSize) + row.strSize +
            "\r\n";
  }
  text += std::string(wn + wc + ws + 4, '-') + "\r\n";
  return text + strTotalLine + "\r\n";
}

struct ResultRow {
  std::string strMark;  // "◎", "▲", "×"; empty for a summary row
  std::string strName;  // or the summary text
  std::string strListed;
  std::string strComputed;
  std::string strVerdict;
};

// The .txt text of a verification: the header, the marked rows and the summary
// rows, CR LF after each. bCrc32 picks the header (from the first row of the
// whole list, which the caller knows even when it writes a choice of rows).
inline std::string FormatCrcResult(const std::vector<ResultRow>& rows, bool bCrc32, TextLength pfnLength = ByteLength) {
  size_t wr = 10;
  for (const ResultRow& row : rows)
    if (!row.strMark.empty() && pfnLength(row.strName) > wr) wr = pfnLength(row.strName);
  std::string text = "   ファイル名" + Blanks(wr - 10) +
                     (bCrc32 ? "    <元>     <対象>   <評価>          " : "  <元> <対象> <評価>          ") + "\r\n";
  bool bFirstSummary = true;
  for (const ResultRow& row : rows) {
    if (row.strMark.empty()) {
      text += (bFirstSummary ? "  " : "") + row.strName + "\r\n";
      bFirstSummary = false;
    } else {
      text += row.strMark + " " + PadRight(row.strName, wr, pfnLength) + "  " + row.strListed + "  " + row.strComputed +
              "  " + row.strVerdict + "\r\n";
    }
  }
  return text;
}

// ---- Reading a list back ----

// A listed name (in UTF-8, where no trail byte can pass for a separator) that
// stays inside the list's folder: relative, no drive or
// stream colon, no control character, and no part that climbs out (a part of
// only dots and blanks, which Windows reads as "." or ".."). Only such names are
// opened, checked and offered for deletion.
inline bool IsNameInsideFolder(const std::string& strName) {
  if (strName.empty()) return false;
  size_t nPartStart = 0;
  for (size_t i = 0; i <= strName.size(); ++i) {
    const unsigned char c = i < strName.size() ? static_cast<unsigned char>(strName[i]) : '\\';
    if (c < 0x20 || c == 0x7F || c == ':') return false;
    if (c != '\\' && c != '/') continue;
    bool bOnlyDots = true;
    for (size_t j = nPartStart; j < i; ++j)
      if (strName[j] != '.' && strName[j] != ' ') bOnlyDots = false;
    if (bOnlyDots) return false;  // also an empty part: a leading or doubled separator
    nPartStart = i + 1;
  }
  return true;
}

// Bounds of what the reader takes: longer names, tokens or lines are passed over.
const size_t kMaxName = 1039;
const size_t kMaxToken = 259;
const size_t kMaxLine = 1023;

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The decimal value of a token with its commas removed, up to its first other
// character; FALSE when it does not fit in 64 bits.
inline bool ParseDecimal(const char* p, size_t n, uint64_t* pValue) {
  uint64_t nValue = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == ',') continue;
    if (!IsDigit(p[i])) break;
    const unsigned nDigit = p[i] - '0';
    if (nValue > (UINT64_MAX - nDigit) / 10) return false;
    nValue = nValue * 10 + nDigit;
  }
  *pValue = nValue;
  return true;
}

// The first 8 (CRC-32) or 4 (CRC-16) characters as hexadecimal; a character
// that is no digit, or a place past the token's end, counts as 0.
inline uint32_t ParseChecksum(const std::string& strToken, bool bCrc32) {
  const size_t nDigits = bCrc32 ? 8 : 4;
  uint32_t nValue = 0;
  for (size_t i = 0; i < nDigits; ++i) {
    const char c = i < strToken.size() ? strToken[i] : '0';
    const uint32_t nDigit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    nValue = nValue << 4 | nDigit;
  }
  return nValue;
}

struct ListEntry {
  std::string strName;      // as the list holds it
  std::string strChecksum;  // the listed checksum token
  bool bCrc32 = false;
  uint32_t nValue = 0;
  uint64_t nSize = 0;
};

struct ListContents {
  uint64_t nTotalBytes = 0;  // the two numbers of the total line (0 without numbers)
  uint64_t nFileCount = 0;
  std::vector<ListEntry> entries;
};

// The last two decimal numbers of the text, searched from its end.
inline void ReadTotals(const char* p, size_t n, ListContents* pList) {
  uint64_t numbers[2] = {0, 0};
  int nFound = 0;
  size_t nEnd = n;
  while (nEnd > 0 && nFound < 2) {
    while (nEnd > 0 && IsBlank(p[nEnd - 1])) --nEnd;
    size_t nStart = nEnd;
    while (nStart > 0 && !IsBlank(p[nStart - 1])) --nStart;
    if (nStart < nEnd && IsDigit(p[nEnd - 1])) {
      if (!ParseDecimal(p + nStart, nEnd - nStart, &numbers[nFound])) numbers[nFound] = 0;
      ++nFound;
    }
    nEnd = nStart;
  }
  pList->nTotalBytes = numbers[0];
  pList->nFileCount = nFound == 2 ? numbers[1] : 0;
}

// One line (without its end) as a data line: name, checksum, size. FALSE for
// anything else: no digit at the end, fewer than three tokens, a part beyond
// the reader's bounds, a size that does not fit in 64 bits.
inline bool ReadDataLine(const char* p, size_t n, ListEntry* pEntry) {
  if (n == 0 || n > kMaxLine || !IsDigit(p[n - 1])) return false;
  size_t nSizeStart = n;
  while (nSizeStart > 0 && !IsBlank(p[nSizeStart - 1])) --nSizeStart;
  size_t nCrcEnd = nSizeStart;
  while (nCrcEnd > 0 && IsBlank(p[nCrcEnd - 1])) --nCrcEnd;
  size_t nCrcStart = nCrcEnd;
  while (nCrcStart > 0 && !IsBlank(p[nCrcStart - 1])) --nCrcStart;
  size_t nNameEnd = nCrcStart;
  while (nNameEnd > 0 && IsBlank(p[nNameEnd - 1])) --nNameEnd;
  if (nNameEnd == 0 || nCrcStart == nCrcEnd) return false;
  if (nNameEnd > kMaxName || nCrcEnd - nCrcStart > kMaxToken || n - nSizeStart > kMaxToken) return false;
  ListEntry entry;
  if (!ParseDecimal(p + nSizeStart, n - nSizeStart, &entry.nSize)) return false;
  entry.strName.assign(p, nNameEnd);
  entry.strChecksum.assign(p + nCrcStart, nCrcEnd - nCrcStart);
  entry.bCrc32 = IsCrc32Text(entry.strChecksum);
  entry.nValue = ParseChecksum(entry.strChecksum, entry.bCrc32);
  *pEntry = entry;
  return true;
}

// A whole list: the totals and the data lines in order. A line ends at the
// first CR LF of the rest of the text, else its first LF, else its first CR;
// a last line without any line end is not examined.
inline ListContents ReadCrcList(const char* p, size_t n) {
  ListContents list;
  ReadTotals(p, n, &list);
  // The next CR LF, LF and CR at or after the position, found again only once
  // the position has passed them, so that a long list is read in one sweep.
  const size_t kNone = SIZE_MAX;
  size_t nextEnd[3] = {0, 0, 0};
  bool bSearched[3] = {false, false, false};
  auto findFrom = [&](int nKind, size_t nFrom) -> size_t {
    if (bSearched[nKind] && (nextEnd[nKind] == kNone || nextEnd[nKind] >= nFrom)) return nextEnd[nKind];
    bSearched[nKind] = true;
    size_t nFound = kNone;
    for (size_t i = nFrom; i < n; ++i) {
      if (nKind == 0 ? (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') : p[i] == (nKind == 1 ? '\n' : '\r')) {
        nFound = i;
        break;
      }
    }
    return nextEnd[nKind] = nFound;
  };
  size_t nPos = 0;
  while (nPos < n) {
    size_t nLineEnd = kNone, nEndLength = 0;
    for (int nKind = 0; nKind < 3 && nLineEnd == kNone; ++nKind) {
      nLineEnd = findFrom(nKind, nPos);
      nEndLength = nKind == 0 ? 2 : 1;
    }
    if (nLineEnd == kNone) break;
    ListEntry entry;
    if (ReadDataLine(p + nPos, nLineEnd - nPos, &entry)) list.entries.push_back(entry);
    nPos = nLineEnd + nEndLength;
  }
  return list;
}

}  // namespace crclist
