#include "Rar3Lz.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RarLzTables.h"

namespace rar {

namespace {

enum : size_t {
  kMaxDefinitions = 1024,
  kMaxPending = 8192,
  kMaxMatch = 0x200,       // the longest match a code can give, with its adjustments
  kFlushStep = 0x40000,
  kFilterGlobalSpace = 0x2000 - 0x40,
};

// The numbers inside a filter record: 4, 8, 16 or 32 bits, by a 2-bit prefix.
class CRecordReader {
public:
  CRecordReader(const uint8_t* p, size_t n) : m_p(p), m_nBits(n * 8) {}
  uint32_t Bits(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++m_nPos) {
      if (m_nPos >= m_nBits) FailData();
      v = v << 1 | ((m_p[m_nPos >> 3] >> (7 - (m_nPos & 7))) & 1);
    }
    return v;
  }
  uint32_t Number() {
    switch (Bits(2)) {
    case 0:
      return Bits(4);
    case 1: {
      uint32_t v = Bits(8);
      if (v >= 16) return v;
      return 0xFFFFFF00 | (v << 4) | Bits(4);
    }
    case 2:
      return Bits(16);
    default:
      return Bits(32);
    }
  }

private:
  const uint8_t* m_p;
  size_t m_nBits;
  size_t m_nPos = 0;
};

}  // namespace

void CRar3Lz::Reset() {
  std::fill(std::begin(m_oldDist), std::end(m_oldDist), 0);
  m_nLastLength = 0;
  m_nPrevLowDist = 0;
  m_nLowDistRepeats = 0;
  m_bTablesRead = false;
  m_bPpmd = false;
  m_nEscape = 2;
  m_ppmd.Drop();
  memset(m_oldTable, 0, sizeof m_oldTable);
  m_definitions.clear();
  m_nLastFilter = 0;
  m_nStreamStart = m_window.Pos();
}

void CRar3Lz::ReadTables(CBitInput& in) {
  in.AlignByte();
  in.Fill();
  uint32_t nHead = in.Peek16();
  if (nHead & 0x8000) {
    // The PPMd block's first byte holds this bit; each entry of a solid stream starts
    // its range decoder anew, so the block is never taken as read tables.
    m_ppmd.Begin(in, m_nEscape);
    m_bPpmd = true;
    m_bTablesRead = false;
    return;
  }
  m_bPpmd = false;
  // A repeat of the low distance belongs to the tables it was coded with.
  m_nPrevLowDist = 0;
  m_nLowDistRepeats = 0;
  if (!(nHead & 0x4000)) memset(m_oldTable, 0, sizeof m_oldTable);
  in.Skip(2);
  uint8_t lengths[kTableSize];
  ReadRarCodeLengths(in, lengths, kTableSize, m_oldTable);
  if (in.PastEnd()) FailData();
  m_main.Build(lengths, kMainCodes);
  m_dist.Build(lengths + kMainCodes, kDistCodes);
  m_lowDist.Build(lengths + kMainCodes + kDistCodes, kLowDistCodes);
  m_rep.Build(lengths + kMainCodes + kDistCodes + kLowDistCodes, kRepCodes);
  memcpy(m_oldTable, lengths, sizeof m_oldTable);
  m_bTablesRead = true;
}

bool CRar3Lz::ReadEndOfBlock(CBitInput& in) {
  bool bNewTable, bNewFile = false;
  if (in.Bits(1)) {
    bNewTable = true;
  } else {
    bNewFile = true;
    bNewTable = in.Bits(1) != 0;
  }
  m_bTablesRead = !bNewTable;
  if (bNewFile) return false;
  ReadTables(in);
  return true;
}

void CRar3Lz::ReadFilterRecord(CBitInput& in) {
  unsigned nFlags = in.Bits(8);
  size_t nLength = (nFlags & 7) + 1;
  if (nLength == 7) nLength = in.Bits(8) + 7;
  else if (nLength == 8) nLength = in.Bits(16);
  m_record.resize(nLength);
  for (size_t i = 0; i < nLength; ++i) {
    in.Fill();
    m_record[i] = static_cast<uint8_t>(in.Bits(8));
  }
  AddFilter(m_record.data(), nLength, nFlags);
}

