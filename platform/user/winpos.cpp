// Window rectangles, coordinate mapping, SetWindowPos/ShowWindow with their
// message order, minimize/maximize, and finding windows under a point.

#include "foreign.h"
#include "user_private.h"

namespace bfwin::user {
namespace {

// Takes the rectangle by value, so the caller's copy stays unchanged and the moved copy is
// returned.
RECT Offset(RECT r, POINT by) {
  OffsetRect(&r, by.x, by.y);
  return r;
}

// MAKELPARAM keeps only the low 16 bits of each coordinate, so a negative x or y travels as its
// two's-complement low word.
LPARAM PackPoint(int x, int y) { return MAKELPARAM(x, y); }

// Where minimize, maximize and restore put a window, and its new style.
struct Placement {
  // In the window's normal coordinate space: the saved normal rectangle for restore, or the
  // computed maximized or minimized rectangle.
  RECT rect;
  // Style bits that ShowWindowImpl ORs in after it has masked out clearStyle.
  DWORD setStyle = 0;
  DWORD clearStyle = 0;
  // Flags that ShowWindowImpl adds to its own SetWindowPosImpl flags.
  UINT swpFlags = 0;
};

// Reads the saved normal rectangle under the lock and then builds the target for the command. A
// window that has been destroyed gets back an all-zero Placement: an empty rectangle, no style
// bits and no flags.
Placement PlaceForCommand(HWND hwnd, int cmd) {
  Placement p{};
  MINMAXINFO mmi{};
  RECT normal;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return p;
    // The current rectangle is saved only while the window is neither minimized nor maximized.
    // Once it is in either state, `normal` keeps the rectangle from before, so a later restore
    // goes back there.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = w->window;
    normal = w->normal;
  }
  p.rect = normal;
  switch (cmd) {
    case SW_MAXIMIZE: {
      mmi = DefaultMinMaxInfo();
      // Sent after the lock block has ended, because the handler runs window code. Example:
      // ptMaxPosition (-8,-8) with ptMaxSize (1296,1040) gives the rectangle (-8,-8,1288,1032).
      SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      SetRect(&p.rect, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
              mmi.ptMaxPosition.y + mmi.ptMaxSize.y);
      p.setStyle = WS_MAXIMIZE;
      p.clearStyle = WS_MINIMIZE;
      break;
    }
    case SW_MINIMIZE:
      // Off the screen, as Windows parks minimized windows.
      SetRect(&p.rect, -32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
              -32000 + GetSystemMetrics(SM_CYMINIMIZED));
      p.setStyle = WS_MINIMIZE;
      p.clearStyle = WS_MAXIMIZE;
      break;
    default:  // restore
      p.clearStyle = WS_MINIMIZE | WS_MAXIMIZE;
      break;
  }
  // SWP_FRAMECHANGED makes SetWindowPosImpl send WM_NCCALCSIZE even when the size turns out
  // unchanged, such as restoring to an identical rectangle.
  p.swpFlags = SWP_FRAMECHANGED | SWP_NOCOPYBITS;
  return p;
}

// True when no earlier sibling in the parent's list shares w's WS_EX_TOPMOST setting, meaning w
// already leads its band. The result is false if w is not found in the list.
bool FirstOfItsKindLocked(Wnd* w) {
  for (Wnd* s : w->parent->children) {
    if (s == w) return true;
    if ((s->exStyle & WS_EX_TOPMOST) == (w->exStyle & WS_EX_TOPMOST)) return false;
  }
  return false;
}

// Owned windows stay above their owner when it comes to the top.
void RaiseOwnedLocked(Wnd* owner) {
  // The owned siblings are gathered first because unlinking and relinking them changes the list
  // being walked. Going in reverse order keeps their relative order. Example: owned [A,B] puts B
  // at the top, then A above it, giving [A,B,...]. The recursion then lifts windows owned by each
  // of them.
  std::vector<Wnd*> owned;
  for (Wnd* s : owner->parent->children)
    if (s->owner == owner) owned.push_back(s);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    UnlinkLocked(*it);
    LinkLocked(*it, DesktopLocked(), HWND_TOP);
    RaiseOwnedLocked(*it);
  }
}

