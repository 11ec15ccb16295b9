// bzip2 of one stream on several cores: the data of the TBZ and BZ2 writers.
//
// The input is cut into blocks where libbzip2 would end them (its block limit counts
// the bytes after the format's first run-length step, so the cut follows that step),
// each block is compressed on a worker (CBzip2BlockEncoder), and the blocks' bits are
// joined into one stream with the combined CRC. So the stream and its blocks do not
// depend on the thread count or on how the input is handed in; every bzip2 reader
// reads it as one stream.
//
// A block waiting for its worker is kept in its run-length form, at most the block
// size, so that input of long runs (up to 51 times the block size each) takes no
// more memory than any other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EncodeBuffer.h"

class CBzip2Encoder {
public:
  // nThreads 0: one worker per processor (capped by the memory each needs); 1: every
  // block compressed on the caller's thread, no thread started. Threads start only
  // once a stream has a second block.
  explicit CBzip2Encoder(int nThreads = 0);
  ~CBzip2Encoder();
  CBzip2Encoder(const CBzip2Encoder&) = delete;
  CBzip2Encoder& operator=(const CBzip2Encoder&) = delete;

  // nBlockLevel: the block size 1-9, in 100 KB units.
  EncodeResult Begin(int nBlockLevel);
  bool IsOpen() const { return m_bOpen; }
  // nLength above 0.
  EncodeResult Write(const void* pData, size_t nLength, CEncodeBuffer& out);
  // The stream's end; what is left in the buffer is the caller's to flush.
  EncodeResult Finish(CEncodeBuffer& out);
  void End();

  // The workers a stream of the block level may use at most: as many as the
  // processors, but no more than keep the encoders' arrays within the memory budget.
  static int ThreadsFor(int nAsked, int nBlockLevel);

private:
  struct State;  // the blocks in flight and the workers, kept out of this header

  State* m_pState;
  bool m_bOpen = false;
};
