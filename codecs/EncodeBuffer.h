// The output buffer an encoder fills: the encoder writes at m_nFill and, when the buffer
// is full, hands it on through Flush, so that the caller keeps its own buffer size, file
// and cipher while the encoder keeps its library's loop.
#pragma once

#include <cstddef>

class CEncodeBuffer {
public:
  virtual ~CEncodeBuffer() = default;
  // Takes the m_nFill bytes and sets m_nFill to 0; false stops the encoder.
  virtual bool Flush() = 0;

  unsigned char* m_pData = nullptr;
  size_t m_nSize = 0;
  size_t m_nFill = 0;
};

enum EncodeResult { kEncodeOk, kEncodeFailed, kEncodeNoMemory, kEncodeFlushFailed };
