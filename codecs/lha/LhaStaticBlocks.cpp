// The heads of the static Huffman blocks: the code tables each block starts with.
#include <cstring>

#include "LhaDecoder.h"

namespace {
const int kLengthCodes = 19;  // NT
}

// -lh4- to -lh7-: the block's symbol count, the code-length code, the symbol lengths and
// the distance lengths.
BOOL CLhaDecoder::ReadBlockHead() {
  m_nBlockLeft = static_cast<WORD>(m_bits.TakeBits(16));
  return ReadSmallLengths(kLengthCodes, 5, 3, m_lengthCode) && ReadSymbolLengths() &&
         ReadSmallLengths(m_nDistanceCodes, m_nDistanceBits, -1, m_distances);
}

// How many lengths follow (at most nCount); 0 when the block uses one symbol, which is read
// and set at once.
BOOL CLhaDecoder::ReadLengthCount(int nCount, int nCountBits, CLhaHuffmanTable& table, int* pCount) {
  int k = static_cast<int>(m_bits.TakeBits(nCountBits));
  *pCount = k;
  if (k == 0) {
    int v = static_cast<int>(m_bits.TakeBits(nCountBits));
    if (v >= nCount) return FALSE;
    table.SetSingle(v);
  }
  return k <= nCount;
}

// nCount lengths of at most 16 in 3 bits each, longer ones as 7 and a run of 1 bits; after
// the length at index nSpecial, a 2-bit count of zero lengths. A count of 0 sets one symbol
// for the whole block.
BOOL CLhaDecoder::ReadSmallLengths(int nCount, int nCountBits, int nSpecial, CLhaHuffmanTable& table) {
  int k;
  if (!ReadLengthCount(nCount, nCountBits, table, &k)) return FALSE;
  if (k == 0) return TRUE;
  int i = 0;
  while (i < k) {
    int c = static_cast<int>(m_bits.TakeBits(3));
    if (c == 7) {
      while (m_bits.TakeBit())
        if (++c > CLhaHuffmanTable::kMaxLength) return FALSE;
    }
    m_smallLengths[i++] = static_cast<BYTE>(c);
    if (i == nSpecial) {
      int z = static_cast<int>(m_bits.TakeBits(2));
      if (i + z > nCount) return FALSE;
      while (z-- > 0) m_smallLengths[i++] = 0;
    }
  }
  while (i < nCount) m_smallLengths[i++] = 0;
  return table.Build(m_smallLengths);
}

// The 510 symbol lengths through the code-length code: codes 3-18 are lengths 1-16, codes
// 0-2 runs of zero lengths (1; 3-18; 20-531). A count of 0 sets one symbol for the block.
BOOL CLhaDecoder::ReadSymbolLengths() {
  const int nSymbols = CLhaHuffmanTable::kMaxSymbols;
  int k;
  if (!ReadLengthCount(nSymbols, 9, m_symbols, &k)) return FALSE;
  if (k == 0) return TRUE;
  int i = 0;
  while (i < k) {
    int h = m_lengthCode.Decode(m_bits);
    if (h < 0) return FALSE;
    if (h > 2) {
      m_symbolLengths[i++] = static_cast<BYTE>(h - 2);
      continue;
    }
    int nRun = h == 0 ? 1 : h == 1 ? static_cast<int>(m_bits.TakeBits(4)) + 3 : static_cast<int>(m_bits.TakeBits(9)) + 20;
    if (i + nRun > nSymbols) return FALSE;
    memset(m_symbolLengths + i, 0, nRun);
    i += nRun;
  }
  memset(m_symbolLengths + i, 0, nSymbols - i);
  return m_symbols.Build(m_symbolLengths);
}

// -lh3-: the block's symbol count; 286 symbol lengths as a flag bit and 4 bits each; then
// either 128 distance lengths of 4 bits or the fixed ones. Three leading lengths of 1 stand
// for a single symbol instead.
BOOL CLhaDecoder::ReadLh3BlockHead() {
  m_nBlockLeft = static_cast<WORD>(m_bits.TakeBits(16));
  const int nSymbols = 286;
  bool bSingle = false;
  for (int i = 0; i < nSymbols; i++) {
    m_symbolLengths[i] = m_bits.TakeBit() ? static_cast<BYTE>(m_bits.TakeBits(4) + 1) : 0;
    if (i == 2 && m_symbolLengths[0] == 1 && m_symbolLengths[1] == 1 && m_symbolLengths[2] == 1) {
      int v = static_cast<int>(m_bits.TakeBits(9));
      if (v >= nSymbols) return FALSE;
      m_symbols.SetSingle(v);
      bSingle = true;
      break;
    }
  }
  if (!bSingle && !m_symbols.Build(m_symbolLengths)) return FALSE;

  const int nCodes = 128;
  if (!m_bits.TakeBit()) {
    LoadFixedLengths(1, m_smallLengths);
    return m_distances.Build(m_smallLengths);
  }
  for (int i = 0; i < nCodes; i++) {
    m_smallLengths[i] = static_cast<BYTE>(m_bits.TakeBits(4));
    if (i == 2 && m_smallLengths[0] == 1 && m_smallLengths[1] == 1 && m_smallLengths[2] == 1) {
      // The single distance code is 7 bits wide: the 128 codes of the 8 KB window.
      m_distances.SetSingle(static_cast<int>(m_bits.TakeBits(7)));
      return TRUE;
    }
  }
  return m_distances.Build(m_smallLengths);
}

// The fixed distance code lengths: a start length and the code numbers at which the length
// grows by one. Table 0: the 64 codes of -lh1-; table 1: the 128 codes of -lh3-.
void CLhaDecoder::LoadFixedLengths(int nTable, BYTE* pLengths) {
  static const int s_fixed[2][9] = {{3, 1, 4, 12, 24, 48, -1}, {2, 1, 1, 3, 6, 13, 31, 78, -1}};
  const int nCodes = nTable == 0 ? 64 : 128;
  const int* pStep = s_fixed[nTable];
  int nLength = *pStep++;
  for (int i = 0; i < nCodes; i++) {
    while (*pStep == i) {
      nLength++;
      pStep++;
    }
    pLengths[i] = static_cast<BYTE>(nLength);
  }
}
