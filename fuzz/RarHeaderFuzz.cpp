// The RAR library calls on arbitrary bytes: our header reader for RAR 4 and RAR 5
// (sizes that run past the file, variable-length integers that never end, extra
// records of any size) and libarchive behind it, listing and testing every entry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rarlib.h"
#include "win/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_rar_" + std::to_string(getpid()) + ".rar";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::string win = bfwin::PosixToWin(path);
  for (UINT nMode : {UINT{RAR_OM_LIST}, UINT{RAR_OM_EXTRACT}}) {
    RAROpenArchiveDataEx open = {};
    open.ArcName = &win[0];
    open.OpenMode = nMode;
    HANDLE h = RAROpenArchiveEx(&open);
    if (!h) continue;
    RARHeaderDataEx header = {};
    for (int n = 0; n < 10000 && RARReadHeaderEx(h, &header) == ERAR_SUCCESS; ++n)
      if (RARProcessFile(h, nMode == RAR_OM_LIST ? RAR_SKIP : RAR_TEST, NULL, NULL) != ERAR_SUCCESS) break;
    RARCloseArchive(h);
  }
  return 0;
}
