#include "Bzip2Block.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

const int kGroupSize = 50;       // symbols coded by one table before the next selector
const int kMaxCodeLength = 20;
const int kMaxAlphabet = 258;    // 256 bytes, RUNA, RUNB and the end of the block, less one
const int kMaxSelectors = 18002; // enough for a level-9 block; the rest are read and ignored
const int kFastBits = 10;        // codes up to this long are found by one lookup
const int kParts = 8;            // places the sort is undone from at once
const uint32_t kPieceSize = 4096;  // the parts' bytes are kept in pieces of this size

size_t PoolSize(uint32_t nMaxSize) { return (size_t(nMaxSize) / kPieceSize + kParts + 1) * kPieceSize; }

// The sequence that a randomised block's bytes were flipped by, as early versions of
// bzip2 wrote them: the count of bytes to the next flipped one, in turn.
const int16_t kRandomGaps[512] = {
    619, 720, 127, 481, 931, 816, 813, 233, 566, 247, 985, 724, 205, 454, 863, 491,
    741, 242, 949, 214, 733, 859, 335, 708, 621, 574, 73, 654, 730, 472, 419, 436,
    278, 496, 867, 210, 399, 680, 480, 51, 878, 465, 811, 169, 869, 675, 611, 697,
    867, 561, 862, 687, 507, 283, 482, 129, 807, 591, 733, 623, 150, 238, 59, 379,
    684, 877, 625, 169, 643, 105, 170, 607, 520, 932, 727, 476, 693, 425, 174, 647,
    73, 122, 335, 530, 442, 853, 695, 249, 445, 515, 909, 545, 703, 919, 874, 474,
    882, 500, 594, 612, 641, 801, 220, 162, 819, 984, 589, 513, 495, 799, 161, 604,
    958, 533, 221, 400, 386, 867, 600, 782, 382, 596, 414, 171, 516, 375, 682, 485,
    911, 276, 98, 553, 163, 354, 666, 933, 424, 341, 533, 870, 227, 730, 475, 186,
    263, 647, 537, 686, 600, 224, 469, 68, 770, 919, 190, 373, 294, 822, 808, 206,
    184, 943, 795, 384, 383, 461, 404, 758, 839, 887, 715, 67, 618, 276, 204, 918,
    873, 777, 604, 560, 951, 160, 578, 722, 79, 804, 96, 409, 713, 940, 652, 934,
    970, 447, 318, 353, 859, 672, 112, 785, 645, 863, 803, 350, 139, 93, 354, 99,
    820, 908, 609, 772, 154, 274, 580, 184, 79, 626, 630, 742, 653, 282, 762, 623,
    680, 81, 927, 626, 789, 125, 411, 521, 938, 300, 821, 78, 343, 175, 128, 250,
    170, 774, 972, 275, 999, 639, 495, 78, 352, 126, 857, 956, 358, 619, 580, 124,
    737, 594, 701, 612, 669, 112, 134, 694, 363, 992, 809, 743, 168, 974, 944, 375,
    748, 52, 600, 747, 642, 182, 862, 81, 344, 805, 988, 739, 511, 655, 814, 334,
    249, 515, 897, 955, 664, 981, 649, 113, 974, 459, 893, 228, 433, 837, 553, 268,
    926, 240, 102, 654, 459, 51, 686, 754, 806, 760, 493, 403, 415, 394, 687, 700,
    946, 670, 656, 610, 738, 392, 760, 799, 887, 653, 978, 321, 576, 617, 626, 502,
    894, 679, 243, 440, 680, 879, 194, 572, 640, 724, 926, 56, 204, 700, 707, 151,
    457, 449, 797, 195, 791, 558, 945, 679, 297, 59, 87, 824, 713, 663, 412, 693,
    342, 606, 134, 108, 571, 364, 631, 212, 174, 643, 304, 329, 343, 97, 430, 751,
    497, 314, 983, 374, 822, 928, 140, 206, 73, 263, 980, 736, 876, 478, 430, 305,
    170, 514, 364, 692, 829, 82, 855, 953, 676, 246, 369, 970, 294, 750, 807, 827,
    150, 790, 288, 923, 804, 378, 215, 828, 592, 281, 565, 555, 710, 82, 896, 831,
    547, 261, 524, 462, 293, 465, 502, 56, 661, 821, 976, 991, 658, 869, 905, 758,
    745, 193, 768, 550, 608, 933, 378, 286, 215, 979, 792, 961, 61, 688, 793, 644,
    986, 403, 106, 366, 905, 644, 372, 567, 466, 434, 645, 210, 389, 550, 919, 135,
    780, 773, 635, 389, 707, 100, 626, 958, 165, 504, 920, 176, 193, 713, 857, 265,
    203, 50, 668, 108, 645, 990, 626, 197, 510, 357, 358, 850, 858, 364, 936, 638,
};

