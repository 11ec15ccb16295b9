#include "TextFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace textfmt {
namespace text {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* Find(const char* pFrom, const char* pEnd, const char* pszPattern) {
  const size_t nPattern = strlen(pszPattern);
  if (pFrom >= pEnd || static_cast<size_t>(pEnd - pFrom) < nPattern) return nullptr;
  // One character of the pattern is looked for alone, since memchr runs far
  // faster than memmem: a punctuation mark where the pattern has one (Base64
  // lines never hold '-'), else its first letter (UUE lines never hold a
  // lower-case one).
  size_t nAnchor = 0;
  for (size_t i = 0; i < nPattern; ++i)
    if (ispunct(static_cast<unsigned char>(pszPattern[i]))) {
      nAnchor = i;
      break;
    }
  const char anchor = pszPattern[nAnchor];
  const char* const pLast = pEnd - nPattern;
  for (const char* p = pFrom + nAnchor; p <= pLast + nAnchor; ++p) {
    p = static_cast<const char*>(memchr(p, anchor, pLast + nAnchor - p + 1));
    if (!p) return nullptr;
    if (memcmp(p - nAnchor, pszPattern, nPattern) == 0) return p - nAnchor;
  }
  return nullptr;
}

const char* FindNoCase(const char* pFrom, const char* pEnd, const char* pszPattern) {
  const size_t nPattern = strlen(pszPattern);
  // A character of the pattern that has no case ('-', '=', ...) is looked for
  // alone: it is rare in encoded data, which is mostly letters, so the search runs
  // over long stretches at once.
  size_t nAnchor = 0;
  while (nAnchor < nPattern && Lower(pszPattern[nAnchor]) >= 'a' && Lower(pszPattern[nAnchor]) <= 'z') ++nAnchor;
  if (nAnchor < nPattern) {
    if (pEnd - pFrom < static_cast<ptrdiff_t>(nPattern)) return nullptr;
    const char anchor = pszPattern[nAnchor];
    for (const char* q = pFrom + nAnchor; pEnd - q > 0; ++q) {
      q = static_cast<const char*>(memchr(q, anchor, pEnd - q));
      if (!q) return nullptr;
      const char* p = q - nAnchor;
      if (static_cast<size_t>(pEnd - p) < nPattern) return nullptr;
      size_t i = 0;
      while (i < nPattern && Lower(p[i]) == Lower(pszPattern[i])) ++i;
      if (i == nPattern) return p;
    }
    return nullptr;
  }
  const char first = Lower(pszPattern[0]);
  const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  for (const char* p = pFrom; p < pEnd && static_cast<size_t>(pEnd - p) >= nPattern; ++p) {
    // Jump to the next place where the first character can match.
    const char* pLower = static_cast<const char*>(memchr(p, first, pEnd - p));
    const char* pUpper = first == firstUpper ? pLower : static_cast<const char*>(memchr(p, firstUpper, pEnd - p));
    if (!pLower && !pUpper) return nullptr;
    p = !pLower ? pUpper : !pUpper ? pLower : (pLower < pUpper ? pLower : pUpper);
    if (static_cast<size_t>(pEnd - p) < nPattern) return nullptr;
    size_t i = 1;
    while (i < nPattern && Lower(p[i]) == Lower(pszPattern[i])) ++i;
    if (i == nPattern) return p;
  }
  return nullptr;
}

}  // namespace text

const char* CTextFormat::FindInCopies(const char** ppFrom, const char* pszPattern, bool bNoCase) {
  const size_t nPattern = strlen(pszPattern);
  const char* pFrom = *ppFrom;
  for (;;) {
    const char* pCopyEnd;
    bool bLast;
    const char* pCopy = ReadAhead(pFrom, nPattern, &pCopyEnd, &bLast);
    if (!m_bAheadIsCopy) break;
    const char* p =
        bNoCase ? text::FindNoCase(pCopy, pCopyEnd, pszPattern) : text::Find(pCopy, pCopyEnd, pszPattern);
    if (p) return InView(p);
    if (bLast) {
      *ppFrom = m_pEnd;
      return nullptr;
    }
    // The next copy starts where a pattern cut by this one's end would.
    pFrom = InView(pCopyEnd - (nPattern - 1));
    Passed(pFrom);
  }
  *ppFrom = pFrom;
  return nullptr;
}

