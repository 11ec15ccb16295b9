// The SHA-1 of the GCA library, which turns a key file into the password text
// (its CRC-32 over entries and headers is the common one, Crc32.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GcaSha1 {
public:
  GcaSha1() { Reset(); }
  void Reset();
  void Update(const void* pData, size_t nBytes);
  void Final();
  // The five chaining words as 40 lower-case hex digits (after Final).
  std::string HexDigest() const;

private:
  void Transform(const uint8_t* pBlock);
  uint32_t m_h[5];
  uint8_t m_block[64];
  size_t m_nUsed;
  uint64_t m_nBytes;
};
