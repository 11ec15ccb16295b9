// The LZX encoder: its frames, put one per data block into a one-folder cabinet, decode back
// through libmspack's cabinet decompressor to the same bytes at every window size, and every
// frame but the last stands for exactly 32 KB of input and ends on a 16-bit word.
#include <gtest/gtest.h>
#include <mspack.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CabTestArchive.h"
#include "TestSupport.h"
#include "WorkerPool.h"
#include "lzx/LzxEncoder.h"

namespace {

using bftest::ReadFileBytes;
using bftest::TempDir;

struct Frame {
  std::string bytes;
  UINT nUncompressed;
};

class FrameList : public CLzxFrameSink {
public:
  bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) override {
    frames.push_back({std::string(reinterpret_cast<const char*>(pData), nSize), nUncompressed});
    return nRefuseAt < 0 || int(frames.size()) <= nRefuseAt;
  }
  std::vector<Frame> frames;
  int nRefuseAt = -1;
};

// The frames of one stream, written nPiece bytes at a time; with nSettleEvery, the blocks
// on their way are waited for after every so many pieces, as a cabinet writer does at
// the end of a file.
std::vector<Frame> Encode(const std::string& data, int nBits, size_t nPiece = 100000, CWorkerPool* pPool = nullptr,
                          size_t nSettleEvery = 0, size_t nFrameBound = CLzxEncoder::MAX_FRAME_BYTES) {
  FrameList sink;
  CLzxEncoder enc;
  enc.SetFrameBound(nFrameBound);
  EXPECT_TRUE(enc.Begin(nBits, &sink, pPool));
  size_t nPieces = 0;
  for (size_t i = 0; i < data.size(); i += nPiece) {
    EXPECT_TRUE(enc.Write(data.data() + i, std::min(nPiece, data.size() - i)));
    if (nSettleEvery && ++nPieces % nSettleEvery == 0) { EXPECT_TRUE(enc.Settle()); }
  }
  EXPECT_TRUE(enc.Finish());
  return sink.frames;
}

bool SameFrames(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].bytes != b[i].bytes || a[i].nUncompressed != b[i].nUncompressed) return false;
  return true;
}

// A cabinet of one LZX folder holding one file "a".
std::string OneFileCabinet(const std::vector<Frame>& frames, int nBits, uint32_t nFileSize) {
  std::vector<cabtest::Block> blocks;
  for (const Frame& f : frames) blocks.push_back({f.bytes, f.nUncompressed});
  return cabtest::Cabinet({{"a", nFileSize, 0x20, 0x5821, 0}}, 3 | unsigned(nBits) << 8, blocks);
}

// What libmspack makes of the frames; "!" + its error when it refuses them.
std::string DecodeWithLibmspack(const std::vector<Frame>& frames, int nBits, uint32_t nSize) {
  TempDir dir;
  std::string cabPath = dir.PosixPath("t.cab"), outPath = dir.PosixPath("out");
  {
    FILE* f = fopen(cabPath.c_str(), "wb");
    std::string cab = OneFileCabinet(frames, nBits, nSize);
    fwrite(cab.data(), 1, cab.size(), f);
    fclose(f);
  }
  mscab_decompressor* d = mspack_create_cab_decompressor(nullptr);
  mscabd_cabinet* cab = d->open(d, const_cast<char*>(cabPath.c_str()));
  if (!cab) {
    int e = d->last_error(d);
    mspack_destroy_cab_decompressor(d);
    return "!open " + std::to_string(e);
  }
  int e = d->extract(d, cab->files, const_cast<char*>(outPath.c_str()));
  d->close(d, cab);
  mspack_destroy_cab_decompressor(d);
  if (e != MSPACK_ERR_OK) return "!extract " + std::to_string(e);
  return ReadFileBytes(outPath);
}

std::string Text(size_t n, unsigned seed) {
  static const char* words[] = {"the ", "cabinet ", "folder ", "of ", "a ", "window ", "frame ", "block ",
                                "tree\n", "and ", "LZX ", "offset ", "length ", "data, ", "is ", "to "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    unsigned r = rng();
    s += words[(r & 15) & ((r >> 4) & 15)];  // skewed toward the first words
    if ((r >> 8) % 29 == 0) s += std::to_string(r % 100000);
  }
  s.resize(n);
  return s;
}

std::string Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

// Byte i appears about as often as the i-th Fibonacci number: an unlimited Huffman code
// would need codes longer than 16 bits.
std::string Fibonacci(size_t n, unsigned seed) {
  std::vector<uint64_t> fib = {1, 1};
  while (fib.size() < 30) fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
  uint64_t sum = 0;
  for (uint64_t f : fib) sum += f;
  std::mt19937_64 rng(seed);
  std::string s;
  while (s.size() < n) {
    uint64_t r = rng() % sum;
    size_t i = 0;
    while (r >= fib[i]) r -= fib[i++];
    s += char(i * 7);
  }
  return s;
}

