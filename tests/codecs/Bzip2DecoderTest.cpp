// The program's bzip2 decoder against libbz2's: byte for byte the same on text, noise
// and runs at every block size, on streams one after another and on empty ones; and
// damage of every kind the format can show ends the stream as damaged, as libbz2 ends it.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bzip2Block.h"
#include "Bzip2Stream.h"
#include "EncodeTesting.h"
#include "Libbz2Stream.h"
#include "ParallelBzip2Stream.h"

namespace {

using codectest::CLibbz2Stream;
using codectest::DecodeByLibbz2;
using codectest::Noise;
using codectest::ReadAll;
using codectest::StringSource;

std::string Compress(const std::string& input, int nLevel) {
  unsigned nSize = static_cast<unsigned>(input.size() + input.size() / 50 + 1024);
  std::string out(nSize, '\0');
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &nSize, const_cast<char*>(input.data()),
                                     static_cast<unsigned>(input.size()), nLevel, 0, 0),
            BZ_OK);
  out.resize(nSize);
  return out;
}


std::pair<std::string, CDecodeStream::Status> DecodeByOurs(const std::string& packed, size_t nPiece = 65536) {
  StringSource source(packed);
  CBzip2Stream stream(source);
  return ReadAll(stream, nPiece);
}


// bzip2's CRC, a bit at a time.
uint32_t SlowCrc(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= uint32_t(c) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

TEST(Bzip2Decoder, CrcIsBzip2sWhateverTheLengthAndAlignment) {
  const std::string data = Noise(1000, 3);
  for (size_t nStart : {0, 1, 3, 7})
    for (size_t nLength : {0, 1, 7, 8, 9, 63, 64, 65, 900}) {
      const std::string s = data.substr(nStart, nLength);
      const uint32_t crc =
          ~bzip2fmt::CrcUpdate(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>(s.data()), s.size());
      EXPECT_EQ(crc, SlowCrc(s)) << nStart << " " << nLength;
    }
}

TEST(Bzip2Decoder, GivesLibbz2sBytesOnTextNoiseAndRunsAtEveryBlockSize) {
  std::string text;
  for (int i = 0; text.size() < 400000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the block sorter\n";
  // Runs of every length around those the first stage cuts at (4, 255 + 4) and the
  // RUNA/RUNB digits grow at, of one byte and of alternating ones.
  std::string runs;
  for (int n = 1; n < 600; ++n) runs += std::string(n, static_cast<char>('a' + n % 3));
  runs += std::string(1000000, 'z') + "y" + std::string(1000000, '\0');
  const struct {
    const char* name;
    std::string input;
  } inputs[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"four equal bytes", "qqqq"},
      {"text", text},
      {"noise", Noise(600000, 9)},
      {"runs", runs},
  };
  for (const auto& input : inputs) {
    // Every block size for the text, which fills several blocks at the small ones.
    for (int nLevel = 1; nLevel <= 9; nLevel += input.input == text ? 1 : 4) {
      SCOPED_TRACE(input.name);
      SCOPED_TRACE(nLevel);
      const std::string packed = Compress(input.input, nLevel);
      const auto ours = DecodeByOurs(packed);
      EXPECT_EQ(ours.second, CDecodeStream::kEnded);
      EXPECT_TRUE(ours.first == input.input);
      EXPECT_TRUE(ours.first == DecodeByLibbz2(packed).first);
    }
  }
}

// All the bytes of the one block of a stream, decoded with the room lent in pieces
// of nPieceSize (none: the decoder's own); and what the decoder then holds.
std::pair<std::string, size_t> DecodeOneBlock(const std::string& packed, size_t nPieceSize, size_t nPieces) {
  std::vector<std::vector<unsigned char>> pieces(nPieces, std::vector<unsigned char>(nPieceSize));
  std::vector<unsigned char*> pointers;
  for (auto& piece : pieces) pointers.push_back(piece.data());
  const CBzip2Block::Scratch scratch = {pointers.data(), pointers.size(), nPieceSize};
  CBzip2Block block;
  const auto* p = reinterpret_cast<const unsigned char*>(packed.data());
  EXPECT_EQ(block.Decode(p, packed.size(), 32, packed[3] - '0', nPieces ? &scratch : nullptr), CBzip2Block::kDecoded);
  std::string out;
  unsigned char buffer[65536];
  size_t n;
  while ((n = block.Emit(buffer, sizeof buffer)) > 0) out.append(reinterpret_cast<char*>(buffer), n);
  EXPECT_TRUE(block.Good());
  return {out, block.GetMemory()};
}

TEST(Bzip2Decoder, ABlockDecodedInLentRoomGivesTheSameBytesAndTheDecoderKeepsNoRoomForThem) {
  std::string text;
  for (int i = 0; text.size() < 400000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the block sorter\n";
  // The noise is undone in parts, the short text in one walk.
  const struct {
    const char* name;
    std::string input;
    int nLevel;
  } inputs[] = {{"text", text, 9}, {"noise", Noise(600000, 4), 9}, {"short", "a few words", 1}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::string packed = Compress(input.input, input.nLevel);
    const size_t nRoom = CBzip2Block::ScratchFor(input.nLevel);
    const auto own = DecodeOneBlock(packed, 0, 0);
    EXPECT_TRUE(own.first == input.input);
    const struct {
      size_t nPieceSize, nPieces;
      bool bEnough;
    } lent[] = {{256 * 1024, (nRoom + 256 * 1024 - 1) / (256 * 1024), true},
                {4096, (nRoom + 4095) / 4096, true},
                {4096, 1, false},  // too little: the decoder takes room of its own
                {1000, 2000, false}};
    for (const auto& l : lent) {
      SCOPED_TRACE(testing::Message() << l.nPieces << " pieces of " << l.nPieceSize);
      const auto ours = DecodeOneBlock(packed, l.nPieceSize, l.nPieces);
      EXPECT_TRUE(ours.first == input.input);
      if (l.bEnough)
        EXPECT_LE(ours.second + input.input.size(), own.second);
      else
        EXPECT_EQ(ours.second, own.second);
    }
  }
}

TEST(Bzip2Decoder, ReadsStreamsOneAfterAnotherWhateverThePieces) {
  const std::string a = Noise(150000, 1), b(300000, 'b');
  const std::string packed = Compress(a, 1) + Compress("", 9) + Compress(b, 2) + Compress("x", 5);
  for (size_t nPiece : {size_t(1), size_t(4093), size_t(1) << 22}) {
    SCOPED_TRACE(nPiece);
    const auto ours = DecodeByOurs(packed, nPiece);
    EXPECT_EQ(ours.second, CDecodeStream::kEnded);
    EXPECT_TRUE(ours.first == a + b + "x");
  }
}

class Bits {
public:
  void Put(uint64_t v, int n) {
    while (n-- > 0) {
      m_nAcc = (m_nAcc << 1) | ((v >> n) & 1);
      if (++m_nFill == 8) {
        m_out.push_back(static_cast<char>(m_nAcc));
        m_nAcc = 0;
        m_nFill = 0;
      }
    }
  }
  std::string Done() {
    if (m_nFill) Put(0, 8 - m_nFill);
    return m_out;
  }

private:
  std::string m_out;
  unsigned m_nAcc = 0;
  int m_nFill = 0;
};

// A stream of one block written by hand: the bytes in use, the symbols (0 RUNA, 1 RUNB,
// then the move-to-front places plus one, the last being the end of the block), all
// coded in codes of one length by two tables and one selector.
struct CraftedBlock {
  std::vector<int> bytes;
  std::vector<int> symbols;
  int nCodeLength = 0;  // 0: the shortest that holds every symbol
  uint32_t nCrc = 0;
  int nLevel = 1;

  std::string Stream() const {
    Bits bits;
    bits.Put(0x425A6830 + nLevel, 32);
    bits.Put(0x314159265359ull, 48);
    bits.Put(nCrc, 32);
    bits.Put(0, 1);   // not randomised
    bits.Put(0, 24);  // the origin
    uint32_t nRanges = 0;
    for (int b : bytes) nRanges |= 0x8000u >> (b / 16);
    bits.Put(nRanges, 16);
    for (int r = 0; r < 16; ++r) {
      if (!(nRanges & (0x8000u >> r))) continue;
      uint32_t nMap = 0;
      for (int b : bytes)
        if (b / 16 == r) nMap |= 0x8000u >> (b % 16);
      bits.Put(nMap, 16);
    }
    const int nAlphabet = static_cast<int>(bytes.size()) + 2;
    int nLength = nCodeLength;
    while (nLength == 0 || (1 << nLength) < nAlphabet) ++nLength;
    bits.Put(2, 3);
    const int nSelectors = static_cast<int>(symbols.size() + 49) / 50;
    bits.Put(nSelectors, 15);
    for (int i = 0; i < nSelectors; ++i) bits.Put(0, 1);
    for (int t = 0; t < 2; ++t) {
      bits.Put(nLength, 5);
      for (int i = 0; i < nAlphabet; ++i) bits.Put(0, 1);
    }
    for (int s : symbols) bits.Put(s, nLength);
    bits.Put(0x177245385090ull, 48);
    bits.Put(nCrc, 32);
    return bits.Done();
  }
};

// Bit offsets of the parts of a stream's first block.
struct Layout {
  uint64_t nGroups, nSelectors, nFirstSelector, nFirstLength;
};

Layout LayoutOf(const std::string& s) {
  auto bit = [&](uint64_t n) { return (static_cast<unsigned char>(s[n / 8]) >> (7 - n % 8)) & 1; };
  auto bits = [&](uint64_t n, int c) {
    uint32_t v = 0;
    for (int i = 0; i < c; ++i) v = v << 1 | bit(n + i);
    return v;
  };
  uint64_t n = 32 + 48 + 32 + 1 + 24;
  const uint32_t nRanges = bits(n, 16);
  n += 16 + 16 * __builtin_popcount(nRanges);
  Layout layout;
  layout.nGroups = n;
  layout.nSelectors = n + 3;
  layout.nFirstSelector = n + 18;
  n += 18;
  for (uint32_t i = 0; i < bits(layout.nSelectors, 15); ++i)
    while (bit(n++)) {
    }
  layout.nFirstLength = n;
  return layout;
}

std::string SetBits(std::string s, uint64_t nAt, uint32_t v, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    const uint64_t n = nAt + i;
    const unsigned char nMask = static_cast<unsigned char>(0x80 >> (n % 8));
    if ((v >> (nCount - 1 - i)) & 1)
      s[n / 8] = static_cast<char>(s[n / 8] | nMask);
    else
      s[n / 8] = static_cast<char>(s[n / 8] & ~nMask);
  }
  return s;
}

TEST(Bzip2Decoder, ARandomisedBlockDecodesAsLibbz2DecodesIt) {
  // As early versions of bzip2 wrote them: some of the block's bytes flipped.
  std::string input;
  for (int i = 0; input.size() < 5000; ++i) input += "word " + std::to_string(i) + ", ";
  std::string packed = SetBits(Compress(input, 1), 112, 1, 1);
  // libbz2 gives the block's bytes before it finds the CRC wrong; with them the CRCs.
  const std::string bytes = DecodeByLibbz2(packed).first;
  ASSERT_FALSE(bytes.empty());
  ASSERT_NE(bytes, input);
  CBzip2Block block;
  ASSERT_EQ(block.Decode(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), 32, 1),
            CBzip2Block::kDecoded);
  packed = SetBits(SetBits(packed, 80, SlowCrc(bytes), 32), block.GetEndBit() + 48, SlowCrc(bytes), 32);
  const auto reference = DecodeByLibbz2(packed);
  ASSERT_EQ(reference.second, CDecodeStream::kEnded);
  const auto ours = DecodeByOurs(packed);
  EXPECT_EQ(ours.second, CDecodeStream::kEnded);
  EXPECT_EQ(ours.first, reference.first);
}

