#include "Bzip2Encoder.h"

#include <isa-l/crc.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Bzip2Block.h"
#include "Bzip2BlockEncoder.h"
#include "WorkerPool.h"

namespace {

// Each block's encoder holds five bytes a block byte (its suffix array, and the
// sorted block, whose room then takes the bits), the block itself one more, and the
// blocks waiting their turn (one more than the workers) less than another; the
// workers and the bits of the blocks done ahead of an older one (below) stay within
// this, which leaves the rest of the program's peak within 64 MiB.
const size_t kWorkerBudget = 58u << 20;
const size_t kBytesPerBlockByte = 7;
const size_t kMaxThreads = 8;
const size_t kSpareBuffers = 2;
// Blocks done before an older one that is not are kept, up to four times as many as
// the workers and this many bytes of their bits (about four blocks that do not
// shrink, some thirty of text), so that a slow block (on a busy machine, a worker
// that lost its processor for a while) does not leave the other workers idle until
// it is done.
const size_t kDoneAheadPerThread = 4;
const size_t kDoneAheadBytes = 4u << 20;

// The block limit libbzip2 sets for a level: the blocks are cut where its are.
size_t BlockLimit(int nLevel) { return 100000u * nLevel - 19; }

// Room for a block's run-length form: the limit and the last run.
size_t BufferSize(int nLevel) { return BlockLimit(nLevel) + 5; }

// A buffer of a block: its run-length form, then its one-block stream. Not
// cleared when made, as what is written into it is all that is read.
struct Buffer {
  std::unique_ptr<unsigned char[]> p;
  size_t nCapacity = 0;
  size_t nSize = 0;

  void Make(size_t n) {
    p.reset(new unsigned char[n]);
    nCapacity = n;
    nSize = 0;
  }
};

// What blocks were made with and are done with, for the next blocks: arrays
// allocated afresh are faulted in and cleared by the system each time, which costs
// a good part of what the compression itself does. Encoders (at most one a worker)
// and a few buffers. Also where the workers tell that a block is done.
struct Spares {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::unique_ptr<CBzip2BlockEncoder>> encoders;
  std::vector<Buffer> buffers;

  std::unique_ptr<CBzip2BlockEncoder> TakeEncoder() {
    std::lock_guard<std::mutex> lock(mutex);
    if (encoders.empty()) return std::unique_ptr<CBzip2BlockEncoder>(new CBzip2BlockEncoder);
    std::unique_ptr<CBzip2BlockEncoder> p = std::move(encoders.back());
    encoders.pop_back();
    return p;
  }
  void Give(std::unique_ptr<CBzip2BlockEncoder> p) {
    std::lock_guard<std::mutex> lock(mutex);
    encoders.push_back(std::move(p));
  }
  Buffer TakeBuffer(size_t nCapacity) {
    Buffer b;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!buffers.empty()) {
        b = std::move(buffers.back());
        buffers.pop_back();
      }
    }
    if (b.nCapacity < nCapacity) b.Make(nCapacity);
    b.nSize = 0;
    return b;
  }
  void Give(Buffer& b) {
    if (!b.p) return;
    Buffer mine = std::move(b);
    b = Buffer();
    std::lock_guard<std::mutex> lock(mutex);
    // Those in flight come back before they are needed again; more would be kept idle.
    if (buffers.size() < kSpareBuffers) buffers.push_back(std::move(mine));
  }
};

struct Block {
  Buffer runs;  // the input after the first run-length step
  Buffer out;   // the block's bits, from its signature on
  uint64_t nBits = 0;
  uint32_t nCrc = 0;
  int nLevel = 9;
  EncodeResult nResult = kEncodeFailed;
  std::atomic<bool> bCancelled{false};
  std::atomic<bool> bDone{false};
};

