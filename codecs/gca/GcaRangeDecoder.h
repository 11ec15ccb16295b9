// The adaptive binary range decoder of GCA's coded blocks: 31-bit arithmetic, a
// probability of a 0 bit in 1/4096 per model entry, each entry moved by a shift.
// Bytes past the end of the stream read as 0, so a short stream decodes to garbage
// that the stages' bounds then refuse, never to a read past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GcaError.h"

class GcaRangeDecoder {
public:
  void Start(const uint8_t* pData, size_t nSize) {
    m_p = pData;
    m_pEnd = pData + nSize;
    NextByte();
    m_nLast = NextByte();
    m_nLow = m_nLast >> 1;
    m_nRange = 128;
  }

  unsigned Bit(uint32_t& p, unsigned nShift) {
    Normalize();
    const uint32_t nBound = (m_nRange >> 12) * p;
    if (m_nLow < nBound) {
      m_nRange = nBound;
      p += (4096 - p) >> nShift;
      return 0;
    }
    m_nLow -= nBound;
    m_nRange -= nBound;
    p -= p >> nShift;
    return 1;
  }

  // The order-0 and the context probability weighed w against 4 - w; both learn.
  unsigned MixedBit(uint32_t& p0, unsigned s0, uint32_t& p1, unsigned s1, uint32_t w) {
    Normalize();
    const uint32_t p = (p0 * (4 - w) + p1 * w) >> 2;
    const uint32_t nBound = (m_nRange >> 12) * p;
    if (m_nLow < nBound) {
      m_nRange = nBound;
      p0 += (4096 - p0) >> s0;
      p1 += (4096 - p1) >> s1;
      return 0;
    }
    m_nLow -= nBound;
    m_nRange -= nBound;
    p0 -= p0 >> s0;
    p1 -= p1 >> s1;
    return 1;
  }

  unsigned PlainBit() {
    Normalize();
    const uint32_t nHalf = m_nRange >> 1;
    if (m_nLow < nHalf) {
      m_nRange = nHalf;
      return 0;
    }
    m_nLow -= nHalf;
    m_nRange -= nHalf;
    return 1;
  }

  unsigned Tree(uint32_t* pTable, int nBits, unsigned nShift) {
    unsigned node = 1;
    for (int i = 0; i < nBits; ++i) node = 2 * node + Bit(pTable[node], nShift);
    return node - (1u << nBits);
  }

  unsigned TreeMixed(uint32_t* pOrder0, uint32_t* pContext, int nBits, unsigned s0, unsigned s1, uint32_t w) {
    unsigned node = 1;
    for (int i = 0; i < nBits; ++i) node = 2 * node + MixedBit(pOrder0[node], s0, pContext[node], s1, w);
    return node - (1u << nBits);
  }

  // Unary count of 0 bits (at most nLimit), then as many plain bits as the count less one.
  uint32_t Number(uint32_t* pTable, unsigned nLimit, unsigned nShift) {
    unsigned i = 0;
    while (i < nLimit && Bit(pTable[i], nShift) == 0) ++i;
    return Tail(i);
  }

  uint32_t NumberMixed(uint32_t* pOrder0, uint32_t* pContext, unsigned nLimit, unsigned s0, unsigned s1,
                       uint32_t w) {
    unsigned i = 0;
    while (i < nLimit && MixedBit(pOrder0[i], s0, pContext[i], s1, w) == 0) ++i;
    return Tail(i);
  }

private:
  uint32_t Tail(unsigned i) {
    if (i < 2) return i;
    uint32_t x = 0;
    for (unsigned k = 1; k < i; ++k) x = (x << 1) | PlainBit();
    return x + (1u << (i - 1));
  }
  uint32_t NextByte() { return m_p < m_pEnd ? *m_p++ : 0; }
  void Normalize() {
    while (m_nRange <= 0x800000u) {
      // Only a damaged stream empties the range; it would never fill again.
      if (m_nRange == 0) GcaThrowDamaged();
      m_nLow = (m_nLow << 8) | ((m_nLast & 1) << 7);
      m_nLast = NextByte();
      m_nLow |= m_nLast >> 1;
      m_nRange <<= 8;
    }
  }

  const uint8_t* m_p = nullptr;
  const uint8_t* m_pEnd = nullptr;
  uint32_t m_nLast = 0;
  uint32_t m_nLow = 0;
  uint32_t m_nRange = 0;
};
