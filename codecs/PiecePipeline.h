// Two stages of one stream on two threads: a worker fills pieces (reads and decodes)
// while the caller's thread uses the ones before (checks and writes them), so that a
// large entry's decoding and its writing overlap instead of taking turns. The pieces
// are few and small, so each is still in the cache when it is written.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class CPiecePipeline {
public:
  // Fills at most nCapacity bytes at p, *pnFilled of them; *pbLast once the stream has
  // ended with them. False when the stream is damaged: the pieces before are used.
  typedef std::function<bool(unsigned char* p, size_t nCapacity, size_t* pnFilled, bool* pbLast)> Producer;
  // Uses one piece, in order; false stops the run.
  typedef std::function<bool(const unsigned char* p, size_t n)> Consumer;
  enum Result { kDone, kDamaged, kStopped };

  explicit CPiecePipeline(size_t nPieceSize = 256 * 1024, int nPieces = 4);
  ~CPiecePipeline();
  CPiecePipeline(const CPiecePipeline&) = delete;
  CPiecePipeline& operator=(const CPiecePipeline&) = delete;

  // With bOnWorker the producer runs on a thread of its own until the stream ends, it
  // fails, or the consumer stops the run, and Run returns once that thread has ended;
  // without, the two take turns on the caller's thread (for streams too short to pay
  // for the thread).
  Result Run(bool bOnWorker, const Producer& produce, const Consumer& consume);

private:
  struct Ring;
  std::unique_ptr<Ring> m_pRing;  // the pieces, kept across runs
};
