// Update regions, WM_PAINT and the DCs that draw into a top-level window's
// surface. Children draw into their top-level window's surface at their
// place, clipped to their ancestors' client areas and, where the styles ask,
// to siblings above them and to their own children.

#include <atomic>

#include "user_private.h"

namespace bfwin::user {
namespace {

std::atomic<uint64_t> g_displaySerial{1};

// The caller owns the new empty region and must free it with DeleteObject.
HRGN EmptyRgn() { return CreateRectRgn(0, 0, 0, 0); }

// GetRgnBox returns NULLREGION only when the region holds no area, so a degenerate region made by
// EmptyRgn also counts as empty.
bool IsEmptyRgn(HRGN rgn) {
  RECT box;
  return GetRgnBox(rgn, &box) == NULLREGION;
}

POINT TopLeft(const RECT& r) { return POINT{r.left, r.top}; }

// Takes the rectangle by value, so the caller's copy is not moved.
RECT Moved(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

// Both leave a region that the rectangle does not cut as it is: most siblings
// and parents do not overlap a window, and a region made and freed for each
// costs more than a look at the bounds.
void SubtractRect(HRGN rgn, const RECT& r) {
  // An empty region, or one whose bounding box misses r, would come out of RGN_DIFF unchanged. For
  // example, box (0,0,100,100) and r (200,0,250,50) return here without making a temporary region.
  RECT box, common;
  if (GetRgnBox(rgn, &box) == NULLREGION || !::IntersectRect(&common, &box, &r)) return;
  HRGN t = CreateRectRgnIndirect(&r);
  CombineRgn(rgn, rgn, t, RGN_DIFF);
  DeleteObject(t);
}

// The leading :: picks the rectangle API over this region overload. The early return covers a box
// that lies wholly inside r, where RGN_AND would change nothing: box (10,10,50,50) and r
// (0,0,100,100) give common equal to box.
void IntersectRect(HRGN rgn, const RECT& r) {
  RECT box, common;
  if (GetRgnBox(rgn, &box) == NULLREGION ||
      (::IntersectRect(&common, &box, &r) && ::EqualRect(&common, &box)))
    return;
  HRGN t = CreateRectRgnIndirect(&r);
  CombineRgn(rgn, rgn, t, RGN_AND);
  DeleteObject(t);
}

// Clears the pending erase along with the region, since an erase with no update region has nothing
// to erase.
void ClearUpdateLocked(Wnd* w) {
  if (w->update) DeleteObject(w->update);
  w->update = nullptr;
  w->erase = false;
}

// The window's surface, through its top-level window.
KRef<Surface> SurfaceOfLocked(Wnd* w) { return RootLocked(w)->surface; }

// Sends WM_NCPAINT and WM_ERASEBKGND now for a window whose background is
// pending (RDW_ERASENOW, GetUpdateRect with bErase).
void EraseNow(HWND hwnd) {
  bool nc;
  HDC hdc;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    // Nothing to do when the window is gone or its background is not pending.
    if (!w || !w->erase) return;
    // The flags are cleared under the lock before any message goes out, so a nested EraseNow or
    // BeginPaint from the handlers finds nothing left to send again.
    nc = w->ncDirty && HasNonClientLocked(w);
    w->ncDirty = false;
    w->erase = false;
    // The DC is clipped to the update region and built while the lock still guards the window's
    // geometry.
    hdc = ClientDCLocked(w, w->update);
    // Clearing ncDirty may leave nothing pending, and then the window drops out of its queue's
    // paint count.
    UpdatePaintCountLocked(w);
  }
  if (nc) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  // A zero return, or no DC at all, means the background was not erased.
  LRESULT erased = hdc ? SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) : 0;
  if (hdc) DeleteDC(hdc);
  if (!erased) {
    UserLock lock;
    // The erase is put back only if an update region is still there, so a later BeginPaint reports
    // fErase and the procedure erases it itself.
    if (Wnd* w = WndLocked(hwnd)) w->erase = w->update != nullptr;
  }
  DisplayChanged();
}

// The outermost ancestor that does not clip its children and still has to
// paint where w is, on w's thread: it would paint over w, so it paints first.
// (A control redrawing itself at once on a state change, such as a button
// taking the focus while its dialog is first shown, would otherwise be drawn
// over and not drawn again.)
HWND PendingPainterAboveLocked(Wnd* w) {
  // Taken in screen coordinates once and moved into each ancestor's client coordinates, because
  // each update region is stored in its own window's client coordinates.
  const RECT mine = ScreenWindowRectLocked(w);
  HWND found = nullptr;
  for (Wnd* a = w->parent; a && a != DesktopLocked(); a = a->parent) {
    // The walk stops at the first ancestor that clips its children.
    if (a->style & WS_CLIPCHILDREN) break;
    // Only ancestors on w's own queue are considered, since UpdateNow paints them by a synchronous
    // WM_PAINT from this thread.
    if (a->update && a->queue == w->queue) {
      const POINT o = ClientOriginLocked(a);
      RECT local = Moved(mine, -o.x, -o.y);
      // Later matches overwrite earlier ones, so the outermost qualifying ancestor wins.
      if (RectInRegion(a->update, &local)) found = a->hwnd;
    }
    // Never walks past the top-level window, whose surface w draws into.
    if (IsTopLevel(a)) break;
  }
  return found;
}

// Parents before children, as they draw over their parents.
void UpdateNow(HWND hwnd, bool children, bool eraseOnly) {
  bool needs;
  HWND above = nullptr;
  std::vector<HWND> kids;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    // The same test that holds one unit of the queue's paint count: the window is visible, has a
    // queue and has something pending.
    needs = w->countedForPaint;
    // Looked up only when a WM_PAINT will actually be sent.
    if (needs && !eraseOnly) above = PendingPainterAboveLocked(w);
    // Handles, not pointers, are collected, because the lock is dropped while messages run and any
    // child may be destroyed meanwhile; each is looked up again inside the recursive call.
    if (children)
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
  }
  if (eraseOnly) {
    EraseNow(hwnd);
  } else if (needs) {
    // Paints only that ancestor, not its children, before w.
    if (above) UpdateNow(above, false, false);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    UserLock lock;
    // If the procedure did not call BeginPaint, the window is validated here so it is not counted
    // for paint again and again.
    if (Wnd* w = WndLocked(hwnd))
      if (w->countedForPaint)
        RedrawLocked(w, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOERASE | RDW_NOINTERNALPAINT | RDW_NOCHILDREN);
  }
  // Children come after their parent, so each child's drawing lands on top.
  for (HWND k : kids) UpdateNow(k, true, eraseOnly);
}

}  // namespace

