// Piece names, restore names, the join trailer and the batch file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Cp932Names.h"
#include "DivideFormat.h"
#include "win/text.h"

namespace {

// The cases show a width of at least three digits that grows with the largest index, count − 1.
// With 1000 pieces the last is .999. With 1001 pieces index 1000 exists, so every piece, even
// .0000, uses four digits.
TEST(DivideFormatTest, PieceIndexWidthFollowsTheTotalCount) {
  const struct {
    int64_t index, count;
    const char* ext;
  } cases[] = {
      {0, 1, ".000"},        {2, 3, ".002"},           {999, 1000, ".999"},   {0, 1001, ".0000"},
      {1000, 1001, ".1000"}, {9999, 10000, ".9999"},   {0, 10001, ".00000"},  {10000, 10001, ".10000"},
      {123456, 200000, ".123456"},  // more digits than the width are written in full
  };
  for (const auto& c : cases) EXPECT_EQ(divide::PieceExt(c.index, c.count), c.ext) << c.index << " of " << c.count;
}

TEST(DivideFormatTest, RestoreNameNeverEqualsTheSourceName) {
  const struct {
    const char* ext;
    int kind;
    const char* name;
  } cases[] = {
      {".txt", divide::kRestoreProgram, "setup.exe"},   {".exe", divide::kRestoreProgram, "setup_exe.exe"},
      {".EXE", divide::kRestoreProgram, "setup_exe.exe"}, {".bat", divide::kRestoreProgram, "setup.exe"},
      {".bat", divide::kRestoreBatch, "setup_bat.bat"}, {".BaT", divide::kRestoreBatch, "setup_bat.bat"},
      {".exe", divide::kRestoreBatch, "setup.bat"},     {"", divide::kRestoreBatch, "setup.bat"},
  };
  // A restore program is the base plus ".exe", and a batch is the base plus ".bat". The base gains
  // "_exe" or "_bat" only when the source extension matches that kind in any letter case, so
  // setup.EXE gives setup_exe.exe.
  for (const auto& c : cases) EXPECT_EQ(divide::RestoreFileName("setup", c.ext, c.kind), c.name) << c.ext << c.kind;
}

// times[1] is left unset, and the expected bytes in the next test show it serialised as eight zero
// bytes.
divide::DivideTrailer SampleTrailer() {
  divide::DivideTrailer t;
  t.nCount = 2;
  t.nSize = 0x1234;
  t.strSourceName = "a b.txt";
  t.strPieceBase = "a b";
  t.pieceCrcs = {0x6F91, 0x0102};
  t.nWholeCrc = 0xBEEF;
  t.times[0] = 0x0102030405060708ull;
  t.times[2] = 0x1112131415161718ull;
  return t;
}

TEST(DivideFormatTest, TrailerBytesAreLittleEndianAndUnpadded) {
  const std::string bytes = divide::TrailerBytes(SampleTrailer());
  // The layout has a 4-byte count and an 8-byte size, then both names each ending in NUL (8 + 4 =
  // 12 bytes). Next come a 2-byte CRC per piece, the 2-byte whole CRC and three 8-byte times, all
  // low byte first.
  const std::string expected = std::string("\x02\x00\x00\x00", 4) + std::string("\x34\x12\0\0\0\0\0\0", 8) +
                               std::string("a b.txt\0a b\0", 12) + "\x91\x6F\x02\x01" + "\xEF\xBE" +
                               "\x08\x07\x06\x05\x04\x03\x02\x01" + std::string(8, '\0') +
                               "\x18\x17\x16\x15\x14\x13\x12\x11";
  EXPECT_EQ(bytes, expected);

  divide::DivideTrailer read;
  ASSERT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &read));
  EXPECT_EQ(read.nCount, 2);
  EXPECT_EQ(read.nSize, 0x1234u);
  EXPECT_EQ(read.strSourceName, "a b.txt");
  EXPECT_EQ(read.strPieceBase, "a b");
  EXPECT_EQ(read.pieceCrcs, (std::vector<uint16_t>{0x6F91, 0x0102}));
  EXPECT_EQ(read.nWholeCrc, 0xBEEF);
  EXPECT_EQ(read.times[0], 0x0102030405060708ull);
  EXPECT_EQ(read.times[2], 0x1112131415161718ull);
}