void ExpectFramesWellFormed(const std::vector<Frame>& frames, size_t nSize) {
  size_t nTotal = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i + 1 < frames.size()) {
      EXPECT_EQ(32768u, frames[i].nUncompressed) << "frame " << i;
    }
    EXPECT_EQ(0u, frames[i].bytes.size() % 2) << "frame " << i;
    EXPECT_LE(frames[i].bytes.size(), size_t(CLzxEncoder::MAX_FRAME_BYTES)) << "frame " << i;
    EXPECT_GT(frames[i].nUncompressed, 0u);
    nTotal += frames[i].nUncompressed;
  }
  EXPECT_EQ(nSize, nTotal);
}

TEST(LzxEncoder, EveryWindowDecodesThroughLibmspack) {
  // Repeats farther apart than the smaller windows reach, runs, text and noise.
  std::string far = Random(20000, 1);
  std::string data = Text(150000, 2) + far + Random(70000, 3) + far + std::string(100000, 'z') + Text(300000, 4) +
                     far.substr(0, 5000);
  for (int bits = 15; bits <= 21; ++bits) {
    SCOPED_TRACE(bits);
    std::vector<Frame> frames = Encode(data, bits);
    ExpectFramesWellFormed(frames, data.size());
    EXPECT_EQ(data, DecodeWithLibmspack(frames, bits, uint32_t(data.size())));
  }
}

TEST(LzxEncoder, SizesAroundFramesAndBlocksDecode) {
  struct Case {
    size_t nSize;
    size_t nPiece;
  } cases[] = {{1, 1},          {2, 1},          {3, 100},         {32767, 1000},   {32768, 32768},
               {32769, 7},      {65536, 65536},  {262144, 100000}, {262145, 4096},  {600000, 999999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSize);
    std::string data = Text(c.nSize, unsigned(c.nSize));
    std::vector<Frame> frames = Encode(data, 16, c.nPiece);
    ExpectFramesWellFormed(frames, data.size());
    EXPECT_EQ(data, DecodeWithLibmspack(frames, 16, uint32_t(data.size())));
  }
}

TEST(LzxEncoder, SkewedAndIncompressibleDataDecode) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"fibonacci", Fibonacci(400000, 5)},
               {"random", Random(300000, 6)},
               {"zeros", std::string(1000000, '\0')},
               {"one byte pattern", std::string(70000, 'a') + "b" + std::string(70000, 'a')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Frame> frames = Encode(c.data, 21);
    ExpectFramesWellFormed(frames, c.data.size());
    EXPECT_EQ(c.data, DecodeWithLibmspack(frames, 21, uint32_t(c.data.size())));
  }
}

// Trees made for a block that turns from text to noise (or back) code the noise's bytes at
// many more than 8 bits each: no frame may pass what a data block holds, at any window,
// wherever the turn falls in a block and however long the input's last frame is. Lower
// bounds make the blocks coded in parts and the frames stored as they are, which go on
// from the repeated offsets the frames before them set, in the same block of the parse.
TEST(LzxEncoder, NoFrameTakesMoreThanItsBound) {
  std::string seq;
  for (int i = 1; seq.size() < 1300000; ++i) seq += std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"noise beside text", Random(300000, 21) + seq},
               {"text beside noise", seq.substr(0, 200001) + Random(300001, 22)},
               {"noise in text", Text(100000, 23) + Random(50000, 24) + Text(70000, 25) + Random(3, 26)},
               {"noise, text, noise", Random(32769, 27) + Text(32768 * 7 - 1, 28) + Random(40000, 29)},
               {"runs between noise", Random(20000, 30) + std::string(150000, 'x') + Random(100000, 31)},
               {"noise", Random(100001, 32)},
               {"text", Text(100000, 33)},
               {"one byte", "q"},
               {"empty", ""}};
  const size_t kStored = 32768 + 18;  // a stored frame: its block's header and offsets, a pad byte
  for (const size_t nBound : {size_t(CLzxEncoder::MAX_FRAME_BYTES), size_t(33000), size_t(12000), size_t(100)}) {
    for (const Case& c : cases) {
      for (int bits = 15; bits <= 21; ++bits) {
        if (nBound != CLzxEncoder::MAX_FRAME_BYTES && bits != 15 && bits != 21) continue;
        SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits, bound " << nBound);
        std::vector<Frame> frames = Encode(c.data, bits, 65536, nullptr, 0, nBound);
        ExpectFramesWellFormed(frames, c.data.size());
        for (size_t i = 0; i < frames.size(); ++i)
          EXPECT_LE(frames[i].bytes.size(), std::max(nBound, kStored)) << "frame " << i;
        const std::string decoded = DecodeWithLibmspack(frames, bits, uint32_t(c.data.size()));
        EXPECT_TRUE(decoded == c.data) << decoded.substr(0, 40);
      }
    }
  }
}

