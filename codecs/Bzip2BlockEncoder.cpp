#include "Bzip2BlockEncoder.h"

#include <divsufsort.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Bzip2Block.h"

namespace {

const int kMaxGroups = 6;
const int kGroupSize = 50;
const int kMaxAlpha = 258;
const int kMaxCodeLength = 17;  // libbzip2's own limit; the format allows 20
#ifndef ITERS
#define ITERS 4
#endif
const int kIterations = ITERS;
const size_t kMaxBlock = 900000;
const size_t kMaxSelectors = (kMaxBlock + 1 + kGroupSize - 1) / kGroupSize;
// The block's signature, tables and selectors at most (the selectors up to six bits
// each, the tables up to 33 bits a symbol), with room to spare.
const size_t kHeadRoom = 24 * 1024;

// The costs of one symbol in each table, added eight at a time.
typedef uint16_t Costs __attribute__((vector_size(16)));

// The smallest n with p a power of a word of length n, for bytes whose least
// rotation they are (a power of a Lyndon word); 0 for other bytes.
size_t LyndonRoot(const unsigned char* p, size_t n) {
  if (n == 0) return 0;
  size_t k = 0, j = 1;
  while (j < n && p[k] <= p[j]) {
    k = p[k] < p[j] ? 0 : k + 1;
    ++j;
  }
  if (j < n) return 0;
  const size_t nRoot = j - k;
  return n % nRoot == 0 ? nRoot : 0;
}

// The least byte of the n bytes at p.
unsigned char LeastByte(const unsigned char* p, size_t n) {
  unsigned char nLeast = 255;
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    __m128i least = _mm_set1_epi8(static_cast<char>(-1));
    for (; i + 16 <= n; i += 16) least = _mm_min_epu8(least, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    alignas(16) unsigned char lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), least);
    for (unsigned char c : lanes) nLeast = std::min(nLeast, c);
  }
#endif
  for (; i < n; ++i) nLeast = std::min(nLeast, p[i]);
  return nLeast;
}

// Two candidates; where they first differ, the larger one and the places it spanned
// can start no least rotation. Two candidates equal all the way round mean bytes
// that repeat a shorter word. Only places that hold the least byte can start the
// least rotation, so the candidates go from one such place to the next (in text,
// one a line), found by memchr, not one place at a time.
size_t FindLeastRotation(const unsigned char* p, size_t n, bool* pbRepeats) {
  const unsigned char nLeast = LeastByte(p, n);
  auto next = [&](size_t from) {
    if (from >= n) return n;
    const void* pFound = std::memchr(p + from, nLeast, n - from);
    return pFound ? static_cast<size_t>(static_cast<const unsigned char*>(pFound) - p) : n;
  };
  size_t i = next(0), j = next(i + 1), k = 0;
  while (i < n && j < n && k < n) {
    size_t a = i + k, b = j + k;
    if (a >= n) a -= n;
    if (b >= n) b -= n;
    if (p[a] != p[b]) {
      // Most candidates part at once.
    } else if (a + 8 <= n && b + 8 <= n && k + 8 <= n) {
      // Eight bytes at a time where neither side wraps: text has many long matches.
      uint64_t x, y;
      std::memcpy(&x, p + a, 8);
      std::memcpy(&y, p + b, 8);
      if (x == y) {
        k += 8;
        continue;
      }
      const size_t nSame = static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;  // little-endian: the first byte low
      k += nSame;
      a += nSame;
      b += nSame;
    } else {
      ++k;
      continue;
    }
    if (p[a] > p[b])
      i = next(i + k + 1);
    else
      j = next(j + k + 1);
    if (i == j) j = next(j + 1);
    k = 0;
  }
  *pbRepeats = k >= n;
  return std::min(i, j);
}

