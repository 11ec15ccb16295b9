// The CRC-32 of zlib, ZIP, gzip, GCA and the CRC lists (reflected polynomial
// 0xEDB88320, start and end inverted). Every part of the program that needs it
// calls these, so the fastest routine at hand serves all of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc {

// The checksum of the bytes run on from the checksum of those before them (0
// for none), as zlib's crc32 counts.
uint32_t Crc32(uint32_t nCrc, const void* pData, size_t nLength);

// The checksum of A followed by B, from that of A, that of B alone and B's length.
uint32_t Crc32Combine(uint32_t nCrcA, uint32_t nCrcB, uint64_t nLengthB);

// One byte through the bare register, with no inversion: the step the ZIP
// cipher's keys take. Step(0, b) is entry b of the published table.
uint32_t Crc32Step(uint32_t nRegister, unsigned char c);

}  // namespace crc
