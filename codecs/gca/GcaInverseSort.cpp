#include "GcaInverseSort.h"

#include "GcaError.h"

void GcaInverseSort(const uint8_t* pLast, uint32_t m, uint32_t nPrimary, uint32_t* pVector, uint8_t* pOut) {
  if (m == 0) return;
  if (nPrimary >= m) GcaThrowDamaged();
  uint32_t start[256] = {};
  for (uint32_t i = 0; i < m; ++i) ++start[pLast[i]];
  uint32_t nSum = 0;
  for (uint32_t& s : start) {
    const uint32_t nCount = s;
    s = nSum;
    nSum += nCount;
  }
  // Each word carries the next row and, below it, that row's byte, so a step of the
  // walk is one random read instead of two (blocks are at most 2^20 bytes).
  for (uint32_t i = 0; i < m; ++i) pVector[start[pLast[i]]++] = (i << 8) | pLast[i];
  uint32_t j = pVector[nPrimary];
  for (uint32_t i = 0; i < m; ++i) {
    pOut[i] = static_cast<uint8_t>(j);
    j = pVector[j >> 8];
  }
}

void GcaXorEvery1023(uint8_t* pData, uint32_t m) {
  for (uint32_t i = 0; i < m; i += 1023) pData[i] ^= static_cast<uint8_t>(i & 0xFF);
}