// The callback runs on the calling thread after the serial has moved, so it sees the new value.
void DisplayChanged() {
  g_displaySerial.fetch_add(1, std::memory_order_relaxed);
  DisplayCallback cb = CurrentDisplayCallback();
  if (cb.fn) cb.fn(cb.data);
}

uint64_t DisplaySerialValue() { return g_displaySerial.load(std::memory_order_relaxed); }

void UpdatePaintCountLocked(Wnd* w) {
  // An empty region is dropped, so a non-null update always means something is left to paint.
  if (w->update && IsEmptyRgn(w->update)) ClearUpdateLocked(w);
  // A window without a queue, such as the desktop, is never counted.
  bool needs = w->queue && IsVisibleLocked(w) && (w->update || w->ncDirty || w->internalPaint);
  // countedForPaint says whether this window holds one unit of m_paintCount. The count changes
  // only when that flag flips, so it always equals the number of windows counted: two invalidated
  // windows give 2, and one of them calling BeginPaint brings it to 1.
  if (needs == w->countedForPaint) return;
  w->countedForPaint = needs;
  w->queue->m_paintCount += needs ? 1 : -1;
  // The thread is woken only when this window starts to count, not on every invalidation.
  if (needs) w->queue->Wake(QS_PAINT);
}

void RedrawLocked(Wnd* w, HRGN rgn, UINT flags) {
  // A hidden window collects no update region and pending flags.
  if (!IsVisibleLocked(w)) return;
  // The client area in the window's own client coordinates, so origin (0,0); rgn is expected in
  // the same coordinates.
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  HRGN r = CreateRectRgnIndirect(&client);
  if (rgn) CombineRgn(r, r, rgn, RGN_AND);
  // A null region means the whole client area, and children then also redraw their whole client
  // areas.
  const bool whole = rgn == nullptr;

  if (flags & RDW_INVALIDATE) {
    if (!IsEmptyRgn(r)) {
      if (!w->update) w->update = EmptyRgn();
      CombineRgn(w->update, w->update, r, RGN_OR);
      // The erase is marked only when some area was actually invalidated.
      if (flags & RDW_ERASE) w->erase = true;
    }
    // The frame is marked even when the region misses the client area.
    if ((flags & RDW_FRAME) && HasNonClientLocked(w)) w->ncDirty = true;
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  } else if (flags & RDW_VALIDATE) {
    if (w->update) {
      CombineRgn(w->update, w->update, r, RGN_DIFF);
      if (IsEmptyRgn(w->update)) ClearUpdateLocked(w);
    }
    if (flags & RDW_NOFRAME) w->ncDirty = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  }
  // RDW_NOERASE clears the erase with either RDW_INVALIDATE or RDW_VALIDATE.
  if (flags & RDW_NOERASE) w->erase = false;
  UpdatePaintCountLocked(w);

  // A parent that does not clip its children paints over them, so they
  // are redrawn after it.
  if (!(flags & RDW_NOCHILDREN) && ((flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN))) {
    for (Wnd* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      RECT cr;
      RECT rbox;
      // The bound of r is in w's client coordinates, which is the space a child's window rectangle
      // is kept in.
      GetRgnBox(r, &rbox);
      if (!::IntersectRect(&cr, &rbox, &c->window)) continue;
      HRGN part = CreateRectRgnIndirect(&c->window);
      CombineRgn(part, part, r, RGN_AND);
      // Moves the part into the child's client coordinates. A child client at (10,20) and a parent
      // region (15,25,30,40) give (5,5,20,20).
      OffsetRgn(part, -c->client.left, -c->client.top);
      UINT cf = flags;
      // A framed child that overlaps invalidated area gets its frame redrawn too.
      if ((flags & RDW_INVALIDATE) && HasNonClientLocked(c)) cf |= RDW_FRAME;
      RedrawLocked(c, whole ? nullptr : part, cf);
      DeleteObject(part);
    }
  }
  DeleteObject(r);
}

