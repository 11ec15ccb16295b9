// Existence tests, folders, file times, sizes, executable types and the output guards,
// on real files in a temporary folder seen through its Windows path.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "ExeImages.h"
#include "FileTimes.h"
#include "Files.h"
#include "OverwriteQuestion.h"
#include "PathNames.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every test gets a fresh temporary folder. Win gives the Windows path for the code under test,
// and Posix gives the same name for std::filesystem checks, so one relative name written with
// backslashes serves both.
class FileUtilFilesTest : public ::testing::Test {
protected:
  // The Windows path of a name below the temporary folder ('\' separated).
  CString Win(const std::string& rel = "") { return CString(m_root.c_str()) + rel.c_str(); }
  // Each '\' becomes '/', so "tree\\sub\\b.txt" names the same file below the POSIX form of the
  // folder.
  std::string Posix(const std::string& rel) {
    std::string p = rel;
    for (char& c : p)
      if (c == '\\') c = '/';
    return m_dir.PosixPath(p);
  }
  void Write(const std::string& rel, const std::string& bytes) { bftest::WriteFileBytes(Posix(rel), bytes); }

  // The last-write time, in seconds since 1970 UTC, as Windows reports it.
  LONGLONG WrittenAt(const std::string& rel, FILETIME* pft = nullptr) {
    // The file is opened through the Windows calls, so the time read back is the one the code
    // under test sees.
    HANDLE h = CreateFile(Win(rel), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << rel;
    FILETIME ftWrite = {};
    EXPECT_TRUE(GetFileTime(h, NULL, NULL, &ftWrite));
    CloseHandle(h);
    if (pft) *pft = ftWrite;
    // FILETIME counts 100-nanosecond ticks since 1601. Dividing by 10,000,000 gives seconds, and
    // subtracting 11,644,473,600 moves the origin to 1970. For example, 116,444,736,000,000,000
    // ticks give 11,644,473,600 seconds, which becomes 0.
    const ULONGLONG v = ((ULONGLONG)ftWrite.dwHighDateTime << 32) | ftWrite.dwLowDateTime;
    return (LONGLONG)(v / 10000000ULL) - 11644473600LL;
  }

  bftest::TempDir m_dir;
  std::string m_root = bfwin::PosixToWin(m_dir.Posix()) + "\\";
};

TEST_F(FileUtilFilesTest, ExistenceTestsTellFilesFromFolders) {
  Write("file.txt", "x");
  fs::create_directory(Posix("folder"));
  fs::create_directory(Posix("空の"));
  const struct {
    const char* rel;
    bool exists, isFile, isFolder;
  } cases[] = {
      {"file.txt", true, true, false},
      {"folder", true, false, true},
      {"空の", true, false, true},
      {"missing", false, false, false},
      {"file.txt\\under", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exists(Win(c.rel)) != FALSE, c.exists) << c.rel;
    EXPECT_EQ(IsFile(Win(c.rel)) != FALSE, c.isFile) << c.rel;
    EXPECT_EQ(IsFolder(Win(c.rel)) != FALSE, c.isFolder) << c.rel;
  }
}

// The folder is named with a trailing backslash. An empty folder passes too. A missing name fails,
// and so does a file named as if it were a folder.
TEST_F(FileUtilFilesTest, FolderIsAccessibleWhenASearchInItFindsAnything) {
  fs::create_directory(Posix("empty"));
  Write("full\\a.txt", "a");
  Write("file.txt", "x");
  EXPECT_TRUE(IsFolderAccessible(Win("empty\\")));
  EXPECT_TRUE(IsFolderAccessible(Win("full\\")));
  EXPECT_FALSE(IsFolderAccessible(Win("missing\\")));
  EXPECT_FALSE(IsFolderAccessible(Win("file.txt\\")));
}

// A drive's root lists no "." and "..": an empty one (a RAM disk just
// mounted) is still a folder the filer can enter; a root that is gone is not.
TEST_F(FileUtilFilesTest, AnEmptyDriveIsAccessibleAndAMissingOneIsNot) {
  // mkdtemp creates a real folder to stand as the mounted drive. The test is skipped, not failed,
  // when /mnt cannot be written.
  char mountPoint[] = "/mnt/bftest.XXXXXX";
  if (!::mkdtemp(mountPoint)) GTEST_SKIP() << "drives are mounted under /mnt, which this user cannot write";
  const std::string table = std::string("/dev/sda1 / ext4 rw 0 0\ntmpfs ") + mountPoint +
                            " tmpfs rw 0 0\ntmpfs /mnt/bftest-gone tmpfs rw 0 0\n";
  // As the expectations read this table, the tmpfs entries after the root become D: and E: in
  // order. E:'s mount point does not exist, so that drive must not be accessible. The table is
  // reset to nullptr at the end so later tests see the real one.
  bfwin::SetMountTableForTesting(table.c_str());
  EXPECT_EQ(GetDriveType("D:\\"), static_cast<UINT>(DRIVE_RAMDISK));
  EXPECT_TRUE(IsFolderAccessible("D:\\"));
  EXPECT_FALSE(IsFolderAccessible("E:\\"));
  bfwin::SetMountTableForTesting(nullptr);
  fs::remove(mountPoint);
}

// Only the last level is created. An existing name passes, even when it names a file. A missing
// parent fails, and nothing is created.
TEST_F(FileUtilFilesTest, EnsureFolderCreatesOneLevelOnly) {
  Write("file.txt", "x");
  EXPECT_TRUE(EnsureFolder(Win("new")));
  EXPECT_TRUE(fs::is_directory(Posix("new")));
  EXPECT_TRUE(EnsureFolder(Win("new")));
  EXPECT_TRUE(EnsureFolder(Win("file.txt")));  // anything of that name will do
  EXPECT_FALSE(EnsureFolder(Win("one\\two")));
  EXPECT_FALSE(fs::exists(Posix("one")));
}

// The text after the last backslash is taken as a file name and left uncreated. 1 means success,
// also when every folder already exists.
TEST_F(FileUtilFilesTest, CreateFolderPathCreatesEveryFolderButNotTheFileName) {
  EXPECT_EQ(CreateFolderPath(Win("upper\\lower\\file.txt")), 1);
  EXPECT_TRUE(fs::is_directory(Posix("upper")));
  EXPECT_TRUE(fs::is_directory(Posix("upper/lower")));
  EXPECT_FALSE(fs::exists(Posix("upper/lower/file.txt")));

  EXPECT_EQ(CreateFolderPath(Win("表\\ソ\\")), 1);  // a trailing backslash makes the last folder too
  EXPECT_TRUE(fs::is_directory(Posix("表/ソ")));

  EXPECT_EQ(CreateFolderPath(Win("upper\\lower\\file.txt")), 1);  // all there already
}

// "a\\blocker" is a file, so "sub" cannot be made below it. The call returns 0 and the file stays
// a file.
TEST_F(FileUtilFilesTest, CreateFolderPathStopsAtAFolderItCannotCreate) {
  Write("a\\blocker", "x");
  EXPECT_EQ(CreateFolderPath(Win("b\\c\\x.txt")), 1);
  EXPECT_EQ(CreateFolderPath(Win("a\\blocker\\sub\\x.txt")), 0);
  EXPECT_TRUE(fs::is_regular_file(Posix("a/blocker")));
}

// Paths beyond the Windows limit are this system's daily bread; beyond the system's own
// limits nothing is made, not even the levels that would fit.
TEST_F(FileUtilFilesTest, CreateFolderPathTakesWhatTheSystemTakesAndRefusesTheRestWhole) {
  // Levels of ten letters are added until the path passes 1,500 bytes, far beyond the Windows
  // limit. The whole chain must still be created.
  std::string deep = "deep\\";
  while (deep.size() < 1500) deep += "abcdefghij\\";
  EXPECT_EQ(CreateFolderPath(Win(deep + "x.txt")), 1);
  EXPECT_TRUE(fs::is_directory(Posix(deep.substr(0, deep.size() - 1))));
  // A 255-byte name fits the system's limit; one more byte does not. The check is made before
  // anything is created, so "level" never appears even though it would fit.
  const std::string name255(255, 'n');
  EXPECT_EQ(CreateFolderPath(Win("wide\\" + name255 + "\\x.txt")), 1);
  EXPECT_TRUE(FitsSystemLimits(Win("wide\\" + name255)));

  EXPECT_FALSE(FitsSystemLimits(Win("wide\\" + name255 + "n")));
  EXPECT_EQ(CreateFolderPath(Win("level\\" + name255 + "n\\x.txt")), 0);
  EXPECT_FALSE(fs::exists(Posix("level")));
  std::string rel = "long\\";
  while (m_root.size() + rel.size() <= MAX_SYSTEM_PATH) rel += std::string(200, 'p') + "\\";
  EXPECT_FALSE(FitsSystemLimits(Win(rel)));
  EXPECT_EQ(CreateFolderPath(Win(rel)), 0);
  EXPECT_FALSE(fs::exists(Posix("long")));
}

// A doubled trailing backslash is accepted, and the temporary folder above the tree survives. A
// missing folder or a plain file gives false, and the file is kept.
TEST_F(FileUtilFilesTest, DeleteFolderTreeRemovesEverythingBelowAndTheFolder) {
  Write("tree\\a.txt", "a");
  Write("tree\\sub\\b.txt", "b");
  Write("tree\\sub\\深い\\c.txt", "c");
  fs::create_directory(Posix("tree/empty"));
  EXPECT_TRUE(DeleteFolderTree(Win("tree\\\\")));
  EXPECT_FALSE(fs::exists(Posix("tree")));
  EXPECT_TRUE(fs::exists(m_dir.Posix()));

  EXPECT_FALSE(DeleteFolderTree(Win("tree")));
  Write("plain.txt", "x");
  EXPECT_FALSE(DeleteFolderTree(Win("plain.txt")));
  EXPECT_TRUE(fs::exists(Posix("plain.txt")));
}

// A link inside the tree is removed as a link: what it points to is not the tree's to delete.
TEST_F(FileUtilFilesTest, DeleteFolderTreeRemovesLinksWithoutFollowingThem) {
  Write("outside\\keep.txt", "keep");
  Write("tree\\own.txt", "own");
  // One folder link and one file link point outside the tree. symlink_status is used so a dangling
  // link left behind would still count as existing.
  fs::create_directory_symlink(Posix("outside"), Posix("tree/link"));
  fs::create_symlink(Posix("outside/keep.txt"), Posix("tree/filelink"));
  EXPECT_TRUE(DeleteFolderTree(Win("tree")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Posix("tree"))));
  EXPECT_EQ(bftest::ReadFileBytes(Posix("outside/keep.txt")), "keep");

