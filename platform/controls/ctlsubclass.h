// Watching another window's messages, as the common controls do with the
// windows they serve (a tooltip's tool window, an up-down's buddy): hooks
// chained on one replacement window procedure, so that several controls and
// the framework's own subclassing can share a window in any order. Private
// to platform/controls.
#pragma once

#include "win/user.h"

namespace bfwin::ctl {

// Sees each message of the window before its own procedure; returns true
// with *result to answer the message itself instead.
using SubclassHook = bool (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* data, LRESULT* result);

// The newest hook runs first. Adding the same hook and data twice keeps one.
// FALSE for a window that is gone or belongs to another thread.
bool AddSubclassHook(HWND hwnd, SubclassHook hook, void* data);
// Harmless when the hook is not there or the window is gone. The window's
// procedure is given back once no hook is left, unless something has
// subclassed it after us; the chain then stays as a pass-through.
void RemoveSubclassHook(HWND hwnd, SubclassHook hook, void* data);

}  // namespace bfwin::ctl
