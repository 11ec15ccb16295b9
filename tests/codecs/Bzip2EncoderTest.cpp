// The bzip2 encoder cuts its blocks where libbzip2 does, sorts and codes each on a
// worker and joins them into one stream: libbzip2 and our decoder read back the input,
// whatever the thread count and the pieces the input comes in (which change no bit of
// the stream); blocks that end on a long run, input of one byte repeated, blocks that
// repeat a shorter word and input ending at the block limit included. Its size stays
// within 1 % of libbzip2's. The block sort itself is held to a sort of the rotations
// done the slow, plain way.
#include <gtest/gtest.h>

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "Bzip2BlockEncoder.h"
#include "Bzip2Encoder.h"
#include "Bzip2Stream.h"
#include "EncodeTesting.h"
#include "Libbz2Stream.h"

namespace {

using codectest::DecodeByLibbz2;
using codectest::ReadAll;
using codectest::StringBuffer;
using codectest::StringSource;

std::string Library(const std::string& input, int nLevel) {
  std::vector<char> out(input.size() + input.size() / 50 + 1024);
  unsigned nOut = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &nOut, const_cast<char*>(input.data()),
                                     static_cast<unsigned>(input.size()), nLevel, 0, 0),
            BZ_OK);
  return std::string(out.data(), nOut);
}

// bCopied: each piece handed in from a copy of its own, so that a byte read before or
// past it is not the input's.
std::string Ours(const std::string& input, int nLevel, int nThreads, size_t nPiece, bool bCopied = false) {
  CBzip2Encoder encoder(nThreads);
  StringBuffer buffer(65536);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  for (size_t i = 0; i < input.size(); i += nPiece) {
    const size_t n = std::min(nPiece, input.size() - i);
    const std::vector<char> copy(bCopied ? input.begin() + i : input.end(), bCopied ? input.begin() + i + n : input.end());
    EXPECT_EQ(encoder.Write(bCopied ? copy.data() : input.data() + i, n, buffer), kEncodeOk);
  }
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
}

std::string DecodeByOurs(const std::string& packed) {
  StringSource source(packed);
  CBzip2Stream stream(source);
  const auto result = ReadAll(stream);
  EXPECT_EQ(result.second, CDecodeStream::kEnded);
  return result.first;
}

uint32_t Next(uint32_t& x) { return x = x * 1103515245u + 12345u; }

std::string Random(size_t n, uint32_t x) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(Next(x) >> 24);
  return s;
}

std::string Text(size_t n) {
  static const char* const kWords[] = {"the ", "archive ", "of ", "folders ", "and ", "files ", "is ", "written\n"};
  std::string s;
  uint32_t x = 7;
  while (s.size() < n) s += kWords[Next(x) >> 29];
  s.resize(n);
  return s;
}

