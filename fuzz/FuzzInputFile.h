// The fuzz input as a file, for readers that open archives by name: one file per
// process, written again for each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzfile {

// The file's POSIX path, or "" when it could not be written. lpszTemplate ends in
// "XXXXXX" (mkstemp's form); lpszSuffix follows it.
inline std::string Write(const char* lpszTemplate, const char* lpszSuffix, const uint8_t* data, size_t size) {
  static const std::string path = [&] {
    std::string name(lpszTemplate);
    const int fd = mkstemp(&name[0]);
    if (fd >= 0) close(fd);
    return name + lpszSuffix;
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace fuzzfile