  // Here the folder named for deletion is itself a link, given with a trailing backslash. The link
  // goes, and its target's file stays.
  fs::create_directory_symlink(Posix("outside"), Posix("toplink"));
  EXPECT_TRUE(DeleteFolderTree(Win("toplink\\")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Posix("toplink"))));
  EXPECT_EQ(bftest::ReadFileBytes(Posix("outside/keep.txt")), "keep");
}

TEST_F(FileUtilFilesTest, FileTimesAreSetFromUtcUnixAndLocalDosTimes) {
  Write("f.txt", "x");

  FILETIME ft;
  // The value carries sub-second ticks, so both FILETIME halves must come back exactly, with
  // nothing rounded to whole seconds.
  const ULONGLONG v = 127000000001234567ULL;  // 2003-06-13, with a fraction of a second
  ft.dwLowDateTime = (DWORD)v;
  ft.dwHighDateTime = (DWORD)(v >> 32);
  EXPECT_TRUE(SetFileTimeUtc(Win("f.txt"), ft));
  FILETIME back;
  WrittenAt("f.txt", &back);
  EXPECT_EQ(back.dwLowDateTime, ft.dwLowDateTime);
  EXPECT_EQ(back.dwHighDateTime, ft.dwHighDateTime);

  EXPECT_TRUE(SetFileTimeUnix(Win("f.txt"), 1000000000));
  EXPECT_EQ(WrittenAt("f.txt"), 1000000000);
  // 0xF0000000 is 4,026,531,840, beyond the signed 32-bit range, so the seconds must be taken as
  // unsigned.
  EXPECT_TRUE(SetFileTimeUnix(Win("f.txt"), 0xF0000000u));  // after 2038
  EXPECT_EQ(WrittenAt("f.txt"), 0xF0000000LL);

  // 2004-07-15 13:45:30 local time, DOS-encoded.
  const WORD date = (WORD)(((2004 - 1980) << 9) | (7 << 5) | 15);
  // The DOS time packs the hour in bits 11 to 15, the minute in bits 5 to 10 and the seconds
  // halved in bits 0 to 4: 13<<11 | 45<<5 | 15 = 28,079. Only even seconds fit, so 30 survives
  // exactly.
  const WORD time = (WORD)((13 << 11) | (45 << 5) | (30 / 2));
  // mktime reads this as local time, with tm_isdst -1 letting it decide on daylight saving, just
  // as a DOS time is local. tm_mon counts from 0, so 6 is July.
  std::tm tm = {};
  tm.tm_year = 2004 - 1900;
  tm.tm_mon = 6;
  tm.tm_mday = 15;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  // The date packs years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits
  // 0 to 4: 24<<9 | 7<<5 | 15 = 12,527.
  EXPECT_TRUE(SetFileTimeDos(Win("f.txt"), date, time));
  EXPECT_EQ(WrittenAt("f.txt"), (LONGLONG)std::mktime(&tm));
}