// Huffman code lengths of at most nMaxLength bits for every symbol, unused ones
// counted as used once, as the format gives every symbol a code. Where the tree is
// too deep the counts are halved, as libbzip2 does, until it is not.
void MakeLengths(const uint32_t* pFreq, int nAlpha, int nMaxLength, unsigned char* pLength) {
  uint32_t weight[kMaxAlpha];
  for (int i = 0; i < nAlpha; ++i) weight[i] = std::max<uint32_t>(pFreq[i], 1);
  for (;;) {
    // Leaves in order of weight, then the inner nodes in the order they are made,
    // which is also the order of their weights: two queues make the tree.
    std::pair<uint32_t, int> leaves[kMaxAlpha];
    for (int i = 0; i < nAlpha; ++i) leaves[i] = {weight[i], i};
    std::sort(leaves, leaves + nAlpha);
    uint32_t inner[kMaxAlpha];
    int parent[2 * kMaxAlpha];  // leaves 0..nAlpha-1 by rank, then the inner nodes
    int nLeaf = 0, nInnerTaken = 0, nInner = 0;
    auto take = [&]() {
      if (nLeaf < nAlpha && (nInnerTaken == nInner || leaves[nLeaf].first <= inner[nInnerTaken])) {
        const uint32_t w = leaves[nLeaf].first;
        return std::make_pair(w, nLeaf++);
      }
      const uint32_t w = inner[nInnerTaken];
      return std::make_pair(w, nAlpha + nInnerTaken++);
    };
    while (nInner < nAlpha - 1) {
      const auto a = take(), b = take();
      parent[a.second] = parent[b.second] = nAlpha + nInner;
      inner[nInner++] = a.first + b.first;
    }
    int depth[2 * kMaxAlpha];
    const int nRoot = nAlpha + nInner - 1;
    depth[nRoot] = 0;
    for (int v = nRoot - 1; v >= 0; --v) depth[v] = depth[parent[v]] + 1;
    int nDeepest = 0;
    for (int i = 0; i < nAlpha; ++i) {
      pLength[leaves[i].second] = static_cast<unsigned char>(depth[i]);
      nDeepest = std::max(nDeepest, depth[i]);
    }
    if (nDeepest <= nMaxLength) return;
    for (int i = 0; i < nAlpha; ++i) weight[i] = 1 + weight[i] / 2;
  }
}

// The move-to-front list of the bytes in use (as their ranks among them): where a
// byte stands, and it moved to the front. The first sixteen are kept in a register,
// where most bytes of a sorted block are found and moved in a few steps with no
// store and load between one byte and the next; the rest follow in memory, padded
// with a value no byte has, so that they are searched sixteen at a time.
class CMoveToFront {
public:
  explicit CMoveToFront(int nInUse) {
    for (int i = 0; i < 256 + 16; ++i) m_order[i] = static_cast<unsigned char>(i < nInUse ? i : 255);
#if defined(__SSE2__)
    m_head = _mm_load_si128(reinterpret_cast<const __m128i*>(m_order));
#endif
  }
#if defined(__SSE2__)
  unsigned char Front() const { return static_cast<unsigned char>(_mm_cvtsi128_si32(m_head)); }

  int Move(unsigned char c) {
    const __m128i key = _mm_set1_epi8(static_cast<char>(c));
    const __m128i hit = _mm_cmpeq_epi8(m_head, key);
    const unsigned nHit = static_cast<unsigned>(_mm_movemask_epi8(hit));
    const __m128i shifted = _mm_or_si128(_mm_slli_si128(m_head, 1), _mm_cvtsi32_si128(c));
    if (nHit) {
      m_head = ShiftUpTo(m_head, shifted, hit);
      return __builtin_ctz(nHit);
    }
    // Further on, each sixteen shifted up by one in place, the last one of those
    // before coming in first, up to the byte: whole aligned stores, so that the next
    // search reads what they wrote without waiting for them to reach the cache.
    __m128i carry = _mm_srli_si128(m_head, 15);
    m_head = shifted;
    for (int j = 16;; j += 16) {
      __m128i* pAt = reinterpret_cast<__m128i*>(m_order + j);
      const __m128i v = _mm_load_si128(pAt);
      const __m128i found = _mm_cmpeq_epi8(v, key);
      const unsigned nFound = static_cast<unsigned>(_mm_movemask_epi8(found));
      const __m128i moved = _mm_or_si128(_mm_slli_si128(v, 1), carry);
      if (nFound) {
        _mm_store_si128(pAt, ShiftUpTo(v, moved, found));
        return j + __builtin_ctz(nFound);
      }
      _mm_store_si128(pAt, moved);
      carry = _mm_srli_si128(v, 15);
    }
  }

private:
  // The places past the one hit keep what they hold; those up to it take what moved
  // up. Found by spreading the hit upwards, so that the next byte need not wait for
  // the place to be counted.
  static __m128i ShiftUpTo(__m128i held, __m128i moved, __m128i hit) {
    __m128i past = _mm_slli_si128(hit, 1);
    past = _mm_or_si128(past, _mm_slli_si128(past, 1));
    past = _mm_or_si128(past, _mm_slli_si128(past, 2));
    past = _mm_or_si128(past, _mm_slli_si128(past, 4));
    past = _mm_or_si128(past, _mm_slli_si128(past, 8));
    return _mm_or_si128(_mm_and_si128(past, held), _mm_andnot_si128(past, moved));
  }

