// The decoder's own rules: method ids, hand-made streams for the block forms the fixtures
// may not show, hostile tables and sizes, data cut short, failing output and progress.
#include <gtest/gtest.h>

#include "LzhTestArchive.h"

using namespace lzhtest;

namespace {

// "0101 1..." (spaces ignored) as bytes, most significant bit first, zero-padded.
std::string Bits(const std::string& text) {
  std::string out;
  int n = 0;
  unsigned acc = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    acc = acc << 1 | (c == '1');
    if (++n == 8) {
      out += static_cast<char>(acc);
      n = 0;
      acc = 0;
    }
  }
  if (n) out += static_cast<char>(acc << (8 - n));
  return out;
}

std::string Fixture(const std::string& name, size_t nEntry = 0, LzhEntry* pEntry = nullptr) {
  std::string archive = ReadLzhFixture(name);
  LzhEntry e = ParseLzh(archive).at(nEntry);
  if (pEntry) *pEntry = e;
  return archive.substr(e.nDataOffset, e.nPackedSize);
}

// -lh5- block head in its single-symbol forms: code-length code, symbol v, distance 0.
std::string SingleSymbolBlock(int nItems, int v) {
  std::string bits;
  for (int i = 15; i >= 0; i--) bits += (nItems >> i & 1) ? '1' : '0';
  bits += "00000 00000";  // code-length code: count 0, symbol 0
  bits += "000000000";    // symbols: count 0 ...
  for (int i = 8; i >= 0; i--) bits += (v >> i & 1) ? '1' : '0';  // ... the one symbol
  bits += "0000 0000";    // distances: count 0, code 0
  return bits;
}

// -lh3- block head of nItems items whose symbols are 'x' (120) and 256 (a match of 3), 1 bit
// each.
std::string Lh3BlockHead(int nItems) {
  std::string bits;
  for (int i = 15; i >= 0; i--) bits += (nItems >> i & 1) ? '1' : '0';
  for (int s = 0; s < 286; s++) bits += (s == 120 || s == 256) ? "10000" : "0";
  return bits;
}

}  // namespace

TEST(LhaDecoder, MethodIdsMapExactly) {
  const struct {
    const char* id;
    int nIndex;
  } cases[] = {
      {"-lzs-", 0}, {"-lz4-", 1}, {"-lz5-", 2}, {"-lh0-", 3}, {"-lh1-", 4}, {"-lh2-", 5},  {"-lh3-", 6},
      {"-lh4-", 7}, {"-lh5-", 8}, {"-lh6-", 9}, {"-lh7-", 10}, {"-lhd-", 12}, {"-LH5-", 12}, {"-lh8-", 12},
      {"-pm2-", 12}, {"-lh5x", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(GetLzhMethodIndex(c.id), c.nIndex) << c.id;
}

TEST(LhaDecoder, UnknownMethodsWriteNothing) {
  std::string packed = "some packed bytes";
  for (int nMethod : {11, 12, 13, 99, -1}) {
    DecodeOutcome d = DecodeStream(nMethod, packed, 100);
    EXPECT_EQ(d.nResult, LHA_DECODE_UNKNOWN_METHOD);
    EXPECT_TRUE(d.output.empty());
    EXPECT_EQ(d.wCrc, 0);
  }
}

TEST(LhaDecoder, EmptyEntryReadsAndWritesNothing) {
  std::string packed = Bits(SingleSymbolBlock(5, 'A'));
  for (int nMethod = 0; nMethod <= 10; nMethod++) {
    CMemoryInStream in(packed);
    CMemoryOutStream out;
    CLhaDecoder decoder;
    EXPECT_EQ(decoder.Decode(nMethod, &in, static_cast<int>(packed.size()), &out, 0), LHA_DECODE_OK);
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_TRUE(out.m_data.empty());
    EXPECT_EQ(decoder.GetCrc(), 0);
  }
}

TEST(LhaDecoder, BlockOfOneSymbolRepeatsItWithoutTakingBits) {
  std::string packed = Bits(SingleSymbolBlock(5, 'A'));
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, packed, 5);
  EXPECT_EQ(d.nResult, LHA_DECODE_OK);
  EXPECT_EQ(d.output, "AAAAA");
  EXPECT_EQ(d.wCrc, Crc16("AAAAA"));

  // The same block with a match symbol: length 256 at distance 1 each time.
  d = DecodeStream(LZH_METHOD_LH5, Bits(SingleSymbolBlock(2, 509)), 512);
  EXPECT_EQ(d.nResult, LHA_DECODE_OK);
  EXPECT_EQ(d.output, std::string(512, ' '));  // the window starts filled with spaces

  // More output than the block holds: the next block head is not in the data.
  d = DecodeStream(LZH_METHOD_LH5, packed, 7);
  EXPECT_EQ(d.nResult, LHA_DECODE_TRUNCATED);
  EXPECT_EQ(d.output, "AAAAA");
}

TEST(LhaDecoder, MatchOverrunningTheDeclaredSizeIsCut) {
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, Bits(SingleSymbolBlock(2, 509)), 300);
  EXPECT_EQ(d.nResult, LHA_DECODE_OK);
  EXPECT_EQ(d.output.size(), 300u);
}

