// The shell link readers on arbitrary bytes: the Windows shortcut reader
// takes them as a .lnk file, the .desktop reader as an entry's text. Both
// must fail or give a sane target, never read outside the bytes.
#include <cstdlib>
#include <string>

#include "shell_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bfwin::LinkTarget target;
  if (bfwin::ParseShellLink(data, size, "C:\\links", &target)) {
    // Every string came out of the file through a decoder: none holds a NUL.
    for (const std::string* s : {&target.path, &target.uncPath, &target.arguments, &target.workingDir, &target.iconPath})
      if (s->find('\0') != std::string::npos) abort();
  }
  bfwin::ParseDesktopEntry(std::string(reinterpret_cast<const char*>(data), size), &target);
  return 0;
}
