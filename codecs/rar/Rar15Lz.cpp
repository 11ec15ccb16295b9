/*
 * Decode drives the stream. It reads a flag byte through ReadFlags and spends its bits one or two
 * at a time, and each choice runs Literal, ShortMatch or LongMatch. Each of these reads its code
 * with ReadPrefix, using a PrefixCode table chosen from the running averages. It then updates
 * those averages, so the codes picked for later steps change with it. Symbols come from Ranking
 * lists that Promote reorders on every use. Every match goes through CopyMatch, which checks its
 * distance against the bytes written since Reset recorded m_nStreamStart. All of these members
 * outlive one call, so a solid entry carries them on.
 */
#include "Rar15Lz.h"

#include <algorithm>
#include <cstring>

namespace rar {

namespace {

// A fixed prefix code over the top bits of the stream: nStart bits at least, one more
// for each bound at or below them; the value is where the code's range begins in a
// list of places.
struct PrefixCode {
  unsigned nStart;
  uint16_t bounds[11];
  uint8_t places[13];
};

const PrefixCode kLength1 = {2,
                             {0x8000, 0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf200, 0xffff},
                             {0, 0, 0, 2, 3, 5, 7, 11, 16, 20, 24, 32, 32}};
const PrefixCode kLength2 = {3,
                             {0xa000, 0xc000, 0xd000, 0xe000, 0xea00, 0xee00, 0xf000, 0xf200, 0xf240, 0xffff},
                             {0, 0, 0, 0, 5, 7, 9, 13, 18, 22, 26, 34, 36}};
const PrefixCode kPlace0 = {4,
                            {0x8000, 0xc000, 0xe000, 0xf200, 0xf200, 0xf200, 0xf200, 0xf200, 0xffff},
                            {0, 0, 0, 0, 0, 8, 16, 24, 33, 33, 33, 33, 33}};
const PrefixCode kPlace1 = {5,
                            {0x2000, 0xc000, 0xe000, 0xf000, 0xf200, 0xf200, 0xf7e0, 0xffff},
                            {0, 0, 0, 0, 0, 0, 4, 44, 60, 76, 80, 80, 127}};
const PrefixCode kPlace2 = {5,
                            {0x1000, 0x2400, 0x8000, 0xc000, 0xfa00, 0xffff, 0xffff, 0xffff},
                            {0, 0, 0, 0, 0, 0, 2, 7, 53, 117, 233, 0, 0}};
const PrefixCode kPlace3 = {6,
                            {0x800, 0x2400, 0xee00, 0xfe80, 0xffff, 0xffff, 0xffff},
                            {0, 0, 0, 0, 0, 0, 0, 2, 16, 218, 251, 0, 0}};
const PrefixCode kPlace4 = {8, {0xff00, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0}};

// Looks at the top 12 bits of the next 16. Each bound they reach adds one bit to the code's
// length. The result is the offset within that band plus places[length]. For example, with kPlace0
// and bits 0x9000: 0x8000 is reached and 0xc000 is not, so the length is 5 and the result is
// ((0x9000-0x8000)>>11)+places[5] = 2+8 = 10, with 5 bits consumed.
unsigned ReadPrefix(CBitInput& in, const PrefixCode& code) {
  uint32_t nBits = in.Peek16() & 0xfff0;
  unsigned nLength = code.nStart;
  unsigned i = 0;
  // Every table's last bound is 0xffff, which is above any masked value (at most 0xfff0), so the
  // scan stops inside the array.
  while (code.bounds[i] <= nBits) {
    ++i;
    ++nLength;
  }
  in.Skip(nLength);
  uint32_t nBase = i ? code.bounds[i - 1] : 0;
  return ((nBits - nBase) >> (16 - nLength)) + code.places[nLength];
}

// The short match codes: their lengths and patterns, in two sets picked by the
// average short length. The length of one code in each changes with a switch in the
// stream.
const uint8_t kShortLength1[16] = {1, 3, 4, 4, 5, 6, 7, 8, 8, 4, 4, 5, 6, 6, 4, 0};
const uint8_t kShortPattern1[16] = {0, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe, 0xff, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};
const uint8_t kShortLength2[16] = {2, 3, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6, 4, 0};
const uint8_t kShortPattern2[16] = {0, 0x40, 0x60, 0xa0, 0xd0, 0xe0, 0xf0, 0xf8, 0xfc, 0xc0, 0x80, 0x90, 0x98, 0x9c, 0xb0, 0};

}  // namespace

// Keeps each item's symbol and gives it the count 7 - i/32, so places 0..31 hold count 7 and
// places 224..255 hold count 0. place[c] then points to the head of the band with count c, and
// counts of 7 and above point to 0.
void CRar15Lz::Ranking::ResetCounts() {
  for (unsigned i = 0; i < 256; ++i) items[i] = static_cast<uint16_t>((items[i] & ~0xff) | (7 - i / 32));
  memset(place, 0, sizeof place);
  for (unsigned nCount = 0; nCount < 7; ++nCount) place[nCount] = static_cast<uint8_t>((7 - nCount) * 32);
}

// Swaps the item with the one at place[count], moving that place pointer on by one, and raises its
// count. The returned item's high byte is the symbol.
uint16_t CRar15Lz::Ranking::Promote(unsigned nPlace, unsigned nMaxCount) {
  uint16_t nItem;
  uint8_t nNewPlace;
  for (;;) {
    nItem = items[nPlace];
    nNewPlace = place[nItem & 0xff]++;
    ++nItem;
    unsigned nCount = nItem & 0xff;
    // A count of 0xff carries into the symbol byte when it is incremented, and this test catches
    // it as a zero. After ResetCounts the loop rereads the unchanged item and tries again.
    if (nCount != 0 && nCount <= nMaxCount) break;
    ResetCounts();
  }
  items[nPlace] = items[nNewPlace];
  items[nNewPlace] = nItem;
  return nItem;
}

// Literals and distances start in symbol order. Flags start reversed: place 0 holds 0, place 1
// holds 255, place 2 holds 254. Only the distance list gets the banded counts; the other two start
// with every count at zero.
void CRar15Lz::Reset() {
  for (unsigned i = 0; i < 256; ++i) {
    m_literals.items[i] = m_distances.items[i] = static_cast<uint16_t>(i << 8);
    m_shortDistances[i] = static_cast<uint16_t>(i);
    m_flags.items[i] = static_cast<uint16_t>(((0u - i) & 0xff) << 8);
  }
  memset(m_literals.place, 0, sizeof m_literals.place);
  memset(m_distances.place, 0, sizeof m_distances.place);
  memset(m_flags.place, 0, sizeof m_flags.place);
  m_distances.ResetCounts();
  m_nAvgPlaceB = m_nAvgLength1 = m_nAvgLength2 = m_nAvgLength3 = 0;
  m_nLiteralRun = 0;
  m_nLengthBonus = 0;
  m_nAvgPlace = 0x3500;
  m_nMaxDist3 = 0x2001;
  m_nLiteralWeight = m_nMatchWeight = 0x80;
  std::fill(std::begin(m_oldDist), std::end(m_oldDist), 0);
  m_nOldDistPtr = 0;
  m_nLastDist = 0;
  m_nLastLength = 0;
  // Recording the window position here lets CopyMatch refuse distances that reach before this
  // stream's first byte.
  m_nStreamStart = m_window.Pos();
}

void CRar15Lz::ReadFlags(CBitInput& in) {
  unsigned nPlace = ReadPrefix(in, kPlace2);
  // The code can name a 257th place, which no flag byte holds: damaged data, which
  // keeps the flags it had.
  if (nPlace >= 256) return;
  // The promoted symbol becomes the next eight flag bits. With the limit 0xff, counts reset only
  // when they would wrap.
  m_nFlags = m_flags.Promote(nPlace, 0xff) >> 8;
}

void CRar15Lz::CopyMatch(uint32_t nDistance, unsigned nLength) {
  if (nLength == 0) return;
  // A distance must be nonzero and no larger than both the bytes this stream has written and the
  // window size; anything else goes to FailData.
  if (nDistance == 0 || nDistance > m_window.Pos() - m_nStreamStart || nDistance > m_window.Size()) FailData();
  m_window.Copy(nDistance, nLength);
}

void CRar15Lz::RememberMatch(uint32_t nDistance, unsigned nLength) {
  // The pointer grows without bound; the &3 turns it into a ring of the four most recent
  // distances.
  m_oldDist[m_nOldDistPtr++ & 3] = nDistance;
  m_nLastLength = nLength;
  m_nLastDist = nDistance;
  CopyMatch(nDistance, nLength);
}

void CRar15Lz::Literal(CBitInput& in) {
  // Peeked before ReadPrefix consumes anything, because the escape test below needs the bits as
  // they were.
  uint32_t nBits = in.Peek16();
  const PrefixCode& code = m_nAvgPlace > 0x75ff   ? kPlace4
                           : m_nAvgPlace > 0x5dff ? kPlace3
                           : m_nAvgPlace > 0x35ff ? kPlace2
                           : m_nAvgPlace > 0x0dff ? kPlace1
                                                  : kPlace0;
  unsigned nPlace = ReadPrefix(in, code) & 0xff;
  if (m_bLiteralMode) {
    // In the literals-only mode place 0 (from a long enough code) is the escape,
    // which leaves the mode or brings a match.
    if (nPlace == 0 && nBits > 0xfff) nPlace = 0x100;
    // Every other place shifts down by one. A place 0 from a short code, turned into 0x100 above,
    // comes out as 0xff.
    if (nPlace-- == 0) {
      if (in.Bits(1)) {
        m_nLiteralRun = 0;
        m_bLiteralMode = false;
        return;
      }
      // The escape's match is never stored in the ring. For example, a place of 2 followed by the
      // bits 00011 gives the distance 2*32+3 = 67.
      unsigned nLength = in.Bits(1) ? 4 : 3;
      uint32_t nDistance = ReadPrefix(in, kPlace2);
      nDistance = nDistance << 5 | in.Bits(5);
      CopyMatch(nDistance, nLength);
      return;
    }
  } else if (m_nLiteralRun++ >= 16 && m_nFlagsLeft == 0) {
    m_bLiteralMode = true;
  }
  // A running average that decays by 1/256 per literal. It selects the place code for the next
  // literal.
  m_nAvgPlace += nPlace;
  m_nAvgPlace -= m_nAvgPlace >> 8;
  // Decode compares the two weights to decide which flag pattern means a literal. Going past 0xff
  // drops this weight to 0x90 and halves the other one.
  m_nLiteralWeight += 16;
  if (m_nLiteralWeight > 0xff) {
    m_nLiteralWeight = 0x90;
    m_nMatchWeight >>= 1;
  }
  m_window.Put(static_cast<uint8_t>(m_literals.items[nPlace] >> 8));
  m_literals.Promote(nPlace, 0xa1);
}

void CRar15Lz::ShortMatch(CBitInput& in) {
  m_nLiteralRun = 0;
  uint32_t nBits = in.Peek16();
  // After two repeats of code 9 in a row, one bit decides. A 1 repeats again. A 0 is dropped: the
  // shift makes the 8-bit window below start after it.
  if (m_nRepeats == 2) {
    in.Skip(1);
    if (nBits >= 0x8000) {
      CopyMatch(m_nLastDist, m_nLastLength);
      return;
    }
    nBits <<= 1;
    m_nRepeats = 0;
  }
  nBits = (nBits >> 8) & 0xff;
  const bool bFirstSet = m_nAvgLength1 < 37;
  const uint8_t* lengths = bFirstSet ? kShortLength1 : kShortLength2;
  const uint8_t* patterns = bFirstSet ? kShortPattern1 : kShortPattern2;
  const unsigned nSwitched = bFirstSet ? 1 : 3;
  unsigned nCode = 0, nCodeLength = 0;
  for (;; ++nCode) {
    nCodeLength = nCode == nSwitched ? m_nLengthBonus + 3 : lengths[nCode];
    // Compares the top nCodeLength bits of the byte with the pattern. Code 15 has length 0 and
    // matches any byte, so the scan stops by then.
    if (((nBits ^ patterns[nCode]) & ~(0xffu >> nCodeLength) & 0xff) == 0) break;
  }
  in.Skip(nCodeLength);
  if (nCode >= 9) {
    if (nCode == 9) {
      ++m_nRepeats;
      CopyMatch(m_nLastDist, m_nLastLength);
      return;
    }
    m_nRepeats = 0;
    if (nCode == 14) {
      unsigned nLength = ReadPrefix(in, kLength2) + 5;
      // Fifteen stream bits with bit 15 set give distances from 0x8000 to 0xffff. These update the
      // last match but not the ring.
      uint32_t nDistance = (in.Peek16() >> 1) | 0x8000;
      in.Skip(15);
      m_nLastLength = nLength;
      m_nLastDist = nDistance;
      CopyMatch(nDistance, nLength);
      return;
    }
    // Codes 10 to 13 pick a distance from the ring. Code 10 takes the newest: with m_nOldDistPtr
    // at 5 it reads index 0, the last one written. Code 11 reads index 3, the one before that.
    uint32_t nDistance = m_oldDist[(m_nOldDistPtr - (nCode - 9)) & 3];
    unsigned nLength = ReadPrefix(in, kLength1) + 2;
    if (nLength == 0x101 && nCode == 10) {
      // This code with the longest length switches the length of one short code.
      m_nLengthBonus ^= 1;
      return;
    }
    if (nDistance > 256) ++nLength;
    if (nDistance >= m_nMaxDist3) ++nLength;
    RememberMatch(nDistance, nLength);
    return;
  }
  m_nRepeats = 0;
  m_nAvgLength1 += nCode;
  m_nAvgLength1 -= m_nAvgLength1 >> 4;
  // The list is a move-forward-by-one: the entry used swaps with its predecessor. Entries hold the
  // distance minus one, so place 3 holding 3 gives the distance 4 and then moves to place 2.
  unsigned nPlace = ReadPrefix(in, kPlace2) & 0xff;
  uint32_t nDistance = m_shortDistances[nPlace];
  if (nPlace > 0) {
    m_shortDistances[nPlace] = m_shortDistances[nPlace - 1];
    m_shortDistances[nPlace - 1] = static_cast<uint16_t>(nDistance);
  }
  RememberMatch(nDistance + 1, nCode + 2);
}

void CRar15Lz::LongMatch(CBitInput& in) {
  m_nLiteralRun = 0;
  m_nMatchWeight += 16;
  if (m_nMatchWeight > 0xff) {
    m_nMatchWeight = 0x90;
    m_nLiteralWeight >>= 1;
  }
  const unsigned nOldAvg2 = m_nAvgLength2;
  unsigned nLength;
  uint32_t nBits = in.Peek16();
  // The length code follows m_nAvgLength2. Below 64, sixteen bits whose top byte is zero give the
  // length directly. Otherwise the length is a unary count: 0x2xxx gives 2, with 3 bits consumed.
  if (m_nAvgLength2 >= 122) {
    nLength = ReadPrefix(in, kLength2);
  } else if (m_nAvgLength2 >= 64) {
    nLength = ReadPrefix(in, kLength1);
  } else if (nBits < 0x100) {
    nLength = nBits;
    in.Skip(16);
  } else {
    // A unary code: the count of zeros before the first one.
    nLength = 0;
    while (((nBits << nLength) & 0x8000) == 0) ++nLength;
    in.Skip(nLength + 1);
  }
  m_nAvgLength2 += nLength;
  m_nAvgLength2 -= m_nAvgLength2 >> 5;

  const PrefixCode& code = m_nAvgPlaceB > 0x28ff ? kPlace2 : m_nAvgPlaceB > 0x6ff ? kPlace1 : kPlace0;
  unsigned nPlace = ReadPrefix(in, code);
  m_nAvgPlaceB += nPlace;
  m_nAvgPlaceB -= m_nAvgPlaceB >> 8;
  uint32_t nHigh = m_distances.Promote(nPlace & 0xff, 0xff);
  // The list gives the distance's high byte. Eight more bits are peeked but only seven are
  // consumed, and the >>1 drops the unconsumed one. For example, symbol 3 with bits 0xA4 gives
  // (0x03A4)>>1 = 466.
  uint32_t nDistance = ((nHigh & 0xff00) | (in.Peek16() >> 8)) >> 1;
  in.Skip(7);

  const unsigned nOldAvg3 = m_nAvgLength3;
  // Raw lengths 1 and 4 leave m_nAvgLength3 alone. A raw length of 0 at a short distance raises
  // it. Any other length lowers it by one, stopping at zero.
  if (nLength != 1 && nLength != 4) {
    if (nLength == 0 && nDistance <= m_nMaxDist3) {
      ++m_nAvgLength3;
      m_nAvgLength3 -= m_nAvgLength3 >> 8;
    } else if (m_nAvgLength3 > 0) {
      --m_nAvgLength3;
    }
  }
  // m_nMaxDist3 is always 0x2001 or 0x7f00. For example, a raw length of 2 at distance 200 becomes
  // 2+3+8 = 13.
  nLength += 3;
  if (nDistance >= m_nMaxDist3) ++nLength;
  if (nDistance <= 256) nLength += 8;
  // Computed from the averages as they stood before this match, and applied to the matches that
  // follow.
  m_nMaxDist3 = nOldAvg3 > 0xb0 || (m_nAvgPlace >= 0x2a00 && nOldAvg2 < 0x40) ? 0x7f00 : 0x2001;
  RememberMatch(nDistance, nLength);
}

void CRar15Lz::Decode(CBitInput& in, COutput& out, bool bSolid, uint64_t nSize) {
  // A stream that claims to go on from nothing starts afresh.
  if (!bSolid || !m_bBegun) Reset();
  // The flag state and the literal mode start anew for each entry, even a solid one.
  m_bBegun = true;
  m_nFlags = 0;
  m_nFlagsLeft = 0;
  m_bLiteralMode = false;
  m_nRepeats = 0;
  if (nSize == 0) return;
  const uint64_t nEnd = m_window.Pos() + nSize;
  CWindowOutput emit(m_window, out);
  in.Fill();
  ReadFlags(in);
  m_nFlagsLeft = 8;
  while (m_window.Pos() < nEnd) {
    emit.Step();
    in.Fill();
    if (in.PastEnd()) FailData();
    if (m_bLiteralMode) {
      Literal(in);
      continue;
    }
    // Each flag bit, or pair of bits, picks the step; which of literal and long match
    // takes the shorter flag follows which of them has been the more frequent.
    if (--m_nFlagsLeft < 0) {
      ReadFlags(in);
      m_nFlagsLeft = 7;
    }
    // Bits are taken from the top. A 1 means one step, 01 means the other step, and 00 means a
    // short match.
    bool bFirst = m_nFlags & 0x80;
    m_nFlags = (m_nFlags << 1) & 0xff;
    if (bFirst) {
      if (m_nMatchWeight > m_nLiteralWeight) LongMatch(in);
      else Literal(in);
      continue;
    }
    if (--m_nFlagsLeft < 0) {
      ReadFlags(in);
      m_nFlagsLeft = 7;
    }
    bool bSecond = m_nFlags & 0x80;
    m_nFlags = (m_nFlags << 1) & 0xff;
    if (bSecond) {
      if (m_nMatchWeight > m_nLiteralWeight) Literal(in);
      else LongMatch(in);
    } else {
      ShortMatch(in);
    }
  }
  emit.Flush();
}

}  // namespace rar
