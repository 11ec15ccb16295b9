// The -lh5- encoder's stream decodes back to the input, is the same however the input
// arrives, and stops cleanly when memory or the output fails.
#include <gtest/gtest.h>

#include "LhaEncoderTestSupport.h"

using namespace lh5test;
using namespace lzhtest;

TEST(LhaEncoder, RoundTripsEveryInputThroughTheDecoder) {
  for (const InputCase& c : EncoderInputs()) {
    SCOPED_TRACE(c.name);
    std::string packed = EncodeLh5(c.data);
    DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, packed, static_cast<int>(c.data.size()));
    EXPECT_EQ(d.nResult, LHA_DECODE_OK);
    EXPECT_TRUE(d.output == c.data);
    EXPECT_EQ(d.wCrc, Crc16(c.data));
  }
}

TEST(LhaEncoder, CompressesRedundantInputAndBarelyGrowsRandomInput) {
  EXPECT_LT(EncodeLh5(std::string(200000, 'a')).size(), 1000u);
  EXPECT_LT(EncodeLh5(Text(40000)).size(), 40000u / 3);
  std::string random = RandomBytes(100000, 3);
  EXPECT_LT(EncodeLh5(random).size(), random.size() + random.size() / 50);
}

TEST(LhaEncoder, EmptyInputIsOneEmptyBlockOfSevenBytes) {
  // 16 zero bits of item count, the single-symbol forms of the three tables with symbol 0
  // (5 + 5 + 9 + 9 + 4 + 4 bits), then 7 zero bits of which only the first 5 complete a byte.
  EXPECT_EQ(EncodeLh5(""), std::string(7, '\0'));
}

TEST(LhaEncoder, StreamDoesNotDependOnHowTheInputArrives) {
  // The window is refilled only every 8 KB: a short read must not pass for the end.
  for (const InputCase& c : EncoderInputs()) {
    SCOPED_TRACE(c.name);
    std::string whole = EncodeLh5(c.data);
    EXPECT_TRUE(EncodeLh5(c.data, 1) == whole);
    EXPECT_TRUE(EncodeLh5(c.data, 4093) == whole);
  }
}

TEST(LhaEncoder, FailedAllocationWritesNothingAndFreesWhatItGot) {
  std::string input = Text(1000);
  for (int nFail = 1; nFail <= 9; nFail++) {
    SCOPED_TRACE(nFail);
    CMemoryEncoderStream stream(input);
    stream.m_nFailAlloc = nFail;
    CLhaEncoder encoder;
    EXPECT_EQ(encoder.Encode(&stream), 1);
    EXPECT_EQ(stream.m_nLive, 0);
    EXPECT_EQ(stream.m_nReads, 0);
    EXPECT_TRUE(stream.m_output.empty());
  }
  CMemoryEncoderStream stream(input);
  CLhaEncoder encoder;
  EXPECT_EQ(encoder.Encode(&stream), 0);
  EXPECT_EQ(stream.m_nAllocs, 9);
  EXPECT_EQ(stream.m_nLive, 0);
}

TEST(LhaEncoder, ShortWriteStopsTheEncodingEarly) {
  std::string input = RandomBytes(300000, 5);
  CMemoryEncoderStream stream(input);
  stream.m_nWriteLimit = 5000;
  CLhaEncoder encoder;
  EXPECT_EQ(encoder.Encode(&stream), 0);
  EXPECT_EQ(stream.m_output.size(), 5000u);
  EXPECT_LT(stream.m_nReads, 10);  // it stopped reading soon after the first failed write
}

TEST(LhaEncoder, OneEncoderServesCallAfterCall) {
  CLhaEncoder encoder;
  for (const InputCase& c : EncoderInputs()) {
    SCOPED_TRACE(c.name);
    CMemoryEncoderStream stream(c.data);
    encoder.Encode(&stream);
    EXPECT_TRUE(stream.m_output == EncodeLh5(c.data));
  }
}

TEST(LhaEncoder, StoreCopiesTheInputUnchanged) {
  for (const std::string& input : {std::string(), std::string("x"), RandomBytes(100000, 9)}) {
    CMemoryEncoderStream stream(input, 1000);
    CLhaEncoder encoder;
    EXPECT_EQ(encoder.Store(&stream), 0);
    EXPECT_TRUE(stream.m_output == input);
    DecodeOutcome d = DecodeStream(LZH_METHOD_LH0, stream.m_output, static_cast<int>(input.size()));
    EXPECT_EQ(d.nResult, LHA_DECODE_OK);
    EXPECT_EQ(d.wCrc, Crc16(input));
  }
}

TEST(LhaEncoder, ReproducesTheStreamsOfTheClassicLhaEncoder) {
  // Archives made by LHA for DOS and its relatives: the same input gives the same stream.
  int nEntries = 0;
  for (const char* file : {"dos255_lh5.lzh", "dos213_lh5_long.lzh", "la_bugfix0.lzh", "la_header0.lzh", "os2_eas.lzh"}) {
    SCOPED_TRACE(file);
    std::string archive = ReadLzhFixture(file);
    for (const LzhEntry& e : ParseLzh(archive)) {
      if (e.method != "-lh5-") continue;
      SCOPED_TRACE(e.name);
      nEntries++;
      std::string packed = archive.substr(e.nDataOffset, e.nPackedSize);
      DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, packed, static_cast<int>(e.nOriginalSize));
      ASSERT_EQ(d.nResult, LHA_DECODE_OK);
      EXPECT_TRUE(EncodeLh5(d.output) == packed);
    }
  }
  EXPECT_EQ(nEntries, 7);
}
