// The multi-core codecs against the tools themselves: gzip tests and unpacks what the
// parallel Deflate encoder makes, unzip tests it as a ZIP entry, the parallel bzip2 decoder gives back what
// bzip2 packed, many blocks and two streams in one file, and bzip2, bsdtar, 7zz and Python's bz2 read the
// stream whose blocks the bzip2 encoder's workers made.
#include <gtest/gtest.h>

#include <string>

#include "../codecs/EncodeTesting.h"
#include "Bzip2Encoder.h"
#include "ParallelBzip2Stream.h"
#include "ParallelDeflateEncoder.h"
#include "TestSupport.h"

namespace {

using namespace bftest;
using codectest::StringBuffer;
using codectest::StringSource;

// Builds a deterministic sample from a linear congruential generator seeded with x. When the
// state's top three bits are zero (about one step in eight), it appends 32 noise bytes, each the
// top byte of successive states; otherwise it appends a text line numbered x % 1000. The result
// mixes compressible text with incompressible runs, and the last line is cut to exactly nSize.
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

// Little-endian bytes, lowest first: 0x04034B50 gives 50 4B 03 04.
std::string Le32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(n >> (8 * i)));
  return s;
}

struct Deflated {
  std::string input;
  std::string packed;
  uint32_t nCrc;
};

// Built once by a function-local static and shared by both Deflate tests. Any EXPECT failure
// inside the lambda is reported in whichever test calls this first. Begin, Write and Finish run in
// that order, and Flush must come before buffer.out is read.
const Deflated& SampleDeflated() {
  static const Deflated deflated = [] {
    Deflated d;
    d.input = Sample(3 * 1024 * 1024, 3);
    CParallelDeflateEncoder encoder(4);
    StringBuffer buffer;
    EXPECT_EQ(encoder.Begin(6), kEncodeOk);
    EXPECT_EQ(encoder.Write(d.input.data(), d.input.size(), buffer), kEncodeOk);
    EXPECT_EQ(encoder.Finish(buffer), kEncodeOk);
    buffer.Flush();
    d.packed = buffer.out;
    d.nCrc = encoder.GetCrc32();
    return d;
  }();
  return deflated;
}

TEST(ParallelCodecPeer, GzipTakesTheParallelDeflateStream) {
  ASSERT_TRUE(NeedTool("gzip"));
  const Deflated& d = SampleDeflated();
  TempDir dir;
  // Gzip wrapper around the raw Deflate data: magic 1F 8B, method 8, no flags, zero time, extra
  // flags 0, OS FF. The trailer is the CRC-32 and then the input size, both little-endian.
  WriteFileBytes(dir.PosixPath("sample.gz"), std::string("\x1F\x8B\x08\0\0\0\0\0\0\xFF", 10) + d.packed +
                                                 Le32(d.nCrc) + Le32(uint32_t(d.input.size())));
  std::string output;
  EXPECT_EQ(RunTool("gzip -t " + Quote(dir.PosixPath("sample.gz")), &output), 0) << output;
  EXPECT_EQ(RunQuiet("gzip -dc " + Quote(dir.PosixPath("sample.gz")) + " > " + Quote(dir.PosixPath("sample"))), 0);
  EXPECT_TRUE(ReadFileBytes(dir.PosixPath("sample")) == d.input);
}

// The low two bytes of Le32: 0x5021 gives 21 50.
std::string Le16(uint16_t n) { return Le32(n).substr(0, 2); }

TEST(ParallelCodecPeer, UnzipTakesTheParallelDeflateStreamAsAnEntry) {
  ASSERT_TRUE(NeedTool("unzip"));
  const Deflated& d = SampleDeflated();
  const std::string name = "sample.txt";
  // Version 2.0, no flags, Deflate, a DOS time of 2020-01-01 00:00.
  const std::string common = Le16(20) + Le16(0) + Le16(8) + Le16(0) + Le16(0x5021) + Le32(d.nCrc) +
                             Le32(uint32_t(d.packed.size())) + Le32(uint32_t(d.input.size())) +
                             Le16(uint16_t(name.size())) + Le16(0);
  // The local header is the signature, the fields shared with the central header (version needed
  // through extra length), and the name.
  const std::string local = Le32(0x04034B50) + common + name;
  // The central header adds version made by ahead of the shared fields. After them come comment
  // length, disk start, internal and external attributes, and a local header offset of 0, since
  // the local header opens the file.
  const std::string central =
      Le32(0x02014B50) + Le16(20) + common + Le16(0) + Le16(0) + Le16(0) + Le32(0) + Le32(0) + name;
  // The end record has disk numbers 0, one entry on this disk and one in total, and the central
  // directory's size and offset. The offset is where the central header starts: just after the
  // local header and packed data.
  const std::string end = Le32(0x06054B50) + Le16(0) + Le16(0) + Le16(1) + Le16(1) +
                          Le32(uint32_t(central.size())) + Le32(uint32_t(local.size() + d.packed.size())) + Le16(0);
  TempDir dir;
  WriteFileBytes(dir.PosixPath("sample.zip"), local + d.packed + central + end);
  std::string output;
  EXPECT_EQ(RunTool("unzip -t " + Quote(dir.PosixPath("sample.zip")), &output), 0) << output;
}

