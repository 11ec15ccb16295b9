/*
 * Checks CFileFind against a temporary folder filled before each test with files of several kinds,
 * a subfolder and a read-only file. Patterns are Windows paths converted from the folder's POSIX
 * path. FindFile starts a search and each FindNextFile loads the next entry. FindNextFile returns
 * FALSE when the entry it loaded is the last, so the loop reads the entry after every call,
 * including the one that returns FALSE.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "afx.h"

namespace {

class FileFindTest : public ::testing::Test {
protected:
  void SetUp() override {
    bftest::WriteFileBytes(m_dir.PosixPath("a.txt"), "12345");
    bftest::WriteFileBytes(m_dir.PosixPath("B.TXT"), "");
    bftest::WriteFileBytes(m_dir.PosixPath(".hidden"), "");
    bftest::WriteFileBytes(m_dir.PosixPath("readme"), "");
    bftest::WriteFileBytes(m_dir.PosixPath("日本語.txt"), "");
    ASSERT_EQ(mkdir(m_dir.PosixPath("sub").c_str(), 0755), 0);
    // Mode 0444 makes readme the read-only entry that the attribute test expects.
    ASSERT_EQ(chmod(m_dir.PosixPath("readme").c_str(), 0444), 0);
    m_root = bfwin::PosixToWin(m_dir.Posix()).c_str();
  }

  // Every name the classic loop visits.
  std::set<std::string> Walk(const CString& pattern) {
    std::set<std::string> names;
    CFileFind finder;
    // When FindFile returns FALSE nothing matched and the set stays empty, as for the missing
    // folder.
    BOOL more = finder.FindFile(pattern);
    while (more) {
      more = finder.FindNextFile();
      names.insert(static_cast<LPCTSTR>(finder.GetFileName()));
    }
    return names;
  }

  bftest::TempDir m_dir;
  CString m_root;
};

TEST_F(FileFindTest, TheClassicLoopVisitsEveryEntryIncludingTheLast) {
  EXPECT_EQ(Walk(m_root + "\\*.*"),
            (std::set<std::string>{".", "..", ".hidden", "B.TXT", "a.txt", "readme", "sub", "日本語.txt"}));
  EXPECT_EQ(Walk(m_root + "\\*.txt"), (std::set<std::string>{"B.TXT", "a.txt", "日本語.txt"}));
  EXPECT_EQ(Walk(m_root + "\\a.txt"), (std::set<std::string>{"a.txt"}));
  EXPECT_TRUE(Walk(m_root + "\\*.zip").empty());
  EXPECT_TRUE(Walk(m_root + "\\missing\\*.*").empty());
}

TEST_F(FileFindTest, TheLastEntryStaysReadableAfterFindNextFileSaysNoMore) {
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile(m_root + "\\a.txt"));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_STREQ(finder.GetFileName(), "a.txt");
  EXPECT_FALSE(finder.FindNextFile());  // asking again changes nothing
  EXPECT_STREQ(finder.GetFileName(), "a.txt");
  EXPECT_EQ(finder.GetLength(), 5u);
  // After Close there is no search to continue, and FindNextFile returns FALSE.
  finder.Close();
  EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(FileFindTest, EntriesReportPathsAndAttributes) {
  struct Expect {
    bool dots, dir, hidden, readOnly;
    const char* title;
  };
  const std::pair<std::string, Expect> table[] = {
      {".", {true, true, false, false, ""}},
      {"..", {true, true, false, false, "."}},
      {".hidden", {false, false, true, false, ""}},
      {"a.txt", {false, false, false, false, "a"}},
      {"readme", {false, false, false, true, "readme"}},
      {"sub", {false, true, false, false, "sub"}},
      {"日本語.txt", {false, false, false, false, "日本語"}},
  };
  CFileFind finder;
  BOOL more = finder.FindFile(m_root + "\\*");
  int seen = 0;
  while (more) {
    more = finder.FindNextFile();
    std::string name = static_cast<LPCTSTR>(finder.GetFileName());
    EXPECT_STREQ(finder.GetRoot(), m_root);
    EXPECT_STREQ(finder.GetFilePath(), m_root + "\\" + name.c_str());
    FILETIME written{};
    EXPECT_TRUE(finder.GetLastWriteTime(&written));
    EXPECT_NE(written.dwHighDateTime, 0u) << name;
    // B.TXT is not in the table, so seven of the eight entries are checked. The title drops the
    // last dot and what follows it, which makes ".hidden" empty and ".." a single dot.
    for (const auto& [entry, e] : table) {
      if (entry != name) continue;
      ++seen;
      EXPECT_EQ(!!finder.IsDots(), e.dots) << name;
      EXPECT_EQ(!!finder.IsDirectory(), e.dir) << name;
      EXPECT_EQ(!!finder.IsHidden(), e.hidden) << name;
      EXPECT_EQ(!!finder.IsReadOnly(), e.readOnly) << name;
      // MatchesMask is true when any of the masked attributes is set.
      EXPECT_EQ(!!finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), e.dir || e.readOnly);
      EXPECT_STREQ(finder.GetFileTitle(), e.title) << name;
    }
  }
  EXPECT_EQ(seen, 7);
}

TEST_F(FileFindTest, RootOfADriveHasNoTrailingSeparator) {
  CFileFind finder;
  // This test depends on "C:\" resolving to a folder that can be listed.
  ASSERT_TRUE(finder.FindFile("C:\\*.*"));
  finder.FindNextFile();
  EXPECT_STREQ(finder.GetRoot(), "C:");
  EXPECT_STREQ(finder.GetFilePath(), CString("C:\\") + finder.GetFileName());
}

}  // namespace
