/*
 * Decode reads tables first if none are held, then turns each symbol of m_main into a literal, a
 * match, a repeat or a table change. CopyMatch checks every distance and puts it in the ring that
 * later repeat codes read. In multimedia mode each symbol of the current channel's table is a
 * delta, and DecodeAudio turns it into a byte with that channel's predictor; the channels take
 * turns byte by byte. ReadTables codes its lengths against m_oldTable, so it must see the tables
 * in stream order.
 */
#include "Rar20Lz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RarLzTables.h"

namespace rar {

namespace {

enum : unsigned { kLevelCodes = 19 };
// The code that ends a block and brings new tables; in the multimedia mode it is the
// 257th symbol of the channel's table.
enum : unsigned { kNewTables = 269, kAudioNewTables = 256 };

}  // namespace

// Zeroing m_oldTable makes the first table's lengths be read as plain values.
void CRar20Lz::Reset() {
  m_bTablesRead = false;
  m_bAudio = false;
  m_nChannels = 1;
  m_nChannel = 0;
  m_nChannelDelta = 0;
  memset(m_channels, 0, sizeof m_channels);
  memset(m_oldTable, 0, sizeof m_oldTable);
  std::fill(std::begin(m_oldDist), std::end(m_oldDist), 0);
  m_nOldDistPtr = 0;
  m_nLastDist = 0;
  m_nLastLength = 0;
  m_nStreamStart = m_window.Pos();
}

void CRar20Lz::ReadTables(CBitInput& in) {
  in.Fill();
  uint32_t nHead = in.Peek16();
  // Two header bits: multimedia mode, and whether to keep the old lengths as the base. Multimedia
  // mode then uses two more bits for the channel count less one.
  m_bAudio = (nHead & 0x8000) != 0;
  // Without this bit the lengths are coded against zeros, not the tables before.
  if (!(nHead & 0x4000)) memset(m_oldTable, 0, sizeof m_oldTable);
  in.Skip(2);
  unsigned nCount = kMainCodes + kDistCodes + kRepCodes;
  if (m_bAudio) {
    m_nChannels = ((nHead >> 12) & 3) + 1;
    if (m_nChannel >= m_nChannels) m_nChannel = 0;
    in.Skip(2);
    nCount = kAudioCodes * m_nChannels;
  }
  uint8_t levels[kLevelCodes];
  for (unsigned i = 0; i < kLevelCodes; ++i) levels[i] = static_cast<uint8_t>(in.Bits(4));
  CHuffman level;
  level.Build(levels, kLevelCodes);
  uint8_t table[sizeof m_oldTable];
  for (unsigned i = 0; i < nCount;) {
    in.Fill();
    if (in.PastEnd()) FailData();
    unsigned nCode = level.Decode(in);
    if (nCode < 16) {
      // Codes 0 to 15 add to the old length modulo 16: an old 14 and code 5 give 3. Code 16
      // repeats the previous length 3 to 6 times, code 17 writes 3 to 10 zeros, and code 18 writes
      // 11 to 138. All runs stop at nCount.
      table[i] = static_cast<uint8_t>((nCode + m_oldTable[i]) & 15);
      ++i;
    } else if (nCode == 16) {
      unsigned n = in.Bits(2) + 3;
      if (i == 0) FailData();
      for (; n > 0 && i < nCount; --n, ++i) table[i] = table[i - 1];
    } else {
      unsigned n = nCode == 17 ? in.Bits(3) + 3 : in.Bits(7) + 11;
      for (; n > 0 && i < nCount; --n) table[i++] = 0;
    }
  }
  if (in.PastEnd()) FailData();
  if (m_bAudio) {
    for (unsigned c = 0; c < m_nChannels; ++c) m_audio[c].Build(table + c * kAudioCodes, kAudioCodes);
  } else {
    m_main.Build(table, kMainCodes);
    m_dist.Build(table + kMainCodes, kDistCodes);
    m_rep.Build(table + kMainCodes + kDistCodes, kRepCodes);
  }
  // Only the nCount lengths just read are kept. The rest of m_oldTable holds what it had before.
  memcpy(m_oldTable, table, nCount);
  m_bTablesRead = true;
}

uint8_t CRar20Lz::DecodeAudio(int nDelta) {
  // m_nChannelDelta is shared: the delta of the byte just made, in any channel, feeds the next
  // byte's k[4] term.
  Channel& v = m_channels[m_nChannel];
  ++v.nCount;
  v.d4 = v.d3;
  v.d3 = v.d2;
  v.d2 = v.nLastDelta - v.d1;
  v.d1 = v.nLastDelta;
  int nPredicted = 8 * v.nLast + v.k[0] * v.d1 + v.k[1] * v.d2 + v.k[2] * v.d3 + v.k[3] * v.d4 + v.k[4] * m_nChannelDelta;
  nPredicted = (nPredicted >> 3) & 0xFF;
  // The prediction is the last byte plus the weighted deltas, all divided by 8, modulo 256. The
  // coded value is subtracted from it.
  unsigned nByte = static_cast<unsigned>(nPredicted - nDelta) & 0xFF;
  int d = static_cast<int8_t>(nDelta) * 8;
  const int others[5] = {v.d1, v.d2, v.d3, v.d4, m_nChannelDelta};
  // dif[0] counts the error with the weights as they are. dif[1+2i] and dif[2+2i] count the error
  // if weight i were one lower or one higher.
  v.dif[0] += std::abs(d);
  for (unsigned i = 0; i < 5; ++i) {
    v.dif[1 + 2 * i] += std::abs(d - others[i]);
    v.dif[2 + 2 * i] += std::abs(d + others[i]);
  }
  m_nChannelDelta = v.nLastDelta = static_cast<int8_t>(nByte - v.nLast);
  v.nLast = static_cast<int>(nByte);
  if ((v.nCount & 0x1F) == 0) {
    // Every 32 bytes, the weight whose change would have erred least moves one step.
    unsigned nMin = v.dif[0], nBest = 0;
    v.dif[0] = 0;
    for (unsigned i = 1; i < 11; ++i) {
      if (v.dif[i] < nMin) {
        nMin = v.dif[i];
        nBest = i;
      }
      v.dif[i] = 0;
    }
    if (nBest) {
      // An odd index lowers k[(nBest-1)/2] and an even index raises it, so each weight stays
      // within -17 to 16.
      int& k = v.k[(nBest - 1) / 2];
      if (nBest & 1) {
        if (k >= -16) --k;
      } else if (k < 16) {
        ++k;
      }
    }
  }
  return static_cast<uint8_t>(nByte);
}

void CRar20Lz::CopyMatch(uint32_t nDistance, unsigned nLength) {
  if (nDistance == 0 || nDistance > m_window.Pos() - m_nStreamStart || nDistance > m_window.Size()) FailData();
  // Every match goes into the ring, repeats included.
  m_oldDist[m_nOldDistPtr++ & 3] = nDistance;
  m_nLastDist = nDistance;
  m_nLastLength = nLength;
  m_window.Copy(nDistance, nLength);
}

void CRar20Lz::Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize) {
  // A stream that claims to go on from nothing starts afresh.
  if (!bSolid || !m_bBegun) Reset();
  m_bBegun = true;
  if (nSize == 0) return;
  const uint64_t nEnd = m_window.Pos() + nSize;
  CWindowOutput emit(m_window, out);
  if (!m_bTablesRead) ReadTables(in);
  while (m_window.Pos() < nEnd) {
    emit.Step();
    in.Fill();
    if (in.PastEnd()) FailData();
    if (m_bAudio) {
      unsigned nSymbol = m_audio[m_nChannel].Decode(in);
      if (nSymbol == kAudioNewTables) {
        ReadTables(in);
        continue;
      }
      m_window.Put(DecodeAudio(static_cast<int>(nSymbol)));
      if (++m_nChannel == m_nChannels) m_nChannel = 0;
      continue;
    }
    unsigned nSymbol = m_main.Decode(in);
    if (nSymbol < 256) {
      m_window.Put(static_cast<uint8_t>(nSymbol));
      continue;
    }
    // Symbols above 269 are long matches. Distances from 0x2000 add one to the length and
    // distances from 0x40000 add another.
    if (nSymbol > kNewTables) {
      nSymbol -= kNewTables + 1;
      unsigned nLength = kLengthBase[nSymbol] + 3 + in.Bits(kLengthBits[nSymbol]);
      unsigned nSlot = m_dist.Decode(in);
      uint32_t nDistance = kDist.base[nSlot] + 1 + in.Bits32(kDist.bits[nSlot]);
      if (nDistance >= 0x2000) {
        ++nLength;
        if (nDistance >= 0x40000) ++nLength;
      }
      CopyMatch(nDistance, nLength);
    } else if (nSymbol == kNewTables) {
      ReadTables(in);
    } else if (nSymbol == 256) {
      // With no match yet, a repeat code does nothing.
      if (m_nLastLength) CopyMatch(m_nLastDist, m_nLastLength);
    } else if (nSymbol < 261) {
      // Symbols 257 to 260 pick the ring entry 1 to 4 back. Their length adds one for each
      // threshold the distance reaches: 0x101, 0x2000 and 0x40000.
      uint32_t nDistance = m_oldDist[(m_nOldDistPtr - (nSymbol - 256)) & 3];
      unsigned nSlot = m_rep.Decode(in);
      unsigned nLength = kLengthBase[nSlot] + 2 + in.Bits(kLengthBits[nSlot]);
      if (nDistance >= 0x101) {
        ++nLength;
        if (nDistance >= 0x2000) {
          ++nLength;
          if (nDistance >= 0x40000) ++nLength;
        }
      }
      CopyMatch(nDistance, nLength);
    } else {
      nSymbol -= 261;
      // Symbols 261 to 268 are matches of length 2 with a distance from the short tables.
      CopyMatch(kShortBase[nSymbol] + 1 + in.Bits(kShortBits[nSymbol]), 2);
    }
  }
  emit.Flush();
  // A table change right after the entry's last code is the next entry's tables.
  in.Fill();
  // Reading it here keeps the next entry from seeing a table change as its first symbol.
  if (in.Available() >= 5) {
    if (m_bAudio ? m_audio[m_nChannel].Decode(in) == kAudioNewTables : m_main.Decode(in) == kNewTables) ReadTables(in);
  }
}

}  // namespace rar
