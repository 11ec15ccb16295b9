// The executable type read from a program's own headers: Windows images by
// their MZ, PE and NE headers, Linux programs by their ELF or "#!" start.
#include <cstring>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <shellapi.h>
#include <windows.h>

#include "shell_private.h"

namespace {

const WORD kSigMz = 0x5A4D;  // "MZ"
const WORD kSigPe = 0x4550;  // "PE"
const WORD kSigNe = 0x454E;  // "NE"
const WORD kSubsystemWindowsCui = 3;

WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// Reads exactly cb bytes at offset; FALSE when the file holds fewer.
BOOL ReadAt(HANDLE h, ULONGLONG size, ULONGLONG offset, BYTE* buf, DWORD cb) {
  if (offset > size || size - offset < cb) return FALSE;
  LARGE_INTEGER pos;
  pos.QuadPart = (LONGLONG)offset;
  if (!SetFilePointerEx(h, pos, NULL, FILE_BEGIN)) return FALSE;
  DWORD got = 0;
  return ReadFile(h, buf, cb, &got, NULL) && got == cb;
}

BOOL EndsWithProgramExtension(LPCSTR path, BOOL* pbHeaderless) {
  const char* dot = strrchr(path, '.');
  if (!dot || strchr(dot, '\\') || strchr(dot, '/')) return FALSE;
  if (!strcasecmp(dot, ".exe")) {
    *pbHeaderless = FALSE;
    return TRUE;
  }
  // Windows does not look inside these: it runs them as MS-DOS programs or through the command interpreter.
  *pbHeaderless = !strcasecmp(dot, ".com") || !strcasecmp(dot, ".bat") || !strcasecmp(dot, ".cmd");
  return *pbHeaderless;
}

DWORD ExeTypeOfImage(HANDLE h) {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(h, &li) || li.QuadPart < 0) return 0;
  const ULONGLONG size = (ULONGLONG)li.QuadPart;

  BYTE dos[0x40];
  if (!ReadAt(h, size, 0, dos, 2) || Word(dos) != kSigMz) return 0;
  // A header too short to name a new executable header is a plain MS-DOS program.
  if (!ReadAt(h, size, 0, dos, sizeof dos)) return kSigMz;
  const ULONGLONG newHeader = Dword(dos + 0x3C);

  BYTE sig[4];
  if (!ReadAt(h, size, newHeader, sig, sizeof sig)) return kSigMz;
  if (Word(sig) == kSigPe && Word(sig + 2) == 0) {
    // "PE\0\0", the 20-byte file header, then the optional header up to its Subsystem field.
    BYTE nt[24 + 70];
    if (!ReadAt(h, size, newHeader, nt, sizeof nt)) return 0;
    if (Word(nt + 4 + 16) < 70) return 0;
    const BYTE* opt = nt + 24;
    const WORD subsystem = Word(opt + 68);
    if (subsystem == kSubsystemWindowsCui) return kSigPe;
    const WORD version = MAKEWORD(opt[50], opt[48]);  // minor, major
    return MAKELONG(kSigPe, version);
  }
  if (Word(sig) == kSigNe) {
    BYTE ne[0x40];
    if (!ReadAt(h, size, newHeader, ne, sizeof ne)) return 0;
    return MAKELONG(kSigNe, Word(ne + 0x3E));
  }
  return kSigMz;
}

bool IsElfProgram(HANDLE h, ULONGLONG size);

}  // namespace

namespace bfwin {

bool IsLinuxProgram(const std::string& posixPath) {
  // Most files may not be run at all: one look tells.
  struct stat st;
  if (access(posixPath.c_str(), X_OK) != 0 || stat(posixPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  HANDLE h = CreateFile(PosixToWin(posixPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER li;
  BYTE magic[2];
  bool program = GetFileSizeEx(h, &li) && li.QuadPart >= 0 && ReadAt(h, (ULONGLONG)li.QuadPart, 0, magic, 2) &&
                 ((magic[0] == '#' && magic[1] == '!') || IsElfProgram(h, (ULONGLONG)li.QuadPart));
  CloseHandle(h);
  return program;
}

DWORD ExecutableType(LPCSTR winPath) {
  BOOL bHeaderless = FALSE;
  if (!EndsWithProgramExtension(winPath, &bHeaderless)) {
    // IsLinuxProgram's own look tells a folder or a missing file: the writers ask
    // this of every file they store, so one look each is worth saving.
    std::string posix;
    return WinToPosix(winPath, &posix) && IsLinuxProgram(posix) ? kSigPe : 0;
  }
  const DWORD attr = GetFileAttributes(winPath);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  if (bHeaderless) return kSigMz;

  HANDLE h = CreateFile(winPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD type = ExeTypeOfImage(h);
  CloseHandle(h);
  return type;
}

}  // namespace bfwin

namespace {

// An ELF file that runs: an executable, or a position-independent one (a
// shared object that names its program interpreter). Plain libraries are
// not programs even when their execute bits are set.
bool IsElfProgram(HANDLE h, ULONGLONG size) {
  const WORD kTypeExec = 2, kTypeDyn = 3;
  const DWORD kSegmentInterp = 3;
  const unsigned kMaxSegments = 4096;
  BYTE e[64];
  if (!ReadAt(h, size, 0, e, 52) || memcmp(e, "\x7f" "ELF", 4) != 0) return false;
  const bool is64 = e[4] == 2, big = e[5] == 2;
  if ((e[4] != 1 && !is64) || (e[5] != 1 && !big)) return false;
  if (is64 && !ReadAt(h, size, 0, e, 64)) return false;
  auto u16 = [big](const BYTE* p) { return big ? (WORD)(p[0] << 8 | p[1]) : Word(p); };
  auto u32 = [big](const BYTE* p) {
    return big ? ((DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3]) : Dword(p);
  };
  const WORD type = u16(e + 16);
  if (type == kTypeExec) return true;
  if (type != kTypeDyn) return false;
  ULONGLONG phoff;
  WORD phentsize, phnum;
  if (is64) {
    phoff = big ? ((ULONGLONG)u32(e + 32) << 32 | u32(e + 36)) : ((ULONGLONG)u32(e + 36) << 32 | u32(e + 32));
    phentsize = u16(e + 54);
    phnum = u16(e + 56);
  } else {
    phoff = u32(e + 28);
    phentsize = u16(e + 42);
    phnum = u16(e + 44);
  }
  if (phentsize < 4 || phnum > kMaxSegments || phoff > size) return false;
  for (WORD i = 0; i < phnum; ++i) {
    BYTE entry[4];
    if (!ReadAt(h, size, phoff + (ULONGLONG)i * phentsize, entry, sizeof entry)) return false;
    if (u32(entry) == kSegmentInterp) return true;
  }
  return false;
}

}  // namespace
