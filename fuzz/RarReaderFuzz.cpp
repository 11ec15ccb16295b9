// The RAR reader on arbitrary bytes as a file: its listing walks the headers of both
// generations (past a self-extractor's stub, encrypted ones asking for a password that
// nobody gives) through the walker the extraction uses; then a whole run of the reader
// over them, as a user's extraction makes it: the entries' names and path checks, the
// copies and hard links made from what the run wrote, the attributes and permissions
// the written files take.
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "FuzzWholeRun.h"
#include "rar/UnRar.h"
#include "win/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzfile::CInputFile file("/tmp/bf_rarfuzz.XXXXXX", ".rar", data, size);
  const std::string& posix = file.Path();
  if (posix.empty()) return 0;
  CUnRar reader;
  RarListing listing;
  reader.ListArchive(bfwin::PosixToWin(posix).c_str(), listing);
  fuzzfile::ExtractWhole<CUnRar>(posix);
  return 0;
}
