/*
 * A PPMd model and range decoder for the PPMd blocks of the RAR 3 method. Begin reads a block
 * header and, when asked, allocates a zeroed arena and restarts the model; DecodeChar then gives
 * one byte at a time, or -1 when the data cannot be decoded. The arena holds the decoded text
 * growing up from its base, then 12-byte units for contexts and state arrays, served by free lists
 * per size class. Contexts and states refer to each other by 32-bit offsets into the arena. After
 * each symbol the Update functions raise frequencies and UpdateModel adds the symbol to longer
 * contexts. The model restarts whenever the arena runs out.
 */
#include "Rar3Ppmd.h"

#include <cstring>

#include "RarError.h"

namespace rar {

namespace {

// kTop and kBot bound the range decoder's normalisation; kBinScale (16384) is the total for a
// one-state context's probability; a frequency above kMaxFreq triggers Rescale.
enum : uint32_t {
  kUnitSize = 12,
  kTop = 1u << 24,
  kBot = 1u << 15,
  kIntBits = 7,
  kPeriodBits = 7,
  kBinScale = 1u << (kIntBits + kPeriodBits),
  kMaxFreq = 124,
};

// kInitBinEsc seeds m_binSumm in RestartModel. kExpEscape is indexed by a binary probability's top
// four bits and gives m_nInitEsc, the starting escape count when a one-state context grows to two.
const uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
const uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// Rounded nSumm / 128; for example, (8192 + 32) >> 7 = 64. It moves a binary probability by about
// 1/128 of its value.
unsigned GetMean(unsigned nSumm) { return (nSumm + (1u << (kPeriodBits - 2))) >> kPeriodBits; }

}  // namespace

// Six bytes with no 4-byte field, so an array of n states fits in (n + 1) / 2 units. A successor
// at or below the text pointer is an offset into the text, the byte that followed; above it, the
// successor is a context.
struct CRar3Ppmd::State {
  uint8_t nSymbol;
  uint8_t nFreq;
  uint16_t nSuccessorLow;
  uint16_t nSuccessorHigh;
  uint32_t Successor() const { return nSuccessorLow | static_cast<uint32_t>(nSuccessorHigh) << 16; }
  void SetSuccessor(uint32_t v) {
    nSuccessorLow = static_cast<uint16_t>(v);
    nSuccessorHigh = static_cast<uint16_t>(v >> 16);
  }
};

// One unit. When nNumStats is 1, the single state is stored over nSummFreq and nStats (see
// OneState), so those two fields mean nothing then.
struct CRar3Ppmd::Context {
  uint16_t nNumStats;
  uint16_t nSummFreq;
  uint32_t nStats;
  uint32_t nSuffix;
};

namespace {
// A free block while the allocator glues neighbours together.
struct Node {
  // nStamp 0xFFFF marks a block as free during gluing, and nUnits is its length; nNext and nPrev
  // are offsets into a list headed at m_nSize.
  uint16_t nStamp;
  uint16_t nUnits;
  uint32_t nNext;
  uint32_t nPrev;
};
static_assert(sizeof(Node) == kUnitSize, "a node is one unit");
}  // namespace

CRar3Ppmd::CRar3Ppmd() {
  static_assert(sizeof(State) == 6 && sizeof(Context) == kUnitSize, "the model's units");
  unsigned k = 0;
  for (unsigned i = 0; i < kIndexes; ++i) {
    // Size classes grow by 1 unit for classes 0-3, by 2 for 4-7, by 3 for 8-11 and by 4 after
    // that: 1,2,3,4,6,8,10,12,15,… m_unitsToIndex[n-1] is the smallest class that holds n units.
    unsigned nStep = i >= 12 ? 4 : (i >> 2) + 1;
    do {
      m_unitsToIndex[k++] = static_cast<uint8_t>(i);
    } while (--nStep);
    m_indexToUnits[i] = static_cast<uint8_t>(k);
  }
  // Maps a suffix's state count minus one to a column offset in m_binSumm: 1 state gives 0, 2
  // gives 2, 3 to 11 give 4, and more give 6.
  m_ns2BsIndex[0] = 0;
  m_ns2BsIndex[1] = 2;
  memset(m_ns2BsIndex + 2, 4, 9);
  memset(m_ns2BsIndex + 11, 6, 256 - 11);
  // Counts 1 to 3 get rows 0 to 2; after that, rows take runs of 1, 2, 3, … counts. The last run,
  // counts 235 to 256, gets row 24, which stays within m_see's 25 rows.
  unsigned i = 0;
  for (; i < 3; ++i) m_ns2Index[i] = static_cast<uint8_t>(i);
  for (unsigned m = i, nLeft = 1, nStep = 1; i < 256; ++i) {
    m_ns2Index[i] = static_cast<uint8_t>(m);
    if (--nLeft == 0) {
      nLeft = ++nStep;
      ++m;
    }
  }
  // Adds 8 to an index for symbols from 0x40 up.
  memset(m_hb2Flag, 0, 0x40);
  memset(m_hb2Flag + 0x40, 8, 0x100 - 0x40);
  // Stands for contexts holding all 256 symbols, whose escape count MakeEscFreq fixes at 1. nShift
  // at kPeriodBits keeps DecodeChar's adaptation step from changing it.
  m_dummySee.nShift = kPeriodBits;
  m_dummySee.nSumm = 0;
  m_dummySee.nCount = 64;
}

CRar3Ppmd::~CRar3Ppmd() { free(m_pBase); }

void CRar3Ppmd::Drop() { m_pMinContext = nullptr; }

// ---- memory ----

inline CRar3Ppmd::Context* CRar3Ppmd::Ctx(uint32_t nRef) const {
  // Offsets at or below the text pointer are text, not contexts. The upper bound keeps the whole
  // 12-byte context inside the arena.
  if (nRef <= Ref(m_pText) || nRef > m_nSize - kUnitSize) FailData();
  return reinterpret_cast<Context*>(Ptr(nRef));
}

inline CRar3Ppmd::State* CRar3Ppmd::Stats(const Context* c) const {
  // The state array must fit in the arena, and a context holds at most 256 states.
  if (c->nStats <= Ref(m_pText) || c->nNumStats > 256 || c->nStats > m_nSize - c->nNumStats * 6u) FailData();
  return reinterpret_cast<State*>(Ptr(c->nStats));
}

CRar3Ppmd::State* CRar3Ppmd::OneState(Context* c) const { return reinterpret_cast<State*>(&c->nSummFreq); }

// A few units at a time, where an inlined memcpy of unknown size costs a string
// instruction's long start.
void CRar3Ppmd::CopyUnits(void* pDst, const void* pSrc, unsigned nUnits) {
  uint8_t* d = static_cast<uint8_t*>(pDst);
  const uint8_t* s = static_cast<const uint8_t*>(pSrc);
  for (unsigned i = 0; i < nUnits; ++i, d += kUnitSize, s += kUnitSize) {
    uint64_t a;
    uint32_t b;
    memcpy(&a, s, 8);
    memcpy(&b, s + 8, 4);
    memcpy(d, &a, 8);
    memcpy(d + 8, &b, 4);
  }
}

// Pushes onto a singly linked list whose links are the first 4 bytes of each block; an offset of 0
// ends the list.
void CRar3Ppmd::InsertNode(void* p, unsigned nIndex) {
  memcpy(p, &m_freeList[nIndex], 4);
  m_freeList[nIndex] = Ref(p);
}

// The caller must first see that m_freeList[nIndex] is non-zero.
void* CRar3Ppmd::RemoveNode(unsigned nIndex) {
  uint8_t* p = Ptr(m_freeList[nIndex]);
  memcpy(&m_freeList[nIndex], p, 4);
  return p;
}

// Keeps the first part at p and frees the rest, whole if a class fits it exactly. Otherwise the
// rest goes out as the next smaller class plus a remainder. For example, class 8 (15 units) cut to
// class 1 (2 units) leaves 13: 12 units go to class 7 and 1 to class 0. Remainders stay under 4
// units, so their index is their size minus one.
void CRar3Ppmd::SplitBlock(void* pv, unsigned nOldIndex, unsigned nNewIndex) {
  uint8_t* p = static_cast<uint8_t*>(pv);
  unsigned nDiff = m_indexToUnits[nOldIndex] - m_indexToUnits[nNewIndex];
  p += m_indexToUnits[nNewIndex] * kUnitSize;
  unsigned i = m_unitsToIndex[nDiff - 1];
  if (m_indexToUnits[i] != nDiff) {
    unsigned k = m_indexToUnits[--i];
    InsertNode(p + k * kUnitSize, nDiff - k - 1);
  }
  InsertNode(p, i);
}

void CRar3Ppmd::GlueFreeBlocks() {
  auto node = [this](uint32_t nRef) { return reinterpret_cast<Node*>(Ptr(nRef)); };
  // The spare unit past the end heads the list of free blocks.
  const uint32_t nHead = m_nSize;
  node(nHead)->nNext = node(nHead)->nPrev = nHead;
  node(nHead)->nStamp = 0;
  // The gap between LoUnit and HiUnit is on no list. Clearing its stamp stops a free block before
  // it from merging into it.
  if (m_pLoUnit != m_pHiUnit) reinterpret_cast<Node*>(m_pLoUnit)->nStamp = 0;
  for (unsigned i = 0; i < kIndexes; ++i) {
    while (m_freeList[i]) {
      Node* p = static_cast<Node*>(RemoveNode(i));
      uint32_t nRef = Ref(p);
      // At the front of the list.
      p->nPrev = nHead;
      p->nNext = node(nHead)->nNext;
      node(p->nNext)->nPrev = nRef;
      node(nHead)->nNext = nRef;
      p->nStamp = 0xFFFF;
      p->nUnits = m_indexToUnits[i];
    }
  }
  // Each free block absorbs the free blocks that follow it in memory, while the sum stays below
  // 0x10000 units.
  for (uint32_t n = node(nHead)->nNext; n != nHead; n = node(n)->nNext) {
    Node* p = node(n);
    for (;;) {
      uint32_t nNext = n + p->nUnits * kUnitSize;
      if (nNext >= m_nSize) break;
      Node* p1 = node(nNext);
      if (p1->nStamp != 0xFFFF || unsigned{p->nUnits} + p1->nUnits >= 0x10000) break;
      node(p1->nPrev)->nNext = p1->nNext;
      node(p1->nNext)->nPrev = p1->nPrev;
      p->nUnits = static_cast<uint16_t>(p->nUnits + p1->nUnits);
    }
  }
  // Merged blocks go back in pieces of 128 units to the last class, then the rest as in
  // SplitBlock. For example, 13 units become class 7 (12 units) plus a 1-unit node.
  for (uint32_t n; (n = node(nHead)->nNext) != nHead;) {
    Node* p = node(n);
    node(p->nPrev)->nNext = p->nNext;
    node(p->nNext)->nPrev = p->nPrev;
    unsigned nUnits = p->nUnits;
    uint8_t* q = reinterpret_cast<uint8_t*>(p);
    for (; nUnits > 128; nUnits -= 128, q += 128 * kUnitSize) InsertNode(q, kIndexes - 1);
    unsigned i = m_unitsToIndex[nUnits - 1];
    if (m_indexToUnits[i] != nUnits) {
      unsigned k = nUnits - m_indexToUnits[--i];
      InsertNode(q + (nUnits - k) * kUnitSize, k - 1);
    }
    InsertNode(q, i);
  }
}

// Reached when the exact class is empty and the gap is too small. It glues first when m_nGlueCount
// has run down, then splits a larger free block. Otherwise it takes memory from the top of the
// text area, or returns null. Each full miss counts down from 255 toward the next glue.
void* CRar3Ppmd::AllocUnitsRare(unsigned nIndex) {
  if (m_nGlueCount == 0) {
    m_nGlueCount = 255;
    GlueFreeBlocks();
    if (m_freeList[nIndex]) return RemoveNode(nIndex);
  }
  unsigned i = nIndex;
  do {
    if (++i == kIndexes) {
      --m_nGlueCount;
      uint32_t nBytes = m_indexToUnits[nIndex] * kUnitSize;
      if (static_cast<uint32_t>(m_pUnitsStart - m_pText) > nBytes) {
        m_pUnitsStart -= nBytes;
        return m_pUnitsStart;
      }
      return nullptr;
    }
  } while (!m_freeList[i]);
  void* p = RemoveNode(i);
  SplitBlock(p, i, nIndex);
  return p;
}

// Takes from the class's free list first, then from the bottom of the gap, which grows upward.
void* CRar3Ppmd::AllocUnits(unsigned nIndex) {
  if (m_freeList[nIndex]) return RemoveNode(nIndex);
  uint32_t nBytes = m_indexToUnits[nIndex] * kUnitSize;
  if (nBytes <= static_cast<uint32_t>(m_pHiUnit - m_pLoUnit)) {
    void* p = m_pLoUnit;
    m_pLoUnit += nBytes;
    return p;
  }
  return AllocUnitsRare(nIndex);
}

void* CRar3Ppmd::AllocContext() {
  // Contexts take units from the top of the gap downward, while state arrays take them from the
  // bottom up.
  if (m_pHiUnit != m_pLoUnit) return m_pHiUnit -= kUnitSize;
  if (m_freeList[0]) return RemoveNode(0);
  return AllocUnitsRare(0);
}

// Does nothing within the same class. Otherwise it moves the data into a free block of the smaller
// class, or frees the tail in place.
void* CRar3Ppmd::ShrinkUnits(void* pOld, unsigned nOldUnits, unsigned nNewUnits) {
  unsigned i0 = m_unitsToIndex[nOldUnits - 1];
  unsigned i1 = m_unitsToIndex[nNewUnits - 1];
  if (i0 == i1) return pOld;
  if (m_freeList[i1]) {
    void* p = RemoveNode(i1);
    memcpy(p, pOld, nNewUnits * kUnitSize);
    InsertNode(pOld, i0);
    return p;
  }
  SplitBlock(pOld, i0, i1);
  return pOld;
}

// ---- model ----

void CRar3Ppmd::RestartModel() {
  memset(m_freeList, 0, sizeof m_freeList);
  m_pText = m_pBase;
  m_pHiUnit = m_pText + m_nSize;
  // The text gets about an eighth and the units the rest. For 1 MiB: 10922 × 7 × 12 = 917448 bytes
  // of units, leaving 131128 bytes for text.
  m_pLoUnit = m_pUnitsStart = m_pHiUnit - m_nSize / 8 / kUnitSize * 7 * kUnitSize;
  m_nGlueCount = 0;
  m_nOrderFall = m_nMaxOrder;
  // For example, order 6 starts the run length at -7. While it stays negative, its top bit adds 32
  // to the m_binSumm column in BinSumm.
  m_nRunLength = m_nInitRl = -static_cast<int32_t>(m_nMaxOrder < 12 ? m_nMaxOrder : 12) - 1;
  m_nPrevSuccess = 0;
  m_pHiUnit -= kUnitSize;
  // The root is an order-0 context taking the top unit. Its 256 states at frequency 1 fill 128
  // units, and nSummFreq is 257, one more than their sum.
  m_pMinContext = m_pMaxContext = reinterpret_cast<Context*>(m_pHiUnit);
  m_pMinContext->nSuffix = 0;
  m_pMinContext->nNumStats = 256;
  m_pMinContext->nSummFreq = 256 + 1;
  m_pFoundState = reinterpret_cast<State*>(m_pLoUnit);
  m_pMinContext->nStats = Ref(m_pLoUnit);
  m_pLoUnit += 256 / 2 * kUnitSize;
  for (unsigned i = 0; i < 256; ++i) {
    m_pFoundState[i].nSymbol = static_cast<uint8_t>(i);
    m_pFoundState[i].nFreq = 1;
    m_pFoundState[i].SetSuccessor(0);
  }
  for (unsigned i = 0; i < 128; ++i)
    for (unsigned k = 0; k < 8; ++k)
      for (unsigned m = 0; m < 64; m += 8) m_binSumm[i][k + m] = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
  for (unsigned i = 0; i < 25; ++i)
    for (unsigned k = 0; k < 16; ++k) {
      m_see[i][k].nShift = kPeriodBits - 4;
      // For example, row 0 starts at 10 << 3 = 80, which gives an escape estimate of 80 >> 3 = 10.
      m_see[i][k].nSumm = static_cast<uint16_t>((5 * i + 10) << m_see[i][k].nShift);
      m_see[i][k].nCount = 4;
    }
}

void CRar3Ppmd::StartModel(unsigned nMaxOrder) {
  m_nMaxOrder = nMaxOrder;
  RestartModel();
}

// Walks suffixes and collects each state for the found symbol whose successor is still the same
// text offset. It stops at the first state that already leads to a context, then builds one
// one-state context per collected state on top of it. It returns the deepest new context, or null
// when memory runs out; bSkip leaves out the found state itself.
CRar3Ppmd::Context* CRar3Ppmd::CreateSuccessors(bool bSkip) {
  Context* c = m_pMinContext;
  uint32_t nUpBranch = m_pFoundState->Successor();
  State* ps[kMaxOrder];
  unsigned nPs = 0;
  if (!bSkip) ps[nPs++] = m_pFoundState;
  while (c->nSuffix) {
    c = Ctx(c->nSuffix);
    State* s;
    if (c->nNumStats != 1) {
      s = Stats(c);
      for (unsigned n = c->nNumStats; s->nSymbol != m_pFoundState->nSymbol; ++s)
        if (--n == 0) FailData();
    } else {
      s = OneState(c);
    }
    uint32_t nSuccessor = s->Successor();
    if (nSuccessor != nUpBranch) {
      c = Ctx(nSuccessor);
      break;
    }
    if (nPs >= kMaxOrder) FailData();
    ps[nPs++] = s;
  }
  if (nPs == 0) return c;
  if (nUpBranch >= m_nSize) FailData();
  State up;
  // The new contexts predict the byte that follows in the text, and their successor points one
  // byte further on.
  up.nSymbol = *Ptr(nUpBranch);
  up.SetSuccessor(nUpBranch + 1);
  if (c->nNumStats == 1) {
    up.nFreq = OneState(c)->nFreq;
  } else {
    if (Ref(c) <= Ref(m_pText)) return nullptr;
    State* s = Stats(c);
    for (unsigned n = c->nNumStats; s->nSymbol != up.nSymbol; ++s)
      if (--n == 0) FailData();
    uint32_t cf = s->nFreq - 1u;
    uint32_t s0 = c->nSummFreq - c->nNumStats - cf;
    // The new state's frequency comes from the symbol's share of context c. For example, nFreq 5
    // with nSummFreq 20 and 4 states gives cf 4 and s0 12; since 8 ≤ 12, the result is 1 + (20 >
    // 12) = 2.
    up.nFreq = static_cast<uint8_t>(1 + (2 * cf <= s0 ? (5 * cf > s0) : (2 * cf + 3 * s0 - 1) / (2 * s0)));
  }
  do {
    Context* c1 = static_cast<Context*>(AllocContext());
    if (!c1) return nullptr;
    c1->nNumStats = 1;
    *OneState(c1) = up;
    c1->nSuffix = Ref(c);
    ps[--nPs]->SetSuccessor(Ref(c1));
    c = c1;
  } while (nPs != 0);
  return c;
}

void CRar3Ppmd::UpdateModel() {
  State fs = *m_pFoundState;
  uint32_t nFSuccessor = fs.Successor();
  // A frequent symbol of the suffix is raised there too: by 1 up to 32 in a one-state context, or
  // by 2 in an array, where it moves one place forward if it now ties or passes its neighbour.
  if (fs.nFreq < kMaxFreq / 4 && m_pMinContext->nSuffix != 0) {
    Context* c = Ctx(m_pMinContext->nSuffix);
    if (c->nNumStats == 1) {
      State* s = OneState(c);
      if (s->nFreq < 32) ++s->nFreq;
    } else {
      State* s = Stats(c);
      if (s->nSymbol != fs.nSymbol) {
        unsigned n = c->nNumStats;
        do {
          ++s;
          if (--n == 0) FailData();
        } while (s->nSymbol != fs.nSymbol);
        if (s[0].nFreq >= s[-1].nFreq) {
          std::swap(s[0], s[-1]);
          --s;
        }
      }
      if (s->nFreq < kMaxFreq - 9) {
        s->nFreq = static_cast<uint8_t>(s->nFreq + 2);
        c->nSummFreq = static_cast<uint16_t>(c->nSummFreq + 2);
      }
    }
  }
  // At the top order, the model only builds successors for the found state and moves into them.
  if (m_nOrderFall == 0) {
    m_pMinContext = m_pMaxContext = CreateSuccessors(true);
    if (!m_pMinContext) {
      RestartModel();
      return;
    }
    m_pFoundState->SetSuccessor(Ref(m_pMinContext));
    return;
  }
  *m_pText++ = fs.nSymbol;
  uint32_t nSuccessor = Ref(m_pText);
  // A full text area restarts the model from nothing.
  if (m_pText >= m_pUnitsStart) {
    RestartModel();
    return;
  }
  if (nFSuccessor) {
    if (nFSuccessor <= nSuccessor) {
      Context* cs = CreateSuccessors(false);
      if (!cs) {
        RestartModel();
        return;
      }
      nFSuccessor = Ref(cs);
    }
    // When the order falls back to the top, states added below point at the found successor, and
    // the text goes back one byte if the two contexts differ.
    if (--m_nOrderFall == 0) {
      nSuccessor = nFSuccessor;
      m_pText -= (m_pMaxContext != m_pMinContext);
    }
  } else {
    m_pFoundState->SetSuccessor(nSuccessor);
    nFSuccessor = Ref(m_pMinContext);
  }
  unsigned ns = m_pMinContext->nNumStats;
  unsigned s0 = m_pMinContext->nSummFreq - ns - (fs.nFreq - 1u);
  // Each context from MaxContext down to MinContext lacked the symbol, so each gets a new state
  // for it.
  for (Context* c = m_pMaxContext; c != m_pMinContext; c = Ctx(c->nSuffix)) {
    unsigned ns1 = c->nNumStats;
    if (ns1 >= 256) FailData();
    if (ns1 != 1) {
      // Two states share a unit, so the array needs room only when ns1 is even. It moves only when
      // nOld + 1 units fall in a larger class. For example, 4 states in 2 units (class 1) need 3
      // units (class 2).
      if ((ns1 & 1) == 0) {
        unsigned nOld = ns1 >> 1;
        unsigned i = m_unitsToIndex[nOld - 1];
        if (i != m_unitsToIndex[nOld]) {
          void* p = AllocUnits(i + 1);
          if (!p) {
            RestartModel();
            return;
          }
          State* pOld = Stats(c);
          CopyUnits(p, pOld, nOld);
          InsertNode(pOld, i);
          c->nStats = Ref(p);
        }
      }
      // The escape count grows when this context holds fewer than half of MinContext's symbols,
      // and grows by 2 more at a quarter or less while nSummFreq is at most 8 × ns1.
      c->nSummFreq = static_cast<uint16_t>(c->nSummFreq + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (c->nSummFreq <= 8 * ns1)));
    } else {
      State* s = static_cast<State*>(AllocUnits(0));
      if (!s) {
        RestartModel();
        return;
      }
      *s = *OneState(c);
      c->nStats = Ref(s);
      // A lone state's frequency doubles below 30; otherwise it is set to 120.
      if (s->nFreq < kMaxFreq / 4 - 1) s->nFreq = static_cast<uint8_t>(s->nFreq * 2);
      else s->nFreq = kMaxFreq - 4;
      c->nSummFreq = static_cast<uint16_t>(s->nFreq + m_nInitEsc + (ns > 3));
    }
    // The new state's frequency follows fs.nFreq's share. For example, fs.nFreq 4, nSummFreq 10
    // and sf 30 give cf 128, below 180, so cf becomes 1 + 1 + 1 = 3 and nSummFreq grows by 3.
    uint32_t cf = 2 * uint32_t{fs.nFreq} * (c->nSummFreq + 6u);
    uint32_t sf = s0 + c->nSummFreq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->nSummFreq = static_cast<uint16_t>(c->nSummFreq + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c->nSummFreq = static_cast<uint16_t>(c->nSummFreq + cf);
    }
    State* s = Stats(c) + ns1;
    if (c->nStats + (ns1 + 1) * 6u > m_nSize) FailData();
    s->SetSuccessor(nSuccessor);
    s->nSymbol = fs.nSymbol;
    s->nFreq = static_cast<uint8_t>(cf);
    c->nNumStats = static_cast<uint16_t>(ns1 + 1);
  }
  m_pMaxContext = m_pMinContext = Ctx(nFSuccessor);
}

