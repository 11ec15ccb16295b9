// Window objects: handles, creation and destruction, the window tree, window
// longs, text and properties.

#include <unordered_map>

#include "foreign.h"
#include "user_private.h"
#include "win/menu.h"
#include "win/process.h"

namespace bfwin::user {
namespace {

// Maps each live handle to its window, the desktop included. The map is allocated on the heap and
// never freed, so lookups made during static destruction still find it.
std::unordered_map<ULONG_PTR, Wnd*>& Windows() {
  static auto* map = new std::unordered_map<ULONG_PTR, Wnd*>;
  return *map;
}

// Handles stay below 2^32, as Windows' do, and are never reused.
ULONG_PTR g_nextHandle = 0x10010;

// Handles go up in steps of 4 from a fixed start, and each one is registered in the map under the
// lock.
HWND NewHandleLocked(Wnd* w) {
  ULONG_PTR h = g_nextHandle;
  g_nextHandle += 4;
  Windows()[h] = w;
  return reinterpret_cast<HWND>(h);
}

// A per-thread hook that CreateWindowEx calls once the window exists, before any message reaches
// it.
thread_local CreateHook t_createHook;

// Counts the top-level windows that were given the default position, to choose each one's cascade
// step.
int g_cascade = 0;

// Default place and size for a top-level window given CW_USEDEFAULT.
void ApplyDefaults(CREATESTRUCT& cs, bool topLevel) {
  if (!topLevel) {
    // A child given CW_USEDEFAULT in x gets 0 for both x and y; the same happens for cx and cy.
    if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
    if (cs.cx == CW_USEDEFAULT) cs.cx = cs.cy = 0;
    return;
  }
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (cs.x == CW_USEDEFAULT) {
    // Cascaded down from the corner one caption at a time, the first one
    // step in, so no window hides another's caption.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // With a step of 25, the first window goes to (25,25), the eighth to (200,200), and the ninth
    // back to (25,25).
    cs.x = cs.y = (g_cascade++ % 8 + 1) * step;
  }
  if (cs.cx == CW_USEDEFAULT) {
    // The default size is three quarters of the screen in each direction: a 1024x768 screen gives
    // 768x576, and cy is overwritten together with cx.
    cs.cx = sw * 3 / 4;
    cs.cy = sh * 3 / 4;
  }
}

// As on Windows, each ancestor up the chain is told, as long as the window
// below it is a child without WS_EX_NOPARENTNOTIFY.
void ParentNotify(HWND hwnd, UINT event, LPARAM lParam) {
  WPARAM wParam;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    // wParam is built once from the window's own id, with the event in the low word, and is sent
    // unchanged to every ancestor.
    wParam = MAKEWPARAM(event, w->id);
  }
  HWND cur = hwnd;
  for (;;) {
    HWND parent;
    {
      UserLock lock;
      Wnd* w = WndLocked(cur);
      // The walk ends at a window that has gone, at a non-child, at one marked
      // WS_EX_NOPARENTNOTIFY, or at a top-level window, so the desktop itself is never notified.
      if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent || w->parent == DesktopLocked())
        return;
      parent = w->parent->hwnd;
    }
    // The send happens without the lock, so the parent is looked up again on the next turn of the
    // loop.
    SendMessage(parent, WM_PARENTNOTIFY, wParam, lParam);
    cur = parent;
  }
}

void SendDestroyMessages(HWND hwnd) {
  // WM_DESTROY goes to the parent before its children; the children are gathered after the send,
  // so windows the handler added or removed are taken into account.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    for (Wnd* c : w->children) children.push_back(c->hwnd);
  }
  for (HWND c : children) SendDestroyMessages(c);
}