// Removes every pending paint state from w and all its descendants. Each of them leaves its
// queue's paint count.
void ForgetPaintLocked(Wnd* w) {
  ClearUpdateLocked(w);
  w->ncDirty = false;
  w->internalPaint = false;
  UpdatePaintCountLocked(w);
  for (Wnd* c : w->children) ForgetPaintLocked(c);
}

HWND FindPaintWindowLocked(Queue* q, HWND filter) {
  // A filter of -1 asks only for messages with no window, so no WM_PAINT can match.
  if (filter == reinterpret_cast<HWND>(-1)) return nullptr;
  // A null filter searches every window under the desktop.
  Wnd* top = filter ? WndLocked(filter) : DesktopLocked();
  if (!top) return nullptr;
  if (top->countedForPaint && top->queue == q) return top->hwnd;
  HWND found = nullptr;
  // The first counted window on q that the walk reaches is returned.
  ForEachWindowLocked(top, [&](Wnd* w) {
    if (!found && w->countedForPaint && w->queue == q) found = w->hwnd;
  });
  return found;
}

// Coordinates inside the top-level window's surface, whose origin is that window's top-left
// corner. With the root at (100,50) and a client origin at (130,90), the result is (30,40).
POINT SurfaceOriginLocked(Wnd* w, bool client) {
  RECT root = ScreenWindowRectLocked(RootLocked(w));
  POINT p = client ? ClientOriginLocked(w) : TopLeft(ScreenWindowRectLocked(w));
  return POINT{p.x - root.left, p.y - root.top};
}

