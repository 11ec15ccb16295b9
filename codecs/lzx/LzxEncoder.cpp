#include "LzxEncoder.h"

#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <queue>
#include <vector>

namespace {

const int NUM_CHARS = 256;
const int NUM_PRIMARY_LENGTHS = 7;
const int NUM_SECONDARY_LENGTHS = 249;
const int PRETREE_SIZE = 20;
const int ALIGNED_SIZE = 8;
const int MAX_MATCH = 257;
const int MAX_SLOTS = 51;
const int MAIN_MAX = NUM_CHARS + 50 * 8;
const int MAX_CODE_BITS = 16;

const int BLOCK_TYPE_VERBATIM = 1;
const int BLOCK_TYPE_ALIGNED = 2;
const int BLOCK_TYPE_UNCOMPRESSED = 3;

// A block spans this many frames: long enough that its trees cost little, short enough that
// its codes follow the data.
const int BLOCK_FRAMES = 8;
const size_t BLOCK_BYTES = size_t(BLOCK_FRAMES) * CLzxEncoder::FRAME_SIZE;

// Matches are looked for on two kinds of chains. Strings of FAR_BYTES bytes are chained
// over the whole window, block after block; shorter matches are looked for only
// NEAR_REACH bytes back, on chains of 4-byte strings each block builds for itself. In
// text, the chains of short strings hold so many short matches that the long ones lie
// too deep to find, and walking a chain spread over megabytes waits on the memory at
// every step.
const int HASH_BITS = 20;
const int FAR_BYTES = 16;
const int FAR_DEPTH = 8;
const int NEAR_HASH_BITS = 16;
const int NEAR_REACH = 65536;
const int NEAR_DEPTH = 8;
static_assert(BLOCK_BYTES + NEAR_REACH < (size_t(1) << 24), "a near chain entry takes 3 bytes");
const int NICE_LENGTH = 96;
// Past a match this long, the next position is searched less deeply.
const int GOOD_LENGTH = 16;
// A match this long is taken without looking one byte further.
const int LAZY_LIMIT = 24;
// The far chain of the position this far on is fetched ahead, and one step deeper for
// the next position.
const int PREFETCH = 3;
// Past this many literals in a row the data looks incompressible: the search skips one
// more byte for every 2^SKIP_SHIFT literals more, up to SKIP_MAX at a time.
const int SKIP_AFTER = 64;
const int SKIP_SHIFT = 5;
const int SKIP_MAX = 8;

// Blocks parsed at once, on as many workers.
const int PIPELINE = 6;

// Positions are held in 32 bits, one more than the position so that 0 means none.
const uint64_t MAX_STREAM = 0xFFC00000u;

struct SlotTables {
  UINT base[MAX_SLOTS];
  BYTE extra[MAX_SLOTS];
  SlotTables() {
    UINT b = 0;
    for (int s = 0; s < MAX_SLOTS; ++s) {
      extra[s] = BYTE(s < 4 ? 0 : s < 36 ? s / 2 - 1 : 17);
      base[s] = b;
      b += 1u << extra[s];
    }
  }
};
const SlotTables g_slots;

// The slot of a formatted offset (the distance plus 2).
int SlotOf(UINT f) {
  if (f < 4) return int(f);
  if (f >= 262144) return 36 + int((f - 262144) >> 17);
  int k = 31 - __builtin_clz(f);
  return 2 * k + int((f >> (k - 1)) & 1);
}

// Code lengths for the frequencies, none longer than nMaxBits. Two symbols at least get a
// code, so that every decoder takes the code as complete.
void BuildLengths(const UINT* pFreq, int n, int nMaxBits, BYTE* pLens) {
  std::vector<UINT> freq(pFreq, pFreq + n);
  int nUsed = 0;
  for (int i = 0; i < n; ++i) nUsed += freq[i] != 0;
  for (int i = 0; i < n && nUsed < 2; ++i) {
    if (freq[i] == 0) {
      freq[i] = 1;
      ++nUsed;
    }
  }
  std::vector<int> leaves;
  std::vector<int> parent;
  std::vector<BYTE> depth;
  for (;;) {
    leaves.clear();
    for (int i = 0; i < n; ++i)
      if (freq[i]) leaves.push_back(i);
    int m = int(leaves.size());
    parent.assign(2 * m - 1, -1);
    using Node = std::pair<uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
    for (int j = 0; j < m; ++j) heap.push({freq[leaves[j]], j});
    int next = m;
    while (heap.size() > 1) {
      Node a = heap.top();
      heap.pop();
      Node b = heap.top();
      heap.pop();
      parent[a.second] = next;
      parent[b.second] = next;
      heap.push({a.first + b.first, next});
      ++next;
    }
    // Parents are made after their children, so one pass from the root down gives depths.
    depth.assign(2 * m - 1, 0);
    int nMax = 0;
    for (int j = 2 * m - 3; j >= 0; --j) {
      depth[j] = BYTE(depth[parent[j]] + 1);
      if (j < m) nMax = std::max<int>(nMax, depth[j]);
    }
    if (nMax <= nMaxBits) {
      std::memset(pLens, 0, size_t(n));
      for (int j = 0; j < m; ++j) pLens[leaves[j]] = depth[j];
      return;
    }
    // Flatten the frequencies until the longest code fits.
    for (int i = 0; i < n; ++i)
      if (freq[i]) freq[i] = (freq[i] + 1) / 2;
  }
}

// Canonical codes: shorter codes first, equal lengths in symbol order.
void MakeCodes(const BYTE* pLens, int n, WORD* pCodes) {
  int count[MAX_CODE_BITS + 1] = {};
  for (int i = 0; i < n; ++i) count[pLens[i]]++;
  count[0] = 0;
  UINT next[MAX_CODE_BITS + 2] = {};
  UINT code = 0;
  for (int bits = 1; bits <= MAX_CODE_BITS; ++bits) {
    code = (code + UINT(count[bits - 1])) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < n; ++i)
    if (pLens[i]) pCodes[i] = WORD(next[pLens[i]]++);
}

// 16-bit little-endian words, each filled from its top bit down.
class BitWriter {
public:
  void Put(UINT nValue, int nBits) {
    m_acc = (m_acc << nBits) | (nValue & ((1u << nBits) - 1));
    m_nBits += nBits;
    while (m_nBits >= 16) {
      m_nBits -= 16;
      UINT w = UINT(m_acc >> m_nBits) & 0xFFFF;
      m_out.push_back(BYTE(w));
      m_out.push_back(BYTE(w >> 8));
    }
    m_acc &= (uint64_t(1) << m_nBits) - 1;
  }
  void Align() {
    if (m_nBits) Put(0, 16 - m_nBits);
  }
  // To the next word, by 1 to 16 bits: a decoder always skips some before stored bytes.
  void PadToWord() { Put(0, 16 - m_nBits); }
  // Bytes as they are, from a word's start.
  void Bytes(const BYTE* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
  // Back to a word's start, the output cut to n bytes.
  void Truncate(size_t n) {
    m_out.resize(n);
    m_acc = 0;
    m_nBits = 0;
  }
  std::vector<BYTE> m_out;

private:
  uint64_t m_acc = 0;
  int m_nBits = 0;
};

// A block's literals and matches as it codes them, in 16-bit units: a literal is its
// byte in one; a match takes two, as many as the fewest bytes it stands for, so that a
// block never holds more units than bytes. A match's first unit has the top bit set,
// then the top bit of its offset's 17 extra bits' value, its position slot (which gives
// the extra bits' count) and its length less 2; the second unit holds the value's low
// 16 bits.
typedef uint16_t TokenUnit;
const TokenUnit MATCH_UNIT = 0x8000;
const int UNIT_EXTRA_TOP_SHIFT = 14;
const int UNIT_SLOT_SHIFT = 8;

struct Match {
  int len = 0;
  UINT dist = 0;
  int rep = -1;  // 0-2: a repeated offset
  int score = 0;
};

// How often a block of codes uses each symbol of its trees.
struct Counts {
  UINT main[MAIN_MAX];
  UINT length[NUM_SECONDARY_LENGTHS];
  UINT aligned[ALIGNED_SIZE];
};

// A block's trees: their code lengths and codes, and whether the aligned-offset tree is
// used.
struct Trees {
  BYTE mainLens[MAIN_MAX];
  BYTE lengthLens[NUM_SECONDARY_LENGTHS];
  BYTE alignedLens[ALIGNED_SIZE];
  WORD mainCodes[MAIN_MAX];
  WORD lengthCodes[NUM_SECONDARY_LENGTHS];
  WORD alignedCodes[ALIGNED_SIZE];
  bool bAligned;
};

// One frame of a block, for a block coded again in parts: where its codes begin, its
// input bytes, and the repeated offsets after its codes.
struct FrameSpan {
  size_t firstUnit;
  size_t nBytes;
  UINT R[3];
};

// The costs in bits a block's parse prices its choices at.
struct Costs {
  BYTE main[MAIN_MAX];
  BYTE length[NUM_SECONDARY_LENGTHS];
};

// One block on its way: parsed into tokens on a worker, then coded in stream order.
struct BlockJob {
  uint64_t start = 0;
  size_t length = 0;
  bool bCostsKnown = false;
  Costs costs;
  // The literals' costs from the block's start on, summed: a match's bytes cost at most
  // 257 * 16 bits, so the difference of two sums taken modulo 2^16 is exact. A sum is
  // kept whole at every 16th position and by its low byte at the others: 15 literals
  // cost at most 240 bits, so the low byte tells how far a sum is past the whole one.
  std::vector<BYTE> litLow;
  std::vector<uint16_t> litMark;
  uint16_t LitSum(size_t i) const {
    const uint16_t nMark = litMark[i >> 4];
    return uint16_t(nMark + BYTE(litLow[i] - BYTE(nMark)));
  }
  // The chains of 4-byte strings from nearFrom to the block's end, each entry one more
  // than the position before it with the same hash less nearFrom: matches close by, in
  // tables of the block's own that stay in the processor's cache. An entry takes 3
  // bytes (NearLink), a byte more behind the last.
  uint64_t nearFrom = 0;
  std::vector<BYTE> nearLink;
  UINT NearLink(uint64_t p) const {
    UINT v;
    std::memcpy(&v, nearLink.data() + 3 * (p - nearFrom), 4);
    return v & 0xFFFFFF;
  }
  std::vector<TokenUnit> tokens;
  Counts counts;
  std::future<void> done;

