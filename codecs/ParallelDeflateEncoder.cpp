#include "ParallelDeflateEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "Crc32.h"
#include "WholeDeflater.h"
#include "WorkerPool.h"

namespace {

// Big enough that each piece's fresh start, without the window before it, costs under
// a per cent, small enough that a few megabytes spread over the workers.
const size_t kPiece = 512 * 1024;

struct Piece {
  std::vector<unsigned char> in;
  std::vector<unsigned char> out;
  size_t nLength = 0;
  int nLevel = 6;
  bool bLast = false;
  uint32_t nCrc = 0;
  EncodeResult nResult = kEncodeFailed;
  std::atomic<bool> bCancelled{false};
};

// A worker's compressors and its room to inflate a piece back, kept for its life.
struct WorkerTools {
  CWholeDeflater deflater;
  std::vector<unsigned char> inflated;
};

WorkerTools& ToolsOfThisThread() {
  thread_local WorkerTools tools;
  return tools;
}

// libdeflate packs a piece faster, and smaller, than zlib at the same level, but only
// as a whole stream: its last block carries the final mark and the stream ends
// somewhere in its last byte. A piece that others follow loses the mark and is
// closed by an empty stored block, as zlib's sync flush closes one, so that the next
// piece starts on a byte. Where the last block begins and where it ends are found by
// inflating the piece, which also proves it gives back its input.
bool UnmarkLastBlock(Piece& piece, std::vector<unsigned char>& inflated) {
  std::vector<unsigned char>& out = piece.out;
  inflated.resize(piece.in.size() + 1);
  z_stream zs = z_stream();
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  zs.next_in = out.data();
  zs.avail_in = static_cast<uInt>(out.size());
  zs.next_out = inflated.data();
  zs.avail_out = static_cast<uInt>(inflated.size());
  // Checks the block header at the bit where inflate stopped (on a block boundary,
  // with fewer than 8 of its input bits unused), clearing its final mark both in the
  // piece and in the bits inflate holds already.
  const auto unmarkNext = [&](size_t nUnused) {
    const size_t nBit = zs.total_in * 8 - nUnused;
    unsigned char& byte = out[nBit / 8];
    const unsigned char mask = static_cast<unsigned char>(1u << (nBit % 8));
    if (!(byte & mask)) return true;
    byte = static_cast<unsigned char>(byte & ~mask);
    if (nUnused == 0) return true;
    return inflatePrime(&zs, -1, 0) == Z_OK &&
           inflatePrime(&zs, static_cast<int>(nUnused), byte >> (8 - nUnused)) == Z_OK;
  };
  bool bFound = false;
  size_t nEnd = 0;  // in bits
  // The first block starts the stream.
  if (out.empty() || !unmarkNext(0)) {
    inflateEnd(&zs);
    return false;
  }
  for (;;) {
    const int nResult = inflate(&zs, Z_BLOCK);
    if (nResult != Z_OK) break;  // the end of a stream that should have gone on
    if (!(zs.data_type & 128)) continue;
    const size_t nUnused = static_cast<size_t>(zs.data_type & 7);
    if (zs.avail_in == 0) {
      // The last block is behind: what is left of its byte is padding, made zero.
      nEnd = zs.total_in * 8 - nUnused;
      if (nUnused) out.back() = static_cast<unsigned char>(out.back() & (0xFFu >> nUnused));
      bFound = true;
      break;
    }
    if (!unmarkNext(nUnused)) break;
  }
  const size_t nInflated = inflated.size() - zs.avail_out;
  inflateEnd(&zs);
  if (!bFound || nInflated != piece.in.size() || memcmp(inflated.data(), piece.in.data(), nInflated) != 0) return false;
  // The empty stored block: its three header bits fit in the padding or take a byte of
  // their own, then its lengths 0 and 0xFFFF on the next byte.
  out.resize((nEnd + 7) / 8);
  const size_t nPadding = (8 - nEnd % 8) % 8;
  if (nPadding < 3) out.push_back(0);
  for (unsigned char c : {0x00, 0x00, 0xFF, 0xFF}) out.push_back(c);
  return true;
}

void CompressPiece(Piece& piece) {
  if (piece.bCancelled) return;
  piece.nCrc = crc::Crc32(0, piece.in.data(), piece.in.size());
  WorkerTools& tools = ToolsOfThisThread();
  if (!tools.deflater.Ready(piece.nLevel)) {
    piece.nResult = kEncodeNoMemory;
    return;
  }
  piece.out.resize(tools.deflater.Bound(piece.nLevel, piece.in.size()));
  const size_t nPacked =
      tools.deflater.Deflate(piece.nLevel, piece.in.data(), piece.in.size(), piece.out.data(), piece.out.size());
  if (nPacked == 0) return;
  piece.out.resize(nPacked);
  if (!piece.bLast && !UnmarkLastBlock(piece, tools.inflated)) return;
  piece.nResult = kEncodeOk;
  piece.in = std::vector<unsigned char>();
}

struct InFlight {
  std::shared_ptr<Piece> piece;
  std::future<void> done;
};

}  // namespace

