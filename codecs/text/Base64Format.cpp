#include "Base64Format.h"

#include <algorithm>

#include "win/text.h"

namespace textfmt {

namespace {

const char kBeginKeyword[] = "begin-base64";
const size_t kBeginKeywordLength = sizeof(kBeginKeyword) - 1;
const char kDisposition[] = "Content-Disposition:";
const char kType[] = "Content-Type:";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEndChar(char c) { return c == '\r' || c == '\n'; }

// The first empty line at or after p: pBlockEnd gets the line end that closes the
// header block, the result is where the data starts. NULL when there is none.
const char* FindEmptyLine(const char* p, const char* pEnd, const char*& pBlockEnd) {
  for (;;) {
    p = text::LineEnd(p, pEnd);
    if (p >= pEnd) return nullptr;
    const char* pNext = text::SkipLineEnd(p, pEnd);
    if (pNext < pEnd && IsLineEndChar(*pNext)) {
      pBlockEnd = p;
      return text::SkipLineEnd(pNext, pEnd);
    }
    p = pNext;
  }
}

// The end of the header that goes on at p: its last line end, where the next line
// does not begin with a blank (which would fold the header onto it).
const char* HeaderEnd(const char* p, const char* pBlockEnd) {
  for (;;) {
    p = text::LineEnd(p, pBlockEnd);
    if (p >= pBlockEnd) return pBlockEnd;
    const char* pNext = text::SkipLineEnd(p, pBlockEnd);
    if (pNext >= pBlockEnd || !IsBlank(*pNext)) return p;
    p = pNext;
  }
}

// A header value folded over several lines, joined again: the line breaks go, the
// blanks that began the next lines stay.
std::string Unfold(const char* p, const char* pEnd) {
  std::string value;
  for (; p < pEnd; ++p)
    if (!IsLineEndChar(*p)) value += *p;
  return value;
}

std::string Utf8FromRaw(const std::string& strRaw) { return bfwin::NameFromArchive(strRaw, false); }

const char kEndLine[] = "====";

// Whether a line of exactly four '=' starts at p.
bool IsEndLine(const char* pBase, const char* p, const char* pEnd) {
  return text::IsLineStart(pBase, p) && text::LineEnd(p, pEnd) - p == sizeof(kEndLine) - 1;
}

}  // namespace

namespace {

// The value of every byte in the RFC 2045 alphabet, -1 outside it.
struct Base64Values {
  signed char values[256];
  Base64Values() {
    for (int c = 0; c < 256; ++c) values[c] = -1;
    const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
};
const Base64Values kBase64Values;

}  // namespace

int Base64Value(unsigned char c) { return kBase64Values.values[c]; }

namespace {

const uint16_t* Base64Pairs() {
  static const std::vector<uint16_t> pairs = text::PairValues(kBase64Values.values);
  return pairs.data();
}

}  // namespace

CBase64Format::CBase64Format() {
  SetLookAhead({{kBeginKeyword, false}, {kDisposition, true}, {kType, true}, {kEndLine, false}});
}

void CBase64Format::OnRewind() {
  m_pEndsFrom = m_pBase;
  m_nPartKind = kNone;
  m_bBoundaryExpected = false;
  m_bMultipartSeen = false;
  m_pBoundaryScanned = m_pBase;
}

const char* CBase64Format::FindBeginSection(const char* pFrom) {
  Header header;
  for (const char* p = FindAhead(pFrom, kBeginKeyword); p; p = FindAhead(p + 1, kBeginKeyword)) {
    if (text::IsLineStart(m_pBase, p) && ReadBeginSection(p, header)) return p;
  }
  return nullptr;
}

const char* CBase64Format::FindMimePart(const char* pFrom) {
  // A part is known by the first Content-Disposition or Content-Type header of its
  // block, whichever comes first; the block is read whole from there, and one that
  // is no file part is passed over whole.
  Header header;
  const char* pDisposition = FindAhead(pFrom, kDisposition, true);
  const char* pType = FindAhead(pFrom, kType, true);
  for (;;) {
    const char* p = !pDisposition ? pType : !pType ? pDisposition : std::min(pDisposition, pType);
    if (!p) return nullptr;
    const char* pNext = p + 1;
    if (text::IsLineStart(m_pBase, p)) {
      const char* pBlockEnd = nullptr;
      if (ReadMimePart(p, header, &pBlockEnd)) return p;
      // Without an empty line behind it, no later header has one either.
      if (!pBlockEnd) return nullptr;
      pNext = pBlockEnd;
    }
    if (pDisposition && pDisposition < pNext) pDisposition = FindAhead(pNext, kDisposition, true);
    if (pType && pType < pNext) pType = FindAhead(pNext, kType, true);
  }
}

const char* CBase64Format::FindEndMark(const char* pFrom) {
  return m_endCache.Get(pFrom, [this](const char* p) { return FindAhead(p, kEndLine); });
}

bool CBase64Format::ReadBeginSection(const char* p, Header& header) const {
  const char* pLineEnd = text::LineEnd(p, m_pEnd);
  std::string strRaw;
  if (!text::ParseBeginLine(p + kBeginKeywordLength, pLineEnd, strRaw)) return false;
  header.pStart = p;
  header.pData = text::SkipLineEnd(pLineEnd, m_pEnd);
  header.strName = Utf8FromRaw(strRaw);
  return true;
}

bool CBase64Format::ReadMimePart(const char* p, Header& header, const char** ppBlockEnd) const {
  const char* pBlockEnd = nullptr;
  const char* pData = FindEmptyLine(p, m_pEnd, pBlockEnd);
  if (!pData) return false;
  if (ppBlockEnd) *ppBlockEnd = pData;
  CMimePartHeaders headers;
  for (const char* q = p; q < pBlockEnd;) {
    const char* pHeaderEnd = HeaderEnd(q, pBlockEnd);
    if (IsPartHeaderName(q, pHeaderEnd)) headers.Add(Unfold(q, pHeaderEnd));
    if (pHeaderEnd >= pBlockEnd) break;
    q = text::SkipLineEnd(pHeaderEnd, pBlockEnd);
  }
  if (!headers.IsFile()) return false;
  header.pStart = p;
  header.pData = pData;
  header.strName = headers.Name();
  return true;
}

bool CBase64Format::MultipartBefore(const char* p) {
  if (!m_bMultipartSeen && p > m_pBoundaryScanned && text::FindNoCase(m_pBoundaryScanned, p, "boundary="))
    m_bMultipartSeen = true;
  if (p > m_pBoundaryScanned) m_pBoundaryScanned = p;
  return m_bMultipartSeen;
}

FindResult CBase64Format::FindNext() {
  m_nPartKind = kNone;
  m_strName.clear();
  const char* pBegin = m_beginCache.Get(m_pCursor, [this](const char* p) { return FindBeginSection(p); });
  const char* pMime = m_mimeCache.Get(m_pCursor, [this](const char* p) { return FindMimePart(p); });
  if (!pBegin && !pMime) return m_pEndsFrom < m_pEnd && PassesUnfoundSection(m_pEnd) ? kHeaderDamaged : kNoMore;
  // Whichever header comes first in the text is the next part.
  const bool bBegin = pBegin && (!pMime || pBegin < pMime);
  if (PassesUnfoundSection(bBegin ? pBegin : pMime)) return kHeaderDamaged;
  Header header;
  if (bBegin) {
    ReadBeginSection(pBegin, header);
    m_nPartKind = kBeginBase64;
    m_bBoundaryExpected = false;
  } else {
    ReadMimePart(pMime, header);
    m_nPartKind = kMimePart;
    m_bBoundaryExpected = MultipartBefore(pMime);
  }
  m_nKindsFound |= m_nPartKind == kBeginBase64 ? 1u : 2u;
  m_strName = header.strName;
  m_pCursor = header.pData;
  // A section owns the first end line behind its data, however short the data.
  m_pEndsFrom = m_pCursor;
  if (m_nPartKind == kBeginBase64) {
    const char* p = FindEndMark(m_pCursor);
    while (p && !IsEndLine(m_pBase, p, m_pEnd)) p = FindEndMark(p + 1);
    m_pEndsFrom = p ? p + sizeof(kEndLine) - 1 : m_pEnd;
  }
  return kFound;
}

bool CBase64Format::PassesUnfoundSection(const char* pHeader) {
  const bool bUnfound = HasEndIn(m_pEndsFrom, pHeader);
  m_pEndsFrom = pHeader;
  return bUnfound;
}

namespace {

// The length of the line [p, pLineEnd) when it reads as a line of Base64 data: groups
// of four alphabet characters, the last group perhaps padded; else 0.
ptrdiff_t DataLineLength(const char* p, const char* pLineEnd, bool* pbMarked) {
  const ptrdiff_t nLength = pLineEnd - p;
  if (nLength == 0 || nLength % 4 != 0) return 0;
  const char* pPad = pLineEnd;
  while (pPad > p && pLineEnd - pPad < 2 && pPad[-1] == '=') --pPad;
  for (const char* q = p; q < pPad; ++q) {
    const unsigned char c = static_cast<unsigned char>(*q);
    if (Base64Value(c) < 0) return 0;
    if (Base64Value(c) >= 52) *pbMarked = true;  // a digit, '+' or '/'
  }
  if (pPad < pLineEnd) *pbMarked = true;
  return nLength;
}

// The start of the line before the one that starts at p (p is not the text's start).
const char* LineBefore(const char* pBase, const char* p, const char** ppLineEnd) {
  const char* q = p;
  if (q > pBase && q[-1] == '\n') --q;
  if (q > pBase && q[-1] == '\r') --q;
  *ppLineEnd = q;
  while (q > pBase && q[-1] != '\n' && q[-1] != '\r') --q;
  return q;
}

}  // namespace

bool CBase64Format::HasEndIn(const char* pFrom, const char* pTo) {
  if (pFrom >= pTo) return false;
  for (const char* p = FindEndMark(pFrom); p && p < pTo; p = FindEndMark(p + 1)) {
    if (p == m_pBase || !IsEndLine(m_pBase, p, m_pEnd)) continue;
    // Behind lines of data: one long line, or one that could not be a word of prose
    // underlined.
    const char* pLastEnd;
    const char* pLast = LineBefore(m_pBase, p, &pLastEnd);
    bool bMarked = false;
    const ptrdiff_t nLast = DataLineLength(pLast, pLastEnd, &bMarked);
    if (nLast == 0 || pLast < pFrom) continue;
    bool bLong = false;
    if (pLast > m_pBase && pLast > pFrom) {
      const char* pBeforeEnd;
      const char* pBefore = LineBefore(m_pBase, pLast, &pBeforeEnd);
      bool bPadded = false;
      const ptrdiff_t nBefore = pBefore >= pFrom ? DataLineLength(pBefore, pBeforeEnd, &bPadded) : 0;
      bLong = nBefore >= 40 && nBefore >= nLast && pBeforeEnd[-1] != '=';
    }
    if (bLong || (nLast >= 16 && bMarked)) return true;
  }
  return false;
}

DataEnd CBase64Format::Decode(CByteSink& sink) {
  text::COutBuffer out(sink);
  uint32_t nBits = 0;
  int nBitCount = 0;
  const signed char* const values = kBase64Values.values;
  const uint16_t* const pairs = Base64Pairs();
  // The input a fast stretch reads at most, its bytes fitting the output buffer.
  const ptrdiff_t kStretch = 64 << 10;
  while (m_pCursor < m_pEnd) {
    Passed(m_pCursor);
    // Whole groups of four alphabet characters, the bulk of every line, give their
    // three bytes at once, and the line ends between them are passed over as the
    // careful walk below would; anything else goes one character at a time there.
    while (nBitCount == 0 && m_pEnd - m_pCursor >= 4) {
      const unsigned char* s = reinterpret_cast<const unsigned char*>(m_pCursor);
      const unsigned char* const sEnd = s + std::min(m_pEnd - m_pCursor, kStretch);
      unsigned char* const pOut = out.Reserve(kStretch / 4 * 3);
      if (!pOut) return kDataStopped;
      unsigned char* o = pOut;
      bool bOther = false;
      while (sEnd - s >= 4) {
        const unsigned high = pairs[s[0] | s[1] << 8], low = pairs[s[2] | s[3] << 8];
        if (!((high | low) & text::kBadPair)) {
          const uint32_t v = high << 12 | low;
          o[0] = static_cast<unsigned char>(v >> 16);
          o[1] = static_cast<unsigned char>(v >> 8);
          o[2] = static_cast<unsigned char>(v);
          o += 3;
          s += 4;
        } else if (values[s[0]] < 0 && s[0] != '=' && s[0] != '-') {
          ++s;  // a line end or a stray character between groups
        } else {
          bOther = true;
          break;
        }
      }
      out.Commit(static_cast<size_t>(o - pOut));
      m_pCursor = reinterpret_cast<const char*>(s);
      if (bOther) break;
      Passed(m_pCursor);
    }
    if (m_pCursor >= m_pEnd) break;
    const unsigned char c = static_cast<unsigned char>(*m_pCursor++);
    // '=' is the padding or the "====" end line, '-' the MIME boundary.
    if (c == '=' || c == '-') return out.Flush() ? kDataComplete : kDataStopped;
    const int nValue = Base64Value(c);
    if (nValue < 0) continue;
    nBits = (nBits << 6) | static_cast<uint32_t>(nValue);
    nBitCount += 6;
    if (nBitCount >= 8) {
      nBitCount -= 8;
      if (!out.Put(static_cast<unsigned char>(nBits >> nBitCount))) return kDataStopped;
    }
  }
  if (!out.Flush()) return kDataStopped;
  // A section needs its end line and a part of a multipart message its boundary; a
  // single-part message ends with the text, but never inside a group of four.
  if (m_nPartKind == kBeginBase64 || m_bBoundaryExpected || nBitCount != 0) return kDataTruncated;
  return kDataComplete;
}

uint64_t CBase64Format::DecodedSize() {
  uint64_t nCharacters = 0;
  for (const char* p = m_pCursor; p < m_pEnd && *p != '=' && *p != '-'; ++p) {
    if (Base64Value(static_cast<unsigned char>(*p)) >= 0) ++nCharacters;
    Passed(p);
  }
  return nCharacters * 6 / 8;
}

uint64_t CBase64Format::DataSpan() {
  // In steps, so that the watcher hears how far the walk has come.
  const ptrdiff_t kStep = 1 << 20;
  const char* p = m_pCursor;
  for (;;) {
    const char* pStepEnd = m_pEnd - p > kStep ? p + kStep : m_pEnd;
    p = text::FindEither(p, pStepEnd, '=', '-');
    if (p < pStepEnd || p == m_pEnd) break;
    Passed(p);
  }
  return static_cast<uint64_t>(p - m_pCursor) + (p < m_pEnd ? 1 : 0);
}

std::string CBase64Format::KindsFound() const {
  std::string strKinds;
  if (m_nKindsFound & 1) strKinds = "begin-base64";
  if (m_nKindsFound & 2) strKinds += strKinds.empty() ? "mime" : "/mime";
  return strKinds;
}

}  // namespace textfmt
