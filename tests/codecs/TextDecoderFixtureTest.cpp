// Encoded texts made by other programs (uuencode, uuenview, Convert::BinHex, macutils'
// binhex) decode to the files they were made from.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "TextDecoderTesting.h"
#include "text/Base64Format.h"
#include "text/BinHexFormat.h"
#include "text/UueFormat.h"

namespace {

// Selects which format class Decode instantiates for a fixture.
enum Kind { kBase64, kUue, kXxe, kBinHex };

// Each listed kind maps to one DecodeAll instantiation; any other value falls through the default
// to the BinHex walk.
texttest::Walk Decode(Kind kind, const std::string& text) {
  switch (kind) {
    case kBase64: return texttest::DecodeAll<textfmt::CBase64Format>(text);
    case kUue: return texttest::DecodeAll<textfmt::CUueFormat>(text);
    case kXxe: return texttest::DecodeAll<textfmt::CXxeFormat>(text);
    default: return texttest::DecodeAll<textfmt::CBinHexFormat>(text);
  }
}

TEST(TextDecoderFixtureTest, PeerTextsDecodeToTheirOriginals) {
  const struct {
    const char* fixture;
    Kind kind;
    const char* name;
    const char* original;  // "" when nothing is to be found
  } cases[] = {
      {"uue/license_uuencoded.uu", kUue, "LICENSE.txt", "uue/license.txt"},
      {"uue/basic_zip.uu", kUue, "test_read_format_zip.zip", "zip/bad_crc_file2.zip"},
      {"base64/license_base64.uu", kBase64, "LICENSE2.txt", "uue/license.txt"},
      {"base64/sample_lzh_mime.eml", kBase64, "sample.lzh", "lzh/unix_h2_lh7.lzh"},
      // Bare Base64 lines carry no name: there is no file to find.
      {"base64/sample_lzh.b64", kBase64, "", ""},
      {"xxe/sample_zip.xxe", kXxe, "sample.zip", "zip/unzip_basic.zip"},
      {"xxe/sample_lzh.xxe", kXxe, "sample.lzh", "lzh/unix_h2_lh7.lzh"},
      {"binhex/sample_zip.hqx", kBinHex, "sample.zip", "zip/unzip_basic.zip"},
      {"binhex/sample_lzh.hqx", kBinHex, "sample.lzh", "lzh/unix_h2_lh7.lzh"},
      {"binhex/sample_zip_macutils.hqx", kBinHex, "sample.zip", "zip/unzip_basic.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const texttest::Walk walk = Decode(c.kind, bftest::ReadFileBytes(bftest::FixturePath(c.fixture)));
    // A fixture with no original must yield no files at all, and its name is then not checked.
    if (!*c.original) {
      EXPECT_TRUE(walk.files.empty());
      continue;
    }
    // An ASSERT failure here ends the whole test, not only this case, so the indexing below never
    // reads an empty vector.
    ASSERT_EQ(walk.files.size(), 1u);
    EXPECT_EQ(walk.files[0].name, c.name);
    EXPECT_EQ(walk.files[0].end, textfmt::kDataComplete);
    // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(walk.files[0].bytes == bftest::ReadFileBytes(bftest::FixturePath(c.original)));
    // The size DecodeAll read from DecodedSize before decoding must match the bytes that came out.
    EXPECT_EQ(walk.files[0].listedSize, walk.files[0].bytes.size());
  }
}

}  // namespace