TEST(Bzip2Decoder, DamageEndsTheStreamAsDamagedAsLibbz2Does) {
  const std::string input = Noise(50000, 4) + std::string(5000, 'r') + "the end";
  const std::string packed = Compress(input, 1);
  const size_t n = packed.size();
  const Layout layout = LayoutOf(packed);
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"the block's CRC", SetBits(packed, 80, ~SlowCrc(input), 32)},
      {"the combined CRC", SetBits(packed, (n - 2) * 8, 0x5A, 8)},
      {"a level of 0", SetBits(packed, 24, '0', 8)},
      {"the block signature", SetBits(packed, 40, 0, 8)},
      {"the origin past the block", SetBits(packed, 113, 0xFFFFFF, 24)},
      {"no bytes in use", SetBits(packed, 137, 0, 16)},
      {"one code table", SetBits(packed, layout.nGroups, 1, 3)},
      {"seven code tables", SetBits(packed, layout.nGroups, 7, 3)},
      {"no selector", SetBits(packed, layout.nSelectors, 0, 15)},
      {"a selector past the tables", SetBits(packed, layout.nFirstSelector, 0x7F, 7)},
      {"a code length of 0", SetBits(packed, layout.nFirstLength, 0, 5)},
      {"a code length past 20", SetBits(packed, layout.nFirstLength, 25, 5)},
      {"a code length walked past 20", SetBits(packed, layout.nFirstLength, 20 << 2 | 2, 7)},
  };
  for (size_t nCut : {size_t(2), size_t(4), size_t(9), size_t(30), n / 2, n - 5, n - 1})
    damaged.push_back({"cut at " + std::to_string(nCut), packed.substr(0, nCut)});
  // Four equal bytes that end the block with no count after them.
  CraftedBlock cutRun;
  cutRun.bytes = {'a'};
  cutRun.symbols = {1, 0, 2};  // a run of 2 * 1 + 1 * 2 = 4, the end
  cutRun.nCrc = SlowCrc("aaaa");
  damaged.push_back({"a run cut off by the block's end", cutRun.Stream()});
  // More bytes than the level's block size: a run of 2^17 - 1 at level 1.
  CraftedBlock tooMany;
  tooMany.bytes = {'a'};
  tooMany.symbols = std::vector<int>(17, 0);
  tooMany.symbols.push_back(2);
  damaged.push_back({"more bytes than the block size", tooMany.Stream()});
  // A code that reaches no symbol: one table's codes are all 20 bits long.
  CraftedBlock noCode;
  noCode.bytes = {'a', 'b'};
  noCode.symbols = {0, 3};
  noCode.nCodeLength = 20;
  noCode.nCrc = SlowCrc("a");
  damaged.push_back({"codes no symbol has", SetBits(noCode.Stream(), 137 + 32 + 3 + 15 + 1 + 2 * (5 + 4), 0xFFFFF, 20)});
  for (const auto& test : damaged) {
    SCOPED_TRACE(test.first);
    const auto reference = DecodeByLibbz2(test.second);
    const auto ours = DecodeByOurs(test.second);
    EXPECT_EQ(reference.second, CDecodeStream::kDamaged);
    EXPECT_EQ(ours.second, CDecodeStream::kDamaged);
    StringSource source(test.second);
    CParallelBzip2Stream parallel(source, 3);
    EXPECT_EQ(ReadAll(parallel).second, CDecodeStream::kDamaged);
  }
}

}  // namespace
