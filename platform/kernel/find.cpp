#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernelutil.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/namecase.h"
#include "win/paths.h"

namespace bfwin {
namespace {

size_t CharLen(const char* s) {
  auto c = static_cast<unsigned char>(*s);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;  // a broken sequence steps by what it has
  return n;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' and '?' over whole characters, letters compared without case.
bool Match(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (;;) {
        if (Match(p, n)) return true;
        if (!*n) return false;
        n += CharLen(n);
      }
    }
    if (!*n) return false;
    if (*p == '?') {
      ++p;
      n += CharLen(n);
      continue;
    }
    if (Fold(*p) != Fold(*n)) return false;
    ++p;
    ++n;
  }
  return !*n;
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
  size_t len = strlen(pattern);
  if (Match(pattern, name)) return true;
  // "x.*" also takes "x" with no extension, so "*.*" takes every name.
  if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' && !strchr(name, '.'))
    return Match(std::string(pattern, len - 2).c_str(), name);
  // "x." takes "x", a name with no extension.
  if (len >= 2 && pattern[len - 1] == '.' && !strchr(name, '.'))
    return Match(std::string(pattern, len - 1).c_str(), name);
  return false;
}

bool FindPathIgnoringCase(const char* winPath, std::string* found) {
  std::string posix;
  if (!winPath || !WinToPosix(winPath, &posix)) return false;
  struct stat st;
  if (::lstat(posix.c_str(), &st) == 0) {
    *found = winPath;
    return true;
  }
  const std::string path(winPath);
  const size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return false;
  const std::string name = path.substr(sep + 1);
  const size_t slash = posix.find_last_of('/');
  DIR* dir = ::opendir(slash == 0 ? "/" : posix.substr(0, slash).c_str());
  if (!dir) return false;
  std::string best;
  while (struct dirent* e = ::readdir(dir)) {
    const std::string win = PosixNameToWin(e->d_name);
    if (win.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < win.size() && same; ++i) same = Fold(win[i]) == Fold(name[i]);
    if (same && (best.empty() || win < best)) best = win;
  }
  ::closedir(dir);
  if (best.empty()) return false;
  *found = path.substr(0, sep + 1) + best;
  return true;
}

namespace {

// The state of one search: the names that matched, looked at as they are
// handed out so that a long folder costs one stat per name returned.
class FindObject : public KObject {
public:
  ~FindObject() override {
    if (m_dirFd >= 0) ::close(m_dirFd);
  }
  std::string m_folder;             // POSIX, no trailing '/' except the root
  int m_dirFd = -1;                 // the folder, open while a wildcard search runs
  std::vector<std::string> m_names;  // POSIX names
  size_t m_next = 0;
};

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsWild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Fills the next entry that still exists and has a Windows name that fits.
bool NextEntry(FindObject* f, WIN32_FIND_DATA* fd) {
  while (f->m_next < f->m_names.size()) {
    const std::string& name = f->m_names[f->m_next++];
    std::string win = PosixNameToWin(name);
    // A name that the private-use mapping made longer than any Windows name
    // is not listed: no caller's MAX_PATH buffer could hold it.
    if (win.size() >= MAX_PATH) continue;
    FileStat s;
    const bool found = f->m_dirFd >= 0 ? StatAt(f->m_dirFd, name, &s) : StatPath(Join(f->m_folder, name), &s);
    if (!found) continue;  // gone since the folder was read
    memset(fd, 0, sizeof *fd);
    CopyStatFields(s, fd);
    if (s.isLink) fd->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
    memcpy(fd->cFileName, win.c_str(), win.size() + 1);
    return true;
  }
  return false;
}

bool IsDriveRoot(const std::string& posixFolder) {
  for (const DriveMount& d : CurrentDrives())
    if (d.root == posixFolder) return true;
  return false;
}

}  // namespace
}  // namespace bfwin

using namespace bfwin;

namespace bfwin {
namespace {

HANDLE FindFirst(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData, bool foldersOnly) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string spec(lpFileName);
  size_t sep = spec.find_last_of("\\/");
  std::string folder, pattern;
  if (sep != std::string::npos) {
    folder = spec.substr(0, sep + 1);
    pattern = spec.substr(sep + 1);
  } else if (spec.size() >= 2 && spec[1] == ':') {
    folder = spec.substr(0, 2);
    pattern = spec.substr(2);
  } else {
    folder = ".";
    pattern = spec;
  }
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string posixFolder;
  if (!WinToPosix(folder.c_str(), &posixFolder)) return INVALID_HANDLE_VALUE;

  auto* f = new FindObject;
  f->m_folder = posixFolder;
  if (!IsWild(pattern)) {
    // One name: looked up directly, as the file system would.
    struct stat st;
    if (::stat(posixFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      delete f;
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    f->m_names.push_back(WinNameToPosix(pattern));
  } else {
    DIR* dir = ::opendir(posixFolder.c_str());
    if (!dir) {
      int err = errno;
      delete f;
      SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
      return INVALID_HANDLE_VALUE;
    }
    // "." and ".." come first, except at a drive root where Windows has none.
    bool dots = !IsDriveRoot(posixFolder);
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(dir)) {
      if (foldersOnly && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (WildcardMatch(pattern.c_str(), PosixNameToWin(name).c_str())) names.push_back(std::move(name));
    }
    f->m_dirFd = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    if (dots) {
      for (const char* d : {".", ".."})
        if (WildcardMatch(pattern.c_str(), d)) f->m_names.push_back(d);
    }
    f->m_names.insert(f->m_names.end(), names.begin(), names.end());
  }
  if (!NextEntry(f, lpFindFileData)) {
    delete f;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return InsertHandle(f);
}

}  // namespace
}  // namespace bfwin

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
  return FindFirst(lpFileName, lpFindFileData, false);
}

HANDLE FindFirstFileEx(LPCSTR lpFileName, FINDEX_INFO_LEVELS, LPVOID lpFindFileData, FINDEX_SEARCH_OPS fSearchOp,
                       LPVOID, DWORD) {
  return FindFirst(lpFileName, static_cast<LPWIN32_FIND_DATA>(lpFindFileData),
                   fSearchOp == FindExSearchLimitToDirectories);
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
  KRef<FindObject> f = LookupHandleAs<FindObject>(hFindFile);
  if (!f) return FALSE;
  if (!NextEntry(f.get(), lpFindFileData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  if (!LookupHandleAs<FindObject>(hFindFile)) return FALSE;
  return CloseKHandle(hFindFile);
}

bool bfwin::ListFolder(const std::string& posixFolder, const std::function<bool(const char*, bool)>& onItem) {
  const int fd = ::open(posixFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Read in large pieces straight from the system, with no stream around the
  // descriptor, which would look at it twice more.
  std::vector<char> buffer(32 * 1024);
  bool ok = true;
  while (ok) {
    const ssize_t nRead = ::getdents64(fd, buffer.data(), buffer.size());
    if (nRead <= 0) {
      ok = nRead == 0;
      break;
    }
    for (ssize_t nAt = 0; ok && nAt < nRead;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer.data() + nAt);
      nAt += e->d_reclen;
      if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
      unsigned char type = e->d_type;
      struct stat st;
      if (type == DT_UNKNOWN)  // a file system that keeps no kinds in its folders
        type = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_UNKNOWN
               : S_ISDIR(st.st_mode)                                   ? DT_DIR
               : S_ISREG(st.st_mode)                                   ? DT_REG
                                                                       : DT_UNKNOWN;
      ok = (type == DT_DIR || type == DT_REG) && onItem(e->d_name, type == DT_DIR);
    }
  }
  ::close(fd);
  return ok;
}
