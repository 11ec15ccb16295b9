// The sliding window of the LZ methods: a ring of a power-of-two size indexed by the
// absolute count of bytes decoded, so positions of filters and file starts never wrap.
// A solid archive keeps one window across its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RarError.h"
#include "RarOutput.h"

namespace rar {

class CWindow {
public:
  // Makes room for at least nBytes, keeping what is in the window (a solid stream may
  // ask for more as it goes on). New space reads as zeros.
  void Reserve(uint64_t nBytes);
  size_t Size() const { return m_nSize; }
  uint64_t Pos() const { return m_nPos; }

  void Put(uint8_t b) { m_p[m_nPos++ & m_nMask] = b; }
  // A match: nLength bytes from nDistance back. The caller checks the distance.
  void Copy(size_t nDistance, size_t nLength) {
    size_t nDst = m_nPos & m_nMask;
    size_t nSrc = (m_nPos - nDistance) & m_nMask;
    m_nPos += nLength;
    if (nDst + nLength <= m_nSize && nSrc + nLength <= m_nSize) {
      uint8_t* d = m_p.get() + nDst;
      const uint8_t* s = m_p.get() + nSrc;
      if (nDistance >= nLength) {
        memcpy(d, s, nLength);
        return;
      }
      size_t i = 0;
      // A word at a time while a word back is already written; never past the match,
      // as the ring holds older bytes there.
      if (nDistance >= 8) {
        for (; i + 8 <= nLength; i += 8) memcpy(d + i, s + i, 8);
      }
      for (; i < nLength; ++i) d[i] = s[i];
      return;
    }
    for (size_t i = 0; i < nLength; ++i) m_p[(nDst + i) & m_nMask] = m_p[(nSrc + i) & m_nMask];
  }
  uint8_t At(uint64_t nPos) const { return m_p[nPos & m_nMask]; }
  // Copies the bytes [nFrom, nFrom + n) out of the ring.
  void Read(uint64_t nFrom, size_t n, uint8_t* pDst) const;
  // Writes the bytes [nFrom, nTo) to out.
  void Emit(uint64_t nFrom, uint64_t nTo, COutput& out) const;

private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // From calloc: a big ring comes as fresh zero pages that are touched only as the
  // data reaches them, where clearing it cost more than a small archive's decoding.
  std::unique_ptr<uint8_t[], Free> m_p;
  size_t m_nSize = 0;
  size_t m_nMask = 0;
  uint64_t m_nPos = 0;
};

// An entry's bytes handed from the window to the output in steps as a method without
// filters decodes them, so that the sink sees them (and may refuse them) long before
// the window comes round.
class CWindowOutput {
public:
  CWindowOutput(const CWindow& window, COutput& out)
      : m_window(window), m_out(out), m_nFlushed(window.Pos()),
        m_nStep(window.Size() - kLongestMatch < kStep ? window.Size() - kLongestMatch : kStep) {}
  // Called before each decoding step.
  void Step() {
    if (m_window.Pos() - m_nFlushed >= m_nStep) Flush();
  }
  void Flush() {
    m_window.Emit(m_nFlushed, m_window.Pos(), m_out);
    m_nFlushed = m_window.Pos();
  }

private:
  enum : uint64_t { kLongestMatch = 0x200, kStep = 0x40000 };
  const CWindow& m_window;
  COutput& m_out;
  uint64_t m_nFlushed;
  uint64_t m_nStep;
};

}  // namespace rar
