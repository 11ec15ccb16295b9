// The fuzzer's input as a byte source, for the decoders that read through one.
#pragma once

#include <cstdint>
#include <cstring>

#include "ByteSource.h"

class CFuzzBytes : public CByteSource {
public:
  CFuzzBytes(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Read(void* pData, size_t n) override {
    if (n > m_n) n = m_n;
    if (n) memcpy(pData, m_p, n);
    m_p += n;
    m_n -= n;
    return n;
  }

private:
  const uint8_t* m_p;
  size_t m_n;
};