void CTextFormat::SetLookAhead(const std::vector<LookAheadPattern>& patterns) {
  m_lookAhead.clear();
  for (const LookAheadPattern& pattern : patterns) m_lookAhead.push_back({pattern, strlen(pattern.pszPattern), {}, nullptr});
  ForgetLookAhead();
}

void CTextFormat::ForgetLookAhead() {
  for (LookAhead& ahead : m_lookAhead) {
    ahead.hits.clear();
    ahead.pCappedTo = nullptr;
  }
  m_pJointFrom = m_pJointTo = nullptr;
}

void CTextFormat::ScanJointly() {
  size_t nLongest = 1;
  for (const LookAhead& ahead : m_lookAhead) nLongest = std::max(nLongest, ahead.nLength);
  const char* pFrom = m_pJointTo;
  // The stretch read, [pRead, pReadEnd), and the view's place of pRead; hits must
  // start before pTo, where the next stretch takes over.
  const char* pRead = pFrom;
  const char* pReadEnd = m_pEnd;
  const char* pTo = m_pEnd;
  bool bLast = true;
  if (m_bSearchByCopy && m_pWatcher) pRead = ReadAhead(pFrom, nLongest, &pReadEnd, &bLast);
  if (m_bSearchByCopy && m_pWatcher && m_bAheadIsCopy) {
    pTo = bLast ? m_pEnd : InView(pReadEnd - (nLongest - 1));
  } else {
    pRead = pFrom;
    pReadEnd = m_pEnd - pFrom > kPassStep + static_cast<ptrdiff_t>(nLongest) ? pFrom + kPassStep + nLongest - 1 : m_pEnd;
    pTo = pReadEnd == m_pEnd ? m_pEnd : pReadEnd - (nLongest - 1);
  }
  const ptrdiff_t nShift = pFrom - pRead;  // from the stretch read to the view
  for (LookAhead& ahead : m_lookAhead) {
    if (ahead.pCappedTo) continue;
    for (const char* p = pRead; p < pReadEnd; ++p) {
      p = ahead.pattern.bNoCase ? text::FindNoCase(p, pReadEnd, ahead.pattern.pszPattern)
                                : text::Find(p, pReadEnd, ahead.pattern.pszPattern);
      if (!p || p + nShift >= pTo) break;
      if (ahead.hits.size() == kMaxHitsKept) {
        ahead.pCappedTo = p + nShift;
        break;
      }
      ahead.hits.push_back(p + nShift);
    }
  }
  m_pJointTo = pTo;
  Passed(pTo);
}

const char* CTextFormat::FindAhead(const char* pFrom, const char* pszPattern, bool bNoCase) {
  LookAhead* pAhead = nullptr;
  for (LookAhead& ahead : m_lookAhead)
    if (ahead.pattern.bNoCase == bNoCase && strcmp(ahead.pattern.pszPattern, pszPattern) == 0) pAhead = &ahead;
  if (!pAhead || pFrom >= m_pEnd) return FindAlone(pFrom, pszPattern, bNoCase);
  // A search behind what the pass knows, or past where it has come, starts it again
  // there.
  if (!m_pJointFrom || pFrom < m_pJointFrom || pFrom > m_pJointTo) {
    ForgetLookAhead();
    m_pJointFrom = m_pJointTo = pFrom;
  }
  for (;;) {
    const char* pKnownTo = pAhead->pCappedTo ? pAhead->pCappedTo : m_pJointTo;
    const auto hit = std::lower_bound(pAhead->hits.begin(), pAhead->hits.end(), pFrom);
    if (hit != pAhead->hits.end()) return *hit;
    if (pAhead->pCappedTo) return FindAlone(std::max(pFrom, pKnownTo), pszPattern, bNoCase);
    if (pKnownTo >= m_pEnd) return nullptr;
    ScanJointly();
  }
}

