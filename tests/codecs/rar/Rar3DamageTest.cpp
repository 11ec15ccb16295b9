// RAR 2.9/3.x entries whose packed data was damaged or cut short end in an error of
// their own, never in wrong bytes reported as good: LZ with and without filters, PPMd,
// and a solid stream whose later entries need the damaged one. Entries that decode
// from an encrypted solid stream come out whole.
#include <gtest/gtest.h>

#include "RarTestSupport.h"

using namespace rartest;

namespace {

struct Outcome {
  rar::Error open = rar::Error::kOk;
  std::vector<rar::Error> errors;
  std::vector<std::string> heads;
};

Outcome WalkBytes(std::string bytes, const std::string& strPassword = "") {
  Outcome o;
  CTestCallbacks cb(bftest::FixturePath("rar"));
  cb.m_password = [&](const rar::PasswordRequest&, int, std::string& s) {
    s = strPassword;
    return !strPassword.empty();
  };
  rar::CArchive a(cb);
  o.open = a.Open(std::make_unique<CStringVolume>(std::move(bytes)), "damaged.rar");
  if (o.open != rar::Error::kOk) return o;
  rar::Entry e;
  for (int n = 0; n < 100 && a.ReadHeader(e) == rar::Error::kOk; ++n) {
    CHashSink sink;
    o.errors.push_back(a.Extract(sink));
    o.heads.push_back(sink.m_head.substr(0, 64));
  }
  return o;
}

struct DamageCase {
  const char* archive;
  double at;    // where in the file, as a fraction of its size
  bool bCut;    // cut the file there, or flip the bits of one byte
};

class Rar3Damage : public testing::TestWithParam<DamageCase> {};

TEST_P(Rar3Damage, EndsInAnErrorOfItsOwn) {
  const DamageCase& c = GetParam();
  std::string bytes = ReadFile(bftest::FixturePath(std::string("rar/") + c.archive));
  ASSERT_FALSE(bytes.empty());
  size_t nAt = static_cast<size_t>(bytes.size() * c.at);
  if (c.bCut) bytes.resize(nAt);
  else bytes[nAt] = static_cast<char>(~bytes[nAt]);
  Outcome o = WalkBytes(bytes);
  ASSERT_EQ(o.open, rar::Error::kOk);
  ASSERT_FALSE(o.errors.empty());
  bool bFailed = false;
  for (rar::Error e : o.errors) {
    if (e == rar::Error::kOk) continue;
    bFailed = true;
    EXPECT_TRUE(e == rar::Error::kDamagedData || e == rar::Error::kChecksumMismatch || e == rar::Error::kUnknownFilter)
        << rar::ErrorText(e);
  }
  EXPECT_TRUE(bFailed);
}

INSTANTIATE_TEST_SUITE_P(Packed, Rar3Damage,
                         testing::Values(DamageCase{"rar29_multi_lzss_blocks.rar", 0.5, false},
                                         DamageCase{"rar29_multi_lzss_blocks.rar", 0.5, true},
                                         DamageCase{"rar29_filters.rar", 0.3, false},
                                         DamageCase{"rar29_filters.rar", 0.7, true},
                                         DamageCase{"rar29_ppmd_lzss.rar", 0.2, false},
                                         DamageCase{"rar29_ppmd_lzss.rar", 0.6, true}));

TEST(Rar3Solid, LaterEntriesOfADamagedStreamAreNotDecodedFromIt) {
  std::string bytes = ReadFile(bftest::FixturePath("rar/rf_unicode.rar"));
  // The first file block after the marker and the main header: its packed data
  // follows its header.
  auto u16 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8; };
  size_t nMain = 7;
  size_t nFile = nMain + u16(nMain + 5);
  ASSERT_EQ(static_cast<uint8_t>(bytes[nFile + 2]), 0x74);
  size_t nData = nFile + u16(nFile + 5);
  Outcome good = WalkBytes(bytes);
  ASSERT_EQ(good.errors.size(), 2u);
  EXPECT_EQ(good.errors[1], rar::Error::kOk);
  // A byte of the first entry's range-coded data.
  bytes[nData + 3] = static_cast<char>(bytes[nData + 3] ^ 0x80);
  Outcome bad = WalkBytes(bytes);
  ASSERT_EQ(bad.errors.size(), 2u);
  EXPECT_NE(bad.errors[0], rar::Error::kOk);
  EXPECT_EQ(bad.errors[1], rar::Error::kDamagedData);
}

TEST(Rar3Solid, EncryptedSolidStreamDecodesEveryEntry) {
  Outcome o = WalkBytes(ReadFile(bftest::FixturePath("rar/rar4_solid_encrypted.rar")), "password");
  ASSERT_EQ(o.open, rar::Error::kOk);
  const char* want[] = {"This is from a.txt", "This is from b.txt", "This is from c.txt", "This is from d.txt"};
  ASSERT_EQ(o.errors.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(o.errors[i], rar::Error::kOk) << i;
    EXPECT_EQ(o.heads[i], want[i]);
  }
}

}  // namespace

namespace {

class CNoVolumes : public CTestCallbacks {
public:
  CNoVolumes() : CTestCallbacks("") {}
  std::unique_ptr<rar::CVolume> OpenVolume(const std::string&, unsigned) override { return nullptr; }
};

TEST(RarVolumeParts, APartWhosePackedBytesFailTheirCrcIsDamageEvenBeforeTheNextVolume) {
  std::string bytes = ReadFile(bftest::FixturePath("rar/rf_rar3-vols.part1.rar"));
  auto u16 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8; };
  size_t nFile = 7 + u16(7 + 5);
  ASSERT_EQ(static_cast<uint8_t>(bytes[nFile + 2]), 0x74);
  size_t nData = nFile + u16(nFile + 5);
  bytes[nData + 100] = static_cast<char>(~bytes[nData + 100]);
  CNoVolumes cb;
  rar::CArchive a(cb);
  ASSERT_EQ(a.Open(std::make_unique<CStringVolume>(bytes), "rf_rar3-vols.part1.rar"), rar::Error::kOk);
  rar::Entry e;
  ASSERT_EQ(a.ReadHeader(e), rar::Error::kOk);
  ASSERT_TRUE(e.bSplitAfter);
  CHashSink sink;
  EXPECT_EQ(a.Extract(sink), rar::Error::kChecksumMismatch);
}

}  // namespace
