// Profile (INI) functions.
// Files are written in UTF-8, atomically, and read as CP932 when their bytes are
// not UTF-8 (files from a Windows installation). A file in the program's folder
// (or below it) goes to $XDG_CONFIG_HOME/BrineFarrow/ when that folder is not
// writable; reads take the original until a copy exists there.
#pragma once

#include <string>

#include "win/base.h"

// A NULL section lists the section names, a NULL key the keys of the section,
// each followed by a NUL, with one more NUL at the end.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// A NULL value deletes the key, a NULL key the whole section.
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

namespace bfwin {

// While one lives on a thread, that thread's profile reads look at each file on
// disk once, so that reading hundreds of keys in a row costs one look instead of
// one each and sees one state of the file. Writes of the process are seen at
// once; another process's change to the file, by the first read after the last
// batch of the thread has ended. Batches nest.
class ProfileReadBatch {
 public:
  ProfileReadBatch();
  ~ProfileReadBatch();
  ProfileReadBatch(const ProfileReadBatch&) = delete;
  ProfileReadBatch& operator=(const ProfileReadBatch&) = delete;
};

// Where the profile files of a non-writable program folder go, without a trailing '/'.
std::string ProfileRedirectFolder();

// Tests name their own program folder (POSIX) and say whether it counts as
// writable; nullptr goes back to the running program's folder and the real test.
void SetProgramFolderForProfileTesting(const char* posixFolder, bool writable);

}  // namespace bfwin
