// Inputs the fuzzer found, replayed with the fuzzer's own checks. Each file in
// tests/fixtures/lha/ is what the fuzz target takes: a method byte (mod 12; bit 7 = read to
// the end), the declared size / 4 in two bytes, then the packed data.
#include <gtest/gtest.h>

#include <filesystem>

#include "LzhTestArchive.h"

using namespace lzhtest;

TEST(LhaDecoderFuzzFindings, DecodeWithinTheirBoundsAndCountTheirProgress) {
  int nFiles = 0;
  for (const auto& item : std::filesystem::directory_iterator(bftest::FixturePath("lha"))) {
    SCOPED_TRACE(item.path().filename().string());
    std::string data = bftest::ReadFileBytes(item.path().string());
    ASSERT_GE(data.size(), 3u);
    nFiles++;
    unsigned char b0 = data[0];
    int nMethod = b0 % 12;
    int nOriginal = (static_cast<unsigned char>(data[1]) | static_cast<unsigned char>(data[2]) << 8) * 4;
    std::string packed = data.substr(3);
    ULONGLONG nRemaining = packed.size();
    CMemoryInStream in(packed, 1000);
    CMemoryOutStream out;
    CLhaDecoder decoder;
    decoder.Init(static_cast<DWORD>(packed.size()), 0, &nRemaining, static_cast<int>(packed.size()));
    int nResult = decoder.Decode(nMethod, &in, (b0 & 0x80) ? -1 : static_cast<int>(packed.size()), &out, nOriginal);
    EXPECT_LE(out.m_data.size(), static_cast<size_t>(nOriginal));
    EXPECT_EQ(decoder.GetWrittenSize(), static_cast<LONGLONG>(out.m_data.size()));
    if (nResult == LHA_DECODE_OK) {
      EXPECT_EQ(out.m_data.size(), static_cast<size_t>(nOriginal));
    }
    EXPECT_EQ(nRemaining, 0u);
  }
  EXPECT_GT(nFiles, 0);
}