// No two neighbours alike: every byte is one byte of the block.
std::string Distinct(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// Runs of every length up to 300 of changing bytes, random bytes between.
std::string Runs(size_t n) {
  std::string s;
  uint32_t x = 11;
  while (s.size() < n) {
    s.append(Next(x) % 301, static_cast<char>(Next(x) >> 24));
    s += Random(Next(x) % 5, x);
  }
  s.resize(n);
  return s;
}

// A word of n bytes repeated to the length.
std::string Repeated(const std::string& word, size_t n) {
  std::string s;
  while (s.size() < n) s += word;
  s.resize(n);
  return s;
}

TEST(Bzip2Encoder, LibbzipAndOurDecoderReadItBackWhateverTheThreadsAndPieces) {
  const size_t kLimit1 = 100000 - 19;  // the block limit of level 1
  const struct {
    const char* name;
    std::string input;
    int level;
  } cases[] = {
      {"empty", "", 9},
      {"one byte", "x", 1},
      {"two bytes", "ba", 1},
      {"random, several blocks", Random(450000, 1), 1},
      {"text, several blocks", Text(700000), 1},
      {"text at level 9", Text(2000000), 9},
      {"one byte repeated", std::string(9000000, 'a'), 1},
      {"a short word repeated", Repeated("abcab", 300000), 1},
      {"a word repeated, the block cut inside it", Repeated("zyx", kLimit1 + 7), 1},
      {"a long word repeated", Repeated(Random(997, 3), 250000), 1},
      {"runs of every length", Runs(900000), 1},
      {"one below the limit", Distinct(kLimit1 - 1), 1},
      {"at the limit", Distinct(kLimit1), 1},
      {"one past the limit", Distinct(kLimit1 + 1), 1},
      {"two past the limit", Distinct(kLimit1 + 2), 1},
      {"a run across the limit", Distinct(kLimit1 - 3) + std::string(1000, 'z') + Distinct(5000), 1},
      {"runs of 255 and more at the limit", Distinct(kLimit1 - 2) + std::string(255 * 3 + 1, 'q'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = Ours(c.input, c.level, 1, size_t(1) << 30);
    const auto library = DecodeByLibbz2(packed);
    EXPECT_EQ(library.second, CDecodeStream::kEnded);
    EXPECT_TRUE(library.first == c.input);
    EXPECT_TRUE(DecodeByOurs(packed) == c.input);
    for (int nThreads : {1, 3}) {
      for (size_t nPiece : {size_t(1) << 30, size_t(4093)}) {
        if (nThreads == 1 && nPiece > 4093) continue;
        SCOPED_TRACE(testing::Message() << nThreads << " threads, pieces of " << nPiece);
        EXPECT_TRUE(Ours(c.input, c.level, nThreads, nPiece) == packed);
      }
    }
  }
}

TEST(Bzip2Encoder, CutsItsBlocksWhereLibbzip2Does) {
  // The header, and the combined CRC: each block's CRC turns it once, so it differs
  // where the blocks are cut elsewhere.
  for (const size_t n : {size_t(99981), size_t(99982), size_t(250000)}) {
    SCOPED_TRACE(n);
    const std::string input = Distinct(n);
    const std::string ours = Ours(input, 1, 2, 4093), library = Library(input, 1);
    ASSERT_GE(ours.size(), 10u);
    EXPECT_EQ(ours.substr(0, 4), library.substr(0, 4));
    const auto crcOf = [](const std::string& s) {
      for (int nPad = 0; nPad < 8; ++nPad) {
        const size_t nBits = s.size() * 8 - nPad;
        auto bits = [&](size_t nAt, int nCount) {
          uint64_t v = 0;
          for (int i = 0; i < nCount; ++i) {
            const size_t b = nAt + i;
            v = v << 1 | ((static_cast<unsigned char>(s[b / 8]) >> (7 - b % 8)) & 1);
          }
          return v;
        };
        if (bits(nBits - 80, 48) == 0x177245385090ull) return bits(nBits - 32, 32);
      }
      return uint64_t(1) << 40;
    };
    EXPECT_EQ(crcOf(ours), crcOf(library));
    EXPECT_NE(crcOf(ours), uint64_t(1) << 40);
  }
}

TEST(Bzip2Encoder, IsWithinOnePercentOfLibbzip2OnText) {
  const std::string input = Text(3000000);
  const std::string ours = Ours(input, 9, 0, size_t(1) << 30), library = Library(input, 9);
  EXPECT_LE(ours.size(), library.size() + library.size() / 100);
}

TEST(Bzip2Encoder, InputInPiecesAboutSixteenBytesMakesTheSameStream) {
  // The first step takes sixteen bytes at a time where it can, and a run as far as it
  // goes: pieces shorter than that, or that end inside a step or a run, and blocks
  // that fill inside one.
  const size_t kLimit1 = 100000 - 19;
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"runs of every length", Runs(250000)},
      {"text", Text(250000)},
      {"no two neighbours alike, across the limit", Distinct(kLimit1 + 40)},
      {"runs of 255 and more at the limit", Distinct(kLimit1 - 9) + std::string(255 * 2 + 3, 'q') + Distinct(50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = Ours(c.input, 1, 1, size_t(1) << 30);
    EXPECT_TRUE(DecodeByLibbz2(whole).first == c.input);
    for (size_t nPiece : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(255), size_t(257)}) {
      SCOPED_TRACE(nPiece);
      EXPECT_TRUE(Ours(c.input, 1, 2, nPiece, true) == whole);
    }
  }
}

// The rotations of a block sorted the slow, plain way: the last byte of each and
// where the first one is.
std::pair<std::string, uint32_t> PlainSort(const std::string& s) {
  const size_t n = s.size();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  const std::string twice = s + s;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return twice.compare(a, n, twice, b, n) < 0; });
  std::string last(n, '\0');
  uint32_t nOrigin = 0;
  for (size_t i = 0; i < n; ++i) {
    last[i] = twice[order[i] + n - 1];
    if (order[i] == 0) nOrigin = static_cast<uint32_t>(i);
  }
  return {last, nOrigin};
}

