#include "LzhFormat.h"

#include <cstring>
#include <vector>

#include "../ReaderFrame.h"
#include "Crc16.h"
#include "FormatSignatures.h"

namespace lzhfmt {

namespace {

const unsigned char kFolderSeparator = 0xFF;
const unsigned char kTypeHeaderCrc = 0x00;
const unsigned char kTypeName = 0x01;
const unsigned char kTypeFolder = 0x02;
const unsigned char kTypeAttribute = 0x40;
const unsigned char kTypeCodePage = 0x46;
const unsigned char kTypeUnixMode = 0x50;
const uint16_t kUnixTypeMask = 0xF000;
const uint16_t kUnixTypeLink = 0xA000;

uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

const unsigned char kOsAmiga = 'A';
const unsigned char kOsUnix = 'U';
// A level-0 Unix extension: the system's letter, a version byte, the Unix time, then the mode.
const size_t kLevel0UnixModeAt = 1 + 1 + 4;

// A name part as stored, without the NULs that may end it. bInside: a NUL stands
// before its last character.
std::string Part(const unsigned char* p, size_t n, bool& bInside) {
  while (n > 0 && p[n - 1] == 0) --n;
  bInside = memchr(p, 0, n) != NULL;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Reads and counts every byte into the header CRC (and the byte sum of levels 0 and 1).
class CHeaderReader {
public:
  explicit CHeaderReader(CArchiveInput& input) : m_input(input) {}
  BOOL Read(unsigned char* p, size_t n) {
    if (m_input.Read(p, n) < n) return FALSE;
    m_nCrc = Crc16(m_nCrc, p, n);
    return TRUE;
  }
  uint16_t m_nCrc = 0;

private:
  CArchiveInput& m_input;
};

}  // namespace

uint16_t Crc16(uint16_t nCrc, const unsigned char* p, size_t n) { return crc16::Update(crc16::kLhaRows, nCrc, p, n); }

BOOL IsFolderMethod(const Header& header) { return memcmp(header.szMethod, "-lhd-", 5) == 0; }

BOOL IsUnixLink(const Header& header) { return (header.nUnixMode & kUnixTypeMask) == kUnixTypeLink; }

BOOL IsLarcMethod(const Header& header) {
  return memcmp(header.szMethod, "-lzs-", 5) == 0 || memcmp(header.szMethod, "-lz4-", 5) == 0 ||
         memcmp(header.szMethod, "-lz5-", 5) == 0;
}

BOOL ReadHeader(CArchiveInput& input, Header& header) {
  header = Header();
  header.nOffset = input.Tell();
  CHeaderReader reader(input);
  // Level 0 and 1 base headers are at most 257 bytes (a one-byte size plus two).
  unsigned char base[258];
  if (!reader.Read(base, kFixedSize)) return FALSE;
  header.nLevel = base[20];
  if (header.nLevel > 3 || base[0] == 0) return FALSE;
  // Level 3 is level 2 with 4-byte sizes: its header starts with that word size.
  const BOOL bLevel3 = header.nLevel == 3;
  if (bLevel3 && (base[0] != 4 || base[1] != 0)) return FALSE;
  const size_t nBase = bLevel3 ? kLevel3BaseSize : header.nLevel == 2 ? kLevel2BaseSize : base[0] + 2u;
  if (nBase < kFixedSize) return FALSE;
  memcpy(header.szMethod, base + 2, 5);
  header.nPackedSize = Le32(base + 7);
  header.nSize = Le32(base + 11);
  header.nTime = Le32(base + 15);
  header.nAttribute = base[19];
  if (base[2] != '-' || base[3] != 'l') return FALSE;
  if (!reader.Read(base + kFixedSize, nBase - kFixedSize)) return FALSE;

  std::string name, folder;
  size_t nNext = 0;
  const size_t nNextBytes = bLevel3 ? 4 : 2;  // the size that ends each extended header
  const size_t nMaxExtended = bLevel3 ? kMaxLevel3ExtendedBytes : kMaxExtendedBytes;
  if (header.nLevel >= 2) {
    header.nCrc = Le16(base + 21);
    nNext = bLevel3 ? Le32(base + 28) : Le16(base + 24);
  } else {
    unsigned char nSum = 0;
    for (size_t i = 2; i < nBase; ++i) nSum = static_cast<unsigned char>(nSum + base[i]);
    const size_t nName = base[21];
    // LHarc's first headers, still read by LHA's own, end with the name: no CRC follows.
    const bool bNoCrc = header.nLevel == 0 && nName + 22 == nBase;
    if (nSum != base[1] || (nName + 24 > nBase && !bNoCrc)) return FALSE;
    bool bInside = false;
    name = Part(base + 22, nName, bInside);
    // The Amiga's archivers keep a file's comment behind a NUL in the base header's
    // name; elsewhere a NUL inside the name hides what follows it.
    const BOOL bAmiga = nName + 24 < nBase && base[24 + nName] == kOsAmiga;
    if (bInside && bAmiga) name.resize(name.find('\0'));
    else if (bInside) header.bNulInName = true;
    header.bHasCrc = !bNoCrc;
    header.nCrc = bNoCrc ? 0 : Le16(base + 22 + nName);
    const size_t nUnix = 24 + nName;
    if (header.nLevel == 0 && nUnix + kLevel0UnixModeAt + 2 <= nBase && base[nUnix] == kOsUnix)
      header.nUnixMode = Le16(base + nUnix + kLevel0UnixModeAt);
    if (header.nLevel == 1) nNext = Le16(base + nBase - 2);
  }

  std::vector<unsigned char> extended;
  size_t nExtendedBytes = 0;
  BOOL bHeaderCrcFound = FALSE;
  BOOL bNamed = FALSE, bFoldered = FALSE;
  uint16_t nStoredCrc = 0;
  while (nNext >= 1 + nNextBytes) {
    // A chain longer than a header can be, or (level 1) longer than the data it is
    // counted into, is not a header.
    if (nNext > nMaxExtended - nExtendedBytes) return FALSE;
    nExtendedBytes += nNext;
    if (header.nLevel == 1) {
      if (nNext > header.nPackedSize) return FALSE;
      header.nPackedSize -= static_cast<uint32_t>(nNext);
    }
    extended.resize(nNext);
    const uint16_t nCrcBefore = reader.m_nCrc;
    if (!reader.Read(extended.data(), nNext)) return FALSE;
    const size_t nData = nNext - 1 - nNextBytes;
    const unsigned char* pData = extended.data() + 1;
    bool bInside = false;
    switch (extended[0]) {
      case kTypeHeaderCrc:
        if (nData >= 2 && !bHeaderCrcFound) {
          bHeaderCrcFound = TRUE;
          nStoredCrc = Le16(pData);
          extended[1] = extended[2] = 0;
          reader.m_nCrc = Crc16(nCrcBefore, extended.data(), nNext);
        }
        break;
      case kTypeName:
        // One name to an entry: a second one, or one beside the name of a level-1 base
        // header, is a header whose types were damaged (its CRC header made a name).
        if (bNamed || (header.nLevel == 1 && base[21] != 0)) return FALSE;
        bNamed = TRUE;
        name = Part(pData, nData, bInside);
        if (bInside) header.bNulInName = true;
        break;
      case kTypeFolder:
        if (bFoldered) return FALSE;
        bFoldered = TRUE;
        folder = Part(pData, nData, bInside);
        if (bInside) header.bNulInName = true;
        break;
      case kTypeAttribute:
        if (nData >= 2) header.nAttribute = Le16(pData);
        break;
      case kTypeCodePage:
        if (nData >= 4) header.nCodePage = Le32(pData);
        break;
      case kTypeUnixMode:
        if (nData >= 2) header.nUnixMode = Le16(pData);
        break;
      default:
        break;
    }
    nNext = bLevel3 ? Le32(extended.data() + nNext - 4) : Le16(extended.data() + nNext - 2);
  }
  if (header.nLevel >= 2) {
    // Writers pad a level-2 header whose size would end in a zero byte, which reads as
    // the end of the archive; the padding belongs to the header and to its CRC.
    const size_t nTotal = bLevel3 ? Le32(base + 24) : Le16(base);
    const size_t nRead = nBase + nExtendedBytes;
    if (nTotal > nRead) {
      unsigned char padding[256];
      if (nTotal - nRead > sizeof(padding) || !reader.Read(padding, nTotal - nRead)) return FALSE;
    }
  }
  // Every writer gives a level-2 or level-3 header its CRC: one without is damaged (the
  // CRC header's type, or a size in the chain that passed over it).
  if (header.nLevel >= 2 && !bHeaderCrcFound) return FALSE;
  if (bHeaderCrcFound && nStoredCrc != reader.m_nCrc) return FALSE;

  header.path = folder + name;
  // A name refused for its NUL is named by what stands before it.
  if (header.bNulInName) header.path.resize(header.path.find('\0'));
  for (char& c : header.path)
    if (static_cast<unsigned char>(c) == kFolderSeparator) c = '\\';
  header.nDataStart = input.Tell();
  return TRUE;
}

namespace {

// Whether a header that passes every check lies anywhere from nFrom to the end.
BOOL HeaderLiesFrom(CArchiveInput& input, ULONGLONG nFrom) {
  const size_t kChunk = 1 << 16;
  const size_t kLongestBase = 258;  // what the classifier's test looks at
  std::vector<unsigned char> chunk(kChunk + kLongestBase);
  Header header;
  for (ULONGLONG nStart = nFrom; nStart < input.GetLength(); nStart += kChunk) {
    if (!input.Seek(nStart)) return FALSE;
    // Each chunk is looked at with the bytes after it, so that a header across its end
    // is seen whole by the classifier's test.
    const size_t nRead = input.Read(chunk.data(), chunk.size());
    for (size_t i = 0; i < kChunk && i < nRead; ++i) {
      if (!signature::IsLzhHeaderStart(chunk.data() + i, nRead - i)) continue;
      if (input.Seek(nStart + i) && ReadHeader(input, header)) return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

WalkEnd WalkEndAt(CArchiveInput& input, ULONGLONG nOffset) {
  unsigned char p[kFixedSize];
  // The last entry's data ran past the end of the file: the archive was cut.
  if (nOffset > input.GetLength() || !input.Seek(nOffset)) return kEndDamaged;
  const size_t nRead = input.Read(p, sizeof(p));
  if (nRead == 0) return kEndMissing;
  if (p[0] != 0) return kEndDamaged;
  const BOOL bHeaderFollows =
      nRead == sizeof(p) && p[2] == '-' && p[3] == 'l' && p[6] == '-' && p[20] <= 3;
  // Anything after the mark may follow it, but not an entry that the walk never met.
  return bHeaderFollows || HeaderLiesFrom(input, nOffset + 1) ? kEndDamaged : kEndMark;
}

BOOL StartsWithDamagedHeader(CArchiveInput& input, ULONGLONG nFirstHeader) {
  unsigned char p[kFixedSize];
  if (nFirstHeader == 0 || !input.Seek(0) || input.Read(p, sizeof(p)) < sizeof(p)) return FALSE;
  const int nMarks = (p[2] == '-') + (p[3] == 'l') + (p[4] == 'h' || p[4] == 'z') + (p[6] == '-') + (p[20] <= 3);
  return nMarks >= 4;
}

LONGLONG FindFirstHeader(CArchiveInput& input) {
  std::vector<unsigned char> head(kStubSearch);
  input.Seek(0);
  const size_t nRead = input.Read(head.data(), head.size());
  Header header;
  for (size_t i = 0; i + kFixedSize <= nRead; ++i) {
    const unsigned char* p = head.data() + i;
    // The classifier's test first: a file it does not take for LZH is never read as one.
    if (!signature::IsLzhHeaderStart(p, nRead - i)) continue;
    input.Seek(i);
    if (ReadHeader(input, header)) return static_cast<LONGLONG>(i);
  }
  return -1;
}

}  // namespace lzhfmt