struct CrcTables {
  uint32_t t[8][256];
  CrcTables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
      for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  }
};
const CrcTables kCrc;

inline uint32_t LoadBig32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint64_t LoadBig64(const unsigned char* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The bits of a byte range, top bit first. Past the end it gives zeros and counts
// them, so that a decoder runs on and is told afterwards that it ran out.
class BitReader {
public:
  BitReader(const unsigned char* p, size_t n, uint64_t nBit) : m_pStart(p), m_p(p + nBit / 8), m_pEnd(p + n) {
    if (m_p > m_pEnd) m_p = m_pEnd;
    Refill();
    Skip(static_cast<int>(nBit % 8));
  }
  // At least 56 bits ready.
  void Refill() {
    if (m_pEnd - m_p >= 8) {
      m_nAcc |= LoadBig64(m_p) >> m_nBits;
      m_p += (63 - m_nBits) >> 3;
      m_nBits |= 56;
      return;
    }
    while (m_nBits <= 56) {
      uint64_t b = 0;
      if (m_p < m_pEnd)
        b = *m_p++;
      else
        m_nPast += 8;
      m_nAcc |= b << (56 - m_nBits);
      m_nBits += 8;
    }
  }
  // n from 1 to 32, after a Refill that left enough.
  uint32_t Peek(int n) const { return static_cast<uint32_t>(m_nAcc >> (64 - n)); }
  void Skip(int n) {
    m_nAcc <<= n;
    m_nBits -= n;
  }
  uint32_t Get(int n) {
    if (m_nBits < n) Refill();
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  uint64_t Get48() {
    const uint64_t nHigh = Get(24);
    return nHigh << 24 | Get(24);
  }
  // Bits read so far, from the start of the range, counting those past its end.
  uint64_t Position() const { return uint64_t(m_p - m_pStart) * 8 + m_nPast - m_nBits; }
  bool Overrun() const { return Position() > uint64_t(m_pEnd - m_pStart) * 8; }

private:
  const unsigned char* m_pStart;
  const unsigned char* m_p;
  const unsigned char* m_pEnd;
  uint64_t m_nAcc = 0;
  int m_nBits = 0;
  uint64_t m_nPast = 0;
};

}  // namespace

namespace bzip2fmt {

uint64_t MaxBlockBits(int nLevel) { return uint64_t(nLevel) * 100000 * kMaxCodeLength + 1000000; }

uint32_t CrcUpdate(uint32_t nCrc, const unsigned char* p, size_t n) {
  const auto& t = kCrc.t;
  while (n >= 8) {
    const uint32_t a = nCrc ^ LoadBig32(p), b = LoadBig32(p + 4);
    nCrc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b >> 24] ^
           t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
    p += 8;
    n -= 8;
  }
  while (n--) nCrc = (nCrc << 8) ^ t[0][(nCrc >> 24) ^ *p++];
  return nCrc;
}

}  // namespace bzip2fmt

