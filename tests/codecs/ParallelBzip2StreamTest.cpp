// The multi-core bzip2 decoder against libbz2's own, read the same way: the same bytes
// and the same end status, whatever the thread count, for single and many blocks,
// concatenated streams, a block whose data holds a block signature, and damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bzip2Encoder.h"
#include "EncodeTesting.h"
#include "Libbz2Stream.h"
#include "ParallelBzip2Stream.h"

namespace {

using codectest::DecodeByLibbz2;
using codectest::Noise;
using codectest::ReadAll;
using codectest::StringBuffer;
using codectest::StringSource;

// Text, runs and noise, so that blocks differ in size and content.
std::string Mixed(size_t nSize, uint32_t nSeed) {
  std::string s;
  uint32_t x = nSeed;
  while (s.size() < nSize) {
    x = x * 1103515245u + 12345u;
    const unsigned nKind = x >> 29;
    if (nKind < 3)
      s += "the block sorter likes words like these ";
    else if (nKind < 5)
      s += std::string(x >> 20 & 0x3F, static_cast<char>(x >> 8));
    else {
      for (int i = 0; i < 64; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(x >> 24));
      }
    }
  }
  s.resize(nSize);
  return s;
}

// nThreads 0: one worker per processor; the input is written in pieces of nPiece.
std::string Compress(const std::string& input, int nLevel, int nThreads = 0, size_t nPiece = SIZE_MAX) {
  CBzip2Encoder encoder(nThreads);
  StringBuffer buffer(65536);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  for (size_t i = 0; i < input.size(); i += nPiece)
    EXPECT_EQ(encoder.Write(input.data() + i, std::min(nPiece, input.size() - i), buffer), kEncodeOk);
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
}


std::pair<std::string, CDecodeStream::Status> DecodeParallel(const std::string& packed, int nThreads,
                                                             size_t nPiece = 65536) {
  StringSource source(packed);
  CParallelBzip2Stream stream(source, nThreads);
  return ReadAll(stream, nPiece);
}

TEST(ParallelBzip2Stream, DecodesWhatLibbz2DecodesWhateverTheThreadsAndPieces) {
  const std::string a = Mixed(30000, 1), b = Mixed(1500000, 2), c = Mixed(250000, 3);
  std::string manyStreams;
  for (uint32_t i = 0; i < 24; ++i) manyStreams += Compress(Mixed(40000 + i * 1000, 10 + i), 1);
  // Runs shrink fifty-fold in bzip2's first stage, so one block gives megabytes.
  std::string runs;
  for (int i = 0; runs.size() < 12000000; ++i) runs += std::string(251, static_cast<char>(i % 7 + i / 100));
  const struct {
    const char* name;
    std::string packed;
    std::string expected;
  } cases[] = {
      {"one block", Compress(a, 9), a},
      {"many blocks", Compress(b, 1), b},
      {"streams one after another, one empty", Compress(a, 9) + Compress(c, 1) + Compress("", 5) + Compress(b, 2),
       a + c + b},
      {"a stream a block, as the parallel compressors write", manyStreams, ""},
      {"junk after the stream", Compress(c, 1) + "and some junk", c},
      {"a further stream cut inside its signature", Compress(a, 9) + "BZ", a},
      {"an empty stream alone", Compress("", 9), ""},
      {"blocks giving more than a block in flight keeps", Compress(runs, 1), runs},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto reference = DecodeByLibbz2(test.packed);
    if (!test.expected.empty()) {
      EXPECT_TRUE(reference.first == test.expected);
    }
    for (int nThreads : {1, 3, 8}) {
      for (size_t nPiece : {size_t(4093), size_t(3000000)}) {
        SCOPED_TRACE(nThreads);
        SCOPED_TRACE(nPiece);
        const auto ours = DecodeParallel(test.packed, nThreads, nPiece);
        EXPECT_EQ(ours.second, reference.second);
        EXPECT_EQ(ours.first.size(), reference.first.size());
        EXPECT_TRUE(ours.first == reference.first);
      }
    }
  }
}

