// Bounded reading of one header held in memory: every field read past the header's
// end is damage (Error::kDamagedHeader), so the parsers need no length checks of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "RarError.h"

namespace rar {

class CHeaderReader {
public:
  CHeaderReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Pos() const { return m_pos; }
  size_t Left() const { return m_n - m_pos; }
  void Seek(size_t nPos) {
    if (nPos > m_n) FailHeader();
    m_pos = nPos;
  }
  void Skip(uint64_t n) {
    if (n > Left()) FailHeader();
    m_pos += static_cast<size_t>(n);
  }
  const uint8_t* Bytes(uint64_t n) {
    if (n > Left()) FailHeader();
    const uint8_t* p = m_p + m_pos;
    m_pos += static_cast<size_t>(n);
    return p;
  }
  uint8_t U8() { return *Bytes(1); }
  uint16_t U16() {
    const uint8_t* p = Bytes(2);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  uint32_t U32() {
    const uint8_t* p = Bytes(4);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  uint64_t U64() {
    uint64_t lo = U32();
    return lo | static_cast<uint64_t>(U32()) << 32;
  }
  // RAR 5's variable-length integer: 7 bits a byte, low bits first, the high bit
  // saying another byte follows; more than ten bytes cannot be a 64-bit value.
  uint64_t Vint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      uint8_t b = U8();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    FailHeader();
  }

private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_pos = 0;
};

// A time given as a DOS date (high half) and time, in 100 ns units since 1601, taken
// as it stands (RAR 1.5-4.x store local time).
uint64_t DosTimeToFileTime(uint32_t nDosTime);
// Seconds since 1970 as 100 ns units since 1601.
inline uint64_t UnixTimeToFileTime(int64_t nSeconds) {
  return static_cast<uint64_t>(nSeconds * 10000000 + 116444736000000000LL);
}

}  // namespace rar
