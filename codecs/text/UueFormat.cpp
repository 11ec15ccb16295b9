#include "UueFormat.h"

#include <array>
#include <string>
#include <vector>

#include "win/text.h"

namespace textfmt {

namespace {

const char kBeginKeyword[] = "begin";
const char kEndKeyword[] = "end";
const char kXxeAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

const std::array<signed char, 256> kXxeValues = [] {
  std::array<signed char, 256> values;
  values.fill(-1);
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kXxeAlphabet[i])] = static_cast<signed char>(i);
  return values;
}();

const std::array<signed char, 256> kUueValues = [] {
  std::array<signed char, 256> values;
  values.fill(-1);
  for (int c = 0x20; c <= 0x5F; ++c) values[c] = static_cast<signed char>(c - 0x20);
  values['`'] = 0;  // written for the blank, which mail may strip
  return values;
}();

const uint16_t* UuePairs() {
  static const std::vector<uint16_t> pairs = text::PairValues(kUueValues.data());
  return pairs.data();
}

const uint16_t* XxePairs() {
  static const std::vector<uint16_t> pairs = text::PairValues(kXxeValues.data());
  return pairs.data();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The "end" line, trailing blanks allowed.
bool IsEndLine(const char* p, const char* pLineEnd) {
  if (pLineEnd - p < 3 || p[0] != 'e' || p[1] != 'n' || p[2] != 'd') return false;
  for (p += 3; p < pLineEnd; ++p)
    if (!IsBlank(*p)) return false;
  return true;
}

}  // namespace

CUueFormat::CUueFormat(Alphabet alphabet)
    : m_pValues(alphabet == kUue ? kUueValues.data() : kXxeValues.data()),
      m_pPairs(alphabet == kUue ? UuePairs() : XxePairs()) {}

int CUueFormat::Value(unsigned char c) const { return m_pValues[c]; }

void CUueFormat::OnRewind() {
  m_pEndsFrom = m_pBase;
  m_nEndsOwned = 0;
}

const char* CUueFormat::FindBegin(const char* pFrom) {
  return m_beginCache.Get(pFrom, [this](const char* p) { return FindAhead(p, kBeginKeyword); });
}

const char* CUueFormat::FindEnd(const char* pFrom) {
  return m_endCache.Get(pFrom, [this](const char* p) { return FindAhead(p, kEndKeyword); });
}

FindResult CUueFormat::FindNext() {
  m_strName.clear();
  for (const char* p = FindBegin(m_pCursor); p; p = FindBegin(p + 1)) {
    // Only a header line counts, not "begin" inside other words or lines of prose.
    if (!text::IsLineStart(m_pBase, p)) continue;
    const char* pLineEnd = text::LineEnd(p, m_pEnd);
    std::string strRaw;
    if (!text::ParseBeginLine(p + sizeof(kBeginKeyword) - 1, pLineEnd, strRaw)) continue;
    if (PassesUnfoundFile(p)) return kHeaderDamaged;
    m_strName = bfwin::NameFromArchive(strRaw, false);
    m_pCursor = text::SkipLineEnd(pLineEnd, m_pEnd);
    m_pEndsFrom = m_pCursor;
    m_nEndsOwned = 1;
    return kFound;
  }
  if (m_pEndsFrom < m_pEnd && PassesUnfoundFile(m_pEnd)) return kHeaderDamaged;
  return kNoMore;
}

bool CUueFormat::PassesUnfoundFile(const char* pHeader) {
  const bool bUnfound = EndsIn(m_pEndsFrom, pHeader) > m_nEndsOwned;
  m_pEndsFrom = pHeader;
  m_nEndsOwned = 0;
  return bUnfound;
}

int CUueFormat::EndsIn(const char* pFrom, const char* pTo) {
  int nEnds = 0;
  if (pFrom >= pTo) return 0;
  // The search the headers' own goes (through copies, where a counting walk reads those).
  for (const char* p = FindEnd(pFrom); p && p < pTo; p = FindEnd(p + 1)) {
    if (!text::IsLineStart(m_pBase, p) || !IsEndLine(p, text::LineEnd(p, m_pEnd))) continue;
    // The line before: one character of count 0, as every writer ends the data.
    const char* q = p;
    if (q > m_pBase && q[-1] == '\n') --q;
    if (q > m_pBase && q[-1] == '\r') --q;
    if (q - m_pBase >= 1 && Value(static_cast<unsigned char>(q[-1])) == 0 && text::IsLineStart(m_pBase, q - 1) &&
        q < p)
      ++nEnds;
  }
  return nEnds;
}

