// Focus, activation, the foreground window, capture and enabling. Focus,
// the active window and the capture belong to a thread's queue; the
// foreground window is the process's one active window.

#include "user_private.h"

namespace bfwin::user {
namespace {

HWND g_foreground = nullptr;  // guarded by the user lock

void SendToTopLevelsOf(Queue* q, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserLock lock;
    for (Wnd* w : DesktopLocked()->children)
      if (w->queue == q) list.push_back(w->hwnd);
  }
  for (HWND h : list) SendMessage(h, msg, wParam, lParam);
}

bool FocusInsideLocked(Queue* q, HWND root) {
  Wnd* f = q->m_focus ? WndLocked(q->m_focus) : nullptr;
  Wnd* r = root ? WndLocked(root) : nullptr;
  return f && r && (f == r || IsDescendantLocked(r, f));
}

// Activation of the calling thread's top-level window `hwnd` (NULL: none).
// `appChange` tells WM_ACTIVATEAPP to go out when the process gains or loses
// the foreground.
void Activate(HWND hwnd, int how, bool appChange) {
  Queue* q = CurrentQueue();
  HWND old, prevForeground;
  {
    UserLock lock;
    if (hwnd) {
      Wnd* w = WndLocked(hwnd);
      if (!w || w->queue != q) return;
    }
    old = q->m_active;
    if (old == hwnd) {
      if (hwnd) g_foreground = hwnd;
      return;
    }
  }
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
  }
  bool raise = false;
  {
    UserLock lock;
    Wnd* w = hwnd ? WndLocked(hwnd) : nullptr;
    if (hwnd && !w) hwnd = nullptr;
    q->m_active = hwnd;
    if (w) {
      // As on Windows, the top of the owner chain remembers its last active popup.
      Wnd* top = w;
      while (top->owner) top = top->owner;
      top->lastActivePopup = hwnd;
    }
    prevForeground = g_foreground;
    Wnd* pf = prevForeground ? WndLocked(prevForeground) : nullptr;
    if (hwnd)
      g_foreground = hwnd;
    else if (!pf || pf->queue == q)
      g_foreground = nullptr;
    if (w) {
      for (Wnd* s : w->parent->children) {
        if (s == w) break;
        if ((s->exStyle & WS_EX_TOPMOST) == (w->exStyle & WS_EX_TOPMOST)) raise = true;
      }
    }
    // Another thread that had the foreground gives up its activation.
    if (pf && pf->queue != q && hwnd) {
      HWND lost = prevForeground;
      lock.Unlock();
      RunOnOwner(lost, [lost] {
        Queue* mine = CurrentQueue();
        if (mine->m_active == lost) Activate(nullptr, WA_INACTIVE, false);
        return LRESULT(0);
      }, true);
    }
  }
  if (raise) SetWindowPosImpl(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  if (appChange && !prevForeground && hwnd) SendToTopLevelsOf(q, WM_ACTIVATEAPP, TRUE, 0);
  if (appChange && prevForeground && !hwnd && !GetForegroundWindow()) SendToTopLevelsOf(q, WM_ACTIVATEAPP, FALSE, 0);
  if (hwnd && IsWindow(hwnd)) {
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
  }
  // The focus goes with activation: into the new window unless it is there
  // already (a dialog puts it on a control), or away with the last one.
  bool inside, any;
  {
    UserLock lock;
    inside = hwnd && FocusInsideLocked(q, hwnd);
    any = q->m_focus != nullptr;
  }
  if (hwnd && !inside && IsWindow(hwnd) && !IsIconic(hwnd))
    SetFocus(hwnd);
  else if (!hwnd && any)
    SetFocus(nullptr);
}

}  // namespace

void ActivateWindow(HWND hwnd, int how) { Activate(hwnd, how, true); }

void ActivateOtherWindow(HWND hwnd) {
  HWND next = nullptr;
  bool mine = false;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    auto eligible = [&](Wnd* c) {
      return c && c != w && c->owner != w && (c->style & WS_VISIBLE) && IsEnabledLocked(c) &&
             !(c->style & WS_MINIMIZE) && !(c->exStyle & WS_EX_NOACTIVATE) && !c->destroying && c->queue;
    };
    Wnd* pick = eligible(w->owner) ? w->owner : nullptr;
    for (Wnd* c : DesktopLocked()->children)
      if (!pick && eligible(c)) pick = c;
    if (pick) {
      next = pick->hwnd;
      mine = pick->queue == w->queue;
    }
  }
  if (next && mine) {
    ActivateWindow(next, WA_ACTIVE);
  } else if (next) {
    Activate(nullptr, WA_INACTIVE, false);
    SetForegroundWindow(next);
  } else {
    Activate(nullptr, WA_INACTIVE, true);
  }
}

void ForgetInputStateLocked(Wnd* w) {
  Queue* q = w->queue;
  if (g_foreground == w->hwnd) g_foreground = nullptr;
  if (!q) return;
  if (q->m_focus == w->hwnd) q->m_focus = nullptr;
  if (q->m_active == w->hwnd) q->m_active = nullptr;
  if (q->m_capture == w->hwnd) q->m_capture = nullptr;
  if (q->m_trackLeave == w->hwnd) q->m_trackLeave = nullptr;
  if (q->m_ncPressed == w->hwnd) q->m_ncPressed = nullptr;
}

HWND ForegroundLocked() { return g_foreground; }

HWND FocusTakenByDisabling(HWND hwnd) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  Wnd* kept = w && w->focusWhenDisabled ? WndLocked(w->focusWhenDisabled) : nullptr;
  return kept && !kept->destroying && IsDescendantLocked(w, kept) ? kept->hwnd : nullptr;
}

