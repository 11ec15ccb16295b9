#include "ParallelBzip2Stream.h"

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "WorkerPool.h"

// A stream is "BZh" and the block-size digit, then blocks, each starting with a 48-bit
// signature and its CRC at any bit offset, then a 48-bit end signature, the combined CRC
// and padding to a whole byte. A block is only found by its signature, which compressed
// data may hold by chance; so a place is taken as the end of a block only when the block
// decodes up to exactly there with its own CRC right, and the stream's combined CRC
// checks the blocks as a whole.
//
// Each block is decoded alone as a stream of its own: the header, the block's bits, an
// end signature and the block's CRC as the combined one (the combined CRC of a single
// block is its CRC). libbz2 then checks the block's CRC, its size against the level and
// that the block ends exactly where the end signature was put.

namespace {

const uint64_t kBlockMagic = 0x314159265359ull;
const uint64_t kEndMagic = 0x177245385090ull;
const uint64_t kMagicMask = 0xFFFFFFFFFFFFull;
const size_t kInPiece = 1 << 20;
// The most output a block in flight keeps.
const size_t kHeldOutput = 4 << 20;
// Output is kept in pieces, so that no block's output is copied as it grows.
const size_t kOutPiece = 256 * 1024;
// What a block in flight holds: its input twice (in the window, and its copy as a
// stream of its own), its output, up to n * 100000 bytes at level n for all but
// blocks of long runs, and, while decoded, four times that for libbz2's tables, which
// stay in the stock for the next block. The blocks bzip2 shrinks most are of long
// runs, whose output can outgrow the level's size: the input is charged at least
// half the level's size for it. So the default budget holds four level-9 blocks of
// random data and five of any other.
size_t BlockCharge(int nLevel, uint64_t nInputBytes) {
  const size_t nLevelSize = size_t(nLevel) * 100000;
  return 5 * nLevelSize + std::max(2 * static_cast<size_t>(nInputBytes), nLevelSize / 2);
}

// The most blocks in flight for the pool's threads.
int MaxBlocksFor(int nThreads) { return nThreads == 1 ? 1 : nThreads + 1; }

// The most bits a block may take: its symbols (at most the block size, plus one) in
// codes of at most 20 bits, plus its tables and selectors.
uint64_t MaxBlockBits(int nLevel) { return uint64_t(nLevel) * 100000 * 20 + 200000; }

// For each value of the byte before the last one scanned, the shifts at which a
// signature could end in the last byte: bits 0-7 for the block signature, 8-15 for the
// end one. Most bytes rule out every shift at one look.
struct ShiftFilter {
  std::array<uint16_t, 256> v{};
  constexpr ShiftFilter() {
    for (int k = 0; k < 8; ++k) {
      v[(kBlockMagic >> (8 - k)) & 0xFF] |= uint16_t(1u << k);
      v[(kEndMagic >> (8 - k)) & 0xFF] |= uint16_t(1u << (k + 8));
    }
  }
};
constexpr ShiftFilter kShiftFilter;

// Big buffers kept for reuse from block to block: the decoder's tables and the output
// pieces pass between threads, and the allocator's per-thread arenas, fed on one
// thread and emptied on another, would otherwise hold several times what is in use.
class BufferStock {
public:
  ~BufferStock() {
    for (unsigned char* p : m_free) std::free(p - kHeader);
  }
  void* Get(size_t n) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (size_t i = 0; i < m_free.size(); ++i)
        if (SizeOf(m_free[i]) == n) {
          unsigned char* p = m_free[i];
          m_free[i] = m_free.back();
          m_free.pop_back();
          return p;
        }
    }
    unsigned char* pRaw = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!pRaw) return nullptr;
    memcpy(pRaw, &n, sizeof n);
    return pRaw + kHeader;
  }
  void Put(void* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(static_cast<unsigned char*>(p));
  }

  static void* Alloc(void* pStock, int n, int m) { return static_cast<BufferStock*>(pStock)->Get(size_t(n) * m); }
  static void Free(void* pStock, void* p) { static_cast<BufferStock*>(pStock)->Put(p); }

