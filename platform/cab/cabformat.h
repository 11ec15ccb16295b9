// The cabinet layout shared by the writer and the reader: record sizes, little-endian
// fields and the data block checksum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cabformat {

enum : unsigned {
  HEADER = 36,       // CFHEADER without reserved areas
  FOLDER = 8,        // CFFOLDER
  FILE = 16,         // CFFILE before its name
  DATA_HEADER = 8,   // CFDATA before its bytes
  BLOCK_MAX = 32768, // input bytes of one data block
  DATA_MAX = 32768 + 6144, // compressed bytes of one data block: readers refuse more
};

inline void Put16(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
inline unsigned Get16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | uint32_t(Get16(p + 2)) << 16; }

// The data block checksum: the XOR of the little-endian 32-bit words, the last one to three
// bytes taken highest first.
inline uint32_t Checksum(const uint8_t* p, size_t n, uint32_t seed) {
  uint32_t sum = seed;
  size_t words = n / 4;
  for (size_t i = 0; i < words; ++i, p += 4) sum ^= Get32(p);
  uint32_t last = 0;
  switch (n % 4) {
    case 3:
      last |= uint32_t(*p++) << 16;
      [[fallthrough]];
    case 2:
      last |= uint32_t(*p++) << 8;
      [[fallthrough]];
    case 1:
      last |= *p;
      break;
    default:
      break;
  }
  return sum ^ last;
}

}  // namespace cabformat
