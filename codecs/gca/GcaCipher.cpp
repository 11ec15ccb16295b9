/*
 * Builds the GCA keystream. A key text, key array or seed sets the MT19937 state, NextWord folds
 * eight generator outputs into one 32-bit word, and NextKeyByte hands out that word's four bytes
 * low byte first, so each keystream byte costs two outputs. Every keying call zeroes m_nCounter
 * and m_nWord, so keying restarts at a word boundary.
 */
#include "GcaCipher.h"

namespace {

const unsigned kMiddle = 397;
const uint32_t kMatrix = 0x9908B0DFu;
const uint32_t kUpper = 0x80000000u;
const uint32_t kLower = 0x7FFFFFFFu;

// A turn of zero returns x unchanged, since a shift by 32 would be undefined.
uint32_t RotateLeft(uint32_t x, unsigned r) { return r == 0 ? x : (x << r) | (x >> (32 - r)); }

// Two outputs folded into one word turned by an amount the other two choose.
uint32_t Fold(uint32_t o1, uint32_t o2, uint32_t o3, uint32_t o4) {
  const uint32_t a = o1 ^ o3;
  uint32_t c = o2 ^ o4;
  c ^= c >> 16;
  // The turn is 0 to 31, taken from two 5-bit fields; e.g. c = 0x1203 gives 18 XOR 3 = 17.
  const unsigned r = ((c >> 8) & 31) ^ (c & 31);
  return RotateLeft(a, r);
}

}  // namespace

void GcaMersenneTwister::Seed(uint32_t x) {
  for (unsigned i = 0; i < kWords; ++i) {
    const uint32_t next = 69069u * x + 1;
    m_state[i] = (x & 0xFFFF0000u) | (next >> 16);
    x = 69069u * next + 1;
  }
  Refill();
}

void GcaMersenneTwister::SetState(const uint32_t* pWords, size_t nCount) {
  // The nCount words repeat cyclically to fill all 624; nCount must be at least 1.
  for (unsigned i = 0; i < kWords; ++i) m_state[i] = pWords[i % nCount];
  Refill();
}

void GcaMersenneTwister::Refill() {
  for (unsigned k = 0; k < kWords; ++k) {
    const uint32_t y = (m_state[k] & kUpper) | (m_state[(k + 1) % kWords] & kLower);
    m_state[k] = m_state[(k + kMiddle) % kWords] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
  }
  for (unsigned k = 0; k < kWords; ++k) {
    uint32_t y = m_state[k];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    m_out[k] = y;
  }
  m_nIndex = 0;
}

void GcaCipher::SetKeyText(const std::string& strKey) {
  uint32_t s[GcaMersenneTwister::kWords] = {};
  for (size_t i = 0; i < strKey.size(); ++i) {
    // Bytes above 0x7F count sign-extended, as the key schedule always took them.
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(strKey[i])));
    const uint32_t e = b | (b << 8);
    const uint32_t w = e | (e << 16);
    // Byte i goes to word i + 1, so word 0 only takes bytes from key position 623 on. A 2-byte key
    // fills words 1 and 2, n becomes 3, and t takes s[0], s[1], s[2] in turn.
    const size_t j = (i + 1) % GcaMersenneTwister::kWords;
    s[j] = (s[j] << 8) ^ w;
  }
  size_t n = strKey.size() + 1;
  if (n > GcaMersenneTwister::kWords) n = GcaMersenneTwister::kWords;
  uint32_t t[GcaMersenneTwister::kWords];
  uint32_t x = kGcaDefaultSeed;
  for (unsigned i = 0; i < GcaMersenneTwister::kWords; ++i) {
    const uint32_t next = 69069u * x + 1;
    t[i] = ((x & 0xFFFF0000u) | (next >> 16)) ^ s[i % n];
    x = 69069u * next + 1;
  }
  SetKeyArray(t, GcaMersenneTwister::kWords);
}

void GcaCipher::SetKeyArray(const uint32_t* pWords, size_t nCount) {
  m_mt.SetState(pWords, nCount);
  m_nCounter = 0;
  m_nWord = 0;
}

void GcaCipher::SetSeed(uint32_t nSeed) {
  m_mt.Seed(nSeed);
  m_nCounter = 0;
  m_nWord = 0;
}

uint32_t GcaCipher::NextWord() {
  uint32_t o[8];
  for (uint32_t& v : o) v = m_mt.Next();
  return Fold(o[0], o[1], o[2], o[3]) ^ Fold(o[4], o[5], o[6], o[7]);
}

void GcaCipher::Crypt(void* pData, size_t nBytes) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  for (size_t i = 0; i < nBytes; ++i) p[i] ^= NextKeyByte();
}

void GcaCipher::Skip(uint64_t nBytes) {
  // Steps byte by byte up to a word boundary, so the whole-word loop below starts where
  // NextKeyByte would draw a fresh word.
  while (nBytes > 0 && (m_nCounter & 3) != 0) {
    NextKeyByte();
    --nBytes;
  }
  // Whole words need their eight draws but no byte picking.
  for (; nBytes >= 4; nBytes -= 4) {
    m_nWord = NextWord();
    m_nCounter += 4;
  }
  while (nBytes-- > 0) NextKeyByte();
}