TEST(DivideFormatTest, EmptySourceHasOnlyTheWholeCrcAndTimes) {
  divide::DivideTrailer t;
  t.strSourceName = "empty";
  t.strPieceBase = "empty";
  t.nWholeCrc = 0xFFFF;
  const std::string bytes = divide::TrailerBytes(t);
  // 12 bytes of count and size, "empty" plus NUL twice (6 + 6), no piece CRCs, 2 bytes of whole
  // CRC and 24 bytes of times make 50 bytes.
  EXPECT_EQ(bytes.size(), 12u + 6 + 6 + 2 + 24);
  divide::DivideTrailer read;
  ASSERT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &read));
  EXPECT_EQ(read.nCount, 0);
  EXPECT_TRUE(read.pieceCrcs.empty());
  EXPECT_EQ(read.nWholeCrc, 0xFFFF);
}

TEST(DivideFormatTest, TrailerReaderRefusesEveryCutAndEveryBadField) {
  const std::string good = divide::TrailerBytes(SampleTrailer());
  divide::DivideTrailer read;
  // Every prefix, including zero bytes, must be refused, so a trailer that stops inside any field
  // can't be accepted.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(good.data()), n, &read))
        << "cut after " << n << " bytes";

  // The count's 4 bytes and the size's 8 bytes are overwritten low byte first. The names and CRCs
  // of the good trailer stay behind them.
  auto withCount = [&](uint32_t count, uint64_t size) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(count >> (8 * i));
    for (int i = 0; i < 8; ++i) s[4 + i] = static_cast<char>(size >> (8 * i));
    return s;
  };
  auto withNames = [&](const std::string& names) {
    // The first 12 bytes are kept, the 12 name bytes ("a b.txt" NUL "a b" NUL) are replaced, and
    // the rest follows unchanged.
    return good.substr(0, 12) + names + good.substr(12 + std::strlen("a b.txt") + 1 + std::strlen("a b") + 1);
  };
  const struct {
    const char* why;
    std::string bytes;
  } bad[] = {
      {"negative count", withCount(0xFFFFFFFFu, 0x1234)},
      {"a count far beyond the bytes there", withCount(0x7FFFFFFFu, 0xFFFFFFFFFFull)},
      {"more pieces than bytes", withCount(3, 2)},
      {"pieces of an empty file", withCount(2, 0)},
      {"no pieces of a file with bytes", withCount(0, 5)},
      {"a source name with a folder", withNames(std::string("..\\x\0a b\0", 9))},
      {"a piece base with a folder", withNames(std::string("a b.txt\0sub/a\0", 14))},
      {"a piece base of ..", withNames(std::string("a b.txt\0..\0", 11))},
      {"an empty source name", withNames(std::string("\0a b\0", 5))},
  };
  // Between them the cases require the count to fit the size: none for zero bytes, at least one
  // otherwise, and never more than the bytes. Names with a folder part, a base of "..", or an
  // empty source name must also be refused.
  for (const auto& c : bad)
    EXPECT_FALSE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &read))
        << c.why;
}

