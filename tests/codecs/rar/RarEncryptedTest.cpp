// Encrypted entries made here, stored so that damage changes no size: AES under keys
// from the format's own derivations and nettle's cipher. A RAR 5 entry whose check
// value proves the password and whose bytes were tampered with is damage, told by its
// checksum, which the MAC flag keeps as an HMAC under the password's hash key; without
// a check value the same damage can only be a wrong password. A RAR 3 password of
// characters beyond ASCII is hashed as the UTF-16 RAR for Windows hashes.
#include <gtest/gtest.h>

#include <blake2.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <string>
#include <vector>

#include "../../extract/RarTestArchive.h"
#include "Rar15CipherArchive.h"
#include "Rar3TestArchive.h"
#include "Crc32.h"
#include "RarTestSupport.h"
#include "rar/RarCrypto.h"

using namespace rartest;

namespace {

std::string Encrypt(const std::string& plain, const uint8_t* pKey, size_t nKeyBytes, const uint8_t iv[16]) {
  std::string data = plain;
  data.resize((data.size() + 15) / 16 * 16, '\0');
  uint8_t chain[16];
  memcpy(chain, iv, 16);
  uint8_t* p = reinterpret_cast<uint8_t*>(&data[0]);
  if (nKeyBytes == 32) {
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, pKey);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, chain, data.size(), p, p);
  } else {
    aes128_ctx ctx;
    aes128_set_encrypt_key(&ctx, pKey);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, chain, data.size(), p, p);
  }
  return data;
}

const char kPlain[] = "Forty-two bytes of text, kept in the vault";
const unsigned kLog2Rounds = 5;  // few PBKDF2 rounds: the tests need no strength

struct Rar5Form {
  bool bCheck;   // the password's check value is stored
  bool bMac;     // checksums are HMACs under the hash key
  bool bBlake2;  // BLAKE2sp instead of CRC-32
};

struct Made {
  std::string bytes;
  size_t nData;  // where the entry's data begins
};

// One stored entry "vault.txt" encrypted with strPassword.
Made Rar5Encrypted(const Rar5Form& f, const std::string& strPassword) {
  uint8_t salt[16], iv[16];
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(0x10 + i), iv[i] = static_cast<uint8_t>(0xA0 + i);
  const rar::Rar5Key key = rar::DeriveRar5Key(strPassword, salt, kLog2Rounds);
  const std::string plain = kPlain;
  const std::string data = Encrypt(plain, key.key, 32, iv);

  std::string crypt;
  PutVint(crypt, 1);  // encryption
  PutVint(crypt, 0);  // AES-256
  PutVint(crypt, (f.bCheck ? 1 : 0) | (f.bMac ? 2 : 0));
  crypt += static_cast<char>(kLog2Rounds);
  crypt.append(reinterpret_cast<const char*>(salt), 16);
  crypt.append(reinterpret_cast<const char*>(iv), 16);
  if (f.bCheck) {
    uint8_t check[8], digest[SHA256_DIGEST_SIZE];
    rar::Rar5PasswordCheck(strPassword, salt, kLog2Rounds, check);
    sha256_ctx sha;
    sha256_init(&sha);
    sha256_update(&sha, 8, check);
    sha256_digest(&sha, sizeof digest, digest);
    crypt.append(reinterpret_cast<const char*>(check), 8);
    crypt.append(reinterpret_cast<const char*>(digest), 4);
  }
  std::string extra;
  PutVint(extra, crypt.size());
  extra += crypt;
  if (f.bBlake2) {
    uint8_t digest[32];
    blake2sp(digest, plain.data(), nullptr, 32, plain.size(), 0);
    if (f.bMac) rar::Rar5MacBlake2(digest, key.hashKey);
    std::string hash;
    PutVint(hash, 2);  // hash
    PutVint(hash, 0);  // BLAKE2sp
    hash.append(reinterpret_cast<const char*>(digest), 32);
    PutVint(extra, hash.size());
    extra += hash;
  }

  const std::string name = "vault.txt";
  std::string h;
  PutVint(h, 2);  // file
  PutVint(h, 3);  // an extra area and a data area
  PutVint(h, extra.size());
  PutVint(h, data.size());
  PutVint(h, f.bBlake2 ? 0 : 4);  // CRC-32
  PutVint(h, plain.size());
  PutVint(h, 0x20);
  if (!f.bBlake2) {
    const uint32_t nCrc = crc::Crc32(0, plain.data(), plain.size());
    Put32(h, f.bMac ? rar::Rar5MacCrc(nCrc, key.hashKey) : nCrc);
  }
  PutVint(h, 0);  // stored
  PutVint(h, 0);  // Windows
  PutVint(h, name.size());
  h += name;
  h += extra;
  std::string rar("Rar!\x1A\x07\x01\x00", 8);
  rar += Header(std::string("\x01\x00\x00", 3));
  const size_t nData = rar.size() + Header(h).size();
  rar += Header(h) + data;
  rar += Header(std::string("\x05\x00\x00", 3));
  return {rar, nData};
}

