#include "ZipCentral.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zipfmt {

static_assert(sizeof(CentralEntry) == 8, "a directory of a million records keeps a million of these");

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
  bool bZip64;       // the ZIP64 end records say it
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
  pPlace->bZip64 = true;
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

// The name and extra fields of the record at nPos, whose fixed part is read.
bool ReadRecordFields(const ReadAtFunction& readAt, uint64_t nPos, const unsigned char* pFixed,
                      std::vector<unsigned char>* pName, std::vector<unsigned char>* pExtra) {
  pName->resize(Le16(pFixed + 28));
  pExtra->resize(Le16(pFixed + 30));
  const uint64_t nNameAt = nPos + kCentralFixedSize;
  return readAt(nNameAt, pName->data(), pName->size()) == pName->size() &&
         readAt(nNameAt + pName->size(), pExtra->data(), pExtra->size()) == pExtra->size();
}

// Hosts whose attributes keep the Unix mode in their high 16 bits.
bool IsUnixHost(uint16_t nMadeBy) {
  const unsigned nHost = nMadeBy >> 8;
  return nHost == 3 || nHost == 19;  // Unix, OS X
}

// Hosts whose attributes are those of DOS and Windows: FAT, OS/2's HPFS, NTFS (10 as
// the format's note numbers it, 11 as Info-ZIP does) and VFAT.
bool IsDosHost(uint16_t nMadeBy) {
  const unsigned nHost = nMadeBy >> 8;
  return nHost == 0 || nHost == 6 || nHost == 10 || nHost == 11 || nHost == 14;
}

// What a record's host and attributes say of its entry, beside its name: writers on
// DOS and Windows mark a folder by its attribute alone, without a trailing '/'. A
// Unix writer that kept no mode has only the DOS attributes to say it.
uint8_t KindOf(const unsigned char* pFixed) {
  const uint16_t nMadeBy = Le16(pFixed + 4);
  const uint32_t nAttributes = Le32(pFixed + 38);
  uint8_t nKind = (Le16(pFixed + 8) & kFlagEncrypted) ? CentralRecord::kEncrypted : 0;
  const uint32_t nType = IsUnixHost(nMadeBy) ? (nAttributes >> 16) & 0170000 : 0;
  if (nType == 0120000) nKind |= CentralRecord::kLink;
  if (nType == 0040000 || (nType == 0 && (IsDosHost(nMadeBy) || IsUnixHost(nMadeBy)) && (nAttributes & 0x10)))
    nKind |= CentralRecord::kFolder;
  return nKind;
}

// Whether a local header starts the file, behind a spanning tool's marker or not: the
// file is then a ZIP archive from its first byte, and no stub precedes it.
bool StartsWithLocalHeader(const ReadAtFunction& readAt) {
  unsigned char start[8];
  const size_t nRead = readAt(0, start, sizeof(start));
  return (nRead >= 4 && Le32(start) == kLocalSignature) ||
         (nRead == 8 && start[0] == 'P' && start[1] == 'K' && Le32(start + 4) == kLocalSignature);
}

// Whether a local header's signature lies anywhere before nEnd.
bool LocalSignatureBefore(const ReadAtFunction& readAt, uint64_t nEnd) {
  std::vector<unsigned char> buffer(1u << 16);
  for (uint64_t nPos = 0; nPos + 4 <= nEnd;) {
    const size_t nWant = static_cast<size_t>(std::min<uint64_t>(buffer.size(), nEnd - nPos));
    const size_t nRead = readAt(nPos, buffer.data(), nWant);
    for (size_t i = 0; i + 4 <= nRead; ++i)
      if (Le32(buffer.data() + i) == kLocalSignature) return true;
    if (nRead < 4) return false;
    nPos += nRead - 3;  // a signature across two reads is found in the second
  }
  return false;
}