// Moves the found state to the front and adds 4 to it, then halves every frequency, rounding up
// when m_nOrderFall is non-zero. Insertion keeps the array sorted in descending order. The escape
// share is kept and halved too.
void CRar3Ppmd::Rescale() {
  State* stats = Stats(m_pMinContext);
  State* s = m_pFoundState;
  {
    State tmp = *s;
    for (; s != stats; --s) s[0] = s[-1];
    *s = tmp;
  }
  unsigned nEscFreq = m_pMinContext->nSummFreq - s->nFreq;
  s->nFreq = static_cast<uint8_t>(s->nFreq + 4);
  unsigned nAdder = m_nOrderFall != 0;
  s->nFreq = static_cast<uint8_t>((s->nFreq + nAdder) >> 1);
  unsigned nSumFreq = s->nFreq;
  unsigned i = m_pMinContext->nNumStats - 1;
  do {
    nEscFreq -= (++s)->nFreq;
    s->nFreq = static_cast<uint8_t>((s->nFreq + nAdder) >> 1);
    nSumFreq += s->nFreq;
    if (s[0].nFreq > s[-1].nFreq) {
      State* s1 = s;
      State tmp = *s1;
      do {
        s1[0] = s1[-1];
      } while (--s1 != stats && tmp.nFreq > s1[-1].nFreq);
      *s1 = tmp;
    }
  } while (--i);
  // Sorting puts any states that fell to zero at the end; they are dropped.
  if (s->nFreq == 0) {
    unsigned nNumStats = m_pMinContext->nNumStats;
    do {
      ++i;
    } while ((--s)->nFreq == 0);
    nEscFreq += i;
    m_pMinContext->nNumStats = static_cast<uint16_t>(m_pMinContext->nNumStats - i);
    // With one state left, the context turns into a one-state context. Its frequency is halved,
    // rounding up, once for each halving that brings the escape count to 1, and the array's units
    // are freed.
    if (m_pMinContext->nNumStats == 1) {
      State tmp = *stats;
      do {
        tmp.nFreq = static_cast<uint8_t>(tmp.nFreq - (tmp.nFreq >> 1));
        nEscFreq >>= 1;
      } while (nEscFreq > 1);
      InsertNode(stats, m_unitsToIndex[((nNumStats + 1) >> 1) - 1]);
      *(m_pFoundState = OneState(m_pMinContext)) = tmp;
      return;
    }
    unsigned n0 = (nNumStats + 1) >> 1, n1 = (m_pMinContext->nNumStats + 1u) >> 1;
    if (n0 != n1) m_pMinContext->nStats = Ref(ShrinkUnits(stats, n0, n1));
  }
  m_pMinContext->nSummFreq = static_cast<uint16_t>(nSumFreq + nEscFreq - (nEscFreq >> 1));
  m_pFoundState = Stats(m_pMinContext);
}

