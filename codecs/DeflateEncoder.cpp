/*
 * Raw Deflate through zlib: Begin opens a stream with a negative window size, so there is no zlib
 * header or Adler-32 trailer, and Write and Finish both pass through Run. End frees zlib's state
 * and is called by Begin and the destructor, so one encoder can run several streams in turn.
 */
#include "DeflateEncoder.h"

#include <zlib.h>

CDeflateEncoder::CDeflateEncoder() : m_pStream(new z_stream()) {}

CDeflateEncoder::~CDeflateEncoder() {
  End();
  delete m_pStream;
}

EncodeResult CDeflateEncoder::Begin(int nLevel) {
  // Begin on an open encoder first frees the old zlib state.
  End();
  *m_pStream = z_stream();
  const int nInit = deflateInit2(m_pStream, nLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (nInit != Z_OK) return nInit == Z_MEM_ERROR ? kEncodeNoMemory : kEncodeFailed;
  m_bOpen = true;
  return kEncodeOk;
}

void CDeflateEncoder::End() {
  if (m_bOpen) deflateEnd(m_pStream);
  m_bOpen = false;
}

EncodeResult CDeflateEncoder::Write(const void* pData, size_t nLength, CEncodeBuffer& out) {
  return Run(pData, nLength, false, out);
}

EncodeResult CDeflateEncoder::Finish(CEncodeBuffer& out) { return Run(nullptr, 0, true, out); }

EncodeResult CDeflateEncoder::Run(const void* pData, size_t nLength, bool bFinish, CEncodeBuffer& out) {
  z_stream& zs = *m_pStream;
  zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(pData));
  zs.avail_in = static_cast<uInt>(nLength);
  for (;;) {
    zs.next_out = out.m_pData + out.m_nFill;
    zs.avail_out = static_cast<uInt>(out.m_nSize - out.m_nFill);
    const int nResult = deflate(&zs, bFinish ? Z_FINISH : Z_NO_FLUSH);
    // deflate's remaining avail_out gives the new fill.
    out.m_nFill = out.m_nSize - zs.avail_out;
    if (nResult != Z_OK && nResult != Z_BUF_ERROR && nResult != Z_STREAM_END) return kEncodeFailed;
    // Only a full buffer is flushed here; a partial one stays for the caller.
    if (out.m_nFill == out.m_nSize && !out.Flush()) return kEncodeFlushFailed;
    // Without finish, done once deflate has taken all input; with finish, the loop repeats,
    // flushing each full buffer, until Z_STREAM_END.
    if (bFinish ? nResult == Z_STREAM_END : zs.avail_in == 0) return kEncodeOk;
  }
}