TEST(Bzip2BlockSort, SortsTheRotationsAsThePlainSortDoes) {
  std::vector<std::string> blocks = {"a", "ab", "ba", "aa", "banana", "abab", "ababa", "zzzzzzzz", "mississippi",
                                     Repeated("abcab", 60), Repeated("aab", 61) + "a", Repeated("ba", 50)};
  uint32_t x = 5;
  for (int i = 0; i < 400; ++i) {
    // Random blocks over alphabets of 2 to 256 letters, some of them a word repeated.
    const size_t n = 1 + Next(x) % 300;
    const uint32_t nLetters = 2 + Next(x) % 255;
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>('a' + (Next(x) >> 16) % nLetters);
    if (i % 4 == 0) s = Repeated(s.substr(0, 1 + s.size() / (2 + Next(x) % 5)), n);
    blocks.push_back(s);
  }
  for (const std::string& block : blocks) {
    SCOPED_TRACE(block);
    std::vector<unsigned char> bytes(block.begin(), block.end());
    std::vector<int32_t> suffixes(block.size());
    std::string last(block.size(), '\0');
    uint32_t nOrigin = 0;
    bool inUse[256] = {};
    ASSERT_TRUE(bzip2fmt::SortRotations(bytes.data(), bytes.size(), suffixes.data(),
                                        reinterpret_cast<unsigned char*>(&last[0]), &nOrigin, inUse));
    const auto plain = PlainSort(block);
    EXPECT_EQ(last, plain.first);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(inUse[c], block.find(static_cast<char>(c)) != std::string::npos);
    // Equal rotations (of a word repeated) may be taken in any order, and any of them
    // gives the block back.
    const std::string twice = block + block;
    const size_t nTurn = bzip2fmt::LeastRotation(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == twice.substr(nTurn, block.size()));
    std::vector<uint32_t> sorted(block.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
      return twice.compare(a, block.size(), twice, b, block.size()) < 0;
    });
    EXPECT_EQ(twice.compare(sorted[nOrigin], block.size(), block), 0);
  }
}

TEST(Bzip2BlockSort, TheLeastRotationOfAWordThatRepeatsNoShorterOneIsALyndonWord) {
  const struct {
    std::string word;
    size_t least;
    bool lyndon;
  } cases[] = {
      {"a", 0, true},       {"ba", 1, false},       {"ab", 0, true},      {"aa", 0, false},
      {"abab", 0, false},   {"cabcab", 1, false},   {"aab", 0, true},     {"abaab", 2, false},
      {"bbbab", 3, false},  {"aabaab", 0, false},   {"abcabd", 0, true},  {"dcba", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto* p = reinterpret_cast<const unsigned char*>(c.word.data());
    EXPECT_EQ(bzip2fmt::LeastRotation(p, c.word.size()), c.least);
    EXPECT_EQ(bzip2fmt::IsLyndonWord(p, c.word.size()), c.lyndon);
  }
}

TEST(Bzip2Encoder, CanBeginAgainAfterAStreamOrInTheMiddleOfOne) {
  const std::string input = Text(350000);
  CBzip2Encoder encoder(2);
  StringBuffer buffer(65536);
  ASSERT_EQ(encoder.Begin(1), kEncodeOk);
  EXPECT_EQ(encoder.Write(input.data(), input.size(), buffer), kEncodeOk);
  buffer.Flush();
  buffer.out.clear();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(encoder.Begin(1), kEncodeOk);
    EXPECT_EQ(encoder.Write(input.data(), input.size(), buffer), kEncodeOk);
    EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
    buffer.Flush();
    EXPECT_TRUE(DecodeByLibbz2(buffer.out).first == input);
    buffer.out.clear();
  }
  EXPECT_EQ(encoder.Begin(0), kEncodeFailed);
  EXPECT_EQ(encoder.Begin(10), kEncodeFailed);
}

}  // namespace
