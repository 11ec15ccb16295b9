#include "Crc32.h"

#include <libdeflate.h>
#include <zlib.h>

namespace crc {

// libdeflate folds with the processor's carry-less multiply where it has one;
// zlib's table loop is several times slower.
uint32_t Crc32(uint32_t nCrc, const void* pData, size_t nLength) { return libdeflate_crc32(nCrc, pData, nLength); }

uint32_t Crc32Combine(uint32_t nCrcA, uint32_t nCrcB, uint64_t nLengthB) {
  return static_cast<uint32_t>(crc32_combine64(nCrcA, nCrcB, static_cast<z_off64_t>(nLengthB)));
}

uint32_t Crc32Step(uint32_t nRegister, unsigned char c) {
  static const z_crc_t* const kTable = get_crc_table();
  return static_cast<uint32_t>((nRegister >> 8) ^ kTable[(nRegister ^ c) & 0xFF]);
}

}  // namespace crc
