// The BinHex 4.0 walk over texts held in memory: sections, run-length coding, the two
// CRCs and texts cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextDecoderTesting.h"
#include "text/BinHexFormat.h"

using texttest::BinHexChars;
using texttest::BinHexParts;
using texttest::BinHexText;
using texttest::DecodeAll;
using textfmt::CBinHexFormat;

namespace {

BinHexParts Parts(const std::string& name, const std::string& data, const std::string& rsrc = "") {
  BinHexParts p;
  p.name = name;
  p.data = data;
  p.rsrc = rsrc;
  return p;
}

const char kJapaneseIntro[] = "（このファイルは BinHex4.0 で変換される必要があります。）\r\n";
const char kJapaneseIntroCp932[] =
    "\x81\x69\x82\xB1\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x20\x42\x69\x6E\x48\x65\x78\x34\x2E\x30\x20"
    "\x82\xC5\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xE9\x95\x4B\x97\x76\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81"
    "\x42\x81\x6A\r\n";

TEST(BinHexDecoderTest, CrcIsXmodem) {
  uint16_t crc = 0;
  for (char c : std::string("123456789")) crc = textfmt::BinHexCrc(crc, static_cast<unsigned char>(c));
  EXPECT_EQ(crc, 0x31C3);
}

TEST(BinHexDecoderTest, DecodesTheDataForkOfEachSection) {
  const std::string noise = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += static_cast<char>((i * 7919) >> 3);
    return s;
  }();
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> data;
  } cases[] = {
      // What macutils' binhex writes for a six-byte file, its own introductory line and all.
      {"macutils", "(This file must be converted; you knew that already.)\n\n:\"@JZG(Kd!&4&@&40380\"!*!&\"J!!!!!VmfKPE'a[#LTP!!!:\n",
       {"h.txt"}, {"hello\n"}},
      {"bytes 0x90 and a resource fork", BinHexText(Parts("n.bin", noise + "\x90\x90", "resource")), {"n.bin"},
       {noise + "\x90\x90"}},
      {"empty data fork", BinHexText(Parts("empty", "", "only a resource")), {"empty"}, {""}},
      {"Japanese line", BinHexText(Parts("j", "jp"), kJapaneseIntro), {"j"}, {"jp"}},
      {"Japanese line in code page 932", BinHexText(Parts("s", "sjis"), kJapaneseIntroCp932), {"s"}, {"sjis"}},
      // Sections are found in the order of the text, whichever language announces them.
      {"Japanese then English",
       BinHexText(Parts("first", "1"), kJapaneseIntro) + BinHexText(Parts("second", "2")), {"first", "second"},
       {"1", "2"}},
      {"name in code page 932", BinHexText(Parts("\x93\xfa\x96{.txt", "n")), {"日本.txt"}, {"n"}},
      // As the classifier sees it: only blanks and empty lines between the line and its
      // data; a line followed by other text announces nothing.
      {"blank lines after the line", "(This file must be converted with BinHex 4.0)\r\n \r\n\r\n" +
                                         BinHexText(Parts("b", "blank")).substr(BinHexText(Parts("b", "blank")).find(':')),
       {"b"}, {"blank"}},
      {"line followed by text", "(This file must be converted with BinHex 4.0)\r\nnot data: see below\r\n" +
                                    BinHexText(Parts("x", "x")),
       {"x"}, {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const texttest::Walk walk = DecodeAll<CBinHexFormat>(c.text);
    ASSERT_EQ(walk.files.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(walk.files[i].name, c.names[i]);
      EXPECT_TRUE(walk.files[i].bytes == c.data[i]);
      EXPECT_EQ(walk.files[i].end, textfmt::kDataComplete);
      EXPECT_EQ(walk.files[i].listedSize, c.data[i].size());
    }
    EXPECT_EQ(walk.last, textfmt::kNoMore);
  }
}

TEST(BinHexDecoderTest, RunLengthCodingExpandsRuns) {
  // The stream is given already coded: the data fork holds what the runs expand to.
  const struct {
    const char* label;
    std::string coded;     // the data fork as coded
    std::string expanded;  // what it stands for
  } cases[] = {
      {"marker and 0 is the marker byte", std::string("\x90\x00", 2), "\x90"},
      {"a run of four", "\x41\x90\x04", "AAAA"},
      {"a run of one adds nothing", "\x41\x90\x01\x42", "AB"},
      {"a run of the marker byte", std::string("\x90\x00\x90\x03", 4), "\x90\x90\x90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Header and CRCs are made for the expanded bytes; the fork is then replaced by
    // its coded form.
    const std::string stream = texttest::BinHexStream(Parts("r", c.expanded));
    const size_t nHeader = 1 + 1 + 1 + 8 + 2 + 8 + 2;
    const std::string coded = texttest::BinHexEscaped(stream.substr(0, nHeader)) + c.coded +
                              texttest::BinHexEscaped(stream.substr(nHeader + c.expanded.size()));
    const texttest::Walk walk = DecodeAll<CBinHexFormat>(texttest::EnglishIntro() + BinHexChars(coded));
    ASSERT_EQ(walk.files.size(), 1u);
    EXPECT_TRUE(walk.files[0].bytes == c.expanded);
    EXPECT_EQ(walk.files[0].end, textfmt::kDataComplete);
  }
}

TEST(BinHexDecoderTest, DamageAndCutsAreReported) {
  BinHexParts badData = Parts("bad", "data");
  badData.badDataCrc = true;
  BinHexParts badHeader = Parts("second", "2");
  badHeader.badHeaderCrc = true;
  const std::string whole = BinHexText(Parts("cut", std::string(300, 'c')));
  const std::string noClose = whole.substr(0, whole.rfind(':')) + "\r\n";
  // The data fork and its CRC are all there; only the resource fork's CRC is cut.
  const std::string stream = texttest::BinHexStream(Parts("open", "ok", "rsrc"));
  const std::string openEnd = texttest::EnglishIntro() + BinHexChars(stream.substr(0, stream.size() - 2));

  const texttest::Walk data = DecodeAll<CBinHexFormat>(BinHexText(badData) + BinHexText(Parts("next", "n")));
  ASSERT_EQ(data.files.size(), 2u);  // the walk goes on
  EXPECT_EQ(data.files[0].end, textfmt::kDataCrcError);
  EXPECT_EQ(data.files[0].bytes, "data");
  EXPECT_EQ(data.files[1].end, textfmt::kDataComplete);

  const texttest::Walk header = DecodeAll<CBinHexFormat>(BinHexText(Parts("first", "1")) + BinHexText(badHeader) +
                                                         BinHexText(Parts("third", "3")));
  ASSERT_EQ(header.files.size(), 1u);  // the walk ends at the broken header
  EXPECT_EQ(header.last, textfmt::kHeaderCrcError);
  EXPECT_EQ(header.lastName, "second");

  const texttest::Walk cut = DecodeAll<CBinHexFormat>(whole.substr(0, whole.size() / 2));
  ASSERT_EQ(cut.files.size(), 1u);
  EXPECT_EQ(cut.files[0].end, textfmt::kDataTruncated);

  // Without the closing colon the data ends with the text.
  const texttest::Walk unclosed = DecodeAll<CBinHexFormat>(noClose);
  ASSERT_EQ(unclosed.files.size(), 1u);
  EXPECT_EQ(unclosed.files[0].end, textfmt::kDataComplete);
  const texttest::Walk open = DecodeAll<CBinHexFormat>(openEnd);
  ASSERT_EQ(open.files.size(), 1u);
  EXPECT_EQ(open.files[0].end, textfmt::kDataComplete);
  EXPECT_EQ(open.files[0].bytes, "ok");

  const texttest::Walk headerCut = DecodeAll<CBinHexFormat>(whole.substr(0, 60));
  EXPECT_TRUE(headerCut.files.empty());
  EXPECT_EQ(headerCut.last, textfmt::kHeaderTruncated);
  // A line with no data behind it announces nothing, as the classifier sees it too.
  EXPECT_EQ(DecodeAll<CBinHexFormat>(texttest::EnglishIntro()).last, textfmt::kNoMore);
}

}  // namespace
