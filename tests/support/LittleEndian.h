// Little-endian fields of the archives the tests make and take apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bftest {

inline void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// 0 for a field that runs past the end.
inline uint32_t Get16(const std::string& s, size_t at) {
  return at + 2 <= s.size() ? uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8 : 0;
}
inline uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

}  // namespace bftest
