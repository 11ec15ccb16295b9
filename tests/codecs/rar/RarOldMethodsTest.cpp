// Entries packed by RAR 1.5 and RAR 2.x decode to the bytes their archives' dumps
// give (size and CRC-32), and any damage to their packed bytes ends in an error of
// its own or in the same bytes, never in other bytes reported as good.
#include <gtest/gtest.h>

#include "Crc32.h"
#include "RarTestSupport.h"

using namespace rartest;

namespace {

struct OldEntry {
  const char* archive;
  const char* name;
  unsigned nUnpVer;
  const char* bytes;
  uint32_t nCrc;  // as the archive's dump lists it
};

const OldEntry kOldEntries[] = {
    {"rf_rar15-comment.rar", "FILE1.TXT", 15, "foooo\r\n", 0xe27f07a9},
    {"rf_rar15-comment.rar", "FILE2.TXT", 15, "baaaar\r\n", 0x3c4306f7},
    {"rf_rar2-unix-owner.rar", "file.txt", 20, "foo\n", 0x7e3265a8},
};

struct Decoded {
  rar::Error error;
  std::string bytes;
};

// Every entry of an archive held in memory, by name.
std::map<std::string, Decoded> DecodeAll(std::string archive, rar::Error* pEnd = nullptr) {
  std::map<std::string, Decoded> out;
  CTestCallbacks cb(bftest::FixturePath("rar"));
  rar::CArchive a(cb);
  if (a.Open(std::make_unique<CStringVolume>(std::move(archive)), "old.rar") != rar::Error::kOk) return out;
  rar::Entry e;
  rar::Error end;
  for (int n = 0; n < 100 && (end = a.ReadHeader(e)) == rar::Error::kOk; ++n) {
    CHashSink sink;
    rar::Error x = a.Extract(sink);
    out[e.strName] = Decoded{x, sink.m_head};
  }
  if (pEnd) *pEnd = end;
  return out;
}

class RarOldMethods : public testing::TestWithParam<OldEntry> {};

TEST_P(RarOldMethods, EntryDecodesToTheBytesItsArchiveLists) {
  const OldEntry& c = GetParam();
  rar::Error end = rar::Error::kOk;
  auto all = DecodeAll(ReadFile(bftest::FixturePath(std::string("rar/") + c.archive)), &end);
  EXPECT_EQ(end, rar::Error::kEndOfArchive);
  ASSERT_TRUE(all.count(c.name));
  const Decoded& d = all[c.name];
  EXPECT_EQ(d.error, rar::Error::kOk);
  EXPECT_EQ(d.bytes, c.bytes);
  EXPECT_EQ(crc::Crc32(0, d.bytes.data(), d.bytes.size()), c.nCrc);
}

INSTANTIATE_TEST_SUITE_P(Listed, RarOldMethods, testing::ValuesIn(kOldEntries));

// The packed bytes of the first file block of a RAR 1.5-4.x archive.
std::pair<size_t, size_t> FirstFileData(const std::string& bytes) {
  auto u16 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8; };
  auto u32 = [&](size_t i) { return static_cast<size_t>(u16(i)) | static_cast<size_t>(u16(i + 2)) << 16; };
  size_t nFile = 7 + u16(7 + 5);
  EXPECT_EQ(static_cast<uint8_t>(bytes[nFile + 2]), 0x74);
  return {nFile + u16(nFile + 5), u32(nFile + 7)};
}

TEST(RarOldMethodsDamage, EveryFlippedPackedByteEndsInAnErrorOrTheSameBytes) {
  for (const char* archive : {"rf_rar15-comment.rar", "rf_rar2-unix-owner.rar"}) {
    SCOPED_TRACE(archive);
    const std::string good = ReadFile(bftest::FixturePath(std::string("rar/") + archive));
    auto [nData, nPacked] = FirstFileData(good);
    ASSERT_GT(nPacked, 0u);
    auto want = DecodeAll(good);
    for (size_t i = nData; i < nData + nPacked; ++i) {
      for (uint8_t mask : {0x01, 0x80, 0xff}) {
        std::string bytes = good;
        bytes[i] = static_cast<char>(bytes[i] ^ mask);
        for (const auto& [name, d] : DecodeAll(bytes)) {
          SCOPED_TRACE(name + " byte " + std::to_string(i - nData) + " mask " + std::to_string(mask));
          if (d.error == rar::Error::kOk) EXPECT_EQ(d.bytes, want[name].bytes);
          else EXPECT_TRUE(d.error == rar::Error::kDamagedData || d.error == rar::Error::kChecksumMismatch) << rar::ErrorText(d.error);
        }
      }
    }
  }
}

}  // namespace
