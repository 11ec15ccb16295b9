// ZIP's traditional cipher: a known ciphertext (worked out apart from this code), and
// decryption undoing encryption across pieces of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zip/ZipCipher.h"

namespace {

// Copies the characters into unsigned bytes so EXPECT_EQ compares byte values.
std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

TEST(ZipCipher, EncryptsAsTheTraditionalKeysGive) {
  zipfmt::TraditionalCipher cipher;
  cipher.Init("s3cret");
  std::vector<unsigned char> data = Bytes("hello, world");
  cipher.Encrypt(data.data(), data.size());
  const std::vector<unsigned char> expected = {0xF2, 0x01, 0x6C, 0xAB, 0xE5, 0x74, 0x45, 0x36, 0x85, 0xD7, 0x2B, 0x0A};
  // Encryption keeps the length: 12 input bytes give 12 output bytes, compared against fixed
  // values for the password "s3cret".
  EXPECT_EQ(data, expected);
}

TEST(ZipCipher, DecryptionUndoesEncryptionWhateverThePieces) {
  std::string plain;
  for (int i = 0; i < 1000; ++i) plain.push_back(static_cast<char>(i * 37 + (i >> 3)));
  // Pieces of 1, 7 and 1000 bytes; 7 does not divide 1000, so the last piece has 6 bytes.
  for (size_t nPiece : {size_t(1), size_t(7), size_t(1000)}) {
    SCOPED_TRACE(nPiece);
    zipfmt::TraditionalCipher writer;
    // Two instances set up with the same password each keep their own key state across calls.
    zipfmt::TraditionalCipher reader;
    writer.Init("pw");
    reader.Init("pw");
    std::vector<unsigned char> data = Bytes(plain);
    for (size_t i = 0; i < data.size(); i += nPiece) writer.Encrypt(data.data() + i, std::min(nPiece, data.size() - i));
    // Makes sure encryption changed the data, so the round trip below checks something real.
    EXPECT_NE(data, Bytes(plain));
    // The reader must use the same piece sizes as the writer, in the same order, to undo it.
    for (size_t i = 0; i < data.size(); i += nPiece) reader.Decrypt(data.data() + i, std::min(nPiece, data.size() - i));
    EXPECT_EQ(data, Bytes(plain));
  }
}

}  // namespace
