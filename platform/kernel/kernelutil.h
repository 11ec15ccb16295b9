// Small helpers shared by the kernel module's sources. Internal to platform/kernel.
#pragma once

#include <string>

#include "win/base.h"
#include "win/time.h"

namespace bfwin {

// Copies a result into a caller's buffer the way the Win32 string getters do:
// the length without the NUL when it fits, else the size needed with the NUL.
DWORD CopyOutString(const std::string& s, DWORD nBufferLength, LPSTR lpBuffer);

// The Windows code for a failed call on a path. As on Windows, a missing file
// in an existing folder is ERROR_FILE_NOT_FOUND and a missing folder on the way
// is ERROR_PATH_NOT_FOUND.
DWORD PathError(int err, const std::string& posixPath);
BOOL FailPath(int err, const std::string& posixPath);

// The folder part of a POSIX path ("/" for "/x").
std::string PosixParent(const std::string& posixPath);

// What the layer reports about a file, as the user sees it: a symbolic link
// shows its target's kind, size and times, plus FILE_ATTRIBUTE_REPARSE_POINT
// so that a tree walk can tell it from a real folder.
struct FileStat {
  DWORD attributes = 0;
  FILETIME creation{}, access{}, write{};
  ULONGLONG size = 0;
  DWORD volumeSerial = 0;  // from the device number, the same for every file of a volume
  ULONGLONG ino = 0;
  DWORD links = 0;
  unsigned mode = 0;  // st_mode of the target (of the link when it dangles)
  bool isLink = false;
};

// Stats a path; false with errno set when nothing is there.
bool StatPath(const std::string& posixPath, FileStat* out);
// Stats an open descriptor; `posixPath` (may be empty) gives the name for HIDDEN.
bool StatFd(int fd, const std::string& posixPath, FileStat* out);
// Stats a name inside an open folder, as StatPath does its whole path; a long
// folder listing saves walking the folder's path again for every name.
bool StatAt(int dirFd, const std::string& name, FileStat* out);

// The attribute, time and size fields that the find, attribute and handle
// information records share.
template <class Record>
void CopyStatFields(const FileStat& s, Record* r) {
  r->dwFileAttributes = s.attributes;
  r->ftCreationTime = s.creation;
  r->ftLastAccessTime = s.access;
  r->ftLastWriteTime = s.write;
  r->nFileSizeHigh = static_cast<DWORD>(s.size >> 32);
  r->nFileSizeLow = static_cast<DWORD>(s.size);
}

// The process ends (ExitProcess, or exit): the temporary folder GetTempPath
// made on demand goes when it is empty and no other process uses it.
void LeaveTempFolder();

// The last component of a POSIX path.
std::string PosixBaseName(const std::string& posixPath);

}  // namespace bfwin
