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
#include "WorkerPool.h"

namespace {

// Big enough that the flush marker and the block headers each piece adds cost well
// under a per mille, small enough that a few megabytes spread over the workers.
const size_t kPiece = 256 * 1024;
const size_t kWindow = 32768;

struct Piece {
  std::vector<unsigned char> in;
  std::vector<unsigned char> dictionary;  // the window before the piece
  std::vector<unsigned char> out;
  size_t nLength = 0;
  int nLevel = 6;
  bool bLast = false;
  uint32_t nCrc = 0;
  EncodeResult nResult = kEncodeFailed;
  std::atomic<bool> bCancelled{false};
};

void CompressPiece(Piece& piece) {
  if (piece.bCancelled) return;
  piece.nCrc = crc::Crc32(0, piece.in.data(), piece.in.size());
  z_stream zs = z_stream();
  const int nInit = deflateInit2(&zs, piece.nLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (nInit != Z_OK) {
    piece.nResult = nInit == Z_MEM_ERROR ? kEncodeNoMemory : kEncodeFailed;
    return;
  }
  if (!piece.dictionary.empty() &&
      deflateSetDictionary(&zs, piece.dictionary.data(), static_cast<uInt>(piece.dictionary.size())) != Z_OK) {
    deflateEnd(&zs);
    return;
  }
  // Room for the worst case and the flush marker; more is added only if zlib asks.
  piece.out.resize(deflateBound(&zs, static_cast<uLong>(piece.in.size())) + 64);
  zs.next_in = piece.in.data();
  zs.avail_in = static_cast<uInt>(piece.in.size());
  size_t nDone = 0;
  for (;;) {
    zs.next_out = piece.out.data() + nDone;
    zs.avail_out = static_cast<uInt>(piece.out.size() - nDone);
    const int nResult = deflate(&zs, piece.bLast ? Z_FINISH : Z_SYNC_FLUSH);
    nDone = piece.out.size() - zs.avail_out;
    if (nResult != Z_OK && nResult != Z_STREAM_END && nResult != Z_BUF_ERROR) break;
    // A sync flush is complete once zlib leaves room unused.
    if (piece.bLast ? nResult == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out > 0) {
      piece.out.resize(nDone);
      piece.nResult = kEncodeOk;
      break;
    }
    piece.out.resize(piece.out.size() * 2);
  }
  deflateEnd(&zs);
  piece.in = std::vector<unsigned char>();
  piece.dictionary = std::vector<unsigned char>();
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
  std::vector<unsigned char> m_window;  // the last 32 KB handed on
  std::deque<InFlight> m_inFlight;
  uint32_t m_nCrc = 0;
  CWorkerPool m_pool;
  const size_t m_nMaxPieces;

  void Reset(int nLevel) {
    Cancel();
    m_nLevel = nLevel;
    m_piece.clear();
    m_piece.reserve(kPiece);
    m_window.clear();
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
    piece->dictionary = m_window;
    // The next piece's window: the end of this one, with what came before if short.
    if (m_piece.size() >= kWindow) {
      m_window.assign(m_piece.end() - kWindow, m_piece.end());
    } else {
      m_window.insert(m_window.end(), m_piece.begin(), m_piece.end());
      if (m_window.size() > kWindow) m_window.erase(m_window.begin(), m_window.end() - kWindow);
    }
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
  s.Submit(true, s.m_inFlight.empty() && s.m_window.empty());
  while (!s.m_inFlight.empty()) {
    const EncodeResult nResult = s.Drain(out, true);
    if (nResult != kEncodeOk) return nResult;
  }
  return kEncodeOk;
}
