/*
 * Derives RAR keys from passwords and decrypts with AES-CBC through nettle. RAR 3 keys come from
 * an iterated SHA-1 over the UTF-16LE password and salt. RAR 5 keys, the password check value and
 * the hash key each come from PBKDF2-HMAC-SHA256, with round counts offset by 0, 32 and 16. The
 * hash key turns an entry's CRC-32 or BLAKE2sp digest into a MAC. CAesCbc carries the chaining
 * value from one Decrypt call to the next, so one stream must be decrypted in order after a single
 * Init.
 */
#include "RarCrypto.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <cstring>
#include <vector>

namespace rar {

namespace {

// The password as RAR 3 hashes it: UTF-16 little-endian, no terminator. Bytes that
// are not UTF-8 pass as the code points of their values, so a password typed in a
// legacy code page still gives a key.
std::vector<uint8_t> Utf16le(const std::string& s) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xC0 && c < 0xE0) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c < 0xF0) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c < 0xF8) n = 4, cp = c & 0x07;
    // A lone byte is valid only below 0x80, and a lead byte needs its continuation bytes within
    // the string: 0xE9 followed by 'a' fails the continuation test, becomes U+00E9, and 'a' is
    // read next.
    bool bValid = n == 1 ? c < 0x80 : i + n <= s.size();
    for (size_t k = 1; bValid && k < n; ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) bValid = false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!bValid) {
      cp = c;
      n = 1;
    }
    i += n;
    // Code points above the BMP become a surrogate pair: U+1F600 gives 0xF600, so hi is 0xD83D and
    // lo is 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      uint32_t hi = 0xD800 + (cp >> 10), lo = 0xDC00 + (cp & 0x3FF);
      out.push_back(static_cast<uint8_t>(hi));
      out.push_back(static_cast<uint8_t>(hi >> 8));
      out.push_back(static_cast<uint8_t>(lo));
      out.push_back(static_cast<uint8_t>(lo >> 8));
    } else {
      out.push_back(static_cast<uint8_t>(cp));
      out.push_back(static_cast<uint8_t>(cp >> 8));
    }
  }
  return out;
}

// The password bytes go in as given, with a 16-byte salt and a 32-byte output.
void Pbkdf2(const std::string& strPassword, const uint8_t salt[16], unsigned nRounds, uint8_t out[32]) {
  pbkdf2_hmac_sha256(strPassword.size(), reinterpret_cast<const uint8_t*>(strPassword.data()), nRounds, 16, salt,
                     32, out);
}

}  // namespace

Rar3Key DeriveRar3Key(const std::string& strPasswordUtf8, const uint8_t* pSalt) {
  std::vector<uint8_t> raw = Utf16le(strPasswordUtf8);
  // With a null pSalt, only the password is hashed.
  if (pSalt) raw.insert(raw.end(), pSalt, pSalt + 8);
  const uint32_t kRounds = 0x40000;
  Rar3Key k;
  sha1_ctx ctx;
  sha1_init(&ctx);
  // Each of the 0x40000 rounds hashes the password and salt, then the round number as three
  // little-endian bytes.
  for (uint32_t i = 0; i < kRounds; ++i) {
    sha1_update(&ctx, raw.size(), raw.data());
    uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)};
    sha1_update(&ctx, 3, counter);
    // Every sixteenth of the way, the last byte of the digest so far is one byte of the IV.
    if (i % (kRounds / 16) == 0) {
      // The digest is taken from a copy, so the running hash goes on unchanged; i / 0x4000 runs
      // from 0 to 15 and fills all 16 IV bytes.
      sha1_ctx copy = ctx;
      uint8_t digest[SHA1_DIGEST_SIZE];
      sha1_digest(&copy, sizeof digest, digest);
      k.iv[i / (kRounds / 16)] = digest[19];
    }
  }
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&ctx, sizeof digest, digest);
  // The key is the first four digest words, each taken least significant byte first.
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) k.key[w * 4 + b] = digest[w * 4 + 3 - b];
  return k;
}

void Rar5PasswordCheck(const std::string& strPasswordUtf8, const uint8_t salt[16], unsigned nLog2Count,
                       uint8_t check[8]) {
  uint8_t value[32];
  // 32 rounds more than the key; the 32 bytes fold by XOR into eight, so check[j] = value[j] ^
  // value[j+8] ^ value[j+16] ^ value[j+24].
  Pbkdf2(strPasswordUtf8, salt, (1u << nLog2Count) + 32, value);
  memset(check, 0, 8);
  for (int i = 0; i < 32; ++i) check[i % 8] ^= value[i];
}

Rar5Key DeriveRar5Key(const std::string& strPasswordUtf8, const uint8_t salt[16], unsigned nLog2Count) {
  Rar5Key k;
  Pbkdf2(strPasswordUtf8, salt, 1u << nLog2Count, k.key);
  // With nLog2Count 15, the key takes 32768 rounds and the hash key 32784.
  Pbkdf2(strPasswordUtf8, salt, (1u << nLog2Count) + 16, k.hashKey);
  return k;
}

// The stored 12 bytes are the 8-byte check followed by the first four bytes of its SHA-256; this
// tests the stored value itself, with no password involved.
bool Rar5CheckValueIntact(const uint8_t stored[12]) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, 8, stored);
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  return memcmp(digest, stored + 8, 4) == 0;
}

uint32_t Rar5MacCrc(uint32_t nCrc, const uint8_t hashKey[32]) {
  uint8_t raw[4] = {static_cast<uint8_t>(nCrc), static_cast<uint8_t>(nCrc >> 8), static_cast<uint8_t>(nCrc >> 16),
                    static_cast<uint8_t>(nCrc >> 24)};
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, 32, hashKey);
  hmac_sha256_update(&ctx, 4, raw);
  uint8_t digest[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&ctx, sizeof digest, digest);
  uint32_t n = 0;
  // The 32-byte HMAC folds into one word by XOR of its eight little-endian words.
  for (int i = 0; i < 32; ++i) n ^= static_cast<uint32_t>(digest[i]) << ((i & 3) * 8);
  return n;
}

void Rar5MacBlake2(uint8_t digest[32], const uint8_t hashKey[32]) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, 32, hashKey);
  hmac_sha256_update(&ctx, 32, digest);
  // The digest is replaced in place by its HMAC.
  hmac_sha256_digest(&ctx, 32, digest);
}

struct CAesCbc::State {
  bool b256 = false;
  aes128_ctx a128;
  aes256_ctx a256;
  uint8_t iv[16];
};

CAesCbc::CAesCbc() : m_state(new State) {}
CAesCbc::~CAesCbc() = default;

void CAesCbc::Init(const uint8_t* pKey, size_t nKeyBytes, const uint8_t iv[16]) {
  // A 32-byte key selects AES-256; any other length goes to the AES-128 schedule, which reads 16
  // bytes.
  m_state->b256 = nKeyBytes == 32;
  if (m_state->b256) aes256_set_decrypt_key(&m_state->a256, pKey);
  else aes128_set_decrypt_key(&m_state->a128, pKey);
  memcpy(m_state->iv, iv, 16);
}

void CAesCbc::Decrypt(uint8_t* pData, size_t nBytes) {
  // cbc_decrypt leaves the last ciphertext block in iv, so the next call continues the chain;
  // nettle expects nBytes to be a multiple of 16.
  if (m_state->b256)
    cbc_decrypt(&m_state->a256, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, m_state->iv, nBytes, pData,
                pData);
  else
    cbc_decrypt(&m_state->a128, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), 16, m_state->iv, nBytes, pData,
                pData);
}

}  // namespace rar
