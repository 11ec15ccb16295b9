#include "ZipCentral.h"

#include <utility>

namespace zipfmt {

namespace {

constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxComment = 65535;
constexpr size_t kCentralFixedSize = 46;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }
uint64_t Le64(const unsigned char* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

// Where the directory lies and how many records it holds, as the end records say.
struct DirectoryPlace {
  uint64_t nCount;
  uint64_t nSize;
  uint64_t nOffset;  // as stated, from the archive's start
  uint64_t nEndPos;  // where the record that follows the directory really lies
};

// The ZIP64 end record behind its locator, just before the end record at nEndPos.
bool ReadZip64End(const ReadAtFunction& readAt, uint64_t nEndPos, DirectoryPlace* pPlace) {
  if (nEndPos < kZip64LocatorSize + kZip64EndSize) return false;
  unsigned char locator[kZip64LocatorSize];
  if (readAt(nEndPos - kZip64LocatorSize, locator, sizeof(locator)) < sizeof(locator) ||
      Le32(locator) != kZip64LocatorSignature)
    return false;
  // The locator's offset counts from the archive's start; behind a stub the record is
  // found where it must lie, right before the locator.
  unsigned char record[kZip64EndSize];
  uint64_t nRecordPos = Le64(locator + 8);
  if (nRecordPos > nEndPos - kZip64LocatorSize - kZip64EndSize ||
      readAt(nRecordPos, record, sizeof(record)) < sizeof(record) || Le32(record) != kZip64EndSignature) {
    nRecordPos = nEndPos - kZip64LocatorSize - kZip64EndSize;
    if (readAt(nRecordPos, record, sizeof(record)) < sizeof(record) || Le32(record) != kZip64EndSignature)
      return false;
  }
  pPlace->nCount = Le64(record + 32);
  pPlace->nSize = Le64(record + 40);
  pPlace->nOffset = Le64(record + 48);
  pPlace->nEndPos = nRecordPos;
  return true;
}

// A record's local header offset, from its ZIP64 field where the record stands for it.
bool LocalOffsetOf(const unsigned char* pFixed, const unsigned char* pExtra, size_t nExtra, uint64_t* pOffset) {
  *pOffset = Le32(pFixed + 42);
  if (*pOffset != 0xFFFFFFFFu) return true;
  for (size_t i = 0; i + 4 <= nExtra;) {
    const uint16_t nId = Le16(pExtra + i);
    const size_t nLength = Le16(pExtra + i + 2);
    if (nLength > nExtra - i - 4) return false;
    if (nId == 0x0001) {
      // The field holds, in this order, only the values the record marks as too large.
      size_t nAt = 0;
      if (Le32(pFixed + 24) == 0xFFFFFFFFu) nAt += 8;
      if (Le32(pFixed + 20) == 0xFFFFFFFFu) nAt += 8;
      if (nAt + 8 > nLength) return false;
      *pOffset = Le64(pExtra + i + 4 + nAt);
      return true;
    }
    i += 4 + nLength;
  }
  return false;
}

}  // namespace

CentralResult ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength,
                                   std::vector<CentralEntry>* pEntries) {
  pEntries->clear();
  // The end record is the last thing in the file but for its comment.
  const uint64_t nTail = nFileLength < kEndRecordSize + kMaxComment ? nFileLength : kEndRecordSize + kMaxComment;
  if (nTail < kEndRecordSize) return kCentralMissing;
  std::vector<unsigned char> tail(static_cast<size_t>(nTail));
  const uint64_t nTailStart = nFileLength - nTail;
  if (readAt(nTailStart, tail.data(), tail.size()) < tail.size()) return kCentralMissing;
  size_t nEnd = tail.size() - kEndRecordSize + 1;
  const unsigned char* pEnd = NULL;
  while (nEnd-- > 0) {
    const unsigned char* p = tail.data() + nEnd;
    if (Le32(p) == kEndSignature && nEnd + kEndRecordSize + Le16(p + 20) <= tail.size()) {
      pEnd = p;
      break;
    }
  }
  if (!pEnd) return kCentralMissing;
  DirectoryPlace place = {Le16(pEnd + 10), Le32(pEnd + 12), Le32(pEnd + 16), nTailStart + nEnd};
  if (!ReadZip64End(readAt, place.nEndPos, &place) &&
      (place.nCount == 0xFFFF || place.nSize == 0xFFFFFFFFu || place.nOffset == 0xFFFFFFFFu))
    return kCentralDamaged;  // values that stand for ZIP64 ones, without the ZIP64 records
  if (place.nSize > place.nEndPos) return kCentralDamaged;
  // Offsets count from the archive's start: a stub before it (a self-extractor) moves
  // everything by what lies between the directory's stated and real places.
  const uint64_t nStart = place.nEndPos - place.nSize;
  if (place.nOffset > nStart) return kCentralDamaged;
  const uint64_t nShift = nStart - place.nOffset;

  // Record by record, so that a directory claiming more than it holds costs nothing.
  unsigned char fixed[kCentralFixedSize];
  std::vector<unsigned char> name, extra;
  uint64_t nPos = 0;
  for (uint64_t i = 0; i < place.nCount; ++i) {
    if (place.nSize - nPos < kCentralFixedSize || readAt(nStart + nPos, fixed, sizeof(fixed)) < sizeof(fixed) ||
        Le32(fixed) != kCentralSignature)
      return kCentralDamaged;
    name.resize(Le16(fixed + 28));
    extra.resize(Le16(fixed + 30));
    const uint64_t nRecord = kCentralFixedSize + name.size() + extra.size() + Le16(fixed + 32);
    const uint64_t nNameAt = nStart + nPos + kCentralFixedSize;
    if (nRecord > place.nSize - nPos || readAt(nNameAt, name.data(), name.size()) < name.size() ||
        readAt(nNameAt + name.size(), extra.data(), extra.size()) < extra.size())
      return kCentralDamaged;
    uint64_t nOffset = 0;
    if (!LocalOffsetOf(fixed, extra.data(), extra.size(), &nOffset)) return kCentralDamaged;
    CentralEntry entry;
    entry.nLocalOffset = nOffset + nShift;
    entry.nFlags = Le16(fixed + 8);
    entry.name = NameFieldsOf(Le16(fixed + 8), name.data(), name.size(), extra.data(), extra.size());
    pEntries->push_back(std::move(entry));
    nPos += nRecord;
  }
  return kCentralWhole;
}

}  // namespace zipfmt