void CompressBlock(Block& block, CBzip2BlockEncoder& encoder, Spares& spares) {
  if (block.bCancelled) return;
  const CBzip2BlockEncoder::Result nResult = encoder.Encode(block.runs.p.get(), block.runs.nSize, block.nCrc);
  spares.Give(block.runs);
  if (nResult != CBzip2BlockEncoder::kEncoded) {
    if (nResult == CBzip2BlockEncoder::kNoMemory) block.nResult = kEncodeNoMemory;
    return;
  }
  // The bits are kept at their size while the block waits its turn.
  block.nBits = encoder.GetBitCount();
  const size_t nBytes = static_cast<size_t>((block.nBits + 7) / 8);
  block.out.p.reset(new (std::nothrow) unsigned char[nBytes]);
  if (!block.out.p) {
    block.nResult = kEncodeNoMemory;
    return;
  }
  std::copy(encoder.GetBits(), encoder.GetBits() + nBytes, block.out.p.get());
  block.out.nCapacity = block.out.nSize = nBytes;
  block.nResult = kEncodeOk;
}

void CompressBlockWith(Block& block, Spares& spares) {
  std::unique_ptr<CBzip2BlockEncoder> encoder = spares.TakeEncoder();
  CompressBlock(block, *encoder, spares);
  spares.Give(std::move(encoder));
  block.bDone.store(true, std::memory_order_release);
  // Taken, however briefly, so that the writer cannot miss it between looking and
  // waiting.
  { std::lock_guard<std::mutex> lock(spares.mutex); }
  spares.done.notify_all();
}

// bzip2's CRC run on from the bare register, by ISA-L, which folds the bytes with
// carry-less multiplies several times as fast as a table can.
uint32_t CrcUpdate(uint32_t nCrc, const unsigned char* p, size_t n) {
  return ~crc32_ieee(~nCrc, const_cast<unsigned char*>(p), n);
}

// How many of the first nMax bytes at p are c, until the first that is not.
size_t CountSame(const unsigned char* p, size_t nMax, unsigned char c) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i key = _mm_set1_epi8(static_cast<char>(c));
  for (; i + 16 <= nMax; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned nSame = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, key)));
    if (nSame != 0xFFFF) return i + static_cast<size_t>(__builtin_ctz(~nSame));
  }
#endif
  while (i < nMax && p[i] == c) ++i;
  return i;
}

struct InFlight {
  std::shared_ptr<Block> block;
  std::future<void> done;
  bool Done() const { return block->bDone.load(std::memory_order_acquire); }
};

}  // namespace

struct CBzip2Encoder::State {
  explicit State(int nThreads) : m_nAsked(nThreads) {}

  const int m_nAsked;
  int m_nLevel = 9;
  size_t m_nLimit = BlockLimit(9);
  int m_nThreads = 1;
  size_t m_nMaxBlocks = 1;  // waiting or being compressed
  size_t m_nMaxInFlight = 1;  // those and the ones done that wait for an older one
  // Before the pool, so that it outlasts the blocks the workers still finish.
  std::shared_ptr<Spares> m_pSpares = std::make_shared<Spares>();
  std::unique_ptr<CWorkerPool> m_pPool;  // started for a stream's second block
  // The block being filled, in the format's run-length form: the runs ended so
  // far, and the run still open (its byte, 256 for none, and its length).
  Buffer m_runs;
  int m_nRunByte = 256;
  int m_nRunLength = 0;
  std::deque<InFlight> m_inFlight;
  // The CRC registers of the bytes taken since the block began and, once it is full,
  // of the full block: the byte that ended its last run opens the next one.
  uint32_t m_nCrc = 0xFFFFFFFFu;
  uint32_t m_nFullCrc = 0xFFFFFFFFu;
  uint32_t m_nCombinedCrc = 0;
  bool m_bHeaderDone = false;
  uint64_t m_nBitBuffer = 0;  // output bits not yet a whole byte
  int m_nBitCount = 0;