struct Decoded {
  rar::Error error = rar::Error::kOk;
  std::string bytes;
  int nAsked = 0;
};

// The first entry of bytes, decoded with strPassword.
Decoded DecodeFirst(std::string bytes, const std::string& strPassword) {
  Decoded d;
  CTestCallbacks cb("");
  cb.m_password = [&](const rar::PasswordRequest&, int, std::string& s) {
    s = strPassword;
    return true;
  };
  rar::CArchive a(cb);
  EXPECT_EQ(a.Open(std::make_unique<CStringVolume>(std::move(bytes)), "made.rar"), rar::Error::kOk);
  rar::Entry e;
  EXPECT_EQ(a.ReadHeader(e), rar::Error::kOk);
  CHashSink sink;
  d.error = a.Extract(sink);
  d.bytes = sink.m_head;
  d.nAsked = cb.m_nPasswordCalls;
  return d;
}

struct Rar5Case {
  Rar5Form form;
  bool bTampered;           // one bit of the first cipher block flipped
  const char* password;     // the one given; the archive's is "secret"
  rar::Error expected;
};

const Rar5Case kRar5Cases[] = {
    {{true, true, false}, false, "secret", rar::Error::kOk},
    {{true, true, true}, false, "secret", rar::Error::kOk},
    {{false, false, false}, false, "secret", rar::Error::kOk},
    // The check value says the password is right: the bytes are damaged.
    {{true, true, false}, true, "secret", rar::Error::kChecksumMismatch},
    {{true, true, true}, true, "secret", rar::Error::kChecksumMismatch},
    {{true, false, false}, true, "secret", rar::Error::kChecksumMismatch},
    {{true, false, true}, true, "secret", rar::Error::kChecksumMismatch},
    // Nothing tells damage from a wrong password.
    {{false, true, false}, true, "secret", rar::Error::kWrongPassword},
    {{false, false, false}, true, "secret", rar::Error::kWrongPassword},
    {{true, true, false}, false, "public", rar::Error::kWrongPassword},
    {{false, true, true}, false, "public", rar::Error::kWrongPassword},
};

TEST(RarEncrypted, TamperedRar5DataIsDamageWhereTheCheckValueProvesThePassword) {
  for (const Rar5Case& c : kRar5Cases) {
    SCOPED_TRACE(std::string("check ") + std::to_string(c.form.bCheck) + ", MAC " + std::to_string(c.form.bMac) +
                 ", BLAKE2sp " + std::to_string(c.form.bBlake2) + ", tampered " + std::to_string(c.bTampered) +
                 ", password " + c.password);
    Made made = Rar5Encrypted(c.form, "secret");
    std::string& bytes = made.bytes;
    if (c.bTampered) bytes[made.nData + 5] = static_cast<char>(bytes[made.nData + 5] ^ 0x01);
    const Decoded d = DecodeFirst(bytes, c.password);
    EXPECT_EQ(d.error, c.expected);
    if (c.expected == rar::Error::kOk) {
      EXPECT_EQ(d.bytes, kPlain);
    }
  }
}

// RAR 3's key, derived here from the password's UTF-16 as the compiler writes it:
// 2^18 rounds of SHA-1 over the password, the salt and a 3-byte counter, a byte of
// the IV taken every 2^14 rounds.
rar::Rar3Key Rar3KeyOf(const std::u16string& password, const uint8_t salt[8]) {
  std::string raw;
  for (char16_t c : password) raw += static_cast<char>(c & 0xFF), raw += static_cast<char>(c >> 8);
  raw.append(reinterpret_cast<const char*>(salt), 8);
  rar::Rar3Key k;
  sha1_ctx ctx;
  sha1_init(&ctx);
  for (uint32_t i = 0; i < 0x40000; ++i) {
    sha1_update(&ctx, raw.size(), reinterpret_cast<const uint8_t*>(raw.data()));
    const uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)};
    sha1_update(&ctx, 3, counter);
    if (i % 0x4000 == 0) {
      sha1_ctx copy = ctx;
      uint8_t digest[SHA1_DIGEST_SIZE];
      sha1_digest(&copy, sizeof digest, digest);
      k.iv[i / 0x4000] = digest[19];
    }
  }
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&ctx, sizeof digest, digest);
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) k.key[w * 4 + b] = digest[w * 4 + 3 - b];
  return k;
}

