/*
 * Tests the mapping between Windows paths and POSIX paths. Drive letters come from a mount table's
 * text; Windows paths are normalised, checked and mapped onto a mount root, and POSIX paths map
 * back through the longest mount prefix. Characters a Windows name cannot hold travel through
 * private-use characters so that names round-trip. FakeMounts installs kMounts before each test
 * and clears it afterwards, and the converters read whatever table is set when they are called.
 * The PathMapping and TempPath tests run on the real mounts and cover GetFullPathName, the current
 * directory, the module file name, the temp folder and GetTempFileName.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;

// A machine with a USB stick (its label holds a space), a CD, an NFS share and
// a stick mounted inside the first one.
const char kMounts[] =
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "proc /proc proc rw 0 0\n"
    "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
    "server:/export /mnt/share nfs4 rw 0 0\n"
    "/dev/sdc1 /media/user/USB\\040STICK/inner ext4 rw 0 0\n";

// TearDown passes nullptr to go back to the real table, so tests outside this fixture see the
// machine's drives.
class FakeMounts : public ::testing::Test {
protected:
  void SetUp() override { bfwin::SetMountTableForTesting(kMounts); }
  void TearDown() override { bfwin::SetMountTableForTesting(nullptr); }
};

// Runs a test body in another current directory and comes back.
class InFolder {
public:
  // The constructor saves the current folder before changing it, and the destructor restores it,
  // so an ASSERT that returns early still comes back.
  explicit InFolder(const std::string& posix) : m_old(fs::current_path()) { fs::current_path(posix); }
  ~InFolder() { fs::current_path(m_old); }

private:
  fs::path m_old;
};

// Folds success and failure into one string, "<error N>" holding GetLastError, so one EXPECT_EQ
// checks either outcome; a row expecting "<error 123>" expects ERROR_INVALID_NAME.
std::string ToPosix(const std::string& win) {
  std::string out;
  if (!bfwin::WinToPosix(win.c_str(), &out)) return "<error " + std::to_string(GetLastError()) + ">";
  return out;
}

// Five of the seven lines get letters: the root and the mounts under /media and /mnt. The proc and
// tmpfs lines are skipped. Letters go in table order from C, so the CD is E, the share is F and
// the stick inside the stick is G; the \040 escape becomes a space in the root.
TEST_F(FakeMounts, DrivesTakeLettersInMountOrderFromRemovableAndMountFolders) {
  std::vector<bfwin::DriveMount> d = bfwin::CurrentDrives();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].letter, 'C');
  EXPECT_EQ(d[0].root, "/");
  EXPECT_EQ(d[0].fsType, "ext4");
  EXPECT_EQ(d[1].letter, 'D');
  EXPECT_EQ(d[1].root, "/media/user/USB STICK");
  EXPECT_EQ(d[1].fsType, "vfat");
  EXPECT_EQ(d[2].root, "/media/cdrom");
  EXPECT_EQ(d[3].root, "/mnt/share");
  EXPECT_EQ(d[3].source, "server:/export");
  EXPECT_EQ(d[4].letter, 'G');
}

// The xfs mount laid over the autofs entry at /mnt/data replaces its file system type but keeps
// the D it took at its first line, so /media/stick gets E. The folder /mnt itself gets no letter
// here.
TEST(MountTable, AFolderMountedOverKeepsItsLetter) {
  std::vector<bfwin::DriveMount> d = bfwin::DrivesFromMountTable(
      "/dev/sda1 / ext4 rw 0 0\n"
      "systemd-1 /mnt/data autofs rw 0 0\n"
      "/dev/sdb1 /media/stick vfat rw 0 0\n"
      "/dev/sdc1 /mnt/data xfs rw 0 0\n"
      "/dev/sdd1 /mnt ext4 rw 0 0\n");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].letter, 'D');
  EXPECT_EQ(d[1].root, "/mnt/data");
  EXPECT_EQ(d[1].fsType, "xfs");
  EXPECT_EQ(d[2].root, "/media/stick");
}

TEST_F(FakeMounts, WindowsPathsMapToPosixPaths) {
  struct Case {
    const char* win;
    const char* posix;
  } cases[] = {
      {"C:\\", "/"},
      {"C:\\home\\user\\a.txt", "/home/user/a.txt"},
      {"c:/home/user/", "/home/user"},
      {"C:\\home\\.\\user\\..\\other", "/home/other"},
      {"C:\\..\\..\\etc", "/etc"},
      {"C:\\home\\\\user", "/home/user"},
      {"D:\\", "/media/user/USB STICK"},
      {"d:\\photos\\img.jpg", "/media/user/USB STICK/photos/img.jpg"},
      {"G:\\x", "/media/user/USB STICK/inner/x"},
      {"F:\\dir\\..\\..\\up", "/mnt/share/up"},
      // A level no Windows name could be counts only while no ".." takes it away.
      {"C:\\a\\b:c\\..\\d", "/a/d"},
      {"C:\\a|b\\c|d\\..\\..\\e", "/e"},
      {"\\\\?\\C:\\long", "/long"},
      {"C:\\a\xEF\x80\xBA" "b", "/a:b"},
      {"C:\\\xEF\x81\x9C", "/\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPosix(c.win), c.posix) << c.win;
}

// An unmapped letter, a UNC path or an empty string gives ERROR_PATH_NOT_FOUND. A wildcard, a
// stream colon, a pipe or an angle bracket gives ERROR_INVALID_NAME, and a ".." removing an
// earlier level does not clear a bad level that follows.
TEST_F(FakeMounts, UnmappablePathsFailWithWindowsCodes) {
  struct Case {
    const char* win;
    DWORD error;
  } cases[] = {
      {"H:\\x", ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
      {"C:\\a*b", ERROR_INVALID_NAME},
      {"C:\\a?", ERROR_INVALID_NAME},
      {"C:\\file.txt:stream", ERROR_INVALID_NAME},
      {"C:\\a|b", ERROR_INVALID_NAME},
      {"C:\\a\\..\\b<c\\d", ERROR_INVALID_NAME},
      // A ".." takes away the inner of two such levels, not the outer one.
      {"C:\\a|b\\c|d\\..\\e", ERROR_INVALID_NAME},
      {"F:\\a|b\\..\\..\\c|d", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    std::string out;
    // Cleared so that only this call's code can satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(bfwin::WinToPosix(c.win, &out)) << c.win;
    EXPECT_EQ(GetLastError(), c.error) << c.win;
  }
}

// The same drive path asked for again after the drives changed (the stick
// unplugged, another in its place) maps to where its letter now points.
TEST_F(FakeMounts, APathAskedAgainFollowsTheDrivesAsTheyAreNow) {
  // Asked twice on purpose: the second answer must still come from the current table.
  EXPECT_EQ(ToPosix("D:\\Photos\\a.jpg"), "/media/user/USB STICK/Photos/a.jpg");
  EXPECT_EQ(ToPosix("D:\\Photos\\a.jpg"), "/media/user/USB STICK/Photos/a.jpg");
  // With only two lines, the camera is now the second lettered mount and so becomes D.
  bfwin::SetMountTableForTesting("/dev/sda1 / ext4 rw 0 0\n/dev/sdd1 /media/camera vfat rw 0 0\n");
  EXPECT_EQ(ToPosix("D:\\Photos\\a.jpg"), "/media/camera/Photos/a.jpg");
  bfwin::SetMountTableForTesting("/dev/sda1 / ext4 rw 0 0\n");
  // Once no mount holds D, the same path fails instead of reusing the earlier answer.
  EXPECT_EQ(ToPosix("D:\\Photos\\a.jpg"), "<error " + std::to_string(ERROR_PATH_NOT_FOUND) + ">");
  EXPECT_EQ(ToPosix("C:\\Photos\\a.jpg"), "/Photos/a.jpg");
  EXPECT_EQ(ToPosix("C:\\Photos\\a.jpg"), "/Photos/a.jpg");
}

// Paths asked for one after another in one folder, as a reader writes its files,
// map as each would alone, whatever the one before it was.
TEST_F(FakeMounts, PathsInTurnMapAsEachAlone) {
  // The rows share one folder, with a failing row and ".." and "." rows in between; each later row
  // must map exactly as it would alone.
  struct Case {
    const char* win;
    const char* posix;
  } cases[] = {
      {"C:\\out\\a\\one.txt", "/out/a/one.txt"},
      {"C:\\out\\a\\two.txt", "/out/a/two.txt"},
      {"C:\\out\\a\\b\xEF\x80\xBA" "c", "/out/a/b:c"},
      {"C:\\out\\a\\b:c", "<error 123>"},
      {"C:\\out\\a\\three", "/out/a/three"},
      {"C:\\out\\a\\..", "/out"},
      {"C:\\out\\a\\four", "/out/a/four"},
      {"C:\\out\\a\\.", "/out/a"},
      {"C:\\out\\a\\", "/out/a"},
      {"C:\\out\\a\\sub\\five", "/out/a/sub/five"},
      {"C:\\out\\a\\sub\\..\\six", "/out/a/six"},
      {"C:\\out\\a\\seven", "/out/a/seven"},
      {"c:\\out\\a\\eight", "/out/a/eight"},
      {"D:\\out\\a\\nine", "/media/user/USB STICK/out/a/nine"},
      {"D:\\out\\a\\ten", "/media/user/USB STICK/out/a/ten"},
      {"C:\\ten", "/ten"},
      {"C:\\eleven", "/eleven"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPosix(c.win), c.posix) << c.win;
}

// The mount with the longest prefix wins only on whole components: "USB STICKS" is not under "USB
// STICK" and stays on C, while ".../inner/f" goes to G rather than D. A trailing slash comes back
// as a trailing backslash.
TEST_F(FakeMounts, PosixPathsTakeTheLongestMountPrefix) {
  struct Case {
    const char* posix;
    const char* win;
  } cases[] = {
      {"/", "C:\\"},
      {"/home/user/file", "C:\\home\\user\\file"},
      {"/home/user/", "C:\\home\\user\\"},
      {"/media/user/USB STICK", "D:\\"},
      {"/media/user/USB STICK/a/b", "D:\\a\\b"},
      {"/media/user/USB STICKS/a", "C:\\media\\user\\USB STICKS\\a"},
      {"/media/user/USB STICK/inner/f", "G:\\f"},
      {"/mnt/share//x/./y/../z", "F:\\x\\z"},
      {"/media", "C:\\media"},
  };
  for (const Case& c : cases) EXPECT_EQ(bfwin::PosixToWin(c.posix), c.win) << c.posix;
}

// Each name is put under D:\dir, mapped to Windows, back to POSIX, and to Windows again. Every
// step must reproduce the earlier string exactly, including for the last two names' raw bytes.
TEST_F(FakeMounts, NamesWithCharactersWindowsCannotHoldRoundTripExactly) {
  const char* names[] = {
      "back\\slash", "drive:colon", "star*", "what?", "\"quoted\"", "<angle>", "pipe|d",
      "日本語のファイル名.txt", "ﾊﾝｶｸ:ｶﾀｶﾅ", "表*示?", "plain.txt", "\xEF\x80\x80private", "bad\xFFutf8",
  };
  for (const char* name : names) {
    std::string posix = std::string("/media/user/USB STICK/dir/") + name;
    std::string win = bfwin::PosixToWin(posix);
    // The search starts at index 2 so the drive's own colon is not counted.
    EXPECT_EQ(win.find_first_of(":*?\"<>|", 2), std::string::npos) << win;
    // "D:\\dir\\" is seven characters, hence substr(0, 7).
    EXPECT_EQ(win.substr(0, 7), "D:\\dir\\") << win;
    EXPECT_EQ(ToPosix(win), posix) << name;
    EXPECT_EQ(bfwin::PosixToWin(ToPosix(win)), win) << name;
  }
  // The private-use character is U+F000 plus the character, in UTF-8.
  EXPECT_EQ(bfwin::PosixNameToWin("a:b"), "a\xEF\x80\xBA" "b");
  EXPECT_EQ(bfwin::PosixNameToWin("a\\b"), "a\xEF\x81\x9C" "b");
  // A name with nothing Windows forbids passes through unchanged, even non-ASCII.
  EXPECT_EQ(bfwin::PosixNameToWin("日本語"), "日本語");
}

TEST(PathMapping, RelativePathsResolveAgainstTheCurrentFolder) {
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("sub"));
  // canonical resolves links in the temp path because the current folder is read back resolved.
  std::string real = fs::canonical(dir.Posix()).string();
  InFolder in(dir.PosixPath("sub"));
  EXPECT_EQ(ToPosix("file.txt"), real + "/sub/file.txt");
  EXPECT_EQ(ToPosix("..\\x\\y"), real + "/x/y");
  EXPECT_EQ(ToPosix("./a/../b"), real + "/sub/b");
  // "C:rel" has a drive but no separator, so it resolves against the current folder;
  // "\\etc\\hosts" has a separator but no drive and maps from the root.
  EXPECT_EQ(ToPosix("C:rel"), real + "/sub/rel");
  EXPECT_EQ(ToPosix("\\etc\\hosts"), "/etc/hosts");
  // PosixToWin resolves relative POSIX paths against the current folder as well.
  EXPECT_EQ(bfwin::PosixToWin("f.txt"), bftest::WinPathOf(real + "/sub/f.txt"));
  EXPECT_EQ(bfwin::PosixToWin("../g"), bftest::WinPathOf(real + "/g"));
}

TEST(PathMapping, FullPathNameFollowsTheWin32BufferRules) {
  char buf[MAX_PATH];
  LPSTR part = nullptr;
  // On success the return value is the length without the terminator, and part points at the last
  // component inside buf.
  DWORD n = GetFullPathName("C:\\one\\two\\..\\three.txt", MAX_PATH, buf, &part);
  EXPECT_EQ(std::string(buf), "C:\\one\\three.txt");
  EXPECT_EQ(n, strlen(buf));
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "three.txt");

  n = GetFullPathName("C:\\one\\dir\\", MAX_PATH, buf, &part);
  EXPECT_EQ(std::string(buf), "C:\\one\\dir\\");
  // With a trailing separator there is no last component, so part is null.
  EXPECT_EQ(part, nullptr);

  // Too small: the size needed, counting the terminator.
  EXPECT_EQ(GetFullPathName("C:\\abc", 3, buf, nullptr), 7u);
  // "C:\\abc" is 6 characters: a 3-byte buffer returns the 7 needed, while 7 bytes fit it and
  // return 6.
  EXPECT_EQ(GetFullPathName("C:\\abc", 7, buf, nullptr), 6u);

  // By name only: wildcards and missing files are fine.
  GetFullPathName("C:\\no\\such\\*.*", MAX_PATH, buf, nullptr);
  // The path is worked out from its text alone; the folders don't have to exist and wildcards stay
  // as they are.
  EXPECT_STREQ(buf, "C:\\no\\such\\*.*");
}

TEST(PathMapping, CurrentDirectoryIsSetAndReadAsWindowsPaths) {
  bftest::TempDir dir;
  fs::create_directories(dir.PosixPath("日本"));
  bftest::WriteFileBytes(dir.PosixPath("file"), "x");
  std::string real = fs::canonical(dir.Posix()).string();
  fs::path old = fs::current_path();

  std::string win = bftest::WinPathOf(real + "/日本");
  // Takes a Windows path and changes the process's real working folder, which fs::current_path
  // confirms.
  ASSERT_TRUE(SetCurrentDirectory(win.c_str()));
  char buf[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectory(MAX_PATH, buf), win.size());
  EXPECT_EQ(std::string(buf), win);
  // A buffer of 2 is too small, so the return value is the length plus one for the terminator.
  EXPECT_EQ(GetCurrentDirectory(2, buf), win.size() + 1);
  EXPECT_EQ(fs::current_path().string(), real + "/日本");

  // A missing folder fails with ERROR_FILE_NOT_FOUND, and a file with ERROR_DIRECTORY.
  EXPECT_FALSE(SetCurrentDirectory(bftest::WinPathOf(real + "/missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectory(bftest::WinPathOf(real + "/file").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  fs::current_path(old);
}

TEST(PathMapping, ModuleFileNameIsTheRunningProgramAsAWindowsPath) {
  char buf[MAX_PATH * 4];
  // The result is the Windows form of /proc/self/exe, and ProgramFolderPosix is that path's
  // parent.
  DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(buf[1], ':');
  std::string posix;
  ASSERT_TRUE(bfwin::WinToPosix(buf, &posix));
  EXPECT_EQ(posix, fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(bfwin::ProgramFolderPosix(), fs::path(posix).parent_path().string());

  char small[4];
  // A 4-byte buffer gets three characters and a terminator; the return value is the buffer size,
  // and the error is ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[3], '\0');
}

TEST(TempPath, IsAPrivateFolderEndingWithABackslash) {
  char buf[MAX_PATH];
  DWORD n = GetTempPath(MAX_PATH, buf);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
  EXPECT_EQ(buf[n - 1], '\\');
  std::string posix;
  ASSERT_TRUE(bfwin::WinToPosix(buf, &posix));
  struct stat st;
  // lstat does not follow links, so a link to a folder would fail S_ISDIR here.
  ASSERT_EQ(lstat(posix.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  char again[MAX_PATH];
  GetTempPath(MAX_PATH, again);
  EXPECT_STREQ(buf, again);
}

TEST(TempPath, AnUntrustedFolderUnderTheUsualNameIsNeverUsed) {
  bftest::TempDir base;
  // This is the name PrivateTempFolder tries first under the base it is given, built from the
  // effective user id.
  std::string usual = base.Posix() + "/BrineFarrow-" + std::to_string(geteuid());

  // A link planted by someone else.
  fs::create_directories(base.PosixPath("elsewhere"));
  fs::create_directory_symlink(base.PosixPath("elsewhere"), usual);
  std::string got = bfwin::PrivateTempFolder(base.Posix());
  ASSERT_FALSE(got.empty());
  EXPECT_NE(got, usual);
  struct stat st;
  ASSERT_EQ(lstat(got.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder others can write into.
  fs::remove(usual);
  // chmod follows mkdir because the umask can clear bits from the mode mkdir is given.
  ASSERT_EQ(mkdir(usual.c_str(), 0777), 0);
  chmod(usual.c_str(), 0777);
  EXPECT_NE(bfwin::PrivateTempFolder(base.Posix()), usual);

  // Our own private folder is taken as it is.
  fs::remove(usual);
  // Once the name is free, the folder is created under it and returned; the second call takes the
  // existing folder as it is.
  EXPECT_EQ(bfwin::PrivateTempFolder(base.Posix()), usual);
  EXPECT_EQ(bfwin::PrivateTempFolder(base.Posix()), usual);
}

TEST(TempPath, TempFileNameCreatesAUniqueFile) {
  bftest::TempDir dir;
  std::string win = bftest::WinPathOf(dir.Posix());
  char a[MAX_PATH], b[MAX_PATH];
  // With 0 as the number, a free number is chosen and an empty file is created.
  UINT ua = GetTempFileName(win.c_str(), "日本語ファイル", 0, a);
  UINT ub = GetTempFileName(win.c_str(), "日本語ファイル", 0, b);
  ASSERT_NE(ua, 0u);
  ASSERT_NE(ub, 0u);
  EXPECT_STRNE(a, b);
  std::string name = fs::path(std::string(a)).filename().string();
  // Only the first three characters of the prefix are kept, and they are counted as characters,
  // not bytes.
  EXPECT_EQ(std::string(a).rfind(win + "\\日本語", 0), 0u) << a;
  EXPECT_EQ(std::string(a).substr(strlen(a) - 4), ".TMP");
  std::string posix;
  ASSERT_TRUE(bfwin::WinToPosix(a, &posix));
  EXPECT_TRUE(fs::is_regular_file(posix));

  // With a number given, only the name is made.
  ASSERT_EQ(GetTempFileName(win.c_str(), "ab", 0x1f, a), 0x1fu);
  // A given number is printed in upper-case hex after the prefix; the return value is that number,
  // and no file is created.
  EXPECT_EQ(std::string(a), win + "\\ab1F.TMP");
  ASSERT_TRUE(bfwin::WinToPosix(a, &posix));
  EXPECT_FALSE(fs::exists(posix));

  // A missing folder returns 0 with ERROR_DIRECTORY.
  EXPECT_EQ(GetTempFileName((win + "\\missing").c_str(), "x", 0, a), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
