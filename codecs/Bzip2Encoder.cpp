#include "Bzip2Encoder.h"

#include <bzlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "WorkerPool.h"

namespace {

const uint64_t kBlockMagic = 0x314159265359ull;
const uint64_t kEndMagic = 0x177245385090ull;
const int kHeaderBits = 32;  // "BZh" and the level digit
// Each block's compressor holds about seven and a half bytes a block byte (its sort
// arrays) besides the block and its output, so about nine bytes a block byte a
// worker; the workers stay within this, which leaves the rest of the program's
// peak within 64 MiB.
const size_t kWorkerBudget = 58u << 20;
const size_t kBytesPerBlockByte = 9;
const size_t kMaxThreads = 8;
const size_t kSpareBuffers = 2;
// The run-length form is expanded into pieces of this size on its way into libbzip2.
const size_t kExpandPiece = 64 * 1024;

// The block limit libbzip2 sets for a level.
size_t BlockLimit(int nLevel) { return 100000u * nLevel - 19; }

// Room for a block's run-length form (the limit and the last run) and for its
// stream, which is at most about 1 % larger than its input.
size_t BufferSize(int nLevel) { return BlockLimit(nLevel) + BlockLimit(nLevel) / 50 + 1024; }

// A compressor's tables (seven and a half bytes a block byte), handed to libbzip2 block
// after block: tables allocated afresh are faulted in and cleared by the system
// each time, which costs half as much again as the compression itself.
class CTables {
public:
  CTables() = default;
  CTables(const CTables&) = delete;
  CTables& operator=(const CTables&) = delete;
  ~CTables() {
    for (const Chunk& c : m_chunks) std::free(c.p);
  }

  static void* Allocate(void* pOpaque, int n, int m) {
    return static_cast<CTables*>(pOpaque)->Take(static_cast<size_t>(n) * static_cast<size_t>(m));
  }
  static void Free(void*, void*) {}  // kept until the tables go
  void Rewind() { m_nNext = 0; }

private:
  struct Chunk {
    void* p;
    size_t nSize;
  };

  // libbzip2 asks for the same sizes in the same order for each block of a level.
  void* Take(size_t nSize) {
    if (m_nNext == m_chunks.size()) m_chunks.push_back(Chunk{nullptr, 0});
    Chunk& c = m_chunks[m_nNext];
    if (c.nSize < nSize) {
      std::free(c.p);
      c.p = std::malloc(nSize);
      c.nSize = c.p ? nSize : 0;
      if (!c.p) return nullptr;
    }
    ++m_nNext;
    return c.p;
  }

  std::vector<Chunk> m_chunks;
  size_t m_nNext = 0;
};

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

// What blocks were made with and are done with, for the next blocks, for the same
// reason as the tables: tables (at most a set a worker) and a few buffers.
struct Spares {
  std::mutex mutex;
  std::vector<std::unique_ptr<CTables>> tables;
  std::vector<Buffer> buffers;

