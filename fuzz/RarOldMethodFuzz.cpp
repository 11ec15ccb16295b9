// One of RAR's older methods on arbitrary bytes, built once per method
// (BF_RAR_UNPACK_VERSION 15 or 20): the first byte gives the size of each entry, small
// enough that the ends of entries and what a solid stream carries past them are
// reached, and the rest is the packed data of two entries of one solid stream.
#include <cstddef>
#include <cstdint>

#include "RarFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  rarfuzz::UnpackTwoEntries(BF_RAR_UNPACK_VERSION, data + 1, size - 1, 1 + uint64_t{data[0]} * 64);
  return 0;
}
