// Scroll bars: the "ScrollBar" control and the frame bars of windows with
// WS_HSCROLL / WS_VSCROLL, which share their numbers, layout, drawing and
// mouse tracking. The frame draws its bars and hands presses on them over
// through the handlers registered with the class.

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_scrollbar.h"
#include "win/text.h"
#include "win/user_nchandlers.h"

using namespace bfwin::ctl;

namespace {

// One bar's numbers and what the mouse is doing to it.
struct ScrollBarData {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT arrows = ESB_ENABLE_BOTH;  // ESB_DISABLE_* of the arrows
  bool dragging = false;          // the thumb follows trackPos
  int pressed = 0;                // ScrollPart drawn pressed
};

// The control's private state.
struct ScrollBarState : GuardedState {
  ScrollBarData bar;
};

// Frame bars of ordinary windows, by window. Handles are never reused, so
// entries of destroyed windows are only dropped when the table is next grown.
struct WindowBars {
  ScrollBarData bar[2];  // SB_HORZ, SB_VERT
};
std::mutex g_windowBarsLock;
std::map<HWND, WindowBars>& WindowBarTable() {
  static auto* table = new std::map<HWND, WindowBars>;
  return *table;
}

enum ScrollPart { kNone, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

const int kMinThumb = 8;
const UINT_PTR kRepeatTimer = 0xB5C1;
// Autorepeat while an arrow or the track is held, as on Windows.
const UINT kFirstRepeatDelay = 200;
const UINT kRepeatDelay = 50;

// The highest position the thumb reaches: the last page fills the view.
int ScrollBar_Limit(const ScrollBarData& d) {
  int page = static_cast<int>(std::min<UINT>(d.page, 0x7FFFFFFF));
  return std::max(d.min, d.max - std::max(page - 1, 0));
}

bool ScrollBar_Scrollable(const ScrollBarData& d) {
  return d.max > d.min && (d.page == 0 || static_cast<long long>(d.page) <= static_cast<long long>(d.max) - d.min);
}

// Applies a SCROLLINFO as SetScrollInfo does; gives the new position.
int ScrollBar_Apply(ScrollBarData& d, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    d.min = si.nMin;
    d.max = std::max(si.nMin, si.nMax);
  }
  if (si.fMask & SIF_PAGE) d.page = si.nPage;
  long long span = static_cast<long long>(d.max) - d.min + 1;
  if (static_cast<long long>(d.page) > span) d.page = static_cast<UINT>(span);
  if (si.fMask & SIF_POS) d.pos = si.nPos;
  d.pos = std::clamp(d.pos, d.min, ScrollBar_Limit(d));
  return d.pos;
}

void ScrollBar_Read(const ScrollBarData& d, SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = d.min;
    si->nMax = d.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = d.page;
  if (si->fMask & SIF_POS) si->nPos = d.pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = d.dragging ? d.trackPos : d.pos;
}

// Where the parts of a bar lie, along its length from its start.
struct ScrollBarLayout {
  bool vertical = false;
  int length = 0;
  int thickness = 0;
  int arrow = 0;
  bool hasThumb = false;
  int thumb = 0;     // thumb start
  int thumbLen = 0;
};

ScrollBarLayout ScrollBar_Layout(const RECT& rc, bool vertical, const ScrollBarData& d, bool enabled) {
  ScrollBarLayout L;
  L.vertical = vertical;
  L.length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
  L.thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
  L.arrow = std::min(L.thickness, L.length / 2);
  int track = L.length - 2 * L.arrow;
  if (!enabled || !ScrollBar_Scrollable(d) || (d.arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return L;
  long long span = static_cast<long long>(d.max) - d.min + 1;
  L.thumbLen = d.page ? static_cast<int>(std::max<long long>(kMinThumb, track * static_cast<long long>(d.page) / span))
                      : L.thickness;
  if (L.thumbLen > track) return L;
  L.hasThumb = true;
  int shown = d.dragging ? d.trackPos : d.pos;
  int limit = ScrollBar_Limit(d);
  L.thumb = L.arrow;
  if (limit > d.min)
    L.thumb += static_cast<int>(static_cast<long long>(shown - d.min) * (track - L.thumbLen) / (limit - d.min));
  return L;
}

ScrollPart ScrollBar_HitTest(const ScrollBarLayout& L, int along) {
  if (along < 0 || along >= L.length) return kNone;
  if (along < L.arrow) return kArrowUp;
  if (along >= L.length - L.arrow) return kArrowDown;
  if (!L.hasThumb) return kNone;
  if (along < L.thumb) return kPageUp;
  if (along < L.thumb + L.thumbLen) return kThumb;
  return kPageDown;
}

// The classic track: highlight and face pixels in a checkerboard.
HBRUSH ScrollBar_CheckerBrush() {
  static HBRUSH brush = [] {
    static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm);
    return b;
  }();
  return brush;
}

// Draws a bar into rc. `track` is the brush of the track (null: the checkerboard).
void ScrollBar_Draw(HDC hdc, const RECT& rc, bool vertical, const ScrollBarData& d, bool enabled, HBRUSH track) {
  ScrollBarLayout L = ScrollBar_Layout(rc, vertical, d, enabled);
  auto span = [&](int from, int to) {
    return vertical ? RECT{rc.left, rc.top + from, rc.right, rc.top + to}
                    : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
  };
  bool usable = enabled && ScrollBar_Scrollable(d);
  UINT upState = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  UINT downState = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  if (!usable || (d.arrows & ESB_DISABLE_LTUP)) upState |= DFCS_INACTIVE;
  if (!usable || (d.arrows & ESB_DISABLE_RTDN)) downState |= DFCS_INACTIVE;
  if (d.pressed == kArrowUp) upState |= DFCS_PUSHED;
  if (d.pressed == kArrowDown) downState |= DFCS_PUSHED;
  RECT up = span(0, L.arrow), down = span(L.length - L.arrow, L.length);
  DrawFrameControl(hdc, &up, DFC_SCROLL, upState);
  DrawFrameControl(hdc, &down, DFC_SCROLL, downState);

  COLORREF oldText = 0, oldBk = 0;
  if (!track) {
    track = ScrollBar_CheckerBrush();
    oldText = SetTextColor(hdc, GetSysColor(COLOR_3DFACE));
    oldBk = SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
  }
  int trackEnd = L.length - L.arrow;
  int thumbStart = L.hasThumb ? L.thumb : trackEnd, thumbEnd = L.hasThumb ? L.thumb + L.thumbLen : trackEnd;
  RECT before = span(L.arrow, thumbStart), after = span(thumbEnd, trackEnd);
  // The part of the track held down shows dark.
  FillRect(hdc, &before, d.pressed == kPageUp ? GetSysColorBrush(COLOR_3DDKSHADOW) : track);
  FillRect(hdc, &after, d.pressed == kPageDown ? GetSysColorBrush(COLOR_3DDKSHADOW) : track);
  if (oldText || oldBk) {
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBk);
  }
  if (L.hasThumb) {
    RECT thumb = span(thumbStart, thumbEnd);
    DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// ---------------------------------------------------------------------------
// Which bar: the control's own numbers or a window's frame bar. Tracking and
// the calls below go through this so both kinds behave alike.

struct ScrollTarget {
  HWND hwnd = nullptr;
  int bar = SB_CTL;

  bool Vertical() const { return bar == SB_CTL ? (StyleOf(hwnd) & SBS_VERT) != 0 : bar == SB_VERT; }

  // A copy of the numbers (a frame bar's default range is 0 .. 100, as on Windows).
  ScrollBarData Get() const {
    if (bar == SB_CTL) {
      auto* st = StateOf<ScrollBarState>(hwnd);
      return st ? st->bar : ScrollBarData();
    }
    std::lock_guard<std::mutex> lock(g_windowBarsLock);
    auto& table = WindowBarTable();
    auto it = table.find(hwnd);
    if (it != table.end()) return it->second.bar[bar];
    ScrollBarData d;
    d.max = 100;
    return d;
  }

  // Runs f on the numbers (a frame bar's are made on first use) and gives its result.
  template <class F>
  auto Change(F&& f) const {
    if (bar == SB_CTL) {
      auto* st = StateOf<ScrollBarState>(hwnd);
      static ScrollBarData none;
      return f(st ? st->bar : none);
    }
    auto& table = WindowBarTable();
    {
      std::lock_guard<std::mutex> lock(g_windowBarsLock);
      auto it = table.find(hwnd);
      if (it != table.end()) return f(it->second.bar[bar]);
    }
    // Drop the bars of windows that are gone before adding one (asking
    // the window manager outside our lock).
    std::vector<HWND> known;
    {
      std::lock_guard<std::mutex> lock(g_windowBarsLock);
      for (auto& entry : table) known.push_back(entry.first);
    }
    std::vector<HWND> gone;
    for (HWND h : known)
      if (!IsWindow(h)) gone.push_back(h);
    std::lock_guard<std::mutex> lock(g_windowBarsLock);
    for (HWND h : gone) table.erase(h);
    auto it = table.find(hwnd);
    if (it == table.end()) {
      it = table.emplace(hwnd, WindowBars()).first;
      it->second.bar[SB_HORZ].max = it->second.bar[SB_VERT].max = 100;
    }
    return f(it->second.bar[bar]);
  }

  // The bar's rectangle in screen coordinates.
  RECT ScreenRect() const {
    RECT rc;
    GetClientRect(hwnd, &rc);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    if (bar == SB_CTL) return rc;
    // The frame puts a vertical bar right of the client area and a
    // horizontal one below it.
    if (bar == SB_VERT) return RECT{rc.right, rc.top, rc.right + GetSystemMetrics(SM_CXVSCROLL), rc.bottom};
    return RECT{rc.left, rc.bottom, rc.right, rc.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  }

  // WM_HSCROLL / WM_VSCROLL: a control tells its parent, a frame bar its window.
  void Notify(int code, int pos) const {
    UINT msg = Vertical() ? WM_VSCROLL : WM_HSCROLL;
    WPARAM wp = MAKEWPARAM(code, static_cast<WORD>(pos));
    if (bar == SB_CTL) {
      if (HWND parent = GetParent(hwnd)) SendMessage(parent, msg, wp, reinterpret_cast<LPARAM>(hwnd));
    } else {
      SendMessage(hwnd, msg, wp, 0);
    }
  }

  bool Enabled() const { return IsWindowEnabled(hwnd) != FALSE; }

  // Draws the bar now.
  void Redraw() const {
    if (!IsWindowVisible(hwnd)) return;
    if (bar == SB_CTL) {
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
      return;
    }
    RECT rc = ScreenRect(), wr;
    GetWindowRect(hwnd, &wr);
    OffsetRect(&rc, -wr.left, -wr.top);
    HDC hdc = GetWindowDC(hwnd);
    ScrollBar_Draw(hdc, rc, Vertical(), Get(), Enabled(), nullptr);
    ReleaseDC(hwnd, hdc);
  }

  // A later repaint of the bar (frame bars: with the frame).
  void Invalidate() const {
    if (bar == SB_CTL) {
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    RECT none{0, 0, 0, 0};
    RedrawWindow(hwnd, &none, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
  }
};

// The scroll request of a part pressed with the mouse.
int ScrollBar_PartCode(int part) {
  switch (part) {
    case kArrowUp: return SB_LINEUP;
    case kArrowDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

int ScrollBar_Along(const ScrollTarget& t, POINT screen) {
  RECT rc = t.ScreenRect();
  return t.Vertical() ? screen.y - rc.top : screen.x - rc.left;
}

// The part under a point that a press would act on: none on a bar that
// cannot scroll or on a disabled arrow.
ScrollPart ScrollBar_PartAt(const ScrollTarget& t, POINT screen) {
  RECT rc = t.ScreenRect();
  ScrollBarData d = t.Get();
  if (!PtInRect(&rc, screen) || !t.Enabled() || !ScrollBar_Scrollable(d)) return kNone;
  ScrollPart part = ScrollBar_HitTest(ScrollBar_Layout(rc, t.Vertical(), d, true), ScrollBar_Along(t, screen));
  if ((part == kArrowUp && (d.arrows & ESB_DISABLE_LTUP)) || (part == kArrowDown && (d.arrows & ESB_DISABLE_RTDN)))
    return kNone;
  return part;
}

// The position the thumb stands for when its start is at `thumbStart`.
int ScrollBar_PosFromThumb(const ScrollTarget& t, const ScrollBarData& d, int thumbStart) {
  ScrollBarLayout L = ScrollBar_Layout(t.ScreenRect(), t.Vertical(), d, true);
  int room = L.length - 2 * L.arrow - L.thumbLen;
  int limit = ScrollBar_Limit(d);
  if (room <= 0) return d.min;
  int off = std::clamp(thumbStart - L.arrow, 0, room);
  return d.min + static_cast<int>((static_cast<long long>(off) * (limit - d.min) + room / 2) / room);
}

void ScrollBar_SetPressed(const ScrollTarget& t, int part) {
  bool changed = t.Change([&](ScrollBarData& d) {
    bool c = d.pressed != part;
    d.pressed = part;
    return c;
  });
  if (changed) t.Redraw();
}

// A press on a bar: follows the mouse in a loop of its own until the button
// is let go, as Windows does, sending the scroll requests with autorepeat.
void ScrollBar_Track(const ScrollTarget& t, POINT screen) {
  int part = ScrollBar_PartAt(t, screen);
  if (part == kNone) return;
  HWND hwnd = t.hwnd;
  SetCapture(hwnd);
  int grab = 0;
  if (part == kThumb) {
    ScrollBarLayout L = ScrollBar_Layout(t.ScreenRect(), t.Vertical(), t.Get(), true);
    grab = ScrollBar_Along(t, screen) - L.thumb;
    t.Change([](ScrollBarData& d) {
      d.dragging = true;
      d.trackPos = d.pos;
      return 0;
    });
    ScrollBar_SetPressed(t, kThumb);
  } else {
    ScrollBar_SetPressed(t, part);
    t.Notify(ScrollBar_PartCode(part), 0);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatDelay, nullptr);
  }

  POINT mouse = screen;
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // A release we never saw (taken by another window) ends it too.
    bool released = (msg.message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON)) ||
                    (msg.message == WM_TIMER && GetAsyncKeyState(VK_LBUTTON) >= 0);
    if (msg.hwnd == hwnd && released) break;
    if (msg.hwnd == hwnd && msg.message == WM_TIMER && msg.wParam == kRepeatTimer) {
      // Repeats while the pointer stays on the part; the track stops
      // where the thumb reaches the pointer.
      if (ScrollBar_PartAt(t, mouse) == part) t.Notify(ScrollBar_PartCode(part), 0);
      SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
      continue;
    }
    if (msg.hwnd == hwnd && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)) {
      mouse = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(hwnd, &mouse);
      if (msg.message == WM_LBUTTONUP) break;
      if (part == kThumb) {
        ScrollBarData d = t.Get();
        int pos = ScrollBar_PosFromThumb(t, d, ScrollBar_Along(t, mouse) - grab);
        if (pos != d.trackPos) {
          t.Change([pos](ScrollBarData& dd) {
            dd.trackPos = pos;
            return 0;
          });
          t.Redraw();
          t.Notify(SB_THUMBTRACK, pos);
        }
      } else {
        ScrollBar_SetPressed(t, ScrollBar_PartAt(t, mouse) == part ? part : kNone);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  ScrollBar_SetPressed(t, kNone);
  if (part == kThumb) {
    int pos = t.Change([](ScrollBarData& d) {
      d.dragging = false;
      return d.trackPos;
    });
    t.Notify(SB_THUMBPOSITION, pos);
  }
  if (IsWindow(hwnd)) t.Notify(SB_ENDSCROLL, 0);
}

// Shows or hides frame bars by changing the window's style and frame.
void ScrollBar_ShowFrameBars(HWND hwnd, DWORD bits, bool show) {
  DWORD style = StyleOf(hwnd);
  DWORD want = show ? (style | bits) : (style & ~bits);
  if (want == style) return;
  SetWindowLongPtr(hwnd, GWL_STYLE, want);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

DWORD ScrollBar_StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// SetScrollInfo for a frame bar: a range that leaves nothing to scroll
// hides the bar, or disables it with SIF_DISABLENOSCROLL.
int ScrollBar_SetWindowInfo(HWND hwnd, int bar, const SCROLLINFO& si, BOOL redraw) {
  ScrollTarget t{hwnd, bar};
  bool scrollable = false, arrowsChanged = false;
  int pos = t.Change([&](ScrollBarData& d) {
    int p = ScrollBar_Apply(d, si);
    scrollable = ScrollBar_Scrollable(d);
    if (si.fMask & SIF_DISABLENOSCROLL) {
      UINT arrows = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      arrowsChanged = arrows != d.arrows;
      d.arrows = arrows;
    }
    return p;
  });
  if (si.fMask & SIF_DISABLENOSCROLL) ScrollBar_ShowFrameBars(hwnd, ScrollBar_StyleBit(bar), true);
  else if (si.fMask & (SIF_RANGE | SIF_PAGE)) ScrollBar_ShowFrameBars(hwnd, ScrollBar_StyleBit(bar), scrollable);
  if ((redraw || arrowsChanged) && (StyleOf(hwnd) & ScrollBar_StyleBit(bar))) t.Invalidate();
  return pos;
}

// The frame's handlers.
void ScrollBar_PaintFrameBar(HWND hwnd, HDC windowDC, int bar, const RECT& rc) {
  ScrollTarget t{hwnd, bar};
  ScrollBar_Draw(windowDC, rc, bar == SB_VERT, t.Get(), t.Enabled(), nullptr);
}

void ScrollBar_TrackFrameBar(HWND hwnd, int bar, POINT pt) { ScrollBar_Track(ScrollTarget{hwnd, bar}, pt); }

// ---------------------------------------------------------------------------
// The control

void ScrollBar_Paint(HWND hwnd, HDC hdc, ScrollBarState* st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = StyleOf(hwnd);
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
    if (style & SBS_SIZEGRIP) DrawFrameControl(hdc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    return;
  }
  // The default answer is the plain system brush: draw the classic track then.
  HBRUSH brush = ParentBrush(hwnd, WM_CTLCOLORSCROLLBAR, hdc);
  if (brush == GetSysColorBrush(COLOR_SCROLLBAR)) brush = nullptr;
  ScrollBar_Draw(hdc, rc, (style & SBS_VERT) != 0, st->bar, IsWindowEnabled(hwnd) != FALSE, brush);
}

int ScrollBar_SetControlInfo(HWND hwnd, ScrollBarState* st, const SCROLLINFO& si, BOOL redraw) {
  int pos = ScrollBar_Apply(st->bar, si);
  if (si.fMask & SIF_DISABLENOSCROLL) st->bar.arrows = ScrollBar_Scrollable(st->bar) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
  return pos;
}

int ScrollBar_KeyCode(WPARAM vk) {
  switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

LRESULT ScrollBar_Handle(ScrollBarState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [&](HDC hdc, const RECT&) { ScrollBar_Paint(hwnd, hdc, st); });
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
      if ((StyleOf(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &pt);
      ScrollBar_Track(ScrollTarget{hwnd, SB_CTL}, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = ScrollBar_KeyCode(wParam);
      if (code >= 0) ScrollTarget{hwnd, SB_CTL}.Notify(code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (ScrollBar_KeyCode(wParam) >= 0) ScrollTarget{hwnd, SB_CTL}.Notify(SB_ENDSCROLL, 0);
      return 0;

    case SBM_SETPOS: {
      int old = st->bar.pos;
      SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      ScrollBar_SetControlInfo(hwnd, st, si, static_cast<BOOL>(lParam));
      return old;
    }
    case SBM_GETPOS:
      return st->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = st->bar.pos;
      SCROLLINFO si{sizeof(si), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      ScrollBar_SetControlInfo(hwnd, st, si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (auto* p = reinterpret_cast<int*>(wParam)) *p = st->bar.min;
      if (auto* p = reinterpret_cast<int*>(lParam)) *p = st->bar.max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      if (arrows == st->bar.arrows) return FALSE;
      st->bar.arrows = arrows;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return st->bar.pos;
      return ScrollBar_SetControlInfo(hwnd, st, *si, static_cast<BOOL>(wParam));
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      ScrollBar_Read(st->bar, si);
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ScrollBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ScrollBarState>(hwnd, msg, wParam, lParam, ScrollBar_Handle);
}

bool ScrollBar_IsControl(HWND hwnd) {
  char name[16];
  return GetClassName(hwnd, name, sizeof(name)) > 0 && lstrcmpiA(name, "ScrollBar") == 0;
}

bool ScrollBar_ValidBar(HWND hwnd, int bar) {
  if (!IsWindow(hwnd)) return false;
  if (bar == SB_CTL) return ScrollBar_IsControl(hwnd);
  return bar == SB_HORZ || bar == SB_VERT;
}

}  // namespace

namespace bfwin {

void RegisterScrollBarClass() {
  RegisterControlClass("ScrollBar", ScrollBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  SetScrollBarHandlers(ScrollBar_PaintFrameBar, ScrollBar_TrackFrameBar);
}

}  // namespace bfwin

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  if (!lpsi || !ScrollBar_ValidBar(hwnd, nBar)) {
    SetLastError(lpsi ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (nBar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
  return ScrollBar_SetWindowInfo(hwnd, nBar, *lpsi, redraw);
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (!lpsi || !ScrollBar_ValidBar(hwnd, nBar)) {
    SetLastError(lpsi ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (nBar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  ScrollBar_Read(ScrollTarget{hwnd, nBar}.Get(), lpsi);
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &si)) return 0;
  int old = si.nPos;
  si.nPos = nPos;
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old;
}

int GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (static_cast<long long>(nMaxPos) - nMinPos > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  if (!ScrollBar_ValidBar(hWnd, nBar)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hWnd, nBar, &si);
  if (lpMinPos) *lpMinPos = ok ? si.nMin : 0;
  if (lpMaxPos) *lpMaxPos = ok ? si.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  switch (wBar) {
    case SB_CTL:
      ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
      return TRUE;
    case SB_HORZ:
    case SB_VERT:
      ScrollBar_ShowFrameBars(hWnd, ScrollBar_StyleBit(wBar), bShow != FALSE);
      return TRUE;
    case SB_BOTH:
      ScrollBar_ShowFrameBars(hWnd, WS_HSCROLL | WS_VSCROLL, bShow != FALSE);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// FALSE when the arrows already were as asked, as on Windows.
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  UINT arrows = wArrows & ESB_DISABLE_BOTH;
  if (wSBflags == SB_CTL) return static_cast<BOOL>(SendMessage(hWnd, SBM_ENABLE_ARROWS, arrows, 0));
  if (wSBflags > SB_BOTH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool changed = false;
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    if (wSBflags != SB_BOTH && static_cast<int>(wSBflags) != bar) continue;
    ScrollTarget t{hWnd, bar};
    if (t.Change([&](ScrollBarData& d) {
          bool c = d.arrows != arrows;
          d.arrows = arrows;
          return c;
        })) {
      changed = true;
      if (StyleOf(hWnd) & ScrollBar_StyleBit(bar)) t.Invalidate();
    }
  }
  return changed;
}