// As on Windows, a window disabled for a while (around a long operation) does
// not leave its user without the keys: the control that had the focus gets
// it back, unless the focus has gone elsewhere meanwhile or the window is no
// longer the active one (its activation gives it back then).
static void GiveBackFocusTakenByDisabling(HWND hwnd) {
  HWND kept = FocusTakenByDisabling(hwnd);
  Queue* q = CurrentQueue();
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    w->focusWhenDisabled = nullptr;
    if (!kept || q->m_focus || q->m_active != RootLocked(w)->hwnd) return;
  }
  if (IsWindowVisible(kept) && IsWindowEnabled(kept)) SetFocus(kept);
}

// One of the calling thread's input-state windows.
HWND ThreadState(HWND Queue::*which) {
  Queue* q = CurrentQueue();
  UserLock lock;
  return q->*which;
}

}  // namespace bfwin::user

using namespace bfwin::user;

HWND SetFocus(HWND hWnd) {
  Queue* q = CurrentQueue();
  if (hWnd) {
    HWND root;
    bool rootActive;
    {
      UserLock lock;
      Wnd* w = ThreadWindowLocked(q, hWnd);
      if (!w) return nullptr;
      root = RootLocked(w)->hwnd;
      rootActive = q->m_active == root;
    }
    if (!rootActive) {
      ActivateWindow(root, WA_ACTIVE);
      if (!IsWindow(hWnd)) return nullptr;
    }
  }
  HWND prev;
  {
    UserLock lock;
    prev = q->m_focus;
    if (prev == hWnd) return prev;
    // As on Windows, GetFocus already answers the new window inside WM_KILLFOCUS.
    q->m_focus = hWnd;
  }
  if (prev && IsWindow(prev)) SendMessage(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  {
    UserLock lock;
    if (q->m_focus != hWnd) return prev;
  }
  if (hWnd) SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
  return prev;
}

HWND GetFocus() { return ThreadState(&Queue::m_focus); }

HWND SetActiveWindow(HWND hWnd) {
  Queue* q = CurrentQueue();
  HWND prev;
  {
    UserLock lock;
    prev = q->m_active;
    if (hWnd) {
      Wnd* w = ThreadWindowLocked(q, hWnd);
      if (!w) return nullptr;
      if (w->IsChild()) return prev;
    }
  }
  ActivateWindow(hWnd, WA_ACTIVE);
  return prev;
}

HWND GetLastActivePopup(HWND hWnd) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return nullptr;
  if (w->IsChild() || w->owner || !w->lastActivePopup || w->lastActivePopup == hWnd) return hWnd;
  // A popup destroyed since, or given to another owner, leaves the window itself.
  Wnd* last = WndLocked(w->lastActivePopup);
  Wnd* up = last;
  while (up && up->owner != w) up = up->owner;
  return up && !last->destroying ? last->hwnd : hWnd;
}

HWND GetActiveWindow() { return ThreadState(&Queue::m_active); }

BOOL SetForegroundWindow(HWND hWnd) {
  HWND root;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w || w == DesktopLocked()) return FALSE;
    root = RootLocked(w)->hwnd;
  }
  // Another thread's window is activated by that thread, when it next looks
  // at its queue; the caller does not wait for it.
  RunOnOwner(root, [root] {
    ActivateWindow(root, WA_ACTIVE);
    return LRESULT(0);
  }, true);
  return TRUE;
}

HWND GetForegroundWindow() {
  UserLock lock;
  return ForegroundLocked();
}

HWND SetCapture(HWND hWnd) {
  Queue* q = CurrentQueue();
  HWND prev;
  {
    UserLock lock;
    if (hWnd && !ThreadWindowLocked(q, hWnd)) return nullptr;
    prev = q->m_capture;
    q->m_capture = hWnd;
  }
  if (prev && prev != hWnd && IsWindow(prev))
    SendMessage(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return prev;
}

BOOL ReleaseCapture() {
  Queue* q = CurrentQueue();
  HWND prev;
  {
    UserLock lock;
    prev = q->m_capture;
    q->m_capture = nullptr;
  }
  if (prev && IsWindow(prev)) SendMessage(prev, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return ThreadState(&Queue::m_capture); }

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  if (!IsWindow(hWnd)) return FALSE;
  return static_cast<BOOL>(RunOnOwner(hWnd, [hWnd, bEnable] {
    bool wasDisabled;
    {
      UserLock lock;
      Wnd* w = WndLocked(hWnd);
      if (!w) return LRESULT(FALSE);
      wasDisabled = (w->style & WS_DISABLED) != 0;
      if (bEnable && wasDisabled) w->style &= ~WS_DISABLED;
    }
    if (bEnable && wasDisabled) {
      SendMessage(hWnd, WM_ENABLE, TRUE, 0);
      GiveBackFocusTakenByDisabling(hWnd);
    } else if (!bEnable && !wasDisabled) {
      SendMessage(hWnd, WM_CANCELMODE, 0, 0);
      bool hadFocus;
      {
        UserLock lock;
        Wnd* w = WndLocked(hWnd);
        if (!w) return LRESULT(FALSE);
        w->style |= WS_DISABLED;
        hadFocus = FocusInsideLocked(w->queue, hWnd);
        w->focusWhenDisabled = hadFocus && w->queue->m_focus != hWnd ? w->queue->m_focus : nullptr;
      }
      if (hadFocus) SetFocus(nullptr);  // a disabled window cannot keep the focus
      SendMessage(hWnd, WM_ENABLE, FALSE, 0);
    }
    return LRESULT(wasDisabled);
  }));
}
