// The life of a control's state. A control calls into its parent while it
// handles its own messages (notifications, WM_CTLCOLOR*, owner drawing,
// scroll messages), and the parent may destroy the control right there (a
// click handler that rebuilds the view does), so the state outlives the
// window until the outermost of its messages returns. Private to
// platform/controls.
#pragma once

#include "ctlcommon.h"
#include "win/ctl_common.h"

namespace bfwin::ctl {

// Base of such a state struct: `dead` once WM_NCDESTROY has run.
struct GuardedState {
  HWND hwnd = nullptr;
  int depth = 0;
  bool dead = false;
};

// The window procedure's body: creates T at WM_NCCREATE, runs handle(st,
// ...) for every message, and deletes T when the window is gone and no
// message of it is still running.
template <class T, class F>
LRESULT DispatchGuarded(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, F&& handle) {
  T* st = StateOf<T>(hwnd);
  if (!st) {
    if (msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    st = new T;
    st->hwnd = hwnd;
    SetStateOf(hwnd, st);
  }
  ++st->depth;
  LRESULT r = handle(st, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetStateOf(hwnd, nullptr);
    st->dead = true;
  }
  if (--st->depth == 0 && st->dead) delete st;
  return r;
}

// Sends a WM_NOTIFY from `from` to `to` (the parent when null), filling the
// header's sender fields.
inline LRESULT SendNotify(HWND from, UINT code, NMHDR* hdr, HWND to = nullptr) {
  if (!to) to = GetParent(from);
  hdr->hwndFrom = from;
  hdr->idFrom = ControlId(from);
  hdr->code = code;
  if (!to) return 0;
  return SendMessage(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

}  // namespace bfwin::ctl
