/*
 * Implements the RAR 1.5 stream cipher and the RAR 2.x block cipher, both keyed from the password
 * and entries of the CRC-32 table. CRar15Cipher::Init sets four 16-bit keys, and Decrypt advances
 * them byte by byte, keeping them between calls. CRar20Cipher::Init shuffles a fixed S-box by the
 * password, then enciphers the password's own blocks to settle the four 32-bit keys. Block changes
 * those keys after every block.
 */
#include "RarOldCiphers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Crc32.h"
#include "RarBytes.h"

namespace rar {

namespace {

enum : size_t { kMaxPasswordBytes = 127 };

// Entry b of the CRC-32 table, which both ciphers draw their keys from.
uint32_t CrcEntry(uint8_t b) { return crc::Crc32Step(0, b); }

uint16_t RotateRight16(uint16_t n) { return static_cast<uint16_t>((n >> 1) | (n << 15)); }
uint32_t RotateLeft32(uint32_t n, unsigned k) { return (n << k) | (n >> (32 - k)); }

// The S-box every RAR 2.x key starts from (a permutation of 0-255).
const uint8_t kInitialSubst[256] = {
    0xD7, 0x13, 0x95, 0x23, 0x49, 0xC5, 0xC0, 0xCD, 0xF9, 0x1C, 0x10, 0x77, 0x30, 0xDD, 0x02, 0x2A,
    0xE8, 0x01, 0xB1, 0xE9, 0x0E, 0x58, 0xDB, 0x19, 0xDF, 0xC3, 0xF4, 0x5A, 0x57, 0xEF, 0x99, 0x89,
    0xFF, 0xC7, 0x93, 0x46, 0x5C, 0x42, 0xF6, 0x0D, 0xD8, 0x28, 0x3E, 0x1D, 0xD9, 0xE6, 0x56, 0x06,
    0x47, 0x18, 0xAB, 0xC4, 0x65, 0x71, 0xDA, 0x7B, 0x5D, 0x5B, 0xA3, 0xB2, 0xCA, 0x43, 0x2C, 0xEB,
    0x6B, 0xFA, 0x4B, 0xEA, 0x31, 0xA7, 0x7D, 0xD3, 0x53, 0x72, 0x9D, 0x90, 0x20, 0xC1, 0x8F, 0x24,
    0x9E, 0x7C, 0xF7, 0xBB, 0x59, 0xD6, 0x8D, 0x2F, 0x79, 0xE4, 0x3D, 0x82, 0xD5, 0xC2, 0xAE, 0xFB,
    0x61, 0x6E, 0x36, 0xE5, 0x73, 0x39, 0x98, 0x5E, 0x69, 0xF3, 0xD4, 0x37, 0xD1, 0xF5, 0x3F, 0x0B,
    0xA4, 0xC8, 0x1F, 0x9C, 0x51, 0xB0, 0xE3, 0x15, 0x4C, 0x63, 0x8B, 0xBC, 0x7F, 0x11, 0xF8, 0x33,
    0xCF, 0x78, 0xBD, 0xD2, 0x08, 0xE2, 0x29, 0x48, 0xB7, 0xCB, 0x87, 0xA5, 0xA6, 0x3C, 0x62, 0x07,
    0x7A, 0x26, 0x9B, 0xAA, 0x45, 0xAC, 0xFC, 0xEE, 0x27, 0x86, 0x3B, 0x80, 0xEC, 0x1B, 0xF0, 0x50,
    0x83, 0x03, 0x55, 0xCE, 0x91, 0x4F, 0x9A, 0x8E, 0x9F, 0xDC, 0xC9, 0x85, 0x4A, 0x40, 0x14, 0x81,
    0xE0, 0xB9, 0x8A, 0x67, 0xAD, 0xB6, 0x2B, 0x22, 0xFE, 0x52, 0xC6, 0x97, 0xE7, 0xB4, 0x3A, 0x0A,
    0x76, 0x1A, 0x66, 0x0C, 0x32, 0x84, 0x16, 0xBF, 0x88, 0x6F, 0xA2, 0xB3, 0x2D, 0x04, 0x94, 0x6C,
    0xA1, 0x38, 0x4E, 0x7E, 0xF2, 0xDE, 0x0F, 0xAF, 0x92, 0x17, 0x21, 0xF1, 0xB5, 0xBE, 0x4D, 0xE1,
    0x00, 0x2E, 0xA9, 0xBA, 0x44, 0x5F, 0xED, 0x41, 0x35, 0xD0, 0xFD, 0xA8, 0x09, 0x12, 0x64, 0x34,
    0x74, 0xB8, 0xA0, 0x60, 0x6D, 0x25, 0x1E, 0x6A, 0x8C, 0x68, 0x96, 0x05, 0xCC, 0x75, 0x70, 0x54,
};

const uint32_t kInitialKeys[4] = {0xD3A3B879, 0x3F6D12F7, 0x7515A235, 0xA4E7F123};

}  // namespace

// ---- RAR 1.5 ----

void CRar15Cipher::Init(std::string_view password) {
  // Bytes past the 127th do not affect either key.
  password = password.substr(0, std::min(password.size(), size_t{kMaxPasswordBytes}));
  // The CRC register as it stands after the password, without the final inversion.
  const uint32_t nRegister = ~crc::Crc32(0, password.data(), password.size());
  // The low and high halves of the CRC register seed the first two keys. The other two are built
  // from each byte and its table entry.
  m_key[0] = static_cast<uint16_t>(nRegister);
  m_key[1] = static_cast<uint16_t>(nRegister >> 16);
  m_key[2] = m_key[3] = 0;
  for (char ch : password) {
    const uint8_t c = static_cast<uint8_t>(ch);
    m_key[2] = static_cast<uint16_t>(m_key[2] ^ c ^ CrcEntry(c));
    m_key[3] = static_cast<uint16_t>(m_key[3] + c + (CrcEntry(c) >> 16));
  }
}

// The keys are stored back at the end, so data split over several calls deciphers the same as one
// call. Each byte is XORed with the high byte of k0 after all four keys have stepped.
void CRar15Cipher::Decrypt(uint8_t* pData, size_t nBytes) {
  uint16_t k0 = m_key[0], k1 = m_key[1], k2 = m_key[2], k3 = m_key[3];
  for (size_t i = 0; i < nBytes; ++i) {
    k0 = static_cast<uint16_t>(k0 + 0x1234);
    const uint32_t t = CrcEntry(static_cast<uint8_t>(k0 >> 1));
    k1 = static_cast<uint16_t>(k1 ^ t);
    k2 = static_cast<uint16_t>(k2 - (t >> 16));
    k0 ^= k2;
    k3 = RotateRight16(static_cast<uint16_t>(RotateRight16(k3) ^ k1));
    k0 ^= k3;
    pData[i] ^= static_cast<uint8_t>(k0 >> 8);
  }
  m_key[0] = k0;
  m_key[1] = k1;
  m_key[2] = k2;
  m_key[3] = k3;
}

// ---- RAR 2.x ----

void CRar20Cipher::Init(std::string_view password) {
  const size_t nLength = std::min(password.size(), size_t{kMaxPasswordBytes});
  // Zero-padded to whole blocks; an odd length pairs its last byte with a zero.
  uint8_t psw[kMaxPasswordBytes + 1] = {};
  memcpy(psw, password.data(), nLength);
  memcpy(m_key, kInitialKeys, sizeof m_key);
  memcpy(m_subst, kInitialSubst, sizeof m_subst);
  // For each of the 256 passes and each byte pair, swapping continues until n1's low byte reaches
  // n2. Because n1 cycles through all 256 values, each pair ends within 256 swaps. The swap
  // partner moves with the pair's position i and the step k.
  for (unsigned j = 0; j < 256; ++j) {
    for (size_t i = 0; i < nLength; i += 2) {
      unsigned n1 = static_cast<uint8_t>(CrcEntry(static_cast<uint8_t>(psw[i] - j)));
      // psw[i + 1] is the zero padding when the length is odd.
      const unsigned n2 = static_cast<uint8_t>(CrcEntry(static_cast<uint8_t>(psw[i + 1] + j)));
      for (unsigned k = 1; (n1 & 0xFF) != n2; ++n1, ++k) std::swap(m_subst[n1 & 0xFF], m_subst[(n1 + i + k) & 0xFF]);
    }
  }
  // Enciphering the padded password, block after block, leaves the keys that data decryption
  // starts from. The enciphered password is thrown away.
  for (size_t i = 0; i < nLength; i += 16) Block(psw + i, true);
}

// Each of the four bytes goes through the S-box in place.
uint32_t CRar20Cipher::Substitute(uint32_t n) const {
  return m_subst[n & 0xFF] | static_cast<uint32_t>(m_subst[(n >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(m_subst[(n >> 16) & 0xFF]) << 16 | static_cast<uint32_t>(m_subst[n >> 24]) << 24;
}

void CRar20Cipher::Block(uint8_t block[16], bool bEncrypt) {
  uint8_t cipherText[16];
  if (!bEncrypt) memcpy(cipherText, block, 16);
  // The keys whiten the input here and the output below. The output swaps the halves, putting c
  // and d first, which lets the reversed key order undo the rounds.
  uint32_t a = Get32(block) ^ m_key[0], b = Get32(block + 4) ^ m_key[1];
  uint32_t c = Get32(block + 8) ^ m_key[2], d = Get32(block + 12) ^ m_key[3];
  // A Feistel network: deciphering runs the same rounds with the keys in reverse order.
  for (unsigned nRound = 0; nRound < 32; ++nRound) {
    const uint32_t key = m_key[(bEncrypt ? nRound : 31 - nRound) & 3];
    const uint32_t newC = a ^ Substitute((c + RotateLeft32(d, 11)) ^ key);
    const uint32_t newD = b ^ Substitute((d ^ RotateLeft32(c, 17)) + key);
    a = c;
    b = d;
    c = newC;
    d = newD;
  }
  Put32(block, c ^ m_key[0]);
  Put32(block + 4, d ^ m_key[1]);
  Put32(block + 8, a ^ m_key[2]);
  Put32(block + 12, b ^ m_key[3]);
  // The keys always move on with the ciphertext. When enciphering that is the output; when
  // deciphering it is the input, saved before it was overwritten. Both directions therefore stay
  // in step.
  const uint8_t* pChain = bEncrypt ? block : cipherText;
  for (unsigned i = 0; i < 16; ++i) m_key[i & 3] ^= CrcEntry(pChain[i]);
}

void CRar20Cipher::Decrypt(uint8_t* pData, size_t nBytes) {
  // Only whole 16-byte blocks are processed, and a shorter tail is left as it is. The packed input
  // deciphers only whole blocks and carries the rest over.
  for (size_t i = 0; i + 16 <= nBytes; i += 16) Block(pData + i, false);
}

void CRar20Cipher::Encrypt(uint8_t* pData, size_t nBytes) {
  for (size_t i = 0; i + 16 <= nBytes; i += 16) Block(pData + i, true);
}

}  // namespace rar
