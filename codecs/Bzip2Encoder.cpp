#include "Bzip2Encoder.h"

#include <bzlib.h>

struct CBzip2Encoder::State {
  bz_stream stream;
};

CBzip2Encoder::CBzip2Encoder() : m_pState(new State()) {}

CBzip2Encoder::~CBzip2Encoder() {
  End();
  delete m_pState;
}

EncodeResult CBzip2Encoder::Begin(int nBlockLevel) {
  End();
  m_pState->stream = bz_stream();
  const int nInit = BZ2_bzCompressInit(&m_pState->stream, nBlockLevel, 0, 0);
  if (nInit != BZ_OK) return nInit == BZ_MEM_ERROR ? kEncodeNoMemory : kEncodeFailed;
  m_bOpen = true;
  return kEncodeOk;
}

void CBzip2Encoder::End() {
  if (m_bOpen) BZ2_bzCompressEnd(&m_pState->stream);
  m_bOpen = false;
}

EncodeResult CBzip2Encoder::Write(const void* pData, size_t nLength, CEncodeBuffer& out) {
  return Run(pData, nLength, false, out);
}

EncodeResult CBzip2Encoder::Finish(CEncodeBuffer& out) { return Run(nullptr, 0, true, out); }

EncodeResult CBzip2Encoder::Run(const void* pData, size_t nLength, bool bFinish, CEncodeBuffer& out) {
  bz_stream& bz = m_pState->stream;
  bz.next_in = const_cast<char*>(static_cast<const char*>(pData));
  bz.avail_in = static_cast<unsigned>(nLength);
  for (;;) {
    bz.next_out = reinterpret_cast<char*>(out.m_pData + out.m_nFill);
    bz.avail_out = static_cast<unsigned>(out.m_nSize - out.m_nFill);
    const int nResult = BZ2_bzCompress(&bz, bFinish ? BZ_FINISH : BZ_RUN);
    out.m_nFill = out.m_nSize - bz.avail_out;
    if (nResult != BZ_RUN_OK && nResult != BZ_FINISH_OK && nResult != BZ_STREAM_END) return kEncodeFailed;
    if (out.m_nFill == out.m_nSize && !out.Flush()) return kEncodeFlushFailed;
    if (bFinish ? nResult == BZ_STREAM_END : bz.avail_in == 0) return kEncodeOk;
  }
}