int CRar3Lz::PpmdByte() {
  int c = m_ppmd.DecodeChar();
  if (c < 0) FailData();
  return c;
}

void CRar3Lz::ReadPpmdFilterRecord() {
  unsigned nFlags = PpmdByte();
  size_t nLength = (nFlags & 7) + 1;
  if (nLength == 7) {
    nLength = PpmdByte() + 7;
  } else if (nLength == 8) {
    nLength = PpmdByte() << 8;
    nLength |= PpmdByte();
  }
  m_record.resize(nLength);
  for (size_t i = 0; i < nLength; ++i) m_record[i] = static_cast<uint8_t>(PpmdByte());
  AddFilter(m_record.data(), nLength, nFlags);
}

bool CRar3Lz::PpmdEscape(CBitInput& in) {
  switch (PpmdByte()) {
  case 0:  // the block ends; tables or a new model follow
    ReadTables(in);
    return true;
  case 2:
    return false;
  case 3:
    ReadPpmdFilterRecord();
    return true;
  case 4: {
    uint32_t nDistance = PpmdByte() << 16;
    nDistance |= PpmdByte() << 8;
    nDistance |= PpmdByte();
    unsigned nLength = PpmdByte();
    CopyMatch(nDistance + 2, nLength + 32);
    return true;
  }
  case 5:
    CopyMatch(1, PpmdByte() + 4);
    return true;
  default:  // the escape byte itself
    m_window.Put(static_cast<uint8_t>(m_nEscape));
    return true;
  }
}

void CRar3Lz::AddFilter(const uint8_t* pRecord, size_t nRecord, unsigned nFlags) {
  CRecordReader r(pRecord, nRecord);
  size_t nIndex = m_nLastFilter;
  if (nFlags & 0x80) {
    uint32_t n = r.Number();
    if (n == 0) {
      m_definitions.clear();
      nIndex = 0;
    } else {
      nIndex = n - 1;
    }
  }
  if (nIndex > m_definitions.size()) FailData();
  bool bNew = nIndex == m_definitions.size();
  if (bNew) {
    if (nIndex >= kMaxDefinitions) FailData();
    m_definitions.push_back(Definition{Rar3Filter::kNone, 0, 0});
  } else {
    ++m_definitions[nIndex].nExecCount;
  }
  m_nLastFilter = nIndex;
  Definition& d = m_definitions[nIndex];

  Pending f;
  uint32_t nStart = r.Number();
  if (nFlags & 0x40) nStart += 258;
  f.nStart = m_window.Pos() + nStart;
  if (nFlags & 0x20) d.nLastLength = r.Number();
  f.nLength = d.nLastLength;
  f.regs.r[3] = 0x3C000;
  f.regs.r[4] = f.nLength;
  f.regs.r[5] = d.nExecCount;
  if (nFlags & 0x10) {
    unsigned nMask = r.Bits(7);
    for (unsigned i = 0; i < 7; ++i)
      if (nMask & (1u << i)) f.regs.r[i] = r.Number();
  }
  if (bNew) {
    uint32_t nCode = r.Number();
    if (nCode == 0 || nCode >= 0x10000) FailData();
    std::vector<uint8_t> code(nCode);
    for (uint32_t i = 0; i < nCode; ++i) code[i] = static_cast<uint8_t>(r.Bits(8));
    d.nType = IdentifyRar3Filter(code.data(), code.size());
    if (d.nType == Rar3Filter::kNone) Fail(Error::kUnknownFilter);
  }
  f.nType = d.nType;
  // Data for the program's memory: the standard filters take none, but it is passed over.
  if (nFlags & 0x08) {
    uint32_t nData = r.Number();
    if (nData > kFilterGlobalSpace) FailData();
    for (uint32_t i = 0; i < nData; ++i) r.Bits(8);
  }
  if (m_pending.size() >= kMaxPending) FailData();
  if (f.nLength > kRar3FilterMemory) FailData();
  m_pending.push_back(f);
}

