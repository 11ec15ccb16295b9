// PPMd variant H as RAR 2.9/3.x uses it for text: an order-2 to order-64 context model
// in a memory of 1 to 256 MB, driven by a carry-less range decoder reading whole bytes.
// The model must grow, rescale and restart exactly as the encoder's did, so its
// allocator keeps the same units, free lists and gluing of free blocks. Every reference
// the model follows is checked against its memory: damaged data ends in an error, never
// in a read outside it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "RarBitInput.h"

namespace rar {

class CRar3Ppmd {
public:
  CRar3Ppmd();
  ~CRar3Ppmd();
  CRar3Ppmd(const CRar3Ppmd&) = delete;
  CRar3Ppmd& operator=(const CRar3Ppmd&) = delete;

  // Reads a PPM block's start from a byte boundary: its flags byte (the block-type bit
  // included), the memory size when the model restarts, the escape byte when it
  // changes, and the range decoder's first bytes. nEscape is left as it was unless the
  // block gives one. Throws Error::kDamagedData when the block cannot start.
  void Begin(CBitInput& in, int& nEscape);
  // The next byte, or -1 when the data cannot be decoded.
  int DecodeChar();
  // Forgets the model: a later block must restart it.
  void Drop();

private:
  struct State;
  struct Context;
  struct See {
    uint16_t nSumm;
    uint8_t nShift;
    uint8_t nCount;
  };
  enum : unsigned { kIndexes = 38, kMaxOrder = 64 };

  // ---- memory ----
  uint8_t* Ptr(uint32_t nRef) const { return m_pBase + nRef; }
  uint32_t Ref(const void* p) const { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - m_pBase); }
  Context* Ctx(uint32_t nRef) const;
  State* Stats(const Context* c) const;
  State* OneState(Context* c) const;
  static void CopyUnits(void* pDst, const void* pSrc, unsigned nUnits);
  void InsertNode(void* p, unsigned nIndex);
  void* RemoveNode(unsigned nIndex);
  void SplitBlock(void* p, unsigned nOldIndex, unsigned nNewIndex);
  void GlueFreeBlocks();
  void* AllocUnitsRare(unsigned nIndex);
  void* AllocUnits(unsigned nIndex);
  void* AllocContext();
  void* ShrinkUnits(void* pOld, unsigned nOldUnits, unsigned nNewUnits);

  // ---- model ----
  void RestartModel();
  void StartModel(unsigned nMaxOrder);
  Context* CreateSuccessors(bool bSkip);
  void UpdateModel();
  void Rescale();
  void NextContext();
  void Update1();
  void Update1First();
  void Update2();
  void UpdateBin();
  See* MakeEscFreq(unsigned nMasked, uint32_t& nEscFreq);
  // Starts the set of symbols an escape rules out.
  void NewMask();
  uint16_t* BinSumm();

  // ---- range decoder ----
  void RangeInit();
  uint32_t Threshold(uint32_t nTotal);
  void RangeDecode(uint32_t nStart, uint32_t nSize);

  CBitInput* m_pIn = nullptr;
  uint32_t m_nLow = 0, m_nCode = 0, m_nRange = 0;

  uint8_t* m_pBase = nullptr;  // calloc'd: m_nSize bytes and a unit to spare
  uint32_t m_nSize = 0;
  uint32_t m_nAllocated = 0;
  uint8_t* m_pText = nullptr;
  uint8_t* m_pUnitsStart = nullptr;
  uint8_t* m_pLoUnit = nullptr;
  uint8_t* m_pHiUnit = nullptr;
  uint32_t m_nGlueCount = 0;
  uint32_t m_freeList[kIndexes] = {};
  uint8_t m_indexToUnits[kIndexes];
  uint8_t m_unitsToIndex[128];
  uint8_t m_ns2Index[256];
  uint8_t m_ns2BsIndex[256];
  uint8_t m_hb2Flag[256];

  Context* m_pMinContext = nullptr;
  Context* m_pMaxContext = nullptr;
  State* m_pFoundState = nullptr;
  unsigned m_nOrderFall = 0, m_nInitEsc = 0, m_nPrevSuccess = 0, m_nMaxOrder = 0, m_nHiBitsFlag = 0;
  int32_t m_nRunLength = 0, m_nInitRl = 0;
  uint16_t m_binSumm[128][64];
  See m_see[25][16];
  See m_dummySee;
  // A symbol is masked while its mark equals the escape count.
  uint8_t m_charMask[256] = {};
  uint8_t m_nEscCount = 0;
};

}  // namespace rar