  __m128i m_head;
#else
  unsigned char Front() const { return m_order[0]; }

  int Move(unsigned char c) {
    unsigned char prev = m_order[0];
    m_order[0] = c;
    int j = 1;
    while (m_order[j] != c) std::swap(prev, m_order[j++]);
    m_order[j] = prev;
    return j;
  }

private:
#endif
  alignas(16) unsigned char m_order[256 + 16];
};

// Bits from the top bit of the first byte down, into a buffer the caller keeps big
// enough (checked per group of symbols, not per bit).
class CBitWriter {
public:
  explicit CBitWriter(unsigned char* p) : m_pStart(p), m_p(p) {}

  void Put(uint32_t nValue, int nBits) {  // nBits 1-32
    m_nAcc = m_nAcc << nBits | nValue;
    m_nCount += nBits;
    if (m_nCount >= 32) {
      m_nCount -= 32;
      const uint32_t v = static_cast<uint32_t>(m_nAcc >> m_nCount);
      m_p[0] = static_cast<unsigned char>(v >> 24);
      m_p[1] = static_cast<unsigned char>(v >> 16);
      m_p[2] = static_cast<unsigned char>(v >> 8);
      m_p[3] = static_cast<unsigned char>(v);
      m_p += 4;
    }
  }
  size_t Written() const { return static_cast<size_t>(m_p - m_pStart); }
  uint64_t Finish() {
    const uint64_t nBits = uint64_t(Written()) * 8 + m_nCount;
    int n = m_nCount;
    while (n > 0) {
      n -= 8;
      *m_p++ = static_cast<unsigned char>(n >= 0 ? m_nAcc >> n : m_nAcc << -n);
    }
    return nBits;
  }

private:
  unsigned char* m_pStart;
  unsigned char* m_p;
  uint64_t m_nAcc = 0;
  int m_nCount = 0;
};

}  // namespace

namespace bzip2fmt {

size_t LeastRotation(const unsigned char* p, size_t n) {
  bool bRepeats = false;
  return FindLeastRotation(p, n, &bRepeats);
}

bool IsLyndonWord(const unsigned char* p, size_t n) { return n > 0 && LyndonRoot(p, n) == n; }

bool SortRotations(unsigned char* p, size_t n, int32_t* pSuffixes, unsigned char* pLast, uint32_t* pnOrigin,
                   bool* pInUse) {
  if (n == 0 || n > kMaxBlock) return false;
  bool bRepeats = false;
  const size_t nTurn = FindLeastRotation(p, n, &bRepeats);
  // Turned in three copies, the head kept where the sorted block goes later.
  std::memcpy(pLast, p, nTurn);
  std::memmove(p, p + nTurn, n - nTurn);
  std::memcpy(p + (n - nTurn), pLast, nTurn);
  unsigned char* pTurned = p;
  // A block that repeats a shorter word w k times has its rotations k times each:
  // the rotations of w, each k times in a row.
  const size_t nRoot = bRepeats ? LyndonRoot(pTurned, n) : n;
  if (nRoot == 0 || divsufsort(pTurned, pSuffixes, static_cast<saidx_t>(nRoot)) != 0) return false;
  const size_t nRepeat = n / nRoot;
  const int32_t nStart = static_cast<int32_t>(((n - nTurn) % n) % nRoot);
  const unsigned char* t = pTurned;
  if (nRepeat == 1) {
    const unsigned char nEnd = t[n - 1];
    for (size_t i = 0; i < n; ++i) {
      const int32_t s = pSuffixes[i];
      const unsigned char c = s ? t[s - 1] : nEnd;
      pLast[i] = c;
      pInUse[c] = true;
      if (s == nStart) *pnOrigin = static_cast<uint32_t>(i);
    }
  } else {
    for (size_t i = 0; i < nRoot; ++i) {
      const int32_t s = pSuffixes[i];
      const unsigned char c = s ? t[s - 1] : t[nRoot - 1];
      std::memset(pLast + i * nRepeat, c, nRepeat);
      pInUse[c] = true;
      if (s == nStart) *pnOrigin = static_cast<uint32_t>(i * nRepeat);
    }
  }
  return true;
}

}  // namespace bzip2fmt