  std::unique_ptr<CTables> TakeTables() {
    std::lock_guard<std::mutex> lock(mutex);
    if (tables.empty()) return std::unique_ptr<CTables>(new CTables);
    std::unique_ptr<CTables> p = std::move(tables.back());
    tables.pop_back();
    return p;
  }
  void Give(std::unique_ptr<CTables> p) {
    p->Rewind();
    std::lock_guard<std::mutex> lock(mutex);
    tables.push_back(std::move(p));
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
  Buffer out;   // a one-block stream
  uint64_t nBits = 0;  // the block's bits in it, after the header
  uint32_t nCrc = 0;
  int nLevel = 9;
  EncodeResult nResult = kEncodeFailed;
  std::atomic<bool> bCancelled{false};
};

// Undoes the run-length step: four equal bytes are followed by a count of more.
// nEqual carries the count of equal bytes seen across calls (5 after a count).
size_t ExpandRuns(const unsigned char* p, size_t n, size_t* pnUsed, int* pnEqual, int* pnLast, unsigned char* out,
                  size_t nRoom) {
  size_t nOut = 0, i = 0;
  int nEqual = *pnEqual, nLast = *pnLast;
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (nEqual == 4) {
      if (nOut + c > nRoom) break;
      std::fill(out + nOut, out + nOut + c, static_cast<unsigned char>(nLast));
      nOut += c;
      nEqual = 0;
      nLast = -1;
      continue;
    }
    if (nOut == nRoom) break;
    out[nOut++] = c;
    nEqual = c == nLast ? nEqual + 1 : 1;
    nLast = c;
  }
  *pnUsed = i;
  *pnEqual = nEqual;
  *pnLast = nLast;
  return nOut;
}

bool BitAt(const unsigned char* v, uint64_t nBit) { return (v[nBit >> 3] >> (7 - (nBit & 7))) & 1; }

uint64_t BitsAt(const unsigned char* v, uint64_t nBit, int nCount) {
  uint64_t value = 0;
  for (int i = 0; i < nCount; ++i) value = value << 1 | BitAt(v, nBit + i);
  return value;
}

// Finds the block's bits in a one-block stream: after the header, before the end
// marker, the combined CRC (the block's own, for one block) and the zero padding.
bool LocateBlock(Block& block) {
  const unsigned char* v = block.out.p.get();
  if (block.out.nSize < 4 + 10 + 10) return false;
  const uint64_t nTotal = uint64_t(block.out.nSize) * 8;
  if (BitsAt(v, kHeaderBits, 48) != kBlockMagic) return false;
  block.nCrc = static_cast<uint32_t>(BitsAt(v, kHeaderBits + 48, 32));
  for (int nPad = 0; nPad < 8; ++nPad) {
    const uint64_t nEnd = nTotal - nPad - 80;
    if (BitsAt(v, nTotal - nPad, nPad) != 0) continue;
    if (BitsAt(v, nEnd, 48) != kEndMagic || BitsAt(v, nEnd + 48, 32) != block.nCrc) continue;
    block.nBits = nEnd - kHeaderBits;
    return true;
  }
  return false;
}

void CompressBlock(Block& block, CTables& tables, Spares& spares) {
  if (block.bCancelled) return;
  bz_stream bz = bz_stream();
  bz.bzalloc = CTables::Allocate;
  bz.bzfree = CTables::Free;
  bz.opaque = &tables;
  const int nInit = BZ2_bzCompressInit(&bz, block.nLevel, 0, 0);
  if (nInit != BZ_OK) {
    block.nResult = nInit == BZ_MEM_ERROR ? kEncodeNoMemory : kEncodeFailed;
    return;
  }
  // Before each byte of the block's input the block is short of the limit, so
  // libbzip2 makes one block of it; only the last byte may bring it to the limit,
  // which is why the last piece goes in with the finish, not before it.
  std::vector<unsigned char> piece(kExpandPiece);
  size_t nDone = 0, nOut = 0;
  int nEqual = 0, nLast = -1;
  bool bOk = true, bEnded = false;
  while (bOk && !bEnded) {
    size_t nUsed = 0;
    const size_t n = ExpandRuns(block.runs.p.get() + nDone, block.runs.nSize - nDone, &nUsed, &nEqual, &nLast,
                                piece.data(), piece.size());
    nDone += nUsed;
    bz.next_in = reinterpret_cast<char*>(piece.data());
    bz.avail_in = static_cast<unsigned>(n);
    if (nDone < block.runs.nSize) {
      while (bOk && bz.avail_in > 0) bOk = BZ2_bzCompress(&bz, BZ_RUN) == BZ_RUN_OK;
      continue;
    }
    // The last piece is libbzip2's now. A block's stream is at most about 1 % larger
    // than its input, and its input is at most the block size.
    spares.Give(block.runs);
    block.out = spares.TakeBuffer(BufferSize(block.nLevel));
    Buffer& out = block.out;
    while (bOk) {
      bz.next_out = reinterpret_cast<char*>(out.p.get() + nOut);
      bz.avail_out = static_cast<unsigned>(out.nCapacity - nOut);
      const int nResult = BZ2_bzCompress(&bz, BZ_FINISH);
      nOut = out.nCapacity - bz.avail_out;
      if (nResult == BZ_STREAM_END) break;
      if (nResult != BZ_FINISH_OK) {
        bOk = false;
      } else if (bz.avail_out == 0) {
        Buffer larger;
        larger.Make(out.nCapacity * 2);
        std::copy(out.p.get(), out.p.get() + nOut, larger.p.get());
        out = std::move(larger);
      }
    }
    bEnded = true;
  }
  BZ2_bzCompressEnd(&bz);
  block.out.nSize = nOut;
  if (bOk && LocateBlock(block)) block.nResult = kEncodeOk;
}

void CompressBlockWith(Block& block, Spares& spares) {
  std::unique_ptr<CTables> tables = spares.TakeTables();
  CompressBlock(block, *tables, spares);
  spares.Give(std::move(tables));
}

struct InFlight {
  std::shared_ptr<Block> block;
  std::future<void> done;
};

}  // namespace

