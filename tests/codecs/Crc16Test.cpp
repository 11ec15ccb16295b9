// LHA's CRC-16 eight bytes a step against its definition, bit by bit, at every
// length around the step and from a running value other than the start.
#include <gtest/gtest.h>

#include <string>

#include "Crc16.h"

namespace {

uint16_t LhaCrcBitByBit(uint16_t crc, const std::string& s) {
  for (unsigned char c : s) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

TEST(Crc16Test, LhaCrcMatchesItsCheckValue) {
  // The catalogue's check value of CRC-16/ARC, the CRC LHA uses.
  EXPECT_EQ(0xBB3D, crc16::Update(crc16::kLhaRows, 0, "123456789", 9));
}

TEST(Crc16Test, LhaCrcMatchesBitByBitAtEveryLength) {
  std::string data;
  for (int i = 0; i < 40; ++i) data.push_back(static_cast<char>(i * 37 + 11));
  for (uint16_t start : {uint16_t(0), uint16_t(0x1234)})
    for (size_t n = 0; n <= data.size(); ++n) {
      const std::string piece = data.substr(0, n);
      EXPECT_EQ(LhaCrcBitByBit(start, piece), crc16::Update(crc16::kLhaRows, start, piece.data(), n)) << n;
    }
}

}  // namespace
