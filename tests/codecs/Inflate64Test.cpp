// Deflate64: the decoder over hand-made streams (the long length code, the far
// distances, and every way a stream can be damaged). The ZIP reader's own runs over
// Deflate64 archives are in the reader's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EncodeTesting.h"
#include "TestSupport.h"
#include "zip/Inflate64.h"

namespace {

// Bits least significant first, as Deflate packs them; Huffman codes go most
// significant bit first.
class BitWriter {
public:
  // The n low bits of value, lowest first, as header fields, stored lengths and extra bits are
  // packed.
  BitWriter& Bits(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    return *this;
  }
  BitWriter& Code(uint32_t code, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
    return *this;
  }
  // A symbol of the fixed literal/length code.
  BitWriter& Fixed(int symbol) {
    // Deflate's fixed code: 0-143 take eight bits from 0x30, 144-255 nine bits from 0x190, 256-279
    // seven bits from 0, the rest eight bits from 0xC0; e.g. 'a' (97) is 0x91 in eight bits and
    // 285 is 0xC5.
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    return Code(0xC0 + symbol - 280, 8);
  }
  BitWriter& Literals(const std::string& s) {
    for (unsigned char c : s) Fixed(c);
    return *this;
  }
  BitWriter& Align() {
    while (m_nBits % 8) Bit(0);
    return *this;
  }
  // Pads to a byte, then appends whole bytes and counts their bits, so the next Bit starts a fresh
  // byte.
  BitWriter& Bytes(const std::string& s) {
    Align();
    m_bytes += s;
    m_nBits += 8 * s.size();
    return *this;
  }
  std::string Done() { return m_bytes; }

private:
  void Bit(uint32_t b) {
    if (m_nBits % 8 == 0) m_bytes.push_back(0);
    if (b) m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << (m_nBits % 8)));
    ++m_nBits;
  }
  std::string m_bytes;
  size_t m_nBits = 0;
};

using codectest::StringSource;

class StringSink : public CByteSink {
public:
  size_t Write(const void* p, size_t n) override {
    out.append(static_cast<const char*>(p), n);
    return n;
  }
  std::string out;
};

struct Decoded {
  zipfmt::LegacyResult result;
  std::string out;
  size_t nUnread;
};

// The cap, 16 MiB unless given, bounds the output; nUnread receives how many input bytes follow
// the stream's end.
Decoded Decode(const std::string& stream, uint64_t nCap = 1u << 24) {
  StringSource source(stream);
  StringSink sink;
  Decoded d;
  d.result = zipfmt::Inflate64(source, sink, nCap, &d.nUnread);
  d.out = sink.out;
  return d;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  while (out.size() < n) out += s;
  out.resize(n);
  return out;
}

std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

// A stored block (not last) holding s.
void StoredBlock(BitWriter& w, const std::string& s) {
  // Final bit 0, type 00, then at a byte boundary the 16-bit length and its ones' complement, so s
  // must be shorter than 65536 bytes.
  w.Bits(0, 1).Bits(0, 2).Align().Bits(static_cast<uint32_t>(s.size()), 16).Bits(~s.size() & 0xFFFF, 16).Bytes(s);
}

TEST(Inflate64, LengthCode285TakesSixteenExtraBitsOverThree) {
  struct Case {
    uint32_t nExtra;
    size_t nLength;
  };
  // Length code 285 here is 3 plus 16 extra bits (extra 1 gives 4, 0xFFFF gives 65538); copied at
  // distance 3 (distance code 2), the output is "abc" repeated to 3 + nLength bytes.
  for (const Case& c : {Case{0, 3}, Case{1, 4}, Case{0xFFFF, 65538}}) {
    SCOPED_TRACE(c.nExtra);
    BitWriter w;
    w.Bits(1, 1).Bits(1, 2).Literals("abc").Fixed(285).Bits(c.nExtra, 16).Code(2, 5).Fixed(256);
    const Decoded d = Decode(w.Done());
    ASSERT_EQ(d.result, zipfmt::kLegacyOk);
    EXPECT_EQ(d.out, Repeat("abc", 3 + c.nLength));
  }
}

TEST(Inflate64, DistanceCodes30And31ReachBackPast32K) {
  const std::string history = Noise(66000);
  struct Case {
    int nCode;
    uint32_t nExtra;
    size_t nDistance;
  };
  for (const Case& c : {Case{29, 8191, 32768}, Case{30, 0, 32769}, Case{30, 7231, 40000}, Case{31, 16383, 65536}}) {
    SCOPED_TRACE(c.nDistance);
    BitWriter exact;
    // Two stored blocks, since one holds at most 65535 bytes and the history must reach back 65536
    // bytes.
    StoredBlock(exact, history.substr(0, 33000));
    StoredBlock(exact, history.substr(33000));
    // By the cases, code 29 starts at 24577 (32768 - 8191), code 30 at 32769 and code 31 at 49153
    // (65536 - 16383).
    const int nExtraBits = c.nCode < 30 ? 13 : 14;  // codes 28-31: 13, 13, 14, 14
    // Symbol 265 with extra bit 1 is a length of 12, copied from c.nDistance back.
    exact.Bits(1, 1).Bits(1, 2).Fixed(265).Bits(1, 1).Code(c.nCode, 5).Bits(c.nExtra, nExtraBits).Fixed(256);
    const Decoded d = Decode(exact.Done());
    ASSERT_EQ(d.result, zipfmt::kLegacyOk);
    std::string expected = history;
    for (int i = 0; i < 12; ++i) expected += expected[expected.size() - c.nDistance];
    EXPECT_TRUE(d.out == expected);
  }
}

