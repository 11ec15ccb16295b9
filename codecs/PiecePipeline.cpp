#include "PiecePipeline.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct CPiecePipeline::Ring {
  struct Piece {
    std::unique_ptr<unsigned char[]> pData;
    size_t nFilled = 0;
    bool bLast = false;
    bool bDamaged = false;
  };
  size_t nPieceSize;
  std::vector<Piece> pieces;
  std::mutex mutex;
  std::condition_variable filled;  // the consumer waits on it
  std::condition_variable freed;   // the producer waits on it
  size_t nReady = 0;               // pieces filled and not yet used
  bool bCancelled = false;

  unsigned char* DataOf(Piece& piece);
};

CPiecePipeline::CPiecePipeline(size_t nPieceSize, int nPieces) : m_pRing(new Ring) {
  m_pRing->nPieceSize = nPieceSize;
  m_pRing->pieces.resize(nPieces < 2 ? 2 : nPieces);
}

// A piece is made when first filled: a short stream, read on the caller's thread, uses
// the first alone, and each piece is large enough to be mapped and unmapped on its own.
unsigned char* CPiecePipeline::Ring::DataOf(Piece& piece) {
  if (!piece.pData) piece.pData.reset(new unsigned char[nPieceSize]);
  return piece.pData.get();
}

CPiecePipeline::~CPiecePipeline() = default;

CPiecePipeline::Result CPiecePipeline::Run(bool bOnWorker, const Producer& produce, const Consumer& consume) {
  Ring& ring = *m_pRing;
  if (!bOnWorker) {
    unsigned char* p = ring.DataOf(ring.pieces[0]);
    for (;;) {
      size_t nFilled = 0;
      bool bLast = false;
      if (!produce(p, ring.nPieceSize, &nFilled, &bLast)) return kDamaged;
      if (nFilled && !consume(p, nFilled)) return kStopped;
      if (bLast) return kDone;
    }
  }
  const size_t nCount = ring.pieces.size();
  ring.nReady = 0;
  ring.bCancelled = false;
  std::thread worker([&ring, &produce, nCount] {
    for (size_t i = 0;; i = (i + 1) % nCount) {
      {
        std::unique_lock<std::mutex> lock(ring.mutex);
        ring.freed.wait(lock, [&] { return ring.bCancelled || ring.nReady < nCount; });
        if (ring.bCancelled) return;
      }
      // The piece is the worker's alone until it is counted ready.
      Ring::Piece& piece = ring.pieces[i];
      piece.nFilled = 0;
      piece.bLast = false;
      piece.bDamaged = !produce(ring.DataOf(piece), ring.nPieceSize, &piece.nFilled, &piece.bLast);
      const bool bEnd = piece.bLast || piece.bDamaged;
      {
        std::lock_guard<std::mutex> lock(ring.mutex);
        ++ring.nReady;
      }
      ring.filled.notify_one();
      if (bEnd) return;
    }
  });
  Result result = kDone;
  for (size_t i = 0;; i = (i + 1) % nCount) {
    {
      std::unique_lock<std::mutex> lock(ring.mutex);
      ring.filled.wait(lock, [&] { return ring.nReady > 0; });
    }
    const Ring::Piece& piece = ring.pieces[i];
    if (piece.bDamaged) {
      result = kDamaged;
      break;
    }
    if (piece.nFilled && !consume(piece.pData.get(), piece.nFilled)) {
      result = kStopped;
      break;
    }
    if (piece.bLast) break;
    {
      std::lock_guard<std::mutex> lock(ring.mutex);
      --ring.nReady;
    }
    ring.freed.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.bCancelled = true;
  }
  ring.freed.notify_one();
  worker.join();
  return result;
}
