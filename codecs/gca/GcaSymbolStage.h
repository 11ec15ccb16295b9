// Stage 1 of a coded GCA block: the range-coded symbols, with move-to-front and runs,
// that make the block-sorted bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The fixed parameters of a "GCF1" block and the fields of a "GCF2" block's word.
struct GcaBlockParams {
  explicit GcaBlockParams(uint32_t nWord) : m_nWord(nWord) {}
  static GcaBlockParams Fixed() { return GcaBlockParams(0x11005600u); }
  bool XorAfterSort() const { return (m_nWord >> 31) & 1; }
  bool MoveToFront() const { return (m_nWord >> 28) & 1; }
  bool Runs() const { return (m_nWord >> 24) & 1; }
  uint32_t SymbolWeight() const { return (m_nWord >> 20) & 15; }
  uint32_t RunWeight() const { return (m_nWord >> 16) & 15; }
  unsigned SymbolShift0() const { return (m_nWord >> 12) & 15; }
  unsigned RunShift0() const { return (m_nWord >> 8) & 15; }
  unsigned SymbolShift1() const { return (m_nWord >> 4) & 15; }
  unsigned RunShift1() const { return m_nWord & 15; }
  uint32_t m_nWord;
};

// The adaptive tables of stage 1; they live as long as the decoder and are reset at the
// start of every block.
struct GcaSymbolModels {
  enum { kRunEntries = 32 };
  void ResetOrder0();
  void ResetAll();
  uint32_t symbols[256];
  uint32_t runs[kRunEntries];
  uint32_t symbolContext[256][256];
  uint32_t runContext[256][kRunEntries];
};

// Decodes exactly m bytes of stream 1 into pOut; a run that would pass m is damage.
void GcaDecodeSymbols(const uint8_t* pStream, size_t nStream, uint32_t m, GcaBlockParams params,
                      GcaSymbolModels& models, uint8_t* pOut);