// The directory an end record (at nEndPos in the file, its bytes at pEnd) names, and
// whether it lies where the record says: right before the record (or its ZIP64
// record), beginning with a central record unless it is empty.
bool PlaceOf(const ReadAtFunction& readAt, const unsigned char* pEnd, uint64_t nEndPos, DirectoryPlace* pPlace) {
  DirectoryPlace place = {Le16(pEnd + 10), Le32(pEnd + 12), Le32(pEnd + 16), nEndPos, false};
  // Values that stand for ZIP64 ones, without the ZIP64 records: a place so given is
  // lost; a count so given is a count.
  if (!ReadZip64End(readAt, place.nEndPos, &place) && (place.nSize == 0xFFFFFFFFu || place.nOffset == 0xFFFFFFFFu))
    return false;
  if (place.nSize > place.nEndPos) return false;
  const uint64_t nStart = place.nEndPos - place.nSize;
  if (place.nOffset > nStart) return false;
  *pPlace = place;
  if (place.nSize == 0) return place.nCount == 0;
  unsigned char signature[4];
  return readAt(nStart, signature, sizeof(signature)) == sizeof(signature) && Le32(signature) == kCentralSignature;
}

// Whether n records answer the count the end records give. Without ZIP64 records a
// writer's count of more than 16 bits is either cut to them or held at their most.
bool CountHolds(const DirectoryPlace& place, uint64_t n) {
  if (place.nCount == n) return true;
  if (place.bZip64) return false;
  return place.nCount == (n & 0xFFFF) || (place.nCount == 0xFFFF && n >= 0xFFFF);
}

}  // namespace

CentralResult ReadCentralDirectory(const ReadAtFunction& readAt, uint64_t nFileLength,
                                   std::vector<CentralEntry>* pEntries, uint64_t* pnDirectoryStart) {
  pEntries->clear();
  uint64_t nUnused = 0;
  uint64_t& nDirectoryStart = pnDirectoryStart ? *pnDirectoryStart : nUnused;
  nDirectoryStart = nFileLength;
  if (nFileLength > 0xFFFFFFFFu) return kCentralMissing;
  // The end record is the last thing in the file but for its comment.
  const uint64_t nTail = nFileLength < kEndRecordSize + kMaxComment ? nFileLength : kEndRecordSize + kMaxComment;
  if (nTail < kEndRecordSize) return kCentralMissing;
  std::vector<unsigned char> tail(static_cast<size_t>(nTail));
  const uint64_t nTailStart = nFileLength - nTail;
  if (readAt(nTailStart, tail.data(), tail.size()) < tail.size()) return kCentralMissing;
  // Every end record that fits, the last first; the one taken is the last whose
  // directory lies where it says and that no earlier such record holds in its
  // comment (a comment may carry the records of a directory of its own). A record of
  // no entries holds none in its comment: stored data can carry one whose comment
  // length reaches over the archive's own directory and end.
  struct Candidate {
    size_t nAt;
    int nValid;  // -1 not yet looked at
    DirectoryPlace place;
  };
  std::vector<Candidate> candidates;
  for (size_t nEnd = tail.size() - kEndRecordSize + 1; nEnd-- > 0;) {
    const unsigned char* p = tail.data() + nEnd;
    if (Le32(p) == kEndSignature && nEnd + kEndRecordSize + Le16(p + 20) <= tail.size())
      candidates.push_back({nEnd, -1, {}});
  }
  if (candidates.empty()) return kCentralMissing;
  auto valid = [&](Candidate& c) {
    if (c.nValid < 0)
      c.nValid = PlaceOf(readAt, tail.data() + c.nAt, nTailStart + c.nAt, &c.place) ? 1 : 0;
    return c.nValid == 1;
  };
  const Candidate* pTaken = NULL;
  for (size_t i = 0; i < candidates.size() && !pTaken; ++i) {
    if (!valid(candidates[i])) continue;
    bool bInComment = false;
    for (size_t j = i + 1; j < candidates.size() && !bInComment; ++j) {
      const size_t nCommentStart = candidates[j].nAt + kEndRecordSize;
      const size_t nCommentEnd = nCommentStart + Le16(tail.data() + candidates[j].nAt + 20);
      bInComment = candidates[i].nAt >= nCommentStart && candidates[i].nAt + kEndRecordSize <= nCommentEnd &&
                   valid(candidates[j]) && (candidates[j].place.nCount > 0 || candidates[i].place.nCount == 0);
    }
    if (!bInComment) pTaken = &candidates[i];
  }
  if (!pTaken) return kCentralDamaged;
  const DirectoryPlace place = pTaken->place;
  // Offsets count from the archive's start: a stub before it (a self-extractor) moves
  // everything by what lies between the directory's stated and real places.
  const uint64_t nStart = place.nEndPos - place.nSize;
  const uint64_t nShift = nStart - place.nOffset;
  // A file that is an archive from its first byte has no stub: a directory that
  // counts from further on is that of an archive stored inside one of its entries,
  // and the file's own is lost (cut off, or damaged).
  if (nShift > 0 && StartsWithLocalHeader(readAt)) return kCentralMissing;
  nDirectoryStart = nStart;
  // An empty archive is an end record alone. One of no entries behind local headers
  // (appended to an archive, or written by a tool that lost count) is not believed.
  if (place.nCount == 0 && LocalSignatureBefore(readAt, nStart)) return kCentralDamaged;

  // Room for the records the count gives, as many as the directory can hold, and at
  // most what a hostile count may make the reader set aside for nothing; a larger
  // directory grows from there as it reads.
  constexpr uint64_t kMaxReserved = 1u << 22;
  pEntries->reserve(static_cast<size_t>(std::min({place.nCount, place.nSize / kCentralFixedSize, kMaxReserved})));
  // Record by record, so that a directory claiming more than it holds costs nothing.
  unsigned char fixed[kCentralFixedSize];
  std::vector<unsigned char> name, extra;
  uint64_t nPos = 0;
  while (nPos < place.nSize) {
    if (place.nSize - nPos < kCentralFixedSize || readAt(nStart + nPos, fixed, sizeof(fixed)) < sizeof(fixed) ||
        Le32(fixed) != kCentralSignature)
      break;
    const uint64_t nRecord = kCentralFixedSize + Le16(fixed + 28) + Le16(fixed + 30) + Le16(fixed + 32);
    if (nRecord > place.nSize - nPos || !ReadRecordFields(readAt, nStart + nPos, fixed, &name, &extra)) break;
    uint64_t nOffset = 0;
    if (!LocalOffsetOf(fixed, extra.data(), extra.size(), &nOffset)) return kCentralDamaged;
    CentralEntry entry;
    entry.nLocalOffset =
        nOffset > 0xFFFFFFFFu - nShift ? 0xFFFFFFFFu : static_cast<uint32_t>(nOffset + nShift);
    entry.nRecordPos = static_cast<uint32_t>(nStart + nPos);
    pEntries->push_back(entry);
    nPos += nRecord;
  }
  // Bytes that are no record after as many records as the count says are the
  // writer's; fewer or more records than it says are damage.
  return CountHolds(place, pEntries->size()) ? kCentralWhole : kCentralDamaged;
}

