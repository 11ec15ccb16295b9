// The canonical Huffman codes of RAR 2.0, 2.9 and 5: codes given by their lengths
// (0-15), assigned in order of length and then symbol, read most significant bit first.
// A table of the first 10 bits answers most codes in one look. Damaged length sets
// (too many codes, too few) still decode to some symbol of the table, never outside it;
// the entry's checksum catches what follows.
#pragma once

#include <cstdint>

#include "RarBitInput.h"

namespace rar {

class CHuffman {
public:
  enum : unsigned { kMaxSymbols = 512 };
  void Build(const uint8_t* pLengths, unsigned nSymbols);
  // From the input or a cursor of it.
  template <class Input>
  unsigned Decode(Input& in) const {
    uint32_t bits = in.Peek16() & 0xFFFE;
    if (bits < m_limit[kQuickBits]) {
      unsigned i = bits >> (16 - kQuickBits);
      in.Skip(m_quickLength[i]);
      return m_quickSymbol[i];
    }
    unsigned nLen = kQuickBits + 1;
    while (nLen < 15 && bits >= m_limit[nLen]) ++nLen;
    in.Skip(nLen);
    uint32_t nIndex = m_first[nLen] + ((bits - m_limit[nLen - 1]) >> (16 - nLen));
    return nIndex < m_nSymbols ? m_symbols[nIndex] : m_symbols[0];
  }

private:
  enum : unsigned { kQuickBits = 10 };
  unsigned m_nSymbols = 0;
  uint32_t m_limit[16] = {};  // left-aligned bound of the codes of each length and below
  uint32_t m_first[16] = {};  // index in m_symbols of the first code of each length
  uint16_t m_symbols[kMaxSymbols] = {};
  uint8_t m_quickLength[1 << kQuickBits] = {};
  uint16_t m_quickSymbol[1 << kQuickBits] = {};
};

// The code lengths of RAR 2.9/3.x and 5 blocks: 20 lengths of a level code (4 bits
// each, 15 with a count of zeros), then nCount lengths in that code with repeats and
// runs of zeros. pOld, when given, holds the lengths before: RAR 2.9 codes each length
// as its difference from the old one.
void ReadRarCodeLengths(CBitInput& in, uint8_t* pLengths, unsigned nCount, const uint8_t* pOld);

}  // namespace rar
