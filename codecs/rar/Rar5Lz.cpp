#include "Rar5Lz.h"

#include <algorithm>

namespace rar {

namespace {
enum : size_t {
  kMaxFilters = 8192,
  kMaxFilterLength = 0x400000,
  kMaxMatch = 0x2100,  // the longest match a code can give, with its adjustments
  kFlushStep = 0x40000,
};
}

void CRar5Lz::ReadBlockHeader(CBitInput& in) {
  in.AlignByte();
  in.Fill();
  unsigned nFlags = in.Bits(8);
  unsigned nCheck = in.Bits(8);
  unsigned nSizeBytes = ((nFlags >> 3) & 3) + 1;
  if (nSizeBytes == 4) FailData();
  uint32_t nBlockSize = 0;
  unsigned nSum = 0x5A ^ nFlags;
  for (unsigned i = 0; i < nSizeBytes; ++i) {
    unsigned b = in.Bits(8);
    nBlockSize |= b << (8 * i);
    nSum ^= b;
  }
  if ((nSum & 0xFF) != nCheck) FailData();
  unsigned nLastBits = (nFlags & 7) + 1;
  m_nBlockEnd = (in.BytePos() + nBlockSize) * 8 - 8 + nLastBits;
  m_bLastBlock = (nFlags & 0x40) != 0;
  if (nFlags & 0x80) ReadTables(in);
  else if (!m_bTables) FailData();
}

void CRar5Lz::ReadTables(CBitInput& in) {
  const unsigned kTotal = kMainCodes + kDistCodes + kLowDistCodes + kRepCodes;
  uint8_t lengths[kTotal];
  ReadRarCodeLengths(in, lengths, kTotal, nullptr);
  m_main.Build(lengths, kMainCodes);
  m_dist.Build(lengths + kMainCodes, kDistCodes);
  m_lowDist.Build(lengths + kMainCodes + kDistCodes, kLowDistCodes);
  m_rep.Build(lengths + kMainCodes + kDistCodes + kLowDistCodes, kRepCodes);
  m_bTables = true;
}

unsigned CRar5Lz::SlotToLength(CBitInput::Cursor& in, unsigned nSlot) {
  if (nSlot < 8) return 2 + nSlot;
  unsigned nBits = nSlot / 4 - 1;
  return 2 + ((4 | (nSlot & 3)) << nBits) + in.Bits(nBits);
}

void CRar5Lz::ReadFilter(CBitInput::Cursor& in) {
  auto number = [&in]() {
    unsigned nBytes = in.Bits(2) + 1;
    uint32_t v = 0;
    for (unsigned i = 0; i < nBytes; ++i) v |= in.Bits(8) << (8 * i);
    return v;
  };
  Filter f;
  f.nStart = m_window.Pos() + number();
  f.nLength = number();
  unsigned nType = in.Bits(3);
  f.nChannels = nType == static_cast<unsigned>(Rar5Filter::kDelta) ? in.Bits(5) + 1 : 0;
  if (nType > static_cast<unsigned>(Rar5Filter::kArm) || f.nLength > kMaxFilterLength) FailData();
  f.nType = static_cast<Rar5Filter>(nType);
  if (m_filters.size() >= kMaxFilters) FailData();
  // Filters come in the order of their data; one that starts inside the one before
  // cannot be applied.
  if (!m_filters.empty() && f.nStart < m_filters.back().nStart + m_filters.back().nLength) FailData();
  if (f.nLength) m_filters.push_back(f);
}

void CRar5Lz::CopyMatch(uint64_t nDistance, unsigned nLength) {
  if (nDistance == 0 || nDistance > m_window.Pos() - m_nStreamStart || nDistance > m_window.Size()) FailData();
  m_window.Copy(static_cast<size_t>(nDistance), nLength);
}

void CRar5Lz::Flush(uint64_t nUpTo, COutput& out) {
  while (m_nFlushed < nUpTo) {
    if (m_filters.empty()) {
      m_window.Emit(m_nFlushed, nUpTo, out);
      m_nFlushed = nUpTo;
      break;
    }
    const Filter& f = m_filters.front();
    if (f.nStart < m_nFlushed) FailData();
    if (m_nFlushed < f.nStart) {
      uint64_t nTo = std::min(nUpTo, f.nStart);
      m_window.Emit(m_nFlushed, nTo, out);
      m_nFlushed = nTo;
      continue;
    }
    if (f.nStart + f.nLength > nUpTo) break;  // its data is not all decoded yet
    // Once at the largest size: only the pages filters reach are ever touched.
    if (!m_filterBuffer) m_filterBuffer = std::make_unique_for_overwrite<uint8_t[]>(size_t{kMaxFilterLength} * 2);
    m_window.Read(f.nStart, f.nLength, m_filterBuffer.get());
    uint8_t* p = ApplyRar5Filter(f.nType, f.nChannels, m_filterBuffer.get(), f.nLength,
                                 static_cast<uint32_t>(f.nStart - m_nFileStart));
    out.Write(p, f.nLength);
    m_nFlushed += f.nLength;
    m_filters.erase(m_filters.begin());
  }
}

void CRar5Lz::Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize, bool bSizeKnown) {
  if (!bSolid) {
    std::fill(std::begin(m_oldDist), std::end(m_oldDist), 0);
    m_nLastLength = 0;
    m_bTables = false;
    m_nStreamStart = m_window.Pos();
  }
  // Filters never reach from one entry into the next.
  m_filters.clear();
  m_nFileStart = m_nFlushed = m_window.Pos();
  const uint64_t nEnd = bSizeKnown ? m_nFileStart + nSize : ~uint64_t{0};
  // Bytes decoded but not yet written may fill the window up to this, leaving room
  // for the longest match.
  const uint64_t nRoom = m_window.Size() - kMaxMatch;
  // Bytes go out in steps of this, so that the sink sees them (and may refuse them)
  // long before the window is full.
  const uint64_t nStep = std::min<uint64_t>(nRoom, kFlushStep);
  ReadBlockHeader(in);
  // Below both limits a symbol needs none of the checks: the window stays short of
  // the next step out and of the end, the buffer holds a whole step and the block goes
  // on. Zero makes the next round check. The bits are counted from pMark, where the
  // cursor was taken, so that the loop compares registers only.
  uint64_t nPosLimit = 0, nBitBudget = 0;
  CBitInput::Cursor c = in.Save();
  const uint8_t* pMark = c.p;
  for (;;) {
    if (m_window.Pos() >= nPosLimit || static_cast<uint64_t>(c.p - pMark) * 8 + c.nBit >= nBitBudget) {
      in.Restore(c);
      uint64_t nPos = m_window.Pos();
      if (nPos >= nEnd) break;
      if (nPos - m_nFlushed >= nStep) {
        Flush(nPos, out);
        if (nPos - m_nFlushed >= nRoom) FailData();  // a filter longer than the window
      }
      in.Fill();
      uint64_t nBit = in.BitPos();
      if (nBit >= m_nBlockEnd) {
        if (nBit > m_nBlockEnd) FailData();
        if (m_bLastBlock) break;
        ReadBlockHeader(in);
        c = in.Save();
        nPosLimit = 0;
        continue;
      }
      nPosLimit = std::min(nEnd, m_nFlushed + nStep);
      uint64_t nBitLimit = std::min(m_nBlockEnd, in.BitsReady());
      uint64_t nMarkBit = in.BytePos() * 8;
      nBitBudget = nBitLimit > nMarkBit ? nBitLimit - nMarkBit : 0;
      c = in.Save();
      pMark = c.p;
    }
    unsigned nSymbol = m_main.Decode(c);
    if (nSymbol < 256) {
      m_window.Put(static_cast<uint8_t>(nSymbol));
      continue;
    }
    if (nSymbol >= 262) {
      unsigned nLength = SlotToLength(c, nSymbol - 262);
      unsigned nSlot = m_dist.Decode(c);
      uint64_t nDistance = 1;
      if (nSlot < 4) {
        nDistance += nSlot;
      } else {
        unsigned nBits = nSlot / 2 - 1;
        nDistance += uint64_t{2 | (nSlot & 1)} << nBits;
        if (nBits >= 4) {
          if (nBits > 4) nDistance += uint64_t{c.Bits32(nBits - 4)} << 4;
          nDistance += m_lowDist.Decode(c);
        } else {
          nDistance += c.Bits(nBits);
        }
      }
      if (nDistance > 0x100) ++nLength;
      if (nDistance > 0x2000) ++nLength;
      if (nDistance > 0x40000) ++nLength;
      m_oldDist[3] = m_oldDist[2];
      m_oldDist[2] = m_oldDist[1];
      m_oldDist[1] = m_oldDist[0];
      m_oldDist[0] = nDistance;
      m_nLastLength = nLength;
      CopyMatch(nDistance, nLength);
      continue;
    }
    if (nSymbol == 256) {
      ReadFilter(c);
      continue;
    }
    if (nSymbol == 257) {
      if (m_nLastLength) CopyMatch(m_oldDist[0], m_nLastLength);
      continue;
    }
    unsigned nIndex = nSymbol - 258;
    uint64_t nDistance = m_oldDist[nIndex];
    for (unsigned i = nIndex; i > 0; --i) m_oldDist[i] = m_oldDist[i - 1];
    m_oldDist[0] = nDistance;
    unsigned nLength = SlotToLength(c, m_rep.Decode(c));
    m_nLastLength = nLength;
    CopyMatch(nDistance, nLength);
  }
  Flush(m_window.Pos(), out);
}

}  // namespace rar
