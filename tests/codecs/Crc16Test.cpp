// LHA's CRC-16 eight bytes a step against its definition, bit by bit, at every
// length around the step and from a running value other than the start; the
// folded CRC-16 against the rows, for both polynomials.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Crc16.h"
#include "Crc16Fold.h"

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

TEST(Crc16Test, FoldedCrcMatchesTheRowsAtEveryLengthAroundItsSteps) {
  static constexpr crc16::SlicingRows kSplitRows = crc16::MakeSlicingRows(0x8408u);
  struct Polynomial {
    const crc16::SlicingRows& rows;
    crc16::FoldingKeys keys;
  };
  const Polynomial polynomials[] = {{crc16::kLhaRows, crc16::MakeFoldingKeys(0xA001u)},
                                    {kSplitRows, crc16::MakeFoldingKeys(0x8408u)}};
  std::mt19937 random(7);
  // Room for the longest length from the odd start as well.
  std::string data(5000 + 3, '\0');
  for (char& c : data) c = static_cast<char>(random());
  // Lengths around the 64-byte and 16-byte steps, odd starts, and a long run.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (size_t n : {255, 256, 257, 1023, 1024, 1025, 4093, 4999}) lengths.push_back(n);
  for (const Polynomial& polynomial : polynomials)
    for (uint16_t start : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x1234)})
      for (size_t offset : {0, 3})
        for (size_t n : lengths) {
          const char* p = data.data() + offset;
          EXPECT_EQ(crc16::Update(polynomial.rows, start, p, n),
                    crc16::UpdateFolded(polynomial.rows, polynomial.keys, start, p, n))
              << n << " bytes from " << offset << ", start " << start;
        }
  // Long runs of one byte value, where a fold that drops a bit would still be hidden by nothing.
  for (unsigned char c : {0x00, 0xFF, 0x80}) {
    const std::string same(3000, static_cast<char>(c));
    EXPECT_EQ(crc16::Update(kSplitRows, 0xFFFF, same.data(), same.size()),
              crc16::UpdateFolded(kSplitRows, crc16::MakeFoldingKeys(0x8408u), 0xFFFF, same.data(), same.size()));
  }
}

}  // namespace
