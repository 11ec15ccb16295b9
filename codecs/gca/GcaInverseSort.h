// Stage 2 of a coded GCA block: the inverse of the Burrows-Wheeler block sort, the
// primary index counted as bzip2 counts it (the row of the unrotated block).
#pragma once

#include <cstdint>

// pVector: m words of room. A primary index outside the block is damage.
void GcaInverseSort(const uint8_t* pLast, uint32_t m, uint32_t nPrimary, uint32_t* pVector, uint8_t* pOut);

// The change some blocks make after the sort: byte i XOR (i AND 0xFF) for every
// 1023rd byte. Its own inverse.
void GcaXorEvery1023(uint8_t* pData, uint32_t m);
