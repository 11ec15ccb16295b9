/*
 * Computes SHA-1. Update gathers input in m_block and hands each full 64-byte block to Transform,
 * which folds it into the five chaining words in m_h. Final pads the data, appends the length and
 * compresses the last block or two. HexDigest prints m_h, so it only gives the digest after Final,
 * and Reset starts a new digest.
 */
#include "GcaChecksums.h"

#include <cstdio>
#include <cstring>

namespace {
// r must be 1 to 31, since a shift by 32 is undefined; every call here passes 1, 5 or 30.
uint32_t Rol(uint32_t x, unsigned r) { return (x << r) | (x >> (32 - r)); }
}  // namespace

void GcaSha1::Reset() {
  m_h[0] = 0x67452301u;
  m_h[1] = 0xEFCDAB89u;
  m_h[2] = 0x98BADCFEu;
  m_h[3] = 0x10325476u;
  m_h[4] = 0xC3D2E1F0u;
  m_nUsed = 0;
  m_nBytes = 0;
}

void GcaSha1::Transform(const uint8_t* pBlock) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<uint32_t>(pBlock[4 * i]) << 24 | static_cast<uint32_t>(pBlock[4 * i + 1]) << 16 |
           static_cast<uint32_t>(pBlock[4 * i + 2]) << 8 | pBlock[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const uint32_t t = Rol(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  }
  m_h[0] += a;
  m_h[1] += b;
  m_h[2] += c;
  m_h[3] += d;
  m_h[4] += e;
}

void GcaSha1::Update(const void* pData, size_t nBytes) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  m_nBytes += nBytes;
  while (nBytes > 0) {
    // Takes only what fills the current block; e.g. 100 bytes with 20 already waiting take 44 now,
    // run Transform, then copy 56 that wait for more.
    const size_t nTake = nBytes < 64 - m_nUsed ? nBytes : 64 - m_nUsed;
    memcpy(m_block + m_nUsed, p, nTake);
    m_nUsed += nTake;
    p += nTake;
    nBytes -= nTake;
    if (m_nUsed == 64) {
      Transform(m_block);
      m_nUsed = 0;
    }
  }
}

void GcaSha1::Final() {
  const uint64_t nBits = m_nBytes * 8;
  m_block[m_nUsed++] = 0x80;
  // The 8-byte bit count needs bytes 56 to 63, so with more than 56 used it cannot fit here; this
  // block is zero-padded and compressed, and a second block carries the length.
  if (m_nUsed > 56) {
    memset(m_block + m_nUsed, 0, 64 - m_nUsed);
    Transform(m_block);
    m_nUsed = 0;
  }
  memset(m_block + m_nUsed, 0, 56 - m_nUsed);
  for (int i = 0; i < 8; ++i) m_block[56 + i] = static_cast<uint8_t>(nBits >> (56 - 8 * i));
  Transform(m_block);
  m_nUsed = 0;
}

std::string GcaSha1::HexDigest() const {
  char sz[41];
  for (int i = 0; i < 5; ++i) snprintf(sz + 8 * i, 9, "%08x", m_h[i]);
  return std::string(sz, 40);
}
