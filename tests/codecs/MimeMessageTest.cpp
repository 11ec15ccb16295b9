// Whole MIME messages read into their parts: the shapes saved pages and mail
// take, nested multiparts, the two transfer encodings, and damage that must
// still give what can be read.
#include <gtest/gtest.h>

#include <string>

#include "text/MimeMessage.h"
#include "text/MimeNames.h"

namespace {

TEST(MimeMessageTest, QuotedPrintableDecodesEscapesAndJoinsSoftBreaks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a=3Db", "a=b"},
      {"<p class=3D\"x\">caf=C3=A9</p>", "<p class=\"x\">caf\xC3\xA9</p>"},
      {"long line=\r\ngoes on\r\nnext", "long linegoes on\r\nnext"},
      {"soft=\nbreak", "softbreak"},
      {"trailing blanks   \r\nkept line", "trailing blanks\r\nkept line"},
      {"=ZZ and =4", "=ZZ and =4"},
      {"lower =c3=a9", "lower \xC3\xA9"},
      {"ends with =", "ends with "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, textfmt::DecodeQuotedPrintable(c.in)) << c.in;
}

TEST(MimeMessageTest, ParameterValueIsReadFromAFoldedContentType) {
  const std::string type = "multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"----MultipartBoundary--x----\"";
  EXPECT_EQ("----MultipartBoundary--x----", textfmt::ParameterValue(type, "BOUNDARY"));
  EXPECT_EQ("text/html", textfmt::ParameterValue(type, "type"));
  EXPECT_EQ("", textfmt::ParameterValue(type, "start"));
}

// A page saved as Chromium saves it: a related multipart, the page in
// quoted-printable, its picture in base64, each with its address.
TEST(MimeMessageTest, SavedPageGivesItsPartsWithTheirAddressesAndDecodedBodies) {
  const std::string text =
      "From: <Saved by Blink>\r\n"
      "Snapshot-Content-Location: https://example.org/a/\r\n"
      "Subject: =?utf-8?Q?caf=C3=A9?=\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related;\r\n"
      "\ttype=\"text/html\";\r\n"
      "\tboundary=\"----MultipartBoundary--b----\"\r\n"
      "\r\n"
      "\r\n"
      "------MultipartBoundary--b----\r\n"
      "Content-Type: text/html\r\n"
      "Content-ID: <frame-1@mhtml.blink>\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "Content-Location: https://example.org/a/\r\n"
      "\r\n"
      "<html><body class=3D\"x\">long=\r\n"
      " text</body></html>\r\n"
      "------MultipartBoundary--b----\r\n"
      "Content-Type: image/png\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Location: https://example.org/\r\n"
      " a/pic.png\r\n"
      "\r\n"
      "iVBORw0K\r\n"
      "Ggo=\r\n"
      "------MultipartBoundary--b------\r\n";
  textfmt::MimeMessage message;
  ASSERT_TRUE(textfmt::ReadMimeMessage(text, &message));
  EXPECT_EQ("https://example.org/a/", message.strLocation);
  ASSERT_EQ(2u, message.parts.size());
  EXPECT_EQ("text/html", message.parts[0].strMediaType);
  EXPECT_EQ("frame-1@mhtml.blink", message.parts[0].strId);
  EXPECT_EQ("<html><body class=\"x\">long text</body></html>", message.parts[0].body);
  EXPECT_EQ("image/png", message.parts[1].strMediaType);
  // A folded address is one address.
  EXPECT_EQ("https://example.org/a/pic.png", message.parts[1].strLocation);
  EXPECT_EQ(std::string("\x89PNG\r\n\x1A\n", 8), message.parts[1].body);
}

TEST(MimeMessageTest, NestedMultipartsGiveTheirLeavesInOrder) {
  const std::string text =
      "Content-Type: multipart/alternative; boundary=outer\n"
      "\n"
      "preamble\n"
      "--outer\n"
      "Content-Type: text/plain\n"
      "\n"
      "plain\n"
      "--outer\n"
      "Content-Type: multipart/related; boundary=\"inner\"\n"
      "\n"
      "--inner\n"
      "Content-Type: text/html; charset=utf-8\n"
      "\n"
      "<p>html</p>\n"
      "--inner\n"
      "\n"
      "no headers\n"
      "--inner--\n"
      "--outer--\n"
      "epilogue\n";
  textfmt::MimeMessage message;
  ASSERT_TRUE(textfmt::ReadMimeMessage(text, &message));
  ASSERT_EQ(3u, message.parts.size());
  EXPECT_EQ("plain", message.parts[0].body);
  EXPECT_EQ("text/html", message.parts[1].strMediaType);
  EXPECT_EQ("text/html; charset=utf-8", message.parts[1].strContentType);
  EXPECT_EQ("<p>html</p>", message.parts[1].body);
  EXPECT_EQ("text/plain", message.parts[2].strMediaType);
  EXPECT_EQ("no headers", message.parts[2].body);
}

TEST(MimeMessageTest, DamagedMessagesGiveWhatCanBeRead) {
  textfmt::MimeMessage message;
  // No header block at all.
  EXPECT_FALSE(textfmt::ReadMimeMessage("<html>a page</html>", &message));
  EXPECT_FALSE(textfmt::ReadMimeMessage("", &message));
  // A part whose closing boundary is missing runs to the end.
  ASSERT_TRUE(textfmt::ReadMimeMessage("Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
                                       "Content-Type: text/html\r\n\r\n<p>cut",
                                       &message));
  ASSERT_EQ(1u, message.parts.size());
  EXPECT_EQ("<p>cut", message.parts[0].body);
  // A boundary that only stands inside a line delimits nothing.
  ASSERT_TRUE(textfmt::ReadMimeMessage("Content-Type: multipart/mixed; boundary=b\n\nx --b\n", &message));
  EXPECT_TRUE(message.parts.empty());
  // Nested deeper than any saved page is left out, without a stack to match.
  std::string deep;
  for (int i = 0; i < 100000; i++) deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" + std::to_string(i) + "\n";
  deep += "\nleaf\n";
  ASSERT_TRUE(textfmt::ReadMimeMessage(deep, &message));
  EXPECT_TRUE(message.parts.empty());
  // More parts than any page has: the first ones.
  std::string many = "Content-Type: multipart/mixed; boundary=b\n\n";
  for (size_t i = 0; i < textfmt::kMaxMimeParts + 10; i++) many += "--b\n\nx\n";
  ASSERT_TRUE(textfmt::ReadMimeMessage(many, &message));
  EXPECT_EQ(textfmt::kMaxMimeParts, message.parts.size());
}

}  // namespace
