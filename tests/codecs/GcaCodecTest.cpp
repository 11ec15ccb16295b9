// The GCA stages against the format's fixed vectors, then round trips through the
// test encoder, then damaged blocks, which must end with the damaged-input exception
// and never a write past a buffer or a loop.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "GcaTestEncoder.h"
#include "Crc32.h"
#include "gca/GcaBlockDecoder.h"
#include "gca/GcaChecksums.h"
#include "gca/GcaCipher.h"
#include "gca/GcaError.h"
#include "gca/GcaInverseSort.h"
#include "gca/GcaLzp.h"
#include "gca/GcaRangeDecoder.h"
#include "gca/GcaSymbolStage.h"

using gcatest::Bytes;

namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes SampleText(size_t n) {
  static const char* const words[] = {"archive ", "block ", "sort ", "the ", "of ", "range ", "coder\r\n", "LZP "};
  std::mt19937 rng(7);
  Bytes out;
  while (out.size() < n) {
    const std::string w = words[rng() % 8];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(n);
  return out;
}

Bytes Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

int ThrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const TevException& e) {
    return static_cast<int>(e.m_nCode);
  }
  return 0;
}

TEST(GcaGenerator, OutputsForTheDefaultSeedAreThePublishedOnes) {
  // The reference program printed each output times 1/(2^32-1) with eight decimals;
  // draws 1-5 and 996-1000 of its published list for seed 4357.
  const struct {
    int nDraw;
    const char* text;
  } published[] = {{1, "0.66757648"},   {2, "0.36908387"},   {3, "0.72483069"},   {4, "0.68775863"},
                   {5, "0.57364694"},   {996, "0.44807063"}, {997, "0.06424586"}, {998, "0.75766097"},
                   {999, "0.40567560"}, {1000, "0.23996701"}};
  GcaMersenneTwister mt;
  std::vector<uint32_t> ours;
  for (int i = 0; i < 1000; ++i) ours.push_back(mt.Next());
  for (const auto& p : published) {
    char sz[32];
    snprintf(sz, sizeof(sz), "%.8f", ours[p.nDraw - 1] * 2.3283064365386963e-10);
    EXPECT_STREQ(sz, p.text) << p.nDraw;
  }
  EXPECT_EQ(ours, gcatest::ReferenceOutputs(kGcaDefaultSeed, 1000));
}

TEST(GcaCipherTest, KeyingFollowsTheScheduleForEveryKind) {
  // An empty key is the generator with the default seed alone.
  GcaCipher empty, seeded;
  empty.SetKeyText("");
  seeded.SetSeed(kGcaDefaultSeed);
  Bytes a(64, 0), b(64, 0);
  empty.Crypt(a.data(), a.size());
  seeded.Crypt(b.data(), b.size());
  EXPECT_EQ(a, b);

  const std::string keys[] = {"pass", "QwpTrvnMaxLudoYek", std::string("\x81\x40\x82\xA0", 4),
                              std::string(700, 'k') + "tail", std::string(kGcaDefaultKeyText) + "Header"};
  for (const std::string& key : keys) {
    GcaCipher ours;
    ours.SetKeyText(key);
    gcatest::Cipher theirs(key);
    Bytes x = SampleText(5000), y = x;
    ours.Crypt(x.data(), x.size());
    theirs.Crypt(y.data(), y.size());
    EXPECT_EQ(x, y) << key.substr(0, 8);
    GcaCipher again;
    again.SetKeyText(key);
    again.Crypt(x.data(), x.size());
    EXPECT_EQ(x, SampleText(5000));
  }
  // Sign extension: 0x81 is not 0x01 with a high bit. (A one-byte key puts the same
  // change in every other word, which the fold of output pairs cancels; two bytes do not.)
  GcaCipher high, low;
  high.SetKeyText("\x81\x41");
  low.SetKeyText("\x01\x41");
  Bytes h(16, 0), l(16, 0);
  high.Crypt(h.data(), 16);
  low.Crypt(l.data(), 16);
  EXPECT_NE(h, l);
}

TEST(GcaCipherTest, SkippingAdvancesLikeReading) {
  for (uint64_t nSkip : {0u, 1u, 3u, 4u, 5u, 4999u}) {
    GcaCipher read, skipped;
    read.SetKeyText("k");
    skipped.SetKeyText("k");
    Bytes sink(nSkip);
    read.Crypt(sink.data(), sink.size());
    skipped.Skip(nSkip);
    GcaCipherState saved = skipped;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(read.NextKeyByte(), skipped.NextKeyByte()) << nSkip;
    GcaCipher restored = saved;
    GcaCipher again = saved;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(restored.NextKeyByte(), again.NextKeyByte());
  }
}