// All three setters return false for a missing file, and none of them creates it.
TEST_F(FileUtilFilesTest, FileTimeOfAMissingFileIsLeftAlone) {
  FILETIME ft = {1, 1};
  EXPECT_FALSE(SetFileTimeUtc(Win("missing.txt"), ft));
  EXPECT_FALSE(SetFileTimeUnix(Win("missing.txt"), 1000000000));
  EXPECT_FALSE(SetFileTimeDos(Win("missing.txt"), 0x3021, 0));
  EXPECT_FALSE(fs::exists(Posix("missing.txt")));
}

// 10 + 5 + 7 = 22. The missing file and the path through a file add nothing, and names may use
// either separator. A count of 0 or below gives 0.
TEST_F(FileUtilFilesTest, TotalSizeCountsFilesThatCannotBeOpenedAsZero) {
  Write("a.bin", std::string(10, 'a'));
  Write("sub\\b.bin", std::string(5, 'b'));
  Write("sub\\深い\\c.bin", std::string(7, 'c'));
  const CString names[] = {"a.bin", "sub\\b.bin", "sub/深い/c.bin", "missing.bin", "a.bin\\under"};
  EXPECT_EQ(GetTotalSize(Win(), names, 5), 22u);
  EXPECT_EQ(GetTotalSize(Win(), names, 0), 0u);
  EXPECT_EQ(GetTotalSize(Win(), names, -1), 0u);
}