void CRar3Ppmd::NextContext() {
  uint32_t n = m_pFoundState->Successor();
  // Moves straight on only at the top order and to a real context; text successors and lower
  // orders go through UpdateModel.
  if (m_nOrderFall == 0 && n > Ref(m_pText)) m_pMinContext = m_pMaxContext = Ctx(n);
  else UpdateModel();
}

void CRar3Ppmd::Update1First() {
  // A hit counts as a success when the symbol held more than half of the context's total.
  m_nPrevSuccess = 2u * m_pFoundState->nFreq > m_pMinContext->nSummFreq;
  m_nRunLength += m_nPrevSuccess;
  m_pMinContext->nSummFreq = static_cast<uint16_t>(m_pMinContext->nSummFreq + 4);
  m_pFoundState->nFreq = static_cast<uint8_t>(m_pFoundState->nFreq + 4);
  if (m_pFoundState->nFreq > kMaxFreq) Rescale();
  NextContext();
}

void CRar3Ppmd::Update1() {
  State* s = m_pFoundState;
  s->nFreq = static_cast<uint8_t>(s->nFreq + 4);
  m_pMinContext->nSummFreq = static_cast<uint16_t>(m_pMinContext->nSummFreq + 4);
  // Swapping with the state before keeps the most frequent states near the front.
  if (s[0].nFreq > s[-1].nFreq) {
    std::swap(s[0], s[-1]);
    m_pFoundState = --s;
    if (s->nFreq > kMaxFreq) Rescale();
  }
  NextContext();
}

