// ZIP's traditional cipher (PKWARE's, "ZipCrypto"): three keys stirred by every plain
// byte. The reader decrypts and the writer encrypts with the same keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zipfmt {

class TraditionalCipher {
public:
  // The keys as the password leaves them.
  void Init(std::string_view password);
  void Update(unsigned char c);
  unsigned char DecryptByte(unsigned char c) {
    const unsigned char plain = static_cast<unsigned char>(c ^ KeyByte());
    Update(plain);
    return plain;
  }
  unsigned char EncryptByte(unsigned char c) {
    const unsigned char cipher = static_cast<unsigned char>(c ^ KeyByte());
    Update(c);
    return cipher;
  }
  void Decrypt(unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = DecryptByte(p[i]);
  }
  void Encrypt(unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = EncryptByte(p[i]);
  }

private:
  unsigned KeyByte() const {
    const uint32_t t = (m_nKeys[2] & 0xFFFF) | 2;
    return (t * (t ^ 1)) >> 8;
  }

  uint32_t m_nKeys[3] = {0, 0, 0};
};

}  // namespace zipfmt
