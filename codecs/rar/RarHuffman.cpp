/*
 * Builds decoding tables for canonical Huffman codes from their lengths, and reads the length sets
 * of RAR 2.9/3.x and 5 blocks. Build counts the codes of each length and derives each length's
 * left-aligned upper bound and first index into m_symbols. It then sorts the symbols by length and
 * fills the 10-bit quick table that Decode tries first.
 */
#include "RarHuffman.h"

#include <algorithm>
#include <cstring>

#include "RarError.h"

namespace rar {

void CHuffman::Build(const uint8_t* pLengths, unsigned nSymbols) {
  m_nSymbols = nSymbols;
  unsigned count[16] = {};
  for (unsigned i = 0; i < nSymbols; ++i) ++count[pLengths[i] & 15];
  // A length of 0 marks an unused symbol, so it must take no code space.
  count[0] = 0;
  uint32_t nFirstCode = 0;
  m_limit[0] = 0;
  m_first[0] = 0;
  unsigned next[16];
  for (unsigned nLen = 1; nLen < 16; ++nLen) {
    // Example: lengths 1, 2, 2 give m_limit[1] = 0x8000, m_limit[2] = 0x10000 and m_first[2] = 1,
    // so every 16-bit value falls below some bound.
    m_limit[nLen] = (nFirstCode + count[nLen]) << (16 - nLen);
    m_first[nLen] = m_first[nLen - 1] + count[nLen - 1];
    next[nLen] = m_first[nLen];
    nFirstCode = (nFirstCode + count[nLen]) << 1;
  }
  memset(m_symbols, 0, nSymbols * sizeof m_symbols[0]);
  for (unsigned i = 0; i < nSymbols; ++i) {
    unsigned nLen = pLengths[i] & 15;
    if (nLen) m_symbols[next[nLen]++] = static_cast<uint16_t>(i);
  }
  // The codes of each length up to kQuickBits fill consecutive runs of the quick table;
  // the entries from m_limit[kQuickBits] on are never looked at, as Decode takes the
  // long way there.
  const unsigned nQuickEnd = std::min<uint32_t>(m_limit[kQuickBits] >> (16 - kQuickBits), 1u << kQuickBits);
  for (unsigned nLen = 1; nLen <= kQuickBits; ++nLen) {
    unsigned i = m_limit[nLen - 1] >> (16 - kQuickBits);
    unsigned nEnd = std::min<uint32_t>(m_limit[nLen] >> (16 - kQuickBits), nQuickEnd);
    const unsigned nShift = kQuickBits - nLen;
    // For lengths 1, 2, 2 the quick table gets 512 entries of the first symbol, then 256 each of
    // the other two. An index at or past nSymbols, which only over-full length sets reach, falls
    // back to m_symbols[0].
    for (unsigned nIndex = m_first[nLen]; i < nEnd; ++nIndex) {
      uint16_t nSymbol = nIndex < nSymbols ? m_symbols[nIndex] : m_symbols[0];
      unsigned nRun = std::min(1u << nShift, nEnd - i);
      for (unsigned k = 0; k < nRun; ++k, ++i) {
        m_quickLength[i] = static_cast<uint8_t>(nLen);
        m_quickSymbol[i] = nSymbol;
      }
    }
  }
}

void ReadRarCodeLengths(CBitInput& in, uint8_t* pLengths, unsigned nCount, const uint8_t* pOld) {
  const unsigned kLevelCodes = 20;
  uint8_t levels[kLevelCodes];
  for (unsigned i = 0; i < kLevelCodes; ++i) {
    in.Fill();
    unsigned nLen = in.Bits(4);
    if (nLen == 15) {
      unsigned nZeros = in.Bits(4);
      if (nZeros != 0) {
        // A 15 with a nonzero count n stands for n+2 zero lengths, cut off at the 20th. The --i
        // cancels the loop's ++i, because i already points past the run.
        for (nZeros += 2; nZeros > 0 && i < kLevelCodes; --nZeros) levels[i++] = 0;
        --i;
        continue;
      }
    }
    levels[i] = static_cast<uint8_t>(nLen);
  }
  CHuffman level;
  level.Build(levels, kLevelCodes);
  for (unsigned i = 0; i < nCount;) {
    in.Fill();
    unsigned nCode = level.Decode(in);
    if (nCode < 16) {
      // With pOld each code is added to the old length modulo 16: an old 14 and a code of 5 give
      // 3.
      pLengths[i] = static_cast<uint8_t>(pOld ? (nCode + pOld[i]) & 15 : nCode);
      ++i;
    } else if (nCode < 18) {
      // Codes 16 and 17 repeat the previous length 3-10 or 11-138 times, so they need a length
      // before them. Codes 18 and 19 write zeros in the same counts. Every run stops at nCount.
      unsigned n = nCode == 16 ? in.Bits(3) + 3 : in.Bits(7) + 11;
      if (i == 0) FailData();
      for (; n > 0 && i < nCount; --n, ++i) pLengths[i] = pLengths[i - 1];
    } else {
      unsigned n = nCode == 18 ? in.Bits(3) + 3 : in.Bits(7) + 11;
      for (; n > 0 && i < nCount; --n) pLengths[i++] = 0;
    }
  }
}

}  // namespace rar