// A long run coded from the repeated offsets alone lets the window slide past the match
// finder's last inserted position; the data after it must not be looked up there.
TEST(LzxEncoder, DataAfterARunLongerThanTheWindowDecodes) {
  const std::string data = std::string(16 << 20, '\0') + Random(100000, 7);
  std::vector<Frame> frames = Encode(data, 15);
  ExpectFramesWellFormed(frames, data.size());
  EXPECT_EQ(data, DecodeWithLibmspack(frames, 15, uint32_t(data.size())));
}

// Blocks parsed side by side reach back over the whole window, and their frames are the
// same bytes whether they were parsed on workers or one after another.
TEST(LzxEncoder, WorkersGiveTheSameFramesAsOneThread) {
  std::string far = Random(30000, 9);
  std::string data = Text(700000, 10) + far + Text(900000, 11) + far + Random(300000, 12) + Text(400000, 13) + far;
  CWorkerPool pool(4);
  struct Case {
    int nBits;
    size_t nPiece;
    size_t nSettleEvery;
  } cases[] = {{21, 100000, 0}, {21, 32768, 7}, {16, 50000, 3}, {15, 262144, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nBits << " bits, settled every " << c.nSettleEvery);
    std::vector<Frame> one = Encode(data, c.nBits, c.nPiece, nullptr, c.nSettleEvery);
    std::vector<Frame> many = Encode(data, c.nBits, c.nPiece, &pool, c.nSettleEvery);
    EXPECT_TRUE(SameFrames(one, many));
    ExpectFramesWellFormed(many, data.size());
    EXPECT_EQ(data, DecodeWithLibmspack(many, c.nBits, uint32_t(data.size())));
  }
}

// Repeats exactly as far back as the window reaches, and one byte farther, over many
// blocks and several slides of the input kept: long ones, and ones broken every few
// bytes, which only the chains of short strings find (they reach back 64 KB, farther
// than the smallest window).
TEST(LzxEncoder, RepeatsAtTheWindowsEdgeDecode) {
  CWorkerPool pool(3);
  for (int bits : {15, 17}) {
    const size_t nWindow = size_t(1) << bits;
    for (size_t nPeriod : {nWindow - 3, nWindow - 2}) {
      for (size_t nBreakEvery : {size_t(0), size_t(11)}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, period " << nPeriod << ", broken every " << nBreakEvery);
        std::string unit = Random(nPeriod, unsigned(nPeriod));
        std::string data;
        while (data.size() < 3000000) data += unit;
        std::mt19937 rng(unsigned(nPeriod + nBreakEvery));
        for (size_t i = nBreakEvery; nBreakEvery && i < data.size(); i += nBreakEvery) data[i] = char(rng());
        std::vector<Frame> frames = Encode(data, bits, 65536, &pool);
        ExpectFramesWellFormed(frames, data.size());
        EXPECT_EQ(data, DecodeWithLibmspack(frames, bits, uint32_t(data.size())));
        // One byte farther than a match may reach, the data is noise to the encoder.
        size_t n = 0;
        for (const Frame& f : frames) n += f.bytes.size();
        if (nPeriod == nWindow - 3) {
          EXPECT_LT(n, data.size() * 3 / 4) << "the repeats one window back were not found";
        }
      }
    }
  }
}

TEST(LzxEncoder, TextShrinksWellBelowItsSize) {
  std::string data = Text(1000000, 7);
  size_t n = 0;
  for (const Frame& f : Encode(data, 21)) n += f.bytes.size();
  EXPECT_LT(n, data.size() / 3);
}

TEST(LzxEncoder, EmptyStreamGivesNoFrame) { EXPECT_TRUE(Encode("", 21).empty()); }

TEST(LzxEncoder, RefusesWindowsOutsideTheFormatAndStopsWhenTheSinkRefuses) {
  FrameList sink;
  CLzxEncoder enc;
  EXPECT_FALSE(enc.Begin(14, &sink));
  EXPECT_FALSE(enc.Begin(22, &sink));
  EXPECT_FALSE(enc.Write("x", 1));
  sink.nRefuseAt = 0;
  ASSERT_TRUE(enc.Begin(15, &sink));
  // Enough blocks that the first is coded while the input is still being written.
  std::string data = Text(3000000, 8);
  EXPECT_FALSE(enc.Write(data.data(), data.size()));
  EXPECT_FALSE(enc.Finish());
  EXPECT_EQ(1u, sink.frames.size());
}

}  // namespace
