// The reflected CRC-16s of Crc16.h folded 64 bytes a step with the processor's
// carry-less multiply, for whole files: the message is folded into 128 bits that
// leave the same remainder, and only those go through the rows. A header of its
// own, so that the join program, which hashes with the rows alone, stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Crc16.h"

namespace crc16 {

// The multipliers that move 128 bits of a message a given distance ahead, reduced
// by the polynomial.
struct FoldingKeys {
  uint64_t by512[2];  // for four lanes 64 bytes apart: the low and the high half
  uint64_t by128[2];  // for one lane
};

constexpr FoldingKeys MakeFoldingKeys(uint32_t nPolynomial) {
  // The register is reflected: bit 15 of nPolynomial is the x^0 term.
  uint32_t nNormal = 0;
  for (int bit = 0; bit < 16; ++bit)
    if (nPolynomial & (1u << bit)) nNormal |= 1u << (15 - bit);
  // x^n modulo the polynomial, its x^e term at bit 63 - e: a carry-less product of
  // two reflected values comes out one place short, which taking x^(n-1) makes good.
  auto key = [nNormal](int n) {
    uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
      r <<= 1;
      if (r & 0x10000) r ^= 0x10000 | nNormal;
    }
    uint64_t reflected = 0;
    for (int e = 0; e < 16; ++e)
      if (r & (1u << e)) reflected |= uint64_t(1) << (63 - e);
    return reflected;
  };
  return FoldingKeys{{key(512 + 63), key(512 - 1)}, {key(128 + 63), key(128 - 1)}};
}

// The same value as Update with the rows of the same polynomial; the rows alone
// where the processor has no carry-less multiply.
uint16_t UpdateFolded(const SlicingRows& t, const FoldingKeys& keys, uint16_t crc, const void* pData, size_t nLength);

}  // namespace crc16
