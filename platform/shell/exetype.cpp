// SHGetFileInfo: the executable type read from the program's own headers.
#include <cstring>

#include <strings.h>

#include <shellapi.h>
#include <windows.h>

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

}  // namespace

DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo, UINT uFlags) {
  // Only the executable type is answered so far; the other kinds of information come with their callers.
  if (uFlags != SHGFI_EXETYPE || !pszPath) return 0;
  BOOL bHeaderless = FALSE;
  if (!EndsWithProgramExtension(pszPath, &bHeaderless)) return 0;
  const DWORD attr = GetFileAttributes(pszPath);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  if (bHeaderless) return kSigMz;

  HANDLE h = CreateFile(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  DWORD type = ExeTypeOfImage(h);
  CloseHandle(h);
  return type;
}
