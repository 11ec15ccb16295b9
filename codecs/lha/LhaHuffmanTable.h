// A canonical Huffman code of the static LHA methods (code lengths 1-16), decoded through a
// direct table of the first 8 or 12 bits; the few longer codes are found by their length.
#pragma once

#include "LhaBitReader.h"

class CLhaHuffmanTable {
public:
  enum { kMaxSymbols = 510, kMaxLength = 16 };

  // An empty code: every lookup fails until a code is built or set.
  void Reset(int nSymbols, int nTableBits);
  // Every lookup gives nSymbol and takes no bits (a block that uses one symbol only).
  void SetSingle(int nSymbol);
  // The canonical code of nSymbols lengths (0 = unused): codes in order of length, ties by
  // symbol. All lengths 0 leave the table as it was. FALSE when the lengths overfill the code
  // space or one is above 16; a code that leaves room unused is kept, and its holes fail.
  BOOL Build(const BYTE* pLengths);

  // The next symbol, or -1 for a bit pattern the code does not hold.
  int Decode(CLhaBitReader& bits) const {
    bits.Ensure(kMaxLength);
    unsigned e = m_table[bits.PeekBits(m_nTableBits)];
    if (e < kHole) {
      bits.DropBits(e >> kLengthShift);
      return e & kSymbolMask;
    }
    return e == kLong ? DecodeLong(bits) : -1;
  }

private:
  enum : unsigned { kLengthShift = 10, kSymbolMask = 0x3FF, kLong = 0xFFFF, kHole = 0xFFFE };
  int DecodeLong(CLhaBitReader& bits) const;

  int m_nSymbols = 0;
  int m_nTableBits = 0;
  WORD m_table[1 << 12];  // symbol | length << 10, or kLong / kHole
  // Codes longer than the table: per length the count, the first code and where its
  // symbols start in m_sorted.
  WORD m_count[kMaxLength + 1];
  WORD m_first[kMaxLength + 1];
  WORD m_offset[kMaxLength + 1];
  WORD m_sorted[kMaxSymbols];
};