// One stored entry "vault.txt" of RAR 2.9, encrypted under key with salt.
std::string Rar3Encrypted(const rar::Rar3Key& key, const uint8_t salt[8]) {
  Rar3Entry e;
  e.name = "vault.txt";
  e.unpacked = kPlain;
  e.packed = Encrypt(e.unpacked, key.key, 16, key.iv);
  e.nFlags = 0x0400 | 0x0004;  // salt, password
  e.salt.assign(reinterpret_cast<const char*>(salt), 8);
  return Rar3Archive(e);
}

TEST(RarEncrypted, Rar3PasswordsBeyondAsciiAreHashedAsUtf16) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"secret", u"secret"},
      {"пароль", u"пароль"},
      {"ﾊﾟｽﾜｰﾄﾞ合言葉", u"ﾊﾟｽﾜｰﾄﾞ合言葉"},
      {"Äpfel€", u"Äpfel€"},
      // A character beyond the BMP is a surrogate pair in RAR for Windows' UTF-16.
      {"key\xF0\x9F\x94\x91", u"key\U0001F511"},
  };
  const uint8_t salt[8] = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string bytes = Rar3Encrypted(Rar3KeyOf(c.utf16, salt), salt);
    const Decoded d = DecodeFirst(bytes, c.utf8);
    EXPECT_EQ(d.error, rar::Error::kOk);
    EXPECT_EQ(d.bytes, kPlain);
    EXPECT_EQ(DecodeFirst(bytes, "secret!").error, rar::Error::kWrongPassword);
  }
}

// RAR 1.5 and 2.x took the password's bytes as typed on the system that made the
// archive: code page 932 on the Japanese DOS and Windows. A password given in UTF-8
// is enciphered so, and one CP932 cannot hold is taken as given. Without a check
// value a wrong password is told by the CRC alone.
TEST(RarEncrypted, Rar15EntriesAreDecipheredWithThePasswordsBytesOfTheirSystem) {
  const struct {
    std::string stored;  // the bytes the archive was enciphered with
    const char* given;   // UTF-8, as the prompt gives it
    rar::Error expected;
  } cases[] = {
      {"password", "password", rar::Error::kOk},
      {"\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68", "パスワード", rar::Error::kOk},
      {"pass\xE2\x82\xAC", "pass€", rar::Error::kOk},
      {"", "", rar::Error::kOk},
      {"password", "Password", rar::Error::kWrongPassword},
  };
  const std::string plain = std::string(kPlain) + std::string(3000, 'x') + kPlain;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const Decoded d = DecodeFirst(Rar15EncryptedArchive(plain, c.stored), c.given);
    EXPECT_EQ(d.error, c.expected);
    if (c.expected == rar::Error::kOk) {
      EXPECT_EQ(d.bytes, plain);
    }
  }
}

// The RAR 2.0 fixture's packed entries, under a wrong password, end as a wrong
// password: the decoder's errors on what the cipher gave are not told as damage.
TEST(RarEncrypted, Rar20EntriesUnderAWrongPasswordEndAsAWrongPassword) {
  const std::string archive = ReadFile(bftest::FixturePath("rar/rf_rar202-comment-psw.rar"));
  for (const char* password : {"passwore", "", "password password password"}) {
    SCOPED_TRACE(password);
    CTestCallbacks cb("");
    cb.m_password = [&](const rar::PasswordRequest&, int, std::string& s) {
      s = password;
      return true;
    };
    rar::CArchive a(cb);
    ASSERT_EQ(a.Open(std::make_unique<CStringVolume>(archive), "psw.rar"), rar::Error::kOk);
    int nEntries = 0;
    for (rar::Entry e; a.ReadHeader(e) == rar::Error::kOk; ++nEntries) {
      CHashSink sink;
      EXPECT_EQ(a.Extract(sink), rar::Error::kWrongPassword) << e.strName;
    }
    EXPECT_EQ(nEntries, 2);
  }
}

}  // namespace
