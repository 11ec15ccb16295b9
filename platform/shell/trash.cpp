// The freedesktop trash: moving items into it with their .trashinfo record,
// and emptying it (SHEmptyRecycleBin). An item goes to the home trash when
// it lives on the same file system, else to the trash at the top of its own
// file system ($topdir/.Trash/$uid when an administrator made .Trash, else
// $topdir/.Trash-$uid); it is never copied across file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "shell_private.h"
#include "win/dialog_hooks.h"
#include "win/dialog.h"

namespace bfwin {
namespace {

const int kMaxNameTries = 10000;

struct Trash {
  std::string dir;   // holds files/ and info/
  std::string base;  // Path= is relative to this; empty: absolute
};

using shell::Parent;

// A folder of our own inside a trash: there, a real folder (not a link), ours.
// 0, or why not: the folder could not be made (a full file system above all),
// or what is there is not ours.
int EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() ? 0 : EACCES;
}

bool HomeTrash(Trash* out) {
  const std::string data = XdgDataHome();
  if (data.empty() || !MakeFolders(data)) return false;
  out->dir = data + "/Trash";
  out->base.clear();
  return true;
}

dev_t DeviceOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_dev : (dev_t)-1;
}

// The top folder of the file system that holds `realFolder` (a resolved path).
std::string TopOfFileSystem(const std::string& realFolder) {
  const dev_t dev = DeviceOf(realFolder);
  std::string top = realFolder;
  while (top != "/") {
    std::string up = Parent(top);
    if (DeviceOf(up) != dev) break;
    top = up;
  }
  return top;
}

// The trash of that file system's top folder: .Trash/$uid when .Trash is a
// real, sticky folder (not a link someone planted), else .Trash-$uid.
bool TopTrash(const std::string& top, bool create, Trash* out) {
  const std::string uid = std::to_string(getuid());
  const std::string prefix = top == "/" ? "" : top;
  const std::string shared = prefix + "/.Trash";
  struct stat st;
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string mine = shared + "/" + uid;
    if (create ? EnsurePrivateFolder(mine) == 0 : (lstat(mine.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      out->dir = mine;
      out->base = top;
      return true;
    }
  }
  const std::string own = prefix + "/.Trash-" + uid;
  if (create ? EnsurePrivateFolder(own) == 0
             : (lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())) {
    out->dir = own;
    out->base = top;
    return true;
  }
  return false;
}

// Path= of the record: the path with every byte outside the unreserved set
// and '/' escaped as %XX.
std::string UrlEncoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out += (char)c;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// "name", then "name.2", "name.3"... keeping the extension last ("a.2.txt").
std::string Candidate(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing taken: no room
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

int MoveInto(const Trash& trash, const std::string& absolute, const std::string& item) {
  const std::string files = trash.dir + "/files", info = trash.dir + "/info";
  for (const std::string& folder : {trash.dir, files, info})
    if (const int err = EnsurePrivateFolder(folder)) return err;

  std::string recorded = absolute;
  if (!trash.base.empty()) recorded = absolute.substr(trash.base == "/" ? 1 : trash.base.size() + 1);
  char date[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string record = "[Trash Info]\nPath=" + UrlEncoded(recorded) + "\nDeletionDate=" + date + "\n";

  const std::string name = shell::Leaf(absolute);
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string candidate = Candidate(name, n);
    const std::string infoPath = info + "/" + candidate + ".trashinfo";
    // Creating the record first reserves the name against other programs
    // trashing at the same moment, as the trash's rules ask.
    int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    struct stat st;
    const std::string target = files + "/" + candidate;
    if (lstat(target.c_str(), &st) == 0) {
      close(fd);
      unlink(infoPath.c_str());
      continue;
    }
    const bool written = WriteAll(fd, record);
    // Why the record could not be written (a full file system above all), for the user.
    const int writeError = written ? 0 : errno;
    close(fd);
    if (!written) {
      unlink(infoPath.c_str());
      return writeError;
    }
    if (rename(item.c_str(), target.c_str()) != 0) {
      int err = errno;
      unlink(infoPath.c_str());
      return err;
    }
    return 0;
  }
  return EEXIST;
}

}  // namespace

TrashResult MoveToTrash(const std::string& posixPath, int* error) {
  *error = 0;
  struct stat item;
  if (lstat(posixPath.c_str(), &item) != 0) {
    *error = errno;
    return TrashResult::Failed;
  }
  // The record names the item by its folder's real path, so that it can be
  // found again whatever links led to it.
  char real[PATH_MAX];
  if (!realpath(Parent(posixPath).c_str(), real)) {
    *error = errno;
    return TrashResult::Failed;
  }
  const std::string folder = real;
  const std::string absolute = (folder == "/" ? "" : folder) + "/" + shell::Leaf(posixPath);

  Trash trash;
  if (!(HomeTrash(&trash) && DeviceOf(XdgDataHome()) == item.st_dev) && !TopTrash(TopOfFileSystem(folder), true, &trash))
    return TrashResult::NoTrash;
  *error = MoveInto(trash, absolute, posixPath);
  if (*error == EXDEV) return TrashResult::NoTrash;  // a bind mount or the like: still another file system
  return *error == 0 ? TrashResult::Moved : TrashResult::Failed;
}

}  // namespace bfwin

