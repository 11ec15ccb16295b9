// The ciphers of RAR 1.5 and RAR 2.x, which came before AES. Neither has a salt or a
// value that tells a wrong password: only the entry's CRC-32 does, once decoded.
//  - RAR 1.5: a byte stream XORed over the data, from four 16-bit keys that the
//    password's CRC-32 and its bytes set.
//  - RAR 2.x: a 32-round Feistel cipher over 16-byte blocks whose S-box is a fixed
//    table shuffled by the password; its four 32-bit keys change after every block
//    with the ciphertext of that block, so blocks are chained like CBC.
// Both take the password as the bytes the archiver was given, at most 127 of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RarCrypto.h"

namespace rar {

class CRar15Cipher : public CDataCipher {
public:
  void Init(std::string_view password);
  size_t BlockSize() const override { return 1; }
  // The stream is XORed: the same call enciphers.
  void Decrypt(uint8_t* pData, size_t nBytes) override;

private:
  uint16_t m_key[4] = {};
};

class CRar20Cipher : public CDataCipher {
public:
  void Init(std::string_view password);
  size_t BlockSize() const override { return 16; }
  void Decrypt(uint8_t* pData, size_t nBytes) override;
  // The password's own blocks are enciphered to set the keys; tests encipher with it too.
  void Encrypt(uint8_t* pData, size_t nBytes);

private:
  void Block(uint8_t block[16], bool bEncrypt);
  uint32_t Substitute(uint32_t n) const;

  uint8_t m_subst[256] = {};
  uint32_t m_key[4] = {};
};

}  // namespace rar
