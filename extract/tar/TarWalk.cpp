#include "TarWalk.h"

#include <cstring>

#include "win/text.h"

namespace {

// A long name or a pax header larger than this is not a name: the archive is damaged.
constexpr uint64_t kMaxRecord = 1 << 20;
constexpr size_t kSkipPiece = 65536;

std::string FieldText(const char* pField, size_t nLength) {
  const void* pNul = memchr(pField, 0, nLength);
  return std::string(pField, pNul ? static_cast<const char*>(pNul) - pField : nLength);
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
    case 'S':
    case 'V':
      return TarEntry::kOther;
    default:
      // Regular and contiguous files, and types no reader knows, which POSIX reads as
      // files; old writers marked folders only by the mode.
      return (nMode & tarfmt::kModeFolder) ? TarEntry::kFolder : TarEntry::kFile;
  }
}

}  // namespace

CTarWalk::CTarWalk(ReadFunction read)
    : m_read(std::move(read)), m_nDataLeft(0), m_nPadding(0), m_bCut(false), m_nPaxSize(0), m_bPaxSize(false) {}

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

void CTarWalk::ApplyPax(const std::string& strRecords) {
  // Records of the form "<length> <key>=<value>\n", the length counting the whole record.
  size_t nPos = 0;
  while (nPos < strRecords.size()) {
    size_t nLength = 0;
    size_t i = nPos;
    while (i < strRecords.size() && strRecords[i] >= '0' && strRecords[i] <= '9' && nLength < kMaxRecord)
      nLength = nLength * 10 + static_cast<size_t>(strRecords[i++] - '0');
    if (i == nPos || i >= strRecords.size() || strRecords[i] != ' ' || nLength <= i - nPos ||
        nLength > strRecords.size() - nPos || strRecords[nPos + nLength - 1] != '\n')
      return;  // the rest cannot be trusted
    const std::string strRecord = strRecords.substr(i + 1, nPos + nLength - 1 - (i + 1));
    nPos += nLength;
    const size_t nEquals = strRecord.find('=');
    if (nEquals == std::string::npos) continue;
    const std::string strKey = strRecord.substr(0, nEquals);
    const std::string strValue = strRecord.substr(nEquals + 1);
    if (strKey == "path") {
      m_strPaxPath = UpToNul(strValue);
    } else if (strKey == "linkpath") {
      m_strPaxLink = UpToNul(strValue);
    } else if (strKey == "size") {
      uint64_t nSize = 0;
      bool bDigits = !strValue.empty() && strValue.size() <= 19;
      for (char c : strValue) {
        if (c < '0' || c > '9') bDigits = false;
        else nSize = nSize * 10 + static_cast<uint64_t>(c - '0');
      }
      if (bDigits) {
        m_nPaxSize = nSize;
        m_bPaxSize = true;
      }
    }
  }
}

CTarWalk::Step CTarWalk::Next(TarEntry& entry) {
  if (m_bCut || !Skip(m_nDataLeft + m_nPadding)) {
    m_nDataLeft = m_nPadding = 0;
    m_bCut = true;
    return kDamaged;
  }
  m_nDataLeft = m_nPadding = 0;
  m_strLongName.clear();
  m_strLongLink.clear();
  m_strPaxPath.clear();
  m_strPaxLink.clear();
  m_bPaxSize = false;
  bool bPending = false;  // records wait for the header they describe
  for (;;) {
    size_t nRead = 0;
    if (!ReadBlock(&nRead)) return nRead == 0 && !bPending ? kEnd : kDamaged;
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
        if (!ReadRecord(nSize, &strRecord)) return kDamaged;
        ApplyPax(strRecord);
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

    if (!m_strPaxPath.empty()) {
      entry.strName = m_strPaxPath;  // pax names are UTF-8 by definition
    } else {
      std::string strRaw = m_strLongName;
      if (strRaw.empty()) {
        strRaw = FieldText(header.name, sizeof(header.name));
        // Only POSIX ustar has a prefix there; GNU's own format keeps times in that place.
        const std::string strPrefix = FieldText(header.prefix, sizeof(header.prefix));
        if (memcmp(header.magic, "ustar\0", 6) == 0 && !strPrefix.empty()) strRaw = strPrefix + "/" + strRaw;
      }
      entry.strName = bfwin::NameFromArchive(strRaw, false);
    }
    if (!m_strPaxLink.empty())
      entry.strLink = m_strPaxLink;
    else
      entry.strLink = bfwin::NameFromArchive(
          m_strLongLink.empty() ? FieldText(header.linkname, sizeof(header.linkname)) : m_strLongLink, false);
    if (entry.nKind == TarEntry::kFolder && !entry.strName.empty() && entry.strName.back() != '/')
      entry.strName += '/';
    m_nDataLeft = entry.nSize;
    m_nPadding = tarfmt::PaddingAfter(entry.nSize);
    return kEntry;
  }
}

size_t CTarWalk::ReadData(unsigned char* pBuffer, size_t nLength) {
  if (nLength > m_nDataLeft) nLength = static_cast<size_t>(m_nDataLeft);
  size_t nDone = 0;
  while (nDone < nLength) {
    const size_t n = m_read(pBuffer + nDone, nLength - nDone);
    if (n == 0) {
      // Cut short: nothing more belongs to this entry, nor follows it.
      m_nDataLeft = m_nPadding = 0;
      m_bCut = true;
      return nDone;
    }
    nDone += n;
  }
  m_nDataLeft -= nDone;
  return nDone;
}
