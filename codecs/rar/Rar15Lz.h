// The method of RAR 1.5 (unpack version 15). No tables travel with the data: literals,
// distances and flags are coded by their place in lists that the decoder keeps in
// order of use, each place read with one of a few fixed prefix codes picked by running
// averages of what came before. A flag byte, itself so coded, says for each of the
// next steps whether a literal or a match follows; long stretches of literals switch
// to a mode of literals alone. Matches come as short ones (lengths and distances from
// small fixed codes, or one of the last four distances) and long ones (a length code
// and a distance whose high byte is again a place in a list). A solid archive keeps
// the lists, averages and distances from entry to entry.
#pragma once

#include <cstdint>

#include "RarBitInput.h"
#include "RarOutput.h"
#include "RarWindow.h"

namespace rar {

class CRar15Lz {
public:
  explicit CRar15Lz(CWindow& window) : m_window(window) {}
  // Decodes one entry's nSize bytes. bSolid goes on from the entry before.
  void Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize);

private:
  // A list of 256 symbols in order of use: each item's high byte is the symbol, its
  // low byte a use count; place[count] is where the next item of that count goes.
  struct Ranking {
    uint16_t items[256];
    uint8_t place[256];
    // Moves the item at nPlace up; nMaxCount: the count past which every count is reset.
    uint16_t Promote(unsigned nPlace, unsigned nMaxCount);
    void ResetCounts();
  };

  void Reset();
  void ReadFlags(CBitInput& in);
  void Literal(CBitInput& in);
  void ShortMatch(CBitInput& in);
  void LongMatch(CBitInput& in);
  void CopyMatch(uint32_t nDistance, unsigned nLength);
  void RememberMatch(uint32_t nDistance, unsigned nLength);

  CWindow& m_window;
  Ranking m_literals{}, m_distances{}, m_flags{};
  uint16_t m_shortDistances[256] = {};
  unsigned m_nAvgPlace = 0, m_nAvgPlaceB = 0;
  unsigned m_nAvgLength1 = 0, m_nAvgLength2 = 0, m_nAvgLength3 = 0;
  unsigned m_nLiteralWeight = 0, m_nMatchWeight = 0;
  unsigned m_nLiteralRun = 0;
  unsigned m_nLengthBonus = 0;
  uint32_t m_nMaxDist3 = 0;
  unsigned m_nFlags = 0;
  int m_nFlagsLeft = 0;
  bool m_bLiteralMode = false;
  unsigned m_nRepeats = 0;
  uint32_t m_oldDist[4] = {};
  unsigned m_nOldDistPtr = 0;
  uint32_t m_nLastDist = 0;
  unsigned m_nLastLength = 0;
  uint64_t m_nStreamStart = 0;
  bool m_bBegun = false;
};

}  // namespace rar
