#include "RarHuffman.h"

#include <cstring>

#include "RarError.h"

namespace rar {

void CHuffman::Build(const uint8_t* pLengths, unsigned nSymbols) {
  m_nSymbols = nSymbols;
  unsigned count[16] = {};
  for (unsigned i = 0; i < nSymbols; ++i) ++count[pLengths[i] & 15];
  count[0] = 0;
  uint32_t nFirstCode = 0;
  m_limit[0] = 0;
  m_first[0] = 0;
  unsigned next[16];
  for (unsigned nLen = 1; nLen < 16; ++nLen) {
    m_limit[nLen] = (nFirstCode + count[nLen]) << (16 - nLen);
    m_first[nLen] = m_first[nLen - 1] + count[nLen - 1];
    next[nLen] = m_first[nLen];
    nFirstCode = (nFirstCode + count[nLen]) << 1;
  }
  memset(m_symbols, 0, sizeof m_symbols);
  for (unsigned i = 0; i < nSymbols; ++i) {
    unsigned nLen = pLengths[i] & 15;
    if (nLen) m_symbols[next[nLen]++] = static_cast<uint16_t>(i);
  }
  for (unsigned i = 0; i < (1u << kQuickBits); ++i) {
    uint32_t bits = i << (16 - kQuickBits);
    unsigned nLen = 1;
    while (nLen < kQuickBits && bits >= m_limit[nLen]) ++nLen;
    uint32_t nIndex = m_first[nLen] + ((bits - m_limit[nLen - 1]) >> (16 - nLen));
    m_quickLength[i] = static_cast<uint8_t>(nLen);
    m_quickSymbol[i] = nIndex < nSymbols ? m_symbols[nIndex] : m_symbols[0];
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
      pLengths[i] = static_cast<uint8_t>(pOld ? (nCode + pOld[i]) & 15 : nCode);
      ++i;
    } else if (nCode < 18) {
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
