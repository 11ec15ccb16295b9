// The LZH reader's header walk on arbitrary archives: the search for the first header
// behind a stub and the walk of levels 0, 1 and 2 with their extended headers, as the
// lister runs them over the bytes as a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ReaderFrame.h"
#include "lzh/LzhFormat.h"
#include "lzh/UnLzh.h"
#include "win/paths.h"

namespace {

std::string TempPath() {
  static std::string path = [] {
    char name[] = "/tmp/bf_lzhfuzz.XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string posix = TempPath();
  FILE* f = std::fopen(posix.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::string path = bfwin::PosixToWin(posix);

  // The walk from the start, as after a plain archive's first header.
  CArchiveInput input;
  if (input.Open(path.c_str())) {
    lzhfmt::Header header;
    while (lzhfmt::ReadHeader(input, header)) input.Seek(header.nDataStart + header.nPackedSize);
    lzhfmt::WalkEndAt(input, header.nOffset);
    lzhfmt::FindFirstHeader(input);
  }
  CUnLzh reader;
  LzhListing listing;
  reader.ListArchive(path.c_str(), listing);
  return 0;
}
