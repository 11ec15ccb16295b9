#include "TarWalk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "win/text.h"

namespace {

// A long name, or a value of a pax record the walk uses, larger than this is not a
// name: the archive is damaged.
constexpr uint64_t kMaxRecord = 1 << 20;
// A pax header is read record by record and only the values the walk uses are kept,
// so its size costs time alone: comments and extended attributes of many megabytes
// are read through. Beyond an archive's whole size it is no header.
constexpr uint64_t kMaxPaxHeader = 1ull << 30;
// No key the walk uses is longer; a longer one is passed over with its value.
constexpr size_t kMaxPaxKey = 64;
constexpr size_t kSkipPiece = 65536;

// Old GNU's sparse fields: four map slots in the header, 21 in each extension block,
// and after the slots the flag that another extension block follows.
constexpr size_t kGnuSparseSlots = 386;
constexpr size_t kGnuHeaderSlots = 4;
constexpr size_t kGnuExtended = 482;
constexpr size_t kGnuRealSize = 483;
constexpr size_t kGnuExtensionSlots = 21;
constexpr size_t kGnuExtensionExtended = 504;

// A header's text field, read where it lies.
std::string_view FieldText(const char* pField, size_t nLength) {
  const void* pNul = memchr(pField, 0, nLength);
  return std::string_view(pField, pNul ? static_cast<const char*>(pNul) - pField : nLength);
}

std::string UpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

TarEntry::Kind KindOf(char chType, uint32_t nMode) {
  switch (chType) {
    case '5':
    case 'D':
      return TarEntry::kFolder;
    case '2':
      return TarEntry::kSymbolicLink;
    case '1':
      return TarEntry::kHardLink;
    case '3':
    case '4':
    case '6':
    case 'M':
    case 'V':
      return TarEntry::kOther;
    default:
      // Regular, contiguous and old GNU sparse files, and types no reader knows, which
      // POSIX reads as files; old writers marked folders only by the mode.
      return (nMode & tarfmt::kModeFolder) ? TarEntry::kFolder : TarEntry::kFile;
  }
}

}  // namespace

CTarWalk::CTarWalk(ReadFunction read, SkipFunction skip)
    : m_read(std::move(read)), m_skip(std::move(skip)), m_nRegion(0), m_nSize(0), m_nPos(0), m_nDataLeft(0), m_nPadding(0), m_bCut(false),
      m_nPaxSize(0), m_bPaxSize(false), m_nSparseForm(kNotSparse), m_bSparseBad(false), m_nSparseSize(0),
      m_bSparseSize(false), m_nSparseMajor(0), m_nSparseMinor(0), m_bSparseVersion(false) {}

bool CTarWalk::ReadBlock(size_t* pRead) {
  size_t nDone = 0;
  while (nDone < tarfmt::kBlockSize) {
    const size_t n = m_read(m_block + nDone, tarfmt::kBlockSize - nDone);
    if (n == 0) break;
    nDone += n;
  }
  *pRead = nDone;
  return nDone == tarfmt::kBlockSize;
}

bool CTarWalk::Skip(uint64_t nBytes) {
  if (m_skip) return nBytes == 0 || m_skip(nBytes);
  unsigned char scratch[kSkipPiece];
  while (nBytes > 0) {
    const size_t nAsk = nBytes < kSkipPiece ? static_cast<size_t>(nBytes) : kSkipPiece;
    const size_t n = m_read(scratch, nAsk);
    if (n == 0) return false;
    nBytes -= n;
  }
  return true;
}

bool CTarWalk::ReadRecord(uint64_t nSize, std::string* pData) {
  if (nSize > kMaxRecord) return false;
  pData->assign(static_cast<size_t>(nSize), '\0');
  size_t nDone = 0;
  while (nDone < nSize) {
    const size_t n = m_read(reinterpret_cast<unsigned char*>(&(*pData)[nDone]), static_cast<size_t>(nSize) - nDone);
    if (n == 0) return false;
    nDone += n;
  }
  return Skip(tarfmt::PaddingAfter(nSize));
}

