// The codecs' LZX encoder as the cabinet calls take it: the cabinet layer sits below the
// codecs, so the writer hands FCI this.
#pragma once

#include "lzx/LzxEncoder.h"
#include "win/cabinet.h"

class CCabLzxEncoder : public CFciLzxEncoder, private CLzxFrameSink {
public:
  bool Begin(int nWindowBits, CFciLzxSink* pSink, CWorkerPool* pPool) override {
    m_pSink = pSink;
    return m_encoder.Begin(nWindowBits, this, pPool);
  }
  bool Write(const void* pData, size_t nLength) override { return m_encoder.Write(pData, nLength); }
  bool Settle() override { return m_encoder.Settle(); }
  bool Finish() override { return m_encoder.Finish(); }

private:
  bool PutFrame(const BYTE* pData, size_t nSize, UINT nUncompressed) override {
    return m_pSink->PutFrame(pData, nSize, nUncompressed);
  }

  CLzxEncoder m_encoder;
  CFciLzxSink* m_pSink = nullptr;
};
