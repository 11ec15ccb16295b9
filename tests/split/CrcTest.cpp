// The split files' CRC-16 against the check value of the CRC catalogue and its
// definition, and both list checksums fed in pieces.
#include <gtest/gtest.h>

#include <string>

#include "Crc.h"
#include "Crc32.h"

namespace {

// Byte i is (i * 7 + i / 256) & 0xFF, so the i / 256 term shifts each block of 256 bytes against
// the one before: byte 1 is 7, and byte 256 is 1793 & 0xFF = 1, not 0.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  return s;
}

uint32_t Crc32Of(const std::string& s) { return crc::Crc32(0, s.data(), s.size()); }

// CRC-16/MCRF4XX bit by bit, straight from its definition.
uint16_t Crc16BitByBit(const std::string& s) {
  // Starts at 0xFFFF and feeds each byte low bit first: shift right, and xor 0x8408 whenever the
  // bit shifted out is 1, with no final xor.
  uint16_t value = 0xFFFF;
  for (unsigned char c : s) {
    value ^= c;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0x8408 : value >> 1;
  }
  return value;
}

TEST(CrcTest, Crc16IsMcrf4xx) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  EXPECT_EQ(crc::UpdateCrc16(table, crc::kCrc16Start, "123456789", 9), 0x6F91) << "the catalogue's check value";
  EXPECT_EQ(crc::UpdateCrc16(table, crc::kCrc16Start, "", 0), 0xFFFF) << "an empty file";
  // The table holds 32-bit entries, and each must stay below 0x10000.
  for (uint32_t entry : table) EXPECT_LT(entry, 0x10000u);
  // These lengths fall on both sides of 256, where Pattern's blocks change.
  for (size_t n : {1u, 2u, 255u, 256u, 1000u}) {
    const std::string s = Pattern(n);
    EXPECT_EQ(crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size()), Crc16BitByBit(s)) << n;
  }
}

// Eight bytes a step: every length around the step, on random bytes, from the
// start and from a running value, against the bit-by-bit definition.
TEST(CrcTest, Crc16MatchesItsDefinitionOnRandomBytesAtEveryLength) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  std::string data;
  uint32_t x = 12345;
  // A linear congruential step that wraps at 32 bits, keeping bits 24 to 31; the fixed seed gives
  // every run the same 100 bytes.
  for (int i = 0; i < 100; ++i) data.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  for (size_t n = 0; n <= data.size(); ++n) {
    const std::string piece = data.substr(0, n);
    EXPECT_EQ(crc::UpdateCrc16(table, crc::kCrc16Start, piece.data(), n), Crc16BitByBit(piece)) << n;
    // Feeding the CRC of "prefix" back in as the start must give the CRC of the joined string, so
    // the table code must carry the running value on and never reset it.
    const uint16_t running = crc::UpdateCrc16(table, crc::kCrc16Start, "prefix", 6);
    EXPECT_EQ(crc::UpdateCrc16(table, running, piece.data(), n), Crc16BitByBit("prefix" + piece)) << n;
  }
}

TEST(CrcTest, RunningValuesDoNotDependOnHowTheBytesAreCut) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  const std::string s = Pattern(4099);
  const uint32_t whole32 = Crc32Of(s);
  const uint16_t whole16 = crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size());
  // Steps 7, 8 and 9 sit around the eight-byte step. With 4099 bytes, a step of 4096 leaves a last
  // piece of 3.
  for (size_t step : {1u, 3u, 7u, 8u, 9u, 256u, 4096u}) {
    // Crc32 starts from 0, as in Crc32Of, while the CRC-16 starts from kCrc16Start.
    uint32_t v32 = 0;
    uint16_t v16 = crc::kCrc16Start;
    for (size_t at = 0; at < s.size(); at += step) {
      const size_t n = std::min(step, s.size() - at);
      v32 = crc::Crc32(v32, s.data() + at, n);
      v16 = crc::UpdateCrc16(table, v16, s.data() + at, n);
    }
    EXPECT_EQ(v32, whole32) << "steps of " << step;
    EXPECT_EQ(v16, whole16) << "steps of " << step;
  }
}

TEST(CrcTest, Crc16OfTwoPartsCombinesIntoTheWhole) {
  crc::Crc16Table table;
  crc::MakeCrc16Table(table);
  const std::string s = Pattern(70000) + std::string(3000, '\0');
  // Both halves start from kCrc16Start, and CombineCrc16 takes b's length. Cuts 0 and 73000 leave
  // one half empty, 65537 makes b's length need more than 16 bits, and the 3000 trailing zeros
  // give a tail of zeros.
  for (size_t cut : {0u, 1u, 2u, 255u, 4096u, 65537u, 69999u, 72999u, 73000u}) {
    const uint16_t a = crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), cut);
    const uint16_t b = crc::UpdateCrc16(table, crc::kCrc16Start, s.data() + cut, s.size() - cut);
    EXPECT_EQ(crc::CombineCrc16(a, b, s.size() - cut), crc::UpdateCrc16(table, crc::kCrc16Start, s.data(), s.size()))
        << "cut at " << cut;
  }
}

}  // namespace
