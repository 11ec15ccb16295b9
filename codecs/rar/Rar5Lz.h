// RAR 5's LZ method (unpack version 50): blocks of Huffman-coded literals, matches,
// repeated distances and filter records, each block saying its size and whether new
// tables come with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Rar5Filters.h"
#include "RarBitInput.h"
#include "RarHuffman.h"
#include "RarOutput.h"
#include "RarWindow.h"

namespace rar {

class CRar5Lz {
public:
  explicit CRar5Lz(CWindow& window) : m_window(window) {}
  // Decodes one entry's data. bSolid goes on from the entry before: the distances,
  // the tables and the window.
  void Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize, bool bSizeKnown);

private:
  struct Filter {
    uint64_t nStart;  // absolute window position
    uint32_t nLength;
    Rar5Filter nType;
    unsigned nChannels;
  };
  enum : unsigned { kMainCodes = 306, kDistCodes = 64, kLowDistCodes = 16, kRepCodes = 44 };

  void ReadBlockHeader(CBitInput& in);
  void ReadTables(CBitInput& in);
  void ReadFilter(CBitInput::Cursor& in);
  static unsigned SlotToLength(CBitInput::Cursor& in, unsigned nSlot);
  void CopyMatch(uint64_t nDistance, unsigned nLength);
  void Flush(uint64_t nUpTo, COutput& out);

  CWindow& m_window;
  CHuffman m_main, m_dist, m_lowDist, m_rep;
  bool m_bTables = false;
  uint64_t m_oldDist[4] = {};
  unsigned m_nLastLength = 0;
  uint64_t m_nStreamStart = 0;  // where the solid stream began: no match reaches before it
  uint64_t m_nFileStart = 0;
  uint64_t m_nFlushed = 0;
  std::vector<Filter> m_filters;
  // Never cleared: each filter fills what it reads.
  std::unique_ptr<uint8_t[]> m_filterBuffer;
  // The block being read: where its data ends, in bits from the entry's start.
  uint64_t m_nBlockEnd = 0;
  bool m_bLastBlock = false;
};

}  // namespace rar
