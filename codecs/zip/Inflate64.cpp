#include "Inflate64.h"

#include <cstring>
#include <vector>

namespace zipfmt {

namespace {

constexpr int kMaxBits = 15;
constexpr int kMaxLiteralCodes = 288;
constexpr int kMaxDistanceCodes = 32;
constexpr size_t kWindowSize = 65536;

// Length codes 257-285; code 285 is where Deflate64 differs from Deflate.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
const uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
const uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The stream is damaged; thrown from deep in the decoding, caught at its top.
struct Damaged {};
struct SinkFailed {};

// A canonical Huffman code: how many codes of each length, and the symbols in
// code order.
struct Code {
  uint16_t count[kMaxBits + 1];
  uint16_t symbol[kMaxLiteralCodes];
};

// Builds the code from the lengths. 0 when the code is complete, above 0 when it
// is incomplete (codes left over), -1 when it is over-subscribed.
int BuildCode(Code& code, const uint8_t* pLengths, int n) {
  memset(code.count, 0, sizeof code.count);
  for (int i = 0; i < n; ++i) ++code.count[pLengths[i]];
  if (code.count[0] == n) return 0;  // no codes at all: nothing decodes, which is damage only when tried
  int nLeft = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    nLeft <<= 1;
    nLeft -= code.count[len];
    if (nLeft < 0) return -1;
  }
  uint16_t offset[kMaxBits + 1];
  offset[1] = 0;
  for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + code.count[len];
  for (int i = 0; i < n; ++i)
    if (pLengths[i]) code.symbol[offset[pLengths[i]]++] = static_cast<uint16_t>(i);
  return nLeft;
}

class Decoder {
public:
  Decoder(CByteSource& source, CByteSink& sink, uint64_t nCap)
      : m_source(source), m_sink(sink), m_nCap(nCap), m_window(kWindowSize) {}

  void Run() {
    bool bLast;
    do {
      bLast = Bits(1) != 0;
      switch (Bits(2)) {
        case 0: Stored(); break;
        case 1: Fixed(); break;
        case 2: Dynamic(); break;
        default: throw Damaged();
      }
    } while (!bLast);
    Flush();
  }
  size_t Unread() const { return m_nFilled - m_nPos; }

private:
  int NextByte() {
    if (m_nPos == m_nFilled) {
      m_nFilled = m_source.Read(m_input, sizeof m_input);
      m_nPos = 0;
      if (m_nFilled == 0) throw Damaged();  // the data ends before the stream does
    }
    return m_input[m_nPos++];
  }
  // Brings the bit buffer to n bits; never takes a byte it does not need, so
  // that what stays unread after the stream is whole bytes.
  void Need(int n) {
    while (m_nCount < n) {
      m_nBuffer |= static_cast<uint64_t>(NextByte()) << m_nCount;
      m_nCount += 8;
    }
  }
  uint32_t Bits(int n) {
    if (n == 0) return 0;
    Need(n);
    const uint32_t v = static_cast<uint32_t>(m_nBuffer & ((uint64_t(1) << n) - 1));
    m_nBuffer >>= n;
    m_nCount -= n;
    return v;
  }

  int Decode(const Code& code) {
    int nCode = 0, nFirst = 0, nIndex = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      nCode |= static_cast<int>(Bits(1));
      const int nCount = code.count[len];
      if (nCode - nCount < nFirst) return code.symbol[nIndex + (nCode - nFirst)];
      nIndex += nCount;
      nFirst += nCount;
      nFirst <<= 1;
      nCode <<= 1;
    }
    throw Damaged();  // a bit pattern of an incomplete code that has no symbol
  }

  void Put(unsigned char c) {
    if (m_nTotal >= m_nCap) throw Damaged();
    m_window[m_nPos16++] = c;
    ++m_nTotal;
    if (m_nPos16 == kWindowSize) Flush();
  }
  void Flush() {
    if (m_nPos16 > m_nFlushed &&
        m_sink.Write(m_window.data() + m_nFlushed, m_nPos16 - m_nFlushed) != m_nPos16 - m_nFlushed)
      throw SinkFailed();
    if (m_nPos16 == kWindowSize) m_nPos16 = 0;
    m_nFlushed = m_nPos16;
  }

  void Stored() {
    m_nBuffer = 0;  // the rest of the byte
    m_nCount = 0;
    const uint32_t nLength = Bits(16);
    if ((Bits(16) ^ 0xFFFF) != nLength) throw Damaged();
    for (uint32_t i = 0; i < nLength; ++i) Put(static_cast<unsigned char>(NextByte()));
  }

