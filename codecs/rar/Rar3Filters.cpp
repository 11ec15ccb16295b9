/*
 * IdentifyRar3Filter maps a filter program to one of the standard filters by its check byte,
 * length and CRC-32. ApplyRar3Filter then runs a native routine for that filter over the block. E8
 * and Itanium rewrite the block in place and return p. Delta, Rgb and Audio read the n input bytes
 * and write their output at p+n, so they need room for 2n bytes. Each routine returns where the
 * result begins, or nullptr when a size or register value is out of range.
 */
#include "Rar3Filters.h"

#include "Crc32.h"
#include "RarBytes.h"
#include "RarCallScan.h"

#include <cstdlib>
#include <cstring>

namespace rar {

namespace {

// One standard program: its length in bytes, its CRC-32, and the filter it stands for.
struct Signature {
  uint32_t nSize;
  uint32_t nCrc;
  Rar3Filter nType;
};

const Signature kStandard[] = {
    {53, 0xAD576887, Rar3Filter::kE8},      {57, 0x3CD7E57E, Rar3Filter::kE8E9},
    {120, 0x3769893F, Rar3Filter::kItanium}, {29, 0x0E06077D, Rar3Filter::kDelta},
    {149, 0x1C2C5DC8, Rar3Filter::kRgb},     {216, 0xBC85E701, Rar3Filter::kAudio},
};

// Turns the 32-bit operand after each E8 (and E9 when asked) opcode into a relative value,
// counting from the byte after the opcode plus nFileOffset. With offset 0x100, the operand 0x500
// becomes 0x400. A negative operand whose sum with the offset is not negative gains kFileSize.
// Operands at or above kFileSize are left alone.
uint8_t* E8(uint8_t* p, size_t n, uint32_t nFileOffset, bool bE9) {
  const uint32_t kFileSize = 0x1000000;
  if (n < 4) return p;
  // The operand's four bytes after the opcode at i must lie inside the block, so i stops at n-5.
  for (size_t i = 0; i < n - 4;) {
    // The words passed over end short of the last four bytes, as this loop does.
    if (n > 5) i = SkipPastNoOpcode(p, i, n - 5, bE9);
    uint8_t b = p[i++];
    if (b != 0xE8 && !(bE9 && b == 0xE9)) continue;
    uint32_t nOffset = static_cast<uint32_t>(i) + nFileOffset;
    uint32_t nAddr = Get32(p + i);
    if (nAddr & 0x80000000) {
      if (((nAddr + nOffset) & 0x80000000) == 0) Put32(p + i, nAddr + kFileSize);
    } else if ((nAddr - kFileSize) & 0x80000000) {
      Put32(p + i, nAddr - nOffset);
    }
    i += 4;
  }
  return p;
}

// A little-endian read of nCount bits from bit nBit. With a shift of at most 7, the counts used
// here (4 and 20) fit in the 32-bit load.
uint32_t ItaniumBits(const uint8_t* p, unsigned nBit, unsigned nCount) {
  return (Get32(p + nBit / 8) >> (nBit & 7)) & (0xFFFFFFFFu >> (32 - nCount));
}

// Writes v across four bytes. The mask shifts one byte at a time and fills its top with ones, so
// bits past the field keep their values.
void ItaniumSetBits(uint8_t* p, uint32_t v, unsigned nBit, unsigned nCount) {
  p += nBit / 8;
  unsigned nShift = nBit & 7;
  uint32_t nMask = ~((0xFFFFFFFFu >> (32 - nCount)) << nShift);
  v <<= nShift;
  for (unsigned i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>((p[i] & nMask) | v);
    nMask = (nMask >> 8) | 0xFF000000;
    v >>= 8;
  }
}

uint8_t* Itanium(uint8_t* p, size_t n, uint32_t nFileOffset) {
  static const uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  if (n < 21) return p;
  nFileOffset >>= 4;
  // Works on 16-byte bundles, with nFileOffset as the bundle index. A template below 0x10 is
  // skipped. kMasks picks which of the three 41-bit slots, starting at bit 5, are checked. A slot
  // whose 4-bit field at +37 is 5 has the bundle index subtracted from its 20-bit field at +13.
  for (size_t i = 0; i < n - 21; i += 16, ++nFileOffset) {
    uint8_t* q = p + i;
    int nTemplate = (q[0] & 0x1F) - 0x10;
    if (nTemplate < 0) continue;
    uint8_t nMask = kMasks[nTemplate];
    for (unsigned nSlot = 0; nSlot < 3; ++nSlot) {
      if (!(nMask & (1u << nSlot))) continue;
      unsigned nStart = nSlot * 41 + 5;
      if (ItaniumBits(q, nStart + 37, 4) != 5) continue;
      uint32_t nTarget = ItaniumBits(q, nStart + 13, 20);
      ItaniumSetBits(q, (nTarget - nFileOffset) & 0xFFFFF, nStart + 13, 20);
    }
  }
  return p;
}

// The input holds each channel's bytes in a row, and the output interleaves them. With 2 channels
// and n=4, input bytes 0 and 1 go to p[4] and p[6], and bytes 2 and 3 go to p[5] and p[7]. Each
// output byte is the previous byte of its channel minus the input byte.
uint8_t* Delta(uint8_t* p, size_t n, uint32_t nChannels) {
  if (nChannels == 0 || nChannels > 1024) return nullptr;
  const uint8_t* src = p;
  for (uint32_t c = 0; c < nChannels; ++c) {
    uint8_t nPrev = 0;
    for (size_t i = n + c; i < 2 * n; i += nChannels) p[i] = nPrev = static_cast<uint8_t>(nPrev - *src++);
  }
  return p + n;
}

// The width field less 3 is the row stride in bytes. Each of three planes, three bytes apart, is
// predicted from left, upper and upper-left with the Paeth choice. For left 10, upper 20 and
// upper-left 15 the estimate is 15; pc is 0, so upper-left wins. Green is then added back to the
// bytes on either side of it, starting at nPosR.
uint8_t* Rgb(uint8_t* p, size_t n, uint32_t nWidthField, uint32_t nPosR) {
  if (n < 3 || nWidthField < 3 || nWidthField - 3 > n || nPosR > 2) return nullptr;
  size_t nWidth = nWidthField - 3;
  const uint8_t* src = p;
  uint8_t* dst = p + n;
  for (size_t c = 0; c < 3; ++c) {
    unsigned nPrev = 0;
    for (size_t i = c; i < n; i += 3) {
      unsigned nPredicted = nPrev;
      if (i >= nWidth + 3) {
        unsigned nUpper = dst[i - nWidth];
        unsigned nUpperLeft = dst[i - nWidth - 3];
        nPredicted = nPrev + nUpper - nUpperLeft;
        int pa = abs(static_cast<int>(nPredicted - nPrev));
        int pb = abs(static_cast<int>(nPredicted - nUpper));
        int pc = abs(static_cast<int>(nPredicted - nUpperLeft));
        if (pa <= pb && pa <= pc) nPredicted = nPrev;
        else if (pb <= pc) nPredicted = nUpper;
        else nPredicted = nUpperLeft;
      }
      dst[i] = static_cast<uint8_t>(nPredicted - *src++);
      nPrev = dst[i];
    }
  }
  for (size_t i = nPosR; i + 2 < n; i += 3) {
    uint8_t g = dst[i + 1];
    dst[i] = static_cast<uint8_t>(dst[i] + g);
    dst[i + 2] = static_cast<uint8_t>(dst[i + 2] + g);
  }
  return dst;
}

// Each channel runs its own three-weight predictor over every nChannels-th byte. The weight update
// runs on the channel's first byte and then on every 32nd byte.
uint8_t* Audio(uint8_t* p, size_t n, uint32_t nChannels) {
  if (nChannels == 0 || nChannels > 128) return nullptr;
  const uint8_t* src = p;
  uint8_t* dst = p + n;
  for (uint32_t c = 0; c < nChannels; ++c) {
    unsigned nPrev = 0;
    int nPrevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    unsigned dif[7] = {};
    unsigned nCount = 0;
    for (size_t i = c; i < n; i += nChannels, ++nCount) {
      d3 = d2;
      d2 = nPrevDelta - d1;
      d1 = nPrevDelta;
      unsigned nPredicted = 8 * nPrev + k1 * d1 + k2 * d2 + k3 * d3;
      nPredicted = (nPredicted >> 3) & 0xFF;
      unsigned nByte = *src++;
      nPredicted = (nPredicted - nByte) & 0xFF;
      dst[i] = static_cast<uint8_t>(nPredicted);
      nPrevDelta = static_cast<int8_t>(nPredicted - nPrev);
      nPrev = nPredicted;
      int d = static_cast<int8_t>(nByte) * 8;
      dif[0] += abs(d);
      dif[1] += abs(d - d1);
      dif[2] += abs(d + d1);
      dif[3] += abs(d - d2);
      dif[4] += abs(d + d2);
      dif[5] += abs(d - d3);
      dif[6] += abs(d + d3);
      if ((nCount & 0x1F) == 0) {
        unsigned nMin = dif[0], nWhich = 0;
        dif[0] = 0;
        for (unsigned j = 1; j < 7; ++j) {
          if (dif[j] < nMin) {
            nMin = dif[j];
            nWhich = j;
          }
          dif[j] = 0;
        }
        switch (nWhich) {
        case 1: if (k1 >= -16) --k1; break;
        case 2: if (k1 < 16) ++k1; break;
        case 3: if (k2 >= -16) --k2; break;
        case 4: if (k2 < 16) ++k2; break;
        case 5: if (k3 >= -16) --k3; break;
        case 6: if (k3 < 16) ++k3; break;
        }
      }
    }
  }
  return dst;
}

}  // namespace

// The size must also match exactly, so a program of the right CRC but another length is not taken
// as standard.
Rar3Filter IdentifyRar3Filter(const uint8_t* pCode, size_t nCode) {
  // The first byte is an XOR of the rest: a program that fails it is not one RAR wrote.
  if (nCode == 0) return Rar3Filter::kNone;
  uint8_t nXor = 0;
  for (size_t i = 1; i < nCode; ++i) nXor ^= pCode[i];
  if (nXor != pCode[0]) return Rar3Filter::kNone;
  uint32_t nCrc = crc::Crc32(0, pCode, nCode);
  for (const Signature& s : kStandard)
    if (s.nSize == nCode && s.nCrc == nCrc) return s.nType;
  return Rar3Filter::kNone;
}

// r[6] gives E8 and Itanium their file offset. r[0] holds the channel count or the width field,
// and r[1] holds the red position. Filters that write to p+n get half the memory limit.
uint8_t* ApplyRar3Filter(Rar3Filter nType, const Rar3FilterRegs& regs, uint8_t* p, size_t n) {
  switch (nType) {
  case Rar3Filter::kE8:
  case Rar3Filter::kE8E9:
    if (n > kRar3FilterMemory) return nullptr;
    return E8(p, n, regs.r[6], nType == Rar3Filter::kE8E9);
  case Rar3Filter::kItanium:
    if (n > kRar3FilterMemory) return nullptr;
    return Itanium(p, n, regs.r[6]);
  case Rar3Filter::kDelta:
    if (n > kRar3FilterMemory / 2) return nullptr;
    return Delta(p, n, regs.r[0]);
  case Rar3Filter::kRgb:
    if (n > kRar3FilterMemory / 2) return nullptr;
    return Rgb(p, n, regs.r[0], regs.r[1]);
  case Rar3Filter::kAudio:
    if (n > kRar3FilterMemory / 2) return nullptr;
    return Audio(p, n, regs.r[0]);
  default:
    return nullptr;
  }
}

}  // namespace rar
