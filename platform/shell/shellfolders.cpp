// Special folders from the XDG user directories and the usual Linux homes,
// and the item ID lists that carry them (the table is in shlobj.h).
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <shlobj.h>
#include <windows.h>

#include "shell_private.h"

namespace bfwin {
namespace {

const char kProgramFolderName[] = "BrineFarrow";
const size_t kUserDirsLimit = 64 * 1024;  // far more than any real user-dirs.dirs

bool IsAbsolute(const char* p) { return p && p[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& posix) {
  struct stat st;
  return stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasDotDotComponent(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// One value of user-dirs.dirs: "$HOME", "$HOME/..." or an absolute path, in
// double quotes, with backslash escapes, as the file's format allows. Any
// other form (another variable, a command, a relative path, "..") is refused
// rather than guessed at.
bool ParseUserDirValue(const std::string& raw, const std::string& home, std::string* out) {
  size_t end = raw.size();
  while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\t' || raw[end - 1] == '\r')) --end;
  if (end < 2 || raw[0] != '"' || raw[end - 1] != '"') return false;
  std::string value;
  bool startsWithHome = false;
  for (size_t i = 1; i < end - 1; ++i) {
    char c = raw[i];
    if (c == '\\') {
      if (++i >= end - 1) return false;
      value += raw[i];
    } else if (c == '"' || c == '`') {
      return false;
    } else if (c == '$') {
      if (i != 1 || raw.compare(2, 4, "HOME") != 0 || (raw[6] != '/' && raw[6] != '"')) return false;
      startsWithHome = true;
      i += 4;
    } else {
      value += c;
    }
  }
  if (startsWithHome)
    value = home + value;
  else if (value.empty() || value[0] != '/')
    return false;
  if (HasDotDotComponent(value)) return false;
  *out = WithoutTrailingSlashes(value);
  return true;
}

// The value of one XDG_<name>_DIR key of user-dirs.dirs; empty when the file
// or the key is missing or unusable. A later line wins, as when the shell
// reads the file.
std::string UserDir(const char* key) {
  std::string home = HomeFolder(), config = XdgConfigHome();
  if (home.empty() || config.empty()) return std::string();
  int fd = open((config + "/user-dirs.dirs").c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string();
  std::string text;
  char buf[4096];
  ssize_t n;
  while (text.size() < kUserDirsLimit && (n = read(fd, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
  close(fd);

  const std::string prefix = std::string(key) + "=";
  std::string found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    size_t start = pos;
    while (start < eol && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::string value;
    if (text.compare(start, prefix.size(), prefix) == 0 &&
        ParseUserDirValue(text.substr(start + prefix.size(), eol - start - prefix.size()), home, &value))
      found = value;
    pos = eol + 1;
  }
  return found;
}

// A user directory, or the home folder when it is not set or does not
// exist: xdg-user-dirs points a missing directory back at home too.
std::string UserDirOrHome(const char* key, const char* fallbackName) {
  std::string home = HomeFolder();
  if (home.empty()) return std::string();
  std::string dir = UserDir(key);
  if (dir.empty()) dir = home + "/" + fallbackName;
  return IsFolder(dir) ? dir : home;
}

std::string XdgHome(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  if (IsAbsolute(value)) return WithoutTrailingSlashes(value);
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + fallback;
}

// Marks our item ID lists: "BFsf", then the folder's kind and CSIDL, then the
// POSIX path and its NUL.
const BYTE kIdListMagic[4] = {'B', 'F', 's', 'f'};
const size_t kIdListHeader = sizeof(USHORT) + sizeof kIdListMagic + 2;

}  // namespace

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (IsAbsolute(home)) return WithoutTrailingSlashes(home);
  struct passwd pw, *result = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && IsAbsolute(result->pw_dir))
    return WithoutTrailingSlashes(result->pw_dir);
  return std::string();
}

std::string XdgConfigHome() { return XdgHome("XDG_CONFIG_HOME", "/.config"); }
std::string XdgDataHome() { return XdgHome("XDG_DATA_HOME", "/.local/share"); }

bool MakeFolders(const std::string& posixPath, unsigned mode) {
  if (posixPath.empty() || posixPath[0] != '/') return false;
  for (size_t slash = posixPath.find('/', 1);; slash = posixPath.find('/', slash + 1)) {
    std::string part = slash == std::string::npos ? posixPath : posixPath.substr(0, slash);
    if (mkdir(part.c_str(), (mode_t)mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(posixPath);
}

HRESULT ResolveSpecialFolder(int csidl, bool create, ShellFolder* out) {
  ShellFolder f;
  f.csidl = csidl;
  bool ours = false;  // a folder of our own, made when missing
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      f.posix = UserDirOrHome("XDG_DESKTOP_DIR", "Desktop");
      break;
    case CSIDL_PERSONAL:
      f.posix = UserDirOrHome("XDG_DOCUMENTS_DIR", "Documents");
      break;
    case CSIDL_FAVORITES:
    case CSIDL_SENDTO: {
      std::string config = XdgConfigHome();
      if (!config.empty())
        f.posix = config + "/" + kProgramFolderName + (csidl == CSIDL_SENDTO ? "/SendTo" : "/Favorites");
      ours = true;
      break;
    }
    case CSIDL_STARTMENU:
    case CSIDL_PROGRAMS: {
      std::string data = XdgDataHome();
      if (!data.empty()) f.posix = data + "/applications";
      break;
    }
    case CSIDL_FONTS:
      f.posix = "/usr/share/fonts";
      break;
    case CSIDL_WINDOWS:
      f.posix = WindowsFolderPosix();  // the same as GetWindowsDirectory's
      break;
    case CSIDL_SYSTEM:
      f.posix = SystemFolderPosix();
      break;
    case CSIDL_PROGRAM_FILES:
      f.posix = "/opt";
      break;
    case CSIDL_DRIVES:
      f.posix = "/";
      f.isVirtual = true;
      break;
    case CSIDL_BITBUCKET: {
      std::string data = XdgDataHome();
      if (!data.empty()) f.posix = data + "/Trash/files";
      f.isVirtual = true;
      ours = true;  // the trash's own folders are made by whoever first needs them
      break;
    }
    case CSIDL_INTERNET_CACHE:
      // Where the browsers, with every other program, keep their caches.
      f.posix = XdgHome("XDG_CACHE_HOME", "/.cache");
      break;
    case CSIDL_RECENT:
    case CSIDL_NETWORK:
    case CSIDL_CONTROLS:
    case CSIDL_PRINTERS:
    case CSIDL_CONNECTIONS:
    case CSIDL_COOKIES:
    case CSIDL_HISTORY:
      return E_FAIL;
    default:
      return E_INVALIDARG;
  }
  if (f.posix.empty()) return E_FAIL;
  if (!IsFolder(f.posix) && !((ours || create) && MakeFolders(f.posix))) return E_FAIL;
  *out = f;
  return S_OK;
}

LPITEMIDLIST NewIdList(const ShellFolder& folder) {
  const size_t itemSize = kIdListHeader + folder.posix.size() + 1;
  if (itemSize > 0xFFFF) return nullptr;
  BYTE* p = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
  if (!p) return nullptr;
  USHORT cb = (USHORT)itemSize, end = 0;
  memcpy(p, &cb, sizeof cb);
  memcpy(p + sizeof(USHORT), kIdListMagic, sizeof kIdListMagic);
  p[sizeof(USHORT) + 4] = folder.isVirtual ? 1 : 0;
  p[sizeof(USHORT) + 5] = (BYTE)folder.csidl;
  memcpy(p + kIdListHeader, folder.posix.c_str(), folder.posix.size() + 1);
  memcpy(p + itemSize, &end, sizeof end);
  return reinterpret_cast<LPITEMIDLIST>(p);
}

bool ReadIdList(LPCITEMIDLIST pidl, ShellFolder* out) {
  if (!pidl) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(pidl);
  USHORT cb;
  memcpy(&cb, p, sizeof cb);
  if (cb <= kIdListHeader || memcmp(p + sizeof(USHORT), kIdListMagic, sizeof kIdListMagic) != 0) return false;
  const char* path = reinterpret_cast<const char*>(p + kIdListHeader);
  const size_t room = cb - kIdListHeader;
  if (memchr(path, 0, room) != path + room - 1) return false;
  out->isVirtual = p[sizeof(USHORT) + 4] != 0;
  out->csidl = p[sizeof(USHORT) + 5];
  out->posix = path;
  return true;
}

}  // namespace bfwin

using namespace bfwin;

namespace {

// Windows writes at most MAX_PATH into these buffers; a longer path fails
// instead of running past the caller's buffer.
BOOL CopyFolderPath(const ShellFolder& f, LPSTR pszPath) {
  if (!pszPath) return FALSE;
  pszPath[0] = '\0';
  if (f.isVirtual) return FALSE;
  std::string win = PosixToWin(f.posix);
  if (win.size() >= MAX_PATH) return FALSE;
  memcpy(pszPath, win.c_str(), win.size() + 1);
  return TRUE;
}

}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND, int nFolder, LPITEMIDLIST* ppidl) {
  if (!ppidl) return E_INVALIDARG;
  *ppidl = nullptr;
  ShellFolder f;
  HRESULT hr = ResolveSpecialFolder(nFolder, false, &f);
  if (FAILED(hr)) return hr;
  *ppidl = NewIdList(f);
  return *ppidl ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath) {
  ShellFolder f;
  if (!ReadIdList(pidl, &f)) {
    if (pszPath) pszPath[0] = '\0';
    return FALSE;
  }
  return CopyFolderPath(f, pszPath);
}

BOOL SHGetSpecialFolderPath(HWND, LPSTR lpszPath, int nFolder, BOOL fCreate) {
  ShellFolder f;
  if (FAILED(ResolveSpecialFolder(nFolder, fCreate != FALSE, &f))) {
    if (lpszPath) lpszPath[0] = '\0';
    return FALSE;
  }
  return CopyFolderPath(f, lpszPath);
}
