// The system and Windows folders. Programs build paths of Windows' own
// programs from them; on Linux the programs live in /usr/bin under /usr, and
// the shell's CSIDL_SYSTEM and CSIDL_WINDOWS name the same two folders.
#include <string>

#include "kernelutil.h"
#include "win/paths.h"

namespace bfwin {

std::string SystemFolderPosix() { return "/usr/bin"; }
std::string WindowsFolderPosix() { return "/usr"; }

}  // namespace bfwin

// Without a trailing '\', as Windows reports them.
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize) {
  return bfwin::CopyOutString(bfwin::PosixToWin(bfwin::SystemFolderPosix()), uSize, lpBuffer);
}

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
  return bfwin::CopyOutString(bfwin::PosixToWin(bfwin::WindowsFolderPosix()), uSize, lpBuffer);
}
