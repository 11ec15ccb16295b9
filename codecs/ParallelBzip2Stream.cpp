#include "ParallelBzip2Stream.h"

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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Bzip2Block.h"
#include "WorkerPool.h"

// A stream is "BZh" and the block-size digit, then blocks, each starting with a 48-bit
// signature and its CRC at any bit offset, then a 48-bit end signature, the combined CRC
// and padding to a whole byte. A block is only found by its signature, which compressed
// data may hold by chance; so a place is taken as the end of a block only when the block
// decodes up to exactly there with its own CRC right, and the stream's combined CRC
// checks the blocks as a whole.

namespace {

using bzip2fmt::kBlockMagic;
using bzip2fmt::kEndMagic;
using bzip2fmt::MaxBlockBits;
const uint64_t kMagicMask = 0xFFFFFFFFFFFFull;
const size_t kInPiece = 1 << 20;
// The window's room past its first piece, set aside at once and so never copied as it
// grows: only the part the window has ever filled takes memory. Short input, most
// files, never needs it.
const size_t kWindowRoom = 32 << 20;
const size_t kReadPiece = 256 * 1024;
// Output is kept in pieces, so that no block's output is copied as it grows.
const size_t kOutPiece = 256 * 1024;

// What a decoder holds for blocks of the level: each block is decoded into a table of
// four bytes a symbol; the room for its bytes is lent from the block's output.
size_t DecoderCharge(int nLevel) { return size_t(nLevel) * 100000 * 4 + (64 << 10); }

// The most output a decoded block keeps: the level's size and what the first stage's
// short runs add to it, in whole pieces. A block that gives more (long runs grow up to
// fifty-fold) keeps its decoder instead, so that no block holds more than it was
// charged for when it was planned.
size_t HeldOutput(int nLevel) {
  const size_t nLevelSize = size_t(nLevel) * 100000;
  return (nLevelSize + nLevelSize / 8 + kOutPiece - 1) / kOutPiece * kOutPiece;
}

// The room an input copy of n bytes is given.
size_t InputRoom(size_t n) { return (n + kOutPiece - 1) / kOutPiece * kOutPiece; }

// What a block in flight holds besides its decoder and the window: its own copy of its
// input until decoded, and its output.
size_t BlockCharge(int nLevel, uint64_t nInputBytes) {
  return HeldOutput(nLevel) + InputRoom(static_cast<size_t>(nInputBytes) + 1);
}

// The most blocks in flight for the pool's threads: twice as many as the threads, so
// that the workers go on with the blocks after one that is slow to decode instead of
// waiting for the reader to take it (the budget still bounds what they hold).
int MaxBlocksFor(int nThreads) { return nThreads == 1 ? 1 : 2 * nThreads; }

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

#if defined(__SSE2__)
// For each signature and shift, the two whole bytes of it before the byte it ends in,
// each sixteen times over.
struct SignaturePairs {
  alignas(16) unsigned char first[16][16] = {};
  alignas(16) unsigned char second[16][16] = {};
  constexpr SignaturePairs() {
    for (int k = 0; k < 8; ++k) {
      for (int i = 0; i < 16; ++i) {
        first[k][i] = static_cast<unsigned char>((kBlockMagic >> (16 - k)) & 0xFF);
        second[k][i] = static_cast<unsigned char>((kBlockMagic >> (8 - k)) & 0xFF);
        first[k + 8][i] = static_cast<unsigned char>((kEndMagic >> (16 - k)) & 0xFF);
        second[k + 8][i] = static_cast<unsigned char>((kEndMagic >> (8 - k)) & 0xFF);
      }
    }
  }
};
constexpr SignaturePairs kSignaturePairs;

// Whether a signature may end in one of the sixteen bytes at p, by the two whole
// bytes of it before the one it ends in, which few pairs of bytes are.
bool MayEndSignature(const unsigned char* p) {
  const __m128i before2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
  const __m128i before1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
  __m128i hit = _mm_setzero_si128();
  for (int j = 0; j < 16; ++j) {
    const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(kSignaturePairs.first[j]));
    const __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(kSignaturePairs.second[j]));
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(before2, first), _mm_cmpeq_epi8(before1, second)));
  }
  return _mm_movemask_epi8(hit) != 0;
}
#endif

// A block's own copy of its input, in room kept for reuse.
struct InputCopy {
  unsigned char* p = nullptr;
  size_t nSize = 0;
  size_t nRoom = 0;
};