namespace {

// The record at entry's place, whole: its fixed part, name and extra fields.
bool ReadRecord(const ReadAtFunction& readAt, const CentralEntry& entry, unsigned char* pFixed,
                std::vector<unsigned char>* pName, std::vector<unsigned char>* pExtra) {
  return readAt(entry.nRecordPos, pFixed, kCentralFixedSize) == kCentralFixedSize &&
         Le32(pFixed) == kCentralSignature && ReadRecordFields(readAt, entry.nRecordPos, pFixed, pName, pExtra);
}

}  // namespace

bool ReadCentralRecord(const ReadAtFunction& readAt, const CentralEntry& entry, CentralRecord* pRecord) {
  unsigned char fixed[kCentralFixedSize];
  std::vector<unsigned char> name, extra;
  if (!ReadRecord(readAt, entry, fixed, &name, &extra)) return false;
  pRecord->key = KeyOf(NameFieldsOf(Le16(fixed + 8), name.data(), name.size(), extra.data(), extra.size()));
  LocalHeader sizes;
  sizes.nPackedSize = Le32(fixed + 20);
  sizes.nSize = Le32(fixed + 24);
  ApplyZip64Extra(sizes, extra.data(), extra.size());
  pRecord->nCrc = Le32(fixed + 16);
  pRecord->nPackedSize = sizes.nPackedSize;
  pRecord->nSize = sizes.nSize;
  pRecord->nMethod = Le16(fixed + 10);
  pRecord->nKind = KindOf(fixed);
  return true;
}

std::string CentralName(const ReadAtFunction& readAt, const CentralEntry& entry) {
  unsigned char fixed[kCentralFixedSize];
  std::vector<unsigned char> name, extra;
  if (!ReadRecord(readAt, entry, fixed, &name, &extra)) return std::string();
  return NameFieldsOf(Le16(fixed + 8), name.data(), name.size(), extra.data(), extra.size()).strName;
}

}  // namespace zipfmt
