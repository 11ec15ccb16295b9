// RAR 2.x archives of one entry made byte by byte for the tests, as the format's
// technical note lays them out: the marker, a main header, the file header with the
// entry's CRC-32 and its packed bytes, and the end header. Each header starts with the
// low half of the CRC-32 of the rest of it.
#pragma once

#include <cstdint>
#include <string>

#include "Crc32.h"

namespace rartest {

inline void Put16le(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void Put32le(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Block3(uint8_t nType, uint16_t nFlags, const std::string& fields) {
  std::string b;
  b += static_cast<char>(nType);
  Put16le(b, nFlags);
  Put16le(b, static_cast<uint16_t>(fields.size() + 7));
  b += fields;
  std::string whole;
  Put16le(whole, static_cast<uint16_t>(crc::Crc32(0, b.data(), b.size())));
  return whole + b;
}

struct Rar3Entry {
  std::string name = "entry.bin";
  std::string packed;     // the data as stored: packed, and encrypted where flags say
  std::string unpacked;   // what it gives, for its size and CRC-32
  uint8_t nMethod = 0x30;  // stored; 0x31-0x35 packed
  uint8_t nUnpVer = 29;    // the version that packed it, times ten
  uint16_t nFlags = 0;     // beyond the long-block flag: 0x04 password, 0x400 salt, dictionary bits
  std::string salt;       // 8 bytes, with the salt flag
};

inline std::string Rar3Archive(const Rar3Entry& e) {
  std::string f;
  Put32le(f, static_cast<uint32_t>(e.packed.size()));
  Put32le(f, static_cast<uint32_t>(e.unpacked.size()));
  f += '\x02';  // Windows
  Put32le(f, crc::Crc32(0, e.unpacked.data(), e.unpacked.size()));
  Put32le(f, 0x5A8C6000);  // a DOS date and time
  f += static_cast<char>(e.nUnpVer);
  f += static_cast<char>(e.nMethod);
  Put16le(f, static_cast<uint16_t>(e.name.size()));
  Put32le(f, 0x20);
  f += e.name;
  f += e.salt;
  std::string rar("Rar!\x1A\x07\x00", 7);
  rar += Block3(0x73, 0, std::string(6, '\0'));
  rar += Block3(0x74, static_cast<uint16_t>(0x8000 | e.nFlags), f) + e.packed;
  rar += Block3(0x7B, 0x4000, "");
  return rar;
}

}  // namespace rartest