// Big buffers kept for reuse from block to block: the decoders, the output pieces and
// the input copies pass between threads, and the allocator, given back buffers of
// many sizes on one thread and asked for them on another, would otherwise hold several
// times what is in use.
class BufferStock {
public:
  ~BufferStock() {
    for (unsigned char* p : m_free) std::free(p);
    for (const InputCopy& c : m_inputs) std::free(c.p);
  }
  // Room for n bytes: the smallest kept room that holds them, else new room in place
  // of the biggest kept one, so that no more rooms are kept than were in use at once.
  InputCopy GetInput(size_t n) {
    InputCopy c;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto best = m_inputs.end(), biggest = m_inputs.end();
      for (auto it = m_inputs.begin(); it != m_inputs.end(); ++it) {
        if (it->nRoom >= n && (best == m_inputs.end() || it->nRoom < best->nRoom)) best = it;
        if (biggest == m_inputs.end() || it->nRoom > biggest->nRoom) biggest = it;
      }
      if (best != m_inputs.end() || biggest != m_inputs.end()) {
        c = best != m_inputs.end() ? *best : *biggest;
        m_inputs.erase(best != m_inputs.end() ? best : biggest);
      }
    }
    if (c.nRoom < n) {
      std::free(c.p);
      m_nMade -= c.nRoom;
      c.nRoom = InputRoom(n);
      c.p = static_cast<unsigned char*>(std::malloc(c.nRoom));
      if (!c.p) c.nRoom = 0;
      m_nMade += c.nRoom;
    }
    c.nSize = c.p ? n : 0;
    return c;
  }
  void PutInput(InputCopy& c) {
    if (c.p) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_inputs.push_back(c);
    }
    c = InputCopy();
  }
  unsigned char* GetPiece() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_free.empty()) {
        unsigned char* p = m_free.back();
        m_free.pop_back();
        return p;
      }
    }
    unsigned char* p = static_cast<unsigned char*>(std::malloc(kOutPiece));
    if (p) m_nMade += kOutPiece;
    return p;
  }
  void PutPiece(unsigned char* p) {
    if (!p) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(p);
  }
  std::unique_ptr<CBzip2Block> GetDecoder() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_decoders.empty()) {
      ++m_nDecoders;
      return std::unique_ptr<CBzip2Block>(new CBzip2Block);
    }
    std::unique_ptr<CBzip2Block> p = std::move(m_decoders.back());
    m_decoders.pop_back();
    return p;
  }
  void PutDecoder(std::unique_ptr<CBzip2Block> p) {
    if (!p) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decoders.push_back(std::move(p));
  }
  // What the output pieces and input copies made so far hold, in use or kept.
  size_t GetMade() const { return m_nMade; }
  // Decoders made so far, in use or kept.
  int GetDecoders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDecoders;
  }

private:
  std::mutex m_mutex;
  std::vector<unsigned char*> m_free;
  std::vector<InputCopy> m_inputs;
  std::atomic<size_t> m_nMade{0};
  std::vector<std::unique_ptr<CBzip2Block>> m_decoders;
  int m_nDecoders = 0;
};

struct Candidate {
  uint64_t nBit;  // where the signature starts, from the start of the input
  bool bEnd;      // the end signature, not a block's
};