private:
  static constexpr size_t kHeader = 16;
  static size_t SizeOf(const unsigned char* p) {
    size_t n;
    memcpy(&n, p - kHeader, sizeof n);
    return n;
  }
  std::mutex m_mutex;
  std::vector<unsigned char*> m_free;
};

struct Candidate {
  uint64_t nBit;  // where the signature starts, from the start of the input
  bool bEnd;      // the end signature, not a block's
};

struct Block {
  explicit Block(BufferStock& stock) : stock(stock) {}
  ~Block() {
    for (unsigned char* p : out) stock.Put(p);
  }
  BufferStock& stock;
  uint64_t nStart = 0;  // bits from the start of the input: the block's signature
  uint64_t nEnd = 0;    // the signature after it
  int nLevel = 9;
  uint32_t nCrc = 0;
  size_t nCharge = 0;  // by BlockCharge, while in flight
  std::vector<unsigned char> stream;  // the block as a stream of its own
  std::vector<unsigned char*> out;    // pieces of kOutPiece from the stock
  size_t nOut = 0;
  bool bOk = false;
  bool bHeld = true;  // the whole output is in out
  std::atomic<bool> bCancelled{false};
};

struct Item {
  enum Kind { kStreamStart, kBlock, kStreamEnd, kFinish };
  Kind nKind;
  std::shared_ptr<Block> block;
  std::future<void> done;
  uint32_t nStoredCrc = 0;                              // kStreamEnd
  CDecodeStream::Status nFinish = CDecodeStream::kEnded;  // kFinish
};

class BitWriter {
public:
  explicit BitWriter(std::vector<unsigned char>& v) : m_v(v) {}
  void Put(uint64_t nBits, int nCount) {
    while (nCount-- > 0) {
      m_nAcc = (m_nAcc << 1) | ((nBits >> nCount) & 1);
      if (++m_nFill == 8) {
        m_v.push_back(static_cast<unsigned char>(m_nAcc));
        m_nAcc = 0;
        m_nFill = 0;
      }
    }
  }
  void Pad() {
    if (m_nFill) Put(0, 8 - m_nFill);
  }

private:
  std::vector<unsigned char>& m_v;
  unsigned m_nAcc = 0;
  int m_nFill = 0;
};

// The block alone as a stream of its own, from the bytes that hold its bits.
std::vector<unsigned char> BlockStream(const Block& block, const unsigned char* in, size_t nIn) {
  const uint64_t nBits = block.nEnd - block.nStart;
  const int nShift = static_cast<int>(block.nStart % 8);
  auto byteAt = [&](size_t i) -> unsigned { return i < nIn ? in[i] : 0; };
  std::vector<unsigned char> stream;
  stream.reserve(static_cast<size_t>(nBits / 8) + 16);
  stream.insert(stream.end(), {'B', 'Z', 'h', static_cast<unsigned char>('0' + block.nLevel)});
  const size_t nWhole = static_cast<size_t>(nBits / 8);
  if (nShift == 0) {
    stream.insert(stream.end(), in, in + nWhole);
  } else {
    for (size_t i = 0; i < nWhole; ++i)
      stream.push_back(static_cast<unsigned char>(in[i] << nShift | in[i + 1] >> (8 - nShift)));
  }
  BitWriter writer(stream);
  const int nRest = static_cast<int>(nBits % 8);
  const unsigned nLast = (byteAt(nWhole) << nShift | byteAt(nWhole + 1) >> (8 - nShift)) & 0xFF;
  writer.Put(nLast >> (8 - nRest), nRest);
  writer.Put(kEndMagic, 48);
  writer.Put(block.nCrc, 32);
  writer.Pad();
  return stream;
}