HRGN RectRgn(const RECT& r) { return CreateRectRgnIndirect(&r); }

// Invalidates a rectangle of a window's client area (its own coordinates).
void InvalidateClientRectLocked(Wnd* w, const RECT& r, UINT flags) {
  HRGN rgn = RectRgn(r);
  RedrawLocked(w, rgn, flags);
  DeleteObject(rgn);
}

}  // namespace

// Candidates under a screen point: deepest and topmost first, each parent
// after its children. Hidden windows and disabled children are passed by.
void CollectAtPointLocked(Wnd* parent, POINT pt, std::vector<Wnd*>& out) {
  for (Wnd* c : parent->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    if (c->IsChild() && !IsEnabledLocked(c)) continue;
    RECT r = ScreenWindowRectLocked(c);
    if (!PtInRect(&r, pt)) continue;
    RECT cr = ScreenClientRectLocked(c);
    if (PtInRect(&cr, pt)) CollectAtPointLocked(c, pt, out);
    out.push_back(c);
  }
}

// frame is half the amount by which the maximized width exceeds the screen width, and it is used
// for both axes. Example: SM_CXMAXIMIZED 1296 with SM_CXSCREEN 1280 gives frame 8, so
// ptMaxPosition is (-8,-8).
MINMAXINFO DefaultMinMaxInfo() {
  MINMAXINFO mmi{};
  // A maximized window fills the work area with its frame just off it.
  int cx = GetSystemMetrics(SM_CXMAXIMIZED), cy = GetSystemMetrics(SM_CYMAXIMIZED);
  int frame = (cx - GetSystemMetrics(SM_CXSCREEN)) / 2;
  mmi.ptMaxSize = {cx, cy};
  mmi.ptMaxPosition = {-frame, -frame};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  return mmi;
}

// The maximum is applied before the minimum, so if the minimum track size is larger than the
// maximum, the minimum wins. Example: cx 50 with min 112 and max 2000 becomes 112.
void ClampTrackSize(const MINMAXINFO& mmi, int* cx, int* cy) {
  *cx = std::max<int>(std::min<int>(*cx, mmi.ptMaxTrackSize.x), mmi.ptMinTrackSize.x);
  *cy = std::max<int>(std::min<int>(*cy, mmi.ptMaxTrackSize.y), mmi.ptMinTrackSize.y);
}

// Child windows are never sized this way. Pop-ups are sized this way only when they have
// WS_THICKFRAME, and every other window is.
bool SizedByMinMaxInfo(DWORD style) {
  return !(style & WS_CHILD) && ((style & WS_THICKFRAME) || !(style & WS_POPUP));
}

