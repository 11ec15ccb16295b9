// What an outside program writes, turned into the lines its console would show:
// figures drawn in place over themselves, characters cut between two reads of
// the pipe, and text in the old Japanese code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleLines.h"

namespace {

TEST(ConsoleLinesTest, LinesAsAConsoleShowsThem) {
  const struct {
    const char* label;
    std::string bytes;
    std::vector<std::string> finished;
    std::string current;
  } cases[] = {
      {"plain lines", "Scanning\nCreating archive: a.7z\n", {"Scanning", "Creating archive: a.7z"}, ""},
      {"a line still being written", "done\nAdding a.txt", {"done"}, "Adding a.txt"},
      {"Windows line ends", "one\r\ntwo\r\n", {"one", "two"}, ""},
      // 7-Zip steps back over its percentage and blanks it before the next line.
      {"a percentage drawn in place", "  0%\b\b\b\b    \b\b\b\b+ a.txt\n  5% 1\b\b\b\b\b\b", {"+ a.txt"}, "  5% 1"},
      {"rar's counter", "Adding    a.txt     5%\b\b\b\b 50%\b\b\b\b  OK \n", {"Adding    a.txt     OK"}, ""},
      {"a carriage return starts the line again", "10%\r20%\r30", {}, "30%"},
      {"a backspace at the line's start", "\b\bab", {}, "ab"},
      {"tabs", "a\tb\n", {"a       b"}, ""},
      {"control characters and escape sequences", "\x1b[1;32mOK\x1b[0m\x07\n", {"OK"}, ""},
      {"a backspace steps over a whole character", "日本\bX\n", {"日X"}, ""},
      {"the old Japanese code", "\x93\xfa\x96\x7b\x8c\xea.txt\n", {"日本語.txt"}, ""},
      {"bytes of no code", "a\xff\xfe" "b\n", {"a??b"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CConsoleLines console;
    console.Feed(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(console.HasNews());
    EXPECT_EQ(console.TakeFinished(), c.finished);
    EXPECT_EQ(console.Current(), c.current);
    EXPECT_FALSE(console.HasNews());
  }
}

TEST(ConsoleLinesTest, CharactersCutBetweenReadsAreWholeAgain) {
  const std::string text = "ﾃﾞｰﾀ\\画像.bmp\n";
  for (size_t nCut = 1; nCut < text.size(); ++nCut) {
    SCOPED_TRACE(nCut);
    CConsoleLines console;
    console.Feed(text.data(), nCut);
    console.Feed(text.data() + nCut, text.size() - nCut);
    EXPECT_EQ(console.TakeFinished(), std::vector<std::string>{"ﾃﾞｰﾀ\\画像.bmp"});
  }
}

TEST(ConsoleLinesTest, ALineWithoutEndIsCut) {
  CConsoleLines console;
  const std::string endless(100000, 'x');
  console.Feed(endless.data(), endless.size());
  EXPECT_LT(console.Current().size(), 10000u);
  console.Feed("\n", 1);
  EXPECT_EQ(console.TakeFinished().size(), 1u);
}

}  // namespace