bool CUueFormat::ReadByteCountLine(const char* p, uint64_t* pnCount) const {
  const char* pLineEnd = text::LineEnd(p, m_pEnd);
  if (!IsEndLine(p, pLineEnd)) return false;
  p = text::SkipLineEnd(pLineEnd, m_pEnd);
  pLineEnd = text::LineEnd(p, m_pEnd);
  uint64_t nCount = 0;
  const char* q = p;
  for (; q < pLineEnd && *q >= '0' && *q <= '9' && nCount < (1ull << 40); ++q)
    nCount = nCount * 10 + static_cast<uint64_t>(*q - '0');
  static const char kBytes[] = " bytes";
  if (q == p || pLineEnd - q < static_cast<ptrdiff_t>(sizeof(kBytes) - 1) ||
      std::string(q, sizeof(kBytes) - 1) != kBytes)
    return false;
  for (q += sizeof(kBytes) - 1; q < pLineEnd; ++q)
    if (!IsBlank(*q)) return false;
  *pnCount = nCount;
  return true;
}

CUueFormat::LineResult CUueFormat::DecodeWholeLine(text::COutBuffer& out, const char*& p, const char* pEnd) {
  const int nLength = Value(static_cast<unsigned char>(*p));
  if (nLength <= 0) return kLineOther;
  // A line of the usual form holds its count in whole groups of four, then ends.
  const char* pGroupsEnd = p + 1 + (nLength + 2) / 3 * 4;
  if (pGroupsEnd >= pEnd || (*pGroupsEnd != '\n' && *pGroupsEnd != '\r')) return kLineOther;
  unsigned char* pOut = out.Reserve(static_cast<size_t>(nLength) + 2);
  if (!pOut) {
    p = text::SkipLineEnd(pGroupsEnd, pEnd);
    return kLineStopped;
  }
  const unsigned char* g = reinterpret_cast<const unsigned char*>(p + 1);
  const uint16_t* const pairs = m_pPairs;
  for (int i = 0; i < nLength; i += 3, g += 4) {
    const unsigned high = pairs[g[0] | g[1] << 8], low = pairs[g[2] | g[3] << 8];
    if ((high | low) & text::kBadPair) return kLineOther;  // a line end or stray character: the careful walk decides
    const unsigned v = high << 12 | low;
    pOut[i] = static_cast<unsigned char>(v >> 16);
    pOut[i + 1] = static_cast<unsigned char>(v >> 8);
    pOut[i + 2] = static_cast<unsigned char>(v);
  }
  out.Commit(static_cast<size_t>(nLength));
  p = text::SkipLineEnd(pGroupsEnd, pEnd);
  return kLineDone;
}

CUueFormat::LineResult CUueFormat::DecodeUsualLines(text::COutBuffer& out, const char*& p) {
  // The longest line: a count, 84 characters for 63 bytes and CR LF.
  const ptrdiff_t kLongestLine = 1 + 84 + 2;
  // How far the walk goes between telling the watcher.
  const ptrdiff_t kStretch = 256 << 10;
  for (;;) {
    const char* pAheadEnd;
    bool bLast;
    const char* q = ReadAhead(p, kLongestLine, &pAheadEnd, &bLast);
    const char* const pStart = q;
    // A line that may run on past what was read ahead is left to the next stretch.
    const char* pLimit = bLast ? pAheadEnd : pAheadEnd - kLongestLine;
    if (pLimit - q > kStretch) pLimit = q + kStretch;
    LineResult line = kLineOther;
    while (q < pLimit && (line = DecodeWholeLine(out, q, pAheadEnd)) == kLineDone) {
    }
    p = InView(q);
    if (line != kLineDone || q == pStart || (bLast && q == pAheadEnd)) return line;
    Passed(p);
    m_pCursor = p;
  }
}

