// The LHA decoder on arbitrary packed data. The first byte picks the method, the next two the
// declared size (kept small so that the fuzzer spends its time on the data, not on output);
// the rest is the packed data, read with its exact size or to the end of the input.
#include <cstdlib>
#include <cstring>

#include "lha/LhaDecoder.h"

namespace {

class CFuzzInput : public CByteSource {
public:
  CFuzzInput(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
  size_t Read(void* pBuffer, size_t nLength) override {
    // Short reads, as a pipe would give them.
    size_t n = m_n < nLength ? m_n : nLength;
    if (n > 1000) n = 1000;
    memcpy(pBuffer, m_p, n);
    m_p += n;
    m_n -= n;
    return n;
  }

private:
  const BYTE* m_p;
  size_t m_n;
};

class CFuzzOutput : public CByteSink {
public:
  size_t Write(const void* pData, size_t nLength) override {
    const BYTE* pBuffer = static_cast<const BYTE*>(pData);
    for (size_t i = 0; i < nLength; i++) m_nSum += pBuffer[i];  // touches every byte written
    m_nTotal += static_cast<long long>(nLength);
    return nLength;
  }
  long long m_nTotal = 0;
  unsigned m_nSum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int nMethod = data[0] % 12;
  int nOriginal = (data[1] | data[2] << 8) * 4;
  bool bToEnd = data[0] & 0x80;
  const BYTE* p = data + 3;
  size_t n = size - 3;
  CFuzzInput input(p, n);
  CFuzzOutput output;
  ULONGLONG nRemaining = n;
  CLhaDecoder decoder;
  decoder.Init(static_cast<DWORD>(n), 0, &nRemaining, static_cast<int>(n));
  int nResult = decoder.Decode(nMethod, &input, bToEnd ? -1 : static_cast<int>(n), &output, nOriginal);
  if (output.m_nTotal > nOriginal || output.m_nTotal != decoder.GetWrittenSize()) abort();
  if (nResult == LHA_DECODE_OK && output.m_nTotal != nOriginal) abort();
  if (nRemaining != 0) abort();
  return 0;
}