  void Reset(int nLevel) {
    Cancel();
    m_nLevel = nLevel;
    m_nLimit = BlockLimit(nLevel);
    m_nThreads = CBzip2Encoder::ThreadsFor(m_nAsked, nLevel);
    // One block more than the workers, so that one is ready when a worker is free.
    m_nMaxBlocks = m_nThreads == 1 ? 1 : m_nThreads + 1;
    m_nMaxInFlight = m_nThreads == 1 ? 1 : m_nMaxBlocks + kDoneAheadPerThread * m_nThreads;
    m_pSpares->Give(m_runs);
    m_runs = m_pSpares->TakeBuffer(BufferSize(nLevel));
    m_nRunByte = 256;
    m_nRunLength = 0;
    m_nCrc = m_nFullCrc = 0xFFFFFFFFu;
    m_nCombinedCrc = 0;
    m_bHeaderDone = false;
    m_nBitBuffer = 0;
    m_nBitCount = 0;
  }

  void Cancel() {
    for (InFlight& f : m_inFlight) f.block->bCancelled = true;
    m_inFlight.clear();
  }

  void EndRun() {
    const unsigned char c = static_cast<unsigned char>(m_nRunByte);
    unsigned char* p = m_runs.p.get() + m_runs.nSize;
    if (m_nRunLength < 4) {
      for (int i = 0; i < m_nRunLength; ++i) p[i] = c;
      m_runs.nSize += m_nRunLength;
    } else {
      p[0] = p[1] = p[2] = p[3] = c;
      p[4] = static_cast<unsigned char>(m_nRunLength - 4);
      m_runs.nSize += 5;
    }
  }