  // The tables take the most a block needs now, on the caller's thread, and never grow:
  // grown on the workers, each would leave its outgrown copies in that worker's heap.
  BlockJob() {
    litLow.reserve(BLOCK_BYTES + 1);
    litMark.reserve(BLOCK_BYTES / 16 + 1);
    nearLink.reserve(3 * (BLOCK_BYTES + NEAR_REACH) + 1);
    tokens.reserve(BLOCK_BYTES);
  }
};

}  // namespace

struct CLzxEncoder::State {
  CLzxFrameSink* pSink = nullptr;
  CWorkerPool* pPool = nullptr;
  UINT windowSize = 0;
  UINT maxDist = 0;
  int mainSize = 0;

  // Input from position base on. Never reallocated while blocks are parsed: the workers
  // read it as the caller's thread appends behind them.
  std::unique_ptr<BYTE[]> buf;
  size_t capacity = 0;
  uint64_t base = 0;
  uint64_t total = 0;
  uint64_t dispatched = 0;  // input handed to the parse
  uint64_t coded = 0;       // input written as frames
  uint64_t hashed = 0;  // chained positions: only the blocks' tasks touch it, one after another
  std::shared_future<void> chained;  // the last block's positions chained
  uint64_t frameStart = 0;
  size_t frameBound = MAX_FRAME_BYTES;
  // Chains of FAR_BYTES-byte strings: for each position, one more than the one before it
  // with the same hash (0: none), in a ring that outlasts the window and the blocks on
  // their way, so that a block's parse reads only what was chained before it, never a
  // slot being written for a later block.
  std::vector<UINT> head;
  std::vector<UINT> link;
  uint64_t linkMask = 0;
  BYTE mainPrev[MAIN_MAX] = {};
  BYTE lengthPrev[NUM_SECONDARY_LENGTHS] = {};
  // The code lengths of the last block coded, as costs: kept from the stream before.
  Costs latest;
  bool bLatest = false;
  bool headerWritten = false;
  bool failed = false;