namespace {

// A pax header's bytes as its records ask for them: a byte at a time through a small
// buffer for lengths and keys, values kept whole or passed over in pieces.
class CPaxInput {
public:
  CPaxInput(const CTarWalk::ReadFunction& read, uint64_t nSize) : m_read(read), m_nLeft(nSize) {}

  // The next byte; -1 at the header's end or where the input is cut.
  int Byte() {
    if (m_nPos == m_nFill && !Fill()) return -1;
    return m_buffer[m_nPos++];
  }
  // nBytes into *pValue, or passed over with pValue NULL; false where the header or
  // the input ends first.
  bool Take(uint64_t nBytes, std::string* pValue) {
    if (pValue) pValue->clear();
    while (nBytes > 0) {
      if (m_nPos == m_nFill && !Fill()) return false;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(nBytes, m_nFill - m_nPos));
      if (pValue) pValue->append(reinterpret_cast<const char*>(m_buffer + m_nPos), n);
      m_nPos += n;
      nBytes -= n;
    }
    return true;
  }
  // Passes over what is left of the header; false where the input is cut.
  bool Finish() {
    m_nPos = m_nFill;
    while (m_nLeft > 0)
      if (!Fill()) return false;
    return !m_bCut;
  }
  bool IsCut() const { return m_bCut; }

private:
  bool Fill() {
    const size_t nAsk = static_cast<size_t>(std::min<uint64_t>(m_nLeft, sizeof(m_buffer)));
    const size_t n = nAsk ? m_read(m_buffer, nAsk) : 0;
    m_nPos = m_nFill = 0;
    if (n == 0) {
      m_bCut = nAsk > 0;
      if (m_bCut) m_nLeft = 0;
      return false;
    }
    m_nFill = n;
    m_nLeft -= n;
    return true;
  }

  const CTarWalk::ReadFunction& m_read;
  uint64_t m_nLeft;
  unsigned char m_buffer[kSkipPiece];
  size_t m_nPos = 0;
  size_t m_nFill = 0;
  bool m_bCut = false;
};

bool IsUsedPaxKey(const std::string& strKey) {
  return strKey == "path" || strKey == "linkpath" || strKey == "size" || strKey.compare(0, 11, "GNU.sparse.") == 0;
}

}  // namespace

bool CTarWalk::ReadPax(uint64_t nSize) {
  if (nSize > kMaxPaxHeader) return false;
  CPaxInput input(m_read, nSize);
  // Records of the form "<length> <key>=<value>\n", the length counting the whole
  // record; after one that does not hold together the rest cannot be trusted.
  for (bool bTrusted = true; bTrusted;) {
    int c = input.Byte();
    if (c < 0) break;
    uint64_t nLength = 0, nRead = 0;
    for (; c >= '0' && c <= '9' && nLength <= kMaxPaxHeader; c = input.Byte(), ++nRead)
      nLength = nLength * 10 + static_cast<uint64_t>(c - '0');
    if (nRead == 0 || c != ' ' || nLength > kMaxPaxHeader || nLength <= nRead + 2) break;
    uint64_t nRest = nLength - nRead - 1;  // the key, '=', the value and '\n'
    std::string strKey;
    while (nRest > 1 && strKey.size() <= kMaxPaxKey && (c = input.Byte()) >= 0 && c != '=') {
      strKey += static_cast<char>(c);
      --nRest;
    }
    if (c < 0) break;
    const bool bUsed = c == '=' && IsUsedPaxKey(strKey);
    if (c == '=') --nRest;
    // A value the walk uses is kept within the bound of a name; the rest are passed over.
    if (bUsed && nRest - 1 > kMaxRecord) return false;
    std::string strValue;
    bTrusted = input.Take(nRest - 1, bUsed ? &strValue : nullptr) && input.Byte() == '\n';
    if (bTrusted && bUsed) ApplyPaxRecord(strKey, strValue);
  }
  return input.Finish() && Skip(tarfmt::PaddingAfter(nSize));
}

