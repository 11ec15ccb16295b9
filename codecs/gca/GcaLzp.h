// Stage 3 of a coded GCA block: the LZP expansion. A 16-bit context of the last two
// output bytes predicts where the next match starts; stream 2 says how many literals
// come from the sorted bytes before each match and how long the match is.
#pragma once

#include <cstddef>
#include <cstdint>

enum { kGcaLzpTableSize = 65536, kGcaLzpMinMatch = 64 };

// Writes exactly n bytes; literals beyond the m sorted bytes, a match past n or a
// prediction from nowhere are damage. pTable: kGcaLzpTableSize words of room.
void GcaExpandLzp(const uint8_t* pSource, uint32_t m, const uint8_t* pStream, size_t nStream, uint32_t n,
                  uint32_t* pTable, uint8_t* pOut);
