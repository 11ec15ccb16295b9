/*
 * Parses the sparse maps of the three forms into SparseMap vectors, and checks a finished map
 * against the member's sizes. The parsers bound only the count of regions; order, overlap and
 * sizes are left to SparseMapHolds. CSparseTextMap keeps its part-read number and its place in the
 * map in members, so a number cut by a block's end joins the next block's digits.
 */
#include "TarSparse.h"

#include "TarHeader.h"

namespace tarfmt {

namespace {

constexpr size_t kSlotSize = 24;
constexpr size_t kFieldSize = 12;
// This is why ParseDecimal and Feed need no overflow check: 10^19 - 1 is below 2^64.
constexpr int kMaxDigits = 19;  // every 19-digit number fits 64 bits

}  // namespace

bool ParseDecimal(const std::string& strText, uint64_t* pValue) {
  if (strText.empty() || strText.size() > kMaxDigits) return false;
  uint64_t nValue = 0;
  for (char c : strText) {
    if (c < '0' || c > '9') return false;
    nValue = nValue * 10 + static_cast<uint64_t>(c - '0');
  }
  *pValue = nValue;
  return true;
}

bool SparseMapHolds(const SparseMap& map, uint64_t nRealSize, uint64_t nStoredSize) {
  if (nRealSize > kMaxSparseSize || map.size() > kMaxSparseRegions) return false;
  uint64_t nEnd = 0;     // where the region before ended
  uint64_t nStored = 0;
  for (const SparseRegion& region : map) {
    // The length is checked by subtraction so that offset plus length cannot wrap. With real size
    // 100 and regions (0,10) and (50,20), the ends are 10 then 70 and 30 bytes are stored; (0,10)
    // followed by (5,5) fails, because 5 lies before 10.
    if (region.nOffset < nEnd || region.nOffset > nRealSize || region.nLength > nRealSize - region.nOffset)
      return false;
    nEnd = region.nOffset + region.nLength;
    // Lengths are bounded by the real size, so the sum cannot wrap before this stops it.
    nStored += region.nLength;
    if (nStored > nStoredSize) return false;
  }
  return nStored == nStoredSize;
}

bool AddGnuSparseSlots(const char* pSlots, size_t nSlots, SparseMap* pMap) {
  for (size_t i = 0; i < nSlots; ++i) {
    const char* pSlot = pSlots + i * kSlotSize;
    if (pSlot[0] == '\0') break;
    SparseRegion region;
    if (!ParseNumber(pSlot, kFieldSize, &region.nOffset) ||
        !ParseNumber(pSlot + kFieldSize, kFieldSize, &region.nLength))
      return false;
    if (pMap->size() >= kMaxSparseRegions) return false;
    pMap->push_back(region);
  }
  return true;
}

bool ParseSparseMapList(const std::string& strList, SparseMap* pMap) {
  pMap->clear();
  size_t nPos = 0;
  bool bOffset = true;
  SparseRegion region = {0, 0};
  // Using <= lets the field after the last comma be read: "0,10,50,20" gives two regions and TRUE,
  // while "0,10,50" ends on an offset and gives FALSE. An empty string or a trailing comma gives
  // an empty field and FALSE; on FALSE the map keeps the regions read before.
  while (nPos <= strList.size()) {
    size_t nComma = strList.find(',', nPos);
    if (nComma == std::string::npos) nComma = strList.size();
    uint64_t nValue = 0;
    if (!ParseDecimal(strList.substr(nPos, nComma - nPos), &nValue)) return false;
    if (bOffset) {
      region.nOffset = nValue;
    } else {
      region.nLength = nValue;
      if (pMap->size() >= kMaxSparseRegions) return false;
      pMap->push_back(region);
    }
    bOffset = !bOffset;
    nPos = nComma + 1;
  }
  return bOffset;  // every offset has its length
}

CSparseTextMap::State CSparseTextMap::Feed(const unsigned char* pBlock, size_t nLength) {
  for (size_t i = 0; i < nLength; ++i) {
    const unsigned char c = pBlock[i];
    if (c >= '0' && c <= '9') {
      if (++m_nDigits > kMaxDigits) return kBad;
      m_nNumber = m_nNumber * 10 + (c - '0');
      continue;
    }
    // A newline with no digits before it, or any other byte, is damage; NUL padding is passed only
    // because kDone returns before it.
    if (c != '\n' || m_nDigits == 0) return kBad;
    const uint64_t nValue = m_nNumber;
    m_nNumber = 0;
    m_nDigits = 0;
    if (!m_bCounted) {
      if (nValue > kMaxSparseRegions) return kBad;
      m_nCount = nValue;
      m_bCounted = true;
    } else if (!m_bOffsetRead) {
      m_map.push_back({nValue, 0});
      m_bOffsetRead = true;
      continue;
    } else {
      m_map.back().nLength = nValue;
      m_bOffsetRead = false;
    }
    // A count of 0 is done at its own line; the continue above keeps kDone from coming between an
    // offset and its length.
    if (m_map.size() == m_nCount && !m_bOffsetRead) return kDone;
  }
  return kMore;
}

}  // namespace tarfmt
