/*
 * Grows the ring, copies bytes out of it and streams ranges to an output, all by absolute position
 * masked with m_nMask, so a range that crosses the ring's end is split into a tail piece and a
 * head piece.
 */
#include "RarWindow.h"

#include <new>

namespace rar {

void CWindow::Reserve(uint64_t nBytes) {
  size_t nSize = 0x10000;
  while (nSize < nBytes) nSize <<= 1;
  if (nSize <= m_nSize) return;
  std::unique_ptr<uint8_t[], Free> p(static_cast<uint8_t*>(std::calloc(nSize, 1)));
  if (!p) throw std::bad_alloc();
  // The old ring unrolled so that each byte keeps its place modulo the new size.
  if (m_nSize) {
    // Only the last m_nSize positions are still held; e.g. m_nPos 0x18000 with a 0x10000 ring
    // copies from 0x8000 on.
    uint64_t nFrom = m_nPos > m_nSize ? m_nPos - m_nSize : 0;
    for (uint64_t i = nFrom; i < m_nPos; ++i) p[i & (nSize - 1)] = m_p[i & m_nMask];
  }
  m_p = std::move(p);
  m_nSize = nSize;
  m_nMask = nSize - 1;
}

void CWindow::Read(uint64_t nFrom, size_t n, uint8_t* pDst) const {
  size_t nStart = nFrom & m_nMask;
  size_t nFirst = n < m_nSize - nStart ? n : m_nSize - nStart;
  memcpy(pDst, m_p.get() + nStart, nFirst);
  memcpy(pDst + nFirst, m_p.get(), n - nFirst);
}

void CWindow::Emit(uint64_t nFrom, uint64_t nTo, COutput& out) const {
  while (nFrom < nTo) {
    size_t nStart = nFrom & m_nMask;
    size_t n = static_cast<size_t>(nTo - nFrom < m_nSize - nStart ? nTo - nFrom : m_nSize - nStart);
    out.Write(m_p.get() + nStart, n);
    nFrom += n;
  }
}

}  // namespace rar
