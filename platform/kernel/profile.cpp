#include "win/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "inidoc.h"
#include "kernelutil.h"
#include "win/paths.h"
#include "win/text.h"

namespace bfwin {
namespace {

// ---- Where a profile file lives ----

struct ProgramFolderOverride {
  std::mutex lock;
  std::optional<std::string> folder;
  bool writable = true;
};

ProgramFolderOverride& Override() {
  static ProgramFolderOverride* o = new ProgramFolderOverride;
  return *o;
}

// Whether the program's folder takes files. Asked again at most once a second:
// the settings are read key by key, hundreds of them at start-up, and a
// folder whose permissions change under the running program is rare enough
// to be noticed a second late.
bool ProgramFolderWritable(const std::string& folder) {
  if (folder.empty()) return false;
  static std::mutex lock;
  static std::chrono::steady_clock::time_point asked;
  static bool known = false, writable = false;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> g(lock);
  if (!known || now - asked >= std::chrono::seconds(1)) {
    writable = ::access(folder.c_str(), W_OK) == 0;
    asked = now;
    known = true;
  }
  return writable;
}

void ProgramFolderState(std::string* folder, bool* writable) {
  {
    ProgramFolderOverride& o = Override();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.folder) {
      *folder = *o.folder;
      *writable = o.writable;
      return;
    }
  }
  static const std::string real = ProgramFolderPosix();
  *folder = real;
  *writable = ProgramFolderWritable(real);
}

struct ProfilePaths {
  std::string original;  // the file the program named
  std::string target;    // where writes go: the original or its redirected copy
};

bool ResolveProfilePaths(LPCSTR winPath, ProfilePaths* out) {
  if (!winPath || !WinToPosix(winPath, &out->original)) return false;
  out->target = out->original;
  std::string folder;
  bool writable;
  ProgramFolderState(&folder, &writable);
  if (writable || folder.empty()) return true;
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  if (out->original.compare(0, prefix.size(), prefix) == 0)
    out->target = ProfileRedirectFolder() + "/" + out->original.substr(prefix.size());
  return true;
}

bool Exists(const std::string& posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0;
}

// Reads take the redirected copy once it exists, the original until then.
std::string ReadPath(const ProfilePaths& p) {
  return p.target != p.original && !Exists(p.target) ? p.original : p.target;
}

// ---- Reads in a batch ----

struct ReadBatch {
  int depth = 0;
  std::unordered_map<std::string, ProfilePaths> paths;  // by the name the program gave
  std::unordered_set<std::string> looked;               // files looked at on disk in this batch
  // The file read last, as long as the process has written no profile since:
  // keys are read from one file in long runs.
  bool bLast = false;
  std::string strLastName;
  std::shared_ptr<const IniDocument> lastDoc;
  uint64_t nLastWrites = 0;
};

ReadBatch& ThreadBatch() {
  static thread_local ReadBatch batch;
  return batch;
}

// Profile files the process has written, counted.
std::atomic<uint64_t>& WriteCount() {
  static std::atomic<uint64_t> count{0};
  return count;
}

// ---- Parsed files, kept while the file on disk is the same ----

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
  return FileId{st.st_dev, st.st_ino, st.st_size,
                static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct CacheEntry {
  FileId id;
  std::shared_ptr<const IniDocument> doc;
};

struct ProfileCache {
  std::mutex lock;
  std::unordered_map<std::string, CacheEntry> entries;
};

ProfileCache& Cache() {
  static ProfileCache* c = new ProfileCache;
  return *c;
}

// The file's text as UTF-8: a file that is not valid UTF-8 comes from a
// Windows installation and is CP932.
std::string DecodeProfileText(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  return NameFromArchive(bytes, false);
}

bool ReadAll(int fd, std::string* out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out->append(buf, static_cast<size_t>(n));
  }
}

// The parsed file, or nullptr with errno set when it cannot be read. A file
// already looked at in the thread's batch is taken as the cache has it: the
// cache holds a file from the look or from a write of ours since, and none that
// was gone.
std::shared_ptr<const IniDocument> LoadProfile(const std::string& posix, bool bLookedAt = false) {
  ProfileCache& c = Cache();
  if (bLookedAt) {
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.entries.find(posix);
    if (it != c.entries.end()) return it->second.doc;
    errno = ENOENT;
    return nullptr;
  }
  struct stat st;
  if (::stat(posix.c_str(), &st) != 0) {
    const int err = errno;
    std::lock_guard<std::mutex> g(c.lock);
    c.entries.erase(posix);
    errno = err;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(c.lock);
  auto it = c.entries.find(posix);
  if (it != c.entries.end() && it->second.id == IdOf(st)) return it->second.doc;
  int fd = ::open(posix.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0 && ReadAll(fd, &bytes);
  int err = errno;
  ::close(fd);
  if (!ok) {
    errno = err;
    return nullptr;
  }
  auto doc = std::make_shared<const IniDocument>(IniDocument::Parse(DecodeProfileText(bytes)));
  c.entries[posix] = CacheEntry{IdOf(st), doc};
  return doc;
}

void Remember(const std::string& posix, std::shared_ptr<const IniDocument> doc) {
  struct stat st;
  ProfileCache& c = Cache();
  std::lock_guard<std::mutex> g(c.lock);
  if (::stat(posix.c_str(), &st) == 0)
    c.entries[posix] = CacheEntry{IdOf(st), std::move(doc)};
  else
    c.entries.erase(posix);
  ++WriteCount();
}

// ---- Writing ----

// One lock per file for the whole process: each writer re-reads the file under
// it, so writers of different keys never lose each other's work.
std::mutex& FileLock(const std::string& posix) {
  static std::mutex* mapLock = new std::mutex;
  static auto* locks = new std::unordered_map<std::string, std::unique_ptr<std::mutex>>;
  std::lock_guard<std::mutex> g(*mapLock);
  auto& m = (*locks)[posix];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

bool WriteFully(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes a whole new file beside the old one and renames it over, so that a
// crash or a full disk leaves either the old text or the new one.
BOOL ReplaceFileAtomically(std::string path, const std::string& bytes) {
  struct stat st;
  bool existed = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {  // replace the file the link names, not the link
      char* real = ::realpath(path.c_str(), nullptr);
      if (real) {
        path = real;
        std::free(real);
      }
    }
    existed = ::stat(path.c_str(), &st) == 0;
    if (existed && (S_ISDIR(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  std::string folder = PosixParent(path);
  std::string name = path.substr(path.find_last_of('/') + 1);
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    tmp = folder + (folder == "/" ? "" : "/") + "." + name + ".tmp" + std::to_string(::getpid()) + "-" +
          std::to_string(counter++) + "-" + std::to_string(tick & 0xFFFFFF);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FailPath(errno, path);
  bool ok = WriteFully(fd, bytes) && (!existed || ::fchmod(fd, st.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return FailPath(err, path);
  }
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // makes the rename itself durable
    ::close(dfd);
  }
  return TRUE;
}

// Creates the folders on the way to a redirected file (the program believes
// they exist: they do beside the program).
void MakeParentFolders(const std::string& posix) {
  for (size_t pos = 1; (pos = posix.find('/', pos)) != std::string::npos; ++pos)
    ::mkdir(posix.substr(0, pos).c_str(), 0700);
}

BOOL EditProfile(LPCSTR lpFileName, const std::function<bool(IniDocument*)>& edit) {
  ProfilePaths paths;
  if (!ResolveProfilePaths(lpFileName, &paths)) return FALSE;
  std::lock_guard<std::mutex> g(FileLock(paths.target));
  std::string source = ReadPath(paths);
  std::shared_ptr<const IniDocument> current = LoadProfile(source);
  if (!current && errno != ENOENT && errno != ENOTDIR) return FailPath(errno, source);
  IniDocument doc = current ? *current : IniDocument();
  if (!edit(&doc)) return TRUE;
  if (paths.target != paths.original) MakeParentFolders(paths.target);
  if (!ReplaceFileAtomically(paths.target, doc.Serialize())) return FALSE;
  Remember(paths.target, std::make_shared<const IniDocument>(std::move(doc)));
  return TRUE;
}

std::shared_ptr<const IniDocument> LoadForRead(LPCSTR lpFileName) {
  ReadBatch& batch = ThreadBatch();
  if (batch.depth == 0 || !lpFileName) {
    ProfilePaths paths;
    if (!ResolveProfilePaths(lpFileName, &paths)) return nullptr;
    return LoadProfile(ReadPath(paths));
  }
  const uint64_t nWrites = WriteCount().load();
  if (batch.bLast && batch.nLastWrites == nWrites && batch.strLastName == lpFileName) return batch.lastDoc;
  auto known = batch.paths.find(lpFileName);
  if (known == batch.paths.end()) {
    ProfilePaths paths;
    if (!ResolveProfilePaths(lpFileName, &paths)) return nullptr;
    known = batch.paths.emplace(lpFileName, std::move(paths)).first;
  }
  // Which of the two is read changes when a write makes the redirected copy.
  const std::string source = ReadPath(known->second);
  const bool bLookedAt = !batch.looked.insert(source).second;
  std::shared_ptr<const IniDocument> doc = LoadProfile(source, bLookedAt);
  batch.bLast = true;
  batch.strLastName = lpFileName;
  batch.lastDoc = doc;
  batch.nLastWrites = nWrites;
  return doc;
}

// ---- Copying results out ----

DWORD CopyValue(std::string_view v, LPSTR buf, DWORD size) {
  size_t n = std::min<size_t>(v.size(), size - 1);
  std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

// Names each followed by a NUL and one more NUL at the end. As on Windows, a
// list that does not fit is cut, still ends in two NULs, and gives nSize - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buf, DWORD size) {
  std::string list;
  for (const std::string& n : names) {
    list += n;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

bool HasLineBreak(LPCSTR s) { return s && std::strpbrk(s, "\r\n"); }

}  // namespace

ProfileReadBatch::ProfileReadBatch() { ++ThreadBatch().depth; }

ProfileReadBatch::~ProfileReadBatch() {
  ReadBatch& batch = ThreadBatch();
  if (--batch.depth > 0) return;
  batch.paths.clear();
  batch.looked.clear();
  batch.bLast = false;
  batch.lastDoc.reset();
}

std::string ProfileRedirectFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      struct passwd* pw = ::getpwuid(::geteuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return (base == "/" ? "" : base) + "/BrineFarrow";
}

void SetProgramFolderForProfileTesting(const char* posixFolder, bool writable) {
  ProgramFolderOverride& o = Override();
  std::lock_guard<std::mutex> g(o.lock);
  if (posixFolder)
    o.folder = std::string(posixFolder);
  else
    o.folder.reset();
  o.writable = writable;
}

}  // namespace bfwin

using namespace bfwin;

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::shared_ptr<const IniDocument> doc = LoadForRead(lpFileName);
  if (!lpAppName) return CopyList(doc ? doc->SectionNames() : std::vector<std::string>(), lpReturnedString, nSize);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    if (doc) doc->KeyNames(lpAppName, &keys);
    return CopyList(keys, lpReturnedString, nSize);
  }
  const std::string* value = doc ? doc->Find(lpAppName, lpKeyName) : nullptr;
  if (value) return CopyValue(*value, lpReturnedString, nSize);
  // As on Windows, trailing blanks of the default are not returned.
  std::string_view def = lpDefault ? lpDefault : "";
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyValue(def, lpReturnedString, nSize);
}

// The number at the start of the value: an optional sign, then decimal digits,
// or hexadecimal ones after "0x". A value that does not start with a number
// gives 0; a missing or empty one gives the default. Negative values come back
// as their two's complement, as Windows returns them despite its documentation.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  std::shared_ptr<const IniDocument> doc = LoadForRead(lpFileName);
  const std::string* value = doc && lpAppName && lpKeyName ? doc->Find(lpAppName, lpKeyName) : nullptr;
  if (!value || value->empty()) return static_cast<UINT>(nDefault);
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  UINT base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  UINT v = 0;
  for (;; ++p) {
    UINT digit;
    if (*p >= '0' && *p <= '9')
      digit = static_cast<UINT>(*p - '0');
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = static_cast<UINT>(*p - 'a' + 10);
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = static_cast<UINT>(*p - 'A' + 10);
    else
      break;
    v = v * base + digit;  // wraps like a 32-bit register
  }
  return negative ? 0u - v : v;
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    // All NULL asks Windows to flush its cache; writes here go straight to disk.
    if (!lpKeyName && !lpString) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break would turn a value into further keys and sections.
  if (!lpFileName || HasLineBreak(lpAppName) || HasLineBreak(lpKeyName) || HasLineBreak(lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EditProfile(lpFileName, [&](IniDocument* doc) {
    if (!lpKeyName) return doc->DeleteSection(lpAppName);
    if (!lpString) return doc->DeleteKey(lpAppName, lpKeyName);
    return doc->Set(lpAppName, lpKeyName, lpString);
  });
}