// The split writes names in code page 932 where they have a form there; a
// second byte 0x5C is part of its character and no folder separator.
TEST(DivideFormatTest, TrailerNamesInCodePage932AreReadWhateverTheirSecondBytes) {
  for (const std::string& name : cp932names::FileNames()) {
    std::string sjis;
    ASSERT_TRUE(bfwin::Utf8ToCp932(name, &sjis)) << name;
    divide::DivideTrailer t = SampleTrailer();
    t.strSourceName = sjis;
    // The base is cut at the last '.'. When there is none, rfind gives npos and substr keeps the
    // whole name, as for データ表.
    t.strPieceBase = sjis.substr(0, sjis.rfind('.'));
    const std::string bytes = divide::TrailerBytes(t);
    divide::DivideTrailer read;
    ASSERT_TRUE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &read))
        << name;
    EXPECT_EQ(read.strSourceName, sjis) << name;
    EXPECT_EQ(read.strPieceBase, t.strPieceBase) << name;
    std::string utf8;
    // The name must come back as the same UTF-8 it started from.
    ASSERT_TRUE(divide::TrailerNameToUtf8(read.strSourceName, &utf8)) << name;
    EXPECT_EQ(utf8, name);
  }
}

TEST(DivideFormatTest, TrailerNamesWithAFolderAreRefusedInEitherCodePage) {
  const struct {
    const char* why;
    std::string name;
  } cases[] = {
      {"code page 932, a separator after a whole character", "\x95\x5C\x5Cx"},  // 表\x
      {"code page 932, a separator before one", "x\\\x8F\x5C"},                // x\十
      {"UTF-8, a separator after a character", "\xE5\x8D\x81\\x"},           // 十\x
      {"code page 932, a slash", "\x95\x5C/x"},
      {"bytes of neither code page", "\x81\x20x"},
  };
  // Only strSourceName changes. Each name must be refused, either as a folder path in the code
  // page it parses in or because it parses in neither.
  for (const auto& c : cases) {
    divide::DivideTrailer t = SampleTrailer();
    t.strSourceName = c.name;
    const std::string bytes = divide::TrailerBytes(t);
    divide::DivideTrailer read;
    EXPECT_FALSE(divide::ReadDivideTrailer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &read))
        << c.why;
  }
}

// ---------------------------------------------------------------------------
// The batch file, read the way cmd.exe reads a line: first %-expansion, then
// quotes, carets and the characters that start another command.

struct CmdLine {
  bool lonePercent = false;     // a '%' that would expand a variable or argument
  bool commandBreak = false;    // an & | < > outside quotes and not escaped
  std::string text;             // what the command receives
  std::vector<std::string> quoted;  // the quoted arguments, without their quotes
};

// Two passes, as cmd.exe reads a line. First "%%" becomes "%" and any other '%' is dropped and
// flagged. Then quotes toggle, a caret outside quotes takes the next character literally, and & |
// < > outside quotes flag a break. For example, a^&b gives text "a&b" with no break.
CmdLine ReadAsCmd(const std::string& line) {
  CmdLine r;
  std::string expanded;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      expanded += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '%') {
      expanded += '%';
      ++i;
    } else {
      r.lonePercent = true;
    }
  }
  bool inQuotes = false;
  for (size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    if (c == '"') {
      inQuotes = !inQuotes;
      // A quoted argument starts at each opening quote, and the closing quote only ends it. So ""
      // yields one empty argument, and "x&y" yields "x&y" with no break.
      if (inQuotes) r.quoted.emplace_back();
      continue;
    }
    if (inQuotes) {
      r.quoted.back() += c;
      r.text += c;
    } else if (c == '^' && i + 1 < expanded.size()) {
      r.text += expanded[++i];
    } else {
      if (std::strchr("&|<>", c)) r.commandBreak = true;
      r.text += c;
    }
  }
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // Only CR LF ends a line, so a bare LF stays inside its line. Text after the last CR LF is not
  // returned and fails the check below.
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
  return lines;
}

