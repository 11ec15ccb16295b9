#include "win/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "kernelutil.h"
#include "win/fdobject.h"
#include "win/paths.h"

using namespace bfwin;

namespace {

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

KRef<FdObject> FdFromHandle(HANDLE h) { return LookupHandleAs<FdObject>(h); }

bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

// Opens without following the caller into a blocking open of a FIFO; CreateFile
// goes back to ordinary blocking reads and writes once it has seen what it opened.
int OpenPath(const std::string& posix, int flags, mode_t mode) {
  int fd;
  do fd = ::open(posix.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// A synchronous handle given an OVERLAPPED reads and writes at its offset; -1: at the file pointer.
off_t OffsetOf(const OVERLAPPED* ov) {
  return ov ? static_cast<off_t>((static_cast<ULONGLONG>(ov->OffsetHigh) << 32) | ov->Offset) : -1;
}

HANDLE FailCreate(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE) {
  std::string posix;
  if (!WinToPosix(lpFileName, &posix)) return INVALID_HANDLE_VALUE;
  bool wantRead = dwDesiredAccess & kReadAccess;
  bool wantWrite = dwDesiredAccess & kWriteAccess;
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwCreationDisposition == TRUNCATE_EXISTING && !wantWrite))
    return FailCreate(ERROR_INVALID_PARAMETER);

  int access = wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH) access |= O_DSYNC;
  mode_t createMode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // A file created for execution must be runnable here, where a program needs
  // the execute bits that Windows does not have.
  if (dwDesiredAccess & GENERIC_EXECUTE) createMode |= (createMode & 0444) >> 2;
  bool truncate = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
  bool mayCreate = dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != TRUNCATE_EXISTING;

  // A new file is made in one call: O_EXCL opens no FIFO, folder, link or existing
  // file, so nothing needs a look beforehand or afterwards. Only a name already taken
  // goes the long way. (O_NOFOLLOW says again what O_EXCL already means: a link
  // planted at the name is never followed to make a file elsewhere.)
  int fd = -1;
  if (mayCreate) {
    do fd = ::open(posix.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) {
      FailPath(errno, posix);
      return INVALID_HANDLE_VALUE;
    }
    if (fd < 0 && dwCreationDisposition == CREATE_NEW) return FailCreate(ERROR_FILE_EXISTS);
  }
  bool existed = false;
  bool isDir = false;
  if (fd < 0) {
    // As on Windows, a read-only file refuses write access and replacement even
    // to a user (root) whom Linux would let through.
    struct stat st;
    // An opening that only reads what is there needs no look first: the descriptor's
    // own look below tells a folder.
    const bool bLook = mayCreate || wantWrite || truncate;
    existed = bLook && ::stat(posix.c_str(), &st) == 0;
    if (existed) {
      if (dwCreationDisposition == CREATE_NEW) return FailCreate(ERROR_FILE_EXISTS);
      if (S_ISDIR(st.st_mode) && (wantWrite || truncate || !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)))
        return FailCreate(ERROR_ACCESS_DENIED);
      if ((wantWrite || truncate) && IsReadOnlyFile(st)) return FailCreate(ERROR_ACCESS_DENIED);
    }

    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
      if (existed || !mayCreate) {
        fd = OpenPath(posix, access | (truncate && existed ? O_TRUNC : 0), 0);
        // Without read or write access the handle only serves times and sizes,
        // which a file we may not read still has.
        if (fd < 0 && errno == EACCES && !wantRead && !wantWrite) fd = OpenPath(posix, O_PATH, 0);
        if (fd < 0 && errno == ENOENT && mayCreate) {
          existed = false;
          continue;
        }
      } else {
        fd = OpenPath(posix, access | O_CREAT | O_EXCL, createMode);
        if (fd < 0 && errno == EEXIST) {
          if (dwCreationDisposition == CREATE_NEW) return FailCreate(ERROR_FILE_EXISTS);
          existed = true;
          continue;
        }
      }
      if (fd < 0) {
        FailPath(errno, posix);
        return INVALID_HANDLE_VALUE;
      }
    }
    if (fd < 0) return FailCreate(ERROR_ACCESS_DENIED);

    const bool bLooked = ::fstat(fd, &st) == 0;
    isDir = bLooked && S_ISDIR(st.st_mode);
    // Files and folders never block, whatever the flag says: two calls saved on
    // each of the thousands of files a run opens.
    if (!bLooked || (!S_ISREG(st.st_mode) && !isDir)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (isDir && !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
      ::close(fd);
      return FailCreate(ERROR_ACCESS_DENIED);
    }
  }
  auto* obj = new FdObject(fd, isDir ? FdObject::Kind::Directory : FdObject::Kind::File);
  obj->m_access = dwDesiredAccess;
  obj->m_posixPath = posix;
  obj->m_deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  HANDLE h = InsertHandle(obj);
  bool reportExisting = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

