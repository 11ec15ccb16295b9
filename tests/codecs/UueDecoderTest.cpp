// The UUE and XXE walks over texts held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextDecoderTesting.h"
#include "text/UueFormat.h"

using texttest::DecodeAll;
using texttest::UueText;
using textfmt::CUueFormat;
using textfmt::CXxeFormat;

namespace {

// What one file of a walk must come to.
struct Expected {
  std::string name;
  std::string bytes;
  textfmt::DataEnd end;
};

// The file count is ASSERTed so the per-index checks never read past the walk's files.
template <class TFormat>
void ExpectFiles(const std::string& text, const std::vector<Expected>& files) {
  const texttest::Walk walk = DecodeAll<TFormat>(text);
  ASSERT_EQ(walk.files.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(walk.files[i].name, files[i].name);
    EXPECT_EQ(walk.files[i].bytes, files[i].bytes);
    EXPECT_EQ(walk.files[i].end, files[i].end);
    // Only complete files have their listed size checked.
    if (files[i].end == textfmt::kDataComplete) { EXPECT_EQ(walk.files[i].listedSize, files[i].bytes.size()); }
  }
}

// Ten bytes leave a last group of one byte, so the encoder's zero padding must not reach the
// output.
const std::string kTen = "0123456789";
// 152 bytes take lines of 45, 45, 45 and 17, with 0x01, 0xFF and zero bytes; zeros encode as
// backquotes in UUE.
const std::string kLong = std::string(100, 'x') + "\x01\xff" + std::string(50, '\0');

// Each case walks its whole text with CUueFormat and compares every file found, in order.
TEST(UueDecoderTest, DecodesSectionsAsUuencodeWritesThem) {
  const struct {
    const char* label;
    std::string text;
    std::vector<Expected> files;
  } cases[] = {
      {"uuencode's own text", "begin 644 h.txt\n&:&5L;&\\*\n`\nend\n", {{"h.txt", "hello\n", textfmt::kDataComplete}}},
      // A line carries exactly its count: the group's padding is not written.
      {"ten bytes", UueText("ten", kTen), {{"ten", kTen, textfmt::kDataComplete}}},
      {"several lines, CR LF", UueText("long.bin", kLong, false, "\r\n"), {{"long.bin", kLong, textfmt::kDataComplete}}},
      {"CR line ends", UueText("cr.bin", kLong, false, "\r"), {{"cr.bin", kLong, textfmt::kDataComplete}}},
      // Mail strips trailing blanks: what is missing at a line's end is 0.
      {"stripped blanks", "begin 644 z\n#\n`\nend\n", {{"z", std::string(3, '\0'), textfmt::kDataComplete}}},
      {"backquote is 0", "begin 644 z\n#````\n \nend\n", {{"z", std::string(3, '\0'), textfmt::kDataComplete}}},
      {"prose with the word before the header",
       "The beginning of it\nbegin here\n" + UueText("a", "abc"), {{"a", "abc", textfmt::kDataComplete}}},
      {"mode of two or four digits, blanks in the name",
       "begin 44 two digits.txt\n" + texttest::UueLines("2") + "end\nbegin 0755 four\n" + texttest::UueLines("4") + "end\n",
       {{"two digits.txt", "2", textfmt::kDataComplete}, {"four", "4", textfmt::kDataComplete}}},
      {"empty lines inside the data", "begin 644 e\n#86)C\n\n#86)C\n`\nend\n", {{"e", "abcabc", textfmt::kDataComplete}}},
      {"end line without the line of count 0", "begin 644 e\n#86)C\nend\n", {{"e", "abc", textfmt::kDataComplete}}},
      {"no end", "begin 644 cut\n#86)C\n", {{"cut", "abc", textfmt::kDataTruncated}}},
      {"two sections", UueText("one", "1") + "some text\n" + UueText("two", "22"),
       {{"one", "1", textfmt::kDataComplete}, {"two", "22", textfmt::kDataComplete}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectFiles<CUueFormat>(c.text, c.files);
  }
}

// Long texts in both alphabets and every line end: the whole lines that are decoded
// two characters a look-up give the bytes, and the searches the walk keeps between
// files still find each file once.
TEST(UueDecoderTest, LongDataDecodesInEitherAlphabetWithAnyLineEnd) {
  // 100000 bytes make 2222 full lines of 45 and a last line of 10.
  std::string data(100000, '\0');
  uint32_t seed = 777;
  // A linear congruential step fills the data, and its top byte is kept for each character.
  for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  for (const bool xxe : {false, true})
    for (const char* eol : {"\n", "\r\n", "\r"}) {
      // The label tells the three line ends apart: '\n' first means LF, otherwise a second
      // character means CR LF, and none means CR alone.
      SCOPED_TRACE(std::string(xxe ? "xxe" : "uue") + (eol[0] == '\n' ? " LF" : eol[1] ? " CR LF" : " CR"));
      // The second file, 1000 bytes from offset 7, gives 22 full lines and one of 10 bytes, so the
      // walk must stop after the first file's end and find a second header.
      const std::string text = UueText("a.bin", data, xxe, eol) + UueText("b.bin", data.substr(7, 1000), xxe, eol);
      const std::vector<Expected> files = {{"a.bin", data, textfmt::kDataComplete},
                                           {"b.bin", data.substr(7, 1000), textfmt::kDataComplete}};
      // The XXE texts need CXxeFormat, whose alphabet matches UueLines with xxe set.
      if (xxe) ExpectFiles<CXxeFormat>(text, files);
      else ExpectFiles<CUueFormat>(text, files);
    }
}

TEST(UueDecoderTest, XxeTwinUsesItsAlphabetAndItsEndLine) {
  // Three bytes whose characters read "end+": such a line is data, not the end.
  std::string endInside = std::string("\xAB\x3A\x40", 3) + std::string(42, 'q');
  const struct {
    const char* label;
    std::string text;
    std::vector<Expected> files;
  } cases[] = {
      {"xxencode's own text", "begin 644 h.txt\n4O4JgP4w8\n+\nend\n", {{"h.txt", "hello\n", textfmt::kDataComplete}}},
      {"several lines", UueText("long.bin", kLong, true), {{"long.bin", kLong, textfmt::kDataComplete}}},
      {"end inside a data line", UueText("e", endInside, true), {{"e", endInside, textfmt::kDataComplete}}},
      {"uuencoded text is not xxencoded", UueText("u", kTen, false), {{"u", "", textfmt::kDataComplete}}},
      {"no end", "begin 644 cut\nl" + texttest::UueLines(kLong, true).substr(1, 40), {{"cut", "", textfmt::kDataTruncated}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const texttest::Walk walk = DecodeAll<CXxeFormat>(c.text);
    ASSERT_EQ(walk.files.size(), c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(walk.files[i].name, c.files[i].name);
      // Bytes are compared only for complete files, so what a truncated walk produced is left
      // unchecked.
      if (c.files[i].end == textfmt::kDataComplete) { EXPECT_EQ(walk.files[i].bytes, c.files[i].bytes); }
      EXPECT_EQ(walk.files[i].end, c.files[i].end);
    }
  }
  // The listed size is checked for the 45-byte file whose data line spells "end+".
  EXPECT_TRUE(DecodeAll<CXxeFormat>(UueText("e", endInside, true)).files[0].listedSize == endInside.size());
}

// Value gives -1 for a character outside a format's alphabet.
TEST(UueDecoderTest, AlphabetsMapTheirCharacters) {
  CUueFormat uue;
  CXxeFormat xxe;
  const struct {
    unsigned char c;
    int uueValue;
    int xxeValue;
  } cases[] = {{' ', 0, -1}, {'`', 0, -1}, {'!', 1, -1}, {'_', 63, -1}, {'+', 11, 0},
               {'-', 13, 1},  {'0', 16, 2}, {'A', 33, 12}, {'a', -1, 38}, {'z', -1, 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(uue.Value(c.c), c.uueValue);
    EXPECT_EQ(xxe.Value(c.c), c.xxeValue);
  }
}

}  // namespace