TEST(GcaRangeDecoderTest, NumbersHaveTheirBitPatterns) {
  // Written bit by bit, so that the decoder's number structure is checked by itself.
  struct Case {
    std::vector<int> adaptive;  // bits of table[0], table[1], ...
    std::vector<int> plain;
    uint32_t expected;
  } cases[] = {
      {{1}, {}, 0}, {{0, 1}, {}, 1}, {{0, 0, 1}, {0}, 2}, {{0, 0, 1}, {1}, 3}, {{0, 0, 0, 1}, {1, 0}, 6},
  };
  for (const Case& c : cases) {
    gcatest::RangeEncoder enc;
    uint32_t table[32];
    for (auto& p : table) p = 2048;
    for (size_t i = 0; i < c.adaptive.size(); ++i) enc.Bit(table[i], 6, c.adaptive[i]);
    for (int bit : c.plain) enc.PlainBit(bit);
    const Bytes stream = enc.Finish();
    GcaRangeDecoder dec;
    dec.Start(stream.data(), stream.size());
    for (auto& p : table) p = 2048;
    EXPECT_EQ(dec.Number(table, 32, 6), c.expected);
  }
}

TEST(GcaSymbolStageTest, IndexWrapsAndRunsRepeat) {
  // With runs: coded index 255 is list position 0, coded 0 is position 1.
  gcatest::RangeEncoder enc;
  uint32_t symbols[256], runs[32];
  for (auto& p : symbols) p = 2048;
  for (auto& p : runs) p = 2048;
  enc.Tree(symbols, 8, 5, 255);  // list[0] = 0
  enc.Number(runs, 32, 6, 2);    // three times
  enc.Tree(symbols, 8, 5, 0);    // list[1] = 1
  enc.Number(runs, 32, 6, 0);    // once
  enc.Tree(symbols, 8, 5, 0);    // list is now 1,0,...: 0
  enc.Number(runs, 32, 6, 0);
  const Bytes stream = enc.Finish();
  GcaSymbolModels models;
  uint8_t out[5];
  GcaDecodeSymbols(stream.data(), stream.size(), 5, GcaBlockParams::Fixed(), models, out);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 0, 0, 1, 0}));
  // A run past the block is damage.
  EXPECT_EQ(ThrownCode([&] { GcaDecodeSymbols(stream.data(), stream.size(), 2, GcaBlockParams::Fixed(), models, out); }),
            5);
}

TEST(GcaInverseSortTest, BananaAndTheXorBytes) {
  Bytes last;
  uint32_t nPrimary = 0;
  gcatest::BlockSort(Text("banana"), last, nPrimary);
  EXPECT_EQ(last, Text("nnbaaa"));
  EXPECT_EQ(nPrimary, 3u);
  uint32_t vector[6];
  uint8_t out[6];
  GcaInverseSort(last.data(), 6, 3, vector, out);
  EXPECT_EQ(Bytes(out, out + 6), Text("banana"));
  EXPECT_EQ(ThrownCode([&] { GcaInverseSort(last.data(), 6, 6, vector, out); }), 5);

  Bytes zeros(2047, 0);
  GcaXorEvery1023(zeros.data(), 2047);
  for (size_t i = 0; i < zeros.size(); ++i) {
    const uint8_t expected = i == 1023 ? 0xFF : i == 2046 ? 0xFE : 0;
    ASSERT_EQ(zeros[i], expected) << i;
  }
}

TEST(GcaLzpTest, MatchesAreAtLeast64Long) {
  gcatest::RangeEncoder enc;
  uint32_t literals[32], lengths[32];
  for (auto& p : literals) p = 2048;
  for (auto& p : lengths) p = 2048;
  enc.Number(literals, 32, 6, 4);
  enc.Number(lengths, 32, 6, 0);
  const Bytes stream = enc.Finish();
  const Bytes source = Text("xyxy");
  std::vector<uint32_t> table(kGcaLzpTableSize);
  Bytes out(68);
  GcaExpandLzp(source.data(), 4, stream.data(), stream.size(), 68, table.data(), out.data());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 2 ? 'y' : 'x') << i;
  // One byte short of the match is damage, not a short copy.
  EXPECT_EQ(ThrownCode([&] { GcaExpandLzp(source.data(), 4, stream.data(), stream.size(), 67, table.data(), out.data()); }),
            5);
  // A match with nothing predicted.
  gcatest::RangeEncoder first;
  for (auto& p : literals) p = 2048;
  for (auto& p : lengths) p = 2048;
  first.Number(literals, 32, 6, 0);
  first.Number(lengths, 32, 6, 0);
  const Bytes nowhere = first.Finish();
  EXPECT_EQ(ThrownCode([&] { GcaExpandLzp(source.data(), 4, nowhere.data(), nowhere.size(), 64, table.data(), out.data()); }),
            5);
}