DataEnd CUueFormat::WalkLines(text::COutBuffer* pOut, uint64_t* pSize, const char** ppEnd) {
  const char* p = m_pCursor;
  DataEnd result = kDataTruncated;
  while (p < m_pEnd) {
    Passed(p);
    if (pOut) {
      const char* const pFrom = p;
      const LineResult line = DecodeUsualLines(*pOut, p);
      if (p != pFrom) m_pCursor = p;
      if (line == kLineStopped) return kDataStopped;
      if (p >= m_pEnd) continue;
    }
    const char* pLineEnd = text::LineEnd(p, m_pEnd);
    const char* pNext = text::SkipLineEnd(pLineEnd, m_pEnd);
    if (pLineEnd == p) {  // an empty line, as mail leaves a stripped blank line
      p = pNext;
      continue;
    }
    if (IsEndLine(p, pLineEnd)) {
      result = kDataComplete;
      break;
    }
    const int nLength = Value(static_cast<unsigned char>(*p));
    if (nLength == 0) {
      p = pNext;
      result = kDataComplete;
      break;
    }
    if (nLength > 0) {
      if (pSize) *pSize += static_cast<uint64_t>(nLength);
      if (pOut) {
        // Each line carries exactly its count; characters missing at its end (blanks
        // that mail stripped) count as 0, characters beyond it are not data.
        const char* q = p + 1;
        uint32_t nBits = 0;
        int nBitCount = 0;
        int nLeft = nLength;
        while (nLeft > 0) {
          // Whole groups of four characters, the bulk of every line, give their
          // three bytes at once; anything else goes one character at a time below.
          while (nBitCount == 0 && nLeft >= 3 && pLineEnd - q >= 4) {
            const unsigned char* g = reinterpret_cast<const unsigned char*>(q);
            const int a = Value(g[0]), b = Value(g[1]), c = Value(g[2]), d = Value(g[3]);
            if ((a | b | c | d) < 0) break;
            const uint32_t v = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 |
                               static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(d);
            if (!pOut->Put(static_cast<unsigned char>(v >> 16)) || !pOut->Put(static_cast<unsigned char>(v >> 8)) ||
                !pOut->Put(static_cast<unsigned char>(v))) {
              m_pCursor = pNext;
              return kDataStopped;
            }
            q += 4;
            nLeft -= 3;
          }
          if (nLeft == 0) break;
          int nValue = 0;
          while (q < pLineEnd && (nValue = Value(static_cast<unsigned char>(*q++))) < 0) {
          }
          if (nValue < 0) nValue = 0;
          nBits = (nBits << 6) | static_cast<uint32_t>(nValue);
          nBitCount += 6;
          if (nBitCount >= 8) {
            nBitCount -= 8;
            --nLeft;
            if (!pOut->Put(static_cast<unsigned char>(nBits >> nBitCount))) {
              m_pCursor = pNext;
              return kDataStopped;
            }
          }
        }
      }
    }
    p = pNext;
    if (pOut) m_pCursor = p;
  }
  if (ppEnd) *ppEnd = p;
  return result;
}

namespace {

// Counts what goes through to the sink.
class CCountingSink : public CByteSink {
public:
  explicit CCountingSink(CByteSink& sink) : m_sink(sink) {}
  size_t Write(const void* p, size_t n) override {
    const size_t nWritten = m_sink.Write(p, n);
    m_nBytes += nWritten;
    return nWritten;
  }
  uint64_t m_nBytes = 0;

private:
  CByteSink& m_sink;
};

}  // namespace

DataEnd CUueFormat::Decode(CByteSink& sink) {
  CCountingSink counted(sink);
  text::COutBuffer out(counted);
  const char* pEnd = m_pCursor;
  const DataEnd result = WalkLines(&out, nullptr, &pEnd);
  m_pCursor = pEnd;
  if (result == kDataStopped || !out.Flush()) return kDataStopped;
  // The count of bytes that some writers put behind "end" is the one check the form has.
  uint64_t nCount = 0;
  if (result == kDataComplete && ReadByteCountLine(pEnd, &nCount) && nCount != counted.m_nBytes) return kDataCrcError;
  return result;
}

uint64_t CUueFormat::DecodedSize() {
  uint64_t nSize = 0;
  WalkLines(nullptr, &nSize, nullptr);
  return nSize;
}

uint64_t CUueFormat::DataSpan() {
  const char* pEnd = m_pCursor;
  WalkLines(nullptr, nullptr, &pEnd);
  return static_cast<uint64_t>(pEnd - m_pCursor);
}

}  // namespace textfmt
