// The uuencode and xxencode writers: the section layout, the length characters of
// every line, the settings of the begin and size lines, and a round trip of each
// alphabet.
#include "TextEncoderTestSupport.h"

namespace {

using namespace texttest;

// Each Encode call rewrites f.bin and runs All, then reads arc.uue for CUueEncoder and arc.xxe for
// any other encoder.
class UueEncoderTest : public TextEncoderTest {
protected:
  template <class TEncoder>
  std::string Encode(const std::string& data) {
    Source("f.bin", data);
    All<TEncoder>({"f.bin"});
    return Output(std::is_same<TEncoder, CUueEncoder>::value ? "arc.uue" : "arc.xxe");
  }
};

TEST_F(UueEncoderTest, ThreeBytesMakeTheWholeSection) {
  // Three bytes give one group of four characters; the length character is 32+3 = '#' in UUE and
  // index 3 = '1' in the XXE alphabet, then a zero-length line ("`" or "+"), end, and the size
  // line.
  EXPECT_EQ(Encode<CUueEncoder>("Cat"), "begin 644 f.bin\r\n#0V%T\r\n`\r\nend\r\n3 bytes\r\n");
  EXPECT_EQ(Encode<CXxeEncoder>("Cat"), "begin 644 f.bin\r\n1Eq3o\r\n+\r\nend\r\n3 bytes\r\n");
}

TEST_F(UueEncoderTest, LinesCarryFortyFiveBytesAndTheLastTheRest) {
  struct Case {
    size_t size;
    std::vector<std::string> lengthChars;  // of the data lines, UUE
    std::vector<size_t> lineSizes;
  };
  // Length characters are 32 plus the byte count ('M' = 45, '!' = 1, '*' = 10); a 45-byte line is
  // 15 groups, so 60 characters plus 1 = 61, and 10 bytes make 4 groups, 16+1 = 17.
  const Case cases[] = {
      {45, {"M"}, {61}},
      {46, {"M", "!"}, {61, 5}},
      {10, {"*"}, {17}},
      {91, {"M", "M", "!"}, {61, 61, 5}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string data = Noise(c.size, static_cast<uint32_t>(c.size + 1));
    const std::vector<std::string> lines = Lines(Encode<CUueEncoder>(data));
    // The four other lines are begin, the zero-length "`" line, end and the size line; with 0
    // bytes these are all there is.
    ASSERT_EQ(lines.size(), c.lineSizes.size() + 4);
    for (size_t i = 0; i < c.lineSizes.size(); ++i) {
      EXPECT_EQ(lines[1 + i].substr(0, 1), c.lengthChars[i]);
      EXPECT_EQ(lines[1 + i].size(), c.lineSizes[i]);
    }
    EXPECT_EQ(lines[lines.size() - 3], "`");
    EXPECT_EQ(lines[lines.size() - 2], "end");
    EXPECT_EQ(lines.back(), std::to_string(c.size) + " bytes");
    std::string decoded;
    size_t endLine = 0;
    // Decoding starts after begin; endLine receives the index of the zero-length line, as checked
    // against "+" and "end" further on.
    ASSERT_TRUE(DecodeUuLines(lines, 1, kUueAlphabet, &decoded, &endLine));
    EXPECT_EQ(decoded, data);
  }
}

TEST_F(UueEncoderTest, PartialGroupsArePaddedWithTheCharacterOfZero) {
  // The missing bytes of a partial group count as zero bits and are written as '`' in UUE and '+'
  // in XXE; the length character still gives the true count, '!' = 1 and '"' = 2.
  EXPECT_EQ(Lines(Encode<CUueEncoder>("M"))[1], "!30``");
  EXPECT_EQ(Lines(Encode<CUueEncoder>("Ma"))[1], "\"36$`");
  EXPECT_EQ(Lines(Encode<CXxeEncoder>("M"))[1], "-HE++");
}

TEST_F(UueEncoderTest, XxeRoundTripsThroughItsAlphabet) {
  const std::string data = Noise(1000, 11);
  const std::vector<std::string> lines = Lines(Encode<CXxeEncoder>(data));
  // The first line of 1000 bytes is full, and 45 is 'h' in the XXE alphabet (indices 38 to 63 are
  // 'a' to 'z').
  EXPECT_EQ(lines[1].substr(0, 1), "h");
  std::string decoded;
  size_t endLine = 0;
  ASSERT_TRUE(DecodeUuLines(lines, 1, kXxeAlphabet, &decoded, &endLine));
  EXPECT_EQ(decoded, data);
  EXPECT_EQ(lines[endLine], "+");
}

// The mode numbers appear as written in the begin line, and a zero size flag drops the size line,
// so end is last.
TEST_F(UueEncoderTest, SettingsChooseTheModeAndTheSizeLine) {
  m_settings.m_nUueAttribution = 600;
  m_settings.m_bUueSize = 0;
  m_settings.m_nXxeAttribution = 44;
  m_settings.m_bXxeSize = 0;
  const std::vector<std::string> uue = Lines(Encode<CUueEncoder>("abc"));
  EXPECT_EQ(uue.front(), "begin 600 f.bin");
  EXPECT_EQ(uue.back(), "end");
  const std::vector<std::string> xxe = Lines(Encode<CXxeEncoder>("abc"));
  EXPECT_EQ(xxe.front(), "begin 44 f.bin");
  EXPECT_EQ(xxe.back(), "end");
}

TEST_F(UueEncoderTest, SeveralFilesAreSectionsOfOneOutputEachDecodable) {
  Source("a", "");
  Source("b", Noise(100, 5));
  Source("c", "xyz");
  All<CUueEncoder>({"a", "b", "c"});
  const std::vector<std::string> lines = Lines(Output("arc.uue"));
  size_t sections = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Sections are found by their begin prefix; its 10 characters are cut off to leave the file
    // name.
    if (lines[i].rfind("begin 644 ", 0) != 0) continue;
    const std::string name = lines[i].substr(10);
    std::string decoded;
    size_t endLine = 0;
    ASSERT_TRUE(DecodeUuLines(lines, i + 1, kUueAlphabet, &decoded, &endLine)) << name;
    EXPECT_EQ(decoded, bftest::ReadFileBytes(SourcePath(name))) << name;
    // The zero-length line is followed directly by end; the empty file "a" still makes a section
    // that decodes to "".
    EXPECT_EQ(lines[endLine + 1], "end");
    ++sections;
  }
  EXPECT_EQ(sections, 3u);
}

TEST_F(UueEncoderTest, EachFileNamesOutputsAfterTheirSources) {
  Source("one.txt", "1");
  Source("two.txt", "2");
  EachFile<CXxeEncoder>({"one.txt", "two.txt"});
  // Each output is named after its source's stem with the encoder's extension, one.txt giving
  // one.xxe.
  EXPECT_EQ(Lines(Output("one.xxe"))[0], "begin 644 one.txt");
  EXPECT_EQ(Lines(Output("two.xxe"))[0], "begin 644 two.txt");
}

TEST_F(UueEncoderTest, FailuresTellTheirOwnTexts) {
  Source("a", "abc");
  All<CUueEncoder>({"missing"});
  // One message per failure, in the order below: the whole run on "missing" ends and deletes its
  // output, while the per-file run skips "missing" and still writes a.uue.
  EachFile<CUueEncoder>({"missing", "a"});
  EXPECT_TRUE(OutputExists("a.uue"));
  // An output path below a regular file cannot be created.
  Source("file", "");
  // From here on the output folder lies below a regular file, so every output fails to be created:
  // All ends its run, EachFile gives one skip message per name.
  m_settings.output.strFolder = (bftest::WinPathOf(SourcePath("file")) + "\\").c_str();
  All<CUueEncoder>({"a"});
  All<CXxeEncoder>({"a"});
  EachFile<CXxeEncoder>({"a", "a"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "ファイルを開けません。処理を中断します。\r\n作成途中のファイルを削除しました。",
                            "ファイルを開けません。\r\n処理を飛ばします。",
                            "UUEファイルの作成に失敗しました。\r\n処理を中断します。",
                            "XXEファイルの作成に失敗しました。\r\n処理を中断します。",
                            "XXEファイルの作成に失敗しました。\r\n処理を飛ばします。",
                            "XXEファイルの作成に失敗しました。\r\n処理を飛ばします。",
                        }));
  // The ended first run left no partial arc.uue.
  EXPECT_FALSE(OutputExists("arc.uue"));
}

}  // namespace
