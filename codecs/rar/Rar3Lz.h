// The method of RAR 2.9 and 3.x (unpack versions 29 and 36): blocks of LZ (Huffman-
// coded literals, matches, repeated and short distances and filter records, under
// tables that the stream may replace at any block end) or of PPMd, whose escape byte
// brings matches, filter records and block ends. A solid archive goes on with the
// window, the tables, the distances, the PPMd model and the filter definitions of
// the entry before.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Rar3Filters.h"
#include "Rar3Ppmd.h"
#include "RarBitInput.h"
#include "RarHuffman.h"
#include "RarOutput.h"
#include "RarWindow.h"

namespace rar {

class CRar3Lz {
public:
  explicit CRar3Lz(CWindow& window) : m_window(window) {}
  // Decodes one entry's data. bSolid goes on from the entry before.
  void Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize, bool bSizeKnown);

private:
  enum : unsigned { kMainCodes = 299, kDistCodes = 60, kLowDistCodes = 17, kRepCodes = 28 };
  enum : unsigned { kTableSize = kMainCodes + kDistCodes + kLowDistCodes + kRepCodes };

  // A filter program defined in the stream, which later records may name again.
  struct Definition {
    Rar3Filter nType;
    uint32_t nLastLength;
    uint32_t nExecCount;
  };
  // A filter waiting for its block to be decoded.
  struct Pending {
    uint64_t nStart;  // absolute window position
    uint32_t nLength;
    Rar3Filter nType;
    Rar3FilterRegs regs;
  };

  void Reset();
  void ReadTables(CBitInput& in);
  // False when the block end also ends the entry.
  bool ReadEndOfBlock(CBitInput& in);
  void ReadFilterRecord(CBitInput& in);
  // The same record inside a PPMd block, its bytes given by the model.
  void ReadPpmdFilterRecord();
  int PpmdByte();
  // False when the escape ends the entry.
  bool PpmdEscape(CBitInput& in);
  void AddFilter(const uint8_t* pRecord, size_t nRecord, unsigned nFlags);
  void CopyMatch(uint32_t nDistance, unsigned nLength);
  void InsertOldDist(uint32_t nDistance);
  void Flush(uint64_t nUpTo, COutput& out);

  CWindow& m_window;
  CHuffman m_main, m_dist, m_lowDist, m_rep;
  uint8_t m_oldTable[kTableSize] = {};
  bool m_bTablesRead = false;
  bool m_bPpmd = false;
  int m_nEscape = 2;
  CRar3Ppmd m_ppmd;
  uint32_t m_oldDist[4] = {};
  unsigned m_nLastLength = 0;
  unsigned m_nPrevLowDist = 0;
  unsigned m_nLowDistRepeats = 0;
  uint64_t m_nStreamStart = 0;
  uint64_t m_nFileStart = 0;
  uint64_t m_nFlushed = 0;
  std::vector<Definition> m_definitions;
  size_t m_nLastFilter = 0;
  std::vector<Pending> m_pending;
  std::vector<uint8_t> m_record;
  // From calloc, once at the largest size a block may have: pages that no filter
  // reaches are never touched, and no growth clears the buffer again. Filters may read
  // bytes they have not written (the picture filter's row above), which are zeros or
  // an earlier block's.
  std::unique_ptr<uint8_t[], void (*)(void*)> m_filterBuffer{nullptr, std::free};
};

}  // namespace rar