// Returns a new region in surface coordinates that the caller frees. The desktop has no surface,
// so it gets an empty region.
HRGN VisibleRegionLocked(Wnd* w, bool client) {
  if (!IsVisibleLocked(w) || w == DesktopLocked()) return EmptyRgn();
  Wnd* root = RootLocked(w);
  RECT base = ScreenWindowRectLocked(root);
  auto local = [&](const RECT& screen) { return Moved(screen, -base.left, -base.top); };
  RECT mine = local(client ? ScreenClientRectLocked(w) : ScreenWindowRectLocked(w));
  HRGN rgn = CreateRectRgnIndirect(&mine);
  // At each level up to the root, the region is cut to the parent's client area. With
  // WS_CLIPSIBLINGS it also loses the siblings that come before that window in the parent's list,
  // which are taken to be above it.
  for (Wnd* a = w; a != root; a = a->parent) {
    Wnd* p = a->parent;
    IntersectRect(rgn, local(ScreenClientRectLocked(p)));
    if (a->style & WS_CLIPSIBLINGS) {
      for (Wnd* s : p->children) {
        // Siblings after this one in the list are not subtracted.
        if (s == a) break;
        if (s->style & WS_VISIBLE) SubtractRect(rgn, local(ScreenWindowRectLocked(s)));
      }
    }
  }
  if (w->style & WS_CLIPCHILDREN)
    for (Wnd* c : w->children)
      if (c->style & WS_VISIBLE) SubtractRect(rgn, local(ScreenWindowRectLocked(c)));
  return rgn;
}

// clip is in w's client coordinates and is moved by origin into surface coordinates. A null clip
// leaves the whole visible client area.
HDC ClientDCLocked(Wnd* w, HRGN clip) {
  KRef<Surface> s = SurfaceOfLocked(w);
  if (!s) return nullptr;
  POINT origin = SurfaceOriginLocked(w, true);
  HRGN vis = VisibleRegionLocked(w, true);
  RECT clipRect;
  // An empty clip gives NULLREGION rather than SIMPLEREGION, so it takes the copy path and empties
  // the visible region.
  if (clip && GetRgnBox(clip, &clipRect) == SIMPLEREGION) {
    // The usual update region, one rectangle, needs no copy of its own.
    IntersectRect(vis, Moved(clipRect, origin.x, origin.y));
  } else if (clip) {
    HRGN c = EmptyRgn();
    // The copy is moved, not the caller's region, which stays in client coordinates.
    CombineRgn(c, clip, nullptr, RGN_COPY);
    OffsetRgn(c, origin.x, origin.y);
    CombineRgn(vis, vis, c, RGN_AND);
    DeleteObject(c);
  }
  HDC hdc = CreateSurfaceDCRgn(s, origin, vis);
  DeleteObject(vis);
  return hdc;
}

HDC WindowDCLocked(Wnd* w, bool frameOnly) {
  KRef<Surface> s = SurfaceOfLocked(w);
  if (!s) return nullptr;
  HRGN vis = VisibleRegionLocked(w, false);
  // With frameOnly the client area is taken out, leaving only the non-client frame.
  if (frameOnly) {
    RECT base = ScreenWindowRectLocked(RootLocked(w));
    SubtractRect(vis, Moved(ScreenClientRectLocked(w), -base.left, -base.top));
  }
  // The origin is the window's top-left, not its client area, so frame drawing starts at (0,0).
  HDC hdc = CreateSurfaceDCRgn(s, SurfaceOriginLocked(w, false), vis);
  DeleteObject(vis);
  return hdc;
}

}  // namespace bfwin::user

