// Deleting with FOF_ALLOWUNDO puts items into the freedesktop trash with
// valid .trashinfo records; an item no trash can take is never deleted for
// good without the user's word; SHEmptyRecycleBin empties the trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <filesystem>
#include <cctype>
#include <cstring>
#include <string>

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;
using bftest::ReadFileBytes;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

int Delete(const std::string& posixPath, FILEOP_FLAGS flags, BOOL* aborted = nullptr) {
  const std::string from = WinPathOf(posixPath) + '\0' + '\0';
  SHFILEOPSTRUCT op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = flags;
  int code = SHFileOperation(&op);
  if (aborted) *aborted = op.fAnyOperationsAborted;
  return code;
}

// Path= back from its %XX form.
std::string UrlDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The record's Path= value, after checking the record's whole form:
// "[Trash Info]", Path= in %XX form, DeletionDate=YYYY-MM-DDThh:mm:ss.
std::string RecordedPath(const std::string& infoFile) {
  const std::string info = ReadFileBytes(infoFile);
  const std::string malformed = "(malformed: " + info + ")";
  const std::string head = "[Trash Info]\nPath=";
  const size_t dateLine = info.find("\nDeletionDate=");
  if (info.compare(0, head.size(), head) != 0 || dateLine == std::string::npos) return malformed;
  const std::string path = info.substr(head.size(), dateLine - head.size());
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/%._~-") != std::string::npos)
    return malformed;
  const std::string date = info.substr(dateLine + 14);
  static const char kForm[] = "0000-00-00T00:00:00\n";
  if (date.size() != sizeof kForm - 1) return malformed;
  for (size_t i = 0; i < date.size(); ++i)
    if (kForm[i] == '0' ? !isdigit(static_cast<unsigned char>(date[i])) : date[i] != kForm[i]) return malformed;
  return UrlDecoded(path);
}

std::string RealPath(const std::string& p) { return fs::canonical(p).string(); }

class TrashTest : public ::testing::Test {
protected:
  std::string P(const std::string& rel) const { return m_home.Dir().PosixPath(rel); }
  std::string Files(const std::string& name) const { return m_home.Trash() + "/files/" + name; }
  std::string Info(const std::string& name) const { return m_home.Trash() + "/info/" + name + ".trashinfo"; }

  bftest::TempHome m_home;
  bftest::Script m_script;
};

TEST_F(TrashTest, DeleteWithUndoMovesTheFileIntoTheTrashWithItsRecord) {
  WriteFileBytes(P("work/メモ 1%.txt"), "note");
  const std::string original = RealPath(P("work")) + "/メモ 1%.txt";
  m_script.AnswerMessageBox("ファイルの削除の確認", IDYES);
  BOOL aborted = TRUE;
  EXPECT_EQ(0, Delete(P("work/メモ 1%.txt"), FOF_ALLOWUNDO, &aborted));
  EXPECT_FALSE(aborted);
  EXPECT_FALSE(fs::exists(P("work/メモ 1%.txt")));
  EXPECT_EQ("note", ReadFileBytes(Files("メモ 1%.txt")));
  EXPECT_EQ(original, RecordedPath(Info("メモ 1%.txt")));
  ASSERT_EQ(1u, m_script.MessageBoxes().size());
  EXPECT_EQ("'メモ 1%.txt' をごみ箱に移しますか?", m_script.MessageBoxes()[0].text);
  EXPECT_EQ(0700u, static_cast<unsigned>(fs::status(m_home.Trash()).permissions() & fs::perms::all)) << "the trash is private";
}