// Each client rectangle is stored relative to its parent's client area, so summing left and top up
// to the root gives screen coordinates. Example: a child client at (4,4) inside a parent client at
// (10,30), under a root at (0,0), gives (14,34).
POINT ClientOriginLocked(const Wnd* w) {
  POINT p{0, 0};
  for (; w; w = w->parent) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

// A window with no parent already stores screen coordinates, and any other is offset by its
// parent's client origin.
RECT ScreenWindowRectLocked(const Wnd* w) {
  return w->parent ? Offset(w->window, ClientOriginLocked(w->parent)) : w->window;
}

RECT ScreenClientRectLocked(const Wnd* w) {
  return w->parent ? Offset(w->client, ClientOriginLocked(w->parent)) : w->client;
}

// The window under a point for input and WindowFromPoint: WM_NCHITTEST goes
// to windows of the calling thread (HTTRANSPARENT passing on to the next
// candidate); windows of other threads are taken as they are. With `only`,
// windows of other threads are skipped.
HWND HitWindow(POINT pt, Queue* only, int* hit) {
  // Only handles are kept, because the lock is released before SendMessage and handlers may
  // destroy windows.
  std::vector<HWND> candidates;
  Queue* self = CurrentQueue();
  {
    UserLock lock;
    std::vector<Wnd*> list;
    CollectAtPointLocked(DesktopLocked(), pt, list);
    for (Wnd* w : list)
      if (!only || w->queue == only) candidates.push_back(w->hwnd);
  }
  for (HWND h : candidates) {
    DWORD tid = GetWindowThreadProcessId(h, nullptr);
    // A thread id of 0 means the window vanished after the list was taken.
    if (!tid) continue;
    if (tid != self->m_tid) {
      // Windows of other threads are never asked and are reported as HTCLIENT.
      if (hit) *hit = HTCLIENT;
      return h;
    }
    int ht = static_cast<int>(SendMessage(h, WM_NCHITTEST, 0, PackPoint(pt.x, pt.y)));
    // The window is checked again because the WM_NCHITTEST handler may have destroyed it.
    if (ht != HTTRANSPARENT && IsWindow(h)) {
      if (hit) *hit = ht;
      return h;
    }
  }
  if (hit) *hit = HTNOWHERE;
  return nullptr;
}

// Works in phases: it normalizes the flags under the lock, sends WM_WINDOWPOSCHANGING unlocked,
// and computes the new rectangles through WM_NCCALCSIZE. It then commits geometry, z-order,
// visibility, surface and invalidation under the lock, and ends with activation and
// WM_WINDOWPOSCHANGED. The window is looked up again at each lock because any message in between
// may destroy it.
BOOL SetWindowPosImpl(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  bool wasActive;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return FALSE;
    if (w == DesktopLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    UINT& f = wp.flags;
    // Showing a visible window or hiding a hidden one is dropped, so it counts as no change
    // further on.
    if (w->style & WS_VISIBLE)
      f &= ~SWP_SHOWWINDOW;
    else
      f &= ~SWP_HIDEWINDOW;
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;
    // Passing the current size or position is treated as no size or no move, which keeps `changed`
    // and WM_WINDOWPOSCHANGED from firing for it.
    if (!(f & SWP_NOSIZE) && wp.cx == w->window.right - w->window.left && wp.cy == w->window.bottom - w->window.top)
      f |= SWP_NOSIZE;
    if (!(f & SWP_NOMOVE) && wp.x == w->window.left && wp.y == w->window.top) f |= SWP_NOMOVE;
    // Children have no topmost band, so topmost requests on them become HWND_TOP.
    if (w->IsChild() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) wp.hwndInsertAfter = HWND_TOP;
    if (!(f & SWP_NOZORDER)) {
      HWND a = wp.hwndInsertAfter;
      bool topmostChange = (a == HWND_TOPMOST && !(w->exStyle & WS_EX_TOPMOST)) ||
                           (a == HWND_NOTOPMOST && (w->exStyle & WS_EX_TOPMOST));
      // Inserting after itself, or at the top when w already leads its band and the band is not
      // changing, leaves the z-order as it is.
      if (a == hwnd)
        f |= SWP_NOZORDER;
      else if ((a == HWND_TOP || a == HWND_TOPMOST || a == HWND_NOTOPMOST) && !topmostChange &&
               FirstOfItsKindLocked(w))
        f |= SWP_NOZORDER;
    }
    // Only a top-level window whose queue records it as active counts as active.
    wasActive = !w->IsChild() && w->queue && w->queue->m_active == hwnd;
    if ((f & SWP_HIDEWINDOW) || (!(w->style & WS_VISIBLE) && !(f & SWP_SHOWWINDOW)) || wasActive ||
        (w->exStyle & WS_EX_NOACTIVATE))
      f |= SWP_NOACTIVATE;
  }

  // The handler may rewrite any field of wp, flags included, and everything after this reads wp
  // rather than the original arguments.
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));

  RECT oldWindow, oldClient, newWindow, newClient;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return FALSE;
    oldWindow = w->window;
    oldClient = w->client;
  }
  newWindow = oldWindow;
  if (!(wp.flags & SWP_NOMOVE)) OffsetRect(&newWindow, wp.x - oldWindow.left, wp.y - oldWindow.top);
  if (!(wp.flags & SWP_NOSIZE)) {
    // A resize keeps the new top-left corner and moves the right and bottom edges.
    newWindow.right = newWindow.left + std::max(0, wp.cx);
    newWindow.bottom = newWindow.top + std::max(0, wp.cy);
  }
  // The handler receives the new window rectangle, the old window rectangle and the old client
  // rectangle, and returns the new client rectangle in rgrc[0]. Without a size or frame change,
  // the client rectangle shifts by the window's offset. Example: a window moved from (0,0) to
  // (10,20) takes a client at (4,24) to (14,44).
  if (!(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = newWindow;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = oldClient;
    p.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    newClient = p.rgrc[0];
  } else {
    newClient = oldClient;
    OffsetRect(&newClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  }
  // A client rectangle that a handler returned inverted collapses to zero width or height.
  newClient.right = std::max(newClient.left, newClient.right);
  newClient.bottom = std::max(newClient.top, newClient.bottom);

  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return FALSE;
    const bool wasVisible = IsVisibleLocked(w);
    // A pure move does not count as sized, so the surface is kept.
    const bool sized = !EqualRect(&oldWindow, &newWindow) &&
                       (oldWindow.right - oldWindow.left != newWindow.right - newWindow.left ||
                        oldWindow.bottom - oldWindow.top != newWindow.bottom - newWindow.top);
    w->window = newWindow;
    w->client = newClient;
    if (!(wp.flags & SWP_NOZORDER)) {
      HWND a = wp.hwndInsertAfter;
      if (a == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (a == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      Wnd* parent = w->parent;
      UnlinkLocked(w);
      LinkLocked(w, parent, a);
      // Owned windows are raised only if w really ends up leading its band.
      if (IsTopLevel(w) && !(wp.flags & SWP_NOOWNERZORDER) && FirstOfItsKindLocked(w)) RaiseOwnedLocked(w);
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    if (IsTopLevel(w) && sized) ResizeSurfaceLocked(w);

    // These flags tell WM_WINDOWPOSCHANGED handlers whether the client area itself resized or
    // moved.
    if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
        newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
      wp.flags |= SWP_NOCLIENTSIZE;
    if (newClient.left == oldClient.left && newClient.top == oldClient.top) wp.flags |= SWP_NOCLIENTMOVE;

    const bool nowVisible = IsVisibleLocked(w);
    // The window counts as changed when size, move or z-order was not suppressed, or when a frame,
    // show or hide flag is set.
    const bool changed = (wp.flags & (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER)) != (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER) ||
                         (wp.flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
    if (!(wp.flags & SWP_NOREDRAW) && changed) {
      const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
      // Windows behind a child see what it covered or now covers.
      if (!IsTopLevel(w) && w->parent && (wasVisible || nowVisible)) {
        if (wasVisible) InvalidateClientRectLocked(w->parent, oldWindow, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        if (nowVisible) InvalidateClientRectLocked(w->parent, newWindow, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      // A visible top-level window that was only moved or reordered keeps its surface and is not
      // invalidated, while a visible child is invalidated whenever it changed.
      if (nowVisible && (wasVisible != nowVisible || !IsTopLevel(w) || sized || (wp.flags & SWP_FRAMECHANGED)))
        RedrawLocked(w, nullptr, all);
    }
    if (!nowVisible) ForgetPaintLocked(w);
    if (changed) DisplayChanged();
  }

  if (!(wp.flags & SWP_NOACTIVATE)) {
    bool child;
    {
      UserLock lock;
      Wnd* w = WndLocked(hwnd);
      if (!w) return FALSE;
      child = w->IsChild();
    }
    // Children get WM_CHILDACTIVATE in place of window activation.
    if (child)
      SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
    else
      ActivateWindow(hwnd, WA_ACTIVE);
  }

  const UINT unchanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  if ((wp.flags & (unchanged | SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != unchanged) {
    wp.hwnd = hwnd;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  // Hiding the active window hands activation to another window, and this happens after
  // WM_WINDOWPOSCHANGED.
  if ((wp.flags & SWP_HIDEWINDOW) && wasActive) ActivateOtherWindow(hwnd);
  return TRUE;
}

void ResizeSurfaceLocked(Wnd* w) {
  // The surface is at least 1x1, even for empty or zero-sized windows.
  int cx = std::max<int>(1, w->window.right - w->window.left);
  int cy = std::max<int>(1, w->window.bottom - w->window.top);
  if (w->surface && w->surface->Width() == cx && w->surface->Height() == cy) return;
  KRef<Surface> s = CreateSurface(cx, cy);
  if (w->surface) {
    // Keep what was drawn; the parts that change are invalidated anyway.
    int cw = std::min(cx, w->surface->Width()), ch = std::min(cy, w->surface->Height());
    // Each pixel is copied as four bytes of the overlapping area. Example: growing from 800x600 to
    // 1024x600 copies 800 pixels in each of 600 rows.
    for (int y = 0; y < ch; ++y) memcpy(s->Row(y), w->surface->Row(y), cw * 4);
  }
  w->surface = s;
}

}  // namespace bfwin::user

using namespace bfwin::user;

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  if (!IsWindow(hWnd)) return FALSE;
  // The async bit is cleared so that SetWindowPosImpl never sees it, and it only chooses how
  // RunOnOwner is called.
  const bool async = (uFlags & SWP_ASYNCWINDOWPOS) != 0;
  uFlags &= ~SWP_ASYNCWINDOWPOS;
  const LRESULT done = RunOnOwner(
      hWnd, [=] { return static_cast<LRESULT>(SetWindowPosImpl(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags)); },
      async);
  // A request posted to another thread's window counts as made.
  return async ? TRUE : static_cast<BOOL>(done);
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // The window is never reordered or activated, and a bRepaint of FALSE adds SWP_NOREDRAW.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is not passed, so a top-level window may also be activated.
BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// Snapshots the window state, picks flags and a placement command, and sends WM_SHOWWINDOW only
// when visibility flips. It then applies the placement style before calling SetWindowPosImpl and
// afterwards moves focus and activation away when needed. The return value is the visibility from
// before the call.
BOOL ShowWindowImpl(HWND hwnd, int cmd) {
  bool wasVisible, child, parentVisible;
  DWORD style;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    child = w->IsChild();
    parentVisible = w->parent && IsVisibleLocked(w->parent);
    style = w->style;
  }
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  bool show = true;
  int place = -1;  // SW_MAXIMIZE, SW_MINIMIZE or SW_RESTORE when the placement changes
  switch (cmd) {
    case SW_HIDE:
      // Hiding an already hidden window returns FALSE and sends no messages.
      if (!wasVisible) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      if (!(style & WS_MINIMIZE)) place = SW_MINIMIZE;
      flags |= SWP_SHOWWINDOW;
      // Among the minimize commands, only SW_SHOWMINIMIZED may activate or reorder the window.
      if (cmd != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMAXIMIZED:
      if (!(style & WS_MAXIMIZE)) place = SW_MAXIMIZE;
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_SHOWNA:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOW:
      // SW_SHOW on a visible window returns TRUE at once, while the other commands return the
      // previous visibility.
      if (wasVisible) return TRUE;
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) place = SW_RESTORE;
      flags |= SWP_SHOWWINDOW;
      if (cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // ShowWindow never activates or reorders child windows.
  if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;

  if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!IsWindow(hwnd)) return wasVisible;

  // A child of a hidden parent only changes its style: nothing shows yet.
  if (child && !parentVisible && place < 0) {
    UserLock lock;
    if (Wnd* w = WndLocked(hwnd)) {
      if (show)
        w->style |= WS_VISIBLE;
      else
        w->style &= ~WS_VISIBLE;
    }
    return wasVisible;
  }

  RECT r{};
  if (place >= 0) {
    Placement p = PlaceForCommand(hwnd, place);
    {
      UserLock lock;
      Wnd* w = WndLocked(hwnd);
      if (!w) return wasVisible;
      // The style is set before SetWindowPosImpl runs, so the handlers of the messages it sends
      // already see the minimized or maximized state.
      w->style = (w->style & ~p.clearStyle) | p.setStyle;
    }
    r = p.rect;
    // A placement change clears SWP_NOSIZE and SWP_NOMOVE so the rectangle is applied. Without
    // one, r stays zero and is ignored.
    flags = (flags & ~(SWP_NOSIZE | SWP_NOMOVE)) | p.swpFlags;
  }
  SetWindowPosImpl(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);

  if (!show) {
    // The focus leaves with a hidden child, for its parent.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
      HWND parent = GetAncestor(hwnd, GA_PARENT);
      // When the parent is the desktop, the focus is cleared instead of moved.
      SetFocus(parent == GetDesktopWindow() ? nullptr : parent);
    }
  }
  // Minimizing the active window passes activation on to another window.
  if (place == SW_MINIMIZE && GetActiveWindow() == hwnd) ActivateOtherWindow(hwnd);
  return wasVisible;
}

}  // namespace

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  // Foreign windows are handed to ForeignShow, and every other call runs ShowWindowImpl on the
  // owning thread.
  if (IsForeignWindow(hWnd)) return ForeignShow(hWnd, nCmdShow);
  if (!IsWindow(hWnd)) return FALSE;
  return static_cast<BOOL>(RunOnOwner(hWnd, [=] { return static_cast<LRESULT>(ShowWindowImpl(hWnd, nCmdShow)); }));
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = ScreenWindowRectLocked(w);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  UserLock lock;
  Wnd* w = WndLocked(hWnd);
  if (!w || !lpRect) return FALSE;
  // The origin is always (0,0), and only the width and height come from the stored client
  // rectangle.
  SetRect(lpRect, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  return TRUE;
}

namespace {

// Moves points from one client area's coordinates to another's (NULL: the
// screen); false when either window is gone.
bool MapPoints(HWND from, HWND to, LPPOINT points, UINT count, POINT* offset) {
  // The offset is the difference between the two client origins. Example: a source origin of
  // (14,34) mapped to a target origin of (0,0) turns (5,5) into (19,39). With a count of 0, only
  // the offset is produced.
  UserLock lock;
  Wnd* a = from ? WndLocked(from) : DesktopLocked();
  Wnd* b = to ? WndLocked(to) : DesktopLocked();
  if (!a || !b) return false;
  POINT oa = ClientOriginLocked(a), ob = ClientOriginLocked(b);
  POINT d{oa.x - ob.x, oa.y - ob.y};
  for (UINT i = 0; i < count; ++i) {
    points[i].x += d.x;
    points[i].y += d.y;
  }
  if (offset) *offset = d;
  return true;
}

}  // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  return hWnd && lpPoint && MapPoints(hWnd, nullptr, lpPoint, 1, nullptr);
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  return hWnd && lpPoint && MapPoints(nullptr, hWnd, lpPoint, 1, nullptr);
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  POINT d;
  if (!MapPoints(hWndFrom, hWndTo, lpPoints, cPoints, &d)) return 0;
  // The error is cleared so that a caller can tell a zero offset from failure, which also returns
  // 0.
  SetLastError(ERROR_SUCCESS);
  // dx and dy are each truncated to 16 bits and packed as the low and high words.
  return MAKELONG(LOWORD(d.x), LOWORD(d.y));
}

HWND WindowFromPoint(POINT Point) { return HitWindow(Point, nullptr, nullptr); }

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  UserLock lock;
  Wnd* p = WndLocked(hwnd);
  if (!p) return nullptr;
  // pt is in the parent's client coordinates, which is also how child window rectangles are
  // stored, so they compare directly. A point outside the client area gives nullptr, a point in
  // the client area but over no child gives hwnd itself, and otherwise the first matching child in
  // list order wins.
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&client, pt)) return nullptr;
  for (Wnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (PtInRect(&c->window, pt)) return c->hwnd;
  }
  return hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}