const char* CTextFormat::FindAlone(const char* pFrom, const char* pszPattern, bool bNoCase) {
  if (m_bSearchByCopy && m_pWatcher && pFrom < m_pEnd) {
    if (const char* p = FindInCopies(&pFrom, pszPattern, bNoCase)) return p;
  }
  const ptrdiff_t nOverlap = static_cast<ptrdiff_t>(strlen(pszPattern)) - 1;
  while (pFrom < m_pEnd) {
    const char* pStepEnd = m_pEnd - pFrom > kPassStep + nOverlap ? pFrom + kPassStep + nOverlap : m_pEnd;
    const char* p = bNoCase ? text::FindNoCase(pFrom, pStepEnd, pszPattern) : text::Find(pFrom, pStepEnd, pszPattern);
    if (p || pStepEnd == m_pEnd) return p;
    pFrom = pStepEnd - nOverlap;
    Passed(pFrom);
  }
  return nullptr;
}

const char* CTextFormat::ReadAhead(const char* p, size_t nLead, const char** ppEnd, bool* pbLast) {
  const uint64_t nTotal = static_cast<uint64_t>(m_pEnd - m_pBase);
  const uint64_t nAt = static_cast<uint64_t>(p - m_pBase);
  const uint64_t nCopyEnd = m_nAheadAt + m_nAheadLength;
  const bool bHeld = nAt >= m_nAheadAt && nAt < nCopyEnd && (nCopyEnd - nAt >= nLead || nCopyEnd == nTotal);
  if (!bHeld && m_pWatcher && !m_bCopyFailed) {
    m_ahead.resize(kCopyPiece);
    const size_t nWant = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, nTotal - nAt));
    m_nAheadAt = nAt;
    m_nAheadLength = m_pWatcher->CopyOut(nAt, m_ahead.data(), nWant);
    if (m_nAheadLength != nWant) {  // the view is read instead from now on
      m_nAheadLength = 0;
      m_bCopyFailed = true;
    }
  }
  m_bAheadIsCopy = m_nAheadLength > 0 && nAt >= m_nAheadAt && nAt < m_nAheadAt + m_nAheadLength;
  if (!m_bAheadIsCopy) {
    *ppEnd = m_pEnd;
    *pbLast = true;
    return p;
  }
  *ppEnd = m_ahead.data() + m_nAheadLength;
  *pbLast = m_nAheadAt + m_nAheadLength == nTotal;
  return m_ahead.data() + (nAt - m_nAheadAt);
}

namespace text {

std::vector<uint16_t> PairValues(const signed char* values) {
  std::vector<uint16_t> pairs(65536);
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) {
      const int a = values[first], b = values[second];
      pairs[first | second << 8] = (a | b) < 0 ? kBadPair : static_cast<uint16_t>(a << 6 | b);
    }
  return pairs;
}

bool IsLineStart(const char* pBase, const char* p) { return p == pBase || p[-1] == '\n' || p[-1] == '\r'; }

const char* FindEither(const char* p, const char* pEnd, char a, char b) {
  // Eight characters at a time: the walks look for line ends and data ends over
  // every line of texts of hundreds of MiB, where a character at a time shows.
  const uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t aa = kOnes * static_cast<unsigned char>(a), bb = kOnes * static_cast<unsigned char>(b);
  for (; pEnd - p >= 8; p += 8) {
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    const uint64_t xa = v ^ aa, xb = v ^ bb;
    // Nonzero exactly when a byte of xa or xb is zero.
    if (((xa - kOnes) & ~xa & kHighs) | ((xb - kOnes) & ~xb & kHighs)) break;
  }
  while (p < pEnd && *p != a && *p != b) ++p;
  return p;
}

const char* SkipLineEnd(const char* p, const char* pEnd) {
  if (p < pEnd && *p == '\r') {
    ++p;
    if (p < pEnd && *p == '\n') ++p;
  } else if (p < pEnd && *p == '\n') {
    ++p;
  }
  return p;
}

bool ParseBeginLine(const char* p, const char* pLineEnd, std::string& strName) {
  // Encoders write the mode with as many digits as it has (a mode below 100 with two),
  // so the name is found behind the mode rather than at a fixed column.
  if (p >= pLineEnd || *p != ' ') return false;
  ++p;
  const char* pMode = p;
  while (p < pLineEnd && *p >= '0' && *p <= '7') ++p;
  if (p == pMode || p >= pLineEnd || *p != ' ') return false;
  ++p;
  const char* pNameEnd = pLineEnd;
  while (pNameEnd > p && IsBlank(pNameEnd[-1])) --pNameEnd;
  strName.assign(p, pNameEnd);
  return true;
}

}  // namespace text
}  // namespace textfmt
