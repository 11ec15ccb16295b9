// Reading the trailer a split put behind the join program's image. The trailer
// comes from whoever made the file, so it is taken as untrusted bytes: every
// count, size and name is checked before anything uses it.
#pragma once

#include <afx.h>

#include "DivideFormat.h"

enum TrailerStatus {
  kTrailerRead,        // the trailer is whole and its names stay in the program's folder
  kTrailerOpenFailed,  // the program's own file could not be read
  kTrailerMissing,     // nothing follows the image
  kTrailerDamaged,     // something follows, but no whole, sound trailer
};

// The trailer of the file at lpszPath that starts nImageSize bytes in. On
// kTrailerRead the two names in *pTrailer are in the program's code page.
TrailerStatus ReadTrailerFile(LPCTSTR lpszPath, ULONGLONG nImageSize, divide::DivideTrailer* pTrailer);

// A trailer name in the program's code page: as it is when it is UTF-8, else
// from code page 932, the split's first choice. FALSE when it is neither, or
// when it is no name of a file in the joining folder.
BOOL TrailerNameToProgram(const std::string& strName, CString* pstrName);

// "1,234,567": decimal digits with a comma after every third from the right.
CString FormatThousands(ULONGLONG nValue);

// The folder of a path with its trailing backslash.
CString FolderOf(const CString& strPath);
