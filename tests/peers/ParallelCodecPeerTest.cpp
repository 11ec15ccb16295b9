// The multi-core codecs against the tools themselves: gzip tests and unpacks what the
// parallel Deflate encoder makes, and the parallel bzip2 decoder gives back what
// bzip2 packed, many blocks and two streams in one file.
#include <gtest/gtest.h>

#include <string>

#include "../codecs/EncodeTesting.h"
#include "ParallelBzip2Stream.h"
#include "ParallelDeflateEncoder.h"
#include "TestSupport.h"

namespace {

using namespace bftest;
using codectest::StringBuffer;
using codectest::StringSource;

std::string Sample(size_t nSize, uint32_t x) {
  std::string s;
  while (s.size() < nSize) {
    x = x * 1103515245u + 12345u;
    if ((x >> 29) == 0) {
      for (int i = 0; i < 32; ++i, x = x * 1103515245u + 12345u) s.push_back(static_cast<char>(x >> 24));
    } else {
      s += "entry " + std::to_string(x % 1000) + " of the sample\n";
    }
  }
  s.resize(nSize);
  return s;
}

std::string Le32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s;
}

TEST(ParallelCodecPeer, GzipTakesTheParallelDeflateStream) {
  ASSERT_TRUE(NeedTool("gzip"));
  const std::string input = Sample(3 * 1024 * 1024, 3);
  CParallelDeflateEncoder encoder(4);
  StringBuffer buffer;
  ASSERT_EQ(encoder.Begin(6), kEncodeOk);
  ASSERT_EQ(encoder.Write(input.data(), input.size(), buffer), kEncodeOk);
  ASSERT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  TempDir dir;
  WriteFileBytes(dir.PosixPath("sample.gz"), std::string("\x1F\x8B\x08\0\0\0\0\0\0\xFF", 10) + buffer.out +
                                                 Le32(encoder.GetCrc32()) + Le32(uint32_t(input.size())));
  std::string output;
  EXPECT_EQ(RunTool("gzip -t " + Quote(dir.PosixPath("sample.gz")), &output), 0) << output;
  EXPECT_EQ(RunQuiet("gzip -dc " + Quote(dir.PosixPath("sample.gz")) + " > " + Quote(dir.PosixPath("sample"))), 0);
  EXPECT_TRUE(ReadFileBytes(dir.PosixPath("sample")) == input);
}

TEST(ParallelCodecPeer, TheParallelBzip2DecoderReadsWhatBzip2Packed) {
  ASSERT_TRUE(NeedTool("bzip2"));
  const std::string first = Sample(1200000, 5), second = Sample(300000, 6);
  TempDir dir;
  WriteFileBytes(dir.PosixPath("first"), first);
  WriteFileBytes(dir.PosixPath("second"), second);
  ASSERT_EQ(RunQuiet("bzip2 -1 -c " + Quote(dir.PosixPath("first")) + " > " + Quote(dir.PosixPath("both.bz2")) +
                     " && bzip2 -9 -c " + Quote(dir.PosixPath("second")) + " >> " + Quote(dir.PosixPath("both.bz2"))),
            0);
  StringSource source(ReadFileBytes(dir.PosixPath("both.bz2")));
  CParallelBzip2Stream stream(source, 4);
  std::string out;
  unsigned char piece[65536];
  size_t n;
  while ((n = stream.Read(piece, sizeof piece)) > 0) out.append(reinterpret_cast<char*>(piece), n);
  EXPECT_EQ(stream.GetStatus(), CDecodeStream::kEnded);
  EXPECT_TRUE(out == first + second);
}

}  // namespace