struct Block {
  explicit Block(BufferStock& stock) : stock(stock) {}
  ~Block() {
    stock.PutInput(input);
    for (unsigned char* p : out) stock.PutPiece(p);
    stock.PutDecoder(std::move(decoder));
  }
  BufferStock& stock;
  uint64_t nStart = 0;  // bits from the start of the input: the block's signature
  uint64_t nEnd = 0;    // the signature after it, or where the input given ends
  bool bEndKnown = true;  // else nEnd is found by decoding
  int nLevel = 9;
  uint32_t nCrc = 0;
  size_t nCharge = 0;  // by BlockCharge while in flight, then what it holds
  bool bCharged = false;  // the charge is what it holds
  bool bKeepsDecoder = false;  // counted among the decoders held by blocks
  InputCopy input;  // the bytes that hold the block's bits
  std::unique_ptr<CBzip2Block> decoder;  // kept when the output is not
  std::vector<unsigned char*> out;  // pieces of kOutPiece from the stock
  size_t nOut = 0;
  bool bOk = false;
  bool bShort = false;  // its bits run past nEnd: a later signature may end it
  bool bHeld = true;    // the whole output is in out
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

// Decodes the block and checks it, keeping its output up to HeldOutput. A block that
// gives more keeps its decoder instead, which gives the output again as it is read.
void DecodeBlock(Block& block) {
  block.bOk = false;
  if (block.bCancelled) return;
  std::unique_ptr<CBzip2Block> decoder = block.stock.GetDecoder();
  const uint64_t nFirstBit = block.nStart % 8;
  const uint64_t nEndBit = block.nEnd - block.nStart / 8 * 8;
  // The pieces the output goes to are lent to the decoder first, which needs that much
  // room only until the output begins.
  const size_t nHeldOutput = HeldOutput(block.nLevel);
  while (block.out.size() * kOutPiece < CBzip2Block::ScratchFor(block.nLevel)) {
    unsigned char* pPiece = block.stock.GetPiece();
    if (!pPiece) break;
    block.out.push_back(pPiece);
  }
  const CBzip2Block::Scratch scratchRoom = {block.out.data(), block.out.size(), kOutPiece};
  const CBzip2Block::Result nResult =
      decoder->Decode(block.input.p, block.input.nSize, nFirstBit, block.nLevel, &scratchRoom);
  block.stock.PutInput(block.input);
  if (nResult == CBzip2Block::kShort || (nResult == CBzip2Block::kDecoded && decoder->GetEndBit() > nEndBit)) {
    block.bShort = true;
  } else if (nResult == CBzip2Block::kDecoded && (decoder->GetEndBit() == nEndBit || !block.bEndKnown)) {
    block.nEnd = block.nStart / 8 * 8 + decoder->GetEndBit();
    size_t nTotal = 0;
    std::vector<unsigned char> scratch;
    while (!decoder->AllEmitted()) {
      const size_t nPiece = nTotal / kOutPiece;
      if (nTotal < nHeldOutput && nPiece == block.out.size()) {
        block.out.push_back(block.stock.GetPiece());
        if (!block.out.back()) {
          block.out.pop_back();
          break;
        }
      }
      const bool bKept = nPiece < block.out.size();
      if (!bKept && scratch.empty()) scratch.resize(kOutPiece);
      unsigned char* pOut = bKept ? block.out[nPiece] + nTotal % kOutPiece : scratch.data();
      const size_t nRoom = bKept ? kOutPiece - nTotal % kOutPiece : scratch.size();
      nTotal += decoder->Emit(pOut, nRoom);
    }
    // Pieces lent and not filled go back.
    while (block.out.size() > (nTotal + kOutPiece - 1) / kOutPiece) {
      block.stock.PutPiece(block.out.back());
      block.out.pop_back();
    }
    block.bOk = decoder->AllEmitted() && decoder->Good();
    block.bHeld = nTotal <= nHeldOutput;
    block.nOut = block.bOk && block.bHeld ? nTotal : 0;
    if (block.bOk && !block.bHeld) {
      decoder->Rewind();
      block.decoder = std::move(decoder);
    }
  }
  if (block.nOut == 0) {
    for (unsigned char* p : block.out) block.stock.PutPiece(p);
    block.out.clear();
  }
  block.stock.PutDecoder(std::move(decoder));
}

}  // namespace

struct CParallelBzip2Stream::State {
  State(CByteSource& input, int nThreads, size_t nBudget)
      : m_input(input), m_nBudget(nBudget), m_pool(CWorkerPool::ThreadsFor(nThreads)) {}

  BufferStock m_stock;  // first, so that it goes after every block
  CByteSource& m_input;
  const size_t m_nBudget;
  size_t m_nCallerHolds = 0;

  // The input from m_nBase on: what the planned blocks still need.
  std::vector<unsigned char> m_window;
  std::unique_ptr<unsigned char[]> m_piece;
  size_t m_nWindowFilled = 0;  // the most of the window's room filled, which stays in memory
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
  int m_nMostLevel = 1;  // what the decoders are sized for
  int m_nStreams = 0;
  std::deque<Item> m_items;
  int m_nBlocks = 0;  // blocks among m_items
  size_t m_nCharged = 0;  // what they hold, by BlockCharge, besides decoders and the window
  int m_nUndecoded = 0;   // blocks not yet known to be decoded, each needing a decoder
  int m_nKeptDecoders = 0;  // decoders that decoded blocks keep to give their output

