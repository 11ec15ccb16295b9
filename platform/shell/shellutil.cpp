// Small helpers the shell module's sources share.
#include <cstring>
#include <string>

#include <windows.h>

#include "shell_private.h"

namespace bfwin::shell {

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0, so the whole string comes back.
std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// True only for exactly "." or "..".
bool IsDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

void CopyCut(const std::string& text, char* buffer, size_t size) {
  // Keeps a byte for the terminator, so size must be at least 1. It then backs off over UTF-8
  // continuation bytes so a character is never split.
  size_t n = text.size() < size ? text.size() : size - 1;
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string ArgumentForLinux(const std::string& arg) {
  std::string posix;
  // Only absolute drive paths such as "C:\x" or "c:/x" are translated. Anything else, or a failed
  // translation, passes through unchanged.
  if (arg.size() >= 3 && arg[1] == ':' && (arg[2] == '\\' || arg[2] == '/') &&
      ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z')) && WinToPosix(arg.c_str(), &posix))
    return posix;
  return arg;
}

}  // namespace bfwin::shell