  BitWriter bits;
  // The frames of the block being coded, in bits.m_out: each one's end there and its
  // input bytes. They are handed on once every one of them fits a data block.
  struct Pending {
    size_t end;
    UINT nUncompressed;
  };
  std::vector<Pending> pending;
  std::deque<std::unique_ptr<BlockJob>> inFlight;
  std::vector<std::unique_ptr<BlockJob>> spare;

  const BYTE* At(uint64_t p) const { return buf.get() + (p - base); }
  UINT Hash(uint64_t p) const {
    uint64_t a, b;
    std::memcpy(&a, At(p), 8);
    std::memcpy(&b, At(p) + FAR_BYTES - 8, 8);
    return UINT(((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xFF51AFD7ED558CCDull)) >> (64 - HASH_BITS));
  }
  // Chains the positions up to stop, whose strings the input holds whole.
  void InsertUpTo(uint64_t stop) {
    // The head entries are fetched some positions ahead: they are spread over megabytes.
    const int AHEAD = 32;
    UINT ahead[AHEAD];
    const uint64_t from = hashed;
    for (uint64_t q = from; q < stop && q < from + AHEAD; ++q) {
      ahead[q % AHEAD] = Hash(q);
      __builtin_prefetch(&head[ahead[q % AHEAD]], 1);
    }
    for (; hashed < stop; ++hashed) {
      const UINT h = ahead[hashed % AHEAD];
      if (hashed + AHEAD < stop) {
        const UINT next = Hash(hashed + AHEAD);
        __builtin_prefetch(&head[next], 1);
        ahead[hashed % AHEAD] = next;
      }
      link[hashed & linkMask] = head[h];
      head[h] = UINT(hashed + 1);
    }
  }
  // Bytes past nMax may be in the caller's hands: they are never read.
  static int Common(const BYTE* a, const BYTE* b, int nMax) {
    int n = 0;
    while (n + 8 <= nMax) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
      n += 8;
    }
    while (n < nMax && a[n] == b[n]) ++n;
    return n;
  }
  // What a match saves, in bits, against coding its bytes as literals.
  static int Score(const BlockJob& j, uint64_t p, int len, int rep, UINT dist) {
    const int slot = rep >= 0 ? rep : SlotOf(dist + 2);
    const int lenHeader = len - 2;
    int cost = j.costs.main[NUM_CHARS + slot * 8 + std::min(lenHeader, NUM_PRIMARY_LENGTHS)];
    if (lenHeader >= NUM_PRIMARY_LENGTHS) cost += j.costs.length[lenHeader - NUM_PRIMARY_LENGTHS];
    if (rep < 0) cost += g_slots.extra[slot];
    const size_t at = size_t(p - j.start);
    return int(uint16_t(j.LitSum(at + size_t(len)) - j.LitSum(at))) - cost;
  }
  static UINT NearHash(const BYTE* p) {
    UINT v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - NEAR_HASH_BITS);
  }
  void ChainNear(BlockJob& j) const;
  Match Best(const BlockJob& j, const UINT* R, uint64_t p, int nMax, bool bShallow) const;
  void Parse(BlockJob& j) const;
  static void PrepareCosts(BlockJob& j, const BYTE* data);
  bool Dispatch(size_t nLength);
  bool Retire();
  bool RetireAll();
  void WriteLengths(const BYTE* pPrev, const BYTE* pNext, int first, int last);
  void MakeTrees(const Counts& counts, Trees* pTrees) const;
  bool CodeTokens(const TokenUnit* pBegin, const TokenUnit* pEnd, size_t nLength, const Trees& t);
  void CodeInParts(const BlockJob& j);
  void CodeHalves(const BlockJob& j, const std::vector<FrameSpan>& spans, size_t a, size_t b);
  void PutStored(const BYTE* pData, size_t nLength, const UINT* R);
  void EndFrame();
  bool HandOn();
  bool Slide(size_t nNeeded);
};

