// Handles of other programs' windows (win/desktop_windows.h) and what the
// window functions do on them. Private to platform/user.
#pragma once

#include "win/user.h"

namespace bfwin::user {

// The layer's own handles are multiples of four; another program's window
// has a handle of its own kind, so no lookup is needed to tell them apart.
inline bool IsForeignWindow(HWND hwnd) { return (reinterpret_cast<ULONG_PTR>(hwnd) & 3) == 2; }

// Calls fn for every window of the installed source, in its order; false
// when fn stopped the walk.
bool EnumForeignWindows(WNDENUMPROC fn, LPARAM lParam);

BOOL ForeignIsWindow(HWND hwnd);
BOOL ForeignIsVisible(HWND hwnd);
BOOL ForeignIsEnabled(HWND hwnd);
BOOL ForeignIsIconic(HWND hwnd);
int ForeignGetText(HWND hwnd, LPSTR text, int nMax);
int ForeignGetClassName(HWND hwnd, LPSTR name, int nMax);
HWND ForeignGetOwner(HWND hwnd);
BOOL ForeignShow(HWND hwnd, int nCmdShow);
BOOL ForeignPost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ForeignSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace bfwin::user
