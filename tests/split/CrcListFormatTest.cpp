// The CRC list and result texts, and reading a list back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrcListFormat.h"

namespace {

using crclist::ListRow;
using crclist::ResultRow;

// Columns take the widest of header and entries: name 5 from "abcde", CRC 4, bytes 5 from "1,234";
// with two-space gaps the dash line is 5 + 2 + 4 + 2 + 5 = 18.
TEST(CrcListFormatTest, OneFileListHasTheNarrowestColumns) {
  const std::string text = crclist::FormatCrcList({{"abcde", "6F91", "1,234"}}, 4, crclist::TotalLine(1, "1,234"));
  EXPECT_EQ(text,
            "Name   CRC   Bytes\r\n"
            "-----  ----  -----\r\n"
            "abcde  6F91  1,234\r\n"
            "------------------\r\n"
            "Total  1 Files  1,234 Bytes\r\n");
}

// Name width 13 and bytes width 10 give a dash line of 13 + 2 + 8 + 2 + 10 = 35; sizes are
// right-aligned while the Bytes header is left-aligned and padded.
TEST(CrcListFormatTest, LongestNameAndSizeWidenEveryLine) {
  const std::string text = crclist::FormatCrcList(
      {{"a", "CBF43926", "0"}, {"long name.txt", "00000000", "12,345,678"}}, 8, crclist::TotalLine(2, "12,345,678"));
  EXPECT_EQ(text,
            "Name           CRC       Bytes     \r\n"
            "-------------  --------  ----------\r\n"
            "a              CBF43926           0\r\n"
            "long name.txt  00000000  12,345,678\r\n"
            "-----------------------------------\r\n"
            "Total  2 Files  12,345,678 Bytes\r\n");
}

// Two bytes per character above ASCII, as code page 932 counts the names.
size_t DoubleByteLength(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n += c < 0x80 ? 1 : 2;
    i += len;
  }
  return n;
}

// With the measure passed in, "日本" counts 4 like "Name", so "ab" is padded to 4 and the bytes
// column keeps the width 5 of "Bytes".
TEST(CrcListFormatTest, ColumnsAreMeasuredInTheFilesBytes) {
  const std::string text =
      crclist::FormatCrcList({{"日本", "6F91", "1"}, {"ab", "0000", "2"}}, 4, crclist::TotalLine(2, "3"), DoubleByteLength);
  EXPECT_NE(text.find("\r\n日本  6F91      1\r\nab    0000      2\r\n"), std::string::npos) << text;
}

TEST(CrcListFormatTest, ResultListHeaderFollowsTheFirstRowsChecksum) {
  const std::vector<ResultRow> rows = {
      {"◎", "a.txt", "CBF43926", "CBF43926", "(正しいファイル)"},
      {"×", "gone.txt", "6F91", "----", "(ファイルがない)"},
      {"", "◎:1個  ▲:0個  ×:1個", "", "", ""},
      {"", "→存在しないファイルがあります", "", "", ""},
  };
  // The header's checksum columns follow the first row's listed value; the 4-digit row below keeps
  // its own narrow spacing.
  const std::string text = crclist::FormatCrcResult(rows, crclist::IsCrc32Text(rows[0].strListed));
  EXPECT_EQ(text,
            "   ファイル名    <元>     <対象>   <評価>          \r\n"
            "◎ a.txt       CBF43926  CBF43926  (正しいファイル)\r\n"
            "× gone.txt    6F91  ----  (ファイルがない)\r\n"
            "  ◎:1個  ▲:0個  ×:1個\r\n"
            "→存在しないファイルがあります\r\n");

  const std::string crc16 = crclist::FormatCrcResult({{"▲", "a-much-longer-name.bin", "6F91", "0000", "(不正なファイル)"}}, false);
  EXPECT_EQ(crc16,
            std::string("   ファイル名") + std::string(12 + 2, ' ') + "<元> <対象> <評価>          \r\n"
            "▲ a-much-longer-name.bin  6F91  0000  (不正なファイル)\r\n");
}

// Names keep their inner double blanks, and the total's comma-grouped bytes read back as 1234567.
TEST(CrcListFormatTest, ListReadsBackWhatWasWritten) {
  const std::vector<ListRow> rows = {{"with blanks  in it.txt", "CBF43926", "1,234,567"}, {"b", "0000ABCD", "0"}};
  const std::string text = crclist::FormatCrcList(rows, 8, crclist::TotalLine(2, "1,234,567"));
  const crclist::ListContents list = crclist::ReadCrcList(text.data(), text.size());
  EXPECT_EQ(list.nFileCount, 2u);
  EXPECT_EQ(list.nTotalBytes, 1234567u);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].strName, "with blanks  in it.txt");
  EXPECT_EQ(list.entries[0].nValue, 0xCBF43926u);
  EXPECT_TRUE(list.entries[0].bCrc32);
  EXPECT_EQ(list.entries[0].nSize, 1234567u);
  EXPECT_EQ(list.entries[1].strName, "b");
  EXPECT_EQ(list.entries[1].nValue, 0xABCDu);
  EXPECT_EQ(list.entries[1].nSize, 0u);
}