// One code table made ready for decoding. Codes are canonical: by length, then by
// symbol. A code of length L is taken when its value is at most limit[L]; any set of
// lengths is decoded so, complete or not, as the format's own decoder does.
struct Code {
  uint16_t fast[1 << kFastBits];  // symbol << 5 | length, 0 for longer codes
  int64_t limit[kMaxCodeLength + 1];
  int64_t offset[kMaxCodeLength + 1];  // from a code's value to its place in order
  uint16_t order[kMaxAlphabet];

  void Build(const uint8_t* lengths, int nSymbols) {
    int count[kMaxCodeLength + 2] = {};
    for (int i = 0; i < nSymbols; ++i) ++count[lengths[i]];
    int at[kMaxCodeLength + 2];
    int nSum = 0;
    for (int l = 1; l <= kMaxCodeLength; ++l) {
      at[l] = nSum;
      nSum += count[l];
    }
    for (int i = 0; i < nSymbols; ++i) order[at[lengths[i]]++] = static_cast<uint16_t>(i);
    int64_t nCode = 0;
    nSum = 0;
    memset(fast, 0, sizeof fast);
    for (int l = 1; l <= kMaxCodeLength; ++l) {
      limit[l] = nCode + count[l] - 1;
      offset[l] = nSum - nCode;
      if (l <= kFastBits) {
        // Only codes that fit in l bits can be read; shorter ones were filled first
        // and are checked first, so a longer code never covers them.
        for (int j = 0; j < count[l] && nCode + j < (int64_t(1) << l); ++j) {
          const int nFirst = static_cast<int>((nCode + j) << (kFastBits - l));
          const int nSpan = 1 << (kFastBits - l);
          const uint16_t v = static_cast<uint16_t>(order[nSum + j] << 5 | l);
          for (int k = 0; k < nSpan; ++k)
            if (!fast[nFirst + k]) fast[nFirst + k] = v;
        }
      }
      nSum += count[l];
      nCode = (nCode + count[l]) << 1;
    }
  }

  // The symbol at the reader, or -1 for no code of 20 bits or fewer.
  int Decode(BitReader& in) const {
    const uint32_t v = fast[in.Peek(kFastBits)];
    if (v) {
      in.Skip(v & 31);
      return static_cast<int>(v >> 5);
    }
    const uint32_t nBits = in.Peek(kMaxCodeLength);
    for (int l = kFastBits + 1; l <= kMaxCodeLength; ++l) {
      const int64_t z = nBits >> (kMaxCodeLength - l);
      if (z <= limit[l]) {
        in.Skip(l);
        return order[z + offset[l]];
      }
    }
    // Taken as read, so that a reader cut inside them counts as short of bits.
    in.Skip(kMaxCodeLength);
    return -1;
  }
};

struct CBzip2Block::Tables {
  Code code[6];
  uint8_t selectors[kMaxSelectors];
};

CBzip2Block::CBzip2Block() : m_tables(new Tables) {}
CBzip2Block::~CBzip2Block() = default;

void CBzip2Block::Release() {
  m_tt.reset();
  m_pool.reset();
  m_nCapacity = 0;
  m_nPoolSize = 0;
  m_nSize = 0;
  m_nLeft = 0;
  m_nRepeat = 0;
}

size_t CBzip2Block::ScratchFor(int nLevel) { return PoolSize(uint32_t(nLevel) * 100000); }

