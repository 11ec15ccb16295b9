#include "ReadAheadStream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Small enough to stay in the cache between decoding and the reader's copy.
constexpr size_t kPiece = 128 << 10;
constexpr int kPieces = 8;

}  // namespace

struct CReadAheadStream::State {
  std::unique_ptr<CDecodeStream> pInner;
  std::function<uint64_t()> position;
  std::unique_ptr<unsigned char[]> pieces[kPieces];
  size_t lengths[kPieces] = {};
  uint64_t positions[kPieces] = {};
  std::mutex mutex;
  std::condition_variable wake;
  int nFirst = 0;   // the piece the reader takes from
  int nFilled = 0;  // pieces decoded and not yet read through
  bool bStop = false;
  bool bEnded = false;
  Status nEnd = kReading;
  size_t nTaken = 0;  // bytes of the first piece read
  std::thread thread;

  void Decode() {
    for (int nNext = 0;; nNext = (nNext + 1) % kPieces) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return bStop || nFilled < kPieces; });
        if (bStop) return;
      }
      // The piece at nNext is free: the reader is done with it.
      const size_t n = pInner->Read(pieces[nNext].get(), kPiece);
      const uint64_t nPos = position();
      std::lock_guard<std::mutex> lock(mutex);
      if (n == 0) {
        bEnded = true;
        nEnd = pInner->GetStatus();
        wake.notify_all();
        return;
      }
      lengths[nNext] = n;
      positions[nNext] = nPos;
      ++nFilled;
      wake.notify_all();
    }
  }
};

CReadAheadStream::CReadAheadStream(std::unique_ptr<CDecodeStream> pInner, std::function<uint64_t()> position)
    : m_pState(new State) {
  State& s = *m_pState;
  s.pInner = std::move(pInner);
  s.position = std::move(position);
  for (auto& piece : s.pieces) piece.reset(new unsigned char[kPiece]);
  s.thread = std::thread([&s] { s.Decode(); });
}

CReadAheadStream::~CReadAheadStream() {
  State& s = *m_pState;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bStop = true;
  }
  s.wake.notify_all();
  s.thread.join();
}

size_t CReadAheadStream::Read(unsigned char* pBuffer, size_t nLength) {
  State& s = *m_pState;
  size_t nDone = 0;
  while (nDone < nLength && m_nStatus == kReading) {
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      s.wake.wait(lock, [&] { return s.nFilled > 0 || s.bEnded; });
      if (s.nFilled == 0) {
        m_nStatus = s.nEnd;
        break;
      }
    }
    // The first piece stays the reader's until it is read through.
    const int nPiece = s.nFirst;
    const size_t n = std::min(nLength - nDone, s.lengths[nPiece] - s.nTaken);
    memcpy(pBuffer + nDone, s.pieces[nPiece].get() + s.nTaken, n);
    nDone += n;
    s.nTaken += n;
    m_nPosition = s.positions[nPiece];
    if (s.nTaken == s.lengths[nPiece]) {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.nTaken = 0;
      s.nFirst = (s.nFirst + 1) % kPieces;
      --s.nFilled;
      s.wake.notify_all();
    }
  }
  return nDone;
}