  // libbzip2's step, byte for byte: a block ends when, before a byte is taken, the
  // runs ended reach the limit; the run still open (one byte then) opens the next.
  // Returns the bytes taken, all of them or those before the block was full.
  size_t Take(const unsigned char* p, size_t n) {
    size_t i = 0;
    unsigned char* runs = m_runs.p.get();
    while (i < n && m_runs.nSize < m_nLimit) {
#if defined(__SSE2__)
      // The common case, sixteen bytes at a time: where no byte is like the one before,
      // each ends a run of one, so the runs ended are the bytes themselves, one behind.
      // The run open is then the byte before p[i], the last one taken.
      while (m_nRunLength == 1 && i > 0 && n - i >= 16 && m_nLimit - m_runs.nSize >= 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned nSame = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(before, here)));
        // Written whole, but counted only up to the first byte like the one before.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(runs + m_runs.nSize), before);
        const unsigned nTaken = nSame ? static_cast<unsigned>(__builtin_ctz(nSame)) : 16u;
        m_runs.nSize += nTaken;
        i += nTaken;
        m_nRunByte = p[i - 1];
        if (nSame) break;
      }
      if (i == n || m_runs.nSize >= m_nLimit) break;
#endif
      const int c = p[i];
      if (c == m_nRunByte && m_nRunLength < 255) {
        // The run goes on: as many bytes as are like it at once, which ends no run, so
        // that the block cannot fill among them.
        const size_t nMax = std::min<size_t>(n - i, static_cast<size_t>(255 - m_nRunLength));
        const size_t nSame = CountSame(p + i, nMax, static_cast<unsigned char>(c));
        m_nRunLength += static_cast<int>(nSame);
        i += nSame;
        continue;
      }
      if (m_nRunByte < 256) EndRun();
      m_nRunByte = c;
      m_nRunLength = 1;
      ++i;
    }
    return i;
  }

  bool BlockFull() const { return m_runs.nSize >= m_nLimit; }

  // Takes what it can of the n bytes at p into the block, their CRC included.
  size_t TakeCounted(const unsigned char* p, size_t n) {
    const size_t nTaken = Take(p, n);
    if (!BlockFull()) {
      m_nCrc = CrcUpdate(m_nCrc, p, nTaken);
    } else {
      m_nFullCrc = CrcUpdate(m_nCrc, p, nTaken - 1);
      m_nCrc = CrcUpdate(0xFFFFFFFFu, p + nTaken - 1, 1);
    }
    return nTaken;
  }

  void Submit(bool bHere, uint32_t nCrc) {
    auto block = std::make_shared<Block>();
    block->nLevel = m_nLevel;
    block->nCrc = ~nCrc;
    block->runs = std::move(m_runs);
    m_runs = m_pSpares->TakeBuffer(BufferSize(m_nLevel));
    InFlight f;
    f.block = block;
    if (!bHere && !m_pPool && m_nThreads > 1) m_pPool.reset(new CWorkerPool(m_nThreads));
    if (bHere || !m_pPool) {
      CompressBlockWith(*block, *m_pSpares);
      std::promise<void> done;
      done.set_value();
      f.done = done.get_future();
    } else {
      std::shared_ptr<Spares> pSpares = m_pSpares;
      f.done = m_pPool->Run([block, pSpares] { CompressBlockWith(*block, *pSpares); });
    }
    m_inFlight.push_back(std::move(f));
  }

  bool PutByte(CEncodeBuffer& out, unsigned char c) {
    if (out.m_nFill == out.m_nSize && !out.Flush()) return false;
    out.m_pData[out.m_nFill++] = c;
    return true;
  }

  // Appends nBits bits, the first ones the high bits of p[0].
  bool PutBits(CEncodeBuffer& out, const unsigned char* p, uint64_t nBits) {
    const int nShift = m_nBitCount;
    const uint64_t nWhole = nBits / 8;
    if (nShift == 0) {
      for (uint64_t i = 0; i < nWhole;) {
        if (out.m_nFill == out.m_nSize && !out.Flush()) return false;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(nWhole - i, out.m_nSize - out.m_nFill));
        std::copy(p + i, p + i + n, out.m_pData + out.m_nFill);
        out.m_nFill += n;
        i += n;
      }
    } else {
      unsigned carry = static_cast<unsigned>(m_nBitBuffer);  // nShift bits
      for (uint64_t i = 0; i < nWhole; ++i) {
        const unsigned value = carry << 8 | p[i];
        if (!PutByte(out, static_cast<unsigned char>(value >> nShift))) return false;
        carry = value & ((1u << nShift) - 1);
      }
      m_nBitBuffer = carry;
    }
    const int nRest = static_cast<int>(nBits % 8);
    if (nRest) return PutValue(out, p[nWhole] >> (8 - nRest), nRest);
    return true;
  }

  bool PutValue(CEncodeBuffer& out, uint64_t value, int nBits) {
    for (int i = nBits - 1; i >= 0; --i) {
      m_nBitBuffer = m_nBitBuffer << 1 | ((value >> i) & 1);
      if (++m_nBitCount == 8) {
        m_nBitCount = 0;
        const unsigned char c = static_cast<unsigned char>(m_nBitBuffer);
        m_nBitBuffer = 0;
        if (!PutByte(out, c)) return false;
      }
    }
    return true;
  }

  bool PutHeader(CEncodeBuffer& out) {
    if (m_bHeaderDone) return true;
    m_bHeaderDone = true;
    return PutValue(out, uint32_t('B') << 24 | uint32_t('Z') << 16 | uint32_t('h') << 8 | ('0' + m_nLevel), 32);
  }

  // Whether another block may be taken in: not too many waiting or being compressed,
  // and not too many bits of those done kept for an older one.
  bool HasRoom() const {
    if (m_inFlight.size() >= m_nMaxInFlight) return false;
    size_t nUnfinished = 0, nDoneBytes = 0;
    for (const InFlight& f : m_inFlight) {
      if (f.Done())
        nDoneBytes += f.block->out.nSize;
      else
        ++nUnfinished;
    }
    return nUnfinished < m_nMaxBlocks && nDoneBytes <= kDoneAheadBytes;
  }

  // Waits until the oldest block is done or another block may be taken in.
  EncodeResult MakeRoom(CEncodeBuffer& out) {
    for (;;) {
      const EncodeResult nResult = DrainReady(out);
      if (nResult != kEncodeOk) return nResult;
      if (HasRoom()) return kEncodeOk;
      std::unique_lock<std::mutex> lock(m_pSpares->mutex);
      m_pSpares->done.wait(lock, [this] { return m_inFlight.front().Done() || HasRoom(); });
    }
  }

  // Hands on the oldest block's bits; bWait false: only if it is done.
  EncodeResult Drain(CEncodeBuffer& out, bool bWait) {
    InFlight& head = m_inFlight.front();
    if (!bWait && !head.Done()) return kEncodeOk;
    head.done.wait();
    const Block& block = *head.block;
    if (block.nResult != kEncodeOk) return block.nResult;
    if (!PutHeader(out) || !PutBits(out, block.out.p.get(), block.nBits)) return kEncodeFlushFailed;
    m_nCombinedCrc = bzip2fmt::CombineCrc(m_nCombinedCrc, block.nCrc);
    m_inFlight.pop_front();
    return kEncodeOk;
  }

  EncodeResult DrainReady(CEncodeBuffer& out) {
    while (!m_inFlight.empty()) {
      const size_t nBefore = m_inFlight.size();
      const EncodeResult nResult = Drain(out, false);
      if (nResult != kEncodeOk) return nResult;
      if (m_inFlight.size() == nBefore) break;
    }
    return kEncodeOk;
  }
};

