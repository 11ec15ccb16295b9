// Shell file information.
#pragma once

#include "win/base.h"
#include "win/dragdrop.h"

typedef struct _SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  CHAR szDisplayName[MAX_PATH];
  CHAR szTypeName[80];
} SHFILEINFOA, SHFILEINFO;

#define SHGFI_EXETYPE 0x000002000

// With SHGFI_EXETYPE: the executable type of the file, as Windows encodes it (signature
// "MZ", "PE" or "NE" in the low word, the expected Windows version in the high word);
// 0 when the file is no program.
DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo, UINT uFlags);