// Reads until the count is met or the end is reached, as Windows does for files;
// a pipe gives what is there. A pipe whose writers are all gone fails with
// ERROR_BROKEN_PIPE, as an anonymous pipe does on Windows.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  bool isPipe = f->GetKind() == FdObject::Kind::Pipe;
  bool partialOk = isPipe || f->GetKind() == FdObject::Kind::Console;
  off_t offset = OffsetOf(lpOverlapped);
  auto* p = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t n = offset >= 0 ? ::pread(f->Fd(), p + done, nNumberOfBytesToRead - done, offset + done)
                            : ::read(f->Fd(), p + done, nNumberOfBytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : errno == EISDIR ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
      return FALSE;
    }
    if (n == 0) {
      if (isPipe && done == 0 && nNumberOfBytesToRead > 0) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
      }
      break;
    }
    done += static_cast<DWORD>(n);
    if (partialOk) break;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  off_t offset = OffsetOf(lpOverlapped);
  const auto* p = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = offset >= 0 ? ::pwrite(f->Fd(), p + done, nNumberOfBytesToWrite - done, offset + done)
                            : ::write(f->Fd(), p + done, nNumberOfBytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      SetLastError(n == 0 ? ERROR_DISK_FULL : errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

namespace {

bool Seek(HANDLE hFile, LONGLONG distance, DWORD method, LONGLONG* newPos) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return false;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t base = 0;
  if (whence == SEEK_CUR) base = ::lseek(f->Fd(), 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st;
    base = ::fstat(f->Fd(), &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) {
    SetLastError(errno == ESPIPE ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
    return false;
  }
  LONGLONG target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  if (::lseek(f->Fd(), target, SEEK_SET) < 0) {
    SetLastError(errno == ESPIPE ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
    return false;
  }
  *newPos = target;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  LONGLONG distance = lpDistanceToMoveHigh
                          ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<DWORD>(lDistanceToMove))
                          : static_cast<LONGLONG>(lDistanceToMove);
  LONGLONG pos;
  if (!lpDistanceToMoveHigh) {
    // Without the high part the new position must fit in 32 bits; the file
    // pointer is left where it was otherwise.
    LONGLONG now;
    if (!Seek(hFile, 0, FILE_CURRENT, &now)) return INVALID_SET_FILE_POINTER;
    if (!Seek(hFile, distance, dwMoveMethod, &pos)) return INVALID_SET_FILE_POINTER;
    if (pos > 0xFFFFFFFELL) {
      Seek(hFile, now, FILE_BEGIN, &pos);
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
  } else if (!Seek(hFile, distance, dwMoveMethod, &pos)) {
    return INVALID_SET_FILE_POINTER;
  }
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(pos >> 32);
  SetLastError(NO_ERROR);  // a low part of 0xFFFFFFFF is told from failure by this
  return static_cast<DWORD>(pos);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  LONGLONG pos;
  if (!Seek(hFile, liDistanceToMove.QuadPart, dwMoveMethod, &pos)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = pos;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->Fd(), &st) != 0) return FailFromErrno();
  lpFileSize->QuadPart = S_ISREG(st.st_mode) ? st.st_size : 0;
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size.QuadPart);
}

BOOL SetEndOfFile(HANDLE hFile) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  off_t pos = ::lseek(f->Fd(), 0, SEEK_CUR);
  if (pos < 0) return FailFromErrno();
  int r;
  do r = ::ftruncate(f->Fd(), pos);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    SetLastError(errno == EBADF || errno == EINVAL ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  if (::fsync(f->Fd()) == 0 || errno == EINVAL || errno == EROFS) return TRUE;  // pipes and terminals hold nothing
  return FailFromErrno();
}

DWORD GetFileType(HANDLE hFile) {
  KRef<FdObject> f = FdFromHandle(hFile);
  struct stat st;
  if (!f || ::fstat(f->Fd(), &st) != 0) return FILE_TYPE_UNKNOWN;
  SetLastError(NO_ERROR);
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

// One handle per standard stream, made on first use. A handle the program has
// closed is not brought back (its descriptor is gone too), as on Windows.
HANDLE GetStdHandle(DWORD nStdHandle) {
  int fd = nStdHandle == STD_INPUT_HANDLE ? 0 : nStdHandle == STD_OUTPUT_HANDLE ? 1 : nStdHandle == STD_ERROR_HANDLE ? 2 : -1;
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  static std::mutex lock;
  static HANDLE handles[3];
  static bool made[3];
  std::lock_guard<std::mutex> g(lock);
  if (!made[fd]) {
    made[fd] = true;
    struct stat st;
    if (::fstat(fd, &st) != 0) return handles[fd] = nullptr;
    FdObject::Kind kind = S_ISCHR(st.st_mode)                            ? FdObject::Kind::Console
                          : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? FdObject::Kind::Pipe
                                                                         : FdObject::Kind::File;
    handles[fd] = HandleFromFd(fd, kind, fd == 0 ? GENERIC_READ : GENERIC_WRITE);
  }
  return handles[fd];
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  FileStat s;
  if (!StatFd(f->Fd(), f->m_posixPath, &s)) return FailFromErrno();
  if (lpCreationTime) *lpCreationTime = s.creation;
  if (lpLastAccessTime) *lpLastAccessTime = s.access;
  if (lpLastWriteTime) *lpLastWriteTime = s.write;
  return TRUE;
}

namespace {

// A null pointer, a zero time and the all-ones "stop updating" time all leave
// a time as it is.
struct timespec TimeOrOmit(const FILETIME* ft) {
  struct timespec ts{0, UTIME_OMIT};
  if (!ft) return ts;
  ULONGLONG v = FileTimeValue(*ft);
  if (v == 0 || v == ~0ull) return ts;
  int64_t sec;
  long ns;
  UnixFromFileTime(*ft, &sec, &ns);
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = ns;
  return ts;
}

}  // namespace

// The creation time cannot be set on Linux and is ignored.
BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  struct timespec times[2] = {TimeOrOmit(lpLastAccessTime), TimeOrOmit(lpLastWriteTime)};
  if (::futimens(f->Fd(), times) == 0) return TRUE;
  // A handle opened for attributes only holds an O_PATH descriptor.
  if (errno == EBADF && !f->m_posixPath.empty() && ::utimensat(AT_FDCWD, f->m_posixPath.c_str(), times, 0) == 0)
    return TRUE;
  return FailFromErrno();
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION info) {
  KRef<FdObject> f = FdFromHandle(hFile);
  if (!f) return FALSE;
  FileStat s;
  if (!StatFd(f->Fd(), f->m_posixPath, &s)) return FailFromErrno();
  CopyStatFields(s, info);
  info->dwVolumeSerialNumber = s.volumeSerial;
  info->nNumberOfLinks = s.links;
  info->nFileIndexHigh = static_cast<DWORD>(s.ino >> 32);
  info->nFileIndexLow = static_cast<DWORD>(s.ino);
  return TRUE;
}
