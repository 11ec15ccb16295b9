// The Base64 walk over texts held in memory: which parts it finds, under which names,
// what it decodes and when it says the text was cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextDecoderTesting.h"
#include "text/Base64Format.h"

using texttest::Base64Of;
using texttest::DecodeAll;
using textfmt::CBase64Format;

namespace {

struct Expected {
  std::string name;
  std::string bytes;
  textfmt::DataEnd end;
};

std::string Mime(const std::string& disposition, const std::string& data, const std::string& eol = "\r\n") {
  return "Content-Type: application/octet-stream" + eol + "Content-Transfer-Encoding: base64" + eol +
         "Content-Disposition: " + disposition + eol + eol + texttest::Wrapped(Base64Of(data), eol);
}

const std::string kMultipartHead =
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XyZ\"\r\n\r\n--XyZ\r\n";

TEST(Base64DecoderTest, FindsSectionsAndPartsInTextOrderWithTheirNamesAndBytes) {
  const std::string abc = "abc";
  const std::string hello = "hello world";
  const struct {
    const char* label;
    std::string text;
    std::vector<Expected> files;
  } cases[] = {
      {"section with a three-digit mode",
       "begin-base64 644 a.txt\r\n" + Base64Of(hello) + "\r\n====\r\n",
       {{"a.txt", hello, textfmt::kDataComplete}}},
      // The name is found behind the mode, however many digits it has.
      {"four-digit mode", "begin-base64 0644 a.txt\n" + Base64Of(abc) + "\n====\n", {{"a.txt", abc, textfmt::kDataComplete}}},
      {"two-digit mode", "begin-base64 44 a.txt\n" + Base64Of(abc) + "\n====\n", {{"a.txt", abc, textfmt::kDataComplete}}},
      // An LF text with one CR LF further on: each header line still ends at its own line end.
      {"mixed line ends",
       "begin-base64 644 a.txt\n" + Base64Of(abc) + "\n====\nbegin-base64 644 b.txt\r\n" + Base64Of(hello) + "\r\n====\r\n",
       {{"a.txt", abc, textfmt::kDataComplete}, {"b.txt", hello, textfmt::kDataComplete}}},
      {"single-part message ends with the text",
       "MIME-Version: 1.0\r\n" + Mime("attachment; filename=\"one.bin\"", "xyz"),
       {{"one.bin", "xyz", textfmt::kDataComplete}}},
      {"parts of a multipart message end at the boundary",
       kMultipartHead + Mime("attachment; filename=\"a.bin\"", abc) + "--XyZ\r\n" +
           Mime("inline; filename=\"b.bin\"", hello) + "--XyZ--\r\n",
       {{"a.bin", abc, textfmt::kDataComplete}, {"b.bin", hello, textfmt::kDataComplete}}},
      // Inline and attachment parts, and sections, come in the order of the text.
      {"inline before attachment before section",
       kMultipartHead + Mime("inline; filename=\"first\"", "1") + "--XyZ\r\n" +
           Mime("attachment; filename=\"second\"", "22") + "--XyZ--\r\n" + "begin-base64 644 third\r\n" +
           Base64Of("333") + "\r\n====\r\n",
       {{"first", "1", textfmt::kDataComplete},
        {"second", "22", textfmt::kDataComplete},
        {"third", "333", textfmt::kDataComplete}}},
      {"header names in any case, unquoted name, LF lines",
       "content-disposition: ATTACHMENT; filename=plain.bin\n\n" + Base64Of(abc) + "\n",
       {{"plain.bin", abc, textfmt::kDataComplete}}},
      {"blank line of two CRs ends the header block",
       "Content-Disposition: attachment; filename=\"cr.bin\"\r\r" + Base64Of(abc) + "\r",
       {{"cr.bin", abc, textfmt::kDataComplete}}},
      // An attachment without a usable name is found nameless, for its reader to
      // tell; the walk goes on behind it. An inline part without one is the text.
      {"attachment without a name",
       kMultipartHead + Mime("attachment; size=3", abc) + "--XyZ\r\n" + Mime("attachment", "12") + "--XyZ\r\n" +
           Mime("attachment; filename=\"open", "34") + "--XyZ\r\n" + Mime("attachment; filename=\"b\"", hello) +
           "--XyZ--\r\n",
       {{"", abc, textfmt::kDataComplete},
        {"", "12", textfmt::kDataComplete},
        {"", "34", textfmt::kDataComplete},
        {"b", hello, textfmt::kDataComplete}}},
      {"inline text without a name",
       kMultipartHead + Mime("inline", "body") + "--XyZ\r\n" + Mime("inline; filename=\"b\"", hello) + "--XyZ--\r\n",
       {{"b", hello, textfmt::kDataComplete}}},
      {"disposition type is a whole word",
       kMultipartHead + Mime("attachments; filename=\"a\"", abc) + "--XyZ--\r\n", {}},
      // RFC 2231, as Python's email package writes it.
      {"extended name",
       kMultipartHead + Mime("attachment;\r\n filename*=utf-8''%ED%95%9C%EA%B5%AD%EC%96%B4.txt", abc) + "--XyZ--\r\n",
       {{"한국어.txt", abc, textfmt::kDataComplete}}},
      {"extended name continued over folded lines",
       kMultipartHead +
           Mime("attachment;\r\n filename*0*=utf-8''%E6%97%A5%E6;\r\n filename*1*=%9C%AC%E8%AA%9E;\r\n filename*2*=.txt", abc) +
           "--XyZ--\r\n",
       {{"日本語.txt", abc, textfmt::kDataComplete}}},
      // Only the Content-Disposition header's own parameters name the file.
      {"name key in a later header",
       "Content-Disposition: attachment\r\nX-Note: filename=\"no\"\r\n\r\n" + Base64Of(abc) + "\r\n",
       {{"", abc, textfmt::kDataComplete}}},
      // Mailers order a part's headers as they please, and name the file in either header.
      {"disposition and name before the encoding",
       kMultipartHead + "Content-Type: application/pdf; name=\"t.pdf\"\r\nContent-Disposition: attachment; "
                        "filename=\"t.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           texttest::Wrapped(Base64Of(abc)) + "--XyZ--\r\n",
       {{"t.pdf", abc, textfmt::kDataComplete}}},
      {"folded headers among others, each with more parameters",
       kMultipartHead + "Content-Type: application/octet-stream;\r\n\tname=\"o.bin\"\r\nContent-Description: o.bin\r\n"
                        "Content-Disposition: attachment;\r\n\tfilename=\"o.bin\"; size=3;\r\n\tcreation-date=\"Thu, 17 "
                        "Dec 2026 00:00:00 GMT\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           texttest::Wrapped(Base64Of(abc)) + "--XyZ--\r\n",
       {{"o.bin", abc, textfmt::kDataComplete}}},
      {"name in the type alone, plain and extended",
       kMultipartHead + "Content-Type: image/png; Name=\"p.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           texttest::Wrapped(Base64Of(abc)) + "--XyZ\r\nContent-Transfer-Encoding: base64\r\nContent-Type: text/plain;\r\n "
                                               "name*=utf-8''%E6%97%A5.txt\r\n\r\n" +
           texttest::Wrapped(Base64Of(hello)) + "--XyZ--\r\n",
       {{"p.png", abc, textfmt::kDataComplete}, {"日.txt", hello, textfmt::kDataComplete}}},
      {"the disposition's name before the type's",
       kMultipartHead + "Content-Type: text/plain; name=\"type.txt\"\r\nContent-Disposition: inline; "
                        "filename=\"disposition.txt\"\r\n\r\n" +
           texttest::Wrapped(Base64Of(abc)) + "--XyZ--\r\n",
       {{"disposition.txt", abc, textfmt::kDataComplete}}},
      {"a named part of another disposition is no file",
       kMultipartHead + "Content-Type: text/plain; name=\"f.txt\"\r\nContent-Disposition: form-data\r\n\r\n" +
           texttest::Wrapped(Base64Of(abc)) + "--XyZ--\r\n",
       {}},
      {"a multipart block's later headers are not a part",
       "Content-Type: multipart/mixed; boundary=\"XyZ\"\r\nContent-Disposition: attachment\r\n\r\n--XyZ\r\n" +
           Mime("attachment; filename=\"a\"", abc) + "--XyZ--\r\n",
       {{"a", abc, textfmt::kDataComplete}}},
      {"empty name is still a part", kMultipartHead + Mime("attachment; filename=\"\"", abc) + "--XyZ--\r\n",
       {{"", abc, textfmt::kDataComplete}}},
      {"folded name keeps its blanks",
       "Content-Disposition: attachment; filename=\"a long\r\n name.txt\"\r\n\r\n" + Base64Of(abc) + "\r\n",
       {{"a long name.txt", abc, textfmt::kDataComplete}}},
      {"header words inside prose are not headers",
       "see begin-base64 644 no.txt for how\r\nxfilename=1 Content-Disposition: attachment; filename=\"no\"\r\n\r\nYWJj\r\n",
       {}},
      {"NUL and other foreign characters in the data are skipped",
       "begin-base64 644 n.bin\n" + std::string("YW\0Jj*\x80", 7) + "\n====\nbegin-base64 644 m.bin\nYWJj\n====\n",
       {{"n.bin", abc, textfmt::kDataComplete}, {"m.bin", abc, textfmt::kDataComplete}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const texttest::Walk walk = DecodeAll<CBase64Format>(c.text);
    ASSERT_EQ(walk.files.size(), c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(walk.files[i].name, c.files[i].name);
      EXPECT_EQ(walk.files[i].bytes, c.files[i].bytes);
      EXPECT_EQ(walk.files[i].end, c.files[i].end);
      EXPECT_EQ(walk.files[i].listedSize, c.files[i].bytes.size());
    }
    EXPECT_EQ(walk.last, textfmt::kNoMore);
  }
}

// Data lines are decoded a stretch at a time; whatever shape the lines take, across
// many stretches, the bytes come out as the character-by-character reading gives them.
TEST(Base64DecoderTest, LongDataDecodesWhateverTheLineShape) {
  std::string data(200000, '\0');
  uint32_t seed = 12345;
  for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string encoded = Base64Of(data);
  std::string stray;  // a foreign character between groups and inside them
  for (size_t i = 0; i < encoded.size(); i += 997) stray += encoded.substr(i, 997) + (i % 2 ? "*" : "\t");
  const struct {
    const char* label;
    std::string lines;
  } cases[] = {
      {"76 characters, CR LF", texttest::Wrapped(encoded, "\r\n", 76)},
      {"64 characters, LF", texttest::Wrapped(encoded, "\n", 64)},
      {"groups cut by CR line ends", texttest::Wrapped(encoded, "\r", 77)},
      {"one character a line", texttest::Wrapped(encoded.substr(0, 4000), "\n", 1) + encoded.substr(4000) + "\n"},
      {"one line", encoded + "\r\n"},
      {"foreign characters", texttest::Wrapped(stray, "\r\n", 76)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const texttest::Walk walk = DecodeAll<CBase64Format>("begin-base64 644 big.bin\r\n" + c.lines + "====\r\n");
    ASSERT_EQ(walk.files.size(), 1u);
    EXPECT_EQ(walk.files[0].end, textfmt::kDataComplete);
    EXPECT_TRUE(walk.files[0].bytes == data);
    EXPECT_EQ(walk.files[0].listedSize, data.size());
  }
}

TEST(Base64DecoderTest, TextsCutShortAreToldApart) {
  const std::string data = "0123456789abcdef";  // 16 bytes: the last group holds one byte
  const std::string encoded = Base64Of(data);
  const struct {
    const char* label;
    std::string text;
    textfmt::DataEnd end;
  } cases[] = {
      {"section without its end line", "begin-base64 644 a\r\n" + Base64Of("abc") + "\r\n", textfmt::kDataTruncated},
      {"section cut inside the data", "begin-base64 644 a\r\n" + encoded.substr(0, 9), textfmt::kDataTruncated},
      {"multipart part without its boundary", kMultipartHead + Mime("attachment; filename=\"a\"", "abcdef"),
       textfmt::kDataTruncated},
      {"single part cut inside a group", "Content-Disposition: inline; filename=\"a\"\r\n\r\n" + encoded.substr(0, 10),
       textfmt::kDataTruncated},
      {"single part ending with a whole group", "Content-Disposition: inline; filename=\"a\"\r\n\r\n" + encoded.substr(0, 8),
       textfmt::kDataComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const texttest::Walk walk = DecodeAll<CBase64Format>(c.text);
    ASSERT_EQ(walk.files.size(), 1u);
    EXPECT_EQ(walk.files[0].end, c.end);
  }
}

TEST(Base64DecoderTest, KindsFoundNameBothForms) {
  CBase64Format format;
  const std::string text = "Content-Disposition: attachment; filename=\"m\"\r\n\r\nYWJj\r\n-\r\nbegin-base64 644 s\r\nYWJj\r\n====\r\n";
  format.SetView(text.data(), text.data() + text.size());
  EXPECT_EQ(format.KindsFound(), "");
  while (format.FindNext() == textfmt::kFound) {
  }
  EXPECT_EQ(format.KindsFound(), "begin-base64/mime");
}

TEST(Base64DecoderTest, EncodedWordsBecomeUtf8Names) {
  const struct {
    const char* raw;
    const char* name;
  } cases[] = {
      {"=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=.txt", "日本語.txt"},
      {"=?iso-2022-jp?b?GyRCRnxLXDhsGyhC?=", "日本語"},
      // Blanks between two encoded words only separate them.
      {"=?ISO-2022-JP?B?GyRCRnxLXBsoQg==?= =?ISO-2022-JP?B?GyRCOGwbKEI=?=", "日本語"},
      {"a =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= b", "a テスト b"},
      {"=?ISO-2022-JP?B?GyhJQz1EGyhC?=", "ﾃｽﾄ"},  // half-width katakana after ESC ( I
      // An encoded word without its closing "?=" runs to the end of the name.
      {"x=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC", "x日本語"},
      // Character sets not read here, and words that do not decode, stay as written.
      {"=?KOI8-R?B?5pel?=", "=?KOI8-R?B?5pel?="},
      {"=?UTF-8?B?/w==?=.txt", "=?UTF-8?B?/w==?=.txt"},
      {"=?UTF-8?Q?a=00b?=", "=?UTF-8?Q?a=00b?="},
      {"=?ISO-8859-3?Q?=A5?=", "=?ISO-8859-3?Q?=A5?="},
      {"a=?b.txt", "a=?b.txt"},
      // Names written in code page 932 or UTF-8 without any encoding.
      {"\x93\xfa\x96{\x8c\xea.txt", "日本語.txt"},
      {"日本語.txt", "日本語.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(textfmt::DecodeMimeName(c.raw), c.name);
  }
}

TEST(Base64DecoderTest, EncodedWordsInUtf8AndIso8859DecodeInBothEncodings) {
  const struct {
    const char* raw;
    const char* name;
  } cases[] = {
      // What our own encoder writes for a name outside JIS X 0208.
      {"=?UTF-8?B?7ZWc6rWt7Ja0LnR4dA==?=", "한국어.txt"},
      {"=?utf-8?q?caf=C3=A9_au_lait.txt?=", "café au lait.txt"},
      {"=?ISO-8859-1?Q?Gr=FC=DFe.txt?=", "Grüße.txt"},
      {"=?iso-8859-15?B?pA==?=", "€"},
      {"=?US-ASCII?Q?plain?=", "plain"},
      {"=?UTF-8*en?Q?lang?=", "lang"},  // RFC 2231's language
      // Adjacent words join without their blanks, also where one cuts a character.
      {"=?UTF-8?B?7ZWc?= =?UTF-8?B?6rWt?=\r\n =?UTF-8?B?7Ja0?=", "한국어"},
      {"=?UTF-8?B?7ZU=?= =?UTF-8?B?nA==?=", "한"},
      {"=?ISO-8859-1?Q?=E9?= =?UTF-8?Q?=C3=A9?=", "éé"},
      // Blanks between a word and plain text stay.
      {"=?UTF-8?Q?a?= b =?UTF-8?Q?c?=", "a b c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(textfmt::DecodeMimeName(c.raw), c.name);
  }
}

TEST(Base64DecoderTest, FileNameParametersFollowRfc2231) {
  const struct {
    const char* parameters;
    bool found;
    const char* name;
  } cases[] = {
      {"; filename=\"a b.txt\"", true, "a b.txt"},
      {"; filename=plain.txt; size=3", true, "plain.txt"},
      {"; filename = \"spaced.txt\"", true, "spaced.txt"},
      {"; filename=\"q\\\"uote\\\\d\"", true, "q\"uote\\d"},
      {"; filename=\"C:\\dir\\a.txt\"", true, "C:\\dir\\a.txt"},
      // Raw names in code page 932 end in a second byte 0x5C (ソ, 十) that quotes nothing;
      // UTF-8 and ISO 8859 letters before the closing mark keep it closing.
      {"; filename=\"\x83\x5c\"; size=3", true, "ソ"},
      {"; filename=\"\x8f\x5c.\x95\x5c\"", true, "十.表"},
      {"; filename=\"\xe3\x81\x82\"; size=3", true, "あ"},
      {"; filename=\"caf\xe9\"; size=3", true, "caf\xef\x83\xa9"},
      {"; filename=\"=?UTF-8?B?7ZWc?=.txt\"", true, "한.txt"},
      {"; filename*=utf-8''%E6%97%A5.txt", true, "日.txt"},
      {"; filename*=iso-8859-1'de'Gr%FC%DFe.txt", true, "Grüße.txt"},
      {"; filename*=''%41.txt", true, "A.txt"},
      // The extended form is preferred to the plain one that goes with it.
      {"; filename=\"fallback.txt\"; filename*=utf-8''real.txt", true, "real.txt"},
      // Pieces join in the order of their numbers, extended or not.
      {"; filename*1=\"b\"; filename*0=\"a\"; filename*2=c", true, "abc"},
      {"; filename*0*=us-ascii''x%41; filename*1*=%42; filename*2=\"%43\"", true, "xAB%43"},
      {"; filename*0*=utf-8''%E6%97; filename*1*=%A5", true, "日"},
      // A missing piece ends the name.
      {"; filename*0=a; filename*2=c", true, "a"},
      // A value that does not decode stays as written.
      {"; filename*=utf-8''%FF.txt", true, "utf-8''%FF.txt"},
      {"; filename*=utf-8''a%00b", true, "utf-8''a%00b"},
      {"; filename*=x-unknown''abc", true, "x-unknown''abc"},
      // Other parameters are no file names.
      {"; size=3; creation-date=\"x\"", false, ""},
      {"; xfilename=\"a\"; filenames=\"b\"; filename*x=c", false, ""},
      {"; filename=\"unterminated", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    std::string name;
    EXPECT_EQ(textfmt::FileNameParameter(c.parameters, &name), c.found);
    EXPECT_EQ(name, c.name);
  }
}

TEST(Base64DecoderTest, JisPairsBecomeShiftJis) {
  EXPECT_EQ(textfmt::JisToSjis("\x1b$B$\"!!!`0!\x1b(Bz"), "\x82\xa0\x81\x40\x81\x80\x88\x9f" "z");
  // A single-byte katakana stays a single byte.
  EXPECT_EQ(textfmt::JisToSjis("a\xb1"), "a\xb1");
}

}  // namespace