TEST(LhaDecoder, Lh3DistanceTablesDecode) {
  const struct {
    const char* name;
    std::string bits;
    int nSize;
    const char* output;
  } cases[] = {
      // The fixed distance table. Items: 'x'; match, distance code 78 (the first 9-bit code,
      // 111001110) + 6 bits 0 = 4992, which reaches the spaces before the start; 'x'; match,
      // distance code 0 (00) + 000000, which repeats the 'x'.
      {"fixed table, 9-bit code", Lh3BlockHead(4) + "0" + "0 1 111001110 000000 0 1 00 000000", 8, "x   xxxx"},
      // Distance lengths 1, 1, 1 stand for a single code, given in 7 bits (the 128 codes of
      // the 8 KB window): code 0. Items: 'x'; match, no code bits + 000000 (distance 0); 'x'.
      // Any other width shifts the items.
      {"single code", Lh3BlockHead(3) + "1 0001 0001 0001 0000000" + "0 1 000000 0", 5, "xxxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeOutcome d = DecodeStream(LZH_METHOD_LH3, Bits(c.bits), c.nSize);
    EXPECT_EQ(d.nResult, LHA_DECODE_OK);
    EXPECT_EQ(d.output, c.output);
  }
}

TEST(LhaDecoder, ImpossibleTablesEndTheEntry) {
  const std::string head = "0000000000000101";  // a block of 5 items
  const struct {
    const char* name;
    std::string bits;
  } cases[] = {
      {"single code-length code past its 19", head + "00000 10011"},
      {"more code lengths than 19", head + "10100"},
      {"code length above 16", head + "00001 111 1111111111 0"},
      {"overfull code-length code", head + "00011 001 001 001 00"},
      {"single symbol past its 510", head + "00000 00000 000000000 111111110"},
      {"more symbol lengths than 510", head + "00000 00000 111111111"},
      {"zero run past the 510 lengths", head + "00000 00010 111111110 111111111"},
      {"code in the unused half of a code", head + "00001 001 000000010 1"},
      {"single distance code past its 14", head + "00000 00000 000000000 001000001 0000 1110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, Bits(c.bits) + std::string(64, '\xA5'), 5);
    EXPECT_EQ(d.nResult, LHA_DECODE_BAD_DATA);
    EXPECT_TRUE(d.output.empty());
  }
}

TEST(LhaDecoder, NegativeSizeIsRefused) {
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, Bits(SingleSymbolBlock(5, 'A')), -5);
  EXPECT_EQ(d.nResult, LHA_DECODE_BAD_DATA);
  EXPECT_TRUE(d.output.empty());
}

TEST(LhaDecoder, TruncatedArchiveEndsWithAnErrorAndThePartDecoded) {
  LzhEntry e;
  std::string packed = Fixture("regr_truncated.lzh", 0, &e);
  ASSERT_LT(packed.size(), 7004u);  // the header promises 7004 bytes
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, packed, static_cast<int>(e.nOriginalSize), 7004);
  EXPECT_EQ(d.nResult, LHA_DECODE_TRUNCATED);
  EXPECT_GT(d.output.size(), 0u);
  EXPECT_LT(d.output.size(), e.nOriginalSize);
  EXPECT_NE(d.wCrc, e.wCrc);
  // What it did decode is the start of the file.
  DecodeOutcome whole = DecodeStream(LZH_METHOD_LH5, Fixture("unix_h0_lh5.lzh"), static_cast<int>(e.nOriginalSize));
  EXPECT_EQ(whole.output.substr(0, d.output.size()), d.output);
}

