// The process's clipboard: blocks by format, one opener at a time, and the
// hook through which the presenter joins it to the desktop's.

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include <strings.h>

#include "win/clipboard_desktop.h"
#include "win/process.h"
#include "win/system.h"

namespace {

// One process-wide clipboard guarded by `lock`. openBy is nonzero while a thread has it open, and
// `closed` wakes SetClipboardContents when it is closed.
struct Clipboard {
  std::mutex lock;
  std::condition_variable closed;
  DWORD openBy = 0;  // thread id
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  // CloseClipboard calls desktop.changed only when this is set.
  bool changed = false;  // since it was opened
  std::vector<std::pair<UINT, HANDLE>> blocks;
  std::vector<std::string> formatNames;  // 0xC000 + index
  bfwin::ClipboardDesktop desktop;
};

Clipboard& Clip() {
  // Allocated and never deleted, so no destructor runs during static destruction.
  static auto* clip = new Clipboard;
  return *clip;
}

const UINT kFirstRegistered = 0xC000;

// Frees every stored block; callers already hold c.lock.
void FreeBlocksLocked(Clipboard& c) {
  for (auto& b : c.blocks) GlobalFree(b.second);
  c.blocks.clear();
}

bool OpenHereLocked(Clipboard& c) {
  if (c.openBy == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

// A thread that reopens it only changes openWindow. The desktop refresh runs without the lock
// held. The lock is then taken again and openBy rechecked, since another thread may have opened
// the clipboard in between.
BOOL OpenClipboard(HWND hWndNewOwner) {
  Clipboard& c = Clip();
  const DWORD self = GetCurrentThreadId();
  bfwin::ClipboardDesktop desktop;
  {
    std::lock_guard<std::mutex> g(c.lock);
    if (c.openBy == self) {
      c.openWindow = hWndNewOwner;
      return TRUE;
    }
    if (c.openBy) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    desktop = c.desktop;
  }
  if (desktop.refresh) desktop.refresh(desktop.data);
  std::lock_guard<std::mutex> g(c.lock);
  if (c.openBy) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openBy = self;
  c.openWindow = hWndNewOwner;
  c.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  if (!OpenHereLocked(c)) return FALSE;
  FreeBlocksLocked(c);
  // Emptying makes the opening window the owner, as GetClipboardOwner reports.
  c.owner = c.openWindow;
  c.changed = true;
  return TRUE;
}

// The clipboard takes hMem. An existing block of the same format is replaced, and its old handle
// is freed unless it is hMem itself. Zero format or null handle fails with
// ERROR_INVALID_PARAMETER.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  if (!OpenHereLocked(c)) return nullptr;
  if (!uFormat || !hMem) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  c.changed = true;
  for (auto& b : c.blocks) {
    if (b.first != uFormat) continue;
    if (b.second != hMem) GlobalFree(b.second);
    b.second = hMem;
    return hMem;
  }
  c.blocks.emplace_back(uFormat, hMem);
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  if (!OpenHereLocked(c)) return nullptr;
  for (auto& b : c.blocks)
    if (b.first == uFormat) return b.second;
  return nullptr;
}

// Unlike GetClipboardData, this needs no open clipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  for (auto& b : c.blocks)
    if (b.first == format) return TRUE;
  return FALSE;
}

// Only the opening thread can close it. The waiters are woken and the desktop hook is called after
// the lock is released.
BOOL CloseClipboard() {
  Clipboard& c = Clip();
  bfwin::ClipboardDesktop desktop;
  bool changed;
  {
    std::lock_guard<std::mutex> g(c.lock);
    if (!OpenHereLocked(c)) return FALSE;
    c.openBy = 0;
    c.openWindow = nullptr;
    changed = c.changed;
    desktop = c.desktop;
  }
  c.closed.notify_all();
  if (changed && desktop.changed) desktop.changed(desktop.data);
  return TRUE;
}

HWND GetClipboardOwner() {
  Clipboard& c = Clip();
  HWND owner;
  {
    std::lock_guard<std::mutex> g(c.lock);
    owner = c.owner;
  }
  // The owner may have been destroyed since it was recorded, so a dead handle reads as none.
  return IsWindow(owner) ? owner : nullptr;
}

// Names compare case-insensitively. The first name gets 0xC000 and the next new one 0xC001;
// registering the first name again, in any case, returns 0xC000 again. An empty or null name
// fails.
UINT RegisterClipboardFormat(LPCSTR lpszFormat) {
  if (!lpszFormat || !*lpszFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  for (size_t i = 0; i < c.formatNames.size(); ++i)
    if (strcasecmp(c.formatNames[i].c_str(), lpszFormat) == 0) return kFirstRegistered + static_cast<UINT>(i);
  c.formatNames.emplace_back(lpszFormat);
  return kFirstRegistered + static_cast<UINT>(c.formatNames.size() - 1);
}

namespace bfwin {

void SetClipboardDesktop(const ClipboardDesktop& desktop) {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  c.desktop = desktop;
}

// Copies each block's bytes. A block that cannot be locked still appears, with no bytes.
std::vector<ClipboardItem> GetClipboardContents() {
  Clipboard& c = Clip();
  std::lock_guard<std::mutex> g(c.lock);
  std::vector<ClipboardItem> items;
  for (auto& b : c.blocks) {
    ClipboardItem item{b.first, {}};
    if (const void* p = GlobalLock(b.second)) {
      const auto* bytes = static_cast<const uint8_t*>(p);
      item.bytes.assign(bytes, bytes + GlobalSize(b.second));
      GlobalUnlock(b.second);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Replaces all blocks with copies of `items` and clears the owner. An item whose allocation fails
// is skipped, and an empty item gets a zero-size block.
void SetClipboardContents(const std::vector<ClipboardItem>& items) {
  Clipboard& c = Clip();
  const DWORD self = GetCurrentThreadId();
  std::unique_lock<std::mutex> g(c.lock);
  // Blocks handed out by GetClipboardData stay valid while their reader has it open.
  c.closed.wait(g, [&] { return c.openBy == 0 || c.openBy == self; });
  FreeBlocksLocked(c);
  c.owner = nullptr;
  for (const ClipboardItem& item : items) {
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, item.bytes.size());
    if (!block) continue;
    if (void* p = GlobalLock(block)) {
      if (!item.bytes.empty()) memcpy(p, item.bytes.data(), item.bytes.size());
      GlobalUnlock(block);
    }
    c.blocks.emplace_back(item.format, block);
  }
}

}  // namespace bfwin
