// Names that differ in the case of their letters, which Windows takes for one name.
#pragma once

#include <string>

namespace bfwin {

// The path of a file as the file system holds it, where a Windows program names it
// with other letter case: the path itself when it is there, else its folder's entry
// whose name differs in the case of ASCII letters alone (the first in sorted order).
// Windows finds such a file by either name; a file system that tells case apart needs
// the lookup. False when there is neither.
bool FindPathIgnoringCase(const char* winPath, std::string* found);

}  // namespace bfwin
