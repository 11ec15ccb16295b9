// The ciphers of RAR 3.x and RAR 5. The primitives (AES, SHA-1, SHA-256, HMAC, PBKDF2)
// come from nettle; what is RAR's own is how a password and salt become keys:
//  - RAR 3.x: AES-128-CBC, key and IV from 2^18 rounds of SHA-1 over the password in
//    UTF-16LE, the 8-byte salt and a round counter;
//  - RAR 5: AES-256-CBC, the key from PBKDF2-HMAC-SHA256 over the UTF-8 password and a
//    16-byte salt, 2^n rounds; 16 and 32 rounds more give the key that turns checksums
//    of encrypted entries into MACs and the value that tells a wrong password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rar {

struct Rar3Key {
  uint8_t key[16];
  uint8_t iv[16];
};

// pSalt may be null: archives before RAR 3 salted nothing.
Rar3Key DeriveRar3Key(const std::string& strPasswordUtf8, const uint8_t* pSalt);

// The most PBKDF2 rounds a RAR 5 header may ask for, as log2: beyond it the header is
// refused rather than keeping the machine busy for minutes.
enum : unsigned { kRar5MaxKdfLog2 = 24 };

struct Rar5Key {
  uint8_t key[32];
  uint8_t hashKey[32];
};

// The 8-byte value RAR 5 stores to tell a wrong password.
void Rar5PasswordCheck(const std::string& strPasswordUtf8, const uint8_t salt[16], unsigned nLog2Count,
                       uint8_t check[8]);
Rar5Key DeriveRar5Key(const std::string& strPasswordUtf8, const uint8_t salt[16], unsigned nLog2Count);
// Whether a stored check value is intact: its last 4 bytes are the first of the
// SHA-256 of its first 8.
bool Rar5CheckValueIntact(const uint8_t stored[12]);
// Checksums of an entry encrypted with the MAC flag are stored as HMACs under the hash key.
uint32_t Rar5MacCrc(uint32_t nCrc, const uint8_t hashKey[32]);
void Rar5MacBlake2(uint8_t digest[32], const uint8_t hashKey[32]);

// A cipher over an entry's packed data, deciphered in place as it is read, the state
// carried from call to call.
class CDataCipher {
public:
  virtual ~CDataCipher() = default;
  // Data is deciphered in whole multiples of it.
  virtual size_t BlockSize() const = 0;
  virtual void Decrypt(uint8_t* pData, size_t nBytes) = 0;
};

// AES-CBC decryption of whole 16-byte blocks.
class CAesCbc : public CDataCipher {
public:
  CAesCbc();
  ~CAesCbc() override;
  CAesCbc(const CAesCbc&) = delete;
  CAesCbc& operator=(const CAesCbc&) = delete;
  void Init(const uint8_t* pKey, size_t nKeyBytes, const uint8_t iv[16]);
  size_t BlockSize() const override { return 16; }
  // nBytes a multiple of 16.
  void Decrypt(uint8_t* pData, size_t nBytes) override;

private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace rar