TEST(ParallelBzip2Stream, BlocksThatPackLargerThanTheirInputGoThroughBothParallelPaths) {
  // Blocks compressed on workers and decoded on workers, each packed to more than it
  // holds: alone, at the block limit, and between blocks that shrink, so that one
  // block's bits outgrow its input while its neighbours' do not.
  const std::string text = Mixed(300000, 4);
  const struct {
    const char* name;
    std::string input;
    int nLevel;
  } cases[] = {
      {"noise, level 1", Noise(700000, 11), 1},
      {"noise, level 9", Noise(2800000, 12), 9},
      {"noise cut at the block limit", Noise(3 * (100000 - 19), 13), 1},
      {"noise between text", text + Noise(250000, 14) + text + Noise(120000, 15), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Compress(c.input, c.nLevel, 1, c.input.size());
    if (c.input.compare(0, text.size(), text) != 0) {
      EXPECT_GT(packed.size(), c.input.size()) << "the blocks expand";
    }
    const auto reference = DecodeByLibbz2(packed);
    EXPECT_EQ(reference.second, CDecodeStream::kEnded);
    EXPECT_TRUE(reference.first == c.input);
    for (int nThreads : {3, 8}) {
      for (size_t nPiece : {size_t(4093), size_t(1) << 30}) {
        SCOPED_TRACE(testing::Message() << nThreads << " threads, pieces of " << nPiece);
        EXPECT_TRUE(Compress(c.input, c.nLevel, nThreads, nPiece) == packed);
        for (size_t nBudget : {size_t(1), CParallelBzip2Stream::kDefaultBudget}) {
          StringSource source(packed);
          CParallelBzip2Stream stream(source, nThreads, nBudget);
          const auto ours = ReadAll(stream, std::min(nPiece, size_t(3000000)));
          EXPECT_EQ(ours.second, CDecodeStream::kEnded);
          EXPECT_TRUE(ours.first == c.input);
        }
      }
    }
  }
}

TEST(ParallelBzip2Stream, DamageEndsTheStreamAsLibbz2DoesAndNothingWrongIsGiven) {
  const std::string input = Mixed(450000, 7);
  const std::string packed = Compress(input, 1);
  const size_t n = packed.size();
  std::vector<std::pair<std::string, std::string>> damaged;
  for (size_t nCut : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(10), n / 3, n - 12, n - 1})
    damaged.push_back({"cut at " + std::to_string(nCut), packed.substr(0, nCut)});
  // The level digit, the first block's signature and CRC, data, the end signature and
  // the combined CRC.
  for (size_t nAt : {size_t(3), size_t(5), size_t(12), n / 4, n / 2, n - 8, n - 3}) {
    std::string s = packed;
    s[nAt] = static_cast<char>(s[nAt] ^ 0x10);
    damaged.push_back({"byte changed at " + std::to_string(nAt), s});
  }
  for (const auto& test : damaged) {
    SCOPED_TRACE(test.first);
    const auto reference = DecodeByLibbz2(test.second);
    for (int nThreads : {1, 4}) {
      SCOPED_TRACE(nThreads);
      const auto ours = DecodeParallel(test.second, nThreads);
      EXPECT_NE(ours.second, CDecodeStream::kEnded);
      EXPECT_EQ(ours.second, reference.second);
      EXPECT_TRUE(input.compare(0, ours.first.size(), ours.first) == 0);
    }
  }
}