  // The block being handed out.
  bool m_bHeadTaken = false;
  size_t m_nOutPos = 0;
  uint32_t m_nCombined = 0;

  CWorkerPool m_pool;  // last, so that its workers stop before the rest goes

  uint64_t WindowEndBits() const { return (m_nBase + m_window.size()) * 8; }

  bool ReadMore() {
    if (m_bInputEnded) return false;
    // Read aside and then appended, so that no room is cleared that short input
    // never fills.
    if (!m_piece) m_piece.reset(new unsigned char[kReadPiece]);
    const size_t nRead = m_input.Read(m_piece.get(), kReadPiece);
    if (nRead == 0) {
      m_bInputEnded = true;
      return false;
    }
    // Grown past what it has filled before only once the bytes no block needs are gone;
    // its room grown, as a window of damaged blocks may need, only then too.
    if (m_window.size() + nRead > m_nWindowFilled) DropUnneeded(true);
    const size_t nOld = m_window.size();
    if (m_window.capacity() < nOld + nRead) {
      m_window.reserve(m_window.capacity() == 0 ? kInPiece : std::max(kWindowRoom, nOld + kInPiece));
      m_nWindowFilled = 0;
    }
    m_window.insert(m_window.end(), m_piece.get(), m_piece.get() + nRead);
    m_nWindowFilled = std::max(m_nWindowFilled, m_window.size());
    Scan();
    return true;
  }

