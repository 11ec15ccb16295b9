// The reflected CRC-16s, eight bytes a step: LHA's (polynomial 0xA001, the "ARC"
// CRC) and the split files' (0x8408), one routine for both so that neither
// format keeps a slower copy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crc16 {

// The table of a reflected polynomial (row 0) and the seven rows after it that
// let eight bytes go through in one step.
typedef std::array<std::array<uint32_t, 256>, 8> SlicingRows;

constexpr SlicingRows MakeSlicingRows(uint32_t nPolynomial) {
  SlicingRows rows{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ nPolynomial : value >> 1;
    rows[0][i] = value;
  }
  for (int row = 1; row < 8; ++row)
    for (int i = 0; i < 256; ++i) rows[row][i] = (rows[row - 1][i] >> 8) ^ rows[0][rows[row - 1][i] & 0xFF];
  return rows;
}

// LHA's CRC-16 (start 0): the data check of every entry and the level 2 header check.
inline constexpr SlicingRows kLhaRows = MakeSlicingRows(0xA001u);

// Feeds bytes to a running reflected CRC-16 of the rows' polynomial; the running
// value is also the result.
inline uint16_t Update(const SlicingRows& t, uint16_t crc, const void* pData, size_t nLength) {
  const unsigned char* p = static_cast<const unsigned char*>(pData);
  uint32_t value = crc;
  while (nLength >= 8) {
    const uint32_t low = value ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8);
    value = t[7][low & 0xFF] ^ t[6][low >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^
            t[0][p[7]];
    p += 8;
    nLength -= 8;
  }
  for (size_t i = 0; i < nLength; ++i) value = (value >> 8) ^ t[0][(p[i] ^ value) & 0xFF];
  return static_cast<uint16_t>(value);
}

}  // namespace crc16