void CRar3Ppmd::Update2() {
  m_pMinContext->nSummFreq = static_cast<uint16_t>(m_pMinContext->nSummFreq + 4);
  m_pFoundState->nFreq = static_cast<uint8_t>(m_pFoundState->nFreq + 4);
  if (m_pFoundState->nFreq > kMaxFreq) Rescale();
  // A symbol found after an escape ends the run of successes.
  m_nRunLength = m_nInitRl;
  UpdateModel();
}

void CRar3Ppmd::UpdateBin() {
  // Frequency grows by 1 and stops at 128, the number of m_binSumm rows.
  m_pFoundState->nFreq = static_cast<uint8_t>(m_pFoundState->nFreq + (m_pFoundState->nFreq < 128));
  m_nPrevSuccess = 1;
  ++m_nRunLength;
  NextContext();
}

void CRar3Ppmd::NewMask() {
  // Marks of earlier escapes hold other counts; only when the count comes round are
  // they cleared.
  if (++m_nEscCount == 0) {
    memset(m_charMask, 0, sizeof m_charMask);
    m_nEscCount = 1;
  }
}

// Picks a cell: the row comes from the count of unmasked symbols, and the column adds 1, 2, 4 and
// the high-bits flag (0 or 8), at most 15. The estimate nSumm >> nShift is taken off nSumm, so
// nSumm follows a running mean; it is never less than 1.
CRar3Ppmd::See* CRar3Ppmd::MakeEscFreq(unsigned nMasked, uint32_t& nEscFreq) {
  unsigned nNumStats = m_pMinContext->nNumStats;
  if (nNumStats == 256) {
    nEscFreq = 1;
    return &m_dummySee;
  }
  unsigned nNonMasked = nNumStats - nMasked;
  // The difference is signed: a suffix with fewer symbols counts as none fewer.
  int nFewer = static_cast<int>(Ctx(m_pMinContext->nSuffix)->nNumStats) - static_cast<int>(nNumStats);
  See* see = m_see[m_ns2Index[nNonMasked - 1]] + (static_cast<int>(nNonMasked) < nFewer) +
             2 * (m_pMinContext->nSummFreq < 11 * nNumStats) + 4 * (nMasked > nNonMasked) + m_nHiBitsFlag;
  unsigned r = see->nSumm >> see->nShift;
  see->nSumm = static_cast<uint16_t>(see->nSumm - r);
  nEscFreq = r + (r == 0);
  return see;
}