CBzip2Block::Result CBzip2Block::Decode(const unsigned char* p, size_t nBytes, uint64_t nBit, int nLevel,
                                        const Scratch* pScratch) {
  m_pScratch = pScratch;
  m_nSize = 0;
  m_nLeft = 0;
  m_nRepeat = 0;
  const Result nResult = DecodeSymbols(p, nBytes, nBit, nLevel);
  if (nResult != kDecoded) {
    m_pScratch = nullptr;
    m_nSize = 0;
    return nResult;
  }
  // Undoing the sort: each byte's entry learns where the byte after it in the text is.
  uint32_t nAt[256];
  uint32_t* tt = m_tt.get();
  uint32_t nSum = 0;
  for (int b = 0; b < 256; ++b) {
    nAt[b] = nSum;
    nSum += m_nCount[b];
  }
  for (uint32_t i = 0; i < m_nSize; ++i) tt[nAt[tt[i] & 0xFF]++] |= i << 8;
  Unsort();
  m_pScratch = nullptr;
  Rewind();
  return kDecoded;
}

CBzip2Block::Result CBzip2Block::DecodeSymbols(const unsigned char* p, size_t nBytes, uint64_t nBit, int nLevel) {
  using bzip2fmt::kBlockMagic;
  if (nLevel < 1 || nLevel > 9) return kDamaged;
  const uint32_t nMaxSize = uint32_t(nLevel) * 100000;
  const uint64_t nLimitBit = nBit + bzip2fmt::MaxBlockBits(nLevel);
  // Bits past the limit count as missing, so that a block runs to it at most.
  BitReader in(p, std::min<uint64_t>(nBytes, (nLimitBit + 7) / 8), nBit);
  auto tooFar = [&] { return in.Overrun() || in.Position() > nLimitBit; };
  // Whatever was wrong may come of the zeros read past the bits given.
  auto fail = [&] { return tooFar() ? kShort : kDamaged; };

  if (in.Get48() != kBlockMagic) return fail();
  m_nStoredCrc = in.Get(32);
  m_bRandomised = in.Get(1) != 0;
  m_nOrigin = in.Get(24);

  // The bytes in use, sixteen at a time.
  uint8_t byteOf[256];
  int nInUse = 0;
  const uint32_t nRanges = in.Get(16);
  for (int r = 0; r < 16; ++r) {
    if (!(nRanges & (0x8000u >> r))) continue;
    const uint32_t nMap = in.Get(16);
    for (int k = 0; k < 16; ++k)
      if (nMap & (0x8000u >> k)) byteOf[nInUse++] = static_cast<uint8_t>(r * 16 + k);
  }
  if (tooFar()) return kShort;
  if (nInUse == 0) return fail();
  const int nAlphabet = nInUse + 2;

  const int nGroups = static_cast<int>(in.Get(3));
  if (nGroups < 2 || nGroups > 6) return fail();
  const int nSelectorsCoded = static_cast<int>(in.Get(15));
  if (nSelectorsCoded < 1) return fail();
  const int nSelectors = std::min(nSelectorsCoded, kMaxSelectors);
  {
    uint8_t order[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < nSelectorsCoded; ++i) {
      int j = 0;
      in.Refill();
      while (in.Get(1)) {
        if (++j >= nGroups) return fail();
      }
      if (i < kMaxSelectors) {
        const uint8_t g = order[j];
        memmove(order + 1, order, j);
        order[0] = g;
        m_tables->selectors[i] = g;
      }
      if ((i & 1023) == 0 && tooFar()) return kShort;
    }
  }
  if (tooFar()) return kShort;

  for (int t = 0; t < nGroups; ++t) {
    uint8_t lengths[kMaxAlphabet];
    int nLength = static_cast<int>(in.Get(5));
    for (int i = 0; i < nAlphabet; ++i) {
      for (;;) {
        if (nLength < 1 || nLength > kMaxCodeLength) return fail();
        if (!in.Get(1)) break;
        nLength += in.Get(1) ? -1 : 1;
        if (tooFar()) return kShort;
      }
      lengths[i] = static_cast<uint8_t>(nLength);
    }
    m_tables->code[t].Build(lengths, nAlphabet);
  }
  if (tooFar()) return kShort;

  uint32_t* tt = m_tt.get();
  uint8_t mtf[256] = {};
  for (int i = 0; i < nInUse; ++i) mtf[i] = byteOf[i];
  memset(m_nCount, 0, sizeof m_nCount);
  const int nEnd = nInUse + 1;
  uint32_t nSize = 0;
  uint32_t nRun = 0, nRunBit = 1;
  int nGroup = -1, nGroupLeft = 0;
  const Code* code = nullptr;
  for (;;) {
    if (nGroupLeft == 0) {
      if (++nGroup >= nSelectors) return fail();
      if (tooFar()) return kShort;
      code = &m_tables->code[m_tables->selectors[nGroup]];
      nGroupLeft = kGroupSize;
    }
    --nGroupLeft;
    in.Refill();
    const int nSymbol = code->Decode(in);
    if (nSymbol < 0) return fail();
    if (nSymbol <= 1) {
      // Run lengths in bijective base two, lowest digit first: RUNA 1, RUNB 2.
      if (nRunBit >= (1u << 21)) return fail();
      nRun += nRunBit << nSymbol;
      nRunBit <<= 1;
      continue;
    }
    if (nRunBit > 1) {
      if (nRun > nMaxSize - nSize) return fail();
      if (nSize + nRun > m_nCapacity) tt = Grow(nSize + nRun, nSize, nMaxSize);
      std::fill(tt + nSize, tt + nSize + nRun, mtf[0]);
      m_nCount[mtf[0]] += nRun;
      nSize += nRun;
      nRun = 0;
      nRunBit = 1;
    }
    if (nSymbol == nEnd) break;
    if (nSize >= nMaxSize) return fail();
    if (nSize == m_nCapacity) tt = Grow(nSize + 1, nSize, nMaxSize);
    const int nIndex = nSymbol - 1;
    const uint8_t b = mtf[nIndex];
    if (nIndex < 8) {
      // Most moves are short: the first eight places as one word.
      uint64_t w;
      memcpy(&w, mtf, 8);
      const uint64_t nKeep = nIndex == 7 ? 0 : ~uint64_t(0) << (8 * (nIndex + 1));
      w = (w & nKeep) | ((w << 8) & ~nKeep) | b;
      memcpy(mtf, &w, 8);
    } else {
      memmove(mtf + 1, mtf, nIndex);
      mtf[0] = b;
    }
    ++m_nCount[b];
    tt[nSize++] = b;
  }
  if (tooFar()) return kShort;
  m_nEndBit = in.Position();
  if (m_nOrigin >= nSize) return fail();
  m_nSize = nSize;
  return kDecoded;
}

