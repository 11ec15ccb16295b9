// The BinHex writer: the header and CRCs of a section, the run-length choices, the
// line layout around the colons, the introductory lines and the name limit.

#include <functional>

#include "TextEncoderTestSupport.h"

namespace {

using namespace texttest;

class BinHexEncoderTest : public TextEncoderTest {
protected:
  // Writes the source file, runs the all-files CBinHexEncoder over that one name, keeps the whole
  // text of arc.hqx in m_text for layout checks and returns the first section ReadBinHex parses
  // from it.
  BinHexSection Encode(const std::string& data, const std::string& name = "f.bin") {
    Source(name, data);
    All<CBinHexEncoder>({name.c_str()});
    m_text = Output("arc.hqx");
    return ReadBinHex(m_text);
  }
  std::string m_text;
};

using writertest::WithFileSizeLimit;

TEST_F(BinHexEncoderTest, SectionReadsBackWithItsHeaderAndCrcs) {
  // The sizes cover an empty data fork, one to three bytes and larger inputs; the seed is size +
  // 3, so each case gets its own noise.
  for (size_t size : {0u, 1u, 2u, 3u, 100u, 4096u, 70000u}) {
    SCOPED_TRACE(size);
    const std::string data = Noise(size, static_cast<uint32_t>(size + 3));
    const BinHexSection s = Encode(data);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.name, "f.bin");
    // For every size the header keeps the same type and creator and a resource fork of length 0;
    // only the data changes.
    EXPECT_EQ(s.type, "TEXT");
    EXPECT_EQ(s.creator, "mdos");
    EXPECT_EQ(s.resourceLength, 0u);
    EXPECT_EQ(s.data, data);
  }
}

TEST_F(BinHexEncoderTest, RunsAreCompressedFromFourOccurrencesAndTheMarkerFromThree) {
  struct Case {
    std::string data;
    std::string packedStart;  // the data fork's run-length bytes
  };
  // Worked runs: 300 'A' pack as A, 0x90, 0xFF (255 bytes), then A, 0x90, 0x2D (45 more, 300 in
  // all). "AAA" stays literal while "AAAA" packs. A literal 0x90 is written as 0x90 0x00, and
  // three of them pack as 0x90 0x00 0x90 0x03. 256 'B' give a full run of 255 and then a lone B.
  const Case cases[] = {
      {std::string(300, 'A'), "A\x90\xFF" "A\x90\x2D"},
      {"AAA", "AAA"},
      {"AAAA", "A\x90\x04"},
      {std::string("\x90\x90", 2), std::string("\x90\x00\x90\x00", 4)},
      {std::string("\x90\x90\x90", 3), std::string("\x90\x00\x90\x03", 4)},
      {std::string("x\x90y", 3), std::string("x\x90\x00y", 4)},
      {std::string(255, 'B') + "B", "B\x90\xFF" "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    const BinHexSection s = Encode(c.data);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.data, c.data);
    // Only the start of the packed data fork is compared, from the offset where the reader found
    // it.
    EXPECT_EQ(s.packed.substr(s.dataPackedAt, c.packedStart.size()), c.packedStart);
  }
}

TEST_F(BinHexEncoderTest, ColonOpensTheFirstLineOfSixtyFourAndClosesTheSection) {
  Encode(Noise(1000, 9));
  const std::vector<std::string> lines = Lines(m_text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "(This file must be converted with BinHex 4.0)");
  EXPECT_EQ(lines[1].size(), 64u);
  EXPECT_EQ(lines[1][0], ':');
  // Every line between the first coded line and the last one is exactly 64 characters wide.
  for (size_t i = 2; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u) << i;
  EXPECT_EQ(lines.back().back(), ':');
  EXPECT_LE(lines.back().size(), 64u);
}

TEST_F(BinHexEncoderTest, JapaneseSignatureLinePrecedesTheColon) {
  // A value of 2 selects the Japanese introductory line in place of the English one.
  m_settings.m_nBinHexSign = 2;
  Encode("abc");
  EXPECT_EQ(Lines(m_text)[0], "（このファイルは BinHex4.0 で変換される必要があります。）");
}

TEST_F(BinHexEncoderTest, NamesOfUpTo255BytesAreTakenLongerOnesSkipped) {
  const std::string name255(255, 'n'), name256(256, 'm');
  Source(name255, "ok");
  // A name this long cannot be made on the disks here; the name is refused before
  // its file is looked for.
  Source("after", "z");
  // The refused 256-byte name comes first, so the test also shows that the run goes on to the
  // later names after the skip.
  All<CBinHexEncoder>({name256.c_str(), name255.c_str(), "after"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"256文字以上のファイル名は扱えません。\r\n処理を飛ばします。"});
  const std::string text = Output("arc.hqx");
  const BinHexSection first = ReadBinHex(text);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.name, name255);
  // The second section is found by searching for the next introductory line, starting past the
  // first one.
  const BinHexSection second = ReadBinHex(text, text.find("(This", 10));
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.name, "after");
}

TEST_F(BinHexEncoderTest, WriteFailureKeepsNothing) {
  Source("small", "small file");
  Source("big", Noise(3 << 20));
  // Under the 1 MiB limit the small file is written but the 3 MiB one fails. In an all-files run
  // the whole archive is then removed.
  WithFileSizeLimit(1 << 20, [&] { All<CBinHexEncoder>({"small", "big"}); });

  EXPECT_EQ(Messages(), std::vector<std::string>{"ファイル書き込みに失敗しました。\r\n処理を中断します。"
                                                 "\r\n作成途中のファイルを削除しました。"});
  EXPECT_FALSE(OutputExists("arc.hqx"));
}

TEST_F(BinHexEncoderTest, WriteFailureOfAPerFileRunSkipsThatFileOnly) {
  Source("big", Noise(3 << 20));
  Source("small", "small file");
  // In the per-file run only big.hqx is removed, and the run goes on to write small.hqx.
  WithFileSizeLimit(1 << 20, [&] { EachFile<CBinHexEncoder>({"big", "small"}); });

  EXPECT_EQ(Messages(), std::vector<std::string>{"ファイル書き込みに失敗しました。\r\n処理を飛ばします。"
                                                 "\r\n作成途中のファイルを削除しました。"});
  EXPECT_FALSE(OutputExists("big.hqx"));
  EXPECT_TRUE(ReadBinHex(Output("small.hqx")).ok);
  for (const auto& e : std::filesystem::directory_iterator(OutPath("")))
    EXPECT_EQ(e.path().extension(), ".hqx") << "no temporary file is left: " << e.path();
}

}  // namespace