uint16_t* CRar3Ppmd::BinSumm() {
  State* s = OneState(m_pMinContext);
  if (s->nFreq == 0 || s->nFreq > 128) FailData();
  // The flag of the symbol decoded before; MakeEscFreq reads it after an escape.
  m_nHiBitsFlag = m_hb2Flag[m_pFoundState->nSymbol];
  // Column: success (0 or 1), plus suffix size (0, 2, 4 or 6), previous symbol's flag (0 or 8),
  // this symbol's flag doubled (0 or 16), and 32 during a negative run; at most 63.
  return &m_binSumm[s->nFreq - 1][m_nPrevSuccess + m_ns2BsIndex[Ctx(m_pMinContext->nSuffix)->nNumStats - 1] +
                                  m_nHiBitsFlag + 2 * m_hb2Flag[s->nSymbol] + ((m_nRunLength >> 26) & 0x20)];
}

// ---- range decoder ----

void CRar3Ppmd::RangeInit() {
  m_nLow = m_nCode = 0;
  m_nRange = 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) m_nCode = m_nCode << 8 | m_pIn->Byte();
}

inline uint32_t CRar3Ppmd::Threshold(uint32_t nTotal) {
  // A zero total, or a range that divides to zero, can only come from damaged data.
  if (nTotal == 0) FailData();
  m_nRange /= nTotal;
  if (m_nRange == 0) FailData();
  // The result can exceed nTotal - 1 on damaged data, and callers check for that.
  return (m_nCode - m_nLow) / m_nRange;
}