// The last step of destruction: children first, then WM_NCDESTROY, then
// the window's state goes.
void FreeWindow(HWND hwnd) {
  std::vector<HWND> children;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    // With the destroying flag set, a DestroyWindow call made from WM_NCDESTROY returns at once.
    w->destroying = true;
    for (Wnd* c : w->children) children.push_back(c->hwnd);
  }
  for (HWND c : children) FreeWindow(c);
  // WM_NCDESTROY goes to the children before their parent, the reverse of the WM_DESTROY order.
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);

  HMENU menu = nullptr;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    // For a window that is not a child, the id field holds its menu.
    if (!w->IsChild()) menu = reinterpret_cast<HMENU>(w->id);
    DiscardWindowLocked(w);
  }
  // As on Windows, a top-level window's menu goes with it; one its owner
  // already destroyed is left alone.
  if (menu && IsMenu(menu)) DestroyMenu(menu);
}

}  // namespace

void DiscardWindowLocked(Wnd* w) {
  HWND hwnd = w->hwnd;
  // Children of another thread may still be here if their thread kept them.
  while (!w->children.empty()) {
    Wnd* c = w->children.front();
    UnlinkLocked(c);
    LinkLocked(c, DesktopLocked(), HWND_TOP);
    // A child moved up to the desktop had no surface, so it gets one now that it is top-level.
    if (!c->surface) ResizeSurfaceLocked(c);
  }
  ForgetPaintLocked(w);
  ForgetInputStateLocked(w);
  KillWindowTimersLocked(w);
  // Windows owned by this one keep living but lose their owner.
  for (Wnd* o : DesktopLocked()->children)
    if (o->owner == w) o->owner = nullptr;
  UnlinkLocked(w);
  Queue* q = w->queue;
  if (q) {
    auto& posted = q->m_posted;
    for (auto it = posted.begin(); it != posted.end();) it = it->hwnd == hwnd ? posted.erase(it) : it + 1;
    // Senders waiting on this window are released with 0.
    auto& sent = q->m_sent;
    for (auto it = sent.begin(); it != sent.end();) {
      // Tasks stay in the queue because they do not depend on the window; only messages aimed at
      // it fail.
      if ((*it)->hwnd == hwnd && !(*it)->task) {
        SentMessage* sm = it->get();
        sm->done = sm->failed = true;
        if (sm->sender) sm->sender->Wake(QS_SMRESULT);
        it = sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (w->update) DeleteObject(w->update);
  w->cls->windows--;
  // The handle leaves the map before the memory is freed, so it can no longer be looked up;
  // handles are never handed out again.
  Windows().erase(reinterpret_cast<ULONG_PTR>(hwnd));
  DisplayChanged();
  delete w;
  // The queue is released last because the window has held a reference to it since its creation.
  if (q) q->Release();
}

Wnd* WndLocked(HWND hwnd) {
  auto& map = Windows();
  auto it = map.find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (it == map.end()) {
    if (hwnd) {
      // The desktop is created lazily, so a lookup made before it exists fails in the map but
      // still finds it here.
      Wnd* d = DesktopLocked();  // the desktop is made on first use
      if (d->hwnd == hwnd) return d;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return it->second;
}

Wnd* DesktopLocked() {
  // The desktop is built once, with a static class and a regular handle; it is the only window
  // that has no parent.
  static Wnd* desktop = [] {
    static WndClass cls;
    cls.name = "#32769";
    cls.atom = 32769;
    cls.proc = DefWindowProc;
    cls.background = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
    auto* d = new Wnd;
    d->cls = &cls;
    d->proc = DefWindowProc;
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    d->hwnd = NewHandleLocked(d);
    return d;
  }();
  // The screen may be given its size later (the presenter's display).
  SetRect(&desktop->window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  desktop->client = desktop->window;
  return desktop;
}

// The desktop is the only parentless window, so a window is top-level exactly when its parent has
// no parent.
bool IsTopLevel(const Wnd* w) { return w->parent && !w->parent->parent; }

// Climbs until the parent is the desktop; the desktop itself, or a window that has been unlinked,
// is returned as it is.
Wnd* RootLocked(Wnd* w) {
  while (w->parent && w->parent->parent) w = w->parent;
  return w;
}

// Requires WS_VISIBLE on the window and on each ancestor, stopping at the first window with no
// parent, whose own flag is not checked.
bool IsVisibleLocked(const Wnd* w) {
  for (; w && w->parent; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return w != nullptr;
}

// Looks only at the window's own flag; a disabled parent is not taken into account.
bool IsEnabledLocked(const Wnd* w) { return !(w->style & WS_DISABLED); }

// A strict test: a window is not its own descendant, and a null window has no ancestors.
bool IsDescendantLocked(const Wnd* ancestor, const Wnd* w) {
  for (w = w ? w->parent : nullptr; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// Does nothing for a window without a parent; afterwards the window's parent is always null.
void UnlinkLocked(Wnd* w) {
  if (!w->parent) return;
  auto& list = w->parent->children;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == w) {
      list.erase(it);
      break;
    }
  }
  w->parent = nullptr;
}

// Topmost and normal windows each keep to their own band of the z-order. With siblings
// [T1,T2,N1,N2], where T is topmost, a normal window goes to index 2 for HWND_TOP, 4 for
// HWND_BOTTOM and 2 after T1, since clamp(1,2,4) is 2. A topmost window given HWND_BOTTOM goes to
// 2.
void LinkLocked(Wnd* w, Wnd* parent, HWND after) {
  w->parent = parent;
  auto& list = parent->children;
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  // First place a window of this kind may take: below every topmost window
  // for a normal one; the top for a topmost one.
  size_t first = 0;
  if (!topmost)
    while (first < list.size() && (list[first]->exStyle & WS_EX_TOPMOST)) ++first;
  size_t last = list.size();  // one past the last place of this kind
  if (topmost) {
    last = 0;
    while (last < list.size() && (list[last]->exStyle & WS_EX_TOPMOST)) ++last;
  }
  size_t pos;
  // HWND_TOPMOST and HWND_NOTOPMOST only mean the top of the band here; the band itself comes from
  // exStyle.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    pos = first;
  } else if (after == HWND_BOTTOM) {
    pos = last;
  } else {
    // An `after` that is not a sibling leaves the window at the top of its band.
    pos = first;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->hwnd == after) pos = std::clamp(i + 1, first, last);
  }
  list.insert(list.begin() + pos, w);
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window with no procedure answers every message with 0.
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessage(hwnd, msg, wParam, lParam); }

}  // namespace bfwin::user

namespace bfwin {

CreateHook SetThreadCreateHook(CreateHook hook) {
  // The previous hook is returned so the caller can restore it.
  CreateHook old = user::t_createHook;
  user::t_createHook = hook;
  return old;
}

}  // namespace bfwin

using namespace bfwin::user;

// Builds and links the window under the lock, then with the lock let go runs the create hook,
// WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, parent notification
// and the initial show. The handle is looked up again after each send, since any handler may
// destroy the window, and null is returned once it has gone.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  Queue* q = CurrentQueue();
  // The fields follow CREATESTRUCT's declared order, which runs from lpCreateParams to dwExStyle.
  CREATESTRUCT cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                  lpWindowName, lpClassName, dwExStyle};
  HWND hwnd;
  {
    UserLock lock;
    WndClass* cls = FindClassLocked(lpClassName);
    if (!cls) return nullptr;
    Wnd* parent = DesktopLocked();
    Wnd* owner = nullptr;
    if (hWndParent) {
      Wnd* p = WndLocked(hWndParent);
      if (!p) return nullptr;
      // With WS_CHILD the handle is the parent; otherwise it names an owner, and the window still
      // goes under the desktop.
      if (dwStyle & WS_CHILD)
        parent = p;
      else if (p != DesktopLocked())
        owner = RootLocked(p);  // the owner is always a top-level window
    } else if (dwStyle & WS_CHILD) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    const bool topLevel = parent == DesktopLocked();
    // An overlapped window always has a caption and clips its siblings.
    if (!(dwStyle & (WS_CHILD | WS_POPUP))) dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
    ApplyDefaults(cs, topLevel);
    if (cs.cx < 0) cs.cx = 0;
    if (cs.cy < 0) cs.cy = 0;

    auto* w = new Wnd;
    w->cls = cls;
    cls->windows++;
    w->queue = q;
    q->AddRef();
    w->tid = q->m_tid;
    w->proc = cls->proc;
    // The visible, maximized and minimized bits are kept off here and take effect through
    // ShowWindow at the end, once creation has finished.
    w->style = dwStyle & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = dwExStyle;
    w->instance = hInstance;
    w->id = reinterpret_cast<LONG_PTR>(hMenu);
    w->extra.assign(cls->wndExtra, 0);
    w->owner = owner;
    SetRect(&w->window, cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    // Until WM_NCCALCSIZE answers, the client rectangle equals the window rectangle.
    w->client = w->window;
    w->normal = w->window;
    hwnd = w->hwnd = NewHandleLocked(w);
    // New children go to the bottom, so z-order is creation (tab) order;
    // new top-level windows go to the top.
    LinkLocked(w, parent, topLevel ? HWND_TOP : HWND_BOTTOM);
    if (topLevel) ResizeSurfaceLocked(w);
    // cs.style now includes the caption and clipping bits added for overlapped windows, which is
    // what the handlers see.
    cs.style = static_cast<LONG>(dwStyle);
  }

  if (t_createHook.fn) t_createHook.fn(hwnd, &cs, t_createHook.data);

  if (SizedByMinMaxInfo(dwStyle)) {
    MINMAXINFO mmi = DefaultMinMaxInfo();
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The width and height are clamped to the tracking limits the window gave, and the surface
    // then follows the new size.
    ClampTrackSize(mmi, &cs.cx, &cs.cy);
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return nullptr;
    SetRect(&w->window, cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    w->client = w->normal = w->window;
    ResizeSurfaceLocked(w);
  }

  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // Refusal at WM_NCCREATE frees the window without WM_DESTROY, since WM_CREATE never ran.
    FreeWindow(hwnd);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);  // what Windows reports here
    return nullptr;
  }

  RECT rc;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return nullptr;
    rc = w->window;
  }
  // rc goes in as the window rectangle in parent coordinates and comes back as the client
  // rectangle.
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return nullptr;
    // An inverted answer collapses to an empty rectangle at its left and top.
    rc.right = std::max(rc.left, rc.right);
    rc.bottom = std::max(rc.top, rc.bottom);
    w->client = rc;
  }

  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // A -1 from WM_CREATE goes through the full DestroyWindow, so the window gets WM_DESTROY and
    // WM_NCDESTROY.
    DestroyWindow(hwnd);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return nullptr;
    rc = w->client;
    // Marks the window as having had its first WM_SIZE, which is sent just below.
    w->sizeSent = true;
  }
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));

  ParentNotify(hwnd, WM_CREATE, reinterpret_cast<LPARAM>(hwnd));
  if (!IsWindow(hwnd)) return nullptr;

  if (dwStyle & WS_VISIBLE) {
    // Uses the style as the caller passed it, because the window itself was stored without these
    // bits.
    int cmd = (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
    if (!IsWindow(hwnd)) return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hWnd) {
  bool child, visible;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return FALSE;
    // Only the thread that owns the window may destroy it, and the desktop is never destroyed.
    if (w == DesktopLocked() || w->tid != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A second call made while destruction is under way reports success without doing anything.
    if (w->destroying) return TRUE;
    w->destroying = true;
    child = w->IsChild();
    visible = (w->style & WS_VISIBLE) != 0;
  }

  // The ancestors hear of the destruction before the window is hidden.
  if (child) ParentNotify(hWnd, WM_DESTROY, reinterpret_cast<LPARAM>(hWnd));

  // Only child windows are told WM_SHOWWINDOW while being destroyed.
  if (visible) {
    if (child)
      ShowWindow(hWnd, SW_HIDE);
    else
      SetWindowPosImpl(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // Hiding runs window procedures, and one of them may already have destroyed the window.
  if (!IsWindow(hWnd)) return TRUE;

  // Owned windows of this thread go first.
  for (;;) {
    // Destroys one owned window at a time and searches again after each, because a destruction can
    // remove or add others; owned windows of other threads are left alone.
    HWND owned = nullptr;
    {
      UserLock lock;
      Wnd* w = WndLocked(hWnd);
      if (!w) return TRUE;
      for (Wnd* o : DesktopLocked()->children)
        if (o->owner == w && o->tid == w->tid && !o->destroying) {
          owned = o->hwnd;
          break;
        }
    }
    if (!owned) break;
    DestroyWindow(owned);
  }

  bool wasActive, hadCapture;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return TRUE;
    Queue* q = w->queue;
    wasActive = q->m_active == hWnd;
    Wnd* cap = WndLocked(q->m_capture);
    // Capture counts as this window's when it is held by the window itself or by any of its
    // descendants.
    hadCapture = cap && (cap == w || IsDescendantLocked(w, cap));
  }
  // Activation and capture are moved away before WM_DESTROY, so the messages they cause still
  // reach a window that is whole.
  if (wasActive) ActivateOtherWindow(hWnd);
  if (hadCapture) ReleaseCapture();

  SendDestroyMessages(hWnd);
  FreeWindow(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  if (!hWnd) return FALSE;
  // Windows of other programs are answered by the foreign module, without the lock.
  if (IsForeignWindow(hWnd)) return ForeignIsWindow(hWnd);
  UserLock lock;
  return WndLocked(hWnd) != nullptr;
}

BOOL IsWindowVisible(HWND hWnd) {
  if (IsForeignWindow(hWnd)) return ForeignIsVisible(hWnd);
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  return w && IsVisibleLocked(w);
}

BOOL IsWindowEnabled(HWND hWnd) {
  if (IsForeignWindow(hWnd)) return ForeignIsEnabled(hWnd);
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  return w && IsEnabledLocked(w);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->layeredKey = crKey;
  // Without LWA_ALPHA the window is shown opaque, whatever bAlpha says.
  w->layeredAlpha = (dwFlags & LWA_ALPHA) ? bAlpha : 255;
  w->layeredFlags = dwFlags;
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  // Fails until a SetLayeredWindowAttributes call with nonzero flags has been made.
  if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layeredFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcrKey) *pcrKey = w->layeredKey;
  if (pbAlpha) *pbAlpha = w->layeredAlpha;
  if (pdwFlags) *pdwFlags = w->layeredFlags;
  return TRUE;
}

BOOL IsIconic(HWND hWnd) {
  if (IsForeignWindow(hWnd)) return ForeignIsIconic(hWnd);
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hWnd) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  UserLock lock;
  Wnd* p = WndLocked(hWndParent);
  Wnd* w = WndLocked(hWnd);
  if (!p || !w) return FALSE;
  // Only a chain of child windows counts; an owned popup is not a child.
  for (; w->IsChild() && w->parent; w = w->parent)
    if (w->parent == p) return TRUE;
  return FALSE;
}

HWND GetParent(HWND hWnd) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return nullptr;
  // A child reports its parent and a popup reports its owner; an owned overlapped window reports
  // null.
  if (w->IsChild()) return w->parent ? w->parent->hwnd : nullptr;
  if ((w->style & WS_POPUP) && w->owner) return w->owner->hwnd;
  return nullptr;
}

