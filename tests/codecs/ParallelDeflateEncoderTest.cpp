// The multi-core Deflate encoder: its stream inflates back through the gzip reader
// (which also checks the CRC-32 the encoder joins), it is the same whatever the thread
// count and however the input comes, and it stays within a per cent of zlib's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "DeflateEncoder.h"
#include "EncodeTesting.h"
#include "GzipStream.h"
#include "ParallelDeflateEncoder.h"

namespace {

using codectest::StringBuffer;
using codectest::StringSource;

std::string Mixed(size_t nSize) {
  static const char* const kWords[] = {"archive ", "folder ", "entry ", "deflate ", "header ", "window ", "\n"};
  std::string s;
  uint32_t x = 5;
  while (s.size() < nSize) {
    x = x * 1103515245u + 12345u;
    if ((x >> 28) < 2) {
      for (int i = 0; i < 40; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(x >> 24));
      }
    } else {
      s += kWords[(x >> 16) % 7];
    }
  }
  s.resize(nSize);
  return s;
}

struct Encoded {
  std::string packed;
  uint32_t nCrc;
};

Encoded EncodeParallel(const std::string& input, int nLevel, int nThreads, size_t nPiece, size_t nBuffer = 65536) {
  CParallelDeflateEncoder encoder(nThreads);
  StringBuffer buffer(nBuffer);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  for (size_t i = 0; i < input.size(); i += nPiece) {
    EXPECT_EQ(encoder.Write(input.data() + i, std::min(nPiece, input.size() - i), buffer), kEncodeOk);
  }
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return {buffer.out, encoder.GetCrc32()};
}

std::string Put32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s;
}

// Inflated as a gzip member whose trailer carries the encoder's CRC-32.
std::string Inflate(const Encoded& encoded, size_t nSize) {
  StringSource source(std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10) + encoded.packed + Put32(encoded.nCrc) +
                      Put32(static_cast<uint32_t>(nSize)));
  CGzipStream stream(source);
  std::string out;
  unsigned char buffer[65536];
  size_t n;
  while ((n = stream.Read(buffer, sizeof buffer)) > 0) out.append(reinterpret_cast<char*>(buffer), n);
  EXPECT_EQ(stream.GetStatus(), CDecodeStream::kEnded);
  return out;
}

TEST(ParallelDeflateEncoder, InflatesBackAndIsTheSameWhateverTheThreadsAndPieces) {
  const std::string big = Mixed(1200000 + 17);
  const std::string inputs[] = {"", "a", big.substr(0, 100000), big.substr(0, 256 * 1024), big.substr(0, 256 * 1024 + 1),
                                big};
  for (const std::string& input : inputs) {
    for (int nLevel : {0, 1, 6, 9}) {
      SCOPED_TRACE(input.size());
      SCOPED_TRACE(nLevel);
      const Encoded one = EncodeParallel(input, nLevel, 1, 1 << 20);
      EXPECT_TRUE(Inflate(one, input.size()) == input);
      for (int nThreads : {2, 5}) {
        for (size_t nPiece : {size_t(7777), size_t(1 << 20)}) {
          const Encoded many = EncodeParallel(input, nLevel, nThreads, nPiece, 4099);
          EXPECT_TRUE(many.packed == one.packed);
          EXPECT_EQ(many.nCrc, one.nCrc);
        }
      }
    }
  }
}

// Each piece is packed as a whole stream whose last block loses its final mark and
// gets an empty stored block after it. Pieces of one block or of many, of stored or
// coded blocks, ending anywhere in their last byte, all join.
TEST(ParallelDeflateEncoder, PiecesJoinWhateverTheirBlocksAndTheirLastBits) {
  const size_t nSize = 5 * 512 * 1024 + 99;
  uint32_t x = 11;
  const auto next = [&x] { return x = x * 1103515245u + 12345u; };
  std::string zeros(nSize, '\0'), noise, text = Mixed(nSize), striped;
  for (size_t i = 0; i < nSize; ++i) noise.push_back(static_cast<char>(next() >> 24));
  // Noise and text in turns of a few dozen kilobytes: blocks split where they change.
  for (size_t i = 0; striped.size() < nSize; ++i) {
    const size_t nRun = 20000 + next() % 60000;
    striped += (i % 2 ? noise : text).substr(striped.size(), nRun);
  }
  striped.resize(nSize);
  const struct {
    const char* name;
    const std::string& input;
  } cases[] = {{"zeros", zeros}, {"noise", noise}, {"text", text}, {"striped", striped}};
  for (const auto& c : cases) {
    for (int nLevel = 0; nLevel <= 9; ++nLevel) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(nLevel);
      const Encoded encoded = EncodeParallel(c.input, nLevel, 3, 100000);
      EXPECT_TRUE(Inflate(encoded, c.input.size()) == c.input);
    }
  }
}

TEST(ParallelDeflateEncoder, StaysWithinAPerCentOfZlibAlone) {
  const std::string input = Mixed(4 * 1024 * 1024);
  for (int nLevel : {1, 6, 9}) {
    SCOPED_TRACE(nLevel);
    CDeflateEncoder single;
    StringBuffer buffer(65536);
    ASSERT_EQ(single.Begin(nLevel), kEncodeOk);
    ASSERT_EQ(single.Write(input.data(), input.size(), buffer), kEncodeOk);
    ASSERT_EQ(single.Finish(buffer), kEncodeOk);
    buffer.Flush();
    const size_t nParallel = EncodeParallel(input, nLevel, 4, 65536).packed.size();
    EXPECT_LE(nParallel, buffer.out.size() + buffer.out.size() / 100);
  }
}

TEST(ParallelDeflateEncoder, AFailedFlushStopsTheEncoder) {
  const std::string input = Mixed(2 * 1024 * 1024);
  for (int nThreads : {1, 4}) {
    CParallelDeflateEncoder encoder(nThreads);
    StringBuffer buffer(1024, 2048);
    ASSERT_EQ(encoder.Begin(6), kEncodeOk);
    EncodeResult result = encoder.Write(input.data(), input.size(), buffer);
    if (result == kEncodeOk) result = encoder.Finish(buffer);
    EXPECT_EQ(result, kEncodeFlushFailed);
  }
}

}  // namespace
