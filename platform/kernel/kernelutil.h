// Small helpers shared by the kernel module's sources. Internal to platform/kernel.
#pragma once

#include <string>

#include "win/base.h"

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

}  // namespace bfwin