struct CParallelDeflateEncoder::State {
  explicit State(int nThreads)
      : m_pool(CWorkerPool::ThreadsFor(nThreads)),
        m_nMaxPieces(m_pool.GetThreads() == 1 ? 1 : 2 * m_pool.GetThreads()) {}

  int m_nLevel = 6;
  std::vector<unsigned char> m_piece;  // filling
  bool m_bAnySubmitted = false;
  std::deque<InFlight> m_inFlight;
  uint32_t m_nCrc = 0;
  CWorkerPool m_pool;
  const size_t m_nMaxPieces;

  void Reset(int nLevel) {
    Cancel();
    m_nLevel = nLevel;
    m_piece.clear();
    m_piece.reserve(kPiece);
    m_bAnySubmitted = false;
    m_nCrc = 0;
  }

  void Cancel() {
    for (InFlight& f : m_inFlight) f.piece->bCancelled = true;
    m_inFlight.clear();
  }

  void Submit(bool bLast, bool bHere = false) {
    auto piece = std::make_shared<Piece>();
    piece->nLevel = m_nLevel;
    piece->bLast = bLast;
    m_bAnySubmitted = true;
    piece->in.swap(m_piece);
    piece->nLength = piece->in.size();
    m_piece.clear();
    m_piece.reserve(kPiece);
    InFlight f;
    f.piece = piece;
    if (bHere) {
      CompressPiece(*piece);
      std::promise<void> done;
      done.set_value();
      f.done = done.get_future();
    } else {
      f.done = m_pool.Run([piece] { CompressPiece(*piece); });
    }
    m_inFlight.push_back(std::move(f));
  }

  // Hands on the oldest piece's output; bWait false: only if it is done.
  EncodeResult Drain(CEncodeBuffer& out, bool bWait) {
    InFlight& head = m_inFlight.front();
    if (!bWait && head.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return kEncodeOk;
    head.done.wait();
    const Piece& piece = *head.piece;
    if (piece.nResult != kEncodeOk) return piece.nResult;
    m_nCrc = crc::Crc32Combine(m_nCrc, piece.nCrc, piece.nLength);
    size_t nDone = 0;
    while (nDone < piece.out.size()) {
      if (out.m_nFill == out.m_nSize && !out.Flush()) return kEncodeFlushFailed;
      const size_t n = std::min(piece.out.size() - nDone, out.m_nSize - out.m_nFill);
      memcpy(out.m_pData + out.m_nFill, piece.out.data() + nDone, n);
      out.m_nFill += n;
      nDone += n;
    }
    if (out.m_nFill == out.m_nSize && !out.Flush()) return kEncodeFlushFailed;
    m_inFlight.pop_front();
    return kEncodeOk;
  }
};

CParallelDeflateEncoder::CParallelDeflateEncoder(int nThreads) : m_pState(new State(nThreads)) {}

CParallelDeflateEncoder::~CParallelDeflateEncoder() {
  End();
  delete m_pState;
}

EncodeResult CParallelDeflateEncoder::Begin(int nLevel) {
  End();
  if (nLevel < 0 || nLevel > 9) return kEncodeFailed;
  m_pState->Reset(nLevel);
  m_bOpen = true;
  return kEncodeOk;
}

void CParallelDeflateEncoder::End() {
  if (m_bOpen) m_pState->Cancel();
  m_bOpen = false;
}

uint32_t CParallelDeflateEncoder::GetCrc32() const { return m_pState->m_nCrc; }

EncodeResult CParallelDeflateEncoder::Write(const void* pData, size_t nLength, CEncodeBuffer& out) {
  State& s = *m_pState;
  const unsigned char* p = static_cast<const unsigned char*>(pData);
  while (nLength > 0) {
    const size_t n = std::min(nLength, kPiece - s.m_piece.size());
    s.m_piece.insert(s.m_piece.end(), p, p + n);
    p += n;
    nLength -= n;
    if (s.m_piece.size() < kPiece) break;
    while (s.m_inFlight.size() >= s.m_nMaxPieces) {
      const EncodeResult nResult = s.Drain(out, true);
      if (nResult != kEncodeOk) return nResult;
    }
    s.Submit(false);
  }
  // What is done already goes on, so that the output flows while the input does.
  while (!s.m_inFlight.empty()) {
    const size_t nBefore = s.m_inFlight.size();
    const EncodeResult nResult = s.Drain(out, false);
    if (nResult != kEncodeOk) return nResult;
    if (s.m_inFlight.size() == nBefore) break;
  }
  return kEncodeOk;
}

EncodeResult CParallelDeflateEncoder::Finish(CEncodeBuffer& out) {
  State& s = *m_pState;
  // A stream that fits one piece (most files of an archive) is compressed on this
  // thread: the same bytes as a worker would give, without the hand-over.
  s.Submit(true, s.m_inFlight.empty() && !s.m_bAnySubmitted);
  while (!s.m_inFlight.empty()) {
    const EncodeResult nResult = s.Drain(out, true);
    if (nResult != kEncodeOk) return nResult;
  }
  return kEncodeOk;
}
