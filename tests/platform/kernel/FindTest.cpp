/*
 * Checks a Windows-style directory search built on a POSIX file system. Wildcard matching is
 * tested alone first, then FindFirstFile, FindFirstFileEx, FindNextFile and FindClose run against
 * a temporary folder that SetUp fills. FindAll drives each listing: it keeps the entry
 * FindFirstFile fills in, calls FindNextFile until it fails, and checks that the failure is
 * ERROR_NO_MORE_FILES before it closes the handle. The remaining tests look at error codes, the
 * dot entries, relative patterns, handle lifetime, descriptor leaks, case-insensitive path lookup
 * and the root of a drive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "win/file.h"
#include "win/namecase.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;

// The table pins rules where Windows differs from shell globbing: "*.*" and "abc.*" also match
// names with no dot, a trailing dot matches only names with no extension, "?" spans one whole
// UTF-8 character rather than one byte, only ASCII letters fold case, and brackets are plain
// characters.
TEST(Wildcards, MatchAsWindowsDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "readme", true},       // "*.*" takes names without a dot
      {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},
      {"*", "anything.at.all", true},
      {"*.txt", "A.TXT", true},      // ASCII letters without regard to case
      {"*.TXT", "a.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "readme", false},
      {"read*", "README.md", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"a?c", "a日c", true},         // '?' is one character, not one byte
      {"??", "日本", true},
      {"?", "日本", false},
      {"日本*", "日本語.txt", true},
      {"ｶﾀｶﾅ?", "ｶﾀｶﾅｱ", true},
      {"*語*", "日本語.txt", true},
      {"*.", "readme", true},        // a trailing dot takes names without an extension
      {"*.", "read.me", false},
      {"abc.*", "abc", true},
      {"abc.*", "abc.def", true},
      {"abc.*", "abcd", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b", "ab", true},
      {"*a*b", "aba", false},
      {"*.tar.gz", "x.tar.gz", true},
      {"*.tar.gz", "x.gz", false},
      {"[a]", "a", false},           // no character classes
      {"Ä*", "ä.txt", false},        // only ASCII letters fold
      {"exact.txt", "exact.txt", true},
      {"exact.txt", "exact.txtx", false},
  };
  // Streaming the pattern and the name into the message shows which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(bfwin::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// Each test gets a fresh TempDir, so every listing starts from the same nine entries: the two dot
// entries, five files, the folder "sub" and "link".
class FindInFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Every file holds five bytes, which is why nFileSizeLow is 5 below. "with:colon" holds a
    // character that Windows names cannot hold, so searches list it under another spelling.
    for (const char* f : {"a.txt", "b.TXT", "noext", ".hidden", "with:colon"}) bftest::WriteFileBytes(m_dir.PosixPath(f), "12345");
    fs::create_directories(m_dir.PosixPath("sub"));
    // The link is made after its target exists, so it resolves to a folder, which the folder-only
    // search relies on.
    fs::create_directory_symlink(m_dir.PosixPath("sub"), m_dir.PosixPath("link"));
  }

  // Joins the Windows form of the temp folder, a backslash and the relative part, so W("sub\\*")
  // is the folder's Windows path followed by "\\sub\\*".
  std::string W(const std::string& rel) const { return bftest::WinPathOf(m_dir.Posix()) + "\\" + rel; }

  // Every entry a search returns, in order.
  std::vector<WIN32_FIND_DATA> FindAll(const std::string& spec) {
    std::vector<WIN32_FIND_DATA> out;
    WIN32_FIND_DATA fd;
    // An invalid handle yields an empty vector without checking the error; the failure tests call
    // FindFirstFile directly to see the code.
    HANDLE h = FindFirstFile(spec.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(fd);
    while (FindNextFile(h, &fd));
    // The loop ends on any FindNextFile failure, so this check makes a failure other than
    // end-of-list fail the test.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return out;
  }

  // Keeps only cFileName, in search order, so a whole listing can be compared with one EXPECT_EQ.
  static std::vector<std::string> Names(const std::vector<WIN32_FIND_DATA>& all) {
    std::vector<std::string> names;
    for (const WIN32_FIND_DATA& fd : all) names.push_back(fd.cFileName);
    return names;
  }

  bftest::TempDir m_dir;
};

// The dot entries come first and the rest sort by byte value: '.' is below the letters, so
// ".hidden" leads, and the colon name is listed in its Windows spelling.
TEST_F(FindInFolder, StarDotStarListsDotsFirstThenEveryName) {
  std::vector<WIN32_FIND_DATA> all = FindAll(W("*.*"));
  std::vector<std::string> expected = {".", "..", ".hidden", "a.txt", "b.TXT", "link", "noext", "sub",
                                       "with\xEF\x80\xBA" "colon"};
  EXPECT_EQ(Names(all), expected);
  ASSERT_EQ(all.size(), expected.size());
  // The dot entries are plain folders with no other attribute bits set.
  EXPECT_EQ(all[0].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(all[1].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // A name that starts with a dot is reported as hidden, as well as archive.
  EXPECT_EQ(all[2].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  // all[3] is "a.txt"; no short 8.3 name is produced.
  EXPECT_EQ(all[3].nFileSizeLow, 5u);
  EXPECT_EQ(all[3].cAlternateFileName[0], '\0');
  // A link to a folder looks like the folder, and says it is a link.
  EXPECT_EQ(all[5].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  // dwReserved0 carries the reparse tag only for a reparse point; the plain folder at all[7]
  // carries 0.
  EXPECT_EQ(all[5].dwReserved0, IO_REPARSE_TAG_SYMLINK);
  EXPECT_EQ(all[7].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(all[7].dwReserved0, 0u);
}

// Patterns match without regard to case, but the names come back as stored.
TEST_F(FindInFolder, PatternsSelectNamesWithoutRegardToCase) {
  EXPECT_EQ(Names(FindAll(W("*.txt"))), (std::vector<std::string>{"a.txt", "b.TXT"}));
  EXPECT_EQ(Names(FindAll(W("?.TxT"))), (std::vector<std::string>{"a.txt", "b.TXT"}));
  // "*." takes every name without a dot; "." and ".." match it too.
  EXPECT_EQ(Names(FindAll(W("*."))), (std::vector<std::string>{".", "..", "link", "noext", "sub",
                                                                "with\xEF\x80\xBA" "colon"}));
  EXPECT_EQ(Names(FindAll(W("with*"))), (std::vector<std::string>{"with\xEF\x80\xBA" "colon"}));
}

// With no wildcard the name must match byte for byte, so "A.TXT" finds nothing even though "a.txt"
// exists; FindPathIgnoringCase further down is the lookup that folds case.
TEST_F(FindInFolder, APatternWithoutWildcardsFindsThatOneName) {
  EXPECT_EQ(Names(FindAll(W("a.txt"))), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(Names(FindAll(W("sub"))), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(Names(FindAll(W("with\xEF\x80\xBA" "colon"))), (std::vector<std::string>{"with\xEF\x80\xBA" "colon"}));
  EXPECT_TRUE(FindAll(W("A.TXT")).empty());  // names are case-sensitive, as the file system is
}

// A missing folder, or a file used as a folder, gives ERROR_PATH_NOT_FOUND; an existing folder
// without a matching name gives ERROR_FILE_NOT_FOUND. This includes "sub\\", whose last part is
// empty. A drive letter with no mount also gives ERROR_PATH_NOT_FOUND.
TEST_F(FindInFolder, FailuresTellAMissingFolderFromNoMatch) {
  WIN32_FIND_DATA fd;
  struct Case {
    std::string spec;
    DWORD error;
  } cases[] = {
      {W("missing\\*.*"), ERROR_PATH_NOT_FOUND},
      {W("a.txt\\*.*"), ERROR_PATH_NOT_FOUND},
      {W("missing\\a.txt"), ERROR_PATH_NOT_FOUND},
      {W("*.doc"), ERROR_FILE_NOT_FOUND},
      {W("nothing"), ERROR_FILE_NOT_FOUND},
      {W("sub\\"), ERROR_FILE_NOT_FOUND},
      {"Q:\\*.*", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clearing the error first keeps a code left over from an earlier row from satisfying the
    // check.
    SetLastError(0);
    EXPECT_EQ(FindFirstFile(c.spec.c_str(), &fd), INVALID_HANDLE_VALUE) << c.spec;
    EXPECT_EQ(GetLastError(), c.error) << c.spec;
  }
}

// "sub" is empty, yet "*" still returns the dot entries; "*.txt" matches neither of them, so that
// result is empty.
TEST_F(FindInFolder, AnEmptyFolderStillHasItsDots) {
  EXPECT_EQ(Names(FindAll(W("sub\\*"))), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(Names(FindAll(W("sub\\*.txt"))), std::vector<std::string>{});
}

TEST_F(FindInFolder, ARelativePatternSearchesTheCurrentFolder) {
  fs::path old = fs::current_path();
  fs::current_path(m_dir.Posix());
  std::vector<std::string> names = Names(FindAll("*.txt"));
  // The old folder is restored before any check runs, so later tests don't run inside a temp
  // folder that is about to be removed.
  fs::current_path(old);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.TXT"}));
}

// After FindClose the handle is dead: FindNextFile fails with ERROR_INVALID_HANDLE, and a second
// FindClose returns FALSE instead of passing silently.
TEST_F(FindInFolder, TheFindHandleClosesOnceWithFindClose) {
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(W("*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindNextFile(h, &fd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(h));
}

TEST_F(FindInFolder, ASearchLimitedToFoldersLeavesTheFilesOut) {
  std::vector<std::string> names;
  WIN32_FIND_DATA fd;
  // FindExSearchLimitToDirectories follows "link" to its target, so the link stays in the list
  // while all five files drop out.
  HANDLE h = FindFirstFileEx(W("*.*").c_str(), FindExInfoStandard, &fd, FindExSearchLimitToDirectories, nullptr, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do names.push_back(fd.cFileName);
  while (FindNextFile(h, &fd));
  EXPECT_TRUE(FindClose(h));
  // The link is looked at: it leads to a folder.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "link", "sub"}));
  // Without the limit the search is FindFirstFile's.
  h = FindFirstFileEx(W("*.*").c_str(), FindExInfoStandard, &fd, FindExSearchNameMatch, nullptr, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The count starts at 1 for the entry FindFirstFileEx already returned; 9 matches the full
  // FindFirstFile listing.
  int count = 1;
  while (FindNextFile(h, &fd)) count++;
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(count, 9);
}

TEST_F(FindInFolder, ASearchKeepsNoDescriptorOpenOnceClosed) {
  auto openDescriptors = [] {
    // The directory_iterator holds one descriptor of its own while it counts, but it does so in
    // both counts, so the difference stays zero.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  // The first search may open what lives for the whole run (the mount table the
  // drive letters are read from); only what each search opens is counted.
  WIN32_FIND_DATA first;
  FindClose(FindFirstFile(W("*.*").c_str(), &first));
  const auto before = openDescriptors();
  // A search that left one descriptor open would raise the count by 50.
  for (int i = 0; i < 50; i++) {
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(W("*.*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    while (FindNextFile(h, &fd)) {
    }
    EXPECT_TRUE(FindClose(h));
  }
  EXPECT_EQ(openDescriptors(), before);
}

// A name given with other letter case finds the file the folder holds; the exact name
// is taken first, and only the case of letters may differ.
TEST_F(FindInFolder, APathIsFoundIgnoringTheCaseOfItsLetters) {
  // "B.txt" gives "b.txt" two names that match it when case is ignored. The non-ASCII name with an
  // upper-case extension checks that the extension letters still fold.
  bftest::WriteFileBytes(m_dir.PosixPath("B.txt"), "");
  bftest::WriteFileBytes(m_dir.PosixPath("\xE6\x97\xA5\xE6\x9C\xAC.CAB"), "");
  struct Case {
    const char* asked;
    const char* found;  // nullptr: none
  } cases[] = {
      {"a.txt", "a.txt"},
      {"A.TXT", "a.txt"},
      {"b.txt", "B.txt"},  // sorted first of B.txt and b.TXT
      {"b.TXT", "b.TXT"},  // the exact name
      {"\xE6\x97\xA5\xE6\x9C\xAC.cab", "\xE6\x97\xA5\xE6\x9C\xAC.CAB"},
      {"a.txt.", nullptr},
      {"c.txt", nullptr},
      {"SUB", "sub"},
  };
  for (const Case& c : cases) {
    std::string found;
    // On success the result is the full Windows path with the folder's own spelling, so it is
    // compared with W(found) rather than with the asked name.
    const bool bFound = bfwin::FindPathIgnoringCase(W(c.asked).c_str(), &found);
    EXPECT_EQ(bFound, c.found != nullptr) << c.asked;
    if (c.found) {
      EXPECT_EQ(found, W(c.found)) << c.asked;
    }
  }
  std::string found;
  // A folder in the path that matches nothing in any case makes the lookup fail.
  EXPECT_FALSE(bfwin::FindPathIgnoringCase(W("nofolder\\a.txt").c_str(), &found));
}

// Uses the machine's real drives: unlike every folder above, a listing of the root of C: must
// contain no "." or "..".
TEST(FindAtDriveRoot, HasNoDotEntries) {
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile("C:\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  bool sawDot = false;
  // The do-while also tests the entry FindFirstFile returned, not only the later ones.
  do sawDot |= std::string(fd.cFileName) == "." || std::string(fd.cFileName) == "..";
  while (FindNextFile(h, &fd));
  FindClose(h);
  EXPECT_FALSE(sawDot);
}

}  // namespace