// "dir1/" matches indices 2, 4 and 5 but not "dir10/" at 1 or "DIR1/" at 6. So first is the index
// of the first match and count is the number of matches, even though they are not contiguous. The
// size is 3 + 4 = 7, with the gone file adding nothing. When nothing matches, first and count keep
// their earlier values.
TEST_F(FileUtilFilesTest, FolderEntriesSizeLooksOnlyAtEntriesBelowThePrefix) {
  Write("top.txt", std::string(100, 't'));
  Write("dir1\\a.txt", std::string(3, 'a'));
  Write("dir1\\sub\\c.txt", std::string(4, 'c'));
  Write("dir10\\x.txt", std::string(50, 'x'));
  Write("dir2\\b.txt", std::string(60, 'b'));
  const CString names[] = {"top.txt", "dir10/x.txt", "dir1/a.txt", "dir2/b.txt", "dir1/sub/c.txt", "dir1/gone.txt",
                           "DIR1/a.txt"};
  int first = -5, count = -5;
  EXPECT_EQ(GetFolderEntriesSize(Win(), names, 7, "dir1/", first, count), 7u);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 3);

  first = count = -5;
  EXPECT_EQ(GetFolderEntriesSize(Win(), names, 7, "none/", first, count), 0u);
  EXPECT_EQ(first, -5);
  EXPECT_EQ(count, -5);
}