// A small block takes a small table; past that, the table is made as big as the level
// lets a block be at once, as a decoder is used for block after block and every table
// it outgrew would stay in the allocator's pools.
uint32_t* CBzip2Block::Grow(uint32_t nNeed, uint32_t nKept, uint32_t nMaxSize) {
  const uint32_t nCapacity = std::max(nNeed, m_nCapacity == 0 ? std::min(nMaxSize, uint32_t(1) << 16) : nMaxSize);
  std::unique_ptr<uint32_t[]> tt(new uint32_t[nCapacity]);
  if (nKept) memcpy(tt.get(), m_tt.get(), nKept * sizeof(uint32_t));
  m_tt = std::move(tt);
  m_nCapacity = nCapacity;
  return m_tt.get();
}

void CBzip2Block::Rewind() {
  m_nPos = 0;
  m_nLeft = m_nSize;
  m_nLast = 256;
  m_nSame = 0;
  m_nRepeat = 0;
  m_nRandToGo = 0;
  m_nRandAt = 0;
  m_nCrc = 0xFFFFFFFFu;
}

// Following the entries from one to the next is a chain of loads, each waiting for the
// one before, and the table is too big for the caches: so the walk is begun at several
// places at once, each part ending where the next one began, and the parts are put
// together afterwards. The places are marked in the table's spare top bits, with the
// number of the part that begins there.
namespace {

const uint32_t kMark = 0x80000000u;
const uint32_t kIndexMask = 0x0FFFFF00u;

struct Part {
  uint32_t nPos;        // the entry to load next
  unsigned char* pOut;  // in the current piece
  unsigned char* pPieceEnd;
  std::vector<uint32_t> pieces;
  uint32_t nLength = 0;
  int nNext = -1;  // the part whose beginning this one ran into
};

}  // namespace