TEST(Inflate64, DamagedStreamsAreRefusedAndNothingPastTheCapIsWritten) {
  struct Case {
    const char* what;
    std::string stream;
    uint64_t nCap;
  };
  std::vector<Case> cases;
  cases.push_back({"reserved block type", BitWriter().Bits(1, 1).Bits(3, 2).Done(), 100});
  // The second 16 bits repeat the length instead of being its complement.
  cases.push_back({"stored length without its complement",
                   BitWriter().Bits(1, 1).Bits(0, 2).Align().Bits(5, 16).Bits(5, 16).Bytes("hello").Done(), 100});
  // A length of 3 at distance 3 (code 2) after only two bytes.
  cases.push_back({"distance before the first byte",
                   BitWriter().Bits(1, 1).Bits(1, 2).Literals("ab").Fixed(257).Code(2, 5).Fixed(256).Done(), 100});
  // 286 has a fixed code but stands for no length.
  cases.push_back({"length code 286", BitWriter().Bits(1, 1).Bits(1, 2).Literals("a").Fixed(286).Done(), 100});
  cases.push_back({"stream cut off", BitWriter().Bits(1, 1).Bits(1, 2).Literals("abcdef").Done(), 100});
  // The only block is not marked last, and the input ends after it.
  cases.push_back({"no last block", BitWriter().Bits(0, 1).Bits(1, 2).Literals("abc").Fixed(256).Done(), 100});
  // A length of 3 + 100 after three literals makes 106 bytes against a cap of 50.
  cases.push_back({"more than the cap",
                   BitWriter().Bits(1, 1).Bits(1, 2).Literals("abc").Fixed(285).Bits(100, 16).Code(2, 5).Fixed(256).Done(),
                   50});
  // Dynamic blocks whose codes claim more codes than their lengths can hold.
  cases.push_back({"over-subscribed code-length code",
                   BitWriter().Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(0, 4).Bits(1, 3).Bits(1, 3).Bits(1, 3).Bits(1, 3).Bytes(std::string(64, '\0')).Done(),
                   100});
  {
    // Code-length code: symbols 0 and 1 of length 1 (complete); then 257 + 1
    // lengths all 1: over-subscribed literals.
    BitWriter w;
    // Dynamic block (type 2) with 257 literal/length and 1 distance lengths, and 4 + 14 = 18
    // code-length lengths.
    w.Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(14, 4);
    // order 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1: lengths for 0 and 1 = 1
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int sym : order) w.Bits(sym == 0 || sym == 1 ? 1 : 0, 3);
    // With symbols 0 and 1 both of length 1, symbol 1's code is the single bit 1.
    for (int i = 0; i < 258; ++i) w.Code(1, 1);  // symbol 1: length 1
    w.Bytes(std::string(64, '\0'));  // not cut off: refused for its code alone
    cases.push_back({"over-subscribed literal code", w.Done(), 100});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = Decode(c.stream, c.nCap);
    EXPECT_EQ(d.result, zipfmt::kLegacyDamaged);
    EXPECT_LE(d.out.size(), c.nCap);
  }
}

TEST(Inflate64, WhatFollowsTheStreamIsLeftUnread) {
  BitWriter w;
  // The end code leaves bits in its last byte; Bytes pads them, so "DESC" begins at the next byte
  // and makes the 4 unread bytes.
  w.Bits(1, 1).Bits(1, 2).Literals("xy").Fixed(256).Bytes("DESC");
  const Decoded d = Decode(w.Done());
  ASSERT_EQ(d.result, zipfmt::kLegacyOk);
  EXPECT_EQ(d.out, "xy");
  EXPECT_EQ(d.nUnread, 4u);
}

// Fuzzing finds of another ZIP library: local headers of method 9 with damaged data.
TEST(Inflate64, FuzzFindsOfOtherReadersFailCleanly) {
  for (const char* file : {"zip/deflate64_invalid_issue25.zip", "zip/deflate64_index_out_of_bounds.zip"}) {
    SCOPED_TRACE(file);
    const std::string zip = bftest::ReadFileBytes(bftest::FixturePath(file));
    ASSERT_GT(zip.size(), 30u);
    // A ZIP local header is 30 bytes followed by the name and the extra field, whose lengths sit
    // little-endian at offsets 26 and 28; the data starts after both, or is empty if that is past
    // the file's end.
    const size_t nData = 30 + (uint8_t(zip[26]) | uint8_t(zip[27]) << 8) + (uint8_t(zip[28]) | uint8_t(zip[29]) << 8);
    const Decoded d = Decode(nData < zip.size() ? zip.substr(nData) : std::string(), 1u << 20);
    EXPECT_NE(d.result, zipfmt::kLegacyOk);
  }
}

}  // namespace