TEST(LhaDecoder, EveryMethodStopsAtDataCutShort) {
  const struct {
    const char* file;
    int nMethod;
  } cases[] = {
      {"unix_h0_lh0.lzh", LZH_METHOD_LH0}, {"lzs.lzs", LZH_METHOD_LZS},         {"lz5.lzs", LZH_METHOD_LZ5},
      {"dos_old_lh1.lzh", LZH_METHOD_LH1}, {"lh2.lzh", LZH_METHOD_LH2},         {"lh3.lzh", LZH_METHOD_LH3},
      {"amiga_lh4.lzh", LZH_METHOD_LH4},   {"unix_h0_lh5.lzh", LZH_METHOD_LH5}, {"unix_h2_lh6.lzh", LZH_METHOD_LH6},
      {"unix_h2_lh7.lzh", LZH_METHOD_LH7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LzhEntry e;
    std::string packed = Fixture(c.file, 0, &e);
    for (size_t nCut = 0; nCut + 2 <= packed.size(); nCut += 1 + packed.size() / 40) {
      SCOPED_TRACE(nCut);
      std::string part = packed.substr(0, nCut);
      // Cut by the declared packed size and by the end of the stream alike.
      for (int nDeclared : {static_cast<int>(nCut), static_cast<int>(packed.size())}) {
        DecodeOutcome d = DecodeStream(c.nMethod, part, static_cast<int>(e.nOriginalSize), nDeclared);
        EXPECT_EQ(d.nResult, LHA_DECODE_TRUNCATED);
        EXPECT_LT(d.output.size(), e.nOriginalSize);
      }
    }
  }
}

TEST(LhaDecoder, ReadsNoFurtherThanThePackedSize) {
  LzhEntry e;
  std::string packed = Fixture("unix_h0_lh5.lzh", 0, &e);
  std::string followed = packed + "next entry's header";
  CMemoryInStream in(followed);
  CMemoryOutStream out;
  CLhaDecoder decoder;
  EXPECT_EQ(decoder.Decode(LZH_METHOD_LH5, &in, static_cast<int>(packed.size()), &out, static_cast<int>(e.nOriginalSize)),
            LHA_DECODE_OK);
  EXPECT_EQ(in.Position(), packed.size());

  // A packed size below 0 reads to the end of the input.
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH5, packed, static_cast<int>(e.nOriginalSize), -1);
  EXPECT_EQ(d.nResult, LHA_DECODE_OK);
  EXPECT_EQ(d.wCrc, e.wCrc);
}

TEST(LhaDecoder, StoredEntryStopsAtTheDeclaredSize) {
  std::string packed = "0123456789";
  DecodeOutcome d = DecodeStream(LZH_METHOD_LH0, packed, 4);
  EXPECT_EQ(d.nResult, LHA_DECODE_OK);
  EXPECT_EQ(d.output, "0123");
  d = DecodeStream(LZH_METHOD_LZ4, packed, 20);
  EXPECT_EQ(d.nResult, LHA_DECODE_TRUNCATED);
  EXPECT_EQ(d.output, packed);
  EXPECT_EQ(d.wCrc, Crc16(packed));
}