TEST(DivideFormatTest, BatchFileCopiesEveryPieceOntoTheQuotedSourceName) {
  std::string text;
  // The batch has echo off, the title command, then an echo of the source name with the suffix.
  // The first copy puts piece 0 onto the source name, and each later copy appends the next piece
  // to it with '+'.
  ASSERT_TRUE(divide::BuildBatchText("my file.txt", {"my file.000", "my file.001", "my file.002"}, "echo T", " J", &text));
  EXPECT_EQ(text,
            "@echo off\r\n"
            "echo T\r\n"
            "echo my file.txt J\r\n"
            "copy /b \"my file.000\" \"my file.txt\"\r\n"
            "copy /b \"my file.txt\"+\"my file.001\" \"my file.txt\"\r\n"
            "copy /b \"my file.txt\"+\"my file.002\" \"my file.txt\"\r\n");

  ASSERT_TRUE(divide::BuildBatchText("empty.txt", {}, "echo T", " J", &text));
  // With no pieces there are no copy lines.
  EXPECT_EQ(Lines(text).size(), 3u) << "an empty source has only the three head lines";
}

TEST(DivideFormatTest, BatchFileRunsNoCommandWhateverTheNames) {
  const char* hostile[] = {
      "a&calc.exe",  "b|del x",   "c>out",     "d<in",   "e^f",      "f%PATH%g", "g%%h",       "%1",
      "h!PATH!i",    "(x) & (y)", "&& exit",   "^&",     "50% off",  "a^",       "x%~dp0y",    "日本語&.txt",
  };
  // Between them the names carry & | < > ^ % ! and parentheses, bare or combined.
  for (const char* name : hostile) {
    const std::string source = name;
    const std::vector<std::string> pieces = {source + ".000", source + ".001"};
    std::string text;
    ASSERT_TRUE(divide::BuildBatchText(source + ".txt", pieces, "echo T", " J", &text)) << name;
    const std::vector<std::string> lines = Lines(text);
    const bool exclamation = source.find('!') != std::string::npos;
    ASSERT_EQ(lines.size(), exclamation ? 6u : 5u) << name;
    EXPECT_EQ(lines[1] == "setlocal DisableDelayedExpansion", exclamation) << name;
    // A '!' in a name puts setlocal DisableDelayedExpansion second, shifting every later line down
    // by one. first then indexes the title line, first + 1 the echo, and first + 2 and first + 3
    // the two copies.
    const size_t first = exclamation ? 2 : 1;
    for (size_t i = first; i < lines.size(); ++i) {
      const CmdLine cmd = ReadAsCmd(lines[i]);
      EXPECT_FALSE(cmd.lonePercent) << name << ": " << lines[i];
      EXPECT_FALSE(cmd.commandBreak) << name << ": " << lines[i];
    }
    // After cmd.exe's reading, the echo must print the raw name, so any carets or doubled '%' the
    // builder adds must undo exactly.
    EXPECT_EQ(ReadAsCmd(lines[first + 1]).text, "echo " + source + ".txt J") << name;
    // The quoted arguments must be the raw names, in copy order: source and piece first,
    // destination last.
    EXPECT_EQ(ReadAsCmd(lines[first + 2]).quoted, (std::vector<std::string>{pieces[0], source + ".txt"})) << name;
    EXPECT_EQ(ReadAsCmd(lines[first + 3]).quoted, (std::vector<std::string>{source + ".txt", pieces[1], source + ".txt"}))
        << name;
  }
}

TEST(DivideFormatTest, BatchFileRefusesNamesThatCannotStandInIt) {
  const char* refused[] = {"a\"b.txt", "line\r\ndel *.*", "new\nline", "tab\tname", ""};
  // A quote, CR, LF, tab or empty name is refused whether it is the source or a piece. On refusal
  // the output string must stay as it was.
  for (const char* name : refused) {
    std::string text = "unchanged";
    EXPECT_FALSE(divide::BuildBatchText(name, {"ok.000"}, "echo T", " J", &text)) << name;
    EXPECT_FALSE(divide::BuildBatchText("ok.txt", {name}, "echo T", " J", &text)) << name;
    EXPECT_EQ(text, "unchanged");
  }
}

}  // namespace
