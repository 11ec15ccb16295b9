// Windows paths mapped onto the POSIX tree: drives, private-use characters, module and temp paths.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace bfwin {

// A Windows path (UTF-8) as a POSIX path. Takes "C:\...", "\..." (the current
// drive), "C:rel" and relative paths (against the current directory); '/'
// separates too; "." and ".." are resolved by name, as Windows does. Fails with
// ERROR_PATH_NOT_FOUND for an unknown drive or a network path and with
// ERROR_INVALID_NAME for a character no Windows name may hold.
bool WinToPosix(const char* winPath, std::string* posix);

// A POSIX path as the Windows path the program sees: the longest mount prefix
// picks the drive, and characters a Windows name cannot hold become U+F000 + c.
// A relative path is taken against the current directory first.
std::string PosixToWin(const std::string& posixPath);

// One name (no separators) each way; the private-use mapping alone. A name that
// needs none comes back as it was given, without a copy where it is moved in.
std::string PosixNameToWin(std::string name);
std::string WinNameToPosix(const std::string& name);

// The full Windows form of a path, worked out by name only ("C:\a\b", drive
// letter upper-case, no trailing separator except at a drive root). False with
// ERROR_PATH_NOT_FOUND for an empty or network path.
bool FullWinPath(const char* winPath, std::string* full);

// The running program's POSIX path and folder (no trailing '/').
std::string ProgramPathPosix();
std::string ProgramFolderPosix();

// Drives from the mount table: C: is "/", each file system mounted under
// /media, /mnt or /run/media takes the next letter in mount order.
struct DriveMount {
  char letter;
  std::string root;    // POSIX mount point
  std::string source;  // device or remote name
  std::string fsType;
};
std::vector<DriveMount> DrivesFromMountTable(const std::string& mountsText);
std::vector<DriveMount> CurrentDrives();
// Tests hand in their own mount table; nullptr goes back to /proc/self/mounts.
void SetMountTableForTesting(const char* mountsText);

// The private per-user temporary folder (mode 0700) under `base`; a fresh
// mkdtemp folder when the usual name is taken by anything we cannot trust.
// Empty on failure, with the last error set.
std::string PrivateTempFolder(const std::string& base);

// The folders GetSystemDirectory and GetWindowsDirectory report, as POSIX paths.
std::string SystemFolderPosix();
std::string WindowsFolderPosix();

}  // namespace bfwin

DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectory(LPCSTR lpPathName);
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);  // "C:\usr\bin"
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);  // "C:\usr"
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
DWORD GetShortPathName(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);
DWORD GetLongPathName(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer);
