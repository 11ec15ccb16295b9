// RAR 5 archives of stored entries made byte by byte for the tests, as the format's
// technical note lays them out: the signature, a main header, a file header per entry
// with its CRC-32 and its bytes, and the end header. Names go in as given, so that
// names no archiver writes reach the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Crc32.h"

namespace rartest {

struct Entry {
  std::string name;  // UTF-8, '/' between levels
  std::string data;
  bool bFolder = false;
  uint32_t nTime = 1700000000;  // Unix time
};

inline void PutVint(std::string& s, uint64_t v) {
  for (; v >= 0x80; v >>= 7) s += static_cast<char>(0x80 | (v & 0x7F));
  s += static_cast<char>(v);
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A header from its type onwards: the CRC-32 of its size and body comes first.
inline std::string Header(const std::string& body) {
  std::string sized;
  PutVint(sized, body.size());
  sized += body;
  std::string header;
  Put32(header, crc::Crc32(0, sized.data(), sized.size()));
  return header + sized;
}

inline std::string Make(const std::vector<Entry>& entries) {
  std::string rar("Rar!\x1A\x07\x01\x00", 8);
  rar += Header(std::string("\x01\x00\x00", 3));  // main: no flags, not a volume
  for (const Entry& e : entries) {
    std::string h;
    PutVint(h, 2);  // file
    PutVint(h, 2);  // a data area follows
    PutVint(h, e.data.size());
    PutVint(h, (e.bFolder ? 1 : 0) | 2 | 4);  // folder, time, CRC-32
    PutVint(h, e.data.size());
    PutVint(h, e.bFolder ? 0x10 : 0x20);  // Windows attributes
    Put32(h, e.nTime);
    Put32(h, crc::Crc32(0, e.data.data(), e.data.size()));
    PutVint(h, 0);  // stored, version 0
    PutVint(h, 0);  // made on Windows
    PutVint(h, e.name.size());
    h += e.name;
    rar += Header(h) + e.data;
  }
  return rar + Header(std::string("\x05\x00\x00", 3));  // the end: the last volume
}

}  // namespace rartest