void CRar3Lz::CopyMatch(uint32_t nDistance, unsigned nLength) {
  if (nDistance == 0 || nDistance > m_window.Pos() - m_nStreamStart || nDistance > m_window.Size()) FailData();
  m_window.Copy(nDistance, nLength);
}

void CRar3Lz::InsertOldDist(uint32_t nDistance) {
  m_oldDist[3] = m_oldDist[2];
  m_oldDist[2] = m_oldDist[1];
  m_oldDist[1] = m_oldDist[0];
  m_oldDist[0] = nDistance;
}

void CRar3Lz::Flush(uint64_t nUpTo, COutput& out) {
  while (m_nFlushed < nUpTo) {
    // Filters whose block the writing has passed are not applied, as RAR does not.
    while (!m_pending.empty() && m_pending.front().nStart < m_nFlushed) m_pending.erase(m_pending.begin());
    if (m_pending.empty()) {
      m_window.Emit(m_nFlushed, nUpTo, out);
      m_nFlushed = nUpTo;
      break;
    }
    const Pending& f = m_pending.front();
    if (m_nFlushed < f.nStart) {
      uint64_t nTo = std::min(nUpTo, f.nStart);
      m_window.Emit(m_nFlushed, nTo, out);
      m_nFlushed = nTo;
      continue;
    }
    if (f.nStart + f.nLength > nUpTo) break;  // its data is not all decoded yet
    if (!m_filterBuffer) {
      m_filterBuffer.reset(static_cast<uint8_t*>(std::calloc(kRar3FilterMemory * 2 + 4, 1)));
      if (!m_filterBuffer) throw std::bad_alloc();
    }
    m_window.Read(f.nStart, f.nLength, m_filterBuffer.get());
    Rar3FilterRegs regs = f.regs;
    regs.r[6] = static_cast<uint32_t>(f.nStart - m_nFileStart);
    uint8_t* p = ApplyRar3Filter(f.nType, regs, m_filterBuffer.get(), f.nLength);
    if (!p) FailData();
    uint64_t nStart = f.nStart;
    uint32_t nLength = f.nLength;
    m_pending.erase(m_pending.begin());
    // Filters given for the same block run one after another on its result.
    while (!m_pending.empty() && m_pending.front().nStart == nStart && m_pending.front().nLength == nLength) {
      const Pending& g = m_pending.front();
      if (p != m_filterBuffer.get()) memmove(m_filterBuffer.get(), p, nLength);
      regs = g.regs;
      regs.r[6] = static_cast<uint32_t>(nStart - m_nFileStart);
      p = ApplyRar3Filter(g.nType, regs, m_filterBuffer.get(), nLength);
      if (!p) FailData();
      m_pending.erase(m_pending.begin());
    }
    out.Write(p, nLength);
    m_nFlushed += nLength;
  }
}