HWND GetDesktopWindow() {
  UserLock lock;
  return DesktopLocked()->hwnd;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w || w == DesktopLocked()) return nullptr;
  switch (gaFlags) {
    case GA_PARENT:
      return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT:
      return RootLocked(w)->hwnd;
    case GA_ROOTOWNER: {
      w = RootLocked(w);
      while (w->owner) w = w->owner;
      return w->hwnd;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  bool visible;
  HWND old;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWndChild);
    // A null new parent means the desktop.
    Wnd* np = hWndNewParent ? WndLocked(hWndNewParent) : DesktopLocked();
    if (!w || !np) return nullptr;
    // Refuses a move that would make a window its own ancestor.
    if (w == DesktopLocked() || np == w || IsDescendantLocked(w, np)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    old = w->parent->hwnd;
    visible = (w->style & WS_VISIBLE) != 0;
  }
  // The window is hidden before the move and shown again at the top of its new siblings
  // afterwards.
  if (visible) ShowWindow(hWndChild, SW_HIDE);
  {
    UserLock lock;
    Wnd* w = WndLocked(hWndChild);
    Wnd* np = hWndNewParent ? WndLocked(hWndNewParent) : DesktopLocked();
    if (!w || !np) return nullptr;
    UnlinkLocked(w);
    LinkLocked(w, np, HWND_TOP);
    if (IsTopLevel(w)) {
      ResizeSurfaceLocked(w);
    } else {
      // A window that becomes a child drops its surface, since only top-level windows carry one.
      w->surface = bfwin::KRef<bfwin::Surface>();
    }
  }
  if (visible) SetWindowPos(hWndChild, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  // For a window of another program, only the owner can be asked for.
  if (IsForeignWindow(hWnd)) return uCmd == GW_OWNER ? ForeignGetOwner(hWnd) : nullptr;
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return nullptr;
  auto siblings = [&]() -> std::vector<Wnd*>* { return w->parent ? &w->parent->children : nullptr; };
  auto indexOf = [&](std::vector<Wnd*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == w) return i;
    return list.size();
  };
  switch (uCmd) {
    case GW_HWNDFIRST: {
      auto* s = siblings();
      return s && !s->empty() ? s->front()->hwnd : nullptr;
    }
    case GW_HWNDLAST: {
      auto* s = siblings();
      return s && !s->empty() ? s->back()->hwnd : nullptr;
    }
    case GW_HWNDNEXT: {
      auto* s = siblings();
      if (!s) return nullptr;
      size_t i = indexOf(*s);
      return i + 1 < s->size() ? (*s)[i + 1]->hwnd : nullptr;
    }
    case GW_HWNDPREV: {
      auto* s = siblings();
      if (!s) return nullptr;
      size_t i = indexOf(*s);
      // The i < size check covers a window missing from its parent's list, for which indexOf
      // returns the size.
      return i > 0 && i < s->size() ? (*s)[i - 1]->hwnd : nullptr;
    }
    case GW_OWNER:
      return w->owner ? w->owner->hwnd : nullptr;
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_ENABLEDPOPUP:
      for (Wnd* o : DesktopLocked()->children)
        if (o->owner == w && (o->style & WS_VISIBLE) && IsEnabledLocked(o)) return o->hwnd;
      // With no enabled visible owned window, the window itself is returned.
      return hWnd;
  }
  SetLastError(ERROR_INVALID_GW_COMMAND);
  return nullptr;
}

