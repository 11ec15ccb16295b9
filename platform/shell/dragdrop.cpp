// DragQueryFile and DragFinish over a DROPFILES block.

#include <cstring>
#include <string>
#include <vector>

#include "win/desktopfiles.h"
#include "win/dragdrop.h"
#include "win/system.h"
#include "win/text.h"

namespace {

// The paths of the block as UTF-8, read no further than the block goes (a
// list whose last NUL is missing ends at the block's end).
bool ReadPaths(HDROP hDrop, std::vector<std::string>* out) {
  HGLOBAL mem = reinterpret_cast<HGLOBAL>(hDrop);
  const SIZE_T size = GlobalSize(mem);
  const auto* block = static_cast<const BYTE*>(GlobalLock(mem));
  if (!block) return false;
  const bool ok = bfwin::ParseDropFiles(block, size, out);
  GlobalUnlock(mem);
  return ok;
}

}  // namespace

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  std::vector<std::string> paths;
  if (!hDrop || !ReadPaths(hDrop, &paths)) return 0;
  if (iFile == 0xFFFFFFFF) return static_cast<UINT>(paths.size());
  if (iFile >= paths.size()) return 0;
  const std::string& path = paths[iFile];
  if (!lpszFile) return static_cast<UINT>(path.size());
  if (cch == 0) return 0;
  size_t n = path.size() < cch - 1 ? path.size() : cch - 1;
  while (n > 0 && n < path.size() && (static_cast<BYTE>(path[n]) & 0xC0) == 0x80) --n;
  memcpy(lpszFile, path.data(), n);
  lpszFile[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP hDrop) {
  if (hDrop) GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
