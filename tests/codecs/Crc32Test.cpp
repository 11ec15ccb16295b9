// The one CRC-32 against outside references: the check values of the CRC
// catalogue, values computed with Python's zlib.crc32 and the published table.
#include <gtest/gtest.h>

#include <string>

#include "Crc32.h"

namespace {

// A seed of 0 gives the CRC of s alone; passing an earlier result as the seed continues that CRC
// over more bytes, which the run-on check below relies on.
uint32_t Crc32Of(const std::string& s) { return crc::Crc32(0, s.data(), s.size()); }

TEST(Crc32Test, MatchesZlibCrc32) {
  // python3 -c "import zlib; print(hex(zlib.crc32(data)))"
  const struct {
    std::string data;
    uint32_t expected;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1000, '\0'), 0x060B1780u},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc32Of(c.data), c.expected) << c.data.size() << " bytes";

  std::string every;
  // Three rounds of every byte value, 768 bytes in all, the same data as the Python expression
  // named in the message.
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  EXPECT_EQ(Crc32Of(every), 0xB0C0DF2Au) << "bytes(range(256))*3";
}

TEST(Crc32Test, StepFromZeroGivesThePublishedTable) {
  EXPECT_EQ(crc::Crc32Step(0, 0), 0x00000000u);
  EXPECT_EQ(crc::Crc32Step(0, 1), 0x77073096u);
  // From a zero register, byte 128 yields the reflected polynomial itself.
  EXPECT_EQ(crc::Crc32Step(0, 128), 0xEDB88320u);
  EXPECT_EQ(crc::Crc32Step(0, 255), 0x2D02EF8Du);
}

TEST(Crc32Test, StepsAndRunsAndCombinationsAgree) {
  std::string s;
  for (size_t i = 0; i < 70000; ++i) s.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  const uint32_t whole = Crc32Of(s);
  // The raw step keeps no inversions, so the start of all ones and the final inversion are done
  // here by hand.
  uint32_t reg = 0xFFFFFFFFu;
  for (unsigned char c : s) reg = crc::Crc32Step(reg, c);
  EXPECT_EQ(~reg, whole) << "byte steps with the start and end inverted";
  // Cuts 0 and 70000 leave one half empty.
  for (size_t cut : {0u, 1u, 7u, 4096u, 65537u, 70000u}) {
    EXPECT_EQ(crc::Crc32(Crc32Of(s.substr(0, cut)), s.data() + cut, s.size() - cut), whole) << "run on at " << cut;
    // Only the second half's length is passed, here 70000 - cut.
    EXPECT_EQ(crc::Crc32Combine(Crc32Of(s.substr(0, cut)), Crc32Of(s.substr(cut)), s.size() - cut), whole)
        << "combined at " << cut;
  }
}

}  // namespace