void CTarWalk::ApplyPaxRecord(const std::string& strKey, const std::string& strValue) {
  if (strKey == "path") {
    m_strPaxPath = UpToNul(strValue);
  } else if (strKey == "linkpath") {
    m_strPaxLink = UpToNul(strValue);
  } else if (strKey == "size") {
    if (tarfmt::ParseDecimal(strValue, &m_nPaxSize)) m_bPaxSize = true;
  } else if (strKey.compare(0, 11, "GNU.sparse.") == 0) {
    ApplySparseRecord(strKey.substr(11), strValue);
  }
}

void CTarWalk::ApplySparseRecord(const std::string& strKey, const std::string& strValue) {
  m_nSparseForm = kSparseInRecords;
  uint64_t nValue = 0;
  const bool bNumber = tarfmt::ParseDecimal(strValue, &nValue);
  // Form 0.0 gives each region as an offset record and a length record; a region
  // whose length has not come yet is marked by a length no file has.
  const uint64_t kOpen = ~0ull;
  const bool bOpen = !m_sparseMap.empty() && m_sparseMap.back().nLength == kOpen;
  if (strKey == "size" || strKey == "realsize") {
    m_nSparseSize = nValue;
    m_bSparseSize = bNumber;
    m_bSparseBad |= !bNumber;
  } else if (strKey == "offset") {
    if (!bNumber || bOpen || m_sparseMap.size() >= tarfmt::kMaxSparseRegions) m_bSparseBad = true;
    else m_sparseMap.push_back({nValue, kOpen});
  } else if (strKey == "numbytes") {
    if (!bNumber || !bOpen) m_bSparseBad = true;
    else m_sparseMap.back().nLength = nValue;
  } else if (strKey == "map") {
    m_bSparseBad |= !tarfmt::ParseSparseMapList(strValue, &m_sparseMap);
  } else if (strKey == "name") {
    m_strSparseName = UpToNul(strValue);
  } else if (strKey == "major" || strKey == "minor") {
    (strKey == "major" ? m_nSparseMajor : m_nSparseMinor) = nValue;
    m_bSparseVersion = true;
    m_bSparseBad |= !bNumber;
  }
}

CTarWalk::Step CTarWalk::ReadSparseMap(const TarHeader& header, uint64_t nStored, TarEntry& entry) {
  tarfmt::SparseMap map;
  uint64_t nRealSize = m_nSparseSize;
  bool bGood = !m_bSparseBad;
  if (header.typeflag == 'S') {
    // The header's block is read over by the extension blocks.
    const char* pBlock = reinterpret_cast<const char*>(m_block);
    bGood = tarfmt::AddGnuSparseSlots(pBlock + kGnuSparseSlots, kGnuHeaderSlots, &map) &&
            tarfmt::ParseNumber(pBlock + kGnuRealSize, 12, &nRealSize);
    for (bool bExtended = m_block[kGnuExtended] != 0; bExtended; bExtended = m_block[kGnuExtensionExtended] != 0) {
      size_t nRead = 0;
      if (!ReadBlock(&nRead)) return kDamaged;
      bGood = bGood && tarfmt::AddGnuSparseSlots(pBlock, kGnuExtensionSlots, &map);
    }
  } else {
    SparseForm nForm = m_nSparseForm;
    if (m_bSparseVersion)
      nForm = m_nSparseMajor == 1 && m_nSparseMinor == 0 ? kSparseInData
              : m_nSparseMajor == 0                      ? kSparseInRecords
                                                         : kSparseUnknown;
    if (!m_strSparseName.empty()) entry.strName = m_strSparseName;
    bGood = bGood && m_bSparseSize && nForm != kSparseUnknown;
    if (bGood && nForm == kSparseInData) {
      tarfmt::CSparseTextMap text;
      tarfmt::CSparseTextMap::State nState = tarfmt::CSparseTextMap::kMore;
      while (nState == tarfmt::CSparseTextMap::kMore && m_nDataLeft >= tarfmt::kBlockSize) {
        if (ReadStored(m_block, tarfmt::kBlockSize) < tarfmt::kBlockSize) {
          m_bCut = true;
          return kDamaged;
        }
        nState = text.Feed(m_block, tarfmt::kBlockSize);
      }
      bGood = nState == tarfmt::CSparseTextMap::kDone;
      map = text.Map();
    } else {
      map.swap(m_sparseMap);
    }
    nStored = m_nDataLeft;
  }
  if (!bGood || !tarfmt::SparseMapHolds(map, nRealSize, nStored)) {
    entry.nKind = TarEntry::kBadSparse;
    entry.nSize = 0;
    m_regions.clear();
    m_nSize = 0;
    return kEntry;
  }
  m_regions.swap(map);
  m_nSize = entry.nSize = nRealSize;
  return kEntry;
}

