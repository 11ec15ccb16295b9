// Raw Deflate (RFC 1951) by zlib, piece by piece: the data of a gzip member and of a
// ZIP entry whose size is not known ahead.
#pragma once

#include <cstddef>

#include "EncodeBuffer.h"

struct z_stream_s;

class CDeflateEncoder {
public:
  CDeflateEncoder();
  ~CDeflateEncoder();
  CDeflateEncoder(const CDeflateEncoder&) = delete;
  CDeflateEncoder& operator=(const CDeflateEncoder&) = delete;

  // nLevel 0-9.
  EncodeResult Begin(int nLevel);
  bool IsOpen() const { return m_bOpen; }
  // nLength above 0.
  EncodeResult Write(const void* pData, size_t nLength, CEncodeBuffer& out);
  // The stream's end; what is left in the buffer is the caller's to flush.
  EncodeResult Finish(CEncodeBuffer& out);
  void End();

private:
  EncodeResult Run(const void* pData, size_t nLength, bool bFinish, CEncodeBuffer& out);

  z_stream_s* m_pStream;
  bool m_bOpen = false;
};