// The same image named ".dll" gives an empty type, so the name's ending matters as well as the
// bytes. Text that is no program, and a missing file, also give empty text.
TEST_F(FileUtilFilesTest, ExeTypeNamesTheKindOfProgram) {
  const struct {
    const char* name;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"gui.exe", bftest::PeImage(2, 4, 0), "Win32 GUI"},
      {"old.exe", bftest::PeImage(2, 3, 10), "Win32 GUI"},
      {"console.exe", bftest::PeImage(3, 4, 0), "Win32 CUI"},
      {"vista.exe", bftest::PeImage(2, 6, 0), "UnKnown"},
      {"win16.exe", bftest::NeImage(3, 10), "Win16 GUI"},
      {"os2.exe", bftest::NeImage(0, 0), "Win32 CUI"},
      {"dos.exe", bftest::DosImage(0), "MS-DOS"},
      {"tool.com", "\xB4\x4C\xCD\x21", "MS-DOS"},
      {"text.exe", "hello", ""},
      {"image.dll", bftest::PeImage(2, 4, 0), ""},
  };
  for (const auto& c : cases) {
    Write(c.name, c.bytes);
    EXPECT_STREQ(GetExeType(Win(c.name)), c.expected) << c.name;
  }
  EXPECT_STREQ(GetExeType(Win("missing.exe")), "");
}

// Refused: the same path twice, and "data.txt.zip" against "data.txt" in the same folder, where
// both exist. Passed: a name not on disk yet, and a file of the same name in another folder.
TEST_F(FileUtilFilesTest, OutputThatWouldOverwriteItsSourceIsRefused) {
  Write("src\\data.txt", "d");
  Write("src\\data.txt.zip", "z");
  Write("out\\data.txt", "o");

  EXPECT_FALSE(IsDistinctOutput(Win("src\\data.txt"), Win("src\\data.txt")));
  EXPECT_FALSE(IsDistinctOutput(Win("src\\data.txt.zip"), Win("src\\data.txt")));
  EXPECT_TRUE(IsDistinctOutput(Win("src\\new.zip"), Win("src\\new")));  // not there yet
  EXPECT_TRUE(IsDistinctOutput(Win("out\\data.txt"), Win("src\\data.txt")));

  // Only the first count source names are compared. With 1, "data.txt" is not among them, so the
  // output passes.
  const CString sources[] = {"other.txt", "data.txt"};
  EXPECT_FALSE(IsOutputNotSource(Win("src\\"), "data.txt", Win("src\\"), sources, 2));
  EXPECT_TRUE(IsOutputNotSource(Win("src\\"), "data.txt", Win("src\\"), sources, 1));
  EXPECT_TRUE(IsOutputNotSource(Win("out\\"), "data.txt", Win("src\\"), sources, 2));
  EXPECT_TRUE(IsOutputNotSource(Win("src\\"), "new.txt", Win("src\\"), sources, 2));
}

}  // namespace