// Up to four digits read as CRC-16 and shift left: "12" gives 0x1200; five to eight read as CRC-32
// padded on the right, "ABCDE" giving 0xABCDE000; beyond eight only the first eight count; "G0Z1"
// gives 0x0001, so the non-hex characters count as 0.
TEST(CrcListFormatTest, ChecksumTokensAreReadByTheirLength) {
  const struct {
    const char* token;
    bool crc32;
    uint32_t value;
  } cases[] = {
      {"6f91", false, 0x6F91},     {"6F91", false, 0x6F91}, {"12", false, 0x1200},          {"ABCDE", true, 0xABCDE000},
      {"abcdef0", true, 0xABCDEF00}, {"cbf43926", true, 0xCBF43926}, {"CBF43926FF", true, 0xCBF43926},
      {"G0Z1", false, 0x0001},
  };
  for (const auto& c : cases) {
    const std::string line = std::string("name  ") + c.token + "  10\r\n";
    const crclist::ListContents list = crclist::ReadCrcList(line.data(), line.size());
    ASSERT_EQ(list.entries.size(), 1u) << c.token;
    EXPECT_EQ(list.entries[0].bCrc32, c.crc32) << c.token;
    EXPECT_EQ(list.entries[0].nValue, c.value) << c.token;
  }
}

// A final line without CR or LF is dropped, as the third case shows.
TEST(CrcListFormatTest, LinesEndWithCrLfLfOrCrAndTheLastNeedsAnEnd) {
  const struct {
    const char* why;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"LF only", "a  0001  1\nb  0002  2\n", {"a", "b"}},
      {"CR only", "a  0001  1\rb  0002  2\r", {"a", "b"}},
      {"last line without an end", "a  0001  1\r\nb  0002  2", {"a"}},
      {"header, dashes and total passed over", "Name  CRC   Bytes\r\n----\r\nx  0003  3\r\nTotal  1 Files  3 Bytes\r\n", {"x"}},
      {"fewer than three tokens", "0001  1\r\n  0001 1\r\nok  0001  1\r\n", {"ok"}},
  };
  for (const auto& c : cases) {
    const crclist::ListContents list = crclist::ReadCrcList(c.text.data(), c.text.size());
    std::vector<std::string> names;
    for (const auto& e : list.entries) names.push_back(e.strName);
    EXPECT_EQ(names, c.names) << c.why;
  }
}

// Each bad line is dropped on its own: a name one past kMaxName, a token one past kMaxToken, a
// 600-digit size and a 20-digit size above the 64-bit range; only "ok" survives.
TEST(CrcListFormatTest, ReaderStaysWithinItsBounds) {
  const std::string longName(crclist::kMaxName + 1, 'n');
  const std::string longToken(crclist::kMaxToken + 1, 'A');
  const std::string text = longName + "  0001  1\r\n" + "x  " + longToken + "  1\r\n" + "y  0001  " +
                           std::string(600, '1') + "\r\n" + "z  0001  99999999999999999999\r\n" + "ok  0001  1\r\n";
  const crclist::ListContents list = crclist::ReadCrcList(text.data(), text.size());
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].strName, "ok");

  // Text without a total line leaves the count and byte total at zero.
  const std::string noNumbers = "no numbers here\r\n";
  const crclist::ListContents empty = crclist::ReadCrcList(noNumbers.data(), noNumbers.size());
  EXPECT_EQ(empty.nTotalBytes, 0u);
  EXPECT_EQ(empty.nFileCount, 0u);
  EXPECT_TRUE(empty.entries.empty());
}

// Only relative names stay inside: any ".." step, a leading slash, a drive or stream colon, a
// doubled separator, a line break or an empty name is refused, while ".." inside a name part is
// allowed.
TEST(CrcListFormatTest, OnlyNamesInsideTheListsFolderAreTaken) {
  const struct {
    const char* name;
    bool inside;
  } cases[] = {
      {"a.txt", true},     {"sub\\a.txt", true}, {"sub/a.txt", true},  {"..a", true},        {"a..", true},
      {"..", false},       {"..\\a.txt", false}, {"../a.txt", false},  {"sub\\..\\..\\a", false}, {"\\a.txt", false},
      {"/etc/passwd", false}, {"C:\\a.txt", false}, {"a.txt:stream", false}, {"... \\a", false}, {"sub\\\\a", false},
      {"a\nb", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(crclist::IsNameInsideFolder(c.name), c.inside) << c.name;
}

}  // namespace
