/*
 * Expands the LZP stage. Stream 2 alternates a literal count and a match length. The literals come
 * in order from pSource. A match copies from the position the table gives for the last two output
 * bytes, starting from context 0.
 */
#include "GcaLzp.h"

#include <cstring>

#include "GcaError.h"
#include "GcaRangeDecoder.h"

namespace {
const uint32_t kNoPosition = 0xFFFFFFFFu;
const unsigned kLimit = 32;
const unsigned kShift = 6;
}  // namespace

void GcaExpandLzp(const uint8_t* pSource, uint32_t m, const uint8_t* pStream, size_t nStream, uint32_t n,
                  uint32_t* pTable, uint8_t* pOut) {
  GcaRangeDecoder rc;
  rc.Start(pStream, nStream);
  uint32_t literals[kLimit], lengths[kLimit];
  for (unsigned i = 0; i < kLimit; ++i) literals[i] = lengths[i] = 2048;
  for (int i = 0; i < kGcaLzpTableSize; ++i) pTable[i] = kNoPosition;
  uint32_t h = 0, s = 0, o = 0;
  while (o < n) {
    const uint32_t k = rc.Number(literals, kLimit, kShift);
    if (k > n - o || k > m - s) GcaThrowDamaged();
    for (uint32_t i = 0; i < k; ++i) {
      const uint8_t b = pSource[s++];
      pOut[o] = b;
      // Records that the byte at o followed context h; a later match in this context starts
      // copying from there.
      pTable[h] = o;
      h = ((h << 8) | b) & 0xFFFF;
      ++o;
    }
    if (o >= n) break;
    // Number can return up to 2^32 - 1, so the 64 is added in 64 bits.
    const uint64_t nLength = static_cast<uint64_t>(rc.Number(lengths, kLimit, kShift)) + kGcaLzpMinMatch;
    uint32_t p = pTable[h];
    if (p == kNoPosition || p >= o || nLength > n - o) GcaThrowDamaged();
    for (uint64_t i = 0; i < nLength; ++i) {
      const uint8_t b = pOut[p++];
      pOut[o] = b;
      pTable[h] = o;
      h = ((h << 8) | b) & 0xFFFF;
      ++o;
    }
  }
}