// Decodes the block, keeping its output up to kHeldOutput. A block that gives more
// (long runs grow up to fifty-fold in bzip2's first stage) is still decoded whole to
// check it, and then decoded again on the caller's thread as it is read.
void DecodeBlock(Block& block) {
  block.bOk = false;
  if (block.bCancelled) return;
  bz_stream bs = bz_stream();
  bs.bzalloc = BufferStock::Alloc;
  bs.bzfree = BufferStock::Free;
  bs.opaque = &block.stock;
  if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return;
  bs.next_in = reinterpret_cast<char*>(block.stream.data());
  bs.avail_in = static_cast<unsigned>(block.stream.size());
  size_t nTotal = 0;
  std::vector<unsigned char> scratch;
  int nResult = BZ_MEM_ERROR;
  for (;;) {
    if (nTotal == block.out.size() * kOutPiece && nTotal < kHeldOutput)
      block.out.push_back(static_cast<unsigned char*>(block.stock.Get(kOutPiece)));
    if (!block.out.empty() && !block.out.back()) break;
    const bool bKept = nTotal < block.out.size() * kOutPiece;
    if (!bKept && scratch.empty()) scratch.resize(kInPiece);
    unsigned char* pOut = bKept ? block.out.back() + nTotal % kOutPiece : scratch.data();
    const size_t nRoom = bKept ? kOutPiece - nTotal % kOutPiece : scratch.size();
    bs.next_out = reinterpret_cast<char*>(pOut);
    bs.avail_out = static_cast<unsigned>(nRoom);
    nResult = BZ2_bzDecompress(&bs);
    nTotal += nRoom - bs.avail_out;
    if (nResult != BZ_OK || (bs.avail_in == 0 && bs.avail_out > 0)) break;
  }
  BZ2_bzDecompressEnd(&bs);
  block.bOk = nResult == BZ_STREAM_END;
  block.bHeld = nTotal <= kHeldOutput;
  block.nOut = block.bOk && block.bHeld ? nTotal : 0;
  if (block.nOut == 0) {
    for (unsigned char* p : block.out) block.stock.Put(p);
    block.out.clear();
  }
  if (block.bHeld || !block.bOk) block.stream = std::vector<unsigned char>();
}

}  // namespace

struct CParallelBzip2Stream::State {
  State(CByteSource& input, int nThreads, size_t nBudget)
      : m_input(input), m_nBudget(nBudget), m_pool(CWorkerPool::ThreadsFor(nThreads)) {}
  ~State() {
    if (m_bStreaming) BZ2_bzDecompressEnd(&m_headStream);
  }

  BufferStock m_stock;  // first, so that it goes after every block
  CByteSource& m_input;
  const size_t m_nBudget;

  // The input from m_nBase on: what the planned blocks still need.
  std::vector<unsigned char> m_window;
  uint64_t m_nBase = 0;
  bool m_bInputEnded = false;
  // Signatures found so far, in order; every one starting below m_nScanned * 8 - 48 is here.
  std::deque<Candidate> m_candidates;
  uint64_t m_nScanned = 0;
  uint64_t m_nRegister = 0;

  // The plan runs ahead of the output by a bounded number of blocks.
  enum PlanAt { kPlanHeader, kPlanBlock, kPlanDone };
  PlanAt m_nPlanAt = kPlanHeader;
  uint64_t m_nPlanBit = 0;
  int m_nLevel = 9;
  int m_nStreams = 0;
  std::deque<Item> m_items;
  int m_nBlocks = 0;  // blocks among m_items
  size_t m_nCharged = 0;  // what they hold, by BlockCharge

  // The block being handed out.
  bool m_bHeadTaken = false;
  size_t m_nOutPos = 0;
  bz_stream m_headStream = bz_stream();  // a block too big to keep, decoded again as read
  bool m_bStreaming = false;
  uint32_t m_nCombined = 0;

  CWorkerPool m_pool;  // last, so that its workers stop before the rest goes

  uint64_t WindowEndBits() const { return (m_nBase + m_window.size()) * 8; }

  bool ReadMore() {
    if (m_bInputEnded) return false;
    const size_t nOld = m_window.size();
    // Grown a piece at a time: doubling would keep up to twice what the blocks need.
    if (m_window.capacity() < nOld + kInPiece) m_window.reserve(nOld + 2 * kInPiece);
    m_window.resize(nOld + kInPiece);
    const size_t nRead = m_input.Read(m_window.data() + nOld, kInPiece);
    m_window.resize(nOld + nRead);
    if (nRead == 0) {
      m_bInputEnded = true;
      return false;
    }
    Scan();
    return true;
  }