  void Codes(const Code& literals, const Code& distances) {
    for (;;) {
      int nSymbol = Decode(literals);
      if (nSymbol < 256) {
        Put(static_cast<unsigned char>(nSymbol));
        continue;
      }
      if (nSymbol == 256) return;
      nSymbol -= 257;
      if (nSymbol >= 29) throw Damaged();  // codes 286 and 287
      const uint32_t nLength = kLengthBase[nSymbol] + Bits(kLengthExtra[nSymbol]);
      const int nDistanceSymbol = Decode(distances);
      const uint32_t nDistance = kDistanceBase[nDistanceSymbol] + Bits(kDistanceExtra[nDistanceSymbol]);
      if (nDistance > m_nTotal || nDistance > kWindowSize) throw Damaged();  // before the data began
      size_t nFrom = (m_nPos16 + kWindowSize - nDistance) % kWindowSize;
      for (uint32_t i = 0; i < nLength; ++i) {
        Put(m_window[nFrom]);
        nFrom = (nFrom + 1) % kWindowSize;
      }
    }
  }

  void Fixed() {
    if (!m_bFixedBuilt) {
      uint8_t lengths[kMaxLiteralCodes];
      int i = 0;
      for (; i < 144; ++i) lengths[i] = 8;
      for (; i < 256; ++i) lengths[i] = 9;
      for (; i < 280; ++i) lengths[i] = 7;
      for (; i < kMaxLiteralCodes; ++i) lengths[i] = 8;
      BuildCode(m_fixedLiterals, lengths, kMaxLiteralCodes);
      for (i = 0; i < kMaxDistanceCodes; ++i) lengths[i] = 5;
      BuildCode(m_fixedDistances, lengths, kMaxDistanceCodes);
      m_bFixedBuilt = true;
    }
    Codes(m_fixedLiterals, m_fixedDistances);
  }

  void Dynamic() {
    const int nLiterals = static_cast<int>(Bits(5)) + 257;
    const int nDistances = static_cast<int>(Bits(5)) + 1;
    const int nCodeLengths = static_cast<int>(Bits(4)) + 4;
    if (nLiterals > 286) throw Damaged();
    uint8_t lengths[kMaxLiteralCodes + kMaxDistanceCodes] = {};
    for (int i = 0; i < nCodeLengths; ++i) lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(Bits(3));
    Code lengthCode;
    // The code of the code lengths must be complete.
    if (BuildCode(lengthCode, lengths, 19) != 0) throw Damaged();

    const int nTotal = nLiterals + nDistances;
    for (int i = 0; i < nTotal;) {
      const int nSymbol = Decode(lengthCode);
      if (nSymbol < 16) {
        lengths[i++] = static_cast<uint8_t>(nSymbol);
        continue;
      }
      uint8_t nValue = 0;
      int nRepeat;
      if (nSymbol == 16) {
        if (i == 0) throw Damaged();  // nothing to repeat
        nValue = lengths[i - 1];
        nRepeat = 3 + static_cast<int>(Bits(2));
      } else if (nSymbol == 17) {
        nRepeat = 3 + static_cast<int>(Bits(3));
      } else {
        nRepeat = 11 + static_cast<int>(Bits(7));
      }
      if (i + nRepeat > nTotal) throw Damaged();
      while (nRepeat--) lengths[i++] = nValue;
    }
    if (lengths[256] == 0) throw Damaged();  // no end of block

    // An incomplete code is taken only in the one form encoders write: a
    // single code of one bit.
    const int nLiteralResult = BuildCode(m_literals, lengths, nLiterals);
    if (nLiteralResult < 0 || (nLiteralResult > 0 && nLiterals - m_literals.count[0] != 1)) throw Damaged();
    const int nDistanceResult = BuildCode(m_distances, lengths + nLiterals, nDistances);
    if (nDistanceResult < 0 || (nDistanceResult > 0 && nDistances - m_distances.count[0] != 1)) throw Damaged();
    Codes(m_literals, m_distances);
  }

  CByteSource& m_source;
  CByteSink& m_sink;
  const uint64_t m_nCap;
  unsigned char m_input[16384];
  size_t m_nPos = 0, m_nFilled = 0;
  uint64_t m_nBuffer = 0;
  int m_nCount = 0;
  std::vector<unsigned char> m_window;
  size_t m_nPos16 = 0;    // where the next byte goes in the window
  size_t m_nFlushed = 0;  // the window's bytes before this are out
  uint64_t m_nTotal = 0;
  Code m_literals, m_distances;
  Code m_fixedLiterals, m_fixedDistances;
  bool m_bFixedBuilt = false;
};

}  // namespace

LegacyResult Inflate64(CByteSource& source, CByteSink& sink, uint64_t nCap, size_t* pnUnread) {
  *pnUnread = 0;
  Decoder decoder(source, sink, nCap);
  try {
    decoder.Run();
  } catch (const Damaged&) {
    return kLegacyDamaged;
  } catch (const SinkFailed&) {
    return kLegacySinkFailed;
  }
  *pnUnread = decoder.Unread();
  return kLegacyOk;
}

}  // namespace zipfmt
