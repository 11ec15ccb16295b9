// The central directory as the ZIP reader finds it: which end record it takes, and
// whether the directory's records answer the count the end record gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "zip/ZipCentral.h"

namespace {

zipfmt::ReadAtFunction Over(const std::string& bytes) {
  return [&bytes](uint64_t nPos, unsigned char* p, size_t n) -> size_t {
    if (nPos >= bytes.size()) return 0;
    n = std::min<size_t>(n, bytes.size() - nPos);
    if (n != 0) memcpy(p, bytes.data() + nPos, n);
    return n;
  };
}

// A directory of n stored empty entries named by their number, each local header
// counted at offset 0: the directory alone is read here.
std::string Records(size_t n) {
  std::string records;
  for (size_t i = 0; i < n; ++i) {
    const std::string name = std::to_string(i);
    records += "PK\x01\x02";
    ziptest::Put16(records, 20);
    ziptest::Put16(records, 20);
    records += std::string(16, '\0');  // flags, method, time, date, CRC, packed size
    ziptest::Put32(records, 0);
    ziptest::Put16(records, static_cast<uint32_t>(name.size()));
    records += std::string(16, '\0');  // extra, comment, disk, attributes, offset
    records += name;
  }
  return records;
}

TEST(ZipCentralDirectory, ACountOfMoreThan16BitsIsCutOrHeldAtItsMostWithoutZip64Records) {
  const struct {
    size_t nRecords;
    uint32_t nCount;  // the end record's
    zipfmt::CentralResult result;
  } cases[] = {
      {0xFFFF, 0xFFFF, zipfmt::kCentralWhole},
      // Held at the most 16 bits hold, as some writers do without ZIP64 records.
      {0x10000, 0xFFFF, zipfmt::kCentralWhole},
      {70000, 0xFFFF, zipfmt::kCentralWhole},
      // Cut to 16 bits, as others do.
      {70000, 70000 & 0xFFFF, zipfmt::kCentralWhole},
      {70000, (70000 & 0xFFFF) + 1, zipfmt::kCentralDamaged},
      {5, 5, zipfmt::kCentralWhole},
      {5, 0xFFFF, zipfmt::kCentralDamaged},
      {5, 6, zipfmt::kCentralDamaged},
      {5, 4, zipfmt::kCentralDamaged},
      {0, 0, zipfmt::kCentralWhole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.nRecords << " records counted " << c.nCount);
    const std::string records = Records(c.nRecords);
    const std::string archive = records + ziptest::EndRecord(c.nCount, records.size(), 0);
    std::vector<zipfmt::CentralEntry> entries;
    uint64_t nDirectoryStart = 1;
    EXPECT_EQ(zipfmt::ReadCentralDirectory(Over(archive), archive.size(), &entries, &nDirectoryStart), c.result);
    EXPECT_EQ(entries.size(), c.nRecords);
    EXPECT_EQ(nDirectoryStart, 0u);
  }
}

TEST(ZipCentralDirectory, TheEndRecordIsTheArchivesWhateverStoredDataOrBytesAfterItsCommentHold) {
  // A stored entry whose data holds an end record that is no directory's, its comment
  // long enough to take in the archive's own end record.
  std::string fake = "PK\x05\x06";
  ziptest::Put32(fake, 0);
  ziptest::Put16(fake, 1);
  ziptest::Put16(fake, 1);
  ziptest::Put32(fake, 0x40);
  ziptest::Put32(fake, 0x10);
  ziptest::Put16(fake, 0);
  // The same of no entries, its directory empty where it stands: a record that could
  // be an empty archive's.
  std::string empty = "PK\x05\x06";
  ziptest::Put32(empty, 0);
  for (int i = 0; i < 2; ++i) ziptest::Put16(empty, 0);
  for (int i = 0; i < 2; ++i) ziptest::Put32(empty, 0);
  ziptest::Put16(empty, 0);
  const auto spanned = [](const std::string& stored) {
    std::string archive = ziptest::MakeZip({ziptest::Stored("fake.bin", stored), ziptest::Stored("b.txt", "b")});
    const size_t nFake = archive.find("PK\x05\x06");
    std::string spanning;
    ziptest::Put16(spanning, static_cast<uint32_t>(archive.size() - nFake - 22));
    archive.replace(nFake + 20, 2, spanning);
    return archive;
  };
  const std::string holding = spanned(fake), holdingEmpty = spanned(empty);
  // A comment shortened after it was written leaves its old bytes behind it.
  std::string commented = ziptest::MakeZip({ziptest::Stored("a.txt", "a")});
  commented.replace(commented.size() - 2, 2, std::string("\x05\x00", 2));
  commented += "note! and what it said before";
  const struct {
    const char* name;
    std::string bytes;
    size_t nEntries;
  } cases[] = {
      {"stored", holding, 2},
      {"stored, of no entries", holdingEmpty, 2},
      {"after the comment", commented, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zipfmt::CentralEntry> entries;
    uint64_t nDirectoryStart = 0;
    EXPECT_EQ(zipfmt::ReadCentralDirectory(Over(c.bytes), c.bytes.size(), &entries, &nDirectoryStart),
              zipfmt::kCentralWhole);
    EXPECT_EQ(entries.size(), c.nEntries);
    EXPECT_EQ(c.bytes.substr(nDirectoryStart, 4), "PK\x01\x02");
  }
}

}  // namespace
