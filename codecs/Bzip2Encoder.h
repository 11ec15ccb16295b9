// bzip2 by libbzip2, piece by piece: the data of the TBZ and BZ2 writers.
#pragma once

#include <cstddef>

#include "EncodeBuffer.h"

class CBzip2Encoder {
public:
  CBzip2Encoder();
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

private:
  struct State;  // the library's stream, kept out of this header

  EncodeResult Run(const void* pData, size_t nLength, bool bFinish, CEncodeBuffer& out);

  State* m_pState;
  bool m_bOpen = false;
};