// The repeated offsets a block starts with are those the blocks before leave, which a
// parse on its own cannot know: 0 stands for one not yet set in the block, and is never
// matched. A rep code names one the block set itself, so the decoder agrees.
Match CLzxEncoder::State::Best(const BlockJob& j, const UINT* R, uint64_t p, int nMax, bool bShallow) const {
  Match best;
  if (nMax < 2) return best;
  const BYTE* cur = At(p);
  // The searches a few bytes on come next in a run of literals, and after a match the
  // next byte is searched too: their first far candidates are fetched now. Only ring
  // entries of positions chained and within the window are read: the rest of the ring
  // is being written for the blocks after.
  if (p + PREFETCH + FAR_BYTES <= j.start + j.length) {
    UINT e = link[(p + PREFETCH) & linkMask];
    uint64_t c = uint64_t(e) - 1;
    if (e && c >= base && c < p + PREFETCH) {
      __builtin_prefetch(&link[c & linkMask]);
      __builtin_prefetch(At(c));
    }
    e = link[(p + 1) & linkMask];
    c = uint64_t(e) - 1;
    if (e && c >= base && c < p + 1 && p - c < maxDist) {
      e = link[c & linkMask];
      uint64_t c2 = uint64_t(e) - 1;
      if (e && c2 >= base && c2 < c) {
        __builtin_prefetch(&link[c2 & linkMask]);
        __builtin_prefetch(At(c2));
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (R[i] == 0 || R[i] > p - base) continue;
    int len = Common(cur - R[i], cur, nMax);
    if (len >= 2) {
      int score = Score(j, p, len, i, R[i]);
      if (score > best.score) best = {len, R[i], i, score};
    }
  }
  if (nMax < 4 || best.len >= NICE_LENGTH) return best;
  int nLongest = 3;
  // A candidate is compared in full only when it may beat the longest so far.
  auto consider = [&](uint64_t c) {
    const BYTE* s = At(c);
    if (s[nLongest] != cur[nLongest] || s[0] != cur[0]) return false;
    int len = Common(s, cur, nMax);
    if (len <= nLongest) return false;
    nLongest = len;
    int score = Score(j, p, len, -1, UINT(p - c));
    if (score > best.score) best = {len, UINT(p - c), -1, score};
    return len >= NICE_LENGTH || len == nMax;
  };
  if (nMax >= FAR_BYTES) {
    UINT cand = link[p & linkMask];
    uint64_t last = p;
    for (int depth = bShallow ? FAR_DEPTH / 4 : FAR_DEPTH; cand && depth > 0; --depth) {
      uint64_t c = cand - 1;
      // A ring entry newer than the position it was reached from is another string's.
      if (c >= last || c < base || p - c > maxDist) break;
      last = c;
      if (consider(c)) return best;
      cand = link[c & linkMask];
    }
    // Whatever is longer is on the far chain too.
    if (nLongest >= FAR_BYTES) return best;
  }
  UINT cand = j.NearLink(p);
  for (int depth = bShallow ? NEAR_DEPTH / 2 : NEAR_DEPTH; cand && depth > 0; --depth) {
    uint64_t c = j.nearFrom + cand - 1;
    if (p - c > maxDist) break;
    if (consider(c)) break;
    cand = j.NearLink(c);
  }
  return best;
}

// The near chains from as far back as they reach to the block's end, built before the
// parse: a position's chain holds only positions before it, so nothing is looked up
// before its time.
void CLzxEncoder::State::ChainNear(BlockJob& j) const {
  const uint64_t reach = std::min<uint64_t>(NEAR_REACH, maxDist);
  j.nearFrom = std::max(base, j.start > reach ? j.start - reach : 0);
  const uint64_t end = j.start + j.length;
  // The chains' heads are wanted only while the chains are built, before the block has
  // any codes: they take the codes' room, 4 bytes each.
  static_assert(sizeof(TokenUnit) * BLOCK_BYTES >= sizeof(UINT) << NEAR_HASH_BITS, "the heads fit");
  j.tokens.assign((sizeof(UINT) << NEAR_HASH_BITS) / sizeof(TokenUnit), 0);
  BYTE* head = reinterpret_cast<BYTE*>(j.tokens.data());
  const BYTE* data = At(j.nearFrom);
  const size_t n = size_t(end - j.nearFrom);
  j.nearLink.resize(3 * n + 1);
  // Each entry is stored with 4 bytes, in order: the byte past it is the next one's.
  BYTE* link = j.nearLink.data();
  size_t i = 0;
  for (; i + 4 <= n; ++i) {
    BYTE* pHead = head + sizeof(UINT) * NearHash(data + i);
    std::memcpy(link + 3 * i, pHead, 4);
    const UINT nNext = UINT(i + 1);
    std::memcpy(pHead, &nNext, 4);
  }
  std::memset(link + 3 * i, 0, 3 * (n - i) + 1);
}

// Literal costs from the bytes' shares and matches a little dearer than a literal, for the
// first block.
void CLzxEncoder::State::PrepareCosts(BlockJob& j, const BYTE* data) {
  const size_t n = j.length;
  if (!j.bCostsKnown) {
    UINT count[256] = {};
    for (size_t i = 0; i < n; ++i) count[data[i]]++;
    for (int c = 0; c < 256; ++c) {
      double bits = count[c] ? std::log2(double(n) / count[c]) + 0.5 : 15;
      j.costs.main[c] = BYTE(std::clamp(bits, 1.0, 15.0));
    }
    for (int i = NUM_CHARS; i < MAIN_MAX; ++i) j.costs.main[i] = 10;
    std::memset(j.costs.length, 8, sizeof j.costs.length);
  }
  j.litLow.resize(n + 1);
  j.litMark.resize(n / 16 + 1);
  uint16_t nSum = 0;
  for (size_t i = 0;; ++i) {
    j.litLow[i] = BYTE(nSum);
    if ((i & 15) == 0) j.litMark[i >> 4] = nSum;
    if (i == n) break;
    nSum = uint16_t(nSum + j.costs.main[data[i]]);
  }
}

void CLzxEncoder::State::Parse(BlockJob& j) const {
  PrepareCosts(j, At(j.start));
  ChainNear(j);
  j.tokens.clear();
  std::memset(&j.counts, 0, sizeof j.counts);
  UINT R[3] = {0, 0, 0};
  auto addLiteral = [&](BYTE c) {
    j.tokens.push_back(c);
    j.counts.main[c]++;
  };
  auto addMatch = [&](const Match& m) {
    int rep = m.rep;
    for (int i = 0; i < 3 && rep < 0; ++i)
      if (R[i] == m.dist) rep = i;
    int slot;
    UINT nExtraValue = 0;
    if (rep >= 0) {
      slot = rep;
      std::swap(R[0], R[rep]);
    } else {
      UINT f = m.dist + 2;
      slot = SlotOf(f);
      nExtraValue = f - g_slots.base[slot];
      R[2] = R[1];
      R[1] = R[0];
      R[0] = m.dist;
      if (g_slots.extra[slot] >= 3) j.counts.aligned[nExtraValue & 7]++;
    }
    const int lenHeader = m.len - 2;
    j.counts.main[NUM_CHARS + slot * 8 + std::min(lenHeader, NUM_PRIMARY_LENGTHS)]++;
    if (lenHeader >= NUM_PRIMARY_LENGTHS) j.counts.length[lenHeader - NUM_PRIMARY_LENGTHS]++;
    const UINT nHead = MATCH_UNIT | (nExtraValue >> 16) << UNIT_EXTRA_TOP_SHIFT | UINT(slot) << UNIT_SLOT_SHIFT;
    j.tokens.push_back(TokenUnit(nHead | UINT(lenHeader)));
    j.tokens.push_back(TokenUnit(nExtraValue));
  };

  const uint64_t end = j.start + j.length;
  Match pending;
  bool bPending = false;
  UINT nLiterals = 0;  // in a row
  for (uint64_t p = j.start; p < end;) {
    uint64_t frameEnd = std::min<uint64_t>(end, (p / FRAME_SIZE + 1) * FRAME_SIZE);
    int nMax = int(std::min<uint64_t>(MAX_MATCH, frameEnd - p));
    Match cur = bPending ? pending : Best(j, R, p, nMax, false);
    bPending = false;
    if (cur.len < 2 || cur.score <= 0) {
      UINT step = nLiterals < UINT(SKIP_AFTER) ? 1 : std::min<UINT>(SKIP_MAX, 1 + ((nLiterals - SKIP_AFTER) >> SKIP_SHIFT));
      step = UINT(std::min<uint64_t>(step, frameEnd - p));
      for (UINT i = 0; i < step; ++i) addLiteral(At(p)[i]);
      p += step;
      nLiterals += step;
      continue;
    }
    nLiterals = 0;
    if (cur.len < LAZY_LIMIT && p + 1 < frameEnd) {
      Match next = Best(j, R, p + 1, int(std::min<uint64_t>(MAX_MATCH, frameEnd - p - 1)),
                        cur.len >= GOOD_LENGTH);
      if (next.score > cur.score) {
        addLiteral(*At(p));
        ++p;
        pending = next;
        bPending = true;
        continue;
      }
    }
    addMatch(cur);
    p += UINT(cur.len);
  }
}

// One tree's lengths as changes from the previous block's, through a pre-tree of its own.
void CLzxEncoder::State::WriteLengths(const BYTE* pPrev, const BYTE* pNext, int first, int last) {
  struct Item {
    BYTE sym;
    BYTE extra;
    BYTE delta;  // the change that follows symbol 19
  };
  std::vector<Item> items;
  UINT freq[PRETREE_SIZE] = {};
  auto delta = [&](int i, BYTE v) { return BYTE((pPrev[i] + 17 - v) % 17); };
  for (int i = first; i < last;) {
    BYTE v = pNext[i];
    int run = 1;
    while (i + run < last && pNext[i + run] == v) ++run;
    if (v == 0 && run >= 20) {
      int n = std::min(run, 51);
      items.push_back({18, BYTE(n - 20), 0});
      freq[18]++;
      i += n;
    } else if (v == 0 && run >= 4) {
      items.push_back({17, BYTE(run - 4), 0});
      freq[17]++;
      i += run;
    } else if (run >= 4) {
      int n = std::min(run, 5);
      BYTE d = delta(i, v);
      items.push_back({19, BYTE(n - 4), d});
      freq[19]++;
      freq[d]++;
      i += n;
    } else {
      BYTE d = delta(i, v);
      items.push_back({d, 0, 0});
      freq[d]++;
      ++i;
    }
  }
  BYTE lens[PRETREE_SIZE];
  WORD codes[PRETREE_SIZE];
  BuildLengths(freq, PRETREE_SIZE, 15, lens);
  MakeCodes(lens, PRETREE_SIZE, codes);
  for (int i = 0; i < PRETREE_SIZE; ++i) bits.Put(lens[i], 4);
  for (const Item& it : items) {
    bits.Put(codes[it.sym], lens[it.sym]);
    if (it.sym == 17) {
      bits.Put(it.extra, 4);
    } else if (it.sym == 18) {
      bits.Put(it.extra, 5);
    } else if (it.sym == 19) {
      bits.Put(it.extra, 1);
      bits.Put(codes[it.delta], lens[it.delta]);
    }
  }
}

void CLzxEncoder::State::EndFrame() {
  bits.Align();
  pending.push_back({bits.m_out.size(), UINT(coded - frameStart)});
  frameStart = coded;
}

bool CLzxEncoder::State::HandOn() {
  size_t at = 0;
  for (const Pending& f : pending) {
    if (!pSink->PutFrame(bits.m_out.data() + at, f.end - at, f.nUncompressed)) {
      failed = true;
      break;
    }
    at = f.end;
  }
  pending.clear();
  bits.Truncate(0);
  return !failed;
}

// Hands the next nLength bytes to the parse: on a worker when there is a pool. A block
// is priced at the codes of the last block coded when it is handed on, which the calls
// made so far decide and not the workers' pace: the output is the same however many
// workers there are.
bool CLzxEncoder::State::Dispatch(size_t nLength) {
  while (inFlight.size() >= size_t(PIPELINE))
    if (!Retire()) return false;
  std::unique_ptr<BlockJob> job;
  if (spare.empty()) {
    job.reset(new BlockJob);
  } else {
    job = std::move(spare.back());
    spare.pop_back();
  }
  job->start = dispatched;
  job->length = nLength;
  job->bCostsKnown = bLatest;
  if (bLatest) job->costs = latest;
  dispatched += nLength;
  BlockJob* j = job.get();
  // The far chains of the block's positions are built on the worker too, once those of
  // the block before are: the tasks leave the pool in order, so the one waited for has
  // started.
  const uint64_t stop = std::min(dispatched, total >= uint64_t(FAR_BYTES) ? total - FAR_BYTES + 1 : 0);
  if (pPool) {
    auto pChained = std::make_shared<std::promise<void>>();
    std::shared_future<void> before = chained;
    chained = pChained->get_future().share();
    j->done = pPool->Run([this, j, stop, before, pChained] {
      if (before.valid()) before.wait();
      InsertUpTo(stop);
      pChained->set_value();
      Parse(*j);
    });
  } else {
    std::promise<void> now;
    try {
      InsertUpTo(stop);
      Parse(*j);
      now.set_value();
    } catch (...) {
      now.set_exception(std::current_exception());
    }
    j->done = now.get_future();
  }
  inFlight.push_back(std::move(job));
  return true;
}

void CLzxEncoder::State::MakeTrees(const Counts& counts, Trees* t) const {
  BuildLengths(counts.main, mainSize, MAX_CODE_BITS, t->mainLens);
  BuildLengths(counts.length, NUM_SECONDARY_LENGTHS, MAX_CODE_BITS, t->lengthLens);
  BuildLengths(counts.aligned, ALIGNED_SIZE, 7, t->alignedLens);
  MakeCodes(t->mainLens, mainSize, t->mainCodes);
  MakeCodes(t->lengthLens, NUM_SECONDARY_LENGTHS, t->lengthCodes);
  MakeCodes(t->alignedLens, ALIGNED_SIZE, t->alignedCodes);
  // The aligned tree pays when the low three offset bits are skewed enough to beat its cost.
  uint64_t nVerbatim = 0, nAligned = 24;
  for (int i = 0; i < ALIGNED_SIZE; ++i) {
    nVerbatim += uint64_t(counts.aligned[i]) * 3;
    nAligned += uint64_t(counts.aligned[i]) * t->alignedLens[i];
  }
  t->bAligned = nAligned < nVerbatim;
}

// Codes the tokens, standing for nLength bytes from a frame's start, as one block of
// codes, and ends their frames. false when one of the frames takes more than a data
// block holds: nothing of them is kept then.
bool CLzxEncoder::State::CodeTokens(const TokenUnit* pBegin, const TokenUnit* pEnd, size_t nLength, const Trees& t) {
  const size_t nOutMark = bits.m_out.size(), nPendingMark = pending.size();
  const uint64_t nCodedMark = coded;
  const bool bHeaderMark = headerWritten;
  BYTE mainMark[MAIN_MAX], lengthMark[NUM_SECONDARY_LENGTHS];
  std::memcpy(mainMark, mainPrev, size_t(mainSize));
  std::memcpy(lengthMark, lengthPrev, sizeof lengthMark);

  if (!headerWritten) {
    bits.Put(0, 1);  // no x86 call translation
    headerWritten = true;
  }
  bits.Put(t.bAligned ? BLOCK_TYPE_ALIGNED : BLOCK_TYPE_VERBATIM, 3);
  bits.Put(UINT(nLength >> 8), 16);
  bits.Put(UINT(nLength & 0xFF), 8);
  if (t.bAligned)
    for (int i = 0; i < ALIGNED_SIZE; ++i) bits.Put(t.alignedLens[i], 3);
  WriteLengths(mainPrev, t.mainLens, 0, NUM_CHARS);
  WriteLengths(mainPrev, t.mainLens, NUM_CHARS, mainSize);
  WriteLengths(lengthPrev, t.lengthLens, 0, NUM_SECONDARY_LENGTHS);
  std::memcpy(mainPrev, t.mainLens, size_t(mainSize));
  std::memcpy(lengthPrev, t.lengthLens, sizeof lengthPrev);

  for (const TokenUnit* pUnit = pBegin; pUnit != pEnd;) {
    const UINT u = *pUnit++;
    if (!(u & MATCH_UNIT)) {
      bits.Put(t.mainCodes[u], t.mainLens[u]);
      ++coded;
    } else {
      const int slot = int(u >> UNIT_SLOT_SHIFT) & 63;
      const int lenHeader = int(u & 255);
      const int mainSym = NUM_CHARS + slot * 8 + std::min(lenHeader, NUM_PRIMARY_LENGTHS);
      bits.Put(t.mainCodes[mainSym], t.mainLens[mainSym]);
      if (lenHeader >= NUM_PRIMARY_LENGTHS) {
        const int lengthSym = lenHeader - NUM_PRIMARY_LENGTHS;
        bits.Put(t.lengthCodes[lengthSym], t.lengthLens[lengthSym]);
      }
      // A repeated offset's slot has no extra bits.
      const UINT nExtraBits = g_slots.extra[slot];
      const UINT nExtraValue = ((u >> UNIT_EXTRA_TOP_SHIFT) & 1) << 16 | *pUnit++;
      if (t.bAligned && nExtraBits >= 3) {
        if (nExtraBits > 3) bits.Put(nExtraValue >> 3, int(nExtraBits - 3));
        bits.Put(t.alignedCodes[nExtraValue & 7], t.alignedLens[nExtraValue & 7]);
      } else if (nExtraBits) {
        bits.Put(nExtraValue, int(nExtraBits));
      }
      coded += UINT(lenHeader) + 2;
    }
    if (coded - frameStart == FRAME_SIZE) EndFrame();
  }
  // Only the stream's last frame ends short of 32 KB.
  if (coded > frameStart) EndFrame();

  size_t at = nOutMark;
  bool bFits = true;
  for (size_t i = nPendingMark; i < pending.size(); ++i) {
    bFits = bFits && pending[i].end - at <= frameBound;
    at = pending[i].end;
  }
  if (bFits) return true;
  bits.Truncate(nOutMark);
  pending.resize(nPendingMark);
  coded = frameStart = nCodedMark;
  headerWritten = bHeaderMark;
  std::memcpy(mainPrev, mainMark, size_t(mainSize));
  std::memcpy(lengthPrev, lengthMark, sizeof lengthMark);
  return false;
}

// One frame's input as it is, in a block of its own, and the repeated offsets the codes
// after it go on from.
void CLzxEncoder::State::PutStored(const BYTE* pData, size_t nLength, const UINT* R) {
  if (!headerWritten) {
    bits.Put(0, 1);
    headerWritten = true;
  }
  bits.Put(BLOCK_TYPE_UNCOMPRESSED, 3);
  bits.Put(UINT(nLength >> 8), 16);
  bits.Put(UINT(nLength & 0xFF), 8);
  bits.PadToWord();
  // An offset the block's parse never set is never used again: any will do.
  for (int i = 0; i < 3; ++i) {
    const UINT r = R[i] ? R[i] : 1;
    bits.Put(r & 0xFFFF, 16);
    bits.Put(r >> 16, 16);
  }
  bits.Bytes(pData, nLength);
  // An odd block is followed by a byte that keeps the words aligned.
  const BYTE zero = 0;
  if (nLength & 1) bits.Bytes(&zero, 1);
  coded += nLength;
  EndFrame();
}

// A block one of whose frames would not fit a data block: coded again in halves with
// trees of their own, down to single frames, and a frame that still does not fit stored.
void CLzxEncoder::State::CodeInParts(const BlockJob& j) {
  std::vector<FrameSpan> spans;
  UINT R[3] = {0, 0, 0};
  size_t nBytes = 0;
  const TokenUnit* const pFirst = j.tokens.data();
  const TokenUnit* const pEnd = pFirst + j.tokens.size();
  for (const TokenUnit* pUnit = pFirst; pUnit != pEnd;) {
    if (nBytes % FRAME_SIZE == 0) spans.push_back({size_t(pUnit - pFirst), 0, {}});
    const UINT u = *pUnit++;
    size_t n = 1;
    if (u & MATCH_UNIT) {
      // The repeated offsets as the parse moved them.
      const int slot = int(u >> UNIT_SLOT_SHIFT) & 63;
      const UINT nExtraValue = ((u >> UNIT_EXTRA_TOP_SHIFT) & 1) << 16 | *pUnit++;
      if (slot < 3) {
        std::swap(R[0], R[slot]);
      } else {
        R[2] = R[1];
        R[1] = R[0];
        R[0] = g_slots.base[slot] + nExtraValue - 2;
      }
      n = (u & 255) + 2;
    }
    nBytes += n;
    spans.back().nBytes += n;
    std::memcpy(spans.back().R, R, sizeof R);
  }
  spans.push_back({j.tokens.size(), 0, {}});
  if (spans.size() == 2)
    PutStored(At(j.start), spans[0].nBytes, spans[0].R);
  else
    CodeHalves(j, spans, 0, spans.size() - 1);
}

void CLzxEncoder::State::CodeHalves(const BlockJob& j, const std::vector<FrameSpan>& spans, size_t a, size_t b) {
  const size_t mid = (a + b) / 2;
  for (const auto& [from, to] : {std::make_pair(a, mid), std::make_pair(mid, b)}) {
    Counts counts;
    std::memset(&counts, 0, sizeof counts);
    const TokenUnit* const pBegin = j.tokens.data() + spans[from].firstUnit;
    const TokenUnit* const pEnd = j.tokens.data() + spans[to].firstUnit;
    size_t nLength = 0;
    for (size_t f = from; f < to; ++f) nLength += spans[f].nBytes;
    for (const TokenUnit* pUnit = pBegin; pUnit != pEnd;) {
      const UINT u = *pUnit++;
      if (!(u & MATCH_UNIT)) {
        counts.main[u]++;
        continue;
      }
      const int slot = int(u >> UNIT_SLOT_SHIFT) & 63;
      const int lenHeader = int(u & 255);
      const UINT nExtraValue = *pUnit++;
      counts.main[NUM_CHARS + slot * 8 + std::min(lenHeader, NUM_PRIMARY_LENGTHS)]++;
      if (lenHeader >= NUM_PRIMARY_LENGTHS) counts.length[lenHeader - NUM_PRIMARY_LENGTHS]++;
      if (g_slots.extra[slot] >= 3) counts.aligned[nExtraValue & 7]++;
    }
    Trees t;
    MakeTrees(counts, &t);
    if (CodeTokens(pBegin, pEnd, nLength, t)) continue;
    if (to - from == 1)
      PutStored(At(j.start + from * FRAME_SIZE), nLength, spans[from].R);
    else
      CodeHalves(j, spans, from, to);
  }
}

// Codes the oldest block parsed: its trees, then its tokens frame by frame.
bool CLzxEncoder::State::Retire() {
  std::unique_ptr<BlockJob> job = std::move(inFlight.front());
  inFlight.pop_front();
  try {
    job->done.get();
  } catch (...) {
    // Out of memory on the worker, or the pool gone before the block was parsed.
    failed = true;
  }
  // Once a frame is refused or a block lost, nothing more goes out.
  if (failed) {
    spare.push_back(std::move(job));
    return false;
  }
  BlockJob& j = *job;
  Trees t;
  MakeTrees(j.counts, &t);
  // A symbol the block did not use would need a code of its own in the next.
  for (int i = 0; i < mainSize; ++i) latest.main[i] = t.mainLens[i] ? t.mainLens[i] : 14;
  for (int i = 0; i < NUM_SECONDARY_LENGTHS; ++i) latest.length[i] = t.lengthLens[i] ? t.lengthLens[i] : 12;
  bLatest = true;
  // The trees follow the whole block: where it turns from text to noise, the noise's
  // frame may take far more than its 32 KB.
  if (!CodeTokens(j.tokens.data(), j.tokens.data() + j.tokens.size(), j.length, t)) CodeInParts(j);
  spare.push_back(std::move(job));
  return HandOn();
}

bool CLzxEncoder::State::RetireAll() {
  bool ok = true;
  while (!inFlight.empty()) ok = Retire() && ok;
  if (!ok) failed = true;
  return ok;
}

// Makes room for nNeeded more bytes: the window behind the next block stays, the older
// bytes go, once no block is being parsed.
bool CLzxEncoder::State::Slide(size_t nNeeded) {
  if (total - base + nNeeded <= capacity) return true;
  if (!RetireAll()) return false;
  const uint64_t keep = dispatched > windowSize ? dispatched - windowSize : 0;
  if (keep > base) {
    std::memmove(buf.get(), At(keep), size_t(total - keep));
    base = keep;
  }
  return true;
}

CLzxEncoder::CLzxEncoder() {}

CLzxEncoder::~CLzxEncoder() {
  // Workers may still parse blocks that read the state.
  if (m_pState)
    for (auto& job : m_pState->inFlight) job->done.wait();
  delete m_pState;
}

int CLzxEncoder::PositionSlots(int nWindowBits) {
  if (nWindowBits == 21) return 50;
  if (nWindowBits == 20) return 42;
  return nWindowBits * 2;
}

bool CLzxEncoder::Begin(int nWindowBits, CLzxFrameSink* pSink, CWorkerPool* pPool) {
  if (m_pState)
    for (auto& job : m_pState->inFlight) job->done.wait();
  if (nWindowBits < MIN_WINDOW_BITS || nWindowBits > MAX_WINDOW_BITS || !pSink) {
    delete m_pState;
    m_pState = nullptr;
    return false;
  }
  try {
    State* s = new State;
    const UINT windowSize = 1u << nWindowBits;
    // The tables of the stream before, kept for the next of the same window: a writer
    // that codes folder after folder allocates them once.
    if (m_pState && m_pState->windowSize == windowSize) {
      s->head.swap(m_pState->head);
      s->link.swap(m_pState->link);
      s->buf.swap(m_pState->buf);
      s->spare.swap(m_pState->spare);
      for (auto& job : m_pState->inFlight) s->spare.push_back(std::move(job));
      s->bits.m_out.swap(m_pState->bits.m_out);
      s->latest = m_pState->latest;
      s->bLatest = m_pState->bLatest;
    }
    delete m_pState;
    m_pState = s;
    s->pSink = pSink;
    s->pPool = pPool;
    s->frameBound = std::min<size_t>(m_nFrameBound, MAX_FRAME_BYTES);
    s->windowSize = windowSize;
    s->maxDist = windowSize - 3;
    s->mainSize = NUM_CHARS + PositionSlots(nWindowBits) * 8;
    // The window, the blocks on their way and the one being filled, and as much again
    // as the window, so that the parse waits for a slide only now and then.
    s->capacity = size_t(windowSize) * 2 + size_t(PIPELINE + 1) * BLOCK_BYTES;
    if (!s->buf) s->buf.reset(new BYTE[s->capacity]);
    uint64_t ring = 1;
    while (ring < uint64_t(windowSize) + uint64_t(PIPELINE + 1) * BLOCK_BYTES) ring <<= 1;
    s->linkMask = ring - 1;
    s->head.assign(size_t(1) << HASH_BITS, 0);
    if (s->link.size() != ring) {
      std::vector<UINT>().swap(s->link);
      s->link.resize(ring);
    }
    s->bits.m_out.reserve(size_t(BLOCK_FRAMES) * MAX_FRAME_BYTES + 2);
    s->bits.Truncate(0);
    s->pending.clear();
  } catch (const std::bad_alloc&) {
    delete m_pState;
    m_pState = nullptr;
    return false;
  }
  return true;
}

bool CLzxEncoder::Write(const void* pData, size_t nLength) {
  State* s = m_pState;
  if (!s || s->failed) return false;
  if (s->total + nLength > MAX_STREAM) {
    s->failed = true;
    return false;
  }
  const BYTE* p = static_cast<const BYTE*>(pData);
  while (nLength) {
    size_t nTake = std::min(nLength, size_t(BLOCK_BYTES - (s->total - s->dispatched)));
    if (!s->Slide(nTake)) return false;
    std::memcpy(s->buf.get() + (s->total - s->base), p, nTake);
    s->total += nTake;
    p += nTake;
    nLength -= nTake;
    if (s->total - s->dispatched == BLOCK_BYTES && !s->Dispatch(BLOCK_BYTES)) {
      s->failed = true;
      return false;
    }
  }
  return true;
}

bool CLzxEncoder::Settle() {
  State* s = m_pState;
  if (!s || s->failed) return false;
  return s->RetireAll();
}

bool CLzxEncoder::Finish() {
  State* s = m_pState;
  if (!s || s->failed) return false;
  if (s->total > s->dispatched && !s->Dispatch(size_t(s->total - s->dispatched))) {
    s->failed = true;
    return false;
  }
  if (!s->RetireAll()) return false;
  // The stream is done; its tables stay for the next Begin.
  s->failed = true;
  return true;
}