HWND GetTopWindow(HWND hWnd) {
  if (!hWnd) hWnd = GetDesktopWindow();
  return GetWindow(hWnd, GW_CHILD);
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserLock lock;
    Wnd* p = hWndParent ? WndLocked(hWndParent) : DesktopLocked();
    if (!p) return FALSE;
    // Depth first, parents before their children; the list is a snapshot, and callbacks run
    // without the lock.
    ForEachWindowLocked(p, [&](Wnd* c) { list.push_back(c->hwnd); });
  }
  for (HWND h : list)
    if (IsWindow(h) && !lpEnumFunc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserLock lock;
    for (Wnd* c : DesktopLocked()->children) list.push_back(c->hwnd);
  }
  for (HWND h : list)
    if (IsWindow(h) && !lpEnumFunc(h, lParam)) return FALSE;
  // Then the other programs' windows, as the desktop has them.
  return EnumForeignWindows(lpEnumFunc, lParam) ? TRUE : FALSE;
}

HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  UserLock lock;
  Wnd* p = hWndParent ? WndLocked(hWndParent) : DesktopLocked();
  if (!p) return nullptr;
  WndClass* cls = nullptr;
  if (lpszClass) {
    cls = FindClassLocked(lpszClass);
    if (!cls) return nullptr;
  }
  // Matching starts after hWndChildAfter; if that handle is not a child of p, nothing matches.
  bool started = hWndChildAfter == nullptr;
  for (Wnd* c : p->children) {
    if (!started) {
      started = c->hwnd == hWndChildAfter;
      continue;
    }
    if (cls && c->cls != cls) continue;
    // Titles are compared without regard to ASCII case, as class names are.
    if (lpszWindow && !SameNoCase(c->text.c_str(), lpszWindow)) continue;
    return c->hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return FindWindowEx(nullptr, nullptr, lpClassName, lpWindowName);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return 0;
  // Every window found here belongs to the calling process.
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return w->tid;
}

