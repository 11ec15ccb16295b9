// The "msctls_trackbar32" control in the classic look: a sunken channel, a
// raised thumb (pointed toward the ticks on one side, square with ticks on
// both sides or none) and tick marks. Positions change by dragging the
// thumb, by clicking beside it (a page at a time, repeating while held) and
// by the arrow, page, Home and End keys; each change is told to the parent
// as WM_HSCROLL / WM_VSCROLL, and TB_ENDTRACK ends every action.

#include <algorithm>

#include "ctlguard.h"
#include "win/ctl_trackbar.h"

using namespace bfwin::ctl;

namespace {

enum class TrackBarDrag { None, Thumb, Page };

struct TrackBarState : GuardedState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  bool pageSet = false;  // the program chose the page size
  int ticFreq = 1;
  TrackBarDrag drag = TrackBarDrag::None;
  int grab = 0;     // the press's distance from the thumb's centre
  int pageDir = 0;  // -1 toward the minimum, +1 toward the maximum
  POINT mouse{};    // the pointer while paging
};

const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeatDelay = 400;
const UINT kRepeatDelay = 100;
// Room kept free around everything for the focus rectangle.
const int kEdgeGap = 2;
// The thumb's size along the channel, and at most across it.
const int kThumbWidth = 11;
const int kMaxThumbLength = 20;
const int kMinThumbLength = 6;
// A tick is 3 pixels long and stands 1 pixel off the thumb.
const int kTicSpace = 4;
// How far the pointed end reaches beyond the thumb's body.
const int kPointLength = kThumbWidth / 2;

// Where things lie, measured along the channel and across it.
struct TrackBarLayout {
  bool vertical = false;
  int length = 0;
  int thumbStart = 0;  // across
  int thumbLength = 0;
  bool ticsBefore = false;
  bool ticsAfter = false;
  int first = 0;  // the thumb centre's range along
  int last = 0;
};

TrackBarLayout TrackBar_Layout(HWND hwnd) {
  DWORD style = StyleOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  TrackBarLayout L;
  L.vertical = (style & TBS_VERT) != 0;
  L.length = L.vertical ? rc.bottom : rc.right;
  int thick = L.vertical ? rc.right : rc.bottom;
  bool ticks = !(style & TBS_NOTICKS);
  L.ticsBefore = ticks && (style & (TBS_BOTH | TBS_TOP));
  L.ticsAfter = ticks && ((style & TBS_BOTH) || !(style & TBS_TOP));
  int tics = (L.ticsBefore ? kTicSpace : 0) + (L.ticsAfter ? kTicSpace : 0);
  L.thumbLength = std::clamp(thick - 2 * kEdgeGap - tics, kMinThumbLength, kMaxThumbLength);
  // What does not fit the thumb's largest size is shared out on both sides.
  int spare = std::max(0, thick - 2 * kEdgeGap - tics - L.thumbLength);
  L.thumbStart = kEdgeGap + spare / 2 + (L.ticsBefore ? kTicSpace : 0);
  L.first = kEdgeGap + kThumbWidth / 2;
  L.last = std::max(L.first, L.length - kEdgeGap - kThumbWidth / 2 - 1);
  return L;
}

int TrackBar_Clamp(const TrackBarState* st, int pos) {
  return std::clamp(pos, std::min(st->min, st->max), std::max(st->min, st->max));
}

int TrackBar_CentreOf(const TrackBarState* st, const TrackBarLayout& L, int pos) {
  long long span = static_cast<long long>(st->max) - st->min;
  if (span <= 0) return L.first;
  return L.first + static_cast<int>((static_cast<long long>(pos) - st->min) * (L.last - L.first) / span);
}

// The position nearest to a thumb centre `along`.
int TrackBar_PosAt(const TrackBarState* st, const TrackBarLayout& L, int along) {
  int room = L.last - L.first;
  if (room <= 0) return st->min;
  long long span = static_cast<long long>(st->max) - st->min;
  int off = std::clamp(along - L.first, 0, room);
  return TrackBar_Clamp(st, st->min + static_cast<int>((off * span + room / 2) / room));
}

