// bzip2 data decoded on several cores: the blocks of a stream are independent, so the
// stream is cut at its block signatures and each block decoded by a worker, the output
// handed on in order. Reads like CBzip2Stream (every stream of a file in turn, the same
// statuses), so a reader switches by constructing this one instead.
#pragma once

#include "DecodeStream.h"

class CParallelBzip2Stream : public CDecodeStream {
public:
  // nThreads 0: one worker per processor (capped); 1: every block decoded on the
  // caller's thread, no thread started.
  explicit CParallelBzip2Stream(CByteSource& input, int nThreads = 0);
  ~CParallelBzip2Stream() override;
  CParallelBzip2Stream(const CParallelBzip2Stream&) = delete;
  CParallelBzip2Stream& operator=(const CParallelBzip2Stream&) = delete;

  size_t Read(unsigned char* pBuffer, size_t nLength) override;

private:
  struct State;  // the plan, the input window and the workers, kept out of this header

  State* m_pState;
};
