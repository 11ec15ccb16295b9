// A RAR 1.5 archive of one stored entry enciphered with RAR 1.5's cipher, made here
// from the cipher's description alone, so that the decoder is checked against the
// format and not against itself: four 16-bit keys set from the password's CRC-32
// register and from each of its bytes, then for each byte of data a step of the keys
// whose high byte of the first is XORed over it. No archiver that writes the cipher
// can be run here; unar reads it.
#pragma once

#include <cstdint>
#include <string>

#include "Rar3TestArchive.h"

namespace rartest {

inline std::string Rar15Encipher(std::string data, const std::string& passwordBytes) {
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  uint32_t reg = 0xFFFFFFFF;
  for (unsigned char c : passwordBytes) reg = table[(reg ^ c) & 0xFF] ^ (reg >> 8);
  uint32_t k0 = reg & 0xFFFF, k1 = reg >> 16, k2 = 0, k3 = 0;
  for (unsigned char c : passwordBytes) {
    k2 = (k2 ^ c ^ table[c]) & 0xFFFF;
    k3 = (k3 + c + (table[c] >> 16)) & 0xFFFF;
  }
  auto ror = [](uint32_t v) { return ((v >> 1) | (v << 15)) & 0xFFFF; };
  for (char& ch : data) {
    k0 = (k0 + 0x1234) & 0xFFFF;
    const uint32_t t = table[(k0 & 0x1FE) >> 1];
    k1 = (k1 ^ t) & 0xFFFF;
    k2 = (k2 - (t >> 16)) & 0xFFFF;
    k0 ^= k2;
    k3 = ror(ror(k3) ^ k1);
    k0 ^= k3;
    ch = static_cast<char>(ch ^ (k0 >> 8));
  }
  return data;
}

// "secret.txt", stored with unpack version 15 and the password flag.
inline std::string Rar15EncryptedArchive(const std::string& data, const std::string& passwordBytes) {
  Rar3Entry e;
  e.name = "secret.txt";
  e.unpacked = data;
  e.packed = Rar15Encipher(data, passwordBytes);
  e.nUnpVer = 15;
  e.nFlags = 0x04;
  return Rar3Archive(e);
}

}  // namespace rartest
