// The checksum of split files: CRC-16/MCRF4XX (reflected polynomial 0x8408,
// start 0xFFFF, no final inversion) for pieces, trailers and CRC-16 lists.
// CRC-32 lists take the common CRC-32 of the codecs (Crc32.h).
//
// Plain code with no window or file in sight, so that the join program and the
// benchmarks share exactly the routines the main program uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Crc16.h"

namespace crc {

const uint16_t kCrc16Start = 0xFFFF;

namespace detail {

// Row 0 of the CRC-16 rows is the table MakeCrc16Table builds.
inline constexpr crc16::SlicingRows kCrc16Rows = crc16::MakeSlicingRows(0x8408u);

}  // namespace detail

// Entry i is i shifted right eight times, the polynomial XOR-ed in whenever a 1
// falls out; the values stay below 0x10000.
typedef std::array<uint32_t, 256> Crc16Table;

inline void MakeCrc16Table(Crc16Table& table) { table = detail::kCrc16Rows[0]; }

// Feeds bytes to a running CRC-16; the running value is also the result. The
// table given equals row 0 of the constant rows the bytes go through.
inline uint16_t UpdateCrc16(const Crc16Table&, uint16_t crc, const void* pData, size_t nLength) {
  return crc16::Update(detail::kCrc16Rows, crc, pData, nLength);
}

// The CRC-16 of A followed by B, from the CRC-16 of A, that of B alone and B's
// length. The register is linear: B run on from A's value differs from B run
// from the start only by the difference of the two starts pushed through as
// many zero bytes as B has, which squaring the one-zero-byte step gives in
// log(n) steps. So a split hashes each byte once and still has both values.
inline uint16_t CombineCrc16(uint16_t nCrcA, uint16_t nCrcB, uint64_t nLengthB) {
  typedef std::array<uint16_t, 16> Matrix;  // column i: the image of bit i
  auto apply = [](const Matrix& m, uint16_t v) {
    uint16_t r = 0;
    for (int i = 0; v; ++i, v >>= 1)
      if (v & 1) r ^= m[i];
    return r;
  };
  Matrix step{};  // one zero byte
  for (int i = 0; i < 16; ++i) {
    const uint16_t v = static_cast<uint16_t>(1u << i);
    step[i] = static_cast<uint16_t>((v >> 8) ^ detail::kCrc16Rows[0][v & 0xFF]);
  }
  uint16_t nDiff = static_cast<uint16_t>(nCrcA ^ kCrc16Start);
  while (nLengthB && nDiff) {
    if (nLengthB & 1) nDiff = apply(step, nDiff);
    Matrix squared;
    for (int i = 0; i < 16; ++i) squared[i] = apply(step, step[i]);
    step = squared;
    nLengthB >>= 1;
  }
  return static_cast<uint16_t>(nCrcB ^ nDiff);
}

}  // namespace crc
