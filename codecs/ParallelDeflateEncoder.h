// Raw Deflate (RFC 1951) of one stream on several cores: the input is cut into pieces
// that workers compress with zlib, each primed with the 32 KB before it as its
// dictionary and ended on a byte boundary by a sync flush, so that the pieces join
// into one stream any inflater reads. Written to like CDeflateEncoder, so that a
// writer switches by constructing this one instead; the output depends on the level
// alone, not on the thread count or on how the input is handed in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EncodeBuffer.h"

class CParallelDeflateEncoder {
public:
  // nThreads 0: one worker per processor (capped); 1: every piece compressed on the
  // caller's thread, no thread started.
  explicit CParallelDeflateEncoder(int nThreads = 0);
  ~CParallelDeflateEncoder();
  CParallelDeflateEncoder(const CParallelDeflateEncoder&) = delete;
  CParallelDeflateEncoder& operator=(const CParallelDeflateEncoder&) = delete;

  // nLevel 0-9.
  EncodeResult Begin(int nLevel);
  bool IsOpen() const { return m_bOpen; }
  // nLength above 0.
  EncodeResult Write(const void* pData, size_t nLength, CEncodeBuffer& out);
  // The stream's end; what is left in the buffer is the caller's to flush.
  EncodeResult Finish(CEncodeBuffer& out);
  void End();

  // The CRC-32 of what was written since Begin, joined from the pieces' own, which the
  // workers compute beside the compression; complete after Finish.
  uint32_t GetCrc32() const;

private:
  struct State;  // the pieces in flight and the workers, kept out of this header

  State* m_pState;
  bool m_bOpen = false;
};
