// Global and local memory blocks. Every block is registered, so a stale or
// foreign handle fails with ERROR_INVALID_HANDLE instead of corrupting the heap.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/file.h"
#include "win/system.h"

namespace {

struct Block {
  void* data;
  SIZE_T size;
  bool moveable;
  uint64_t serial;  // no other block, before or after, has the same
  DWORD locks = 0;
};

struct BlockTable {
  std::mutex lock;
  std::unordered_map<HGLOBAL, Block*> blocks;  // by handle
  uint64_t nextSerial = 1;
};

BlockTable& Blocks() {
  static BlockTable* table = new BlockTable;  // outlives static destructors
  return *table;
}

Block* FindLocked(BlockTable& t, HGLOBAL h) {
  auto it = t.blocks.find(h);
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  void* data = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, dwBytes ? dwBytes : 1) : std::malloc(dwBytes ? dwBytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = new Block{data, dwBytes, (uFlags & GMEM_MOVEABLE) != 0, 0};
  // A moveable block's handle is its bookkeeping record, not its address, so
  // code that uses the handle as a pointer fails as it would on Windows.
  HGLOBAL h = b->moveable ? static_cast<HGLOBAL>(b) : data;
  BlockTable& t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  b->serial = t.nextSerial++;
  t.blocks[h] = b;
  return h;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  BlockTable& t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  Block* b = FindLocked(t, hMem);
  if (!b) return nullptr;
  if (b->moveable) ++b->locks;
  return b->data;
}

// TRUE while the block stays locked; FALSE with NO_ERROR once it is unlocked.
BOOL GlobalUnlock(HGLOBAL hMem) {
  BlockTable& t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  Block* b = FindLocked(t, hMem);
  if (!b) return FALSE;
  if (b->locks > 0 && --b->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  Block* b;
  {
    BlockTable& t = Blocks();
    std::lock_guard<std::mutex> g(t.lock);
    b = FindLocked(t, hMem);
    if (!b) return hMem;
    t.blocks.erase(hMem);
  }
  std::free(b->data);
  delete b;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  BlockTable& t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  Block* b = FindLocked(t, hMem);
  return b ? b->size : 0;
}

namespace bfwin {

uint64_t GlobalBlockSerial(HGLOBAL hMem) {
  BlockTable& t = Blocks();
  std::lock_guard<std::mutex> g(t.lock);
  Block* b = FindLocked(t, hMem);
  return b ? b->serial : 0;
}

}  // namespace bfwin

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return GlobalAlloc(uFlags, uBytes); }

HLOCAL LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }

namespace {

// The length of each range VirtualAlloc gave, which the release needs.
struct PageRanges {
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> sizes;
};

PageRanges& Ranges() {
  static PageRanges* ranges = new PageRanges;  // outlives static destructors
  return *ranges;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
  if (lpAddress || dwSize == 0 || flAllocationType != (MEM_COMMIT | MEM_RESERVE) || flProtect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* p = ::mmap(nullptr, dwSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  PageRanges& r = Ranges();
  std::lock_guard<std::mutex> g(r.lock);
  r.sizes[p] = dwSize;
  return p;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  if (dwSize != 0 || dwFreeType != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE_T nLength;
  {
    PageRanges& r = Ranges();
    std::lock_guard<std::mutex> g(r.lock);
    const auto it = r.sizes.find(lpAddress);
    if (it == r.sizes.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    nLength = it->second;
    r.sizes.erase(it);
  }
  ::munmap(lpAddress, nLength);
  return TRUE;
}