size_t CTarWalk::ReadStored(unsigned char* pBuffer, size_t nLength) {
  size_t nDone = 0;
  while (nDone < nLength) {
    const size_t n = m_read(pBuffer + nDone, nLength - nDone);
    if (n == 0) break;
    nDone += n;
  }
  m_nDataLeft -= nDone;
  return nDone;
}

const tarfmt::SparseRegion* CTarWalk::RegionAhead() {
  while (m_nRegion < m_regions.size() && m_nPos >= m_regions[m_nRegion].nOffset + m_regions[m_nRegion].nLength)
    ++m_nRegion;
  return m_nRegion < m_regions.size() ? &m_regions[m_nRegion] : nullptr;
}

CTarWalk::Step CTarWalk::Next(TarEntry& entry) {
  const bool bPassed = !m_bCut && Skip(m_nDataLeft + m_nPadding);
  m_nDataLeft = m_nPadding = 0;
  m_nSize = m_nPos = 0;
  if (!bPassed) {
    m_bCut = true;
    return kDamaged;
  }
  m_strLongName.clear();
  m_strLongLink.clear();
  m_strPaxPath.clear();
  m_strPaxLink.clear();
  m_bPaxSize = false;
  m_nSparseForm = kNotSparse;
  m_bSparseBad = m_bSparseSize = m_bSparseVersion = false;
  m_sparseMap.clear();
  m_strSparseName.clear();
  bool bPending = false;  // records wait for the header they describe
  for (;;) {
    size_t nRead = 0;
    if (!ReadBlock(&nRead)) {
      // Several writers stop after the last entry's padding, without the zero blocks:
      // the input's end at a header's place ends the archive as they do; a header
      // cut short, or one whose records came without it, is damage.
      return nRead > 0 || bPending ? kDamaged : kEnd;
    }
    if (tarfmt::IsZeroBlock(m_block)) return bPending ? kDamaged : kEnd;
    if (!tarfmt::ChecksumMatches(m_block)) return kDamaged;
    const TarHeader& header = *reinterpret_cast<const TarHeader*>(m_block);
    uint64_t nSize = 0;
    if (!tarfmt::ParseNumber(header.size, sizeof(header.size), &nSize)) return kDamaged;
    std::string strRecord;
    switch (header.typeflag) {
      case 'L':
      case 'N':
        if (!ReadRecord(nSize, &strRecord)) return kDamaged;
        m_strLongName = UpToNul(strRecord);
        bPending = true;
        continue;
      case 'K':
        if (!ReadRecord(nSize, &strRecord)) return kDamaged;
        m_strLongLink = UpToNul(strRecord);
        bPending = true;
        continue;
      case 'x':
      case 'X':
        if (!ReadPax(nSize)) return kDamaged;
        bPending = true;
        continue;
      case 'g':
        // Global pax records set defaults for the whole archive; none of them names a file.
        if (!Skip(nSize + tarfmt::PaddingAfter(nSize))) return kDamaged;
        continue;
      default:
        break;
    }

    uint64_t nMode = 0, nTime = 0;
    tarfmt::ParseNumber(header.mode, sizeof(header.mode), &nMode);
    if (!tarfmt::ParseNumber(header.mtime, sizeof(header.mtime), &nTime) || nTime > 0xFFFFFFFFu) nTime = 0;
    entry.nMode = static_cast<uint32_t>(nMode);
    entry.nTime = static_cast<uint32_t>(nTime);
    entry.nKind = KindOf(header.typeflag, entry.nMode);
    entry.nSize = m_bPaxSize ? m_nPaxSize : nSize;

    // The names go into the entry's own buffers: a run names every header twice.
    if (!m_strPaxPath.empty()) {
      entry.strName = m_strPaxPath;  // pax names are UTF-8 by definition
    } else if (!m_strLongName.empty()) {
      entry.strName = bfwin::NameFromArchive(m_strLongName, false);
    } else {
      const std::string_view name = FieldText(header.name, sizeof(header.name));
      // Only POSIX ustar has a prefix there; GNU's own format keeps times in that place.
      const std::string_view prefix = FieldText(header.prefix, sizeof(header.prefix));
      if (memcmp(header.magic, "ustar\0", 6) == 0 && !prefix.empty())
        entry.strName = bfwin::NameFromArchive(std::string(prefix) + "/" + std::string(name), false);
      else
        bfwin::NameFromArchive(name, false, &entry.strName);
    }
    if (!m_strPaxLink.empty())
      entry.strLink = m_strPaxLink;
    else
      bfwin::NameFromArchive(
          m_strLongLink.empty() ? FieldText(header.linkname, sizeof(header.linkname)) : m_strLongLink, false,
          &entry.strLink);
    if (entry.nKind == TarEntry::kFolder && !entry.strName.empty() && entry.strName.back() != '/')
      entry.strName += '/';
    m_nDataLeft = m_nSize = entry.nSize;
    m_nPadding = tarfmt::PaddingAfter(entry.nSize);
    m_regions.assign(1, tarfmt::SparseRegion{0, entry.nSize});
    m_nRegion = 0;
    if (header.typeflag == 'S' || (m_nSparseForm != kNotSparse && entry.nKind == TarEntry::kFile))
      return ReadSparseMap(header, entry.nSize, entry);
    return kEntry;
  }
}