using namespace bfwin::user;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool nc, erase;
  HRGN paint;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return nullptr;
    // The update region is taken out of the window under the lock. Invalidation that comes during
    // painting then starts a new region and a new WM_PAINT.
    nc = w->ncDirty && HasNonClientLocked(w);
    w->ncDirty = false;
    erase = w->erase;
    paint = w->update;
    w->update = nullptr;
    w->erase = false;
    w->internalPaint = false;
    // After this the window counts for paint only if something arrived in the meantime.
    UpdatePaintCountLocked(w);
  }
  // The frame is painted before the client DC is made and before the background is erased.
  if (nc) SendMessage(hWnd, WM_NCPAINT, 1, 0);
  HDC hdc;
  RECT box{};
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    // With nothing invalidated the DC clips everything and rcPaint stays empty.
    if (!paint) paint = CreateRectRgn(0, 0, 0, 0);
    hdc = w ? ClientDCLocked(w, paint) : nullptr;
    // rcPaint is the bounding box, in client coordinates, of the region that was painted.
    GetRgnBox(paint, &box);
    DeleteObject(paint);
  }
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = box;
  if (!hdc) return nullptr;
  // fErase is TRUE when an erase was pending and WM_ERASEBKGND returned zero. The procedure then
  // has to erase it itself.
  lpPaint->fErase = erase && !SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  return hdc;
}

// The window handle is not used. The DC is freed and the screen is taken as changed.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint || !lpPaint->hdc) return FALSE;
  DeleteDC(lpPaint->hdc);
  DisplayChanged();
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
  {
    UserLock lock;
    // A null handle means the desktop, and hWnd is replaced so UpdateNow gets a real handle.
    Wnd* w = hWnd ? WndLocked(hWnd) : DesktopLocked();
    if (!w) return FALSE;
    hWnd = w->hwnd;
    // Only flags that change paint state reach RedrawLocked.
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_NOINTERNALPAINT)) {
      HRGN rgn = nullptr;
      // The region wins over the rectangle when both are given, and a copy of it is passed on.
      if (hrgnUpdate) {
        rgn = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(rgn, hrgnUpdate, nullptr, RGN_COPY);
      } else if (lprcUpdate) {
        rgn = CreateRectRgnIndirect(lprcUpdate);
      }
      // The NOW flags are stripped here and handled after the lock is released, because they send
      // messages.
      RedrawLocked(w, rgn, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
      if (rgn) DeleteObject(rgn);
    }
  }
  // RDW_UPDATENOW takes precedence, so only RDW_ERASENOW alone sends just the erase messages.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(hWnd, !(flags & RDW_NOCHILDREN), !(flags & RDW_UPDATENOW));
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  // Reaches children as RedrawLocked decides, for example those of a parent that does not clip
  // them.
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  // RDW_NOCHILDREN limits validation to this window alone.
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
  if (!hRgn) return ValidateRect(hWnd, nullptr);
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  // The box is read before EraseNow runs. It stays empty when nothing is invalid, and the function
  // then returns FALSE.
  RECT box{};
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return FALSE;
    if (w->update) GetRgnBox(w->update, &box);
  }
  if (bErase) EraseNow(hWnd);
  if (lpRect) *lpRect = box;
  return !IsRectEmpty(&box);
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  int type;
  {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w || !hRgn) return ERROR;
    if (w->update) {
      // The result is the type CombineRgn reports for the copied region.
      type = CombineRgn(hRgn, w->update, nullptr, RGN_COPY);
    } else {
      SetRectRgn(hRgn, 0, 0, 0, 0);
      type = NULLREGION;
    }
  }
  if (bErase) EraseNow(hWnd);
  return type;
}

// No state flag is set, so RedrawLocked is not called. UpdateNow still walks the children because
// RDW_NOCHILDREN is absent.
BOOL UpdateWindow(HWND hWnd) { return RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

HDC GetDC(HWND hWnd) {
  // A null handle and the desktop both get a DC for the whole display rather than a surface DC.
  if (hWnd) {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return nullptr;
    if (w != DesktopLocked()) return ClientDCLocked(w, nullptr);
  }
  return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
  if (hWnd) {
    UserLock lock;
    Wnd* w = WndLocked(hWnd);
    if (!w) return nullptr;
    if (w != DesktopLocked()) return WindowDCLocked(w, false);
  }
  return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
}

int ReleaseDC(HWND, HDC hDC) {
  // The window handle is not used, and freeing the DC counts as a display change.
  if (!hDC) return 0;
  DeleteDC(hDC);
  DisplayChanged();
  return 1;
}
