// Each frame part's owner sets its own handlers; the rest stay as they are.

#include "user_private.h"
#include "win/user_nchandlers.h"

namespace bfwin {
namespace {

// The table is the frame's own (nonclient.cpp); changed under the lock that
// SetNonClientHandlers also takes, so two owners never undo each other.
NonClientHandlers& HandlersLocked() { return const_cast<NonClientHandlers&>(user::NcHandlers()); }

}  // namespace

void SetMenuBarHandlers(int (*menuBarHeight)(HWND, HMENU, int), void (*paintMenuBar)(HWND, HDC, const RECT&),
                        void (*menuCommand)(HWND, WPARAM, LPARAM)) {
  user::UserLock lock;
  NonClientHandlers& h = HandlersLocked();
  h.menuBarHeight = menuBarHeight;
  h.paintMenuBar = paintMenuBar;
  h.menuCommand = menuCommand;
}

void SetScrollBarHandlers(void (*paintScrollBar)(HWND, HDC, int, const RECT&),
                          void (*trackScrollBar)(HWND, int, POINT)) {
  user::UserLock lock;
  NonClientHandlers& h = HandlersLocked();
  h.paintScrollBar = paintScrollBar;
  h.trackScrollBar = trackScrollBar;
}

}  // namespace bfwin
