#include "ZipCentral.h"

#include "ZipFormat.h"

namespace zipfmt {

namespace {

constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxComment = 65535;
constexpr size_t kCentralFixedSize = 46;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }

}  // namespace

bool ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength, std::vector<CentralEntry>* pEntries) {
  pEntries->clear();
  // The end record is the last thing in the file but for its comment.
  const uint64_t nTail = nFileLength < kEndRecordSize + kMaxComment ? nFileLength : kEndRecordSize + kMaxComment;
  if (nTail < kEndRecordSize) return false;
  std::vector<unsigned char> tail(static_cast<size_t>(nTail));
  const uint64_t nTailStart = nFileLength - nTail;
  if (readAt(nTailStart, tail.data(), tail.size()) < tail.size()) return false;
  size_t nEnd = tail.size() - kEndRecordSize + 1;
  const unsigned char* pEnd = NULL;
  while (nEnd-- > 0) {
    const unsigned char* p = tail.data() + nEnd;
    if (Le32(p) == 0x06054b50 && nEnd + kEndRecordSize + Le16(p + 20) <= tail.size()) {
      pEnd = p;
      break;
    }
  }
  // A ZIP64 archive keeps its directory's place in records before the end record; at
  // the sizes this reader opens it is not read.
  if (!pEnd || (nEnd >= 20 && Le32(pEnd - 20) == 0x07064b50)) return false;
  const unsigned nCount = Le16(pEnd + 10);
  const uint32_t nSize = Le32(pEnd + 12);
  const uint32_t nOffset = Le32(pEnd + 16);
  const uint64_t nEndPos = nTailStart + nEnd;
  if (nSize > nEndPos) return false;
  // Offsets count from the archive's start: a stub before it (a self-extractor) moves
  // everything by what lies between the directory's stated and real places.
  const uint64_t nStart = nEndPos - nSize;
  if (nOffset > nStart) return false;
  const uint64_t nShift = nStart - nOffset;

  // Record by record, so that a directory claiming more than it holds costs nothing.
  unsigned char fixed[kCentralFixedSize];
  std::vector<unsigned char> name;
  uint64_t nPos = 0;
  for (unsigned i = 0; i < nCount && nPos + kCentralFixedSize <= nSize; ++i) {
    if (readAt(nStart + nPos, fixed, sizeof(fixed)) < sizeof(fixed) || Le32(fixed) != 0x02014b50) break;
    name.resize(Le16(fixed + 28));
    const uint64_t nRecord = kCentralFixedSize + name.size() + Le16(fixed + 30) + Le16(fixed + 32);
    if (nRecord > nSize - nPos || readAt(nStart + nPos + kCentralFixedSize, name.data(), name.size()) < name.size())
      break;
    LocalHeader header;
    header.nFlags = Le16(fixed + 8);
    pEntries->push_back({Le32(fixed + 42) + nShift, EntryName(header, name.data(), name.size())});
    nPos += nRecord;
  }
  return true;
}

}  // namespace zipfmt
