// Names, extensions, path parts, number texts and wildcard patterns.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Cp932Names.h"
#include "PathNames.h"
#include "SizeText.h"
#include "Wildcards.h"

namespace {

// One input, and the text a name function should return for it.
struct TextCase {
  const char* input;
  const char* expected;
};

// Holds nothing; it only groups these tests under one name.
class FileUtilNamesTest : public ::testing::Test {
protected:
};

// ".tar.gz" and ".tar.bz2" go together, in any case, when a name stands before them. Otherwise
// only the text from the last dot goes, so a ".txt" after them is removed alone.
TEST_F(FileUtilNamesTest, RemoveExtensionKeepsCompoundTarEndingsTogether) {
  const TextCase cases[] = {
      {"a.tar.gz", "a"},
      {"a.TAR.BZ2", "a"},
      {"b.gz", "b"},
      {".tar.gz", ".tar"},  // seven bytes: no name before the ending, so only ".gz" is the extension
      {".tar.bz2", ".tar"},
      {"x.tar.gz.txt", "x.tar.gz"},
      {"a.b.c", "a.b"},
      {"noext", "noext"},
      {"C:\\dir.v2\\file", "C:\\dir"},  // the last dot lies in a folder name
      {"写真.tar.gz", "写真"},
      {"ﾃﾞｰﾀ.zip", "ﾃﾞｰﾀ"},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(RemoveExtension(c.input), c.expected) << c.input;
}

// A compound ending comes back in its own case. ".tar.bz" is not one of the compound endings, so
// only ".bz" is the extension. A name that is only ".tar.gz" gives ".gz".
TEST_F(FileUtilNamesTest, GetExtensionKeepsCompoundTarEndingsTogether) {
  const TextCase cases[] = {
      {"x.Tar.Gz", ".Tar.Gz"}, {"a.tar.bz2", ".tar.bz2"}, {"a.tar.bz", ".bz"}, {".tar.gz", ".gz"},
      {"a.gz", ".gz"},         {"noext", ""},             {"", ""},           {"書類.TXT", ".TXT"},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(GetExtension(c.input), c.expected) << c.input;
}

// The result is 0 when the name has a base and -1 for an empty or dot-only name, which is left
// unchanged. An extension equal to the wanted one in any case is kept, and ".tgz" is replaced by
// ".tar.gz".
TEST_F(FileUtilNamesTest, SetExtensionReplacesOrKeepsTheLastExtension) {
  const struct {
    const char* name;
    const char* ext;
    const char* expected;
    int result;
  } cases[] = {
      {"a", ".zip", "a.zip", 0},
      {"a.txt", ".zip", "a.zip", 0},
      {"a.ZIP", ".zip", "a.ZIP", 0},  // same extension in another case is left alone
      {"a.tar", ".tar.gz", "a.tar.gz", 0},
      {"a.tgz", ".tar.gz", "a.tar.gz", 0},
      {"a.TAR.GZ", ".tar.gz", "a.TAR.GZ", 0},
      {"a.tar", ".tar.bz2", "a.tar.bz2", 0},
      {"a.tar.gz", ".tar.bz2", "a.tar.tar.bz2", 0},  // only the text from the last dot is replaced
      {"a", ".tar.gz", "a.tar.gz", 0},
      {"書類.txt", ".lzh", "書類.lzh", 0},
      {".hidden", ".zip", ".hidden", -1},
      {"", ".zip", "", -1},
  };
  for (const auto& c : cases) {
    CString name(c.name);
    EXPECT_EQ(SetExtension(name, c.ext), c.result) << c.name << " " << c.ext;
    EXPECT_STREQ(name, c.expected) << c.name << " " << c.ext;
  }
}

// A byte-by-byte look at the end would take the trailing byte of "表" for a backslash and add none.
// Only a whole last character that is '\' counts, and empty text stays empty.
TEST_F(FileUtilNamesTest, AppendBackslashLooksAtTheLastWholeCharacter) {
  const TextCase cases[] = {
      {"", ""},
      {"C:\\", "C:\\"},
      {"C:\\dir", "C:\\dir\\"},
      {"C:\\表", "C:\\表\\"},  // its code page 932 form ends in the byte of '\'
      {"C:\\ｿ", "C:\\ｿ\\"},
      {"C:\\データ\\", "C:\\データ\\"},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(AppendBackslash(c.input), c.expected) << c.input;
}

// GetFileName takes paths with either separator. GetEntryName takes archive entry names, where a
// trailing '/' leaves an empty name.
TEST_F(FileUtilNamesTest, FileAndEntryNamesAreTheTextAfterTheLastSeparator) {
  const TextCase fileNames[] = {
      {"dir/sub/file.txt", "file.txt"}, {"C:\\a\\b.txt", "b.txt"}, {"plain", "plain"},
      {"C:\\a\\x/y", "y"},  // '/' decides when the text has one
      {"C:\\表\\ソ.txt", "ソ.txt"},    {"", ""},
  };
  for (const TextCase& c : fileNames) EXPECT_STREQ(GetFileName(c.input), c.expected) << c.input;

  const TextCase entryNames[] = {
      {"dir/sub/", ""}, {"dir/sub/file.txt", "file.txt"}, {"C:\\x\\y", "y"}, {"top", "top"}, {"", ""},
      {"フォルダ/名前", "名前"},
  };
  for (const TextCase& c : entryNames) EXPECT_STREQ(GetEntryName(c.input), c.expected) << c.input;
}

// Every name whose code page 932 form holds a second byte that reads as '\\'
// alone, in every folder of such a name: no part of a path ends inside one.
TEST_F(FileUtilNamesTest, PathPartsOfNamesWhoseSecondBytesLookLikeBackslashes) {
  // The expected extension is the text from the last '.' in the name, or empty without one.
  // SplitPath in mode 1 on the file path, and in mode 2 on the same path with a backslash added,
  // must both give the same folder and name.
  for (const std::string& folder : cp932names::FolderNames()) {
    const std::string parent = "C:\\" + folder + "\\";
    EXPECT_STREQ(AppendBackslash(("C:\\" + folder).c_str()), parent.c_str());
    for (const std::string& name : cp932names::FileNames()) {
      const std::string path = parent + name;
      const size_t dot = name.rfind('.');
      const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
      EXPECT_STREQ(GetFileName(path.c_str()), name.c_str()) << path;
      EXPECT_STREQ(GetEntryName((folder + "/" + name).c_str()), name.c_str()) << path;
      EXPECT_STREQ(GetExtension(path.c_str()), ext.c_str()) << path;
      EXPECT_STREQ(RemoveExtension(path.c_str()), path.substr(0, path.size() - ext.size()).c_str()) << path;
      CString strFolder, strName;
      EXPECT_EQ(SplitPath(path.c_str(), strFolder, strName, 1), 0) << path;
      EXPECT_STREQ(strFolder, parent.c_str()) << path;
      EXPECT_STREQ(strName, name.c_str()) << path;
      EXPECT_EQ(SplitPath((path + "\\").c_str(), strFolder, strName, 2), 0) << path;
      EXPECT_STREQ(strFolder, parent.c_str()) << path;
      EXPECT_STREQ(strName, name.c_str()) << path;
      EXPECT_STREQ(AppendBackslash(path.c_str()), (path + "\\").c_str()) << path;
    }
  }
}

// Mode 1 splits after the last separator, keeping it on the folder, and returns -1 when the name
// is empty. Mode 2 first drops one trailing backslash, so a folder path splits into its parent and
// its last folder. "C:\\" in mode 2 leaves "C:" and -1. "C:file" splits after the colon.
TEST_F(FileUtilNamesTest, SplitPathGivesFolderAndNameAndModeTwoSplitsAFolderPath) {
  const struct {
    const char* path;
    short mode;
    const char* folder;
    const char* name;
    int result;
  } cases[] = {
      {"C:\\a\\b.txt", 1, "C:\\a\\", "b.txt", 0},
      {"C:\\a\\b\\", 1, "C:\\a\\b\\", "", -1},
      {"C:\\a\\b\\", 2, "C:\\a\\", "b", 0},
      {"C:\\a\\b", 2, "C:\\a\\", "b", 0},
      {"C:\\a\\b\\\\", 2, "C:\\a\\b\\", "", -1},  // only one backslash is removed
      {"C:\\", 2, "C:", "", -1},
      {"C:file", 1, "C:", "file", 0},
      {"file.txt", 1, "", "file.txt", 0},
      {"C:\\フォルダ\\表\\", 2, "C:\\フォルダ\\", "表", 0},
      {"C:\\a/b\\c/d.txt", 1, "C:\\a/b\\c/", "d.txt", 0},
      {"C:\\a/b\\", 2, "C:\\a/", "b", 0},
  };
  for (const auto& c : cases) {
    CString folder("old"), name("old");
    EXPECT_EQ(SplitPath(c.path, folder, name, c.mode), c.result) << c.path << " mode " << c.mode;
    EXPECT_STREQ(folder, c.folder) << c.path << " mode " << c.mode;
    EXPECT_STREQ(name, c.name) << c.path << " mode " << c.mode;
    // Either part may be the path taken apart.
    CString inFolder(c.path), inName(c.path), other;
    SplitPath(inFolder, inFolder, other, c.mode);
    EXPECT_STREQ(inFolder, c.folder) << c.path << " mode " << c.mode;
    SplitPath(inName, other, inName, c.mode);
    EXPECT_STREQ(inName, c.name) << c.path << " mode " << c.mode;
  }
}

// Both strips run until neither changes the text. "data-2024-" loses '-', then 4, 2, 0 and 2, then
// '-', leaving "data". "1234" loses every digit and ends empty.
TEST_F(FileUtilNamesTest, StripOperationsInTurnCleanAFolderNameWithoutSplittingCharacters) {
  const struct {
    const char* text;
    const char* set;
    const char* expected;
  } cases[] = {
      {"archive_001", "_-", "archive"},
      {"data-2024-", "_-", "data"},
      {"photo", "_-", "photo"},
      {"1234", "_-", ""},
      {"データー", "ー", "データ"},       // a multibyte character of the set goes whole
      {"ｼ", "ー", "ｼ"},                 // shares its last byte with "ー" but is another character
      {"名前＿１", "_-", "名前＿１"},   // full-width characters are neither digits nor '_'
  };
  for (const auto& c : cases) {
    CString text(c.text);
    const int setLength = static_cast<int>(std::string(c.set).size());
    while (StripTrailingDigit(text) || StripTrailingChar(text, c.set, setLength)) {
    }
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

// Only the first setLength bytes of the set count. With 1, only '_' is tried, and 0 or -1 matches
// nothing. Empty text gives false for both strips.
TEST_F(FileUtilNamesTest, StripTrailingCharUsesOnlyTheGivenLengthOfTheSet) {
  CString text("name-");
  EXPECT_FALSE(StripTrailingChar(text, "_-", 0));
  EXPECT_FALSE(StripTrailingChar(text, "_-", -1));
  EXPECT_FALSE(StripTrailingChar(text, "_-", 1));
  EXPECT_STREQ(text, "name-");
  EXPECT_TRUE(StripTrailingChar(text, "_-", 2));
  EXPECT_STREQ(text, "name");

  CString empty;
  EXPECT_FALSE(StripTrailingChar(empty, "_-", 2));
  EXPECT_FALSE(StripTrailingDigit(empty));
}

// Below 1024 the size shows whole bytes. Above that it is divided by 1024 until under 1024 and
// shown with two decimals: 1536/1024 = 1.50 KB. 1,048,575 stays in KB and rounds to 1024.00. From
// 2^50 up, no unit is left and the text is "不明".
TEST_F(FileUtilNamesTest, FormatSizeChoosesTheUnitByPowersOf1024) {
  const struct {
    LONGLONG bytes;
    const char* expected;
  } cases[] = {
      {0, "0 Byte"},
      {1023, "1023 Byte"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {(1LL << 20) - 1, "1024.00 KB"},
      {1LL << 20, "1.00 MB"},
      {5LL << 30, "5.00 GB"},
      {1LL << 40, "1.00 TB"},
      {(1LL << 50) - 1, "1024.00 TB"},
      {1LL << 50, "不明"},
      {LLONG_MAX, "不明"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatSize(c.bytes), c.expected) << c.bytes;
}

// LLONG_MIN's magnitude does not fit in a positive LONGLONG, yet all nineteen digits and the sign
// must come out.
TEST_F(FileUtilNamesTest, FormatThousandsGroupsDigitsByThree) {
  const struct {
    LONGLONG value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {LLONG_MAX, "9,223,372,036,854,775,807"},
      {-1234, "-1,234"},
      {LLONG_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_STREQ(FormatThousands(c.value), c.expected) << c.value;
}

// '?' takes exactly one byte and '*' any run, even an empty one. Case counts, so "*.ZIP" misses
// "a.zip", and "*.*" needs a dot. "*aab" against "aaaab" needs '*' to try more than the first
// place "aab" could start.
TEST_F(FileUtilNamesTest, MatchWildcardComparesByteByByte) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"??.*", "ab.zip", true},
      {"??.*", "abc.zip", false},
      {"*", "anything.at.all", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"*.zip", "a.zip", true},
      {"*.zip", "a.zip.txt", false},
      {"*.zip", "a.zip.zip", true},
      {"*.ZIP", "a.zip", false},
      {"*.*", "noext", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcd", false},
      {"*aab", "aaaab", true},
      {"a**b", "ab", true},
      {"*データ*", "新データ.txt", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name) != FALSE, c.match) << c.pattern << " " << c.name;
}

// Patterns are separated by '/', each ending in one, and match without regard to case, unlike
// MatchWildcard. Each SetPatternList call replaces the whole list, and an empty list matches
// nothing.
TEST_F(FileUtilNamesTest, PatternListMatchesWithoutRegardToCaseAndIsReplacedWhole) {
  CPatternList list;
  EXPECT_FALSE(list.MatchPatternList("arc.zip"));  // empty after construction

  list.SetPatternList("*.zip/*.lzh/");
  EXPECT_TRUE(list.MatchPatternList("ARC.ZIP"));
  EXPECT_TRUE(list.MatchPatternList("arc.zip"));
  EXPECT_TRUE(list.MatchPatternList("Old.Lzh"));
  EXPECT_FALSE(list.MatchPatternList("arc.zip.txt"));

  list.SetPatternList("*.txt/");
  EXPECT_FALSE(list.MatchPatternList("arc.zip"));
  EXPECT_TRUE(list.MatchPatternList("arc.zip.txt"));

  // Text after the last '/' is no pattern.
  list.SetPatternList("*.gif/*.jpg");
  EXPECT_TRUE(list.MatchPatternList("a.gif"));
  EXPECT_FALSE(list.MatchPatternList("a.jpg"));

  list.SetPatternList("");
  EXPECT_FALSE(list.MatchPatternList("a.gif"));
}

// "*" plus MAX_WORK_PATH bytes is one byte too long and is dropped, while the pattern after it is
// kept. A pattern of exactly MAX_WORK_PATH bytes is kept.
TEST_F(FileUtilNamesTest, PatternLongerThanTheLimitIsLeftOutOfTheList) {
  CPatternList list;
  const std::string longName(MAX_WORK_PATH, 'a');
  list.SetPatternList(("*" + longName + "/*.zip/").c_str());
  EXPECT_TRUE(list.MatchPatternList("x.zip"));
  EXPECT_FALSE(list.MatchPatternList(longName.c_str()));

  list.SetPatternList((longName + "/").c_str());  // exactly at the limit is kept
  EXPECT_TRUE(list.MatchPatternList(longName.c_str()));
}

}  // namespace
