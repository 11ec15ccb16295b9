// The Deflate and bzip2 encoders: the stream decodes back through the gzip and bzip2
// streams of the readers, and, except for zlib's stored blocks (level 0), whose sizes
// follow the room left in the buffer, it does not depend on the size of the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Bzip2Encoder.h"
#include "Bzip2Stream.h"
#include "Crc32.h"
#include "DeflateEncoder.h"
#include "EncodeTesting.h"
#include "GzipStream.h"

namespace {

using codectest::StringBuffer;
using codectest::StringSource;

std::string Sample() {
  std::string s;
  uint32_t x = 99;
  while (s.size() < 300000) {
    x = x * 1103515245u + 12345u;
    s += (x >> 28) < 4 ? std::string(x >> 24 & 0xF, static_cast<char>(x >> 16)) : "words and more words ";
  }
  return s;
}

uint32_t Crc32(const std::string& s) { return crc::Crc32(0, s.data(), s.size()); }

// Writes the input in pieces of nPiece bytes into a buffer of nBuffer bytes.
template <class TEncoder>
std::string Encode(const std::string& input, int nLevel, size_t nPiece, size_t nBuffer) {
  TEncoder encoder;
  StringBuffer buffer(nBuffer);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  for (size_t i = 0; i < input.size(); i += nPiece)
    EXPECT_EQ(encoder.Write(input.data() + i, std::min(nPiece, input.size() - i), buffer), kEncodeOk);
  EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  return buffer.out;
}

std::string Put32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s;
}

std::string Decode(CDecodeStream& stream) {
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = stream.Read(reinterpret_cast<unsigned char*>(buffer), sizeof buffer)) > 0) out.append(buffer, n);
  EXPECT_EQ(stream.GetStatus(), CDecodeStream::kEnded);
  return out;
}

TEST(StreamEncoder, DeflateDecodesAsGzipAndCompressedIsTheSameWhateverTheBuffer) {
  const std::string input = Sample();
  for (int nLevel : {0, 1, 6, 9}) {
    SCOPED_TRACE(nLevel);
    const std::string packed = Encode<CDeflateEncoder>(input, nLevel, 65536, 256 * 1024);
    if (nLevel > 0) { EXPECT_TRUE(Encode<CDeflateEncoder>(input, nLevel, 65536, 7) == packed); }
    const std::string gzip =
        std::string("\x1F\x8B\x08\0\0\0\0\0\0\0", 10) + packed + Put32(Crc32(input)) + Put32(uint32_t(input.size()));
    StringSource source(gzip);
    CGzipStream stream(source);
    EXPECT_TRUE(Decode(stream) == input);
  }
}

// The member the writers make: our header (time, extra flags by level, OS byte 0)
// and trailer around the raw stream. A trailer whose CRC is off by one bit is
// caught, so its two fields are where the readers look for them.
TEST(StreamEncoder, GzipHeaderAndTrailerOfTheCodecFrameAMemberThatReadsBack) {
  const std::string input = Sample().substr(0, 50000);
  const struct {
    int level;
    unsigned char extraFlags;
  } cases[] = {{0, 4}, {1, 4}, {2, 0}, {6, 0}, {9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    unsigned char header[gzipfmt::kFixedHeaderSize], trailer[gzipfmt::kTrailerSize];
    gzipfmt::BuildHeader(c.level, 0x5F3E2D1Cu, header);
    EXPECT_EQ(header[8], c.extraFlags);
    EXPECT_EQ(header[9], 0) << "the operating system byte of a file written on Windows";
    GzipHeader parsed;
    ASSERT_TRUE(gzipfmt::ParseHeader(header, sizeof header, &parsed));
    EXPECT_EQ(parsed.nMethod, 8);
    EXPECT_EQ(parsed.nFlags, 0);
    EXPECT_EQ(parsed.nTime, 0x5F3E2D1Cu);

    const uint32_t crc = Crc32(input);
    for (uint32_t flip : {0u, 1u}) {
      gzipfmt::BuildTrailer(crc ^ flip, static_cast<uint32_t>(input.size()), trailer);
      const std::string member = std::string(reinterpret_cast<char*>(header), sizeof header) +
                                 Encode<CDeflateEncoder>(input, c.level, 65536, 256 * 1024) +
                                 std::string(reinterpret_cast<char*>(trailer), sizeof trailer);
      StringSource source(member);
      CGzipStream stream(source);
      std::string out;
      unsigned char buffer[4096];
      for (size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) out.append(reinterpret_cast<char*>(buffer), n);
      EXPECT_EQ(stream.GetStatus(), flip ? CDecodeStream::kCheckFailed : CDecodeStream::kEnded);
      if (!flip) { EXPECT_TRUE(out == input); }
    }
  }
}

TEST(StreamEncoder, Bzip2IsTheSameWhateverTheBufferAndDecodesBack) {
  const std::string input = Sample();
  for (int nLevel : {1, 9}) {
    SCOPED_TRACE(nLevel);
    const std::string packed = Encode<CBzip2Encoder>(input, nLevel, 65536, 256 * 1024);
    EXPECT_TRUE(Encode<CBzip2Encoder>(input, nLevel, 65536, 7) == packed);
    StringSource source(packed);
    CBzip2Stream stream(source);
    EXPECT_TRUE(Decode(stream) == input);
  }
}

template <class TEncoder>
EncodeResult EncodeIntoFailingBuffer(const std::string& input, int nLevel) {
  TEncoder encoder;
  StringBuffer buffer(1024, 2048);
  EXPECT_EQ(encoder.Begin(nLevel), kEncodeOk);
  const EncodeResult result = encoder.Write(input.data(), input.size(), buffer);
  return result == kEncodeOk ? encoder.Finish(buffer) : result;
}

TEST(StreamEncoder, AFailedFlushStopsTheEncoder) {
  const std::string input = Sample();
  EXPECT_EQ(EncodeIntoFailingBuffer<CDeflateEncoder>(input, 0), kEncodeFlushFailed);
  EXPECT_EQ(EncodeIntoFailingBuffer<CBzip2Encoder>(input, 1), kEncodeFlushFailed);
}

}  // namespace