TEST(ParallelCodecPeer, TheParallelBzip2DecoderReadsWhatBzip2Packed) {
  ASSERT_TRUE(NeedTool("bzip2"));
  // At -1 (100 KB blocks) the 1.2 MB first part spans many blocks. Appending a -9 stream with >>
  // puts two streams in one file.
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
  // kEnded shows the stream reached its end rather than stopping early with less output.
  EXPECT_EQ(stream.GetStatus(), CDecodeStream::kEnded);
  EXPECT_TRUE(out == first + second);
}

TEST(ParallelCodecPeer, Bzip2ReadersTakeTheStreamTheBzip2WorkersMade) {
  // tar is needed to build the input, the others to read it.
  for (const char* tool : {"tar", "bzip2", "bsdtar", "7zz", "python3"}) ASSERT_TRUE(NeedTool(tool));
  TempDir dir;
  // Blocks of 100 KB: text, a long run of one byte, a short word repeated (blocks
  // that repeat a shorter word) and random bytes, many blocks.
  std::string words;
  while (words.size() < 250000) words += "abc";
  // Sizes: 700000 + 3000000 + 250002 ('abc' repeats until at least 250000) + 400000.
  WriteFileBytes(dir.PosixPath("sample"),
                 Sample(700000, 7) + std::string(3000000, 'a') + words + Sample(400000, 8));
  // -C into the temp folder, so the archive's only member is named sample.
  ASSERT_EQ(RunQuiet("tar -cf " + Quote(dir.PosixPath("sample.tar")) + " -C " + Quote(dir.PosixPath("")) + " sample"),
            0);
  const std::string tar = ReadFileBytes(dir.PosixPath("sample.tar"));
  CBzip2Encoder encoder(3);
  StringBuffer buffer;
  ASSERT_EQ(encoder.Begin(1), kEncodeOk);
  ASSERT_EQ(encoder.Write(tar.data(), tar.size(), buffer), kEncodeOk);
  ASSERT_EQ(encoder.Finish(buffer), kEncodeOk);
  buffer.Flush();
  WriteFileBytes(dir.PosixPath("sample.tar.bz2"), buffer.out);
  const std::string packed = Quote(dir.PosixPath("sample.tar.bz2")), out = Quote(dir.PosixPath("out"));
  const struct {
    const char* reader;
    std::string command;
    bool bWholeTar;  // the reader gives the TAR, not the file in it
  } readers[] = {
      {"bzip2", "bzip2 -dc " + packed + " > " + out, true},
      {"bsdtar", "bsdtar -xOf " + packed + " > " + out, false},
      {"7zz", "7zz e -so " + packed + " > " + out, true},
      {"python3", "python3 -c 'import bz2, sys; sys.stdout.buffer.write(bz2.decompress(open(sys.argv[1], \"rb\").read()))' " +
                      packed + " > " + out,
       true},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    EXPECT_EQ(RunQuiet(r.command), 0);
    // bsdtar -xO gives the member's bytes, so it is compared with sample; the others decompress to
    // the TAR.
    EXPECT_TRUE(ReadFileBytes(dir.PosixPath("out")) == (r.bWholeTar ? tar : ReadFileBytes(dir.PosixPath("sample"))));
  }
  // And their own tests pass it.
  for (const std::string& check : {"bzip2 -t " + packed, "bsdtar -tf " + packed, "7zz t " + packed}) {
    // Each tool's own integrity check must also accept the stream.
    SCOPED_TRACE(check);
    EXPECT_EQ(RunQuiet(check), 0);
  }
}

}  // namespace
