// The LZX encoder of cabinet folders: LZ77 over a window of 2^15 to 2^21 bytes (hash chains
// of long strings over the whole window and of short ones close by, one step of lazy
// matching, the three repeated offsets) and Huffman coding in verbatim or aligned-offset
// blocks, whichever is smaller. The x86 call translation is never used.
//
// The output comes in frames of 32 KB of input, the unit a cabinet data block holds: each
// frame's bytes end 16-bit aligned and no match reaches past a frame's end, so a decoder can
// take the frames one data block at a time. A block of codes may run over several frames,
// but none of its frames takes more than a data block holds (MAX_FRAME_BYTES): where
// trees made for the whole block would code one frame longer, as where text turns to
// noise, the block is coded in smaller ones, and a frame no trees bring within the
// bound is stored as it is.
//
// Blocks of 256 KB are parsed side by side on a worker pool when one is given, each
// reaching back over the whole window, and coded in order: the frames are the same
// with any number of workers. Each block's task first chains its positions, after the
// block before's task has.
#pragma once

#include <cstddef>

#include <win/base.h>

class CWorkerPool;

class CLzxFrameSink {
public:
  virtual ~CLzxFrameSink() {}
  // One frame: nSize compressed bytes standing for nUncompressed input bytes (32768 except
  // for the last frame of the stream). false stops the encoder.
  virtual bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) = 0;
};

class CLzxEncoder {
public:
  enum {
    FRAME_SIZE = 32768,
    // The most compressed bytes a cabinet data block may hold, and so a frame.
    MAX_FRAME_BYTES = FRAME_SIZE + 6144,
    MIN_WINDOW_BITS = 15,
    MAX_WINDOW_BITS = 21,
  };

  CLzxEncoder();
  ~CLzxEncoder();
  CLzxEncoder(const CLzxEncoder&) = delete;
  CLzxEncoder& operator=(const CLzxEncoder&) = delete;

  // Starts a stream; false for a window outside 15-21 bits or when memory runs out. The
  // sink is only called on the caller's thread.
  bool Begin(int nWindowBits, CLzxFrameSink* pSink, CWorkerPool* pPool = nullptr);
  // false when the sink refused a frame (the stream is then dead until the next Begin).
  bool Write(const void* pData, size_t nLength);
  // Waits for the blocks being parsed and hands on their frames: what is left then is
  // the input of the block being filled.
  bool Settle();
  // Codes what is left and hands on the last frame.
  bool Finish();

  // The number of position slots for a window, 30 to 50.
  static int PositionSlots(int nWindowBits);

  // The most bytes a frame takes from the next Begin on, but for a frame stored as it is:
  // MAX_FRAME_BYTES unless set lower. Real data seldom needs the blocks coded in parts or
  // the stored frames; a lower bound makes them.
  void SetFrameBound(size_t nBytes) { m_nFrameBound = nBytes; }

private:
  struct State;
  State* m_pState = nullptr;
  size_t m_nFrameBound = MAX_FRAME_BYTES;
};