  void Scan() {
    const uint64_t nEnd = m_nBase + m_window.size();
    while (m_nScanned < nEnd) {
#if defined(__SSE2__)
      // Sixteen bytes at a time where none can end a signature: on the consumer's
      // thread, a byte at a time cost as much as handing out the output.
      const size_t nAt = static_cast<size_t>(m_nScanned - m_nBase);
      if (nAt >= 8 && m_window.size() - nAt >= 16 && !MayEndSignature(m_window.data() + nAt)) {
        m_nScanned += 16;
        uint64_t nLast;
        memcpy(&nLast, m_window.data() + nAt + 8, 8);
        m_nRegister = __builtin_bswap64(nLast);
        continue;
      }
#endif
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
    block->input = m_stock.GetInput(nLast - nFirst);
    if (block->input.p) memcpy(block->input.p, m_window.data() + nFirst, block->input.nSize);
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
    m_nMostLevel = std::max(m_nMostLevel, m_nLevel);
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
    const size_t nFilledBefore = m_nWindowFilled;
    Candidate c;
    if (!FindCandidate(nStart + 80, nStart + MaxBlockBits(m_nLevel), c)) {
      Finish(CDecodeStream::kDamaged);
      return true;
    }
    const size_t nCharge = BlockCharge(m_nLevel, (c.nBit - nStart) / 8);
    // What the stream holds once the block is planned, and before it was looked for:
    // the decoders, one for each block being decoded, as many as there are threads, one
    // for each block that keeps its own; the buffers in use; the window; and what the
    // caller holds. Decoders and buffers once made are kept, so a block that takes only
    // those is planned even when the caller's own memory has grown past the budget.
    const int nMade = m_stock.GetDecoders();
    const int nDecoders = std::max(nMade, m_nKeptDecoders + std::min(m_nUndecoded + 1, m_pool.GetThreads()));
    const size_t nHeld = kReadPiece + nFilledBefore + m_nCallerHolds + size_t(nMade) * DecoderCharge(m_nMostLevel) +
                         std::max(m_nCharged, m_stock.GetMade());
    const size_t nAfter = kReadPiece + m_nWindowFilled + m_nCallerHolds + size_t(nDecoders) * DecoderCharge(m_nMostLevel) +
                          std::max(m_nCharged + nCharge, m_stock.GetMade());
    if (m_nBlocks > 0 && nAfter > m_nBudget && nAfter > nHeld) return false;
    Push(Item::kBlock);
    Item& item = m_items.back();
    item.block = CutBlock(nStart, c.nBit, m_nLevel);
    item.block->nCharge = nCharge;
    std::shared_ptr<Block> block = item.block;
    item.done = m_pool.Run([block] { DecodeBlock(*block); });
    ++m_nBlocks;
    ++m_nUndecoded;
    m_nCharged += nCharge;
    PlanAfterBlock(c);
    return true;
  }

  // Blocks decoded since the last look are charged what they now hold: their output,
  // or their decoder, counted with the decoders.
  void Recharge() {
    for (Item& item : m_items) {
      if (!item.block || item.block->bCharged || !item.done.valid() ||
          item.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        continue;
      Charge(*item.block);
      --m_nUndecoded;
    }
  }

  void Charge(Block& block) {
    m_nCharged = m_nCharged - block.nCharge + block.nOut;
    block.nCharge = block.nOut;
    block.bCharged = true;
    block.bKeepsDecoder = block.decoder != nullptr;
    if (block.bKeepsDecoder) ++m_nKeptDecoders;
  }

  void Plan() {
    Recharge();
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
    if (!m_items.front().block->bCharged) --m_nUndecoded;
    if (m_items.front().block->bKeepsDecoder) --m_nKeptDecoders;
  }

  // The block at the head did not decode: it is damaged, or its end was a signature
  // inside its data. Everything planned after it goes; in the latter case the block is
  // decoded again from its start as far as a block can reach, and must end where a
  // signature starts.
  bool Recover() {
    Block& block = *m_items.front().block;
    while (m_items.size() > 1) {
      if (m_items.back().block) m_items.back().block->bCancelled = true;
      m_items.pop_back();
    }
    m_nBlocks = 1;
    m_nUndecoded = 0;
    m_nKeptDecoders = 0;
    m_nCharged = 0;
    block.nCharge = 0;
    block.bCharged = true;
    if (!block.bShort) return false;
    EnsureBits(block.nStart + MaxBlockBits(block.nLevel));
    std::shared_ptr<Block> retry =
        CutBlock(block.nStart, std::min(WindowEndBits(), block.nStart + MaxBlockBits(block.nLevel)), block.nLevel);
    retry->bEndKnown = false;
    DecodeBlock(*retry);
    Candidate c;
    if (!retry->bOk || !FindCandidate(retry->nEnd, retry->nEnd, c) || c.nBit != retry->nEnd) return false;
    Charge(*retry);
    m_items.front().block = retry;
    m_nLevel = retry->nLevel;
    PlanAfterBlock(c);
    return true;
  }

  // Lets go of the input no planned block needs any more: a block that decoded well
  // is never cut again, so only the first one not known to have is kept from. Bytes
  // are moved only once a quarter of the window can go, or a read's worth of it where
  // it would grow otherwise.
  uint64_t DropUnneeded(bool bBeforeGrowing) {
    uint64_t nKeep = m_nPlanBit;
    for (Item& item : m_items)
      if (item.block && !(item.done.valid() && item.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                          item.block->bOk)) {
        nKeep = item.block->nStart;
        break;
      }
    const uint64_t nKeepByte = nKeep / 8;
    const size_t nUnneeded = nKeepByte > m_nBase ? static_cast<size_t>(nKeepByte - m_nBase) : 0;
    if (nUnneeded > 0 && ((bBeforeGrowing && nUnneeded >= kReadPiece) || nUnneeded * 4 >= m_window.size())) {
      m_window.erase(m_window.begin(), m_window.begin() + static_cast<size_t>(nKeepByte - m_nBase));
      m_nBase = nKeepByte;
    }
    return nKeep;
  }

  void Trim() {
    const uint64_t nKeep = DropUnneeded(false);
    while (!m_candidates.empty() && m_candidates.front().nBit < nKeep) m_candidates.pop_front();
  }
};

CParallelBzip2Stream::CParallelBzip2Stream(CByteSource& input, int nThreads, size_t nBudget)
    : m_pState(new State(input, nThreads, nBudget)) {}

CParallelBzip2Stream::~CParallelBzip2Stream() { delete m_pState; }

void CParallelBzip2Stream::SetCallerHolds(size_t nBytes) { m_pState->m_nCallerHolds = nBytes; }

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
        s.m_nCombined = bzip2fmt::CombineCrc(s.m_nCombined, block.nCrc);
        s.m_bHeadTaken = true;
        s.m_nOutPos = 0;
      }
      Block& block = *s.m_items.front().block;
      if (block.decoder) {
        nDone += block.decoder->Emit(pBuffer + nDone, nLength - nDone);
        if (!block.decoder->AllEmitted()) continue;
        m_pState->m_stock.PutDecoder(std::move(block.decoder));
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
