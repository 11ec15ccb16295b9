// bzip2 data decoded on several cores: the blocks of a stream are independent, so the
// stream is cut at its block signatures and each block decoded by a worker, the output
// handed on in order. Reads like CBzip2Stream (every stream of a file in turn, the same
// statuses), so a reader switches by constructing this one instead.
#pragma once

#include "DecodeStream.h"

class CParallelBzip2Stream : public CDecodeStream {
public:
  // What the decoders, the blocks in flight with their input copies and output, and
  // the input window may hold together by default, so that a whole program decoding
  // bzip2 (a TBZ extraction on six cores) stays under 64 MiB with what the allocator
  // keeps besides, which grows with the budget: six blocks of level 9 decoded at once,
  // and one or two more decoded and waiting to be read. More in flight was no faster.
  static constexpr size_t kDefaultBudget = 28 << 20;

  // nThreads 0: one worker per processor (capped); 1: every block decoded on the
  // caller's thread, no thread started. A caller that keeps much memory of its own
  // gives a smaller nBudget; one block is decoded at a time whatever it is.
  explicit CParallelBzip2Stream(CByteSource& input, int nThreads = 0, size_t nBudget = kDefaultBudget);
  ~CParallelBzip2Stream() override;
  CParallelBzip2Stream(const CParallelBzip2Stream&) = delete;
  CParallelBzip2Stream& operator=(const CParallelBzip2Stream&) = delete;

  size_t Read(unsigned char* pBuffer, size_t nLength) override;
  // Taken from the budget, for blocks planned from now on.
  void SetCallerHolds(size_t nBytes) override;

private:
  struct State;  // the plan, the input window and the workers, kept out of this header

  State* m_pState;
};