  void Scan() {
    const uint64_t nEnd = m_nBase + m_window.size();
    while (m_nScanned < nEnd) {
      const unsigned nPrevious = static_cast<unsigned>(m_nRegister & 0xFF);
      m_nRegister = (m_nRegister << 8) | m_window[static_cast<size_t>(m_nScanned - m_nBase)];
      ++m_nScanned;
      const unsigned nShifts = kShiftFilter.v[nPrevious];
      if (!nShifts) continue;
      for (int k = 7; k >= 0; --k) {
        if (!(nShifts & (0x101u << k)) || m_nScanned * 8 < uint64_t(48 + k)) continue;
        const uint64_t nWord = (m_nRegister >> k) & kMagicMask;
        if (nWord == kBlockMagic || nWord == kEndMagic)
          m_candidates.push_back({m_nScanned * 8 - k - 48, nWord == kEndMagic});
      }
    }
  }

  bool EnsureBits(uint64_t nBits) {
    while (WindowEndBits() < nBits)
      if (!ReadMore()) return false;
    return true;
  }

  // nCount bits (at most 56) from nBit, which EnsureBits has brought in.
  uint64_t Bits(uint64_t nBit, int nCount) const {
    const size_t nAt = static_cast<size_t>(nBit / 8 - m_nBase);
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | (nAt + i < m_window.size() ? m_window[nAt + i] : 0);
    return (v << (nBit % 8)) >> (64 - nCount);
  }

  // The first signature from nFrom up to nLimit.
  bool FindCandidate(uint64_t nFrom, uint64_t nLimit, Candidate& found) {
    for (;;) {
      auto it = std::lower_bound(m_candidates.begin(), m_candidates.end(), nFrom,
                                 [](const Candidate& c, uint64_t n) { return c.nBit < n; });
      if (it != m_candidates.end()) {
        found = *it;
        return it->nBit <= nLimit;
      }
      if (m_nScanned * 8 > nLimit + 48 || !ReadMore()) return false;
    }
  }

  void Push(Item::Kind nKind) {
    m_items.emplace_back();
    m_items.back().nKind = nKind;
  }

  void Finish(CDecodeStream::Status nStatus) {
    Push(Item::kFinish);
    m_items.back().nFinish = nStatus;
    m_nPlanAt = kPlanDone;
  }

  // Cuts out the block from nStart to nEnd (both brought in) for decoding.
  std::shared_ptr<Block> CutBlock(uint64_t nStart, uint64_t nEnd, int nLevel) {
    auto block = std::make_shared<Block>(m_stock);
    block->nStart = nStart;
    block->nEnd = nEnd;
    block->nLevel = nLevel;
    block->nCrc = static_cast<uint32_t>(Bits(nStart + 48, 32));
    const size_t nFirst = static_cast<size_t>(nStart / 8 - m_nBase);
    const size_t nLast = std::min(m_window.size(), static_cast<size_t>((nEnd + 7) / 8 - m_nBase));
    block->stream = BlockStream(*block, m_window.data() + nFirst, nLast - nFirst);
    return block;
  }

  // After the block that ends at the signature c.
  void PlanAfterBlock(const Candidate& c) {
    if (!c.bEnd) {
      m_nPlanAt = kPlanBlock;
      m_nPlanBit = c.nBit;
    } else {
      PlanStreamEnd(c.nBit);
    }
  }

  void PlanStreamEnd(uint64_t nBit) {
    if (!EnsureBits(nBit + 80)) return Finish(CDecodeStream::kDamaged);
    Push(Item::kStreamEnd);
    m_items.back().nStoredCrc = static_cast<uint32_t>(Bits(nBit + 48, 32));
    m_nPlanAt = kPlanHeader;
    m_nPlanBit = (nBit + 80 + 7) / 8 * 8;
  }

