/*
 * Answers drive and volume queries by mapping drive letters onto mounted POSIX file systems from
 * CurrentDrives. Space figures come from statvfs on the POSIX form of the given path. Drive type,
 * label and flags are worked out from the mount's file-system type name, mount folder and source.
 * DriveOfRoot resolves a root path to its mount, and small helpers classify file-system names.
 */
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "kernelutil.h"
#include "win/file.h"
#include "win/paths.h"

using namespace bfwin;

namespace {

// The drive a root path names: "X:", "X:\" or "X:/"; null (current drive) too.
bool DriveOfRoot(LPCSTR root, DriveMount* out) {
  std::string spec;
  if (root) {
    spec = root;
  } else if (!FullWinPath(".", &spec)) {
    return false;
  } else {
    // A null root uses the current folder's full path cut to its leading drive letter and colon.
    spec.resize(2);
  }
  // Only a bare root is accepted: "c:", "C:\" and "C:/" pass, while "C:\Windows" fails, so
  // GetDriveType gives DRIVE_NO_ROOT_DIR for it.
  bool isRoot = spec.size() >= 2 && isalpha(static_cast<unsigned char>(spec[0])) && spec[1] == ':' &&
                (spec.size() == 2 || (spec.size() == 3 && (spec[2] == '\\' || spec[2] == '/')));
  if (!isRoot) return false;
  char letter = static_cast<char>(toupper(static_cast<unsigned char>(spec[0])));
  for (const DriveMount& d : CurrentDrives()) {
    if (d.letter == letter) {
      *out = d;
      return true;
    }
  }
  return false;
}

bool FsIsOneOf(const std::string& fs, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return fs == n; });
}

bool IsRemoteFs(const std::string& fs) {
  return FsIsOneOf(fs, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs", "ncpfs",
                        "fuse.rclone", "davfs", "fuse.davfs2", "ceph", "glusterfs", "fuse.glusterfs"});
}

bool UnderFolder(const std::string& path, const char* folder) {
  size_t n = strlen(folder);
  // A separator must follow the prefix, so "/media/usb" is under "/media" but "/media" itself and
  // "/mediafoo" are not.
  return path.size() > n && path.compare(0, n, folder) == 0 && path[n] == '/';
}

bool Statvfs(LPCSTR lpDirectoryName, struct statvfs* vfs) {
  std::string posix;
  // A null directory means the current folder.
  if (!WinToPosix(lpDirectoryName ? lpDirectoryName : ".", &posix)) return false;
  if (::statvfs(posix.c_str(), vfs) != 0) return FailPath(errno, posix);
  return true;
}

DWORD Clamp32(ULONGLONG v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                        PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  struct statvfs vfs;
  if (!Statvfs(lpDirectoryName, &vfs)) return FALSE;
  // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero. f_bavail leaves
  // out blocks reserved for the superuser, which f_bfree includes.
  ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = unit * vfs.f_bavail;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = unit * vfs.f_blocks;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = unit * vfs.f_bfree;
  return TRUE;
}

// Clusters are the file system's blocks in 512-byte sectors; counts beyond 32
// bits are clamped, as Windows does for this older call.
BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
  struct statvfs vfs;
  if (!Statvfs(lpRootPathName, &vfs)) return FALSE;
  ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpBytesPerSector) *lpBytesPerSector = 512;
  // 4096-byte blocks give 8 sectors per cluster; blocks smaller than 512 bytes still count as one
  // sector.
  if (lpSectorsPerCluster) *lpSectorsPerCluster = static_cast<DWORD>(std::max<ULONGLONG>(1, unit / 512));
  if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = Clamp32(vfs.f_bavail);
  if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = Clamp32(vfs.f_blocks);
  return TRUE;
}

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  // Bit 0 is A:, so C: alone gives 0x4.
  for (const DriveMount& d : CurrentDrives()) mask |= 1u << (d.letter - 'A');
  return mask;
}

DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string all;
  for (const DriveMount& d : CurrentDrives()) {
    all.push_back(d.letter);
    all.append(":\\");
    all.push_back('\0');
  }
  // Each drive adds four characters, so two drives need 9 with the final terminator. A short
  // buffer gets that 9 back, and success returns 8, without that final null.
  if (!lpBuffer || nBufferLength <= all.size()) return static_cast<DWORD>(all.size() + 1);
  memcpy(lpBuffer, all.data(), all.size());
  lpBuffer[all.size()] = '\0';
  return static_cast<DWORD>(all.size());
}

UINT GetDriveType(LPCSTR lpRootPathName) {
  DriveMount d;
  if (!DriveOfRoot(lpRootPathName, &d)) return DRIVE_NO_ROOT_DIR;
  // C: is reported fixed whatever it is mounted from, before any file-system test.
  if (d.letter == 'C') return DRIVE_FIXED;
  if (IsRemoteFs(d.fsType)) return DRIVE_REMOTE;
  if (FsIsOneOf(d.fsType, {"iso9660", "udf"})) return DRIVE_CDROM;
  if (FsIsOneOf(d.fsType, {"tmpfs", "ramfs"})) return DRIVE_RAMDISK;
  // Mounts in the desktop's removable-media folders count as removable.
  if (UnderFolder(d.root, "/media") || UnderFolder(d.root, "/run/media")) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

// The label is the mount folder's name (desktops name it after the volume's
// label) or, for C:, the mounted device's name; the serial comes from the
// device number.
BOOL GetVolumeInformation(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                          LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength, LPDWORD lpFileSystemFlags,
                          LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize) {
  DriveMount d;
  if (!DriveOfRoot(lpRootPathName, &d)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct statvfs vfs;
  FileStat s;
  if (::statvfs(d.root.c_str(), &vfs) != 0 || !StatPath(d.root, &s)) return FailPath(errno, d.root);

  std::string source = d.source;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  std::string label = PosixNameToWin(PosixBaseName(d.letter == 'C' ? source : d.root));
  std::string fs = d.fsType;
  for (char& c : fs) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

  // Both buffers are checked before either is written, and each must hold its text plus the
  // terminator, so "EXT4" needs 5.
  if ((lpVolumeNameBuffer && nVolumeNameSize <= label.size()) ||
      (lpFileSystemNameBuffer && nFileSystemNameSize <= fs.size())) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (lpVolumeNameBuffer) memcpy(lpVolumeNameBuffer, label.c_str(), label.size() + 1);
  if (lpFileSystemNameBuffer) memcpy(lpFileSystemNameBuffer, fs.c_str(), fs.size() + 1);
  if (lpVolumeSerialNumber) *lpVolumeSerialNumber = s.volumeSerial;
  if (lpMaximumComponentLength) *lpMaximumComponentLength = static_cast<DWORD>(vfs.f_namemax);
  if (lpFileSystemFlags) {
    DWORD flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_SUPPORTS_REPARSE_POINTS;
    // FAT-family, exFAT and optical formats are case-insensitive, and only other formats get the
    // case-sensitive and ACL flags.
    if (!FsIsOneOf(d.fsType, {"vfat", "msdos", "exfat", "iso9660", "udf"})) flags |= FILE_CASE_SENSITIVE_SEARCH | FILE_PERSISTENT_ACLS;
    if (vfs.f_flag & ST_RDONLY) flags |= FILE_READ_ONLY_VOLUME;
    *lpFileSystemFlags = flags;
  }
  return TRUE;
}
