// Minimal program images, built byte by byte, for the executable-type tests.
#pragma once

#include <cstdint>
#include <string>

namespace bftest {

inline void PutWord(std::string& s, size_t at, uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

inline void PutDword(std::string& s, size_t at, uint32_t v) {
  PutWord(s, at, static_cast<uint16_t>(v & 0xFFFF));
  PutWord(s, at + 2, static_cast<uint16_t>(v >> 16));
}

// An MS-DOS header whose new-header offset is `newHeader`.
inline std::string DosImage(uint32_t newHeader = 0) {
  std::string s(0x40, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  PutDword(s, 0x3C, newHeader);
  return s;
}

// A PE image at 0x80 with the subsystem and subsystem version given; `pe32Plus` for 64-bit.
inline std::string PeImage(uint16_t subsystem, uint8_t major, uint8_t minor, bool pe32Plus = false) {
  const size_t nt = 0x80;
  std::string s = DosImage(nt);
  s.resize(nt, '\0');
  s += std::string("PE\0\0", 4);
  const uint16_t optSize = pe32Plus ? 0xF0 : 0xE0;
  PutWord(s, nt + 4, pe32Plus ? 0x8664 : 0x014C);  // machine
  PutWord(s, nt + 4 + 16, optSize);
  const size_t opt = nt + 24;
  s.resize(opt + optSize, '\0');
  PutWord(s, opt, pe32Plus ? 0x20B : 0x10B);
  PutWord(s, opt + 48, major);
  PutWord(s, opt + 50, minor);
  PutWord(s, opt + 68, subsystem);
  return s;
}

// A 16-bit Windows (NE) image at 0x80 expecting the Windows version given.
inline std::string NeImage(uint8_t major, uint8_t minor) {
  const size_t ne = 0x80;
  std::string s = DosImage(ne);
  s.resize(ne + 0x40, '\0');
  s[ne] = 'N';
  s[ne + 1] = 'E';
  s[ne + 0x3E] = static_cast<char>(minor);
  s[ne + 0x3F] = static_cast<char>(major);
  return s;
}

}  // namespace bftest