  void PlanHeader() {
    const uint64_t nByte = m_nPlanBit / 8;
    EnsureBits((nByte + 4) * 8);
    const uint64_t nHave = std::min<uint64_t>(4, m_nBase + m_window.size() - nByte);
    // Like bzip2, a further stream follows only where its signature does; anything
    // else after the first stream is ignored. The signature is checked byte by byte,
    // so that a file cut inside it counts as damaged.
    if (nHave == 0 && m_nStreams > 0) return Finish(CDecodeStream::kEnded);
    static const char kSignature[] = "BZh";
    for (uint64_t i = 0; i < 4; ++i) {
      if (i >= nHave) return Finish(CDecodeStream::kDamaged);
      const unsigned c = m_window[static_cast<size_t>(nByte + i - m_nBase)];
      const bool bGood = i < 3 ? c == static_cast<unsigned char>(kSignature[i]) : c >= '1' && c <= '9';
      if (!bGood) return Finish(m_nStreams > 0 ? CDecodeStream::kEnded : CDecodeStream::kDamaged);
    }
    m_nLevel = m_window[static_cast<size_t>(nByte + 3 - m_nBase)] - '0';
    ++m_nStreams;
    Push(Item::kStreamStart);
    const uint64_t nFirst = nByte * 8 + 32;
    if (!EnsureBits(nFirst + 48)) return Finish(CDecodeStream::kDamaged);
    const uint64_t nWord = Bits(nFirst, 48);
    if (nWord == kEndMagic) return PlanStreamEnd(nFirst);
    if (nWord != kBlockMagic) return Finish(CDecodeStream::kDamaged);
    m_nPlanAt = kPlanBlock;
    m_nPlanBit = nFirst;
  }

  // False, planning nothing, when the block does not fit in the budget beside those
  // in flight.
  bool PlanBlock() {
    const uint64_t nStart = m_nPlanBit;
    Candidate c;
    if (!FindCandidate(nStart + 80, nStart + MaxBlockBits(m_nLevel), c)) {
      Finish(CDecodeStream::kDamaged);
      return true;
    }
    const size_t nCharge = BlockCharge(m_nLevel, (c.nBit - nStart) / 8);
    if (m_nBlocks > 0 && m_nCharged + nCharge > m_nBudget) return false;
    Push(Item::kBlock);
    Item& item = m_items.back();
    item.block = CutBlock(nStart, c.nBit, m_nLevel);
    item.block->nCharge = nCharge;
    std::shared_ptr<Block> block = item.block;
    item.done = m_pool.Run([block] { DecodeBlock(*block); });
    ++m_nBlocks;
    m_nCharged += nCharge;
    PlanAfterBlock(c);
    return true;
  }

  void Plan() {
    const int nMaxBlocks = MaxBlocksFor(m_pool.GetThreads());
    while (m_nPlanAt != kPlanDone && m_nBlocks < nMaxBlocks && m_items.size() < size_t(4 * nMaxBlocks)) {
      if (m_nPlanAt == kPlanHeader)
        PlanHeader();
      else if (!PlanBlock())
        break;
    }
  }

  // The head block was handed out.
  void Retire() {
    --m_nBlocks;
    m_nCharged -= m_items.front().block->nCharge;
  }

  // The block at the head did not decode: its end was a signature inside its data, or
  // it is damaged. Everything planned after it goes; the block is tried up to each
  // further signature in turn, as far as a block can reach.
  bool Recover() {
    Block& block = *m_items.front().block;
    while (m_items.size() > 1) {
      if (m_items.back().block) m_items.back().block->bCancelled = true;
      m_items.pop_back();
    }
    m_nBlocks = 1;
    m_nCharged = block.nCharge;
    for (;;) {
      Candidate c;
      if (!FindCandidate(block.nEnd + 1, block.nStart + MaxBlockBits(block.nLevel), c)) return false;
      std::shared_ptr<Block> retry = CutBlock(block.nStart, c.nBit, block.nLevel);
      DecodeBlock(*retry);
      if (retry->bOk) {
        retry->nCharge = block.nCharge;
        m_items.front().block = retry;
        m_nLevel = retry->nLevel;
        PlanAfterBlock(c);
        return true;
      }
      block.nEnd = c.nBit;
    }
  }

