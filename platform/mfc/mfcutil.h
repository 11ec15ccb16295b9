// Helpers shared by the framework's sources.
#pragma once

#include "afx.h"

namespace bfmfc {

// The last component of a path ('\\' and '/' both separate).
CString NameOf(const CString& path);
// A name without its extension, the part from its last '.', as _splitpath
// cuts it on Windows (".profile" has an empty title).
CString TitleOf(const CString& name);
// Copies text into a buffer of size bytes with its NUL, cut back to a whole
// UTF-8 character when it does not fit. Nothing is written for size 0.
void CopyCut(LPTSTR dst, size_t size, LPCTSTR src);

}  // namespace bfmfc