// ---------------------------------------------------------------------------
// Window longs

namespace {

LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      if (w->IsChild()) return w->parent ? reinterpret_cast<LONG_PTR>(w->parent->hwnd) : 0;
      return w->owner ? reinterpret_cast<LONG_PTR>(w->owner->hwnd) : 0;
    case GWLP_ID: return w->id;
    // Styles come back through LONG, so a set high bit is sign-extended in the LONG_PTR form.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  LONG_PTR v = 0;
  // Any other index reads the extra bytes; an index outside them gives 0 with ERROR_INVALID_INDEX.
  ExtraValue(w->extra, index, size, nullptr, &v);
  return v;
}

LONG_PTR SetStyle(HWND hwnd, int index, DWORD value) {
  STYLESTRUCT ss;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return 0;
    ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
    ss.styleNew = value;
  }
  // The handler may rewrite ss.styleNew, and whatever it leaves there is what gets stored.
  SendMessage(hwnd, WM_STYLECHANGING, index, reinterpret_cast<LPARAM>(&ss));
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) {
      w->style = ss.styleNew;
    } else {
      // The z-order bit changes only through SetWindowPos.
      w->exStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
    }
  }
  SendMessage(hwnd, WM_STYLECHANGED, index, reinterpret_cast<LPARAM>(&ss));
  // The old style is returned from before WM_STYLECHANGING, even if the handler changed the new
  // one.
  return static_cast<LONG>(ss.styleOld);
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return SetStyle(hwnd, index, static_cast<DWORD>(value));
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w) return 0;
  LONG_PTR old;
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused, and the old one stays in place.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT: {
      old = w->owner ? reinterpret_cast<LONG_PTR>(w->owner->hwnd) : 0;
      Wnd* o = value ? WndLocked(reinterpret_cast<HWND>(value)) : nullptr;
      if (value && !o) return 0;
      // An owner is always reduced to its root. For a child only the old value is returned, and
      // nothing is changed.
      if (!w->IsChild()) w->owner = o ? RootLocked(o) : nullptr;
      return old;
    }
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
  }
  old = 0;
  // Extra bytes are written with the given size, and the old value is returned, or 0 if the index
  // falls outside them.
  ExtraValue(w->extra, index, size, &value, &old);
  return old;
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}
LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetLong(hWnd, nIndex, sizeof(LONG))); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

