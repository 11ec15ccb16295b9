#include "Rar5Filters.h"

#include "RarBytes.h"
#include "RarCallScan.h"

namespace rar {

namespace {

// Addresses are kept relative to a 16 MB space: a stored target t at offset o becomes
// t - o when 0 <= t < 16 MB, and t + 16 MB when -o <= t < 0.
void UndoX86(uint8_t* p, size_t n, uint32_t nFileOffset, bool bE9) {
  const uint32_t kSpace = 0x1000000;
  for (size_t i = 0; i + 4 < n;) {
    // The words passed over end short of the last four bytes, as this loop does.
    if (n > 5) i = SkipPastNoOpcode(p, i, n - 5, bE9);
    uint8_t b = p[i++];
    if (b != 0xE8 && !(bE9 && b == 0xE9)) continue;
    uint32_t nOffset = static_cast<uint32_t>((i + nFileOffset) % kSpace);
    uint32_t nAddr = Get32(p + i);
    if (nAddr & 0x80000000) {
      if (!((nAddr + nOffset) & 0x80000000)) Put32(p + i, nAddr + kSpace);
    } else if ((nAddr - kSpace) & 0x80000000) {
      Put32(p + i, nAddr - nOffset);
    }
    i += 4;
  }
}

}  // namespace

uint8_t* ApplyRar5Filter(Rar5Filter nType, unsigned nChannels, uint8_t* p, size_t n, uint32_t nFileOffset) {
  switch (nType) {
  case Rar5Filter::kDelta: {
    // Channel by channel: the differences of channel c fill every nChannels-th byte.
    size_t nSrc = 0;
    for (unsigned c = 0; c < nChannels; ++c) {
      uint8_t prev = 0;
      for (size_t i = c; i < n; i += nChannels) p[n + i] = prev = static_cast<uint8_t>(prev - p[nSrc++]);
    }
    return p + n;
  }
  case Rar5Filter::kE8:
  case Rar5Filter::kE8E9:
    UndoX86(p, n, nFileOffset, nType == Rar5Filter::kE8E9);
    return p;
  case Rar5Filter::kArm:
    for (size_t i = 0; i + 3 < n; i += 4) {
      // BL with the "always" condition: a 24-bit word offset.
      if (p[i + 3] != 0xEB) continue;
      uint32_t nOffset = p[i] | p[i + 1] << 8 | p[i + 2] << 16;
      nOffset -= static_cast<uint32_t>(nFileOffset + i) / 4;
      p[i] = static_cast<uint8_t>(nOffset);
      p[i + 1] = static_cast<uint8_t>(nOffset >> 8);
      p[i + 2] = static_cast<uint8_t>(nOffset >> 16);
    }
    return p;
  }
  return p;
}

}  // namespace rar