using namespace bfwin;

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

}  // namespace

HRESULT SHEmptyRecycleBin(HWND hwnd, LPCSTR pszRootPath, DWORD dwFlags) {
  std::vector<Trash> trashes;
  Trash home;
  const bool haveHome = HomeTrash(&home);
  if (!pszRootPath || !*pszRootPath) {
    if (haveHome) trashes.push_back(home);
  } else {
    // The recycle bin of a drive: the home trash belongs to the drive that
    // holds the home folder; a drive's own trash sits at its top.
    std::string full, driveRoot;
    if (!FullWinPath(pszRootPath, &full) || full.size() < 2 || full[1] != ':') return E_INVALIDARG;
    const char drive = full[0];
    if (!WinToPosix((std::string(1, drive) + ":\\").c_str(), &driveRoot)) return E_INVALIDARG;
    if (haveHome && PosixToWin(XdgDataHome())[0] == drive) trashes.push_back(home);
    Trash own;
    if (TopTrash(driveRoot, false, &own)) trashes.push_back(own);
  }

  std::vector<std::string> items;
  for (const Trash& t : trashes)
    for (const std::string& n : Entries(t.dir + "/files")) items.push_back(t.dir + "/files/" + n);
  if (items.empty()) return S_OK;

  if (!(dwFlags & SHERB_NOCONFIRMATION)) {
    std::string text, caption;
    if (items.size() == 1) {
      caption = "ファイルの削除の確認";
      text = "'" + items[0].substr(items[0].rfind('/') + 1) + "' を削除しますか?";
    } else {
      caption = "複数ファイルの削除の確認";
      text = "これらの " + std::to_string(items.size()) + " 個の項目を削除しますか?";
    }
    if (bfwin::ConfirmationBox(hwnd, text.c_str(), caption.c_str(), MB_ICONQUESTION) != IDYES)
      return HRESULT_FROM_WIN32(ERROR_CANCELLED);
  }

  bool ok = true;
  for (const Trash& t : trashes) {
    for (const std::string& n : Entries(t.dir + "/files"))
      if (RemoveTree(t.dir + "/files/" + n) != 0) ok = false;
    // Records whose item is gone (just now, or by another program) go too.
    for (const std::string& n : Entries(t.dir + "/info")) {
      const size_t ext = n.size() >= 10 ? n.size() - 10 : std::string::npos;
      if (ext == std::string::npos || n.compare(ext, 10, ".trashinfo") != 0) continue;
      struct stat st;
      if (lstat((t.dir + "/files/" + n.substr(0, ext)).c_str(), &st) != 0) unlink((t.dir + "/info/" + n).c_str());
    }
    unlink((t.dir + "/directorysizes").c_str());
  }
  return ok ? S_OK : E_FAIL;
}
