/*
 * Keeps one libdeflate compressor per level, made on the first Ready for that level and freed
 * here, so Bound and Deflate need a successful Ready for the same level first.
 */
#include "WholeDeflater.h"

#include <libdeflate.h>

CWholeDeflater::~CWholeDeflater() {
  for (libdeflate_compressor* p : m_levels)
    if (p) libdeflate_free_compressor(p);
}

bool CWholeDeflater::Ready(int nLevel) {
  libdeflate_compressor*& p = m_levels[nLevel];
  if (!p) p = libdeflate_alloc_compressor(nLevel);
  return p != nullptr;
}

size_t CWholeDeflater::Bound(int nLevel, size_t nLength) {
  return libdeflate_deflate_compress_bound(m_levels[nLevel], nLength);
}

size_t CWholeDeflater::Deflate(int nLevel, const void* pIn, size_t nLength, void* pOut, size_t nRoom) {
  return libdeflate_deflate_compress(m_levels[nLevel], pIn, nLength, pOut, nRoom);
}
