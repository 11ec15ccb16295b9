// A match is longer than its code says by what its distance adds: in RAR 2.0 and 2.9
// one byte from distance 0x2000 on and one more from 0x40000 on, in RAR 5 one byte past each of
// 0x100, 0x2000 and 0x40000. Matches at each side of every bound, coded here by a small
// encoder of each generation (one block, fixed tables, literals then the match), copy
// what they should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../extract/RarTestArchive.h"
#include "Rar3TestArchive.h"
#include "RarTestSupport.h"
#include "rar/RarLzTables.h"

using namespace rartest;

namespace {

// Bits most significant first, as RAR reads them.
class CBitWriter {
public:
  void Put(uint32_t nValue, unsigned nBits) {
    for (unsigned i = nBits; i > 0; --i) {
      if (m_nBit == 0) m_bytes.push_back(0);
      if ((nValue >> (i - 1)) & 1) m_bytes.back() |= static_cast<char>(0x80 >> m_nBit);
      m_nBit = (m_nBit + 1) & 7;
    }
  }
  std::string Bytes() const { return m_bytes; }
  size_t BitCount() const { return m_bytes.size() * 8 - (m_nBit ? 8 - m_nBit : 0); }

private:
  std::string m_bytes;
  unsigned m_nBit = 0;
};

// Canonical codes from lengths: by length, then by symbol.
std::vector<uint32_t> Codes(const std::vector<uint8_t>& lengths) {
  std::vector<uint32_t> codes(lengths.size());
  uint32_t nCode = 0;
  for (unsigned nLen = 1; nLen < 16; ++nLen) {
    for (size_t i = 0; i < lengths.size(); ++i)
      if (lengths[i] == nLen) codes[i] = nCode++;
    nCode <<= 1;
  }
  return codes;
}

// The level code of both generations' tables: each of its 20 symbols 5 bits long,
// symbol n the length n.
void PutTables(CBitWriter& w, const std::vector<const std::vector<uint8_t>*>& tables) {
  for (int i = 0; i < 20; ++i) w.Put(5, 4);
  for (const std::vector<uint8_t>* table : tables)
    for (uint8_t nLen : *table) w.Put(nLen, 5);
}

// RAR 2.0: the tables, the literals of text, then a match of nLength bytes at nDistance.
std::string Encode2(const std::string& text, uint32_t nDistance, unsigned nLength) {
  const unsigned kMainCodes = 298, kDistCodes = 48, kRepCodes = 28;
  const unsigned kLengthSlot = 16;
  const unsigned kMatchSymbol = 270 + kLengthSlot;
  std::vector<uint8_t> main(kMainCodes, 0), dist(kDistCodes, 6), rep(kRepCodes, 0);
  for (unsigned i = 0; i < 256; ++i) main[i] = 9;
  main[kMatchSymbol] = 2;
  CBitWriter w;
  w.Put(0, 2);  // no sound, new tables
  for (int i = 0; i < 19; ++i) w.Put(5, 4);
  for (const std::vector<uint8_t>* table : {&main, &dist, &rep})
    for (uint8_t nLen : *table) w.Put(nLen, 5);
  const std::vector<uint32_t> mainCodes = Codes(main), distCodes = Codes(dist);
  for (unsigned char c : text) w.Put(mainCodes[c], 9);
  const unsigned nBonus = (nDistance >= 0x2000) + (nDistance >= 0x40000);
  w.Put(mainCodes[kMatchSymbol], 2);
  w.Put(nLength - nBonus - 3 - rar::kLengthBase[kLengthSlot], rar::kLengthBits[kLengthSlot]);
  unsigned nSlot = 0;
  while (nSlot + 1 < kDistCodes && rar::kDist.base[nSlot + 1] + 1 <= nDistance) ++nSlot;
  w.Put(distCodes[nSlot], 6);
  w.Put(nDistance - 1 - rar::kDist.base[nSlot], rar::kDist.bits[nSlot]);
  return w.Bytes() + std::string(4, '\0');
}

// RAR 2.9: one LZ block, the literals of text, then a match of nLength bytes at each
// distance. The match at nRepeatFrom codes its low four distance bits as 16: it takes
// those of the distance before it, and so do the 15 long matches after it, which code
// none of their own.
std::string Encode3(const std::string& text, const std::vector<uint32_t>& distances, unsigned nLength,
                    size_t nRepeatFrom = SIZE_MAX) {
  const unsigned kMainCodes = 299, kDistCodes = 60, kLowDistCodes = 17, kRepCodes = 28;
  const unsigned kEndOfBlock = 256;
  const unsigned kLengthSlot = 16;  // lengths 35-42 before the distance adds to them
  const unsigned kMatchSymbol = 271 + kLengthSlot;
  const unsigned kLowRepeat = 16;
  std::vector<uint8_t> main(kMainCodes, 0), dist(kDistCodes, 6), low(kLowDistCodes, 5), rep(kRepCodes, 0);
  for (unsigned i = 0; i < 256; ++i) main[i] = 9;
  main[kEndOfBlock] = 2;
  main[kMatchSymbol] = 2;
  CBitWriter w;
  w.Put(0, 2);  // LZ, new tables
  PutTables(w, {&main, &dist, &low, &rep});
  const std::vector<uint32_t> mainCodes = Codes(main), distCodes = Codes(dist), lowCodes = Codes(low);
  for (unsigned char c : text) w.Put(mainCodes[c], 9);

  unsigned nRepeatsLeft = 0;
  for (size_t i = 0; i < distances.size(); ++i) {
    const uint32_t nDistance = distances[i];
    const unsigned nBonus = (nDistance >= 0x2000) + (nDistance >= 0x40000);
    w.Put(mainCodes[kMatchSymbol], 2);
    w.Put(nLength - nBonus - 3 - rar::kLengthBase[kLengthSlot], rar::kLengthBits[kLengthSlot]);
    unsigned nSlot = 0;
    while (nSlot + 1 < kDistCodes && rar::kDist.base[nSlot + 1] + 1 <= nDistance) ++nSlot;
    const uint32_t nRest = nDistance - 1 - rar::kDist.base[nSlot];
    const unsigned nBits = rar::kDist.bits[nSlot];
    w.Put(distCodes[nSlot], 6);
    if (nSlot > 9) {
      if (nBits > 4) w.Put(nRest >> 4, nBits - 4);
      if (i == nRepeatFrom) {
        w.Put(lowCodes[kLowRepeat], 5);
        nRepeatsLeft = 15;
      } else if (nRepeatsLeft > 0) {
        --nRepeatsLeft;
      } else {
        w.Put(lowCodes[nRest & 15], 5);
      }
    } else {
      w.Put(nRest, nBits);
    }
  }
  w.Put(mainCodes[kEndOfBlock], 2);
  w.Put(0, 2);  // the entry ends, no new tables
  return w.Bytes() + std::string(4, '\0');
}

// RAR 5: one block, the literals of text, then a match of nLength bytes at nDistance.
std::string Encode5(const std::string& text, uint32_t nDistance, unsigned nLength) {
  const unsigned kMainCodes = 306, kDistCodes = 64, kLowDistCodes = 16, kRepCodes = 44;
  const unsigned nBonus = (nDistance > 0x100) + (nDistance > 0x2000) + (nDistance > 0x40000);
  const unsigned nCoded = nLength - nBonus;
  unsigned nLengthSlot = 0, nLengthBits = 0, nLengthBase = 2;
  if (nCoded >= 10) {
    for (nLengthSlot = 8;; ++nLengthSlot) {
      nLengthBits = nLengthSlot / 4 - 1;
      nLengthBase = 2 + ((4 | (nLengthSlot & 3)) << nLengthBits);
      if (nCoded < nLengthBase + (1u << nLengthBits)) break;
    }
  } else {
    nLengthSlot = nCoded - 2;
  }
  const unsigned nMatchSymbol = 262 + nLengthSlot;
  std::vector<uint8_t> main(kMainCodes, 0), dist(kDistCodes, 6), low(kLowDistCodes, 5), rep(kRepCodes, 0);
  for (unsigned i = 0; i < 256; ++i) main[i] = 9;
  main[nMatchSymbol] = 2;
  CBitWriter w;
  PutTables(w, {&main, &dist, &low, &rep});
  const std::vector<uint32_t> mainCodes = Codes(main), distCodes = Codes(dist), lowCodes = Codes(low);
  for (unsigned char c : text) w.Put(mainCodes[c], 9);
  w.Put(mainCodes[nMatchSymbol], 2);
  w.Put(nCoded - nLengthBase, nLengthBits);
  unsigned nSlot = 0, nBits = 0;
  uint32_t nBase = 1;
  if (nDistance <= 4) {
    nSlot = nDistance - 1;
  } else {
    for (nSlot = 4;; ++nSlot) {
      nBits = nSlot / 2 - 1;
      nBase = 1 + ((2 | (nSlot & 1)) << nBits);
      if (nDistance < nBase + (1u << nBits)) break;
    }
  }
  const uint32_t nRest = nDistance - nBase;
  w.Put(distCodes[nSlot], 6);
  if (nBits >= 4) {
    if (nBits > 4) w.Put(nRest >> 4, nBits - 4);
    w.Put(lowCodes[nRest & 15], 5);
  } else {
    w.Put(nRest, nBits);
  }
  // The block header: tables follow, the last block, three bytes of size and the
  // bits used of its last byte.
  const std::string body = w.Bytes();
  const size_t nBodyBits = w.BitCount();
  const uint32_t nSize = static_cast<uint32_t>((nBodyBits + 7) / 8);
  const unsigned nFlags = 0x80 | 0x40 | (2 << 3) | static_cast<unsigned>((nBodyBits - 1) % 8);
  std::string block;
  block += static_cast<char>(nFlags);
  block += static_cast<char>(0x5A ^ nFlags ^ (nSize & 0xFF) ^ ((nSize >> 8) & 0xFF) ^ (nSize >> 16));
  for (int i = 0; i < 3; ++i) block += static_cast<char>(nSize >> (8 * i));
  return block + body;
}

// A RAR 5 archive of one entry packed with the normal method.
std::string Rar5Packed(const std::string& packed, const std::string& unpacked) {
  std::string h;
  PutVint(h, 2);  // file
  PutVint(h, 2);  // a data area follows
  PutVint(h, packed.size());
  PutVint(h, 4);  // CRC-32
  PutVint(h, unpacked.size());
  PutVint(h, 0x20);
  Put32(h, crc::Crc32(0, unpacked.data(), unpacked.size()));
  PutVint(h, (3 << 7) | (2 << 10));  // normal, a window of 512 KB
  PutVint(h, 0);                      // Windows
  PutVint(h, 9);
  h += "match.bin";
  std::string rar("Rar!\x1A\x07\x01\x00", 8);
  rar += Header(std::string("\x01\x00\x00", 3));
  rar += Header(h) + packed;
  return rar + Header(std::string("\x05\x00\x00", 3));
}

std::string Noise(size_t nSize) {
  std::string text(nSize, '\0');
  uint32_t nSeed = 1;
  for (char& c : text) {
    nSeed = nSeed * 1103515245 + 12345;
    c = static_cast<char>(nSeed >> 16);
  }
  return text;
}

// A RAR 2.9 archive of one entry packed with the normal method, its window 4 MB.
std::string Rar3Packed(int nGeneration, const std::string& packed, const std::string& unpacked) {
  Rar3Entry e;
  e.nMethod = 0x33;
  e.nUnpVer = nGeneration == 2 ? 20 : 29;
  e.nFlags = 0x00C0;
  e.packed = packed;
  e.unpacked = unpacked;
  return Rar3Archive(e);
}

// The only entry of the archive, decoded and checked against its CRC-32.
void ExpectDecodes(const std::string& archive, size_t nSize) {
  CTestCallbacks cb("");
  rar::CArchive a(cb);
  ASSERT_EQ(a.Open(std::make_unique<CStringVolume>(archive), "match.rar"), rar::Error::kOk);
  rar::Entry entry;
  ASSERT_EQ(a.ReadHeader(entry), rar::Error::kOk);
  CHashSink sink;
  EXPECT_EQ(a.Extract(sink), rar::Error::kOk);
  EXPECT_EQ(sink.m_nBytes, nSize);
}

TEST(RarMatchDistance, TheDistanceLengthensTheMatchFromEachBound) {
  const std::string text = Noise(0x40000 + 0x40);
  const unsigned kLength = 40;
  for (int nGeneration : {2, 3, 5}) {
    for (uint32_t nDistance : {0xFFu, 0x100u, 0x101u, 0x1FFFu, 0x2000u, 0x2001u, 0x3FFFFu, 0x40000u, 0x40001u}) {
      SCOPED_TRACE("RAR " + std::to_string(nGeneration) + ", distance " + std::to_string(nDistance));
      const std::string unpacked = text + text.substr(text.size() - nDistance, kLength);
      if (nGeneration < 5)
        ExpectDecodes(Rar3Packed(nGeneration, nGeneration == 2 ? Encode2(text, nDistance, kLength)
                                                               : Encode3(text, {nDistance}, kLength),
                                 unpacked),
                      unpacked.size());
      else
        ExpectDecodes(Rar5Packed(Encode5(text, nDistance, kLength), unpacked), unpacked.size());
    }
  }
}

// RAR 2.9 packs data of 32-bit samples (sound, measurements) with long matches whose
// distances share their low four bits: the low-distance code 16 gives a match the low
// bits of the distance before it, and the next 15 long matches take them too without a
// code, after which the codes come again. A decoder that counts one repeat short or long
// reads the rest of the stream out of step.
TEST(RarMatchDistance, ARepeatedLowDistanceHoldsForTheFifteenLongMatchesAfterIt) {
  const unsigned kLength = 40;
  const size_t kRepeatFrom = 1;
  std::vector<uint32_t> distances;
  for (unsigned i = 0; i < 20; ++i) {
    // Low bits 5, but 9 for the first match that codes its own again after the repeats.
    const uint32_t nLow = i == kRepeatFrom + 16 ? 9 : 5;
    distances.push_back(16 * (40 + 7 * i) + 1 + nLow);
  }
  for (size_t nRepeatFrom : {SIZE_MAX, kRepeatFrom}) {
    SCOPED_TRACE(nRepeatFrom == SIZE_MAX ? "every low part coded" : "low part repeated");
    std::string unpacked = Noise(0x1000);
    const std::string text = unpacked;
    for (uint32_t nDistance : distances)
      for (unsigned i = 0; i < kLength; ++i) unpacked += unpacked[unpacked.size() - nDistance];
    ExpectDecodes(Rar3Packed(3, Encode3(text, distances, kLength, nRepeatFrom), unpacked), unpacked.size());
  }
}

}  // namespace