inline void CRar3Ppmd::RangeDecode(uint32_t nStart, uint32_t nSize) {
  m_nLow += nStart * m_nRange;
  m_nRange *= nSize;
  for (;;) {
    // Shifts in a byte while low and low+range share their top 8 bits. When the range drops below
    // 2^15, it is first cut to end at the next multiple of 2^15.
    if ((m_nLow ^ (m_nLow + m_nRange)) >= kTop) {
      if (m_nRange >= kBot) break;
      m_nRange = (0 - m_nLow) & (kBot - 1);
    }
    m_nCode = m_nCode << 8 | m_pIn->Byte();
    m_nRange <<= 8;
    m_nLow <<= 8;
  }
}

// ---- the block ----

void CRar3Ppmd::Begin(CBitInput& in, int& nEscape) {
  m_pIn = &in;
  in.AlignByte();
  // Flags: 0x20 restarts the model with a memory byte, 0x40 brings a new escape byte, and the low
  // 5 bits give the order.
  unsigned nFlags = in.Byte();
  bool bReset = (nFlags & 0x20) != 0;
  unsigned nMemory = 0;
  if (bReset) nMemory = in.Byte();
  else if (!m_pMinContext) FailData();
  if (nFlags & 0x40) nEscape = in.Byte();
  RangeInit();
  if (bReset) {
    unsigned nOrder = (nFlags & 0x1F) + 1;
    // Orders above 16 are spread by 3, so 17 becomes 19 and the largest, 32, becomes 64.
    if (nOrder > 16) nOrder = 16 + (nOrder - 16) * 3;
    if (nOrder == 1) {
      m_pMinContext = nullptr;
      FailData();
    }
    // (nMemory + 1) MiB; the arena is kept when the size has not changed. The extra unit heads the
    // list of free blocks while gluing.
    uint32_t nSize = (nMemory + 1) << 20;
    if (nSize != m_nAllocated) {
      free(m_pBase);
      m_pBase = nullptr;
      m_nAllocated = 0;
      // Zeroed, so that no byte the model reads was never written; calloc maps the
      // pages lazily.
      m_pBase = static_cast<uint8_t*>(calloc(nSize + kUnitSize, 1));
      if (!m_pBase) Fail(Error::kDictionaryTooLarge);
      m_nAllocated = nSize;
    }
    m_nSize = nSize;
    StartModel(nOrder);
  }
}