struct CBzip2Encoder::State {
  explicit State(int nThreads) : m_nAsked(nThreads) {}

  const int m_nAsked;
  int m_nLevel = 9;
  size_t m_nLimit = BlockLimit(9);
  int m_nThreads = 1;
  size_t m_nMaxBlocks = 1;
  // Before the pool, so that it outlasts the blocks the workers still finish.
  std::shared_ptr<Spares> m_pSpares = std::make_shared<Spares>();
  std::unique_ptr<CWorkerPool> m_pPool;  // started for a stream's second block
  // The block being filled, in libbzip2's own run-length form: the runs ended so
  // far, and the run still open (its byte, 256 for none, and its length).
  Buffer m_runs;
  int m_nRunByte = 256;
  int m_nRunLength = 0;
  std::deque<InFlight> m_inFlight;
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
    m_pSpares->Give(m_runs);
    m_runs = m_pSpares->TakeBuffer(BufferSize(nLevel));
    m_nRunByte = 256;
    m_nRunLength = 0;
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
    // The common case first: bytes unlike the one before end a run of one.
    while (i < n && m_runs.nSize < m_nLimit) {
      const int c = p[i];
      if (c != m_nRunByte && m_nRunLength == 1) {
        runs[m_runs.nSize++] = static_cast<unsigned char>(m_nRunByte);
        m_nRunByte = c;
      } else if (c != m_nRunByte || m_nRunLength == 255) {
        if (m_nRunByte < 256) EndRun();
        m_nRunByte = c;
        m_nRunLength = 1;
      } else {
        ++m_nRunLength;
      }
      ++i;
    }
    return i;
  }

  bool BlockFull() const { return m_runs.nSize >= m_nLimit; }

  void Submit(bool bHere) {
    auto block = std::make_shared<Block>();
    block->nLevel = m_nLevel;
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

  // Hands on the oldest block's bits; bWait false: only if it is done.
  EncodeResult Drain(CEncodeBuffer& out, bool bWait) {
    InFlight& head = m_inFlight.front();
    if (!bWait && head.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return kEncodeOk;
    head.done.wait();
    const Block& block = *head.block;
    if (block.nResult != kEncodeOk) return block.nResult;
    if (!PutHeader(out) || !PutBits(out, block.out.p.get() + kHeaderBits / 8, block.nBits)) return kEncodeFlushFailed;
    m_nCombinedCrc = (m_nCombinedCrc << 1 | m_nCombinedCrc >> 31) ^ block.nCrc;
    m_pSpares->Give(head.block->out);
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
  const size_t nCap = std::clamp<size_t>(kWorkerBudget / nEach, 1, kMaxThreads);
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
      while (s.m_inFlight.size() >= s.m_nMaxBlocks) {
        const EncodeResult nResult = s.Drain(out, true);
        if (nResult != kEncodeOk) return nResult;
      }
      s.Submit(false);
    }
    const size_t n = s.Take(p, nLength);
    p += n;
    nLength -= n;
  }
  // What is done already goes on, so that the output flows while the input does.
  return s.DrainReady(out);
}

EncodeResult CBzip2Encoder::Finish(CEncodeBuffer& out) {
  State& s = *m_pState;
  if (s.m_nRunByte < 256) s.EndRun();
  s.m_nRunByte = 256;
  s.m_nRunLength = 0;
  // A stream of one block (most files of an archive) is compressed on this thread,
  // without starting the workers.
  if (s.m_runs.nSize) s.Submit(s.m_inFlight.empty());
  while (!s.m_inFlight.empty()) {
    const EncodeResult nResult = s.Drain(out, true);
    if (nResult != kEncodeOk) return nResult;
  }
  if (!s.PutHeader(out) || !s.PutValue(out, kEndMagic, 48) || !s.PutValue(out, s.m_nCombinedCrc, 32))
    return kEncodeFlushFailed;
  if (s.m_nBitCount && !s.PutValue(out, 0, 8 - s.m_nBitCount)) return kEncodeFlushFailed;
  return kEncodeOk;
}
