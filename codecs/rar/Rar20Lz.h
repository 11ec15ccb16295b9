// The method of RAR 2.0 and 2.6 (unpack versions 20 and 26): Huffman-coded LZ with
// tables the stream replaces at will, each table coded as its change from the one
// before, and a multimedia mode in which each of up to four interleaved channels has
// a table of deltas against an adaptive linear predictor. A solid archive goes on with
// the window, the tables, the distances and the predictors of the entry before; a
// table change that ends an entry's data belongs to the entry after it.
#pragma once

#include <cstdint>

#include "RarBitInput.h"
#include "RarHuffman.h"
#include "RarOutput.h"
#include "RarWindow.h"

namespace rar {

class CRar20Lz {
public:
  explicit CRar20Lz(CWindow& window) : m_window(window) {}
  // Decodes one entry's nSize bytes. bSolid goes on from the entry before.
  void Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize);

private:
  enum : unsigned { kMainCodes = 298, kDistCodes = 48, kRepCodes = 28, kAudioCodes = 257, kMaxChannels = 4 };

  // One channel's predictor: the last deltas, the weights the encoder also adapts, and
  // the error each candidate change of weight would have given over the last 32 bytes.
  struct Channel {
    int k[5];
    int d1, d2, d3, d4;
    int nLastDelta;
    unsigned dif[11];
    unsigned nCount;
    int nLast;
  };

  void Reset();
  void ReadTables(CBitInput& in);
  uint8_t DecodeAudio(int nDelta);
  void CopyMatch(uint32_t nDistance, unsigned nLength);

  CWindow& m_window;
  CHuffman m_main, m_dist, m_rep;
  CHuffman m_audio[kMaxChannels];
  uint8_t m_oldTable[kAudioCodes * kMaxChannels] = {};
  bool m_bTablesRead = false;
  bool m_bAudio = false;
  unsigned m_nChannels = 1;
  unsigned m_nChannel = 0;
  int m_nChannelDelta = 0;
  Channel m_channels[kMaxChannels] = {};
  uint32_t m_oldDist[4] = {};
  unsigned m_nOldDistPtr = 0;
  uint32_t m_nLastDist = 0;
  unsigned m_nLastLength = 0;
  uint64_t m_nStreamStart = 0;
  bool m_bBegun = false;
};

}  // namespace rar