// A rectangle given along and across, in client coordinates.
RECT TrackBar_Rect(const TrackBarLayout& L, int along0, int across0, int along1, int across1) {
  return L.vertical ? RECT{across0, along0, across1, along1} : RECT{along0, across0, along1, across1};
}
POINT TrackBar_Point(const TrackBarLayout& L, int along, int across) {
  return L.vertical ? POINT{across, along} : POINT{along, across};
}

RECT TrackBar_ThumbRect(const TrackBarState* st, const TrackBarLayout& L) {
  int centre = TrackBar_CentreOf(st, L, st->pos);
  return TrackBar_Rect(L, centre - kThumbWidth / 2, L.thumbStart, centre + kThumbWidth / 2 + 1,
                       L.thumbStart + L.thumbLength);
}

// The channel runs a little beyond the thumb's travel, 4 pixels wide across
// the thumb's middle.
RECT TrackBar_ChannelRect(const TrackBarLayout& L) {
  int middle = L.thumbStart + L.thumbLength / 2;
  return TrackBar_Rect(L, kEdgeGap, middle - 2, L.length - kEdgeGap, middle + 2);
}

void TrackBar_Notify(HWND hwnd, const TrackBarState* st, int code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  UINT msg = (StyleOf(hwnd) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(parent, msg, MAKEWPARAM(code, withPos ? static_cast<WORD>(st->pos) : 0), reinterpret_cast<LPARAM>(hwnd));
}

// Sets the position and repaints; whether it changed.
bool TrackBar_SetPos(HWND hwnd, TrackBarState* st, int pos, bool redraw = true) {
  pos = TrackBar_Clamp(st, pos);
  if (pos == st->pos) return false;
  st->pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void TrackBar_SetRange(HWND hwnd, TrackBarState* st, int min, int max, bool redraw) {
  st->min = min;
  st->max = max;
  if (!st->pageSet) st->page = std::max(1, (std::max(min, max) - std::min(min, max)) / 5);
  st->pos = TrackBar_Clamp(st, st->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// A step of a key or a page click: moves, and tells the parent when the
// thumb moved.
void TrackBar_Step(HWND hwnd, TrackBarState* st, int code, long long target) {
  target = std::clamp<long long>(target, std::min(st->min, st->max), std::max(st->min, st->max));
  if (TrackBar_SetPos(hwnd, st, static_cast<int>(target))) TrackBar_Notify(hwnd, st, code);
}

int TrackBar_KeyCode(WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
  }
}

void TrackBar_Key(HWND hwnd, TrackBarState* st, int code) {
  long long pos = st->pos;
  switch (code) {
    case TB_LINEUP: TrackBar_Step(hwnd, st, code, pos - st->line); break;
    case TB_LINEDOWN: TrackBar_Step(hwnd, st, code, pos + st->line); break;
    case TB_PAGEUP: TrackBar_Step(hwnd, st, code, pos - st->page); break;
    case TB_PAGEDOWN: TrackBar_Step(hwnd, st, code, pos + st->page); break;
    case TB_TOP: TrackBar_Step(hwnd, st, code, st->min); break;
    case TB_BOTTOM: TrackBar_Step(hwnd, st, code, st->max); break;
    default: break;
  }
}

// One page toward the pointer, while the thumb has not reached it.
void TrackBar_PageTowardPointer(HWND hwnd, TrackBarState* st) {
  TrackBarLayout L = TrackBar_Layout(hwnd);
  int along = L.vertical ? st->mouse.y : st->mouse.x;
  int centre = TrackBar_CentreOf(st, L, st->pos);
  if ((st->pageDir < 0 && along >= centre - kThumbWidth / 2) || (st->pageDir > 0 && along <= centre + kThumbWidth / 2))
    return;
  TrackBar_Key(hwnd, st, st->pageDir < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

void TrackBar_ButtonDown(HWND hwnd, TrackBarState* st, POINT pt) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  TrackBarLayout L = TrackBar_Layout(hwnd);
  RECT thumb = TrackBar_ThumbRect(st, L);
  int along = L.vertical ? pt.y : pt.x;
  SetCapture(hwnd);
  if (PtInRect(&thumb, pt)) {
    st->drag = TrackBarDrag::Thumb;
    st->grab = along - TrackBar_CentreOf(st, L, st->pos);
    return;
  }
  st->drag = TrackBarDrag::Page;
  st->pageDir = along < TrackBar_CentreOf(st, L, st->pos) ? -1 : 1;
  st->mouse = pt;
  TrackBar_PageTowardPointer(hwnd, st);
  SetTimer(hwnd, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void TrackBar_MouseMove(HWND hwnd, TrackBarState* st, POINT pt) {
  st->mouse = pt;
  if (st->drag != TrackBarDrag::Thumb) return;
  TrackBarLayout L = TrackBar_Layout(hwnd);
  if (TrackBar_SetPos(hwnd, st, TrackBar_PosAt(st, L, (L.vertical ? pt.y : pt.x) - st->grab))) {
    UpdateWindow(hwnd);
    TrackBar_Notify(hwnd, st, TB_THUMBTRACK);
  }
}

// The end of a drag or of paging: the final position of a drag, then
// TB_ENDTRACK.
void TrackBar_EndDrag(HWND hwnd, TrackBarState* st) {
  TrackBarDrag was = st->drag;
  if (was == TrackBarDrag::None) return;
  st->drag = TrackBarDrag::None;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (was == TrackBarDrag::Thumb) TrackBar_Notify(hwnd, st, TB_THUMBPOSITION);
  TrackBar_Notify(hwnd, st, TB_ENDTRACK);
}

void TrackBar_DrawThumb(HDC hdc, const TrackBarLayout& L, const RECT& thumbRect, DWORD style) {
  if ((style & TBS_BOTH) || (style & TBS_NOTICKS)) {
    RECT r = thumbRect;
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    return;
  }
  // A pentagon whose point faces the ticks; drawn pointing "after" (down or
  // right) and turned over for TBS_TOP / TBS_LEFT.
  int a0 = L.vertical ? thumbRect.top : thumbRect.left;
  int a1 = a0 + kThumbWidth - 1;
  int mid = a0 + kThumbWidth / 2;
  int c0 = L.thumbStart, c1 = L.thumbStart + L.thumbLength - 1;
  int body = c1 - kPointLength;
  bool before = (style & TBS_TOP) != 0;
  auto across = [&](int c) { return before ? c0 + c1 - c : c; };
  auto pt = [&](int a, int c) { return TrackBar_Point(L, a, across(c)); };
  POINT shape[5] = {pt(a0, c0), pt(a1, c0), pt(a1, body), pt(mid, c1), pt(a0, body)};
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  HGDIOBJ oldBrush = SelectObject(hdc, face);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
  Polygon(hdc, shape, 5);
  auto line = [&](int colour, POINT from, POINT to) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    SelectObject(hdc, pen);
    MoveToEx(hdc, from.x, from.y, nullptr);
    LineTo(hdc, to.x, to.y);
    SelectObject(hdc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  };
  // Light from the top left: the flat end is light when it faces the top
  // or left (the point facing away), dark otherwise; the start side and
  // its slope are light, the far side and its slope dark.
  line(before ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT, pt(a0, c0), pt(a1, c0));
  if (before) line(COLOR_3DSHADOW, pt(a0 + 1, c0 + 1), pt(a1 - 1, c0 + 1));
  line(COLOR_3DHILIGHT, pt(a0, body), pt(a0, c0));
  line(COLOR_3DHILIGHT, pt(a0, body), pt(mid, c1));
  line(COLOR_3DDKSHADOW, pt(a1, c0), pt(a1, body));
  line(COLOR_3DDKSHADOW, pt(a1, body), pt(mid, c1));
  line(COLOR_3DSHADOW, pt(a1 - 1, c0 + 1), pt(a1 - 1, body));
  line(COLOR_3DSHADOW, pt(a1 - 1, body), pt(mid, c1 - 1));
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
}

void TrackBar_DrawTics(HDC hdc, const TrackBarState* st, const TrackBarLayout& L, DWORD style) {
  if (!L.ticsBefore && !L.ticsAfter) return;
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  auto tic = [&](int pos) {
    int a = TrackBar_CentreOf(st, L, pos);
    if (L.ticsBefore) {
      RECT r = TrackBar_Rect(L, a, L.thumbStart - kTicSpace, a + 1, L.thumbStart - 1);
      FillRect(hdc, &r, ink);
    }
    if (L.ticsAfter) {
      int end = L.thumbStart + L.thumbLength;
      RECT r = TrackBar_Rect(L, a, end + 1, a + 1, end + kTicSpace);
      FillRect(hdc, &r, ink);
    }
  };
  // The ends always; the steps between with TBS_AUTOTICKS.
  int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
  tic(lo);
  tic(hi);
  if ((style & TBS_AUTOTICKS) && st->ticFreq > 0)
    for (long long p = static_cast<long long>(lo) + st->ticFreq; p < hi; p += st->ticFreq) tic(static_cast<int>(p));
}

void TrackBar_Paint(HWND hwnd, HDC hdc, TrackBarState* st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc));
  DWORD style = StyleOf(hwnd);
  TrackBarLayout L = TrackBar_Layout(hwnd);
  RECT channel = TrackBar_ChannelRect(L);
  DrawEdge(hdc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(hdc, &channel, GetSysColorBrush(COLOR_3DHILIGHT));
  TrackBar_DrawTics(hdc, st, L, style);
  TrackBar_DrawThumb(hdc, L, TrackBar_ThumbRect(st, L), style);
  if (GetFocus() == hwnd) DrawFocusRect(hdc, &rc);
}

LRESULT TrackBar_Handle(TrackBarState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      TrackBar_Paint(hwnd, hdc, st);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TrackBar_ButtonDown(hwnd, st, pt);
      return 0;
    case WM_MOUSEMOVE:
      TrackBar_MouseMove(hwnd, st, pt);
      return 0;
    case WM_LBUTTONUP:
      TrackBar_EndDrag(hwnd, st);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) TrackBar_EndDrag(hwnd, st);
      return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      if (st->drag == TrackBarDrag::Page) {
        TrackBar_PageTowardPointer(hwnd, st);
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
      } else {
        KillTimer(hwnd, kRepeatTimer);
      }
      return 0;
    case WM_KEYDOWN: {
      int code = TrackBar_KeyCode(wParam);
      if (code >= 0) TrackBar_Key(hwnd, st, code);
      return 0;
    }
    case WM_KEYUP:
      if (TrackBar_KeyCode(wParam) >= 0) TrackBar_Notify(hwnd, st, TB_ENDTRACK);
      return 0;

    case TBM_GETPOS:
      return st->pos;
    case TBM_GETRANGEMIN:
      return st->min;
    case TBM_GETRANGEMAX:
      return st->max;
    case TBM_SETPOS:
      TrackBar_SetPos(hwnd, st, static_cast<int>(lParam), wParam != 0);
      return 0;
    case TBM_SETRANGE:
      TrackBar_SetRange(hwnd, st, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN:
      TrackBar_SetRange(hwnd, st, static_cast<int>(lParam), st->max, wParam != 0);
      return 0;
    case TBM_SETRANGEMAX:
      TrackBar_SetRange(hwnd, st, st->min, static_cast<int>(lParam), wParam != 0);
      return 0;
    case TBM_SETTICFREQ:
      st->ticFreq = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = st->page;
      st->page = static_cast<int>(lParam);
      st->pageSet = true;
      return old;
    }
    case TBM_GETPAGESIZE:
      return st->page;
    case TBM_SETLINESIZE: {
      int old = st->line;
      st->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return st->line;
    case TBM_GETTHUMBRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = TrackBar_ThumbRect(st, TrackBar_Layout(hwnd));
      return 0;
    case TBM_GETCHANNELRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = TrackBar_ChannelRect(TrackBar_Layout(hwnd));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK TrackBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<TrackBarState>(hwnd, msg, wParam, lParam, TrackBar_Handle);
}

}  // namespace

namespace bfwin {

void RegisterTrackBarClass() { RegisterControlClass(TRACKBAR_CLASS, TrackBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