// ---------------------------------------------------------------------------
// Text and properties

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) return FALSE;
  // The text is stored by the window's own WM_SETTEXT handling, so a procedure that ignores the
  // message keeps its old title.
  return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // The buffer is emptied first, so a call that fails still leaves a valid empty string.
  lpString[0] = '\0';
  if (!IsWindow(hWnd)) return 0;
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
  if (!IsWindow(hWnd)) return 0;
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

Wnd::Prop* FindPropLocked(Wnd* w, LPCSTR name) {
  for (auto& p : w->props) {
    // Integer names match by atom; string names match only entries stored as strings (atom 0),
    // compared without case.
    if (IS_INTRESOURCE(name) ? p.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                             : (!p.atom && SameNoCase(p.name.c_str(), name)))
      return &p;
  }
  return nullptr;
}

}  // namespace

BOOL SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  if (!lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return FALSE;
  if (Wnd::Prop* p = FindPropLocked(w, lpString)) {
    // Setting a name that already exists replaces its data rather than adding a second entry.
    p->data = hData;
  } else if (IS_INTRESOURCE(lpString)) {
    w->props.push_back({std::string(), static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpString)), hData});
  } else {
    w->props.push_back({lpString, 0, hData});
  }
  return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCSTR lpString) {
  if (!lpString) return nullptr;
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return nullptr;
  Wnd::Prop* p = FindPropLocked(w, lpString);
  return p ? p->data : nullptr;
}

HANDLE RemoveProp(HWND hWnd, LPCSTR lpString) {
  if (!lpString) return nullptr;
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w) return nullptr;
  Wnd::Prop* p = FindPropLocked(w, lpString);
  if (!p) return nullptr;
  HANDLE data = p->data;
  // The pointer is turned back into an index to erase that entry.
  w->props.erase(w->props.begin() + (p - w->props.data()));
  return data;
}