TEST(GcaChecksumsTest, PublishedVectors) {
  EXPECT_EQ(crc::Crc32(0, "abc", 3), 0x352441C2u);
  EXPECT_EQ(crc::Crc32(crc::Crc32(0, "a", 1), "bc", 2), 0x352441C2u);
  EXPECT_EQ(crc::Crc32Combine(crc::Crc32(0, "a", 1), crc::Crc32(0, "bc", 2), 2), 0x352441C2u);
  struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    GcaSha1 sha;
    // In uneven pieces, so that the block boundary is crossed inside an update.
    for (size_t i = 0; i < c.text.size(); i += 1000003 % 97) sha.Update(c.text.data() + i, std::min<size_t>(1000003 % 97, c.text.size() - i));
    sha.Final();
    EXPECT_EQ(sha.HexDigest(), c.digest);
  }
}

TEST(GcaBlockDecoderTest, EveryBlockFormRoundTrips) {
  struct Case {
    gcatest::BlockKind kind;
    uint32_t nParams;
    Bytes data;
  } cases[] = {
      {gcatest::kStored, 0, SampleText(3000)},
      {gcatest::kCodedFixed, 0, SampleText(20000)},
      {gcatest::kCodedFixed, 0, Noise(5000, 1)},
      {gcatest::kCodedFixed, 0, Bytes(10000, 'a')},
      {gcatest::kCodedFixed, 0, Text("x")},
      {gcatest::kCodedParams, 0x91225655u, SampleText(30000)},  // XOR, both weights 2
      {gcatest::kCodedParams, 0x01315544u, SampleText(8000)},   // runs alone, odd weights
      {gcatest::kCodedParams, 0x10004000u, Noise(3000, 2)},     // move-to-front alone
      {gcatest::kCodedParams, 0x00005000u, SampleText(3000)},   // neither
  };
  GcaBlockDecoder decoder;
  for (const Case& c : cases) {
    gcatest::BlockOptions options;
    options.kind = c.kind;
    options.nParams = c.nParams;
    const Bytes block = gcatest::EncodeBlock(c.data, options);
    GcaMemoryBlockInput in(block.data(), block.size());
    ASSERT_EQ(decoder.DecodeBlock(in), c.data.size()) << c.nParams;
    EXPECT_EQ(Bytes(decoder.Data(), decoder.Data() + c.data.size()), c.data) << c.nParams;
    EXPECT_EQ(in.Left(), 0u);
    GcaMemoryBlockInput skipped(block.data(), block.size());
    EXPECT_EQ(decoder.SkipBlock(skipped), c.data.size());
    EXPECT_EQ(skipped.Left(), 0u);
  }
}

TEST(GcaBlockDecoderTest, EncipheredSequenceSkipsInStep) {
  gcatest::BlockOptions options;
  options.nBlockSize = 4000;
  const Bytes data = SampleText(10000);
  Bytes seq = gcatest::EncodeSequence(data, options);
  gcatest::Cipher("key").Crypt(seq.data(), seq.size());
  GcaBlockDecoder decoder;
  GcaCipher cipher;
  cipher.SetKeyText("key");
  GcaMemoryBlockInput in(seq.data(), seq.size(), &cipher);
  EXPECT_EQ(decoder.SkipBlock(in), 4000u);
  ASSERT_EQ(decoder.DecodeBlock(in), 4000u);
  EXPECT_EQ(Bytes(decoder.Data(), decoder.Data() + 4000), Bytes(data.begin() + 4000, data.begin() + 8000));
}

TEST(GcaBlockDecoderTest, DamagedBlocksEndWithTheDamagedError) {
  gcatest::BlockOptions fixed;
  const Bytes good = gcatest::EncodeBlock(SampleText(5000), fixed);
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const Bytes cases[] = {
      with(0, 0x33464347u),              // unknown tag
      with(4, 1048577),                  // n above 1 MiB
      with(8, 1048577),                  // m above 1 MiB
      with(12, 0xFFFFFFFFu),             // primary outside the block
      with(16, 0x7FFFFFFFu),             // streams beyond the block buffer
      with(4, 5001),                     // LZP runs past its literals or matches past n
      Bytes(good.begin(), good.end() - 10),  // short
      Bytes(good.begin(), good.begin() + 6),
  };
  GcaBlockDecoder decoder;
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    GcaMemoryBlockInput in(cases[i].data(), cases[i].size());
    EXPECT_EQ(ThrownCode([&] { decoder.DecodeBlock(in); }), 5) << i;
  }
  // A block of 0 bytes while bytes are wanted.
  Bytes empty = gcatest::EncodeBlock(Bytes(), gcatest::BlockOptions{gcatest::kStored});
  empty.insert(empty.end(), good.begin(), good.end());
  GcaMemoryBlockInput in(empty.data(), empty.size());
  Bytes out(5000);
  EXPECT_EQ(ThrownCode([&] { decoder.DecodeSequence(in, out.data(), 5000); }), 5);
}

}  // namespace