bool CBzip2Block::WalkInParts(uint32_t nFirst) {
  uint32_t* const tt = m_tt.get();
  const uint32_t n = m_nSize;
  uint32_t starts[kParts];
  starts[0] = nFirst;
  for (int i = 1; i < kParts; ++i) {
    uint32_t q = static_cast<uint32_t>(uint64_t(n) * i / kParts);
    while (std::find(starts, starts + i, q) != starts + i) q = (q + 1) % n;
    starts[i] = q;
  }
  Part parts[kParts];
  uint32_t nPieces = 0;
  auto newPiece = [&](Part& part) {
    part.pieces.push_back(nPieces);
    part.pOut = PoolPiece(nPieces);
    part.pPieceEnd = part.pOut + kPieceSize;
    ++nPieces;
  };
  for (int i = 0; i < kParts; ++i) tt[starts[i]] |= kMark | uint32_t(i) << 28;
  int active[kParts];
  int nActive = kParts;
  for (int i = 0; i < kParts; ++i) {
    const uint32_t v = tt[starts[i]];
    newPiece(parts[i]);
    *parts[i].pOut++ = static_cast<unsigned char>(v);
    parts[i].nPos = (v & kIndexMask) >> 8;
    active[i] = i;
  }
  // Each part writes a byte a step; every part stops at a mark, so all of them together
  // take n steps when the entries form one cycle, as they do in any sound block.
  const uint32_t nMostPieces = n / kPieceSize + kParts + 1;
  uint64_t nSteps = kParts;
  while (nActive > 0) {
    for (int a = 0; a < nActive; ++a) {
      Part& part = parts[active[a]];
      const uint32_t v = tt[part.nPos];
      if (v & kMark) {
        part.nNext = static_cast<int>((v >> 28) & 7);
        active[a--] = active[--nActive];
        continue;
      }
      *part.pOut++ = static_cast<unsigned char>(v);
      part.nPos = v >> 8;
      if (part.pOut == part.pPieceEnd) {
        if (nPieces >= nMostPieces) return false;
        newPiece(part);
      }
    }
    nSteps += nActive;
    if (nSteps > n + kParts) return false;
  }
  // The parts in the order of the text: from the first, each to the one it ran into,
  // back to the first after all of them.
  int order[kParts];
  int nAt = 0;
  uint64_t nTotal = 0;
  for (int i = 0; i < kParts; ++i) {
    order[i] = nAt;
    Part& part = parts[nAt];
    part.nLength = static_cast<uint32_t>((part.pieces.size() - 1) * kPieceSize +
                                         (part.pOut - PoolPiece(part.pieces.back())));
    nTotal += part.nLength;
    nAt = part.nNext;
    if (nAt < 0 || (nAt == 0) != (i == kParts - 1)) return false;
  }
  if (nTotal != n) return false;
  unsigned char* pBytes = reinterpret_cast<unsigned char*>(tt);
  for (int i = 0; i < kParts; ++i) {
    const Part& part = parts[order[i]];
    uint32_t nLeft = part.nLength;
    for (uint32_t nPiece : part.pieces) {
      const uint32_t nCopy = std::min(nLeft, kPieceSize);
      memcpy(pBytes, PoolPiece(nPiece), nCopy);
      pBytes += nCopy;
      nLeft -= nCopy;
    }
  }
  return true;
}

