// An encoder's buffer that collects what it is handed, and can refuse past a limit; and
// a byte source over a string, for the decoders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "EncodeBuffer.h"

namespace codectest {

class StringBuffer : public CEncodeBuffer {
public:
  explicit StringBuffer(size_t nSize = 4096, size_t nFailAfter = SIZE_MAX) : m_data(nSize), m_nFailAfter(nFailAfter) {
    m_pData = m_data.data();
    m_nSize = nSize;
  }
  bool Flush() override {
    if (out.size() + m_nFill > m_nFailAfter) return false;
    out.append(reinterpret_cast<const char*>(m_pData), m_nFill);
    m_nFill = 0;
    return true;
  }
  std::string out;

private:
  std::vector<unsigned char> m_data;
  size_t m_nFailAfter;
};

class StringSource : public CByteSource {
public:
  explicit StringSource(std::string s) : m_data(std::move(s)) {}
  size_t Read(void* p, size_t n) override {
    n = std::min(n, m_data.size() - m_nPos);
    memcpy(p, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }
  // How far it has been read.
  size_t GetPos() const { return m_nPos; }

private:
  std::string m_data;
  size_t m_nPos = 0;
};

}  // namespace codectest