  // Lets go of the input no planned block needs any more: a block that decoded well
  // is never cut again, so only the first one not known to have is kept from.
  void Trim() {
    uint64_t nKeep = m_nPlanBit;
    for (Item& item : m_items)
      if (item.block && !(item.done.valid() && item.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                          item.block->bOk)) {
        nKeep = item.block->nStart;
        break;
      }
    const uint64_t nKeepByte = nKeep / 8;
    if (nKeepByte > m_nBase && (nKeepByte - m_nBase) * 4 >= m_window.size()) {
      m_window.erase(m_window.begin(), m_window.begin() + static_cast<size_t>(nKeepByte - m_nBase));
      m_nBase = nKeepByte;
    }
    while (!m_candidates.empty() && m_candidates.front().nBit < nKeep) m_candidates.pop_front();
  }
};

CParallelBzip2Stream::CParallelBzip2Stream(CByteSource& input, int nThreads, size_t nBudget)
    : m_pState(new State(input, nThreads, nBudget)) {}

CParallelBzip2Stream::~CParallelBzip2Stream() { delete m_pState; }

size_t CParallelBzip2Stream::Read(unsigned char* pBuffer, size_t nLength) {
  if (m_nStatus != kReading || nLength == 0) return 0;
  State& s = *m_pState;
  size_t nDone = 0;
  while (nDone < nLength) {
    s.Plan();
    Item& head = s.m_items.front();
    if (head.nKind == Item::kFinish) {
      m_nStatus = head.nFinish;
      break;
    }
    if (head.nKind == Item::kStreamStart) {
      s.m_nCombined = 0;
    } else if (head.nKind == Item::kStreamEnd) {
      if (head.nStoredCrc != s.m_nCombined) {
        m_nStatus = kDamaged;
        break;
      }
    } else {
      if (!s.m_bHeadTaken) {
        head.done.wait();
        if (!head.block->bOk && !s.Recover()) {
          m_nStatus = kDamaged;
          break;
        }
        Block& block = *s.m_items.front().block;
        s.m_nCombined = ((s.m_nCombined << 1) | (s.m_nCombined >> 31)) ^ block.nCrc;
        s.m_bHeadTaken = true;
        s.m_nOutPos = 0;
        if (!block.bHeld) {
          s.m_headStream = bz_stream();
          if (BZ2_bzDecompressInit(&s.m_headStream, 0, 0) != BZ_OK) {
            m_nStatus = kDamaged;
            break;
          }
          s.m_bStreaming = true;
          s.m_headStream.next_in = reinterpret_cast<char*>(block.stream.data());
          s.m_headStream.avail_in = static_cast<unsigned>(block.stream.size());
        }
      }
      Block& block = *s.m_items.front().block;
      if (s.m_bStreaming) {
        bz_stream& bs = s.m_headStream;
        const size_t nAsk = std::min<size_t>(nLength - nDone, 0x40000000);
        bs.next_out = reinterpret_cast<char*>(pBuffer + nDone);
        bs.avail_out = static_cast<unsigned>(nAsk);
        const int nResult = BZ2_bzDecompress(&bs);
        nDone += nAsk - bs.avail_out;
        if (nResult == BZ_OK && (bs.avail_in > 0 || bs.avail_out == 0)) continue;
        BZ2_bzDecompressEnd(&bs);
        s.m_bStreaming = false;
        // The block decoded well once already: only memory can fail it now.
        if (nResult != BZ_STREAM_END) {
          m_nStatus = kDamaged;
          break;
        }
      } else {
        if (s.m_nOutPos < block.nOut) {
          const size_t nOffset = s.m_nOutPos % kOutPiece;
          const size_t n = std::min({nLength - nDone, block.nOut - s.m_nOutPos, kOutPiece - nOffset});
          memcpy(pBuffer + nDone, block.out[s.m_nOutPos / kOutPiece] + nOffset, n);
          nDone += n;
          s.m_nOutPos += n;
          if (s.m_nOutPos < block.nOut) continue;
        }
      }
      s.m_bHeadTaken = false;
      s.Retire();
    }
    s.m_items.pop_front();
    s.Trim();
  }
  return nDone;
}
