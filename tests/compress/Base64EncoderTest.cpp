// The Base64 writer: the line layout of any line length, the two forms, the
// multipart message, the types and encoded names of attachments, and the names a
// header is given.
#include "TextEncoderTestSupport.h"

namespace {

using namespace texttest;

class Base64EncoderTest : public TextEncoderTest {};

// Joins the lines from first up to, but not including, last, giving the text passed to
// DecodeBase64.
std::string Body(const std::vector<std::string>& lines, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i < last; ++i) text += lines[i];
  return text;
}

// Four input bytes of padding-free groups: 57 bytes make 76 characters, one full line, while 58
// bytes make 80, which splits as 76 and 4. 7 bytes make 12 padded characters (10 and 2), and 5
// bytes make 8, giving eight lines of 1.
TEST_F(Base64EncoderTest, BeginBase64LinesHoldExactlyTheLineLength) {
  struct Case {
    size_t size;
    int lineLength;
    std::vector<size_t> lineSizes;  // the data lines
  };
  const Case cases[] = {
      {57, 76, {76}},
      {58, 76, {76, 4}},
      {114, 76, {76, 76}},
      {30, 10, {10, 10, 10, 10}},
      {7, 10, {10, 2}},
      {5, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, lines of " + std::to_string(c.lineLength));
    m_settings.m_nBase64LineLength = static_cast<short>(c.lineLength);
    // Seeding the noise with the size gives each case different data.
    const std::string data = Noise(c.size, static_cast<uint32_t>(c.size));
    Source("a.bin", data);
    ASSERT_EQ(All<CBase64Encoder>({"a.bin"}), 0);
    const std::vector<std::string> lines = Lines(Output("arc.b64"));
    // Besides the data lines, the output holds the begin line and the closing "====" line.
    ASSERT_EQ(lines.size(), c.lineSizes.size() + 2);
    EXPECT_EQ(lines.front(), "begin-base64 644 a.bin");
    EXPECT_EQ(lines.back(), "====");
    for (size_t i = 0; i < c.lineSizes.size(); ++i) EXPECT_EQ(lines[i + 1].size(), c.lineSizes[i]) << i;
    std::string decoded;
    ASSERT_TRUE(DecodeBase64(Body(lines, 1, lines.size() - 1), &decoded));
    EXPECT_EQ(decoded, data);
  }
}

// One, two and three bytes leave two, one and no "=" pads. All three files go to one output, each
// in a section of its own with CRLF line ends.
TEST_F(Base64EncoderTest, LastGroupIsPaddedWithEquals) {
  Source("one", "M");
  Source("two", "Ma");
  Source("three", "Man");
  m_settings.output.strName = "pad";
  All<CBase64Encoder>({"one", "two", "three"});
  EXPECT_EQ(Output("pad.b64"),
            "begin-base64 644 one\r\nTQ==\r\n====\r\n"
            "begin-base64 644 two\r\nTWE=\r\n====\r\n"
            "begin-base64 644 three\r\nTWFu\r\n====\r\n");
}

TEST_F(Base64EncoderTest, EmptyFilesGiveTheirHeaderAndEndLineOnly) {
  Source("e", "");
  Source("x", "abc");
  All<CBase64Encoder>({"e"});
  // An empty file writes no data line at all.
  EXPECT_EQ(Output("arc.b64"), "begin-base64 644 e\r\n====\r\n");
  // No empty line for the empty file in a run that has data: readers take an empty
  // line inside a section for data.
  All<CBase64Encoder>({"e", "x"});
  EXPECT_EQ(Output("arc.b64"), "begin-base64 644 e\r\n====\r\nbegin-base64 644 x\r\nYWJj\r\n====\r\n");
}

TEST_F(Base64EncoderTest, ModeIsWrittenAsItsDecimalDigits) {
  Source("a", "abc");
  // The mode is printed as the decimal digits of the number, so 7 gives "7" with no zero padding.
  for (short mode : {644, 600, 44, 7}) {
    m_settings.m_nBase64Attribution = mode;
    All<CBase64Encoder>({"a"});
    EXPECT_EQ(Lines(Output("arc.b64"))[0], "begin-base64 " + std::to_string(mode) + " a");
  }
}

TEST_F(Base64EncoderTest, MimeSingleFileIsTheMessageBodyWithoutBoundaries) {
  m_settings.m_nBase64Header = 2;
  Source("photo.jpg", Noise(100));
  All<CBase64Encoder>({"photo.jpg"});
  const std::vector<std::string> lines = Lines(Output("arc.b64"));
  ASSERT_GE(lines.size(), 9u);
  ASSERT_EQ(lines[0].substr(0, 12), "Message-ID: ");
  const std::string id = lines[0].substr(12);
  EXPECT_EQ(id.size(), 18u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  const std::vector<std::string> expected = {
      "MIME-Version: 1.0",
      "Content-Description: \"Base64 encode of photo.jpg by BrineFarrow\"",
      "Content-Type: image/jpeg; name=\"photo.jpg\"",
      "Content-Transfer-Encoding: Base64",
      "Content-Disposition: attachment; filename=\"photo.jpg\"",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 7), expected);
  std::string decoded;
  ASSERT_TRUE(DecodeBase64(Body(lines, 7, lines.size()), &decoded));
  EXPECT_EQ(decoded, Noise(100));
  EXPECT_EQ(Output("arc.b64").find("--" + id), std::string::npos);
}

// The Message-ID doubles as the boundary. Each of the three parts opens with one, and one more
// ends the text, which gives 4. No closing "--" form is ever written, and the description names
// only the first file.
TEST_F(Base64EncoderTest, MimeSeveralFilesMakeOneMultipartMessage) {
  m_settings.m_nBase64Header = 2;
  Source("a.txt", "first");
  Source("b.zip", Noise(200, 3));
  Source("c", "");
  All<CBase64Encoder>({"a.txt", "b.zip", "c"});
  const std::string text = Output("arc.b64");
  const std::vector<std::string> lines = Lines(text);
  const std::string id = lines[0].substr(12);
  EXPECT_EQ(lines[3], "Content-Type: multipart/mixed; boundary=\"" + id + "\"");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "--" + id);
  EXPECT_EQ(lines[2], "Content-Description: \"Base64 encode of a.txt by BrineFarrow\"");
  size_t messageIds = 0, boundaries = 0;
  for (const std::string& line : lines) {
    messageIds += line.rfind("Message-ID: ", 0) == 0;
    boundaries += line == "--" + id;
    EXPECT_NE(line, "--" + id + "--");
  }
  EXPECT_EQ(messageIds, 1u);
  EXPECT_EQ(boundaries, 4u);
  EXPECT_NE(text.find("Content-Type: text/plain; name=\"a.txt\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Type: application/zip; name=\"b.zip\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Type: application/octet-stream; name=\"c\"\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - id.size() - 6), "\r\n--" + id + "\r\n");
}

// Only the last extension counts, and its case is ignored. A name with no extension, an empty one
// or an unknown one gets application/octet-stream.
TEST_F(Base64EncoderTest, MimeTypesComeFromTheExtensionWithoutRegardToCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"archive.TGZ", "application/x-tar"}, {"noext", "application/octet-stream"},
      {"a.b.hqx", "application/mac-binhex40"}, {"x.unknown", "application/octet-stream"},
      {"page.Html", "text/html"}, {"sheet.xlw", "application/vnd.ms-excel"},
      {"model.pdb", "chemical/x-pdb"}, {"dot.", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(CBase64Encoder::GetMimeType(c.first)), c.second) << c.first;
}

// Kanji are wrapped in JIS escapes, while half-width katakana stay as single bytes. The encoded
// word is Base64 of those JIS bytes. With the JIS option on, the same word names the file in the
// description, the type and the filename, while text/plain still comes from the ".txt" of the
// plain name.
TEST_F(Base64EncoderTest, JisNamesBecomeOneIso2022JpEncodedWordWhileTheTypeFollowsThePlainName) {
  EXPECT_EQ(CBase64Encoder::SjisToJis("\x8A\xBF\x8E\x9A.txt"), "\x1b$B\x34\x41\x3B\x7A\x1b(J.txt");
  EXPECT_EQ(CBase64Encoder::SjisToJis("a\x8A\xBF"), "a\x1b$B\x34\x41\x1b(J");
  EXPECT_EQ(CBase64Encoder::SjisToJis("\xB1"), "\xB1") << "half-width katakana stay single bytes";
  const std::string word = "=?ISO-2022-JP?B?GyRCNEE7ehsoSi50eHQ=?=";
  EXPECT_EQ(std::string(CBase64Encoder::MakeEncodedWord("漢字.txt")), word);
  // A character code page 932 has no JIS X 0208 form for goes as UTF-8.
  EXPECT_EQ(std::string(CBase64Encoder::MakeEncodedWord("é")), "=?UTF-8?B?w6k=?=");

  m_settings.m_nBase64Header = 2;
  m_settings.m_bBase64Jis = 1;
  Source("漢字.txt", "x");
  All<CBase64Encoder>({"漢字.txt"});
  const std::string text = Output("arc.b64");
  EXPECT_NE(text.find("Content-Description: \"Base64 encode of " + word + " by BrineFarrow\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Type: text/plain; name=\"" + word + "\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("filename=\"" + word + "\"\r\n"), std::string::npos);
}

// The directory entry makes no section. The file's section names it without its folder, in code
// page 932 bytes.
TEST_F(Base64EncoderTest, HeadersNameThePlainFileInCodePage932) {
  std::filesystem::create_directories(SourcePath("sub"));
  Source("sub/漢字.txt", "abc");
  All<CBase64Encoder>({"sub/", "sub/漢字.txt"});
  EXPECT_EQ(Lines(Output("arc.b64"))[0], "begin-base64 644 \x8A\xBF\x8E\x9A.txt");
}

// Each file gets an output named after it with ".b64", holding a single-part message of its own.
// Only a run of one file uses the chosen output name.
TEST_F(Base64EncoderTest, EachFileMakesOneOutputPerFileWithAMessageOfItsOwn) {
  m_settings.m_nBase64Header = 2;
  Source("a.txt", "aaa");
  Source("b.dat", "bbb");
  EachFile<CBase64Encoder>({"a.txt", "b.dat"});
  for (const char* name : {"a.b64", "b.b64"}) {
    const std::string text = Output(name);
    EXPECT_EQ(text.rfind("Message-ID: ", 0), 0u) << name;
    EXPECT_EQ(text.find("multipart"), std::string::npos) << name;
  }
  EXPECT_FALSE(OutputExists("arc.b64"));
  EachFile<CBase64Encoder>({"a.txt"});
  EXPECT_TRUE(OutputExists("arc.b64")) << "one file takes the chosen name";
}

// A source that cannot be opened stops the run with a single message. The output already written
// for the first "a" is deleted.
TEST_F(Base64EncoderTest, UnopenedSourceEndsTheRunKeepingNothing) {
  Source("a", "abc");
  All<CBase64Encoder>({"a", "missing", "a"});
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "ファイルを開けません。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。"});
  EXPECT_FALSE(OutputExists("arc.b64"));
}

}  // namespace
