// The two readers of split and CRC list files that take bytes from outside: the
// join trailer and the CRC list text. The first byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "CrcListFormat.h"
#include "DivideFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    divide::DivideTrailer trailer;
    if (divide::ReadDivideTrailer(data + 1, size - 1, &trailer)) {
      // What was read writes back to the same bytes it came from.
      const std::string bytes = divide::TrailerBytes(trailer);
      if (bytes.size() > size - 1 || bytes.compare(0, bytes.size(), reinterpret_cast<const char*>(data + 1), bytes.size()))
        __builtin_trap();
    }
  } else {
    const crclist::ListContents list = crclist::ReadCrcList(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const crclist::ListEntry& entry : list.entries)
      if (entry.strName.size() > crclist::kMaxName || entry.strChecksum.size() > crclist::kMaxToken) __builtin_trap();
  }
  return 0;
}