TEST_F(TrashTest, NamesAlreadyInTheTrashGetNumbersAndFoldersGoWhole) {
  for (int i = 0; i < 3; ++i) {
    WriteFileBytes(P("work/a.txt"), "v" + std::to_string(i));
    EXPECT_EQ(0, Delete(P("work/a.txt"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  }
  EXPECT_EQ("v0", ReadFileBytes(Files("a.txt")));
  EXPECT_EQ("v1", ReadFileBytes(Files("a.2.txt")));
  EXPECT_EQ("v2", ReadFileBytes(Files("a.3.txt")));
  EXPECT_EQ(RealPath(P("work")) + "/a.txt", RecordedPath(Info("a.3.txt")));

  WriteFileBytes(P("work/folder/inner/x"), "x");
  fs::create_symlink(P("outside"), P("work/folder/link"));
  m_script.AnswerMessageBox("フォルダの削除の確認", IDYES);
  EXPECT_EQ(0, Delete(P("work/folder"), FOF_ALLOWUNDO));
  EXPECT_EQ("x", ReadFileBytes(Files("folder/inner/x")));
  EXPECT_TRUE(fs::is_symlink(Files("folder/link")));
  EXPECT_EQ("フォルダ 'folder' とその内容をすべてごみ箱に移しますか?", m_script.MessageBoxes().back().text);
}

TEST_F(TrashTest, NobodyAnsweringKeepsTheFile) {
  WriteFileBytes(P("work/a.txt"), "a");
  BOOL aborted = FALSE;
  EXPECT_EQ(0, Delete(P("work/a.txt"), FOF_ALLOWUNDO, &aborted));
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(fs::exists(P("work/a.txt")));
  EXPECT_FALSE(fs::exists(Files("a.txt")));
}

// A trash whose file system has no room for the item's record says so, and the
// item stays where it was.
TEST_F(TrashTest, AFullTrashSaysSoAndKeepsTheFile) {
  WriteFileBytes(P("work/a.txt"), "a");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = 4;  // the record's first line does not fit: a write fails as on a full disk
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  const int result = Delete(P("work/a.txt"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, ERROR_DISK_FULL);
  ASSERT_EQ(m_script.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_script.MessageBoxes()[0].text, "'a.txt' を削除できません: ごみ箱に十分な空き領域がありません。");
  EXPECT_EQ(ReadFileBytes(P("work/a.txt")), "a");
  EXPECT_FALSE(fs::exists(Info("a.txt")));
}

// A file system truly full (a small tmpfs with no inode left, in a mount
// namespace of the test's own) says the same, whether the trash's folders are
// still to be made there or only the item's record is: never that access was
// denied.
bool MountNamespaceAvailable() {
  const pid_t pid = fork();
  if (pid == 0) _exit(unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the death test's child: a mount namespace of its own (as root, or as
// root of a user namespace of its own), where `folder` gets a tmpfs of a few
// inodes.
bool MountSmallFileSystemOver(const std::string& folder) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteFileBytes("/proc/self/setgroups", "deny");
    WriteFileBytes("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n");
    WriteFileBytes("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("bftrash", folder.c_str(), "tmpfs", 0, "size=256k,nr_inodes=32,mode=0700") == 0;
}

TEST_F(TrashTest, AFullFileSystemSaysTheTrashIsFullWhetherItsFoldersAreMadeOrNot) {
  if (!MountNamespaceAvailable()) GTEST_SKIP() << "needs a mount namespace of its own (unshare)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool bTrashMade : {false, true}) {
    SCOPED_TRACE(bTrashMade ? "the trash made before" : "no trash yet");
    EXPECT_EXIT(
        {
          if (!MountSmallFileSystemOver(m_home.Home())) {
            fprintf(stderr, "no small file system: %s\n", strerror(errno));
            _exit(2);
          }
          fs::create_directories(m_home.Path(".local/share"));
          if (bTrashMade) {
            fs::create_directories(m_home.Trash() + "/files");
            fs::create_directories(m_home.Trash() + "/info");
          }
          WriteFileBytes(m_home.Path("work/a.txt"), "a");
          // Every inode taken: nothing more can be made there.
          for (int i = 0; i < 1000; ++i) {
            const int fd = open(m_home.Path("fill" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) break;
            close(fd);
          }
          const int result = Delete(m_home.Path("work/a.txt"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION);
          for (const auto& box : m_script.MessageBoxes()) fprintf(stderr, "said: %s\n", box.text.c_str());
          fprintf(stderr, "result %d, kept %s\n", result, ReadFileBytes(m_home.Path("work/a.txt")).c_str());
          _exit(0);
        },
        ::testing::ExitedWithCode(0),
        "said: 'a[.]txt' を削除できません: ごみ箱に十分な空き領域がありません。\n"
        "result " + std::to_string(ERROR_DISK_FULL) + ", kept a\n");
  }
}

// /dev/shm is a file system of its own on most machines: the item goes to
// the trash at its top, never across to the home trash.
class OtherFileSystemTrashTest : public TrashTest {
protected:
  void SetUp() override {
    struct stat here, shm;
    if (stat(P("").c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
      GTEST_SKIP() << "needs /dev/shm on another file system";
    // One trash folder serves every test program on the machine (other test
    // runs included): the cases take turns.
    m_lock = open("/dev/shm/bfshelltest-trash.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (m_lock < 0 || flock(m_lock, LOCK_EX) != 0) GTEST_SKIP() << "cannot lock the shared trash";
    m_trash = "/dev/shm/.Trash-" + std::to_string(getuid());
    if (fs::exists(fs::symlink_status(m_trash))) GTEST_SKIP() << m_trash << " is in use";
    m_work = "/dev/shm/bfshelltest-" + std::to_string(getpid());
    fs::create_directory(m_work);
  }
  void TearDown() override {
    if (!m_work.empty()) fs::remove_all(m_work);
    if (!m_trash.empty() && !IsSkipped()) fs::remove_all(m_trash);
    if (m_lock >= 0) close(m_lock);
  }
  std::string m_trash, m_work;
  int m_lock = -1;
};

TEST_F(OtherFileSystemTrashTest, GoesToTheTrashAtTheTopOfItsFileSystem) {
  WriteFileBytes(m_work + "/b.txt", "b");
  EXPECT_EQ(0, Delete(m_work + "/b.txt", FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  EXPECT_EQ("b", ReadFileBytes(m_trash + "/files/b.txt"));
  EXPECT_EQ(0700u, static_cast<unsigned>(fs::status(m_trash).permissions() & fs::perms::all));
  EXPECT_EQ(m_work.substr(strlen("/dev/shm/")) + "/b.txt", RecordedPath(m_trash + "/info/b.txt.trashinfo"))
      << "relative to the top folder, so the record survives another mount point";
  EXPECT_FALSE(fs::exists(m_home.Trash() + "/files/b.txt"));
}

TEST_F(OtherFileSystemTrashTest, AnItemNoTrashCanTakeIsNeverDeletedBehindTheUsersBack) {
  // A file where the trash folder would be: that file system has no trash for us.
  WriteFileBytes(m_trash, "not a folder");
  WriteFileBytes(m_work + "/c.txt", "c");
  EXPECT_NE(0, Delete(m_work + "/c.txt", FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  EXPECT_EQ("c", ReadFileBytes(m_work + "/c.txt")) << "kept even without questions";
  EXPECT_EQ("'c.txt' を削除できません: ごみ箱に移動できません。", m_script.MessageBoxes().back().text);

  m_script.AnswerMessageBox("ファイルの削除の確認", IDYES);  // the first question: into the trash?
  BOOL aborted = FALSE;
  EXPECT_EQ(0, Delete(m_work + "/c.txt", FOF_ALLOWUNDO, &aborted));
  EXPECT_TRUE(aborted) << "nobody agreed to delete it for good";
  EXPECT_EQ("c", ReadFileBytes(m_work + "/c.txt"));
  EXPECT_EQ("'c.txt' はごみ箱に移動できません。完全に削除しますか?", m_script.MessageBoxes().back().text);

  m_script.AnswerMessageBox("ファイルの削除の確認", IDYES, bftest::Repeat::Always);
  EXPECT_EQ(0, Delete(m_work + "/c.txt", FOF_ALLOWUNDO));
  EXPECT_FALSE(fs::exists(m_work + "/c.txt"));
  fs::remove(m_trash);
}

TEST_F(TrashTest, EmptyingTheRecycleBinRemovesItemsAndRecords) {
  WriteFileBytes(P("work/a.txt"), "a");
  WriteFileBytes(P("work/d/x"), "x");
  EXPECT_EQ(0, Delete(P("work/a.txt"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  EXPECT_EQ(0, Delete(P("work/d"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  WriteFileBytes(m_home.Trash() + "/info/orphan.trashinfo", "[Trash Info]\nPath=/gone\n");

  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANCELLED), SHEmptyRecycleBin(nullptr, nullptr, 0)) << "nobody said yes";
  EXPECT_TRUE(fs::exists(Files("a.txt")));
  EXPECT_EQ("これらの 2 個の項目を削除しますか?", m_script.MessageBoxes().back().text);

  EXPECT_EQ(S_OK, SHEmptyRecycleBin(nullptr, WinPathOf("/usr/bin").c_str(), SHERB_NOCONFIRMATION));
  EXPECT_TRUE(fs::is_empty(m_home.Trash() + "/files"));
  EXPECT_TRUE(fs::is_empty(m_home.Trash() + "/info"));
  EXPECT_EQ(S_OK, SHEmptyRecycleBin(nullptr, nullptr, 0)) << "an empty trash asks nothing";
}

}  // namespace
