// Removing a tree without ever following a symbolic link: each folder is
// opened relative to its parent's descriptor with O_NOFOLLOW, so a folder
// swapped for a link while we work cannot lead the removal elsewhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell_private.h"

namespace bfwin {
namespace {

const int kMaxDepth = 4096;

int RemoveAt(int parentFd, const char* name, int depth) {
  struct stat st;
  if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
  if (depth > kMaxDepth) return ELOOP;
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* d = fdopendir(fd);
  if (!d) {
    int err = errno;
    close(fd);
    return err;
  }
  int result = 0;
  // Removing while reading can make readdir skip entries, so read again
  // until a pass removes nothing.
  for (bool removed = true; removed && result == 0;) {
    removed = false;
    rewinddir(d);
    while (struct dirent* e = readdir(d)) {
      if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
      result = RemoveAt(dirfd(d), e->d_name, depth + 1);
      if (result != 0) break;
      removed = true;
    }
  }
  closedir(d);
  if (result != 0) return result;
  return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

int RemoveTree(const std::string& posixPath) {
  if (posixPath.empty() || posixPath == "/") return EINVAL;
  size_t slash = posixPath.rfind('/');
  std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : posixPath.substr(0, slash));
  std::string name = slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
  int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = RemoveAt(fd, name.c_str(), 0);
  close(fd);
  return result;
}

}  // namespace bfwin
