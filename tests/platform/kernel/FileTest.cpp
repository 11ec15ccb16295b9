/*
 * Checks that the Windows file API the program provides on Linux behaves as Windows does. Each
 * test works in its own temporary folder, calls the Windows functions through Windows paths built
 * by W, and checks the outcome on the Linux side through POSIX paths from P, using stat,
 * std::filesystem and the bftest helpers. Files supplies the path helpers, a mode reader and a
 * reader that drains a handle. Mapping builds on Files: its SetUp writes a 200,000-byte file of
 * repeating digits and holds a read handle to it until TearDown. Several tests set the last error
 * to a sentinel before a call, so an unchanged value cannot pass for the expected one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "win/fdobject.h"
#include "win/file.h"
#include "win/paths.h"
#include "win/permissions.h"

namespace {

namespace fs = std::filesystem;

// Fixture around a temporary folder. The same relative name can be reached in Windows form for the
// call under test and in POSIX form for checking what it did.
class Files : public ::testing::Test {
protected:
  // The folder's Windows path, a backslash, then rel unchanged. So rel may hold its own
  // backslashes, as in "d\\inside" or "missing\\f".
  std::string W(const std::string& rel) const { return bftest::WinPathOf(m_dir.Posix()) + "\\" + rel; }
  std::string P(const std::string& rel) const { return m_dir.PosixPath(rel); }
  // Permission bits of the POSIX file, including set-id and sticky (mask 07777). stat follows
  // links, so a link's target is read. Returns ~0u when stat fails, so a missing file never
  // matches an expected mode.
  unsigned Mode(const std::string& rel) const {
    struct stat st;
    return ::stat(P(rel).c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  }

  // Always shares reading, with no security attributes and no template. Failure comes back as
  // INVALID_HANDLE_VALUE, which callers test for.
  HANDLE Open(const std::string& rel, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFile(W(rel).c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
  }

  // The copies' source: 200,000 bytes of 'z' written at `when`.
  FILETIME WriteSource(const std::string& rel) {
    bftest::WriteFileBytes(P(rel), std::string(200000, 'z'));
    FILETIME when = bfwin::FileTimeFromUnix(1300000000, 500000000);
    // The time is stamped after the content is written, so no later write moves it again. The
    // returned value is what copies must keep.
    HANDLE h = Open(rel, GENERIC_WRITE, OPEN_EXISTING);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    CloseHandle(h);
    return when;
  }

  // Reads from the handle's current position in 7-byte pieces, so the 200,000-byte source takes
  // about 28,572 calls and exercises partial reads. Stops on failure or on a successful zero-byte
  // read, which is the end of the file.
  std::string ReadAll(HANDLE h) {
    std::string out;
    char buf[7];
    DWORD got;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    return out;
  }

  bftest::TempDir m_dir;
};

// One row per disposition, on a missing and on an existing file. Each row gives whether a handle
// comes back, the last error after the call, and what the file holds afterwards.
TEST_F(Files, CreateFileDispositionsFollowWindows) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;  // GetLastError afterwards
    const char* contentAfter;  // nullptr: no file
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  // Each row gets its own name f0, f1, …, so a file left by one row cannot change whether the next
  // one starts with an existing file.
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "f" + std::to_string(n++);
    if (c.exists) bftest::WriteFileBytes(P(name), "old");
    // 12345 is a sentinel. Rows expecting ERROR_SUCCESS prove that the call cleared the last error
    // rather than leaving it alone.
    SetLastError(12345);
    HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(GetLastError(), c.error) << "disposition " << c.disposition << " exists " << c.exists;
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << "disposition " << c.disposition << " exists " << c.exists;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // A null contentAfter means no file may exist afterwards, so a failed open must not create
    // one. "" means the file was created or truncated.
    if (c.contentAfter)
      EXPECT_EQ(bftest::ReadFileBytes(P(name)), c.contentAfter) << "disposition " << c.disposition;
    else
      EXPECT_FALSE(fs::exists(P(name)));
  }
}

TEST_F(Files, CreateFileReportsAMissingFolderAsPathNotFound) {
  bftest::WriteFileBytes(P("plain"), "x");
  // A missing folder and a plain file used as a folder both give ERROR_PATH_NOT_FOUND under every
  // creating or opening disposition.
  for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS}) {
    for (const char* rel : {"missing\\f", "plain\\f"}) {
      SetLastError(0);
      EXPECT_EQ(Open(rel, GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE) << rel;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << rel << " " << disposition;
    }
  }
  SetLastError(0);
  // Disposition 0 is none of the five valid values, so the call fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(Open("f", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Files, ReadOnlyFilesRefuseWritingAndDeletionEvenToRoot) {
  bftest::WriteFileBytes(P("ro"), "keep");
  ASSERT_TRUE(SetFileAttributes(W("ro").c_str(), FILE_ATTRIBUTE_READONLY));
  // The attribute is checked from both sides: no write bit is left in the POSIX mode, and reading
  // the attributes back gives archive plus read-only.
  EXPECT_EQ(Mode("ro") & 0222, 0u);
  EXPECT_EQ(GetFileAttributes(W("ro").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);

  // Every disposition that would write or truncate is refused. The test name expects this even
  // when run as root, where POSIX mode bits alone would not stop a write.
  for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
    SetLastError(0);
    EXPECT_EQ(Open("ro", GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE) << disposition;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  HANDLE h = Open("ro", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "keep");
  CloseHandle(h);

  // On POSIX, unlinking depends only on the folder's permissions, so this refusal must come from
  // the file's own read-only state.
  EXPECT_FALSE(DeleteFile(W("ro").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::exists(P("ro")));

  ASSERT_TRUE(SetFileAttributes(W("ro").c_str(), FILE_ATTRIBUTE_NORMAL));
  // Clearing read-only gives the owner write permission (0200) back, and only then does the delete
  // succeed.
  EXPECT_EQ(Mode("ro") & 0200, 0200u);
  EXPECT_TRUE(DeleteFile(W("ro").c_str()));
}

TEST_F(Files, CreatingWithTheReadOnlyAttributeStillWritesThroughTheHandle) {
  // The read-only attribute applies only to the file as made. The handle returned by the same call
  // can still write, and the mode ends up with no write bits.
  HANDLE h = Open("new", GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written;
  EXPECT_TRUE(WriteFile(h, "data", 4, &written, nullptr));
  EXPECT_EQ(written, 4u);
  CloseHandle(h);
  EXPECT_EQ(Mode("new") & 0222, 0u);
  EXPECT_EQ(bftest::ReadFileBytes(P("new")), "data");
}

TEST_F(Files, FoldersOpenOnlyWithBackupSemantics) {
  fs::create_directories(P("dir"));
  SetLastError(0);
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, and the error is
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(Open("dir", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // With the flag, a handle asking only for FILE_WRITE_ATTRIBUTES is enough to set the folder's
  // write time and read it back exactly.
  HANDLE h = Open("dir", FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME when = bfwin::FileTimeFromUnix(1000000000, 0);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
  FILETIME got;
  EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(CompareFileTime(&got, &when), 0);
  CloseHandle(h);
}

TEST_F(Files, DeleteOnCloseRemovesTheFileWithTheLastHandle) {
  // The file exists while the handle is open and is gone once that single handle closes.
  HANDLE h = Open("temp", GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(P("temp")));
  CloseHandle(h);
  EXPECT_FALSE(fs::exists(P("temp")));
}

TEST_F(Files, ReadAndWriteMoveThePointerAndReadAtTheEndGivesNothing) {
  HANDLE h = Open("rw", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);  // at the end: success with nothing read
  // After the 11-byte write the pointer is at 11. Seeking to 6 and reading 5 bytes gives "world"
  // and leaves it at 11. Then -5 from the current position gives 6, and -1 from the end gives 10.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  ASSERT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 10u);

  // Positioned reads through an OVERLAPPED, as a synchronous handle does them.
  OVERLAPPED ov = {};
  // Offset 1 selects bytes 1 to 4, "ello", even though the file pointer stands at 10.
  ov.Offset = 1;
  ASSERT_TRUE(ReadFile(h, buf, 4, &n, &ov));
  EXPECT_EQ(std::string(buf, n), "ello");
  CloseHandle(h);

  // Each handle may only do what its access allows. A read-only handle refuses writes and a
  // write-only handle refuses reads, both with ERROR_ACCESS_DENIED.
  HANDLE ro = Open("rw", GENERIC_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(ro);
  HANDLE wo = Open("rw", GENERIC_WRITE, OPEN_EXISTING);
  EXPECT_FALSE(ReadFile(wo, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(wo);

  // wo has already been closed, so the same read now fails with ERROR_INVALID_HANDLE instead.
  EXPECT_FALSE(ReadFile(wo, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, SetFilePointerFollowsTheHighPartRules) {
  HANDLE h = Open("big", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);

  // Before the start: fails and stays put.
  EXPECT_EQ(SetFilePointer(h, -200, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  // 100 - 200 = -100, which is before the start. The call fails with ERROR_NEGATIVE_SEEK and the
  // position stays at 100.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 100u);

  // 5 GiB + 7 with the high part.
  LONG high = 1;
  // High part 1 and low part 0x40000007 give 2^32 + 0x40000007 = 0x140000007. The call returns the
  // low part and writes the high part back.
  EXPECT_EQ(SetFilePointer(h, 0x40000007, &high, FILE_BEGIN), 0x40000007u);
  EXPECT_EQ(high, 1);
  // The file is extended to the pointer. GetFileSize then splits the size into 0x40000007 low and
  // 1 high, and GetFileSizeEx returns it whole.
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 0x40000007u);
  EXPECT_EQ(sizeHigh, 1u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 0x140000007LL);

  // A low part of all ones is success when the last error says so.
  high = 0;
  // High 0 and low 0xFFFFFFFF is offset 4,294,967,295. That is a valid position whose low part
  // equals INVALID_SET_FILE_POINTER, so only the last error (NO_ERROR) tells it apart from a
  // failure.
  EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFFF), &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));

  // Without the high part the position must fit in 32 bits.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(NO_ERROR));

  LARGE_INTEGER to, now;
  to.QuadPart = -8;
  // The Ex form takes and returns the full 64-bit position: 8 before the end is 0x140000007 - 8 =
  // 0x13FFFFFFF.
  ASSERT_TRUE(SetFilePointerEx(h, to, &now, FILE_END));
  EXPECT_EQ(now.QuadPart, 0x140000007LL - 8);
  to.QuadPart = 3;
  ASSERT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
  // Truncating at 3 shrinks the file back, so the 32-bit GetFileSize is exact without a high part.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 3u);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
}

TEST_F(Files, AFullDiskIsReportedAsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // C:\dev\full reaches the Linux /dev/full device. It is a character device that fails every
  // write with ENOSPC, which must come back as ERROR_DISK_FULL.
  HANDLE h = CreateFile("C:\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_CHAR));
  // 99 is a sentinel, so the check that follows shows the failed write reset the count to 0.
  DWORD n = 99;
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
}

TEST_F(Files, PipesReportTheirTypeAndABrokenPipeAtTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The two pipe ends are wrapped as handles of kind Pipe, one with read access and one with write
  // access.
  HANDLE r = bfwin::HandleFromFd(fds[0], bfwin::FdObject::Kind::Pipe, GENERIC_READ);
  HANDLE w = bfwin::HandleFromFd(fds[1], bfwin::FdObject::Kind::Pipe, GENERIC_WRITE);
  EXPECT_EQ(GetFileType(r), static_cast<DWORD>(FILE_TYPE_PIPE));
  DWORD n;
  ASSERT_TRUE(WriteFile(w, "abc", 3, &n, nullptr));
  CloseHandle(w);
  char buf[10];
  ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "abc");
  // With the writer closed and "abc" already read, the end of a pipe is a failure with
  // ERROR_BROKEN_PIPE. At the end of a file, a read is a success with zero bytes.
  EXPECT_FALSE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  CloseHandle(r);

  // The standard error handle is valid, gives the same value on every call, and has a known type.
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
  EXPECT_NE(GetFileType(GetStdHandle(STD_ERROR_HANDLE)), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
}

TEST_F(Files, AttributesComeFromModeNameAndKind) {
  bftest::WriteFileBytes(P("file"), "x");
  bftest::WriteFileBytes(P(".dotfile"), "x");
  bftest::WriteFileBytes(P("ro"), "x");
  // 0444 leaves no write bit, which the attributes must report as read-only.
  chmod(P("ro").c_str(), 0444);
  fs::create_directories(P("dir"));
  fs::create_directories(P(".dotdir"));
  fs::create_directory_symlink(P("dir"), P("dirlink"));
  fs::create_symlink(P("file"), P("filelink"));
  fs::create_symlink(P("nowhere"), P("dangling"));
  // The Windows name for this file is written in the cases below with escaped bytes in place of
  // the colon.
  bftest::WriteFileBytes(P("a:b"), "x");

  struct Case {
    const char* rel;
    DWORD attributes;
  } cases[] = {
      {"file", FILE_ATTRIBUTE_ARCHIVE},
      {".dotfile", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {"ro", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {"dir", FILE_ATTRIBUTE_DIRECTORY},
      {"dir\\", FILE_ATTRIBUTE_DIRECTORY},
      {".dotdir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"dirlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"filelink", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
      {"a\xEF\x80\xBA" "b", FILE_ATTRIBUTE_ARCHIVE},
  };
  // The expected attributes follow these rules. A regular file is archive. A leading dot adds
  // hidden. A folder is a directory, also when named with a trailing backslash. A link adds
  // reparse point to its target's kind, and a dangling link has reparse point alone.
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributes(W(c.rel).c_str()), c.attributes) << c.rel;

  EXPECT_EQ(GetFileAttributes(W("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing name gives ERROR_FILE_NOT_FOUND, but a name under a missing folder gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributes(W("missing\\x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributes("C:\\"), FILE_ATTRIBUTE_DIRECTORY);

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesEx(W("file").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  // The one-byte file reports size 1 split into a low and a high part.
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
}

TEST_F(Files, SettingReadOnlyClearsEveryWriteBitAndClearingItGivesTheOwnerOne) {
  bftest::WriteFileBytes(P("f"), "x");
  chmod(P("f").c_str(), 0664);
  ASSERT_TRUE(SetFileAttributes(W("f").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  // 0664 set read-only becomes 0444, so every write bit goes. Clearing read-only restores only the
  // owner's bit, giving 0644 rather than the old 0664.
  EXPECT_EQ(Mode("f"), 0444u);
  ASSERT_TRUE(SetFileAttributes(W("f").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(Mode("f"), 0644u);
  ASSERT_TRUE(SetFileAttributes(W("f").c_str(), FILE_ATTRIBUTE_HIDDEN));  // nothing to do on Linux
  EXPECT_EQ(Mode("f"), 0644u);
  EXPECT_FALSE(SetFileAttributes(W("missing").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FoldersAreMadeAndRemovedWithWindowsErrors) {
  EXPECT_TRUE(CreateDirectory(W("d").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory(W("d").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The parent x does not exist, so the error is ERROR_PATH_NOT_FOUND rather than file not found.
  EXPECT_FALSE(CreateDirectory(W("x\\y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  bftest::WriteFileBytes(P("d/inside"), "x");
  // Three refusals follow: a non-empty folder gives ERROR_DIR_NOT_EMPTY, RemoveDirectory on a file
  // gives ERROR_DIRECTORY, and DeleteFile on a folder gives ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectory(W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectory(W("d\\inside").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFile(W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A link to a folder goes away as a folder; what it points at stays.
  fs::create_directory_symlink(P("d"), P("link"));
  EXPECT_TRUE(RemoveDirectory(W("link").c_str()));
  EXPECT_FALSE(fs::exists(P("link")));
  EXPECT_TRUE(fs::exists(P("d/inside")));

  EXPECT_TRUE(DeleteFile(W("d\\inside").c_str()));
  EXPECT_TRUE(RemoveDirectory(W("d").c_str()));
  // Removing a folder a second time gives ERROR_FILE_NOT_FOUND. A missing parent, as in "gone\\f",
  // gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(RemoveDirectory(W("d").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFile(W("gone").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFile(W("gone\\f").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, MoveFileNeverReplacesUnlessAsked) {
  bftest::WriteFileBytes(P("a"), "A");
  bftest::WriteFileBytes(P("b"), "B");
  // Unlike a POSIX rename, a plain move onto an existing name fails with ERROR_ALREADY_EXISTS and
  // leaves b's content alone.
  EXPECT_FALSE(MoveFile(W("a").c_str(), W("b").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(bftest::ReadFileBytes(P("b")), "B");

  EXPECT_TRUE(MoveFileEx(W("a").c_str(), W("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(bftest::ReadFileBytes(P("b")), "A");
  EXPECT_FALSE(fs::exists(P("a")));

  // The Windows name holds escaped bytes where the POSIX name read back on the next line has a
  // colon. The other characters pass through unchanged.
  EXPECT_TRUE(MoveFile(W("b").c_str(), W("日本語\xEF\x80\xBA" "名").c_str()));
  EXPECT_EQ(bftest::ReadFileBytes(P("日本語:名")), "A");

  fs::create_directories(P("dir/sub"));
  bftest::WriteFileBytes(P("c"), "C");
  // Even with MOVEFILE_REPLACE_EXISTING, a file cannot replace a folder. A folder itself moves
  // with everything inside it.
  EXPECT_FALSE(MoveFileEx(W("c").c_str(), W("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(MoveFile(W("dir").c_str(), W("moved").c_str()));
  EXPECT_TRUE(fs::is_directory(P("moved/sub")));

  EXPECT_FALSE(MoveFile(W("missing").c_str(), W("x").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFile(W("c").c_str(), W("nofolder\\x").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, MovingAFileToAnotherVolumeCopiesWhenAllowed) {
  // /dev/shm is a memory file system on most machines; without a second
  // volume there is nothing to show.
  struct stat a, b;
  // Runs only when /dev/shm exists, is writable, and lies on a different device (st_dev) from the
  // test folder.
  if (::stat("/dev/shm", &b) != 0 || ::stat(m_dir.Posix().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second volume";
  // The process id keeps runs that happen at the same time from using the same name.
  std::string other = "/dev/shm/bf-move-" + std::to_string(getpid());
  std::string otherWin = bftest::WinPathOf(other);
  bftest::WriteFileBytes(P("f"), "payload");
  FILETIME old = bfwin::FileTimeFromUnix(1200000000, 0);
  HANDLE h = Open("f", GENERIC_WRITE, OPEN_EXISTING);
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);

  // Without MOVEFILE_COPY_ALLOWED a move across devices fails with ERROR_NOT_SAME_DEVICE. With it,
  // the file is copied, the source is removed, and the earlier write time is kept.
  EXPECT_FALSE(MoveFileEx(W("f").c_str(), otherWin.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(MoveFileEx(W("f").c_str(), otherWin.c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_FALSE(fs::exists(P("f")));
  EXPECT_EQ(bftest::ReadFileBytes(other), "payload");
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesEx(otherWin.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &old), 0);
  ::unlink(other.c_str());
}

TEST_F(Files, CopyFileKeepsTheWriteTimeAndHonoursFailIfExists) {
  const FILETIME when = WriteSource("src");

  // dst does not exist yet, so fail-if-exists TRUE still succeeds. The copy gets both the full
  // content and the source's write time.
  ASSERT_TRUE(CopyFile(W("src").c_str(), W("dst").c_str(), TRUE));
  EXPECT_EQ(bftest::ReadFileBytes(P("dst")), std::string(200000, 'z'));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesEx(W("dst").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &when), 0);

  bftest::WriteFileBytes(P("other"), "other");
  EXPECT_FALSE(CopyFile(W("other").c_str(), W("dst").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(CopyFile(W("other").c_str(), W("dst").c_str(), FALSE));
  EXPECT_EQ(bftest::ReadFileBytes(P("dst")), "other");

  // Onto itself: refused, and the file is intact.
  EXPECT_FALSE(CopyFile(W("other").c_str(), W("other").c_str(), FALSE));
  EXPECT_EQ(bftest::ReadFileBytes(P("other")), "other");

  EXPECT_FALSE(CopyFile(W("missing").c_str(), W("x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CopyFile(W("other").c_str(), W("nofolder\\x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // A read-only original gives a read-only copy, which then refuses replacement.
  chmod(P("other").c_str(), 0444);
  // Copying the 0444 source gives a copy with no write bits. Replacing that copy then fails with
  // ERROR_ACCESS_DENIED even though fail-if-exists is FALSE.
  ASSERT_TRUE(CopyFile(W("other").c_str(), W("rocopy").c_str(), TRUE));
  EXPECT_EQ(Mode("rocopy") & 0222, 0u);
  EXPECT_FALSE(CopyFile(W("src").c_str(), W("rocopy").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Files, ALinkAtTheNameIsNeverFollowedToMakeOrChangeAFileElsewhere) {
  bftest::WriteFileBytes(P("elsewhere"), "keep");
  ::chmod(P("elsewhere").c_str(), 0644);
  ::symlink(P("elsewhere").c_str(), P("link").c_str());
  ::symlink(P("nowhere").c_str(), P("dangling").c_str());
  // A link at the name, dangling or not, counts as an existing file. CREATE_NEW fails with
  // ERROR_FILE_EXISTS instead of creating or opening the target.
  for (const char* rel : {"link", "dangling"}) {
    SetLastError(0);
    EXPECT_EQ(Open(rel, GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE) << rel;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << rel;
    // A link's attributes are its own, as on Windows.
    EXPECT_TRUE(SetFileAttributes(W(rel).c_str(), FILE_ATTRIBUTE_READONLY)) << rel;
  }
  // After the loop: the dangling link's target was never made, and the live link's target keeps
  // its content and its 0644 mode.
  EXPECT_FALSE(fs::exists(P("nowhere")));
  EXPECT_EQ(bftest::ReadFileBytes(P("elsewhere")), "keep");
  EXPECT_EQ(Mode("elsewhere"), 0644u);
}

TEST_F(Files, CopyFileToHandleWritesThroughTheHandleAlone) {
  const FILETIME when = WriteSource("src");
  ::chmod(P("src").c_str(), 0444);
  bftest::WriteFileBytes(P("elsewhere"), "keep");

  HANDLE h = Open("made", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Another process puts a link where the file was made.
  ::symlink(P("elsewhere").c_str(), P("made.swap").c_str());
  ::rename(P("made.swap").c_str(), P("made").c_str());
  // The copy must go into the file the handle has open, not the link that now stands at "made". So
  // elsewhere still reads "keep", and the handle reads back the full source with the source's
  // write time.
  ASSERT_TRUE(bfwin::CopyFileToHandle(W("src").c_str(), h));
  EXPECT_EQ(bftest::ReadFileBytes(P("elsewhere")), "keep");
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(ReadAll(h), std::string(200000, 'z'));
  FILETIME written;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  EXPECT_EQ(CompareFileTime(&written, &when), 0);
  CloseHandle(h);

  // Into itself, from a folder or from nothing: refused, and the file is intact.
  ::chmod(P("src").c_str(), 0644);
  // The mode was set back to 0644 first so that this open for writing succeeds before the copy is
  // attempted.
  h = Open("src", GENERIC_WRITE, OPEN_EXISTING);
  // Copying a file into a handle on that same file is refused with ERROR_SHARING_VIOLATION.
  EXPECT_FALSE(bfwin::CopyFileToHandle(W("src").c_str(), h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  fs::create_directories(P("dir"));
  // A folder as the source gives ERROR_ACCESS_DENIED, and a missing source gives
  // ERROR_FILE_NOT_FOUND. After all three refusals the source still holds its 200,000 bytes.
  EXPECT_FALSE(bfwin::CopyFileToHandle(W("dir").c_str(), h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(bfwin::CopyFileToHandle(W("missing").c_str(), h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(h);
  EXPECT_EQ(bftest::ReadFileBytes(P("src")), std::string(200000, 'z'));
}

TEST_F(Files, FileTimesAndInformationComeBackAsSet) {
  HANDLE h = Open("t", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME access = bfwin::FileTimeFromUnix(1100000000, 0);
  FILETIME write = bfwin::FileTimeFromUnix(1000000000, 123456700);
  // A creation time is passed too, but the test only checks that a nonzero one comes back.
  ASSERT_TRUE(SetFileTime(h, &write, &access, &write));
  FILETIME c, a, w;
  ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
  EXPECT_EQ(CompareFileTime(&a, &access), 0);
  EXPECT_EQ(CompareFileTime(&w, &write), 0);
  EXPECT_NE(bfwin::FileTimeValue(c), 0u);

  // A zero time leaves that time alone.
  FILETIME zero = {0, 0};
  ASSERT_TRUE(SetFileTime(h, nullptr, &zero, &zero));
  ASSERT_TRUE(GetFileTime(h, nullptr, &a, &w));
  // The write time still equals the earlier value, so the zero FILETIME was ignored rather than
  // stored.
  EXPECT_EQ(CompareFileTime(&w, &write), 0);

  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  // A fresh regular file reports archive, a single link, the write time just set, and the disk
  // file type.
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  EXPECT_EQ(CompareFileTime(&info.ftLastWriteTime, &write), 0);
  EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
  CloseHandle(h);
}

class Mapping : public Files {
protected:
  void SetUp() override {
    // The digits '0' to '9' repeat, so the byte at offset i is '0' + i % 10. For example, the
    // slice at 65536 starts with '6'.
    for (int i = 0; i < 200000; ++i) m_content.push_back(static_cast<char>('0' + i % 10));
    bftest::WriteFileBytes(P("data"), m_content);
    m_file = Open("data", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(m_file, INVALID_HANDLE_VALUE);
  }
  // A test may close m_file itself and set it to INVALID_HANDLE_VALUE, so only a handle that is
  // still open is closed here.
  void TearDown() override {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  }
  std::string m_content;
  HANDLE m_file = INVALID_HANDLE_VALUE;
};

// Letting a view's pages go is only a hint: the view reads the file again, and
// memory that is no file's view keeps what was written in it.
TEST_F(Mapping, UnlockingPagesKeepsTheirContent) {
  HANDLE map = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(map, nullptr);
  auto* view = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[150000], m_content[150000]);
  // The view was never locked, so unlocking fails with ERROR_NOT_LOCKED. The full compare
  // afterwards shows that every byte of the file is still visible.
  EXPECT_FALSE(VirtualUnlock(const_cast<char*>(view) + 10, 180000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(memcmp(view, m_content.data(), m_content.size()), 0);

  // A 1 MiB heap buffer that is no file's view must keep its 'x' bytes after the same unlock
  // attempt.
  std::vector<char> written(1 << 20, 'x');
  EXPECT_FALSE(VirtualUnlock(written.data(), written.size()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(std::count(written.begin(), written.end(), 'x'), static_cast<long>(written.size()));
  EXPECT_TRUE(UnmapViewOfFile(view));
  CloseHandle(map);
}

TEST_F(Mapping, AViewShowsTheFileAndOutlivesItsHandles) {
  HANDLE map = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 200000, "SharedMemory");
  ASSERT_NE(map, nullptr);
  auto* whole = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(memcmp(whole, m_content.data(), m_content.size()), 0);

  // Offset 65536 satisfies the view alignment that offset 100 fails in the next test. The 100
  // bytes shown are the file's bytes from 65536.
  auto* part = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 65536, 100));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::string(part, 100), m_content.substr(65536, 100));

  // Both the mapping handle and the file handle are closed while the views stay mapped. The last
  // byte must still read correctly.
  CloseHandle(map);
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  EXPECT_EQ(whole[199999], m_content[199999]);
  EXPECT_TRUE(UnmapViewOfFile(part));
  EXPECT_TRUE(UnmapViewOfFile(whole));
  // The view is already unmapped, so a second unmap fails with ERROR_INVALID_ADDRESS.
  EXPECT_FALSE(UnmapViewOfFile(whole));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST_F(Mapping, BadRequestsFailAsOnWindows) {
  HANDLE map = CreateFileMapping(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(map, nullptr);
  struct Case {
    DWORD access, offset;
    SIZE_T bytes;
    DWORD error;
  } cases[] = {
      {FILE_MAP_READ, 100, 10, ERROR_MAPPED_ALIGNMENT},
      {FILE_MAP_READ, 0, 200001, ERROR_ACCESS_DENIED},
      {FILE_MAP_READ, 262144, 0, ERROR_ACCESS_DENIED},
      {FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(map, c.access, 0, c.offset, c.bytes), nullptr) << c.offset;
    EXPECT_EQ(GetLastError(), c.error) << c.offset;
  }
  CloseHandle(map);

  // A read-write mapping over a read-only handle fails, and so does a read-only mapping of 300,000
  // bytes, which would need a larger file than the 200,000 bytes there are.
  EXPECT_EQ(CreateFileMapping(m_file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateFileMapping(m_file, nullptr, PAGE_READONLY, 0, 300000, nullptr), nullptr);

  bftest::WriteFileBytes(P("empty"), "");
  HANDLE empty = Open("empty", GENERIC_READ, OPEN_EXISTING);
  SetLastError(0);
  // An empty file with size 0 gives a mapping of no bytes, which fails with ERROR_FILE_INVALID.
  EXPECT_EQ(CreateFileMapping(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(empty);
}

// The properties box shows what Linux keeps beside the Windows attributes:
// the mode bits of the item itself, its owner and group by name, and what a
// link points to.
TEST_F(Files, PosixDetailsGiveModeOwnerAndLinkTarget) {
  bftest::WriteFileBytes(P("plain"), "x");
  ::chmod(P("plain").c_str(), 04751);
  ::symlink("plain", P("link").c_str());
  const struct passwd* pw = ::getpwuid(::getuid());
  const struct group* gr = ::getgrgid(::getgid());
  // When the user or group database has no entry, the expected name falls back to the numeric id.
  const std::string owner = pw ? pw->pw_name : std::to_string(::getuid());
  const std::string group = gr ? gr->gr_name : std::to_string(::getgid());

  bfwin::PosixFileDetails d;
  ASSERT_TRUE(bfwin::GetPosixFileDetails(W("plain").c_str(), &d));
  // The mode includes the file-type bits (S_IFREG) as well as the set-uid bit from 04751.
  EXPECT_EQ(static_cast<unsigned>(S_IFREG | 04751), d.mode);
  EXPECT_EQ(owner, d.owner);
  EXPECT_EQ(group, d.group);
  EXPECT_TRUE(d.linkTarget.empty());

  // The link is described as itself. Its target comes back as the relative text "plain" it was
  // made with.
  ASSERT_TRUE(bfwin::GetPosixFileDetails(W("link").c_str(), &d));
  EXPECT_TRUE(S_ISLNK(d.mode)) << "the link itself, not its target";
  EXPECT_EQ("plain", d.linkTarget);

  EXPECT_FALSE(bfwin::GetPosixFileDetails(W("missing").c_str(), &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(bfwin::GetPosixFileDetails(W("none\\missing").c_str(), &d));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

// An archive's Unix permissions reach a plain file as the files the program makes
// get theirs (less the umask, never a set-id or sticky bit); never a link's target,
// nor a folder.
TEST_F(Files, PosixPermissionsGoOnPlainFilesOnly) {
  // umask can only be read by setting it, so it is set to 0 and put back on the next line.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bftest::WriteFileBytes(P("plain"), "x");
  for (unsigned mode : {0755u, 0600u, 0444u, 04755u, 01777u, 0100640u}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(bfwin::SetPosixPermissions(W("plain").c_str(), mode));
    // Each mode goes through mode & 0777 & ~mask. With umask 022: 04755 gives 0755, 01777 gives
    // 0755, and 0100640 gives 0640, since the type bits are dropped too.
    EXPECT_EQ(Mode("plain"), mode & 0777 & ~mask);
  }
  ::chmod(P("plain").c_str(), 0600);
  ::symlink("plain", P("link").c_str());
  // A link is refused with ERROR_ACCESS_DENIED and its target keeps 0600.
  EXPECT_FALSE(bfwin::SetPosixPermissions(W("link").c_str(), 0777));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ(Mode("plain"), 0600u);
  std::filesystem::create_directory(P("folder"));
  const unsigned folder = Mode("folder");
  // A folder is refused as well, and its mode stays as it was made.
  EXPECT_FALSE(bfwin::SetPosixPermissions(W("folder").c_str(), 0700));
  EXPECT_EQ(Mode("folder"), folder);
  EXPECT_FALSE(bfwin::SetPosixPermissions(W("missing").c_str(), 0644));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

}  // namespace
