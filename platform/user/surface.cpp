// Top-level window pixels for the presenter and tests.

#include <atomic>

#include "user_private.h"
#include "win/process.h"
#include "win/screen.h"
#include "win/user_surface.h"

namespace bfwin::user {
namespace {

// The function the presenter registers through SetDisplayChangedCallback; null until one is set.
std::atomic<void (*)(void*)> g_callback{nullptr};
// The argument passed back to that function; kept in a separate atomic from the function itself.
std::atomic<void*> g_callbackData{nullptr};

}  // namespace

DisplayCallback CurrentDisplayCallback() {
  // The braced initializer evaluates left to right, so the function is loaded before its data;
  // this pairs with the store order in SetDisplayChangedCallback.
  return DisplayCallback{g_callback.load(std::memory_order_acquire), g_callbackData.load(std::memory_order_acquire)};
}

}  // namespace bfwin::user

namespace bfwin {

using namespace user;

KRef<Surface> GetWindowSurface(HWND topLevel) {
  UserLock lock;
  Wnd* w = WndLocked(topLevel);
  // Only top-level windows carry a surface, so a child or an unknown handle gives an empty
  // reference.
  if (!w || !IsTopLevel(w)) return KRef<Surface>();
  return w->surface;
}

std::vector<ShownWindow> GetShownWindows() {
  std::vector<ShownWindow> list;
  UserLock lock;
  // A snapshot taken under the lock of visible top-level windows that have a surface, topmost
  // first as the desktop orders its children, with screen rectangles and titles.
  for (Wnd* w : DesktopLocked()->children)
    if ((w->style & WS_VISIBLE) && w->surface) list.push_back({w->hwnd, ScreenWindowRectLocked(w), w->text});
  return list;
}

BOOL WriteWindowPng(HWND hwnd, const char* posixPath) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) return FALSE;
  if (NoScreen()) {
    // Someone looks after all: fonts are loaded now and everything is
    // painted again, with the text it lacked.
    SetNoScreen(false);
    RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  // The window is painted at once only when the caller owns its thread; otherwise the snapshot
  // shows whatever that thread has drawn so far.
  if (GetWindowThreadProcessId(root, nullptr) == GetCurrentThreadId()) UpdateWindow(root);
  KRef<Surface> s;
  RECT part;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    Wnd* r = WndLocked(root);
    // Handles are looked up again because UpdateWindow ran window procedures, and those may have
    // destroyed either window.
    if (!w || !r || !r->surface) return FALSE;
    s = r->surface;
    RECT base = ScreenWindowRectLocked(r);
    part = ScreenWindowRectLocked(w);
    // The part is made relative to the root: a root at screen (100,50) and a child at
    // (130,90,230,140) give a part of (30,40,130,90).
    OffsetRect(&part, -base.left, -base.top);
  }
  // s holds its own reference, so the surface stays alive while the PNG is written without the
  // lock.
  return WriteSurfacePng(*s.get(), &part, posixPath);
}

uint64_t DisplaySerial() { return DisplaySerialValue(); }

void SetDisplayChangedCallback(void (*callback)(void* data), void* data) {
  // Data is stored before the function, so a reader that sees the new function also sees its data.
  g_callbackData.store(data, std::memory_order_release);
  g_callback.store(callback, std::memory_order_release);
}

}  // namespace bfwin
