// The cabinet reader on arbitrary bytes: the reader's listing over them as a file (the
// search for a cabinet behind a self-extractor's stub, FDI's walk over the headers and
// the tables' own check), and FDI's extraction of every file through the stored, MSZIP,
// Quantum and LZX decoders, with the bytes standing for each next volume they name;
// then a whole run of the reader over them, as a user's extraction makes it, whose walk
// decodes ahead on a thread of its own while the run writes the files.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzWholeRun.h"
#include "cab/UnCab.h"
#include "win/cabinet.h"
#include "win/paths.h"

namespace {

std::string TempPath() {
  static std::string path = [] {
    char name[] = "/tmp/bf_cabfuzz.XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

// Every cabinet FDI opens is the input; each handle keeps its own place in it.
const uint8_t* g_data = nullptr;
size_t g_size = 0;
const int kHandles = 8;
long g_pos[kHandles + 1];
bool g_open[kHandles + 1];
const INT_PTR kSink = 100;
int g_nNext = 0;

void* Alloc(ULONG cb) { return std::malloc(cb); }
void Free(void* p) { std::free(p); }
INT_PTR Open(char*, int oflag, int) {
  if (oflag & (_O_WRONLY | _O_RDWR)) return -1;
  for (int h = 1; h <= kHandles; ++h)
    if (!g_open[h]) {
      g_open[h] = true;
      g_pos[h] = 0;
      return h;
    }
  return -1;
}
UINT Read(INT_PTR hf, void* pv, UINT cb) {
  if (hf < 1 || hf > kHandles || !g_open[hf]) return UINT(-1);
  const size_t at = size_t(g_pos[hf]);
  const size_t n = at >= g_size ? 0 : std::min<size_t>(cb, g_size - at);
  std::memcpy(pv, g_data + at, n);
  g_pos[hf] += long(n);
  return UINT(n);
}
UINT Write(INT_PTR hf, void*, UINT cb) { return hf == kSink ? cb : UINT(-1); }
int Close(INT_PTR hf) {
  if (hf >= 1 && hf <= kHandles) g_open[hf] = false;
  return 0;
}
long Seek(INT_PTR hf, long dist, int origin) {
  if (hf < 1 || hf > kHandles || !g_open[hf]) return -1;
  const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? g_pos[hf] : long(g_size);
  if (dist < 0 && -dist > base) return -1;
  g_pos[hf] = base + dist;
  return g_pos[hf];
}
INT_PTR Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION) {
  switch (type) {
    case fdintCOPY_FILE: return kSink;
    case fdintCLOSE_FILE_INFO: return TRUE;
    case fdintNEXT_CABINET: return ++g_nNext <= 3 ? 0 : -1;
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  g_nNext = 0;
  std::memset(g_open, 0, sizeof g_open);
  ERF erf{};
  if (HFDI h = FDICreate(Alloc, Free, Open, Read, Write, Close, Seek, cpuUNKNOWN, &erf)) {
    char name[] = "fuzz.cab", folder[] = "";
    FDICopy(h, name, folder, 0, Notify, nullptr, nullptr);
    FDIDestroy(h);
  }

  const std::string posix = TempPath();
  FILE* f = std::fopen(posix.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CUnCab reader;
  CabListing listing;
  reader.ListArchive(bfwin::PosixToWin(posix).c_str(), listing);

  fuzzfile::ExtractWhole<CUnCab>(posix);
  return 0;
}
