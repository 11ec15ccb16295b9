/*
 * Turns Linux file metadata into the Windows view of it: a statx result becomes attributes,
 * FILETIMEs, size, a volume serial and an inode index in a FileStat. StatPath, StatAt and StatFd
 * differ only in how they reach the file (by path, by name under a folder descriptor, or by an
 * open descriptor), and each ends in Fill. Two further calls give POSIX detail Windows lacks: the
 * owner, group, mode and link target of a name, and setting a file's permission bits through the
 * process umask.
 */
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernelutil.h"
#include "win/file.h"
#include "win/paths.h"
#include "win/permissions.h"

namespace bfwin {
namespace {

FILETIME FromStatx(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

void Fill(const struct statx& sx, const std::string& name, bool isLink, FileStat* out) {
  DWORD a = 0;
  if (S_ISDIR(sx.stx_mode))
    a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (S_ISREG(sx.stx_mode))
    a |= FILE_ATTRIBUTE_ARCHIVE;
  if ((sx.stx_mode & 0222) == 0) a |= FILE_ATTRIBUTE_READONLY;
  // Only the base name counts, so a file inside a dot folder is not hidden.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (isLink) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  // NORMAL only when no other bit applies, as for a writable FIFO.
  if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
  out->attributes = a;
  out->access = FromStatx(sx.stx_atime);
  out->write = FromStatx(sx.stx_mtime);
  // Linux keeps no settable creation time: the birth time where the file
  // system records it, else the earlier of the change and write times.
  if (sx.stx_mask & STATX_BTIME) {
    out->creation = FromStatx(sx.stx_btime);
  } else {
    FILETIME c = FromStatx(sx.stx_ctime);
    out->creation = CompareFileTime(&c, &out->write) < 0 ? c : out->write;
  }
  out->size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  // Device major 8, minor 1 gives 0x800001.
  out->volumeSerial = (sx.stx_dev_major << 20) ^ sx.stx_dev_minor;
  out->ino = sx.stx_ino;
  out->links = sx.stx_nlink;
  out->mode = sx.stx_mode;
  out->isLink = isLink;
}

constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

std::string PosixBaseName(const std::string& posixPath) {
  size_t slash = posixPath.find_last_of('/');
  return slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
}

bool StatPath(const std::string& posixPath, FileStat* out) {
  struct statx sx;
  if (::statx(AT_FDCWD, posixPath.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) return false;
  bool isLink = S_ISLNK(sx.stx_mode);
  // A link reports its target's data but keeps the link flag; a broken link keeps its own data.
  if (isLink) {
    struct statx target;
    if (::statx(AT_FDCWD, posixPath.c_str(), 0, kMask, &target) == 0) sx = target;
  }
  Fill(sx, PosixBaseName(posixPath), isLink, out);
  return true;
}

bool StatAt(int dirFd, const std::string& name, FileStat* out) {
  struct statx sx;
  if (::statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) return false;
  const bool isLink = S_ISLNK(sx.stx_mode);
  if (isLink) {
    struct statx target;
    if (::statx(dirFd, name.c_str(), 0, kMask, &target) == 0) sx = target;
  }
  Fill(sx, name, isLink, out);
  return true;
}

bool StatFd(int fd, const std::string& posixPath, FileStat* out) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH, kMask, &sx) != 0) return false;
  // The descriptor is the opened object itself, so it is never a link; the path only supplies the
  // name for the hidden bit.
  Fill(sx, PosixBaseName(posixPath), false, out);
  return true;
}

BOOL GetPosixFileDetails(LPCSTR lpFileName, PosixFileDetails* pDetails) {
  std::string posix;
  if (!lpFileName || !pDetails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WinToPosix(lpFileName, &posix)) return FALSE;
  struct stat st;
  if (lstat(posix.c_str(), &st) != 0) return FailPath(errno, posix);
  *pDetails = PosixFileDetails();
  pDetails->mode = st.st_mode;
  // One buffer serves both lookups, since the user name is copied out before the group lookup
  // reuses it.
  std::vector<char> buf(16384);
  struct passwd pw, *pwFound = nullptr;
  if (getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &pwFound) == 0 && pwFound)
    pDetails->owner = pw.pw_name;
  else
    pDetails->owner = std::to_string(st.st_uid);
  struct group gr, *grFound = nullptr;
  if (getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &grFound) == 0 && grFound)
    pDetails->group = gr.gr_name;
  else
    pDetails->group = std::to_string(st.st_gid);
  if (S_ISLNK(st.st_mode)) {
    // A link's size is its target's length; some links report 0, so 4095 is allowed then.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1);
    const ssize_t n = readlink(posix.c_str(), target.data(), target.size());
    if (n >= 0) pDetails->linkTarget.assign(target.data(), static_cast<size_t>(n));
  }
  return TRUE;
}

namespace {

// The umask read without changing it (umask() sets it, which other threads would see).
mode_t ProcessUmask() {
  mode_t mask = 022;
  if (FILE* f = fopen("/proc/self/status", "re")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (strncmp(line, "Umask:", 6) == 0) {
        // The line reads as "Umask:" and an octal value; without it the default 022 stands.
        mask = static_cast<mode_t>(strtoul(line + 6, nullptr, 8)) & 0777;
        break;
      }
    fclose(f);
  }
  return mask;
}

}  // namespace

BOOL SetPosixPermissions(LPCSTR lpFileName, unsigned mode) {
  std::string posix;
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WinToPosix(lpFileName, &posix)) return FALSE;
  // The file itself, by a handle that a link cannot lead elsewhere.
  int fd = open(posix.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A file that may be written but not read, such as mode 0200, can still be changed.
  if (fd < 0 && errno == EACCES) fd = open(posix.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // O_NOFOLLOW fails with ELOOP when the name is a link, which is refused rather than followed.
  if (fd < 0 && errno == ELOOP) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fd < 0) return FailPath(errno, posix);
  struct stat st;
  DWORD nError = 0;
  if (fstat(fd, &st) != 0)
    nError = ErrorFromErrno(errno);
  else if (!S_ISREG(st.st_mode))
    nError = ERROR_ACCESS_DENIED;
  else if (fchmod(fd, static_cast<mode_t>(mode) & 0777 & ~ProcessUmask()) != 0)
    nError = ErrorFromErrno(errno);
  close(fd);
  if (nError == 0) return TRUE;
  SetLastError(nError);
  return FALSE;
}

}  // namespace bfwin
