// DragQueryFile and DragFinish over a DROPFILES block.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/desktopfiles.h"
#include "win/dragdrop.h"
#include "win/system.h"
#include "win/text.h"

namespace {

using PathList = std::vector<std::string>;

// The paths of the block last read. A receiver asks for each of tens of
// thousands of dropped files in turn; reading the whole block for each would
// cost the square of its size. A block is known by its allocation's number,
// so a handle freed and given to a new block is read afresh.
struct ReadBlock {
  std::mutex lock;
  HGLOBAL handle = nullptr;
  uint64_t serial = 0;
  std::shared_ptr<const PathList> paths;
};

ReadBlock& LastRead() {
  static ReadBlock* last = new ReadBlock;  // outlives static destructors
  return *last;
}

// The paths of the block as UTF-8, read no further than the block goes (a
// list whose last NUL is missing ends at the block's end); null when the
// block is no file list.
std::shared_ptr<const PathList> PathsOf(HDROP hDrop) {
  HGLOBAL mem = reinterpret_cast<HGLOBAL>(hDrop);
  const uint64_t serial = bfwin::GlobalBlockSerial(mem);
  if (!serial) return nullptr;
  ReadBlock& last = LastRead();
  {
    std::lock_guard<std::mutex> g(last.lock);
    if (last.handle == mem && last.serial == serial) return last.paths;
  }
  const SIZE_T size = GlobalSize(mem);
  const auto* block = static_cast<const BYTE*>(GlobalLock(mem));
  if (!block) return nullptr;
  auto paths = std::make_shared<PathList>();
  const bool ok = bfwin::ParseDropFiles(block, size, paths.get());
  GlobalUnlock(mem);
  std::shared_ptr<const PathList> read = ok ? std::move(paths) : nullptr;
  std::lock_guard<std::mutex> g(last.lock);
  last.handle = mem;
  last.serial = serial;
  last.paths = read;
  return read;
}

}  // namespace

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  if (!hDrop) return 0;
  const std::shared_ptr<const PathList> paths = PathsOf(hDrop);
  if (!paths) return 0;
  if (iFile == 0xFFFFFFFF) return static_cast<UINT>(paths->size());
  if (iFile >= paths->size()) return 0;
  const std::string& path = (*paths)[iFile];
  if (!lpszFile) return static_cast<UINT>(path.size());
  if (cch == 0) return 0;
  size_t n = path.size() < cch - 1 ? path.size() : cch - 1;
  while (n > 0 && n < path.size() && (static_cast<BYTE>(path[n]) & 0xC0) == 0x80) --n;
  memcpy(lpszFile, path.data(), n);
  lpszFile[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP hDrop) {
  if (!hDrop) return;
  {
    ReadBlock& last = LastRead();
    std::lock_guard<std::mutex> g(last.lock);
    if (last.handle == reinterpret_cast<HGLOBAL>(hDrop)) {
      last.handle = nullptr;
      last.serial = 0;
      last.paths.reset();
    }
  }
  GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