struct CBzip2BlockEncoder::Work {
  // The suffix array, then the block's symbols in its place.
  std::unique_ptr<int32_t[]> suffixes;
  // The sorted block, then the block's bits in its place: room for the bits of all
  // but the rarest blocks, which take the spill's.
  std::unique_ptr<unsigned char[]> last;
  size_t nCapacity = 0;
  std::unique_ptr<unsigned char[]> spill;
  const unsigned char* pBits = nullptr;
  uint64_t nBits = 0;
  unsigned char selectors[kMaxSelectors];
};

CBzip2BlockEncoder::CBzip2BlockEncoder() = default;
CBzip2BlockEncoder::~CBzip2BlockEncoder() = default;

namespace {

// Room for a block's bits: its signature, tables and selectors, and its symbols,
// nearly always under a byte each.
size_t BitsRoom(size_t n) { return n + n / 50 + kHeadRoom; }

}  // namespace

const unsigned char* CBzip2BlockEncoder::GetBits() const { return m_pWork ? m_pWork->pBits : nullptr; }
uint64_t CBzip2BlockEncoder::GetBitCount() const { return m_pWork ? m_pWork->nBits : 0; }

size_t CBzip2BlockEncoder::GetMemory() const {
  return m_pWork ? sizeof(Work) + m_pWork->nCapacity * sizeof(int32_t) + BitsRoom(m_pWork->nCapacity) : 0;
}

CBzip2BlockEncoder::Result CBzip2BlockEncoder::Encode(unsigned char* pRuns, size_t n, uint32_t nCrc) {
  if (n == 0 || n > kMaxBlock) return kFailed;
  if (!m_pWork) {
    m_pWork.reset(new (std::nothrow) Work);
    if (!m_pWork) return kNoMemory;
  }
  Work& w = *m_pWork;
  if (w.nCapacity < n) {
    w.suffixes.reset();
    w.last.reset();
    w.nCapacity = 0;
    w.suffixes.reset(new (std::nothrow) int32_t[n]);
    w.last.reset(new (std::nothrow) unsigned char[BitsRoom(n)]);
    if (!w.suffixes || !w.last) return kNoMemory;
    w.nCapacity = n;
  }
  w.spill.reset();
  w.pBits = nullptr;
  w.nBits = 0;
  uint32_t nOrigin = 0;
  bool inUse[256] = {};
  if (!bzip2fmt::SortRotations(pRuns, n, w.suffixes.get(), w.last.get(), &nOrigin, inUse)) return kFailed;

  // Move to front over the bytes in use, runs of the front byte as RUNA/RUNB
  // digits (bijective base two, lowest first), then the end of block.
  const unsigned char* last = w.last.get();
  unsigned char toSeq[256];
  int nInUse = 0;
  for (int c = 0; c < 256; ++c)
    if (inUse[c]) toSeq[c] = static_cast<unsigned char>(nInUse++);
  const int nEob = nInUse + 1;
  const int nAlpha = nInUse + 2;
  uint16_t* sym = reinterpret_cast<uint16_t*>(w.suffixes.get());
  uint32_t freq[kMaxAlpha] = {};
  size_t nSym = 0;
  auto put = [&](uint16_t v) {
    sym[nSym++] = v;
    ++freq[v];
  };
  CMoveToFront order(nInUse);
  uint32_t nZeros = 0;
  auto putZeros = [&]() {
    uint32_t z = nZeros - 1;
    for (;;) {
      put(static_cast<uint16_t>(z & 1));
      if (z < 2) break;
      z = (z - 2) / 2;
    }
    nZeros = 0;
  };
  // The byte at the front is the one before: the bytes like the one before are the
  // zeros, found 64 at a time, and only the others are looked for in the list.
  {
    const unsigned char c = toSeq[last[0]];
    if (order.Front() == c)
      nZeros = 1;
    else
      put(static_cast<uint16_t>(order.Move(c) + 1));
  }
  for (size_t i = 1, nBase = 1; nBase < n; nBase += 64) {
    const size_t nCount = std::min<size_t>(64, n - nBase);
    uint64_t nOther = 0;
#if defined(__SSE2__)
    if (nCount == 64) {
      for (int k = 0; k < 4; ++k) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + nBase + 16 * k));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + nBase + 16 * k - 1));
        nOther |= uint64_t(static_cast<uint16_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)))) << (16 * k);
      }
    } else
