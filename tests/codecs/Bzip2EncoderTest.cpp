// The bzip2 encoder cuts its blocks where libbzip2 does and joins the blocks its
// workers compress into one stream, so its output is libbzip2's stream of the whole
// input, whatever the thread count and the pieces the input comes in; blocks that
// end on a long run, input of one byte repeated and input ending at the block limit
// included.
#include <gtest/gtest.h>

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Bzip2Encoder.h"
#include "EncodeTesting.h"

namespace {

using codectest::StringBuffer;

std::string Library(const std::string& input, int nLevel) {
  std::vector<char> out(input.size() + input.size() / 50 + 1024);
  unsigned nOut = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &nOut, const_cast<char*>(input.data()),
                                     static_cast<unsigned>(input.size()), nLevel, 0, 0),
            BZ_OK);
  return std::string(out.data(), nOut);
}

std::string Ours(const std::string& input, int nLevel, int nThreads, size_t nPiece) {
  CBzip2Encoder encoder(nThreads);
  StringBuffer buffer(65536);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  for (size_t i = 0; i < input.size(); i += nPiece)
    EXPECT_EQ(encoder.Write(input.data() + i, std::min(nPiece, input.size() - i), buffer), kEncodeOk);
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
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

TEST(Bzip2Encoder, MakesLibbzip2sStreamWhateverTheThreadsAndPieces) {
  const size_t kLimit1 = 100000 - 19;  // the block limit of level 1
  const struct {
    const char* name;
    std::string input;
    int level;
  } cases[] = {
      {"empty", "", 9},
      {"one byte", "x", 1},
      {"random, several blocks", Random(450000, 1), 1},
      {"text, several blocks", Text(700000), 1},
      {"text at level 9", Text(2000000), 9},
      {"one byte repeated", std::string(9000000, 'a'), 1},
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
    const std::string expected = Library(c.input, c.level);
    for (int nThreads : {1, 3}) {
      for (size_t nPiece : {size_t(1) << 30, size_t(4093)}) {
        SCOPED_TRACE(testing::Message() << nThreads << " threads, pieces of " << nPiece);
        EXPECT_TRUE(Ours(c.input, c.level, nThreads, nPiece) == expected);
      }
    }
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
    EXPECT_TRUE(buffer.out == Library(input, 1));
    buffer.out.clear();
  }
  EXPECT_EQ(encoder.Begin(0), kEncodeFailed);
  EXPECT_EQ(encoder.Begin(10), kEncodeFailed);
}

}  // namespace