unsigned char* CBzip2Block::PoolPiece(uint32_t nPiece) const {
  if (!m_pScratch) return m_pool.get() + size_t(nPiece) * kPieceSize;
  const size_t nAt = size_t(nPiece) * kPieceSize;
  return m_pScratch->ppPieces[nAt / m_pScratch->nPieceSize] + nAt % m_pScratch->nPieceSize;
}

void CBzip2Block::Unsort() {
  uint32_t* const tt = m_tt.get();
  const uint32_t nFirst = tt[m_nOrigin] >> 8;
  const size_t nPoolSize = PoolSize(m_nSize);
  if (m_pScratch && (m_pScratch->nPieceSize % kPieceSize != 0 || m_pScratch->nPieces * m_pScratch->nPieceSize < nPoolSize))
    m_pScratch = nullptr;
  if (!m_pScratch && m_nPoolSize < PoolSize(m_nCapacity)) {
    m_pool.reset(new unsigned char[PoolSize(m_nCapacity)]);
    m_nPoolSize = PoolSize(m_nCapacity);
  }
  if (m_nSize >= 16 * kPieceSize && WalkInParts(nFirst)) return;
  // One walk from the start, as a block of few bytes or entries of more than one cycle
  // need: the latter give the bytes the format's own decoder gives, and fail their CRC.
  uint32_t nPos = nFirst;
  for (uint32_t nDone = 0; nDone < m_nSize; nDone += kPieceSize) {
    unsigned char* const pPiece = PoolPiece(nDone / kPieceSize);
    const uint32_t nCount = std::min(kPieceSize, m_nSize - nDone);
    for (uint32_t i = 0; i < nCount; ++i) {
      const uint32_t v = tt[nPos] & ~(kMark | 0x70000000u);
      pPiece[i] = static_cast<unsigned char>(v);
      nPos = v >> 8;
    }
  }
  unsigned char* const pBytes = reinterpret_cast<unsigned char*>(tt);
  for (uint32_t nDone = 0; nDone < m_nSize; nDone += kPieceSize)
    memcpy(pBytes + nDone, PoolPiece(nDone / kPieceSize), std::min(kPieceSize, m_nSize - nDone));
}

size_t CBzip2Block::Emit(unsigned char* pOut, size_t nLength) {
  unsigned char* const pStart = pOut;
  unsigned char* const pEnd = pOut + nLength;
  const unsigned char* const pBytes = reinterpret_cast<const unsigned char*>(m_tt.get());
  uint32_t nPos = m_nPos;
  const uint32_t nSize = m_nSize;
  unsigned nLast = m_nLast, nSame = m_nSame;
  // The first stage wrote four equal bytes and then how many more of them follow.
  for (;;) {
    if (m_nRepeat) {
      const size_t n = std::min<size_t>(m_nRepeat, pEnd - pOut);
      memset(pOut, static_cast<int>(nLast), n);
      pOut += n;
      m_nRepeat -= static_cast<unsigned>(n);
      if (m_nRepeat) break;
      nLast = 256;
    }
    if (pOut == pEnd || nPos == nSize) break;
    unsigned b = pBytes[nPos++];
    if (m_bRandomised) {
      if (m_nRandToGo == 0) {
        m_nRandToGo = kRandomGaps[m_nRandAt];
        m_nRandAt = (m_nRandAt + 1) & 511;
      }
      --m_nRandToGo;
      b ^= m_nRandToGo == 1 ? 1 : 0;
    }
    if (nSame == 4) {
      m_nRepeat = b;
      nSame = 0;
      continue;
    }
    *pOut++ = static_cast<unsigned char>(b);
    nSame = b == nLast ? nSame + 1 : 1;
    nLast = b;
  }
  m_nPos = nPos;
  m_nLeft = nSize - nPos;
  m_nLast = nLast;
  m_nSame = nSame;
  m_nCrc = bzip2fmt::CrcUpdate(m_nCrc, pStart, pOut - pStart);
  return pOut - pStart;
}