void CRar3Lz::Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize, bool bSizeKnown) {
  if (!bSolid) Reset();
  // Filters never reach from one entry into the next.
  m_pending.clear();
  m_nFileStart = m_nFlushed = m_window.Pos();
  const uint64_t nEnd = bSizeKnown ? m_nFileStart + nSize : ~uint64_t{0};
  const uint64_t nRoom = m_window.Size() - kMaxMatch;
  // Bytes go out in steps of this, so that the sink sees them (and may refuse them)
  // long before the window is full.
  const uint64_t nStep = std::min<uint64_t>(nRoom, kFlushStep);
  if (!m_bTablesRead) ReadTables(in);
  for (;;) {
    uint64_t nPos = m_window.Pos();
    if (nPos - m_nFlushed >= nStep) {
      Flush(nPos, out);
      if (nPos - m_nFlushed >= nRoom) FailData();
    }
    in.Fill();
    if (nPos >= nEnd) {
      // The entry is whole. The code after it, when there is one, ends it: in LZ it
      // says whether the next entry of a solid stream brings new tables, in PPMd the
      // model learns from it as from any other byte.
      if (in.PastEnd()) break;
      if (!m_bPpmd) {
        if (m_main.Decode(in) == 256) ReadEndOfBlock(in);
      } else if (m_ppmd.DecodeChar() == m_nEscape) {
        m_ppmd.DecodeChar();
      }
      break;
    }
    if (in.PastEnd()) FailData();
    if (m_bPpmd) {
      int c = PpmdByte();
      if (c != m_nEscape) m_window.Put(static_cast<uint8_t>(c));
      else if (!PpmdEscape(in)) break;
      continue;
    }
    // LZ codes in a run, through a cursor kept in registers, for as long as the checks
    // above cannot fire: the window stays short of the next step out and of the end,
    // and the buffer holds a whole step. The end of a block and filter records leave
    // the run to be read from the input itself.
    const uint64_t nPosLimit = std::min(nEnd, m_nFlushed + nStep);
    const uint64_t nBitLimit = in.BitsReady(), nMarkBit = in.BytePos() * 8;
    const uint64_t nBitBudget = nBitLimit > nMarkBit ? nBitLimit - nMarkBit : 0;
    CBitInput::Cursor c = in.Save();
    const uint8_t* const pMark = c.p;
    unsigned nSymbol;
    for (;;) {
      nSymbol = m_main.Decode(c);
      if (nSymbol < 256) {
        m_window.Put(static_cast<uint8_t>(nSymbol));
      } else if (nSymbol >= 271) {
        nSymbol -= 271;
        unsigned nLength = kLengthBase[nSymbol] + 3 + c.Bits(kLengthBits[nSymbol]);
        unsigned nSlot = m_dist.Decode(c);
        uint32_t nDistance = kDist.base[nSlot] + 1;
        unsigned nBits = kDist.bits[nSlot];
        if (nSlot > 9) {
          if (nBits > 4) nDistance += c.Bits(nBits - 4) << 4;
          if (m_nLowDistRepeats > 0) {
            --m_nLowDistRepeats;
            nDistance += m_nPrevLowDist;
          } else {
            unsigned nLow = m_lowDist.Decode(c);
            if (nLow == 16) {
              // The low bits before serve this match and the next 15 long ones, which
              // code none.
              m_nLowDistRepeats = 15;
              nDistance += m_nPrevLowDist;
            } else {
              nDistance += nLow;
              m_nPrevLowDist = nLow;
            }
          }
        } else {
          nDistance += c.Bits(nBits);
        }
        if (nDistance >= 0x2000) {
          ++nLength;
          if (nDistance >= 0x40000) ++nLength;
        }
        InsertOldDist(nDistance);
        m_nLastLength = nLength;
        CopyMatch(nDistance, nLength);
      } else if (nSymbol == 258) {
        if (m_nLastLength) CopyMatch(m_oldDist[0], m_nLastLength);
      } else if (nSymbol >= 263) {
        nSymbol -= 263;
        uint32_t nDistance = kShortBase[nSymbol] + 1 + c.Bits(kShortBits[nSymbol]);
        InsertOldDist(nDistance);
        m_nLastLength = 2;
        CopyMatch(nDistance, 2);
      } else if (nSymbol >= 259) {
        unsigned nIndex = nSymbol - 259;
        uint32_t nDistance = m_oldDist[nIndex];
        for (unsigned i = nIndex; i > 0; --i) m_oldDist[i] = m_oldDist[i - 1];
        m_oldDist[0] = nDistance;
        unsigned nLengthSlot = m_rep.Decode(c);
        unsigned nLength = kLengthBase[nLengthSlot] + 2 + c.Bits(kLengthBits[nLengthSlot]);
        m_nLastLength = nLength;
        CopyMatch(nDistance, nLength);
      } else {
        break;  // 256 or 257
      }
      if (m_window.Pos() >= nPosLimit || static_cast<uint64_t>(c.p - pMark) * 8 + c.nBit >= nBitBudget) break;
    }
    in.Restore(c);
    if (nSymbol == 256) {
      if (!ReadEndOfBlock(in)) break;
    } else if (nSymbol == 257) {
      ReadFilterRecord(in);
    }
  }
  Flush(m_window.Pos(), out);
}

}  // namespace rar