// bzip2's CRC: CRC-32 shifted left, as the block and combined CRCs use it.
uint32_t Bzip2Crc(const std::string& s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= uint32_t(c) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

class Bits {
public:
  void Put(uint64_t v, int n) {
    while (n-- > 0) {
      m_nAcc = (m_nAcc << 1) | ((v >> n) & 1);
      if (++m_nFill == 8) Flush();
    }
  }
  std::string Done() {
    if (m_nFill) Put(0, 8 - m_nFill);
    return m_out;
  }

private:
  void Flush() {
    m_out.push_back(static_cast<char>(m_nAcc));
    m_nAcc = 0;
    m_nFill = 0;
  }
  std::string m_out;
  unsigned m_nAcc = 0;
  int m_nFill = 0;
};

const uint64_t kBlockSignature = 0x314159265359ull;

// A block written by hand whose coded symbols spell the block signature: six byte values
// in use give eight symbols, every code 3 bits long, and the signature read three bits
// at a time never gives the end-of-block code 111.
void PutCraftedBlock(Bits& bits, uint32_t nCrc) {
  bits.Put(kBlockSignature, 48);
  bits.Put(nCrc, 32);
  bits.Put(0, 1);                  // not randomised
  bits.Put(0, 24);                 // where the original starts
  bits.Put(1u << (15 - 6), 16);    // bytes 0x60-0x6F in use...
  bits.Put(0x7E00, 16);            // ...of them 'a' to 'f'
  bits.Put(2, 3);                  // two code tables
  bits.Put(1, 15);                 // one selector
  bits.Put(0, 1);                  // the first table
  for (int t = 0; t < 2; ++t) {
    bits.Put(3, 5);                // every code 3 bits long
    for (int i = 0; i < 8; ++i) bits.Put(0, 1);
  }
  bits.Put(kBlockSignature, 48);   // the symbols
  bits.Put(7, 3);                  // end of block
}

std::string CraftedStream(int nBlocks, uint32_t nCrc) {
  Bits bits;
  bits.Put(0x425A6831, 32);  // "BZh1"
  uint32_t nCombined = 0;
  for (int i = 0; i < nBlocks; ++i) {
    PutCraftedBlock(bits, nCrc);
    nCombined = ((nCombined << 1) | (nCombined >> 31)) ^ nCrc;
  }
  bits.Put(0x177245385090ull, 48);
  bits.Put(nCombined, 32);
  return bits.Done();
}

TEST(ParallelBzip2Stream, ABlockSignatureInsideBlockDataIsNoBoundary) {
  // libbz2 gives the block's bytes before it finds the CRC wrong; with them the CRC.
  const std::string blockData = DecodeByLibbz2(CraftedStream(1, 0)).first;
  ASSERT_FALSE(blockData.empty());
  const std::string packed = CraftedStream(3, Bzip2Crc(blockData));
  const auto reference = DecodeByLibbz2(packed);
  ASSERT_EQ(reference.second, CDecodeStream::kEnded);
  ASSERT_TRUE(reference.first == blockData + blockData + blockData);
  for (int nThreads : {1, 4}) {
    SCOPED_TRACE(nThreads);
    // Another stream after it, of another block size.
    const auto ours = DecodeParallel(packed + Compress(blockData, 9), nThreads);
    EXPECT_EQ(ours.second, CDecodeStream::kEnded);
    EXPECT_TRUE(ours.first == reference.first + blockData);
  }
}

TEST(ParallelBzip2Stream, BlocksInFlightStayWithinTheMemoryBoundWhateverTheThreads) {
  // Noise packs to more than its size: ten blocks of 900 KB, each decoded into
  // 3.6 MB of tables and kept until read. However many threads there are, no more
  // input is taken in than the memory bound lets blocks in flight, far less than a
  // block for each thread; a smaller bound lets fewer, down to one, and so does
  // memory the caller holds of its own, until it lets go of it.
  const std::string noise = Noise(9000000, 5);
  const std::string packed = Compress(noise, 9);
  const struct {
    int nThreads;
    size_t nBudget;
    size_t nCallerHolds;
    size_t nLetGoAt;  // of the output, when the caller lets go of what it holds
    size_t nMostAhead;
    size_t nLeastAhead;
  } cases[] = {
      {8, 12 << 20, 0, 0, 6000000, 0},
      {16, 12 << 20, 0, 0, 6000000, 0},
      {8, 1, 0, 0, 3000000, 0},
      {8, 40 << 20, 40 << 20, ~size_t(0), 3000000, 0},
      {8, 40 << 20, 0, 0, ~size_t(0), 4000000},
      {8, 40 << 20, 40 << 20, 2000000, ~size_t(0), 4000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nThreads << " threads, budget " << c.nBudget << ", the caller holding "
                                    << c.nCallerHolds << " until " << c.nLetGoAt);
    StringSource source(packed);
    CParallelBzip2Stream stream(source, c.nThreads, c.nBudget);
    stream.SetCallerHolds(c.nCallerHolds);
    std::string out;
    std::vector<unsigned char> buffer(65536);
    size_t n, nMostAhead = 0;
    while ((n = stream.Read(buffer.data(), buffer.size())) > 0) {
      out.append(reinterpret_cast<char*>(buffer.data()), n);
      if (out.size() >= c.nLetGoAt) stream.SetCallerHolds(0);
      nMostAhead = std::max(nMostAhead, source.GetPos() - std::min(source.GetPos(), out.size()));
    }
    EXPECT_EQ(stream.GetStatus(), CDecodeStream::kEnded);
    EXPECT_TRUE(out == noise);
    EXPECT_LT(nMostAhead, c.nMostAhead);
    EXPECT_GE(nMostAhead, c.nLeastAhead);
  }
}

}  // namespace
