// The x86 filters of both RAR generations look for the call opcode E8 (and the jump
// E9 with it, in one variant) through the whole block; most bytes are neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rar {

// Moves on from nFrom by words of eight bytes while a whole word lies before nEnd and
// holds neither opcode; where it stops, the next word holds one or would reach nEnd.
inline size_t SkipPastNoOpcode(const uint8_t* p, size_t nFrom, size_t nEnd, bool bE9) {
  // With E9 too, the two opcodes differ in the low bit only.
  const uint64_t kOnes = 0x0101010101010101u;
  const uint64_t nOr = bE9 ? kOnes : 0;
  const uint64_t nPattern = kOnes * 0xE8 | nOr;
  size_t i = nFrom;
  while (i + 8 <= nEnd) {
    uint64_t v;
    memcpy(&v, p + i, sizeof v);
    v = (v | nOr) ^ nPattern;
    if ((v - kOnes) & ~v & (kOnes << 7)) break;
    i += 8;
  }
  return i;
}

}  // namespace rar