int CRar3Ppmd::DecodeChar() {
  if (!m_pMinContext) return -1;
  unsigned nMasked;
  // A context with many states is decoded by cumulative frequency, and a one-state context by a
  // binary probability. An escape from either goes on through the suffixes.
  if (m_pMinContext->nNumStats != 1) {
    State* s = Stats(m_pMinContext);
    uint32_t nCount = Threshold(m_pMinContext->nSummFreq);
    uint32_t nHi = s->nFreq;
    if (nCount < nHi) {
      RangeDecode(0, s->nFreq);
      m_pFoundState = s;
      uint8_t nSymbol = s->nSymbol;
      Update1First();
      return nSymbol;
    }
    m_nPrevSuccess = 0;
    unsigned i = m_pMinContext->nNumStats - 1;
    do {
      if ((nHi += (++s)->nFreq) > nCount) {
        RangeDecode(nHi - s->nFreq, s->nFreq);
        m_pFoundState = s;
        uint8_t nSymbol = s->nSymbol;
        Update1();
        return nSymbol;
      }
    } while (--i);
    // A count past every state is outside the escape's share as well.
    if (nCount >= m_pMinContext->nSummFreq) return -1;
    m_nHiBitsFlag = m_hb2Flag[m_pFoundState->nSymbol];
    RangeDecode(nHi, m_pMinContext->nSummFreq - nHi);
    NewMask();
    // s is on the last state; all of this context's symbols are masked before the suffixes are
    // tried.
    m_charMask[s->nSymbol] = m_nEscCount;
    i = m_pMinContext->nNumStats - 1;
    do {
      m_charMask[(--s)->nSymbol] = m_nEscCount;
    } while (--i);
    nMasked = m_pMinContext->nNumStats;
  } else {
    uint16_t* pProb = BinSumm();
    uint32_t nCount = Threshold(kBinScale);
    if (nCount < *pProb) {
      RangeDecode(0, *pProb);
      *pProb = static_cast<uint16_t>(*pProb + (1u << kIntBits) - GetMean(*pProb));
      m_pFoundState = OneState(m_pMinContext);
      uint8_t nSymbol = m_pFoundState->nSymbol;
      UpdateBin();
      return nSymbol;
    }
    RangeDecode(*pProb, kBinScale - *pProb);
    *pProb = static_cast<uint16_t>(*pProb - GetMean(*pProb));
    m_nInitEsc = kExpEscape[*pProb >> 10];
    NewMask();
    m_charMask[OneState(m_pMinContext)->nSymbol] = m_nEscCount;
    m_nPrevSuccess = 0;
    nMasked = 1;
  }
  for (;;) {
    do {
      // Suffixes whose state count equals nMasked hold only masked symbols and are passed over,
      // each raising m_nOrderFall.
      ++m_nOrderFall;
      if (!m_pMinContext->nSuffix) return -1;
      m_pMinContext = Ctx(m_pMinContext->nSuffix);
    } while (m_pMinContext->nNumStats == nMasked);
    if (m_pMinContext->nNumStats < nMasked) return -1;
    State* ps[256];
    State* s = Stats(m_pMinContext);
    const State* const sEnd = s + m_pMinContext->nNumStats;
    uint32_t nHi = 0;
    unsigned nNum = m_pMinContext->nNumStats - nMasked;
    unsigned i = 0;
    // Without branches on the mask, which no predictor guesses: each state is
    // written down and kept only when its symbol is not masked.
    for (; i != nNum; ++s) {
      // The unmasked symbols ran out before nNum was reached, so the masks and counts disagree.
      if (s == sEnd) return -1;
      ps[i] = s;
      unsigned bOpen = m_charMask[s->nSymbol] != m_nEscCount;
      nHi += s->nFreq & (0u - bOpen);
      i += bOpen;
    }
    uint32_t nFreqSum;
    See* see = MakeEscFreq(nMasked, nFreqSum);
    nFreqSum += nHi;
    uint32_t nCount = Threshold(nFreqSum);
    if (nCount < nHi) {
      State** pps = ps;
      for (nHi = 0; (nHi += (*pps)->nFreq) <= nCount; ++pps) {
      }
      s = *pps;
      RangeDecode(nHi - s->nFreq, s->nFreq);
      // Until nShift reaches kPeriodBits, every nCount uses doubles nSumm and raises nShift, which
      // keeps nSumm >> nShift unchanged. For example, shift 3 sets nCount to 24 and nShift to 4.
      if (see->nShift < kPeriodBits && --see->nCount == 0) {
        see->nSumm = static_cast<uint16_t>(see->nSumm << 1);
        see->nCount = static_cast<uint8_t>(3 << see->nShift++);
      }
      m_pFoundState = s;
      uint8_t nSymbol = s->nSymbol;
      Update2();
      return nSymbol;
    }
    if (nCount >= nFreqSum) return -1;
    RangeDecode(nHi, nFreqSum - nHi);
    // The SEE cell learns from the escape, and every open symbol is masked before the next suffix.
    see->nSumm = static_cast<uint16_t>(see->nSumm + nFreqSum);
    do {
      m_charMask[ps[--i]->nSymbol] = m_nEscCount;
    } while (i != 0);
    nMasked = m_pMinContext->nNumStats;
  }
}

}  // namespace rar
