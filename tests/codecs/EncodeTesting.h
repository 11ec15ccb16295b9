// An encoder's buffer that collects what it is handed, and can refuse past a limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace codectest