TEST(LhaDecoder, ShortReadsDecodeAlike) {
  for (const char* file : {"lz5.lzs", "dos_old_lh1.lzh", "unix_h2_lh7.lzh", "unix_h0_lh0.lzh"}) {
    SCOPED_TRACE(file);
    LzhEntry e;
    std::string packed = Fixture(file, 0, &e);
    std::string archive = ReadLzhFixture(file);
    int nMethod = GetLzhMethodIndex(e.method.c_str());
    DecodeOutcome d = DecodeStream(nMethod, packed, static_cast<int>(e.nOriginalSize), -2, 1);
    EXPECT_EQ(d.nResult, LHA_DECODE_OK);
    EXPECT_EQ(d.wCrc, e.wCrc);
  }
}

TEST(LhaDecoder, FailingOutputStopsTheDecoding) {
  LzhEntry e;
  std::string packed = Fixture("unix_h2_lh7.lzh", 0, &e);
  for (size_t nLimit : {0, 100, 17000}) {
    CMemoryInStream in(packed);
    CMemoryOutStream out(nLimit);
    CLhaDecoder decoder;
    EXPECT_EQ(decoder.Decode(LZH_METHOD_LH7, &in, static_cast<int>(packed.size()), &out, static_cast<int>(e.nOriginalSize)),
              LHA_DECODE_WRITE_FAILED);
    EXPECT_EQ(out.m_data.size(), nLimit);
    EXPECT_EQ(decoder.GetWrittenSize(), static_cast<LONGLONG>(nLimit));
    EXPECT_EQ(decoder.GetCrc(), Crc16(out.m_data));  // the CRC covers what was written
  }
}

namespace {

// Records the caller's remaining counter at every write.
class CProgressWatch : public CMemoryOutStream {
public:
  explicit CProgressWatch(const ULONGLONG* pRemaining) : m_pRemaining(pRemaining) {}
  size_t Write(const void* pBuffer, size_t nLength) override {
    m_seen.push_back(*m_pRemaining);
    return CMemoryOutStream::Write(pBuffer, nLength);
  }
  const ULONGLONG* m_pRemaining;
  std::vector<ULONGLONG> m_seen;
};

}  // namespace

TEST(LhaDecoder, ProgressCountsThePackedBytesDown) {
  LzhEntry e;
  std::string packed = Fixture("unix_lh7_long.lzh", 0, &e);
  const ULONGLONG nStart = 1000000;
  ULONGLONG nRemaining = nStart;
  CMemoryInStream in(packed);
  CProgressWatch out(&nRemaining);
  CLhaDecoder decoder;
  decoder.Init(static_cast<DWORD>(nStart), 0, &nRemaining, static_cast<int>(packed.size()));
  EXPECT_EQ(decoder.Decode(LZH_METHOD_LH7, &in, static_cast<int>(packed.size()), &out, static_cast<int>(e.nOriginalSize)),
            LHA_DECODE_OK);
  EXPECT_EQ(nRemaining, nStart - packed.size());
  ASSERT_GT(out.m_seen.size(), 2u);
  EXPECT_LT(out.m_seen[out.m_seen.size() / 2], nStart);  // lowered while decoding
  for (size_t i = 1; i < out.m_seen.size(); i++) EXPECT_LE(out.m_seen[i], out.m_seen[i - 1]);
}

TEST(LhaDecoder, ProgressNeverGoesBelowZeroAndIgnoresAZeroTotal) {
  LzhEntry e;
  std::string packed = Fixture("unix_h0_lh5.lzh", 0, &e);
  const struct {
    ULONGLONG nTotal, nStart, nEnd;
  } cases[] = {
      {100000, 1000, 0},      // fewer left than the entry's packed bytes
      {0, 50000, 50000},      // no progress window
      {100000, 0, 0},         // finished already
      {100000, 50000, 50000 - packed.size()},
  };
  for (const auto& c : cases) {
    ULONGLONG nRemaining = c.nStart;
    CLhaDecoder decoder;
    decoder.Init(static_cast<DWORD>(c.nTotal), 0, &nRemaining, static_cast<int>(packed.size()));
    CMemoryInStream in(packed);
    CMemoryOutStream out;
    decoder.Decode(LZH_METHOD_LH5, &in, static_cast<int>(packed.size()), &out, static_cast<int>(e.nOriginalSize));
    EXPECT_EQ(nRemaining, c.nEnd);
  }
}
