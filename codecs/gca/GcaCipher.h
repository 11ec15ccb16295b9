// The keystream cipher of GCA headers and entry data: a key text seeds MT19937, whose
// outputs are folded eight at a time into four keystream bytes. Enciphering and
// deciphering are the same XOR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The seed the 1998 reference generator uses when it is given none.
constexpr uint32_t kGcaDefaultSeed = 4357;
// The key text of archives made without a password.
constexpr const char* kGcaDefaultKeyText = "QwpTrvnMaxLudoYek";
// Appended to the key text for headers, so that a header and an entry never share a
// keystream.
constexpr const char* kGcaHeaderKeyWord = "Header";

class GcaMersenneTwister {
public:
  enum { kWords = 624 };
  GcaMersenneTwister() { Seed(kGcaDefaultSeed); }
  void Seed(uint32_t x);
  void SetState(const uint32_t* pWords, size_t nCount);
  uint32_t Next() {
    if (m_nIndex >= kWords) Refill();
    return m_out[m_nIndex++];
  }

private:
  void Refill();
  uint32_t m_state[kWords];
  uint32_t m_out[kWords];
  unsigned m_nIndex = kWords;
};

// Copying a cipher is its saved state: the copy continues exactly where it was taken.
class GcaCipher {
public:
  GcaCipher() { Reset(); }
  void SetKeyText(const std::string& strKey);
  void SetKeyArray(const uint32_t* pWords, size_t nCount);
  void SetSeed(uint32_t nSeed);
  void Reset() { SetSeed(kGcaDefaultSeed); }
  uint8_t NextKeyByte() {
    if ((m_nCounter & 3) == 0) m_nWord = NextWord();
    const uint8_t b = static_cast<uint8_t>(m_nWord >> (8 * (m_nCounter & 3)));
    ++m_nCounter;
    return b;
  }
  void Crypt(void* pData, size_t nBytes);
  // Moves the keystream on as if nBytes had been deciphered.
  void Skip(uint64_t nBytes);

private:
  uint32_t NextWord();
  uint32_t m_nCounter = 0;
  uint32_t m_nWord = 0;
  GcaMersenneTwister m_mt;
};

using GcaCipherState = GcaCipher;
