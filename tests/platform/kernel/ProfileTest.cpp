/*
 * Checks a POSIX implementation of the Windows private-profile calls (GetPrivateProfileString,
 * GetPrivateProfileInt, WritePrivateProfileString) against how Windows reads and edits INI files.
 * Each test gets its own folder from the Profile fixture and writes raw bytes into it. It then
 * calls the API through a Windows-style path built by Win, and compares the results or the file's
 * exact bytes. Read hands back exactly the characters the call reports, and Files lists everything
 * in the folder so stray temporary or created files show. ProfileRedirect makes the program folder
 * unwritable and points the config home into the test folder, to check where writes land.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "win/paths.h"
#include "win/profile.h"
#include "win/text.h"

namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
protected:
  // The Windows path of a file in the test's folder.
  std::string Win(const std::string& rel) const { return bfwin::PosixToWin(m_dir.Posix()) + "\\" + rel; }
  // Returns only the n characters the call reports, so embedded NULs of a name list and cuts at
  // the buffer size come back byte for byte; size is both the buffer length and the length passed
  // to the call.
  std::string Read(const char* section, const char* key, const char* def, const std::string& file,
                   DWORD size = 4096) const {
    // Filled with 'X' so characters the call did not write can never look like a NUL terminator it
    // did write.
    std::vector<char> buf(size, 'X');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
    return std::string(buf.data(), n);
  }
  // Sorted paths relative to the test folder, recursing into subfolders, so a test can assert the
  // exact set of files and folders, such as no leftover temporary file.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(m_dir.Posix()))
      names.push_back(fs::relative(e.path(), m_dir.Posix()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The test's own folder: Posix gives its path, PosixPath the path of a file inside it.
  bftest::TempDir m_dir;
};

// Hand-edited content shared by both read tests: padded key and value, quoted values, an
// unbalanced quote, malformed and oversized numbers, a comment, a line without '=', spaces inside
// a section's brackets, and a second section differing from the first only in case.
const char kHandWritten[] =
    "; settings written by hand\r\n"
    "[Setting]\r\n"
    "PasswordMask=1\r\n"
    "  SelectedFolder  =  C:\\home\\user\\Desktop\\  \r\n"
    "Quoted=\"  spaced value  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"abc\r\n"
    "Empty=\r\n"
    "Number=102abc\r\n"
    "Negative=-5\r\n"
    "Hex=0x1F\r\n"
    "Big=65537\r\n"
    "NotNumber=abc\r\n"
    "Wrapped=4294967297\r\n"
    "junk line without equals\r\n"
    ";Commented=1\r\n"
    "[ Style ]\r\n"
    "MenuStyle=2\r\n"
    "[setting]\r\n"
    "PasswordMask=9\r\n"
    "Later=1\r\n";

TEST_F(Profile, ReadsStringsAsWindowsDoes) {
  bftest::WriteFileBytes(m_dir.PosixPath("app.ini"), kHandWritten);
  const std::string ini = Win("app.ini");
  // The cases show the rules: spaces around keys and values are trimmed, one pair of matching
  // double or single quotes is stripped while a lone quote stays, trailing blanks of the default
  // are dropped, and a null default gives an empty string.
  struct {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } const kCases[] = {
      {"Setting", "PasswordMask", "d", "1"},
      {"SETTING", "passwordmask", "d", "1"},  // names ignore case; the first section counts
      {"Setting", "Later", "d", "d"},         // keys of a repeated section are not seen
      {"Setting", "SelectedFolder", "", "C:\\home\\user\\Desktop\\"},
      {"Setting", "Quoted", "", "  spaced value  "},
      {"Setting", "Single", "", "x"},
      {"Setting", "Unbalanced", "", "\"abc"},
      {"Setting", "Empty", "d", ""},
      {"Setting", "Commented", "d", "d"},
      {"Setting", "junk line without equals", "d", "d"},
      {"Style", "MenuStyle", "", "2"},
      {"Setting", "Missing", "default", "default"},
      {"NoSuchSection", "PasswordMask", "default", "default"},
      {"Setting", "Missing", "trailing  \t ", "trailing"},
      {"Setting", "Missing", nullptr, ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Read(c.section, c.key, c.def, ini), c.expected) << c.section << "/" << c.key;
}

TEST_F(Profile, ReadsNumbersAsWindowsDoes) {
  bftest::WriteFileBytes(m_dir.PosixPath("app.ini"), kHandWritten);
  const std::string ini = Win("app.ini");
  // Expected numbers follow the text rules: leading digits only (102abc gives 102), a minus sign
  // and a 0x prefix are honoured, text with no digits gives 0, 4294967297 wraps modulo 2^32 to 1,
  // and the default is used only for a missing or empty value.
  struct {
    const char* key;
    INT def;
    UINT expected;
  } const kCases[] = {
      {"PasswordMask", 7, 1},
      {"Number", 7, 102},  // digits up to the first other character
      {"Negative", 7, static_cast<UINT>(-5)},
      {"Hex", 7, 31},
      {"Big", 7, 65537},  // no range check: a short field takes the low bits itself
      {"NotNumber", 7, 0},
      {"Wrapped", 7, 1},
      {"Empty", 7, 7},
      {"Missing", -3, static_cast<UINT>(-3)},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(GetPrivateProfileInt("Setting", c.key, c.def, ini.c_str()), c.expected) << c.key;
}

TEST_F(Profile, ListsSectionsAndKeysAndCutsLongResultsAsWindowsDoes) {
  bftest::WriteFileBytes(m_dir.PosixPath("app.ini"), "[One]\r\na=1\r\nbb=2\r\n[Two]\r\n[one]\r\nc=3\r\n");
  const std::string ini = Win("app.ini");
  // A null section lists every section once, each NUL-terminated; [one] merges into [One] by case,
  // and the count, 8, leaves out the list's closing extra NUL.
  EXPECT_EQ(Read(nullptr, nullptr, "d", ini), std::string("One\0Two\0", 8));
  // A null key lists the keys of the first matching section only, so c of the repeated [one] is
  // absent.
  EXPECT_EQ(Read("ONE", nullptr, "d", ini), std::string("a\0bb\0", 5));
  // A section without keys and a missing section both give an empty list; the default is not used
  // for lists.
  EXPECT_EQ(Read("Two", nullptr, "d", ini), "");
  EXPECT_EQ(Read("Three", nullptr, "d", ini), "");

  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  // Buffer of 7: the list "One\0Two\0\0" needs 9, so it is cut to "One\0T" plus two NULs, and the
  // return is size - 2 = 5.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, 7, ini.c_str()), 5u);
  EXPECT_EQ(std::string(buf, 7), std::string("One\0T\0\0", 7));
  std::memset(buf, 'X', sizeof buf);
  // Size 4: "a\0bb\0\0" becomes "a\0\0\0" and the return is 4 - 2 = 2.
  EXPECT_EQ(GetPrivateProfileString("one", nullptr, "", buf, 4, ini.c_str()), 2u);
  EXPECT_EQ(std::string(buf, 4), std::string("a\0\0\0", 4));

  std::memset(buf, 'X', sizeof buf);
  // Size 1 leaves room only for the terminator: 0 is returned and buf[0] is NUL.
  EXPECT_EQ(GetPrivateProfileString("One", "bb", "", buf, 1, ini.c_str()), 0u);
  EXPECT_EQ(buf[0], '\0');
  bftest::WriteFileBytes(m_dir.PosixPath("long.ini"), "[S]\r\nv=abcdefghij\r\n");
  // Values and defaults alike are cut to size - 1 characters, so 5 gives 4.
  EXPECT_EQ(Read("S", "v", "", Win("long.ini"), 5), "abcd");
  EXPECT_EQ(Read("S", "missing", "0123456789", Win("long.ini"), 5), "0123");
}

TEST_F(Profile, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
  const std::string ini = Win("none.ini");
  EXPECT_EQ(Read("S", "k", "def", ini), "def");
  // Listing sections of a missing file gives an empty list, not the default.
  EXPECT_EQ(Read(nullptr, nullptr, "def", ini), "");
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 42, ini.c_str()), 42u);
  // A missing folder is, for reading, just a missing file.
  EXPECT_EQ(Read("S", "k", "def", Win("no/such/folder/x.ini")), "def");
  // Deleting a key of a missing file succeeds without creating the file.
  EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, ini.c_str()));  // nothing to delete
  EXPECT_TRUE(Files().empty());
}

TEST_F(Profile, WritesEditInPlaceAndKeepCommentsAndUnknownLines) {
  const std::string path = m_dir.PosixPath("app.ini");
  bftest::WriteFileBytes(path,
                         "; comment\r\n[A]\r\nx=1\r\n; inner comment\r\n\r\n[B]\r\ny=2\r\njunk\r\n");
  const std::string ini = Win("app.ini");
  // Section and key match without regard to case; the file's own spelling of x is kept.
  EXPECT_TRUE(WritePrivateProfileString("a", "X", "5", ini.c_str()));  // keeps the file's spelling
  EXPECT_TRUE(WritePrivateProfileString("A", "new", "n", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("B", "Y", nullptr, ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("C", "k", "v", ini.c_str()));
  // The new key lands after the section's last non-blank line (here the inner comment) and before
  // the blank line ahead of [B]; deleting y keeps the unrecognised junk line; the new section [C]
  // is appended at the end.
  EXPECT_EQ(bftest::ReadFileBytes(path),
            "; comment\r\n[A]\r\nx=5\r\n; inner comment\r\nnew=n\r\n\r\n[B]\r\njunk\r\n[C]\r\nk=v\r\n");
  EXPECT_EQ(Read("A", "x", "", ini), "5");
  EXPECT_EQ(Read("B", "y", "gone", ini), "gone");

  // A null key deletes the whole section up to the next header, its comment and blank line
  // included.
  EXPECT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(bftest::ReadFileBytes(path), "; comment\r\n[B]\r\njunk\r\n[C]\r\nk=v\r\n");
  EXPECT_EQ(Read("A", "new", "gone", ini), "gone");
  EXPECT_EQ(Read(nullptr, nullptr, "", ini), std::string("B\0C\0", 4));
}

TEST_F(Profile, NewFileIsUtf8AndValuesComeBackWhole) {
  const std::string ini = Win("new.ini");
  const std::string big(5000, 'x');
  // A file created by a write is UTF-8 with CRLF line ends, and nothing precedes the first
  // section.
  EXPECT_TRUE(WritePrivateProfileString("設定", "フォルダ", "C:\\表示\\ｿﾌﾄ\\", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("S", "Big", big.c_str(), ini.c_str()));
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("new.ini")),
            "[設定]\r\nフォルダ=C:\\表示\\ｿﾌﾄ\\\r\n[S]\r\nBig=" + big + "\r\n");
  EXPECT_EQ(Read("設定", "フォルダ", "", ini), "C:\\表示\\ｿﾌﾄ\\");
  // Values are not cut at any internal line length: all 5000 characters come back in an 8000
  // buffer, and a 1040 buffer gives exactly 1039.
  EXPECT_EQ(Read("S", "Big", "", ini, 8000), big);
  EXPECT_EQ(Read("S", "Big", "", ini, 1040), big.substr(0, 1039));
}

TEST_F(Profile, Cp932FileFromWindowsIsReadAndRewrittenInUtf8) {
  // "[設定]" / "Folder=C:\表示\ソフト\" / "Name=ｱｰｶｲﾌﾞ" in CP932; two trail bytes are '\\'.
  const std::string path = m_dir.PosixPath("win.ini");
  bftest::WriteFileBytes(path,
                         "[\x90\xDD\x92\xE8]\r\nFolder=C:\\\x95\x5C\x8E\xA6\\\x83\x5C\x83\x74\x83\x67\\\r\n"
                         "Name=\xB1\xB0\xB6\xB2\xCC\xDE\r\n");
  const std::string ini = Win("win.ini");
  // Reading decodes the legacy encoding, so the '\\' trail bytes inside double-byte characters are
  // not taken as path separators.
  EXPECT_EQ(Read("設定", "Folder", "", ini), "C:\\表示\\ソフト\\");
  EXPECT_EQ(Read("設定", "Name", "", ini), "ｱｰｶｲﾌﾞ");
  // Any write re-encodes the whole file as UTF-8 and keeps its CRLF line ends.
  EXPECT_TRUE(WritePrivateProfileString("設定", "Count", "3", ini.c_str()));
  EXPECT_EQ(bftest::ReadFileBytes(path), "[設定]\r\nFolder=C:\\表示\\ソフト\\\r\nName=ｱｰｶｲﾌﾞ\r\nCount=3\r\n");
}

TEST_F(Profile, ChangesMadeOutsideAreSeenByTheNextRead) {
  const std::string path = m_dir.PosixPath("app.ini");
  const std::string ini = Win("app.ini");
  bftest::WriteFileBytes(path, "[S]\nk=1\n");
  EXPECT_EQ(Read("S", "k", "", ini), "1");
  // Each read opens the file again, so no stale copy hides a rewrite made outside.
  bftest::WriteFileBytes(path, "[S]\nk=22\n");
  EXPECT_EQ(Read("S", "k", "", ini), "22");
  EXPECT_TRUE(WritePrivateProfileString("S", "j", "3", ini.c_str()));
  EXPECT_EQ(bftest::ReadFileBytes(path), "[S]\nk=22\nj=3\n");  // the file's line ends stay
}

TEST_F(Profile, ABatchReadsOneStateOfTheFileSeesTheProcesssWritesAndTheNextReadSeesOutsideChanges) {
  const std::string path = m_dir.PosixPath("app.ini");
  const std::string ini = Win("app.ini");
  const std::string later = Win("later.ini");
  bftest::WriteFileBytes(path, "[S]\nk=1\n");
  {
    // While a batch lives on this thread, reads of a file reuse the state seen by its first read;
    // this process's writes, from any thread, update that state.
    bfwin::ProfileReadBatch batch;
    EXPECT_EQ(Read("S", "k", "", ini), "1");
    EXPECT_EQ(Read("S", "k", "d", later), "d");
    // Changed outside the process: the batch and its nested batch keep reading k=1.
    bftest::WriteFileBytes(path, "[S]\nk=22\n");
    {
      bfwin::ProfileReadBatch inner;
      EXPECT_EQ(Read("S", "k", "", ini), "1");
    }
    EXPECT_EQ(Read("S", "k", "", ini), "1");  // the outer batch still reads its state
    // Another thread has no batch: it reads the file as it is.
    std::string strOther;
    std::thread([&] { strOther = Read("S", "k", "", ini); }).join();
    EXPECT_EQ(strOther, "22");
    // Writes of the process are seen at once, a file made by one too.
    EXPECT_TRUE(WritePrivateProfileString("S", "j", "3", ini.c_str()));
    EXPECT_EQ(Read("S", "j", "", ini), "3");
    // later.ini was recorded as missing, yet a write from another thread still shows in this
    // batch.
    std::thread([&] { EXPECT_TRUE(WritePrivateProfileString("S", "k", "4", later.c_str())); }).join();
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, later.c_str()), 4u);
    // More outside changes: app.ini loses j and later.ini is deleted, yet the batch still reports
    // j=3 and k=4.
    bftest::WriteFileBytes(path, "[S]\nk=5\n");
    ::unlink(m_dir.PosixPath("later.ini").c_str());
    EXPECT_EQ(Read("S", "j", "", ini), "3");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, later.c_str()), 4u);
  }
  // With the batch gone, reads see the files as they are: k=5, no j, and a missing later.ini gives
  // the default 0.
  EXPECT_EQ(Read("S", "k", "", ini), "5");
  EXPECT_EQ(Read("S", "j", "d", ini), "d");
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, later.c_str()), 0u);
}

TEST_F(Profile, WritesRejectLineBreaksAndMissingFolders) {
  const std::string ini = Win("app.ini");
  SetLastError(0);
  // A line break in a value, section or key is refused with ERROR_INVALID_PARAMETER, as is a null
  // section.
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "1\r\n[Evil]\r\nx=1", ini.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileString("S\n", "k", "1", ini.c_str()));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "1", ini.c_str()));

  // A regular file where a folder is expected fails like a missing folder, with
  // ERROR_PATH_NOT_FOUND.
  bftest::WriteFileBytes(m_dir.PosixPath("plain"), "a file, not a folder");
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "1", Win("plain\\x.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "1", Win("missing\\x.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // None of the refused writes left a file or folder behind.
  EXPECT_EQ(Files(), std::vector<std::string>{"plain"});
}

TEST_F(Profile, AtomicWritesLeaveNoTemporaryFilesAndKeepTheFileMode) {
  const std::string path = m_dir.PosixPath("app.ini");
  bftest::WriteFileBytes(path, "[S]\r\n");
  // A mode every replacement of the file must carry over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string ini = Win("app.ini");
  // Twenty writes, each replacing the whole file; any temporary file left behind shows up in
  // Files.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(WritePrivateProfileString("S", ("k" + std::to_string(i)).c_str(), "v", ini.c_str()));
  EXPECT_EQ(Files(), std::vector<std::string>{"app.ini"});
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Profile, ThreadsWritingDistinctKeysLoseNothingAndReadersNeverSeeAHalfFile) {
  const std::string ini = Win("shared.ini");
  // Written first, so every later state of the file must hold this key.
  ASSERT_TRUE(WritePrivateProfileString("Fixed", "always", "here", ini.c_str()));
  constexpr int kKeys = 120;
  std::atomic<bool> writing{true};
  std::atomic<int> badReads{0};
  auto writer = [&](const std::string& prefix) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key = prefix + std::to_string(i);
      EXPECT_TRUE(WritePrivateProfileString(i % 2 ? "Odd" : "Even", key.c_str(), key.c_str(), ini.c_str()));
    }
  };
  // Reads the fixed key as long as the writers run; a read of a half-written or truncated file
  // would miss it.
  std::thread reader([&] {
    char buf[16];
    while (writing) {
      GetPrivateProfileString("Fixed", "always", "", buf, sizeof buf, ini.c_str());
      if (std::string(buf) != "here") ++badReads;
    }
  });
  // Two writers add 120 keys each, alternating between Even and Odd; an update lost to overlapping
  // read-modify-write cycles shows as "lost".
  std::thread a(writer, "a");
  std::thread b(writer, "b");
  a.join();
  b.join();
  writing = false;
  reader.join();
  EXPECT_EQ(badReads, 0);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key = prefix + std::to_string(i);
      // Section names are given in lower case, checking again that lookup ignores case.
      EXPECT_EQ(Read(i % 2 ? "odd" : "even", key.c_str(), "lost", ini), key);
    }
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"shared.ini"});
}

// The program's folder is taken as not writable, as when it is installed system-wide.
class ProfileRedirect : public Profile {
protected:
  // Saves and redirects XDG_CONFIG_HOME into the test folder, and declares prog the program
  // folder, not writable.
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_oldXdg = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", m_dir.PosixPath("config").c_str(), 1);
    bfwin::SetProgramFolderForProfileTesting(m_dir.PosixPath("prog").c_str(), false);
  }
  // Restores the program-folder setting and the environment so later tests see neither change.
  void TearDown() override {
    bfwin::SetProgramFolderForProfileTesting(nullptr, true);
    if (m_oldXdg)
      ::setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  // XDG_CONFIG_HOME before SetUp; nullopt when it was unset, so TearDown unsets it rather than
  // setting it empty.
  std::optional<std::string> m_oldXdg;
};

TEST_F(ProfileRedirect, FilesOfAReadOnlyProgramFolderGoToTheConfigFolder) {
  // The redirect folder is a subfolder of XDG_CONFIG_HOME.
  EXPECT_EQ(bfwin::ProfileRedirectFolder(), m_dir.PosixPath("config/BrineFarrow"));
  bftest::WriteFileBytes(m_dir.PosixPath("prog/BrineFarrow.ini"), "[Setting]\r\nMenuStyle=2\r\n");
  bftest::WriteFileBytes(m_dir.PosixPath("prog/設定/bookmark_list.ini"), "[BookmarkList]\r\nBookmarkCounts=1\r\n");
  const std::string ini = Win("prog\\BrineFarrow.ini");
  const std::string list = Win("prog\\設定\\bookmark_list.ini");

  // Until something is written, the installed files are read.
  EXPECT_EQ(GetPrivateProfileInt("Setting", "MenuStyle", 0, ini.c_str()), 2u);
  // The first write of each file copies the installed file into the redirect folder, keeping its
  // subfolder path, and edits the copy; the installed file stays as it was.
  EXPECT_TRUE(WritePrivateProfileString("Setting", "DriveStyle", "1", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("BookmarkList", "BookmarkCounts", "2", list.c_str()));

  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("prog/BrineFarrow.ini")), "[Setting]\r\nMenuStyle=2\r\n");
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("config/BrineFarrow/BrineFarrow.ini")),
            "[Setting]\r\nMenuStyle=2\r\nDriveStyle=1\r\n");
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("config/BrineFarrow/設定/bookmark_list.ini")),
            "[BookmarkList]\r\nBookmarkCounts=2\r\n");
  // Reads now go to the copy, which holds the installed key and the new one.
  EXPECT_EQ(GetPrivateProfileInt("Setting", "MenuStyle", 0, ini.c_str()), 2u);
  EXPECT_EQ(GetPrivateProfileInt("Setting", "DriveStyle", 0, ini.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileInt("BookmarkList", "BookmarkCounts", 0, list.c_str()), 2u);

  // Files elsewhere are not moved.
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", Win("elsewhere.ini").c_str()));
  // Only files inside the program folder are redirected.
  EXPECT_TRUE(fs::exists(m_dir.PosixPath("elsewhere.ini")));
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("config/BrineFarrow/elsewhere.ini")));
}

TEST_F(ProfileRedirect, ABatchReadsTheCopyAWriteOfItsOwnMade) {
  bftest::WriteFileBytes(m_dir.PosixPath("prog/BrineFarrow.ini"), "[Setting]\r\nMenuStyle=2\r\n");
  const std::string ini = Win("prog\\BrineFarrow.ini");
  bfwin::ProfileReadBatch batch;
  EXPECT_EQ(GetPrivateProfileInt("Setting", "MenuStyle", 0, ini.c_str()), 2u);
  // The write makes the copy during the batch; the next read must see the copy, not the state the
  // batch held for the installed file.
  EXPECT_TRUE(WritePrivateProfileString("Setting", "MenuStyle", "3", ini.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("Setting", "MenuStyle", 0, ini.c_str()), 3u);
}

TEST_F(ProfileRedirect, WritableProgramFolderKeepsItsFiles) {
  // Overrides SetUp with a writable program folder.
  bfwin::SetProgramFolderForProfileTesting(m_dir.PosixPath("prog").c_str(), true);
  fs::create_directories(m_dir.PosixPath("prog"));
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", Win("prog\\BrineFarrow.ini").c_str()));
  EXPECT_TRUE(fs::exists(m_dir.PosixPath("prog/BrineFarrow.ini")));
  // Nothing is redirected, so no config folder is made.
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("config")));
}

}  // namespace
