/*
 * Decodes ZIP's Shrink, Reduce and Implode. Each reads through BitReader, which yields bits least
 * significant first and zeros once the source is dry. Unreduce and Explode write through Window, a
 * 16 KB ring that is written out as it fills and takes no more bytes once the expected size is out
 * or the sink fails. Each decoder checks the end flag before using what it read, and input that
 * ends before the expected size is damage.
 */
#include "ZipLegacy.h"

#include <algorithm>
#include <vector>

namespace zipfmt {

namespace {

// Bits least significant first, refilled a byte or two at a time; bits past the end
// read as 0 and set the end flag.
class BitReader {
public:
  explicit BitReader(CByteSource& source) : m_source(source) {}
  // Takes two bytes a pass when it can, so a byte more than needed may be read; callers ask for at
  // most 13 bits, which keeps the 32-bit buffer from overflowing. The right shifts keep the bits
  // above m_nCount at zero, so missing bits read as zeros.
  unsigned GetBits(int n) {
    while (m_nCount < n) {
      int c = NextByte();
      if (c < 0) {
        m_bEnd = true;
        m_nCount = n;  // the missing bits are zeros
        break;
      }
      m_nBuffer |= static_cast<uint32_t>(c) << m_nCount;
      m_nCount += 8;
      if ((c = NextByte()) >= 0) {
        m_nBuffer |= static_cast<uint32_t>(c) << m_nCount;
        m_nCount += 8;
      }
    }
    const unsigned v = m_nBuffer & ((1u << n) - 1);
    m_nBuffer >>= n;
    m_nCount -= n;
    return v;
  }
  bool End() const { return m_bEnd; }

private:
  int NextByte() {
    if (m_nPos == m_nFilled) {
      m_nFilled = m_source.Read(m_buffer, sizeof(m_buffer));
      m_nPos = 0;
      if (m_nFilled == 0) return -1;
    }
    return m_buffer[m_nPos++];
  }
  CByteSource& m_source;
  uint32_t m_nBuffer = 0;
  int m_nCount = 0;
  bool m_bEnd = false;
  unsigned char m_buffer[4096];
  size_t m_nPos = 0, m_nFilled = 0;
};

// The 16 KB window of Reduce and Implode, written out each time it fills.
class Window {
public:
  Window(CByteSink& sink, uint64_t nSize) : m_sink(sink), m_nLeft(nSize), m_data(kSize, 0) {}
  bool Done() const { return m_nLeft == 0 || m_bFailed; }
  void Put(unsigned char c) {
    if (Done()) return;
    m_data[m_nPos++] = c;
    --m_nLeft;
    if (m_nPos == kSize) Flush();
  }
  // Copies one byte at a time, so a distance shorter than the length repeats what was just
  // written: after 'x', distance 1 and length 4 give 'xxxx'. The mask turns the unsigned wrap of
  // m_nPos - nDistance into a position in the ring.
  void Copy(unsigned nDistance, unsigned nLength) {
    for (unsigned i = 0; i < nLength && !Done(); ++i) Put(m_data[(m_nPos - nDistance) & (kSize - 1)]);
  }
  // A full ring (m_nPos at kSize) wraps to 0. After a failed write nothing more is written and
  // Done is true, so Put drops every later byte.
  bool Flush() {
    if (m_nPos > m_nFlushed && !m_bFailed &&
        m_sink.Write(m_data.data() + m_nFlushed, m_nPos - m_nFlushed) != m_nPos - m_nFlushed)
      m_bFailed = true;
    m_nPos &= kSize - 1;
    m_nFlushed = m_nPos;
    return !m_bFailed;
  }
  LegacyResult Finish(bool bInputEnded) {
    if (!Flush()) return kLegacySinkFailed;
    return m_nLeft == 0 || !bInputEnded ? kLegacyOk : kLegacyDamaged;
  }
  bool Failed() const { return m_bFailed; }

private:
  static constexpr size_t kSize = 16384;
  CByteSink& m_sink;
  uint64_t m_nLeft;
  std::vector<unsigned char> m_data;
  size_t m_nPos = 0, m_nFlushed = 0;
  bool m_bFailed = false;
};

// ---------------------------------------------------------------------------

constexpr int kShrinkCodes = 8192;

}  // namespace

LegacyResult Unshrink(CByteSource& source, CByteSink& sink, uint64_t nSize) {
  BitReader bits(source);
  // A parent of -1 marks a free code. Codes 0-255 are single bytes and 256 stays free as the
  // control escape, so new strings start at 257.
  std::vector<int32_t> parent(kShrinkCodes + 1, -1);
  std::vector<unsigned char> suffix(kShrinkCodes + 1, 0);
  for (int i = 0; i < 256; ++i) {
    parent[i] = 0;
    suffix[i] = static_cast<unsigned char>(i);
  }
  std::vector<unsigned char> stack(kShrinkCodes + 1);
  std::vector<unsigned char> out;
  out.reserve(65536);
  uint64_t nLeft = nSize;
  auto emit = [&](const unsigned char* p, size_t n) {
    n = static_cast<size_t>(std::min<uint64_t>(n, nLeft));
    out.insert(out.end(), p, p + n);
    nLeft -= n;
    if (out.size() >= 32768) {
      if (sink.Write(out.data(), out.size()) != out.size()) return false;
      out.clear();
    }
    return true;
  };
  auto flush = [&]() { return out.empty() || sink.Write(out.data(), out.size()) == out.size(); };
  if (nSize == 0) return kLegacyOk;

  int nPrev = static_cast<int>(bits.GetBits(9));
  if (bits.End() || nPrev > 255) return kLegacyDamaged;
  unsigned char first = static_cast<unsigned char>(nPrev);
  if (!emit(&first, 1)) return kLegacySinkFailed;
  int nCodeSize = 9;
  int nNextFree = 257;
  while (nLeft > 0) {
    int nCode = static_cast<int>(bits.GetBits(nCodeSize));
    // After code 256, control 1 widens codes by a bit up to 13 and control 2 clears part of the
    // table; other values are skipped.
    while (nCode == 256 && !bits.End()) {
      const unsigned nControl = bits.GetBits(nCodeSize);
      if (nControl == 1 && nCodeSize < 13) {
        ++nCodeSize;
      } else if (nControl == 2) {
        // Marks the codes in use from 257, unmarks each that is another's parent, and frees what
        // stays marked, the leaves; the next free code is then searched from 257 again.
        std::vector<bool> marked(kShrinkCodes + 1, false);
        for (int c = 257; c < nNextFree; ++c) marked[c] = parent[c] != -1;
        for (int c = 257; c < nNextFree; ++c)
          if (parent[c] > 256 && parent[c] <= kShrinkCodes) marked[parent[c]] = false;
        for (int c = 257; c < nNextFree; ++c)
          if (marked[c]) parent[c] = -1;
        nNextFree = 257;
        while (nNextFree < kShrinkCodes && parent[nNextFree] != -1) ++nNextFree;
      }
      nCode = static_cast<int>(bits.GetBits(nCodeSize));
    }
    if (bits.End()) break;
    if (nCode > kShrinkCodes) return kLegacyDamaged;

    // The code's string, or for a code not yet defined the previous string and its
    // own first byte.
    const bool bDefined = parent[nCode] != -1;
    // A code not yet defined: with previous code 'a' (97) and next free 257, code 257 decodes as
    // 'a' plus its own first byte, 'aa', which the entry added below then names.
    int c = bDefined ? nCode : nPrev;
    size_t nDepth = 0;
    const size_t nTop = stack.size();
    size_t nAt = nTop;
    if (!bDefined) nAt--;  // room for the repeated first byte at the end
    // Built backwards from the stack's end down to the first byte; reaching a free code, or a
    // chain longer than the stack as a cycle in the table would make, is damage.
    while (c >= 256) {
      if (parent[c] == -1 || ++nDepth >= nTop) return kLegacyDamaged;
      stack[--nAt] = suffix[c];
      c = parent[c];
    }
    if (nAt == 0) return kLegacyDamaged;
    stack[--nAt] = static_cast<unsigned char>(c);
    if (!bDefined) stack[nTop - 1] = stack[nAt];
    if (!emit(stack.data() + nAt, nTop - nAt)) return kLegacySinkFailed;

    // The new entry is the previous string plus this string's first byte; with nNextFree at 8192
    // nothing is added until a clear frees codes.
    if (nNextFree < kShrinkCodes) {
      parent[nNextFree] = nPrev;
      suffix[nNextFree] = stack[nAt];
      while (nNextFree < kShrinkCodes && parent[nNextFree] != -1) ++nNextFree;
    }
    nPrev = nCode;
  }
  if (!flush()) return kLegacySinkFailed;
  return nLeft == 0 ? kLegacyOk : kLegacyDamaged;
}

LegacyResult Unreduce(CByteSource& source, CByteSink& sink, uint64_t nSize, int nFactor) {
  if (nFactor < 1 || nFactor > 4) return kLegacyDamaged;
  static const unsigned kL[] = {127, 63, 31, 15};
  static const unsigned kS[] = {7, 6, 5, 4};
  static const unsigned kM[] = {1, 3, 7, 15};
  BitReader bits(source);
  unsigned char count[256];
  unsigned char followers[256][64] = {};
  // A follower set for each byte value, from 255 down: a 6-bit count, then that many bytes;
  // entries past the count stay zero.
  for (int b = 255; b >= 0; --b) {
    count[b] = static_cast<unsigned char>(bits.GetBits(6));
    for (unsigned i = 0; i < count[b]; ++i) followers[b][i] = static_cast<unsigned char>(bits.GetBits(8));
  }
  auto width = [](unsigned n) {
    return n <= 2 ? 1 : n <= 4 ? 2 : n <= 8 ? 3 : n <= 16 ? 4 : n <= 32 ? 5 : 6;
  };
  Window window(sink, nSize);
  unsigned last = 0, state = 0, nValue = 0, nLength = 0;
  const int f = nFactor - 1;
  while (!window.Done() && !bits.End()) {
    unsigned c;
    // The set is that of the byte decoded before, taken before unescaping. With an empty set or a
    // flag bit of 1 the byte comes as 8 raw bits, else as an index into the set in width(count)
    // bits, at least one.
    if (count[last] == 0 || bits.GetBits(1) == 1) {
      c = bits.GetBits(8);
    } else {
      const unsigned i = bits.GetBits(width(count[last]));
      c = followers[last][i & 63];
    }
    if (bits.End()) break;
    last = c;
    // Byte 144 escapes: 144 then 0 is a plain 144; 144 then v starts a match with its length in
    // v's kL bits, plus one more byte when those are all ones, and its distance finished by the
    // next byte. With factor 1, v = 133 gives length field 5, then byte 10 copies 5 + 3 = 8 bytes
    // from distance 1 * 256 + 10 + 1 = 267.
    switch (state) {
      case 0:
        if (c == 144) state = 1;
        else window.Put(static_cast<unsigned char>(c));
        break;
      case 1:
        if (c == 0) {
          window.Put(144);
          state = 0;
        } else {
          nValue = c;
          nLength = c & kL[f];
          state = nLength == kL[f] ? 2 : 3;
        }
        break;
      case 2:
        nLength += c;
        state = 3;
        break;
      default:
        window.Copy(((nValue >> kS[f]) & kM[f]) * 256 + c + 1, nLength + 3);
        state = 0;
        break;
    }
  }
  return window.Finish(bits.End());
}

namespace {

// A Shannon-Fano tree of Implode: codes bit-reversed, so that bits read one at a
// time match their low end.
struct SfEntry {
  uint16_t nCode;
  uint8_t nSymbol;
  uint8_t nLength;
};

// The lengths come as runs: a byte giving the run count less one, then per run a 4-bit length and
// a 4-bit count, each less one, dealt to symbols in order; the runs must cover exactly nSymbols.
bool ReadTree(BitReader& bits, int nSymbols, std::vector<SfEntry>& tree) {
  tree.clear();
  const unsigned nBytes = bits.GetBits(8) + 1;
  for (unsigned i = 0; i < nBytes; ++i) {
    const unsigned nLength = bits.GetBits(4) + 1;
    const unsigned nCount = bits.GetBits(4) + 1;
    for (unsigned k = 0; k < nCount; ++k) {
      if (static_cast<int>(tree.size()) >= nSymbols) return false;
      tree.push_back({0, static_cast<uint8_t>(tree.size()), static_cast<uint8_t>(nLength)});
    }
  }
  if (bits.End() || static_cast<int>(tree.size()) != nSymbols) return false;
  std::stable_sort(tree.begin(), tree.end(), [](const SfEntry& a, const SfEntry& b) {
    return a.nLength != b.nLength ? a.nLength < b.nLength : a.nSymbol < b.nSymbol;
  });
  // Codes are dealt from the longest length up as left-aligned 16-bit values, each the last plus 1
  // << (16 - the last entry's length), then bit-reversed. Two symbols of length 1: symbol 1 gets
  // 0, symbol 0 gets 0x8000, reversed 1, so a first bit of 1 decodes symbol 0.
  uint32_t nCode = 0, nIncrement = 0, nLastLength = 0;
  for (int i = nSymbols - 1; i >= 0; --i) {
    nCode += nIncrement;
    if (tree[i].nLength != nLastLength) {
      nLastLength = tree[i].nLength;
      nIncrement = 1u << (16 - nLastLength);
    }
    uint16_t nReversed = 0;
    for (int b = 0; b < 16; ++b)
      if (nCode & (1u << b)) nReversed |= static_cast<uint16_t>(1u << (15 - b));
    tree[i].nCode = nReversed;
  }
  return true;
}

// The first bit read is the lowest; after each bit only the codes of that length are compared, the
// sorted tree letting nFrom skip shorter ones. -1 when 16 bits match nothing.
int DecodeSymbol(BitReader& bits, const std::vector<SfEntry>& tree) {
  uint32_t nValue = 0;
  size_t nFrom = 0;
  for (unsigned nLength = 1; nLength <= 16; ++nLength) {
    nValue |= bits.GetBits(1) << (nLength - 1);
    const uint32_t nMask = (1u << nLength) - 1;
    while (nFrom < tree.size() && tree[nFrom].nLength < nLength) ++nFrom;
    for (size_t i = nFrom; i < tree.size() && tree[i].nLength == nLength; ++i)
      if ((tree[i].nCode & nMask) == nValue) return tree[i].nSymbol;
  }
  return -1;
}

}  // namespace

LegacyResult Explode(CByteSource& source, CByteSink& sink, uint64_t nSize, bool bBigWindow, bool bLiteralTree) {
  BitReader bits(source);
  const int nLowBits = bBigWindow ? 7 : 6;
  const unsigned nMinMatch = bLiteralTree ? 3 : 2;
  std::vector<SfEntry> literals, lengths, distances;
  if (bLiteralTree && !ReadTree(bits, 256, literals)) return kLegacyDamaged;
  if (!ReadTree(bits, 64, lengths) || !ReadTree(bits, 64, distances)) return kLegacyDamaged;
  Window window(sink, nSize);
  while (!window.Done() && !bits.End()) {
    if (bits.GetBits(1)) {
      const int c = bLiteralTree ? DecodeSymbol(bits, literals) : static_cast<int>(bits.GetBits(8));
      if (c < 0) return kLegacyDamaged;
      if (bits.End()) break;
      window.Put(static_cast<unsigned char>(c));
    } else {
      // A 0 flag bit is a match: raw low distance bits, then the distance symbol, then the length,
      // where symbol 63 adds a byte. With 6 low bits and a literal tree, low 5, high 2 and length
      // 4 copy 4 + 3 = 7 bytes from (2 << 6 | 5) + 1 = 134.
      const unsigned nLow = bits.GetBits(nLowBits);
      const int nHigh = DecodeSymbol(bits, distances);
      int nLength = DecodeSymbol(bits, lengths);
      if (nHigh < 0 || nLength < 0) return kLegacyDamaged;
      if (nLength == 63) nLength += static_cast<int>(bits.GetBits(8));
      if (bits.End()) break;
      window.Copy(((static_cast<unsigned>(nHigh) << nLowBits) | nLow) + 1, static_cast<unsigned>(nLength) + nMinMatch);
    }
  }
  return window.Finish(bits.End());
}

}  // namespace zipfmt
