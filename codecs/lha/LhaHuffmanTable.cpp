/*
 * Turns code lengths into a canonical Huffman decoder: Reset sets the symbol count and table width
 * and empties the table, and Build assigns codes by length, then symbol. Codes that fit the table
 * fill its entries directly; longer ones are listed by length for DecodeLong. Reset must come
 * before Build, which reads what Reset sets.
 */
#include "LhaHuffmanTable.h"

void CLhaHuffmanTable::Reset(int nSymbols, int nTableBits) {
  m_nSymbols = nSymbols;
  m_nTableBits = nTableBits;
  for (int i = 0; i < (1 << nTableBits); i++) m_table[i] = kHole;
  for (int len = 0; len <= kMaxLength; len++) m_count[len] = m_first[len] = m_offset[len] = 0;
}

void CLhaHuffmanTable::SetSingle(int nSymbol) {
  for (int i = 0; i < (1 << m_nTableBits); i++) m_table[i] = static_cast<WORD>(nSymbol);
  for (int len = 0; len <= kMaxLength; len++) m_count[len] = 0;
}

BOOL CLhaHuffmanTable::Build(const BYTE* pLengths) {
  unsigned count[kMaxLength + 1] = {};
  for (int s = 0; s < m_nSymbols; s++) {
    if (pLengths[s] > kMaxLength) return FALSE;
    count[pLengths[s]]++;
  }
  unsigned nSpace = 0;
  // Each code of length len takes 2^(16-len) of the 16-bit space: lengths 1, 2, 2 give 32768 +
  // 2*16384 = 65536, a full code, and anything more cannot be decoded.
  for (int len = 1; len <= kMaxLength; len++) nSpace += count[len] << (kMaxLength - len);
  if (nSpace == 0) return TRUE;
  if (nSpace > (1u << kMaxLength)) return FALSE;

  unsigned next[kMaxLength + 2];
  unsigned code = 0, offset = 0;
  for (int len = 1; len <= kMaxLength; len++) {
    // One code of length 1 and two of length 2 give first codes 0 and (0+1)<<1 = 2, so the codes
    // are 0, 10 and 11.
    if (len > 1) code = (code + count[len - 1]) << 1;
    next[len] = code;
    m_first[len] = static_cast<WORD>(code);
    m_count[len] = static_cast<WORD>(count[len]);
    m_offset[len] = static_cast<WORD>(offset);
    if (len > m_nTableBits) offset += count[len];
  }

  const int nBits = m_nTableBits;
  for (int i = 0; i < (1 << nBits); i++) m_table[i] = kHole;
  unsigned sorted[kMaxLength + 1];
  for (int len = 0; len <= kMaxLength; len++) sorted[len] = m_offset[len];
  for (int s = 0; s < m_nSymbols; s++) {
    int len = pLengths[s];
    if (len == 0) continue;
    unsigned c = next[len]++;
    if (len <= nBits) {
      // A short code fills every entry it prefixes: with 8 table bits, code 5 of length 3 fills
      // entries 160 to 191.
      unsigned first = c << (nBits - len), last = (c + 1) << (nBits - len);
      WORD e = static_cast<WORD>(s | len << kLengthShift);
      for (unsigned i = first; i < last; i++) m_table[i] = e;
    } else {
      m_table[c >> (len - nBits)] = kLong;
      m_sorted[sorted[len]++] = static_cast<WORD>(s);
    }
  }
  return TRUE;
}

int CLhaHuffmanTable::DecodeLong(CLhaBitReader& bits) const {
  unsigned code16 = bits.PeekBits(kMaxLength);
  for (int len = m_nTableBits + 1; len <= kMaxLength; len++) {
    // The subtraction is unsigned, so a code below the length's first wraps to a large index and
    // fails the test.
    unsigned index = (code16 >> (kMaxLength - len)) - m_first[len];
    if (index < m_count[len]) {
      bits.DropBits(len);
      return m_sorted[m_offset[len] + index];
    }
  }
  return -1;
}
