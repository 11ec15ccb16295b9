// The PE resource reader on arbitrary bytes taken as a Windows DLL: its
// version block (as GetFileVersionInfo converts it and VerQueryValue walks it)
// and its first icon group with the image nearest 32 x 32. Damaged files must
// give nothing, never a read outside the file or the block.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win/paths.h"
#include "win/peresource.h"
#include "win/resimage.h"
#include "win/resource.h"

namespace {

const char* const kKeys[] = {"CompanyName", "FileDescription", "FileVersion", "ProductName", "Comments"};

void QueryVersion(const std::string& winPath) {
  DWORD size = GetFileVersionInfoSize(winPath.c_str(), nullptr);
  if (size == 0) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfo(winPath.c_str(), 0, size, block.data())) return;
  LPVOID value = nullptr;
  UINT length = 0;
  VerQueryValue(block.data(), "\\", &value, &length);
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return;
  const BYTE* t = static_cast<const BYTE*>(value);
  for (const char* key : kKeys) {
    char query[96];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", t[0] | (t[1] << 8), t[2] | (t[3] << 8), key);
    if (VerQueryValue(block.data(), query, &value, &length) && length > 0) {
      const BYTE* b = static_cast<const BYTE*>(value);
      // The value lies inside the block (a damaged type may make it binary, so no NUL is promised).
      if (b < block.data() || b + length > block.data() + block.size()) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("pe", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string posix = "/proc/self/fd/" + std::to_string(fd);
  std::vector<BYTE> raw;
  bfwin::ReadPeVersionBlock(posix, &raw);
  QueryVersion(bfwin::PosixToWin(posix));
  std::vector<BYTE> ico;
  if (bfwin::ReadPeIconFile(posix, 0, &ico)) {
    bfwin::DecodedImage image;
    bfwin::DecodeIconFile(ico.data(), ico.size(), 32, 32, &image);
  }
  return 0;
}
