#include "win/paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernelutil.h"
#include "win/text.h"

namespace bfwin {

// ---------------------------------------------------------------------------
// Shared helpers

DWORD CopyOutString(const std::string& s, DWORD nBufferLength, LPSTR lpBuffer) {
  if (!lpBuffer || nBufferLength <= s.size()) return static_cast<DWORD>(s.size() + 1);
  memcpy(lpBuffer, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

std::string PosixParent(const std::string& posixPath) {
  size_t slash = posixPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return posixPath.substr(0, slash);
}

DWORD PathError(int err, const std::string& posixPath) {
  if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  if (err == ENOENT) {
    struct stat st;
    std::string parent = PosixParent(posixPath);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
  }
  return ErrorFromErrno(err);
}

BOOL FailPath(int err, const std::string& posixPath) {
  SetLastError(PathError(err, posixPath));
  return FALSE;
}

namespace {

// ---------------------------------------------------------------------------
// Names: the characters a Windows name cannot hold live at U+F000 + c.

constexpr char kReserved[] = "\\:*?\"<>|";

// As a table: every name a reader writes is mapped byte by byte.
constexpr std::array<bool, 256> kIsReserved = [] {
  std::array<bool, 256> table{};
  for (const char* p = kReserved; *p; ++p) table[static_cast<unsigned char>(*p)] = true;
  return table;
}();

bool IsReserved(unsigned char c) { return kIsReserved[c]; }

void AppendPrivateUse(std::string* out, unsigned char c) {
  unsigned cp = 0xF000u + c;
  out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// ---------------------------------------------------------------------------
// The mount table

std::string DecodeMountField(const std::string& field) {
  // /proc/self/mounts writes space, tab, newline and backslash as \ooo.
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

bool IsDriveMountPoint(const std::string& mp) {
  for (const char* base : {"/media/", "/mnt/", "/run/media/"}) {
    size_t n = strlen(base);
    if (mp.size() > n && mp.compare(0, n, base) == 0) return true;
  }
  return false;
}

using DriveTablePtr = std::shared_ptr<const std::vector<DriveMount>>;

struct MountCache {
  std::mutex lock;
  int fd = -1;
  DriveTablePtr drives;
  std::optional<std::string> testText;
  std::chrono::steady_clock::time_point lastPoll;
};

MountCache& Mounts() {
  static MountCache* cache = new MountCache;  // outlives static destructors
  return *cache;
}

std::string ReadAllFromStart(int fd) {
  std::string text;
  if (::lseek(fd, 0, SEEK_SET) != 0) return text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

// The table is read again only when the kernel flags a mount or unmount on
// the open /proc/self/mounts. The flag stays up until a poll sees it, so the poll
// is made at most every kMountPollInterval: an extraction maps several paths per
// file, and a poll each time cost more than the file's own write.
DriveTablePtr DriveTable() {
  constexpr auto kMountPollInterval = std::chrono::milliseconds(20);
  MountCache& c = Mounts();
  std::lock_guard<std::mutex> g(c.lock);
  if (c.testText) {
    if (!c.drives) c.drives = std::make_shared<std::vector<DriveMount>>(DrivesFromMountTable(*c.testText));
    return c.drives;
  }
  if (c.fd < 0) c.fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  bool changed = !c.drives;
  const auto now = std::chrono::steady_clock::now();
  if (c.fd >= 0 && !changed && now - c.lastPoll >= kMountPollInterval) {
    c.lastPoll = now;
    struct pollfd p = {c.fd, POLLPRI, 0};
    changed = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
  }
  if (changed) {
    std::string text = c.fd >= 0 ? ReadAllFromStart(c.fd) : std::string();
    c.drives = std::make_shared<std::vector<DriveMount>>(DrivesFromMountTable(text));
  }
  return c.drives;
}

// Drive C:, the root, first in every drive table.
const DriveMount& RootDrive() {
  static const DriveMount* root = new DriveMount{'C', "/", "", ""};
  return *root;
}

const DriveMount* DriveByLetter(const std::vector<DriveMount>& drives, char letter) {
  for (const DriveMount& d : drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

// The drive whose root is the longest prefix of an absolute POSIX path.
const DriveMount* DriveOfPosix(const std::vector<DriveMount>& drives, const std::string& abs) {
  const DriveMount* best = nullptr;
  for (const DriveMount& d : drives) {
    const std::string& r = d.root;
    bool under = r == "/" || (abs.compare(0, r.size(), r) == 0 && (abs.size() == r.size() || abs[r.size()] == '/'));
    if (under && (!best || r.size() > best->root.size())) best = &d;
  }
  return best;
}

// ---------------------------------------------------------------------------
// Windows path parsing

std::string CwdPosix() {
  std::string buf(512, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE) return "/";  // a removed folder: the root is the best we can name
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> SplitPosix(const std::string& p) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) parts.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

void PushComponent(std::vector<std::string>* comps, const std::string& c) {
  if (c.empty() || c == ".") return;
  if (c == "..") {
    if (!comps->empty()) comps->pop_back();
    return;
  }
  comps->push_back(c);
}

struct WinPath {
  char drive = 'C';
  std::vector<std::string> comps;  // Windows names
  bool trailingSep = false;
};

// The current directory as a drive and Windows names.
WinPath CurrentWinPath() {
  std::string win = PosixToWin(CwdPosix());
  WinPath w;
  w.drive = win[0];
  size_t i = 3;
  while (i < win.size()) {
    size_t j = win.find('\\', i);
    if (j == std::string::npos) j = win.size();
    if (j > i) w.comps.push_back(win.substr(i, j - i));
    i = j + 1;
  }
  return w;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool ParseWinPath(const char* path, WinPath* out) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string s(path);
  if (s.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // "\\?\C:\..." is the long-path spelling of a drive path; other "\\" forms
  // are network or device names, which have no place here.
  if (s.size() >= 2 && IsSep(s[0]) && IsSep(s[1])) {
    if (s.size() >= 7 && s[2] == '?' && IsSep(s[3]) && isalpha(static_cast<unsigned char>(s[4])) && s[5] == ':' &&
        IsSep(s[6])) {
      s = s.substr(4);
    } else {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
  }
  WinPath w;
  size_t pos = 0;
  if (s.size() >= 2 && s[1] == ':' && isalpha(static_cast<unsigned char>(s[0]))) {
    char drive = static_cast<char>(toupper(static_cast<unsigned char>(s[0])));
    pos = 2;
    if (pos < s.size() && IsSep(s[pos])) {
      w.drive = drive;
    } else {
      // "X:name" is relative to the folder current on X:, which is only known
      // for the current drive; elsewhere it is the root, as for a fresh process.
      WinPath cur = CurrentWinPath();
      if (cur.drive == drive) w = cur;
      w.drive = drive;
    }
  } else if (IsSep(s[0])) {
    w.drive = CurrentWinPath().drive;
  } else {
    w = CurrentWinPath();
  }
  while (pos < s.size()) {
    while (pos < s.size() && IsSep(s[pos])) ++pos;
    size_t end = pos;
    while (end < s.size() && !IsSep(s[end])) ++end;
    PushComponent(&w.comps, s.substr(pos, end - pos));
    pos = end;
  }
  w.trailingSep = IsSep(s.back()) && !w.comps.empty();
  *out = std::move(w);
  return true;
}

std::string FormatWinPath(const WinPath& w) {
  std::string out;
  out.push_back(w.drive);
  out += ":\\";
  for (size_t i = 0; i < w.comps.size(); ++i) {
    if (i) out.push_back('\\');
    out += w.comps[i];
  }
  if (w.trailingSep) out.push_back('\\');
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public mapping

std::string PosixNameToWin(std::string name) {
  if (std::none_of(name.begin(), name.end(), [](char c) { return IsReserved(static_cast<unsigned char>(c)); }))
    return name;
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (IsReserved(c))
      AppendPrivateUse(&out, c);
    else
      out.push_back(static_cast<char>(c));
  }
  return out;
}

namespace {

// A raw ':' (stream names) or wildcard is no part of a file's name on Windows.
bool IsWinName(std::string_view level) {
  for (const char c : level)
    if (c != '\\' && IsReserved(static_cast<unsigned char>(c))) return false;
  return true;
}

// A Windows name as its POSIX name, added to *out.
void AppendWinNameAsPosix(std::string_view name, std::string* out) {
  // Only a stand-in's UTF-8 starts with 0xEF.
  if (name.find('\xEF') == std::string_view::npos) {
    out->append(name);
    return;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const int c = name[i] == '\xEF' ? StandInAt(name, i) : -1;
    if (c >= 0 && c < 0x80 && IsReserved(static_cast<unsigned char>(c))) {
      out->push_back(static_cast<char>(c));
      i += 2;
    } else {
      out->push_back(name[i]);
    }
  }
}

// A drive path ("X:\...") on the drive given, as ParseWinPath and the levels' names
// map it, walked once without a list of its levels: a reader maps one per entry.
bool DrivePathToPosix(const char* winPath, const DriveMount& d, std::string* posix) {
  std::string out = d.root == "/" ? std::string() : d.root;
  out.reserve(out.size() + strlen(winPath));
  // A mapped name holds no '/': a ".." takes away what follows the last one. The
  // levels that are no Windows name lie at nBadDepth and deeper, none where it is 0;
  // as in ParseWinPath, one a later ".." takes away does not count.
  size_t nDepth = 0, nBadDepth = 0;
  for (const char* p = winPath + 2; *p;) {
    while (IsSep(*p)) ++p;
    // Most levels hold no reserved character and no stand-in: seen in the walk that
    // finds the level's end, they are taken as they are.
    const char* pEnd = p;
    bool bPlain = true;
    for (; *pEnd && !IsSep(*pEnd); ++pEnd)
      bPlain = bPlain && *pEnd != '\xEF' && !IsReserved(static_cast<unsigned char>(*pEnd));
    const std::string_view level(p, static_cast<size_t>(pEnd - p));
    p = pEnd;
    if (level.empty() || level == ".") continue;
    if (level == "..") {
      if (nDepth == 0) continue;
      if (nBadDepth == nDepth) nBadDepth = 0;
      --nDepth;
      out.resize(out.rfind('/'));
      continue;
    }
    ++nDepth;
    if (nBadDepth == 0 && !bPlain && !IsWinName(level)) nBadDepth = nDepth;
    out.push_back('/');
    if (bPlain)
      out.append(level);
    else
      AppendWinNameAsPosix(level, &out);
  }
  if (nBadDepth > 0) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (out.empty()) out = "/";
  *posix = std::move(out);
  return true;
}

}  // namespace

std::string WinNameToPosix(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  AppendWinNameAsPosix(name, &out);
  return out;
}

bool FullWinPath(const char* winPath, std::string* full) {
  WinPath w;
  if (!ParseWinPath(winPath, &w)) return false;
  w.trailingSep = false;
  *full = FormatWinPath(w);
  return true;
}

namespace {

// A thread's last drive path and its mapping.
struct LastMapped {
  std::string win, posix;
  DriveTablePtr drives;
  // Where its last level starts in win and in posix, past their last separators,
  // when that level is a name; npos elsewhere.
  size_t nWinName = std::string::npos, nPosixName = std::string::npos;
};

void KeepMapped(LastMapped& last, const char* winPath, const std::string& posix, const DriveTablePtr& drives) {
  last.win = winPath;
  last.posix = posix;
  last.drives = drives;
  size_t nName = last.win.size();
  while (nName > 0 && !IsSep(last.win[nName - 1])) --nName;
  const std::string_view name(last.win.c_str() + nName);
  const bool bName = !name.empty() && name != "." && name != "..";
  last.nWinName = bName ? nName : std::string::npos;
  // The name was the last level added, after a '/' of its own.
  last.nPosixName = bName ? last.posix.rfind('/') + 1 : std::string::npos;
}

// A path in the folder of the last one, whose own level is a name a Windows name
// may be: the folder as it was mapped, then the name. FALSE where it is not such a
// path, for the whole mapping to take.
bool MapInLastFolder(const LastMapped& last, const char* winPath, std::string* posix) {
  if (last.nWinName == std::string::npos || strncmp(winPath, last.win.c_str(), last.nWinName) != 0) return false;
  const std::string_view name(winPath + last.nWinName);
  if (name.empty() || name == "." || name == ".." || std::any_of(name.begin(), name.end(), IsSep) ||
      !IsWinName(name))
    return false;
  posix->assign(last.posix, 0, last.nPosixName);
  AppendWinNameAsPosix(name, posix);
  return true;
}

}  // namespace

bool WinToPosix(const char* winPath, std::string* posix) {
  // Runs of calls name one file (the settings are read key by key, hundreds of
  // them at start-up): a thread's last drive path is mapped again only when it
  // or the drives change. Runs of calls name the files of one folder (a reader
  // writes them one after another): the last path's folder is not mapped again.
  thread_local LastMapped last;
  const bool bDrivePath = winPath != nullptr && isalpha(static_cast<unsigned char>(winPath[0])) &&
                          winPath[1] == ':' && IsSep(winPath[2]);
  // Drive C: is the root whatever is mounted.
  const bool bRoot = bDrivePath && winPath[0] == RootDrive().letter;
  DriveTablePtr drives = bRoot ? nullptr : DriveTable();
  if (bDrivePath && drives == last.drives && last.win == winPath) {
    *posix = last.posix;
    return true;
  }
  if (bDrivePath) {
    const DriveMount* d =
        bRoot ? &RootDrive() : DriveByLetter(*drives, static_cast<char>(toupper(static_cast<unsigned char>(winPath[0]))));
    if (!d) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    std::string out;
    if (!(drives == last.drives && MapInLastFolder(last, winPath, &out)) && !DrivePathToPosix(winPath, *d, &out))
      return false;
    KeepMapped(last, winPath, out, drives);
    *posix = std::move(out);
    return true;
  }
  WinPath w;
  if (!ParseWinPath(winPath, &w)) return false;
  const DriveMount* d = bRoot ? &RootDrive() : DriveByLetter(*drives, w.drive);
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string out = d->root == "/" ? std::string() : d->root;
  for (const std::string& c : w.comps) {
    if (!IsWinName(c)) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    out.push_back('/');
    AppendWinNameAsPosix(c, &out);
  }
  if (out.empty()) out = "/";
  *posix = std::move(out);
  return true;
}

std::string PosixToWin(const std::string& posixPath) {
  if (posixPath.empty()) return std::string();
  std::string abs = posixPath[0] == '/' ? posixPath : CwdPosix() + "/" + posixPath;
  std::vector<std::string> comps;
  for (const std::string& c : SplitPosix(abs)) PushComponent(&comps, c);
  std::string clean;
  for (const std::string& c : comps) clean += "/" + c;
  if (clean.empty()) clean = "/";

  // Drive C: is the root and the other drives are mounted under a few folders:
  // a path elsewhere is on C: whatever is mounted, and needs no look at the mounts.
  DriveTablePtr drives = IsDriveMountPoint(clean) ? DriveTable() : nullptr;
  const DriveMount* d = drives ? DriveOfPosix(*drives, clean) : &RootDrive();
  WinPath w;
  std::string rest = clean;
  if (d) {
    w.drive = d->letter;
    rest = d->root == "/" ? clean : clean.substr(d->root.size());
  }
  for (const std::string& c : SplitPosix(rest)) w.comps.push_back(PosixNameToWin(c));
  w.trailingSep = posixPath.size() > 1 && posixPath.back() == '/' && !w.comps.empty();
  return FormatWinPath(w);
}

std::vector<DriveMount> DrivesFromMountTable(const std::string& mountsText) {
  std::vector<DriveMount> drives;
  drives.push_back(RootDrive());
  size_t pos = 0;
  while (pos < mountsText.size()) {
    size_t eol = mountsText.find('\n', pos);
    if (eol == std::string::npos) eol = mountsText.size();
    std::string line = mountsText.substr(pos, eol - pos);
    pos = eol + 1;
    std::vector<std::string> f;
    size_t i = 0;
    while (i < line.size() && f.size() < 3) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
      if (j > i) f.push_back(DecodeMountField(line.substr(i, j - i)));
      i = j;
    }
    if (f.size() < 3) continue;
    const std::string& mp = f[1];
    if (mp == "/") {
      drives[0].source = f[0];
      drives[0].fsType = f[2];
      continue;
    }
    if (!IsDriveMountPoint(mp)) continue;
    DriveMount* existing = nullptr;
    for (DriveMount& d : drives)
      if (d.root == mp) existing = &d;
    if (existing) {  // mounted over (an automount point, say): the drive keeps its letter
      existing->source = f[0];
      existing->fsType = f[2];
      continue;
    }
    char next = static_cast<char>(drives.back().letter + 1);
    if (next > 'Z') continue;
    drives.push_back(DriveMount{next, mp, f[0], f[2]});
  }
  return drives;
}

std::vector<DriveMount> CurrentDrives() { return *DriveTable(); }

void SetMountTableForTesting(const char* mountsText) {
  MountCache& c = Mounts();
  std::lock_guard<std::mutex> g(c.lock);
  if (mountsText)
    c.testText = std::string(mountsText);
  else
    c.testText.reset();
  c.drives.reset();
}

namespace {

std::string ReadProgramPath() {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

// Read once: Windows gives the path the program was loaded from, however often it is
// asked, and the kernel's answer costs a walk of the path each time.
std::string ProgramPathPosix() {
  static const std::string path = ReadProgramPath();
  return path;
}

std::string ProgramFolderPosix() { return PosixParent(ProgramPathPosix()); }

namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::string PrivateTempFolder(const std::string& base) {
  std::string usual = base + "/BrineFarrow-" + std::to_string(::geteuid());
  if (::mkdir(usual.c_str(), 0700) == 0 || errno == EEXIST) {
    if (IsPrivateFolder(usual)) return usual;
  }
  // Someone else's folder, a link or a loose mode under the usual name: never
  // use it, take a fresh one of our own.
  std::string tmpl = usual + "-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    FailFromErrno();
    return std::string();
  }
  return tmpl;
}

}  // namespace bfwin

using namespace bfwin;

DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  WinPath w;
  if (!ParseWinPath(lpFileName, &w)) return 0;
  std::string full = FormatWinPath(w);
  DWORD n = CopyOutString(full, nBufferLength, lpBuffer);
  if (n < nBufferLength && lpFilePart) {
    *lpFilePart = nullptr;
    if (!w.trailingSep && !w.comps.empty()) *lpFilePart = lpBuffer + full.size() - w.comps.back().size();
  }
  return n;
}

// Every module of ours is linked into the one program, so any module handle
// names the running program.
DWORD GetModuleFileName(HMODULE, LPSTR lpFilename, DWORD nSize) {
  std::string exe = ProgramPathPosix();
  if (exe.empty()) return FailFromErrno();
  std::string win = PosixToWin(exe);
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (win.size() >= nSize) {  // truncated and terminated, as on Windows Vista and later
    memcpy(lpFilename, win.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  memcpy(lpFilename, win.c_str(), win.size() + 1);
  return static_cast<DWORD>(win.size());
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
  return CopyOutString(PosixToWin(CwdPosix()), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectory(LPCSTR lpPathName) {
  std::string posix;
  if (!WinToPosix(lpPathName, &posix)) return FALSE;
  if (::chdir(posix.c_str()) == 0) return TRUE;
  int err = errno;
  struct stat st;
  if (err == ENOTDIR && ::stat(posix.c_str(), &st) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  return FailPath(err, posix);
}

namespace bfwin {
namespace {

// Windows' temporary folder is always there; this layer makes it on first use.
// So that an empty one is not left behind, every process that uses it holds a
// shared lock on it for its life, and at its end takes an exclusive one without
// waiting: granted only to the last user out, which removes the folder when it
// is empty. A process that opens the folder just as it goes finds it gone once
// its shared lock is granted, and makes it afresh.
struct TempFolderUse {
  std::mutex lock;
  std::string folder;
  int fd = -1;    // holds the shared lock
  pid_t pid = 0;  // the process that took it; a forked child leaves it alone
};

TempFolderUse& TempUse() {
  static auto* use = new TempFolderUse;  // outlives static destructors
  return *use;
}

void LeaveAtExit() { LeaveTempFolder(); }

// The folder, or empty; called under the use's lock.
std::string UsedTempFolder(TempFolderUse& use) {
  const char* tmpdir = ::getenv("TMPDIR");
  std::string base = tmpdir && tmpdir[0] == '/' ? tmpdir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (int tries = 0; tries < 10; ++tries) {
    struct stat st;
    if (use.fd >= 0 && ::lstat(use.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) == 0)
      return use.folder;
    if (use.fd >= 0) ::close(use.fd);
    use.fd = -1;
    use.folder = PrivateTempFolder(base);
    if (use.folder.empty()) return std::string();
    const int fd = ::open(use.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held;
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &held) != 0 || ::lstat(use.folder.c_str(), &st) != 0 ||
        held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
      ::close(fd);
      continue;
    }
    use.fd = fd;
    if (use.pid == 0) std::atexit(LeaveAtExit);
    use.pid = ::getpid();
  }
  return std::string();
}

}  // namespace

void LeaveTempFolder() {
  TempFolderUse& use = TempUse();
  // Not waited for: the thread that holds it may be one that ExitProcess stopped.
  std::unique_lock<std::mutex> g(use.lock, std::try_to_lock);
  if (!g.owns_lock() || use.fd < 0 || use.pid != ::getpid()) return;
  if (::flock(use.fd, LOCK_EX | LOCK_NB) == 0) ::rmdir(use.folder.c_str());
  ::close(use.fd);
  use.fd = -1;
}

}  // namespace bfwin

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string posix;
  {
    TempFolderUse& use = TempUse();
    std::lock_guard<std::mutex> g(use.lock);
    posix = UsedTempFolder(use);
    if (posix.empty()) return 0;
  }
  std::string win = PosixToWin(posix);
  if (win.back() != '\\') win.push_back('\\');
  return CopyOutString(win, nBufferLength, lpBuffer);
}

UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir(lpPathName);
  if (dir.empty() || !IsSep(dir.back())) dir.push_back('\\');
  // Up to three characters of the prefix; a UTF-8 sequence is never cut.
  std::string prefix;
  if (lpPrefixString) {
    const char* p = lpPrefixString;
    for (int chars = 0; *p && chars < 3; ++chars) {
      do prefix.push_back(*p++);
      while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80);
    }
  }
  auto nameFor = [&](UINT n) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
    return dir + prefix + hex + ".TMP";
  };
  std::string posixDir;
  if (!WinToPosix(dir.c_str(), &posixDir)) return 0;
  struct stat st;
  if (::stat(posixDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  if (uUnique != 0) {
    std::string name = nameFor(uUnique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFFu;
  }
  UINT start = (static_cast<UINT>(::getpid()) * 31u + static_cast<UINT>(time(nullptr))) & 0xFFFFu;
  for (UINT i = 0; i < 0xFFFFu; ++i) {
    UINT n = (start + i) & 0xFFFFu;
    if (n == 0) continue;
    std::string name = nameFor(n);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::string posix;
    if (!WinToPosix(name.c_str(), &posix)) return 0;
    int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) {
      FailPath(errno, posix);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

namespace {

// Linux has no 8.3 names: the short and long forms of a path are the path.
DWORD SamePathIfExists(LPCSTR in, LPSTR out, DWORD cch) {
  std::string posix;
  if (!WinToPosix(in, &posix)) return 0;
  struct stat st;
  if (::stat(posix.c_str(), &st) != 0) {
    FailPath(errno, posix);
    return 0;
  }
  return CopyOutString(in, cch, out);
}

}  // namespace

DWORD GetShortPathName(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  return SamePathIfExists(lpszLongPath, lpszShortPath, cchBuffer);
}

DWORD GetLongPathName(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
  return SamePathIfExists(lpszShortPath, lpszLongPath, cchBuffer);
}
