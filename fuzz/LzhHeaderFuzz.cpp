// The LZH reader's header walk on arbitrary archives: the search for the first header
// behind a stub and the walk of levels 0, 1 and 2 with their extended headers, as the
// lister runs them over the bytes as a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzInputFile.h"
#include "ReaderFrame.h"
#include "lzh/LzhFormat.h"
#include "lzh/UnLzh.h"
#include "win/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzfile::CInputFile file("/tmp/bf_lzhfuzz.XXXXXX", ".lzh", data, size);
  const std::string& posix = file.Path();
  if (posix.empty()) return 0;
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