size_t CTarWalk::ReadData(unsigned char* pBuffer, size_t nLength) {
  if (nLength > DataLeft()) nLength = static_cast<size_t>(DataLeft());
  size_t nDone = 0;
  while (nDone < nLength) {
    const tarfmt::SparseRegion* pRegion = RegionAhead();
    const uint64_t nNext = pRegion ? pRegion->nOffset : m_nSize;
    size_t nPiece = nLength - nDone;
    if (m_nPos < nNext) {
      if (nPiece > nNext - m_nPos) nPiece = static_cast<size_t>(nNext - m_nPos);
      memset(pBuffer + nDone, 0, nPiece);
    } else {
      const uint64_t nInRegion = pRegion->nOffset + pRegion->nLength - m_nPos;
      if (nPiece > nInRegion) nPiece = static_cast<size_t>(nInRegion);
      const size_t nRead = ReadStored(pBuffer + nDone, nPiece);
      if (nRead < nPiece) {
        // Cut short: nothing more belongs to this entry, nor follows it.
        m_nDataLeft = m_nPadding = 0;
        m_nPos = m_nSize;
        m_bCut = true;
        return nDone + nRead;
      }
    }
    nDone += nPiece;
    m_nPos += nPiece;
  }
  return nDone;
}

uint64_t CTarWalk::DataAhead() {
  const tarfmt::SparseRegion* pRegion = RegionAhead();
  if (!pRegion || m_nPos < pRegion->nOffset) return 0;
  return pRegion->nOffset + pRegion->nLength - m_nPos;
}

uint64_t CTarWalk::SkipHole() {
  const tarfmt::SparseRegion* pRegion = RegionAhead();
  const uint64_t nNext = pRegion ? pRegion->nOffset : m_nSize;
  if (m_nPos >= nNext) return 0;
  const uint64_t nHole = nNext - m_nPos;
  m_nPos = nNext;
  return nHole;
}