#endif
    {
      for (size_t k = 0; k < nCount; ++k) nOther |= uint64_t(last[nBase + k] != last[nBase + k - 1]) << k;
    }
    while (nOther) {
      const size_t nAt = nBase + static_cast<size_t>(__builtin_ctzll(nOther));
      nOther &= nOther - 1;
      nZeros += static_cast<uint32_t>(nAt - i);
      if (nZeros) putZeros();
      put(static_cast<uint16_t>(order.Move(toSeq[last[nAt]]) + 1));
      i = nAt + 1;
    }
    nZeros += static_cast<uint32_t>(nBase + nCount - i);
    i = nBase + nCount;
  }
  if (nZeros) putZeros();
  put(static_cast<uint16_t>(nEob));

  // The tables: first each takes a slice of the symbols by frequency, then a few
  // rounds of giving each group of fifty symbols to the table that codes it in
  // fewest bits and making each table again from the groups it got.
  const int nGroups = nSym < 200 ? 2 : nSym < 600 ? 3 : nSym < 1200 ? 4 : nSym < 2400 ? 5 : 6;
  unsigned char length[kMaxGroups][kMaxAlpha];
  {
    int nLeft = nGroups, nFrom = 0;
    uint32_t nRemaining = static_cast<uint32_t>(nSym);
    while (nLeft > 0) {
      const uint32_t nTarget = nRemaining / nLeft;
      int nTo = nFrom - 1;
      uint32_t nGot = 0;
      while (nGot < nTarget && nTo < nAlpha - 1) nGot += freq[++nTo];
      if (nTo > nFrom && nLeft != nGroups && nLeft != 1 && (nGroups - nLeft) % 2 == 1) nGot -= freq[nTo--];
      for (int v = 0; v < nAlpha; ++v) length[nLeft - 1][v] = v >= nFrom && v <= nTo ? 0 : 15;
      --nLeft;
      nFrom = nTo + 1;
      nRemaining -= nGot;
    }
  }
  Costs costs[kMaxAlpha];
  size_t nSelectors = 0;
  for (int nIter = 0; nIter < kIterations; ++nIter) {
    for (int v = 0; v < nAlpha; ++v) {
      Costs c = {};
      for (int t = 0; t < nGroups; ++t) c[t] = length[t][v];
      costs[v] = c;
    }
    uint32_t groupFreq[kMaxGroups][kMaxAlpha] = {};
    nSelectors = 0;
    for (size_t nStart = 0; nStart < nSym; nStart += kGroupSize) {
      const size_t nEnd = std::min(nStart + kGroupSize, nSym);
      Costs sum = {};
      for (size_t i = nStart; i < nEnd; ++i) sum += costs[sym[i]];
      int nBest = 0;
      for (int t = 1; t < nGroups; ++t)
        if (sum[t] < sum[nBest]) nBest = t;
      w.selectors[nSelectors++] = static_cast<unsigned char>(nBest);
      uint32_t* f = groupFreq[nBest];
      for (size_t i = nStart; i < nEnd; ++i) ++f[sym[i]];
    }
    for (int t = 0; t < nGroups; ++t) MakeLengths(groupFreq[t], nAlpha, kMaxCodeLength, length[t]);
  }

  // Canonical codes: by length, then by symbol.
  uint32_t code[kMaxGroups][kMaxAlpha];
  for (int t = 0; t < nGroups; ++t) {
    uint32_t nNext = 0;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
      for (int v = 0; v < nAlpha; ++v)
        if (length[t][v] == l) code[t][v] = nNext++;
      nNext <<= 1;
    }
  }

  // The sorted block is read; its room takes the bits.
  auto emit = [&](unsigned char* pOut, size_t nRoom) {
    CBitWriter out(pOut);
    out.Put(static_cast<uint32_t>(bzip2fmt::kBlockMagic >> 24), 24);
    out.Put(static_cast<uint32_t>(bzip2fmt::kBlockMagic & 0xFFFFFF), 24);
    out.Put(nCrc, 32);
    out.Put(0, 1);  // not randomised
    out.Put(nOrigin, 24);
    uint32_t nRanges = 0;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (inUse[r * 16 + c]) {
          nRanges |= 0x8000u >> r;
          break;
        }
    out.Put(nRanges, 16);
    for (int r = 0; r < 16; ++r) {
      if (!(nRanges & (0x8000u >> r))) continue;
      uint32_t nBits = 0;
      for (int c = 0; c < 16; ++c)
        if (inUse[r * 16 + c]) nBits |= 0x8000u >> c;
      out.Put(nBits, 16);
    }
    out.Put(static_cast<uint32_t>(nGroups), 3);
    out.Put(static_cast<uint32_t>(nSelectors), 15);
    unsigned char recent[kMaxGroups] = {0, 1, 2, 3, 4, 5};
    for (size_t i = 0; i < nSelectors; ++i) {
      const unsigned char s = w.selectors[i];
      int j = 0;
      unsigned char prev = recent[0];
      recent[0] = s;
      while (prev != s) std::swap(prev, recent[++j]);
      out.Put((2u << j) - 2, j + 1);  // j ones and a zero
    }
    for (int t = 0; t < nGroups; ++t) {
      int nCurrent = length[t][0];
      out.Put(static_cast<uint32_t>(nCurrent), 5);
      for (int v = 0; v < nAlpha; ++v) {
        for (; nCurrent < length[t][v]; ++nCurrent) out.Put(2, 2);
        for (; nCurrent > length[t][v]; --nCurrent) out.Put(3, 2);
        out.Put(0, 1);
      }
    }
    const size_t nGroupRoom = kGroupSize * kMaxCodeLength / 8 + 8;
    for (size_t nSel = 0, nStart = 0; nStart < nSym; ++nSel, nStart += kGroupSize) {
      if (out.Written() + nGroupRoom > nRoom) return false;
      const size_t nEnd = std::min(nStart + kGroupSize, nSym);
      const int t = w.selectors[nSel];
      const uint32_t* c = code[t];
      const unsigned char* l = length[t];
      for (size_t i = nStart; i < nEnd; ++i) out.Put(c[sym[i]], l[sym[i]]);
    }
    w.pBits = pOut;
    w.nBits = out.Finish();
    return true;
  };
  if (!emit(w.last.get(), BitsRoom(n))) {
    // No symbol's code is longer than kMaxCodeLength bits.
    const size_t nWorst = (nSym * kMaxCodeLength + 7) / 8 + kHeadRoom;
    w.spill.reset(new (std::nothrow) unsigned char[nWorst]);
    if (!w.spill) return kNoMemory;
    emit(w.spill.get(), nWorst);
  }
  return kEncoded;
}
