#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernelutil.h"
#include "win/fdobject.h"
#include "win/file.h"
#include "win/paths.h"

using namespace bfwin;

namespace {

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

bool FullWrite(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies the bytes from one descriptor to another; false with errno set.
bool CopyBytes(int in, int out) {
  bool plain = false;
  for (;;) {
    if (!plain) {
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return false;
      plain = true;  // a file system or kernel that cannot: plain reads and writes
    }
    char buf[1 << 16];
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!FullWrite(out, buf, static_cast<size_t>(n))) return false;
  }
}

class Fd {
public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }
  int release() { int fd = m_fd; m_fd = -1; return fd; }

private:
  int m_fd;
};

// Opens a file to copy from, which must not be a folder; -1, with the error set, otherwise.
int OpenCopySource(const std::string& from, struct stat* src) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) {
    FailPath(errno, from);
    return -1;
  }
  if (::fstat(in.get(), src) != 0) {
    FailFromErrno();
    return -1;
  }
  if (S_ISDIR(src->st_mode)) {
    Fail(ERROR_ACCESS_DENIED);
    return -1;
  }
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  return in.release();
}

// The bytes, then, as on Windows, the original's write time and read-only state
// (readOnlyMode: the mode a read-only copy takes); false with errno set.
bool CopyContent(int in, const struct stat& src, int out, mode_t readOnlyMode) {
  if (!CopyBytes(in, out)) return false;
  struct timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
  ::futimens(out, times);
  if ((src.st_mode & 0222) == 0) ::fchmod(out, readOnlyMode & ~0222);
  return true;
}

// CopyFile's work on POSIX paths; also the cross-device half of MoveFileEx.
bool CopyPosixFile(const std::string& from, const std::string& to, bool failIfExists) {
  struct stat src;
  Fd in(OpenCopySource(from, &src));
  if (in.get() < 0) return false;

  struct stat dst;
  bool existed = ::stat(to.c_str(), &dst) == 0;
  if (existed) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst)) return Fail(ERROR_ACCESS_DENIED);
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  Fd out(::open(to.c_str(), flags, src.st_mode & 0777));
  if (out.get() < 0) {
    if (errno == EEXIST) return Fail(ERROR_FILE_EXISTS);
    return FailPath(errno, to);
  }
  bool ok = CopyContent(in.get(), src, out.get(), existed ? dst.st_mode : src.st_mode);
  int err = errno;
  if (ok) {
    ok = ::close(out.release()) == 0;
    err = errno;
  }
  if (!ok) {
    // A half-written copy is not left behind, as on Windows.
    ::unlink(to.c_str());
    SetLastError(ErrorFromErrno(err));
    return false;
  }
  return true;
}

bool Map(LPCSTR win, std::string* posix) { return WinToPosix(win, posix); }

}  // namespace

DWORD GetFileAttributes(LPCSTR lpFileName) {
  std::string posix;
  if (!Map(lpFileName, &posix)) return INVALID_FILE_ATTRIBUTES;
  FileStat s;
  if (!StatPath(posix, &s)) {
    FailPath(errno, posix);
    return INVALID_FILE_ATTRIBUTES;
  }
  return s.attributes;
}

BOOL GetFileAttributesEx(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
  std::string posix;
  if (!Map(lpFileName, &posix)) return FALSE;
  FileStat s;
  if (!StatPath(posix, &s)) return FailPath(errno, posix);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  CopyStatFields(s, d);
  return TRUE;
}

// Only the read-only state lives in the file's mode; hidden comes from the
// name and the other attributes have no Linux counterpart, so they are ignored.
// A link's attributes are its own, as on Windows: what it points to is left as it
// is (a Linux link has no mode to set), even where the name became a link after the look.
BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes) {
  std::string posix;
  if (!Map(lpFileName, &posix)) return FALSE;
  struct stat st;
  if (::lstat(posix.c_str(), &st) != 0) return FailPath(errno, posix);
  if (S_ISLNK(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  mode_t want = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? mode & ~0222 : ((mode & 0222) ? mode : mode | 0200);
  if (want == mode || ::fchmodat(AT_FDCWD, posix.c_str(), want, AT_SYMLINK_NOFOLLOW) == 0) return TRUE;
  if (errno == EOPNOTSUPP) return TRUE;  // a link by now
  return FailPath(errno, posix);
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string posix;
  if (!Map(lpPathName, &posix)) return FALSE;
  if (::mkdir(posix.c_str(), 0777) == 0) return TRUE;
  if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
  return FailFromErrno();
}

// A link to a folder is removed as a folder, as a directory link is on Windows;
// its target is left alone.
BOOL RemoveDirectory(LPCSTR lpPathName) {
  std::string posix;
  if (!Map(lpPathName, &posix)) return FALSE;
  struct stat st;
  if (::lstat(posix.c_str(), &st) != 0) return FailPath(errno, posix);
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (::stat(posix.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY);
    if (::unlink(posix.c_str()) != 0) return FailFromErrno();
    return TRUE;
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (::rmdir(posix.c_str()) == 0) return TRUE;
  if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return FailPath(errno, posix);
}

BOOL DeleteFile(LPCSTR lpFileName) {
  std::string posix;
  if (!Map(lpFileName, &posix)) return FALSE;
  struct stat st;
  if (::lstat(posix.c_str(), &st) != 0) return FailPath(errno, posix);
  // As on Windows: folders and read-only files are not deleted, even for root.
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(posix.c_str()) != 0) return FailPath(errno, posix);
  return TRUE;
}

BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  // Linux keeps no list of renames to do at the next start.
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  std::string from, to;
  if (!Map(lpExistingFileName, &from)) return FALSE;
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (!Map(lpNewFileName, &to)) return FALSE;
  // A name not taken yet, the common case (a run moving in file after file), is one
  // call; anything else is looked at closely below.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  struct stat src, dst;
  if (::lstat(from.c_str(), &src) != 0) return FailPath(errno, from);
  bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  if (::lstat(to.c_str(), &dst) == 0 && !(dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)) {
    if (!replace) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst)) return Fail(ERROR_ACCESS_DENIED);
  }
  int r = replace ? ::rename(from.c_str(), to.c_str())
                  : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without atomic no-replace renames: checked above, rename now.
    r = ::rename(from.c_str(), to.c_str());
  }
  if (r == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return FailPath(errno, to);
  // Another volume: files are copied and the original deleted, as on Windows;
  // folders are not moved across volumes.
  if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(src.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  if (!CopyPosixFile(from, to, !replace)) return FALSE;
  ::unlink(from.c_str());
  return TRUE;
}

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from, to;
  if (!Map(lpExistingFileName, &from) || !Map(lpNewFileName, &to)) return FALSE;
  return CopyPosixFile(from, to, bFailIfExists);
}

BOOL bfwin::CopyFileToHandle(LPCSTR lpExistingFileName, HANDLE hFile) {
  KRef<FdObject> target = LookupHandleAs<FdObject>(hFile);
  if (!target || target->GetKind() != FdObject::Kind::File) return Fail(ERROR_INVALID_HANDLE);
  std::string from;
  if (!Map(lpExistingFileName, &from)) return FALSE;
  struct stat src, dst;
  Fd in(OpenCopySource(from, &src));
  if (in.get() < 0) return FALSE;
  if (::fstat(target->Fd(), &dst) != 0) return FailFromErrno();
  if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return Fail(ERROR_SHARING_VIOLATION);
  if (!CopyContent(in.get(), src, target->Fd(), dst.st_mode)) return FailFromErrno();
  return TRUE;
}
