// The checksums of the GCA library: CRC-32 as zlib computes it, over entries and
// headers, and SHA-1, which turns a key file into the password text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GcaCrc32 {
public:
  static uint32_t Update(const void* pData, size_t nBytes, uint32_t nCrc);
  static uint32_t Compute(const void* pData, size_t nBytes) { return Update(pData, nBytes, 0); }
  static uint32_t Combine(uint32_t nCrc1, uint32_t nCrc2, uint64_t nLength2);
};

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