int CBzip2Encoder::ThreadsFor(int nAsked, int nBlockLevel) {
  const size_t nEach = kBytesPerBlockByte * BlockLimit(std::clamp(nBlockLevel, 1, 9));
  const size_t nCap = std::clamp<size_t>((kWorkerBudget - kDoneAheadBytes) / nEach, 1, kMaxThreads);
  return static_cast<int>(std::min<size_t>(CWorkerPool::ThreadsFor(nAsked), nCap));
}

CBzip2Encoder::CBzip2Encoder(int nThreads) : m_pState(new State(nThreads)) {}

CBzip2Encoder::~CBzip2Encoder() {
  End();
  delete m_pState;
}

EncodeResult CBzip2Encoder::Begin(int nBlockLevel) {
  End();
  if (nBlockLevel < 1 || nBlockLevel > 9) return kEncodeFailed;
  m_pState->Reset(nBlockLevel);
  m_bOpen = true;
  return kEncodeOk;
}

void CBzip2Encoder::End() {
  if (m_bOpen) m_pState->Cancel();
  m_bOpen = false;
}

EncodeResult CBzip2Encoder::Write(const void* pData, size_t nLength, CEncodeBuffer& out) {
  State& s = *m_pState;
  const unsigned char* p = static_cast<const unsigned char*>(pData);
  while (nLength > 0) {
    if (s.BlockFull()) {
      const EncodeResult nResult = s.MakeRoom(out);
      if (nResult != kEncodeOk) return nResult;
      s.Submit(false, s.m_nFullCrc);
    }
    const size_t n = s.TakeCounted(p, nLength);
    p += n;
    nLength -= n;
  }
  // What is done already goes on, so that the output flows while the input does.
  return s.DrainReady(out);
}

EncodeResult CBzip2Encoder::Finish(CEncodeBuffer& out) {
  State& s = *m_pState;
  // Input that ends where a block is full ends that block with the byte that would
  // have opened the next, as libbzip2 does.
  uint32_t nCrc = s.m_nCrc;
  if (s.BlockFull()) {
    const unsigned char nOpening = static_cast<unsigned char>(s.m_nRunByte);
    nCrc = CrcUpdate(s.m_nFullCrc, &nOpening, 1);
  }
  if (s.m_nRunByte < 256) s.EndRun();
  s.m_nRunByte = 256;
  s.m_nRunLength = 0;
  // A stream of one block (most files of an archive) is compressed on this thread,
  // without starting the workers.
  if (s.m_runs.nSize) s.Submit(s.m_inFlight.empty(), nCrc);
  while (!s.m_inFlight.empty()) {
    const EncodeResult nResult = s.Drain(out, true);
    if (nResult != kEncodeOk) return nResult;
  }
  if (!s.PutHeader(out) || !s.PutValue(out, bzip2fmt::kEndMagic, 48) || !s.PutValue(out, s.m_nCombinedCrc, 32))
    return kEncodeFlushFailed;
  if (s.m_nBitCount && !s.PutValue(out, 0, 8 - s.m_nBitCount)) return kEncodeFlushFailed;
  return kEncodeOk;
}
