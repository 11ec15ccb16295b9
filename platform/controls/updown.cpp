// The "msctls_updown32" control: two classic arrow buttons. A press steps
// the position (and keeps stepping while held, faster as the acceleration
// table says); each step is offered to the parent first (UDN_DELTAPOS,
// which may refuse it or change it), then made, written into the buddy
// with UDS_SETBUDDYINT, and told with WM_VSCROLL / WM_HSCROLL
// SB_THUMBPOSITION; letting go tells SB_ENDSCROLL.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "ctlsubclass.h"
#include "win/ctl_scrollbar.h"
#include "win/ctl_updown.h"
#include "win/sync.h"

using namespace bfwin::ctl;

namespace {

struct UpDownState : GuardedState {
  int lower = 100;  // as on Windows, "up" counts down until a range is set
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;          // +1 the up arrow, -1 the down arrow, 0 none
  bool pressedShown = false;  // the pointer is still on the pressed arrow
  bool byKey = false;       // held with an arrow key, not the mouse
  DWORD pressTick = 0;
};

const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeatDelay = 400;
const UINT kRepeatDelay = 100;

int UpDown_Low(const UpDownState* st) { return std::min(st->lower, st->upper); }
int UpDown_High(const UpDownState* st) { return std::max(st->lower, st->upper); }

bool UpDown_BuddyInt(HWND hwnd) { return (StyleOf(hwnd) & UDS_SETBUDDYINT) != 0; }

// The buddy's text as a number in the control's base (ignoring thousands
// separators); false for anything else or a number outside the range.
bool UpDown_ReadBuddy(const UpDownState* st, int* value) {
  std::string text;
  for (char c : WindowTextOf(st->buddy))
    if (c != ',' || st->base != 10) text += c;
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  bool negative = false;
  if (st->base == 10 && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (st->base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  long long v = 0;
  int digits = 0;
  for (; *p; ++p, ++digits) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (st->base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (st->base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    v = v * st->base + d;
    if (v > 0x7FFFFFFFLL) return false;
  }
  while (*p == ' ') ++p;
  if (!digits || *p) return false;
  if (negative) v = -v;
  if (v < UpDown_Low(st) || v > UpDown_High(st)) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string UpDown_Format(const UpDownState* st, int value, bool thousands) {
  char buf[32];
  if (st->base == 16) {
    snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(value));
    return buf;
  }
  snprintf(buf, sizeof(buf), "%d", value);
  const char* digits = buf[0] == '-' ? buf + 1 : buf;
  int count = static_cast<int>(strlen(digits));
  std::string out = value < 0 ? "-" : "";
  for (int i = 0; i < count; ++i) {
    if (thousands && i > 0 && (count - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void UpDown_WriteBuddy(UpDownState* st) {
  if (!st->buddy || !UpDown_BuddyInt(st->hwnd)) return;
  std::string text = UpDown_Format(st, st->pos, !(StyleOf(st->hwnd) & UDS_NOTHOUSANDS));
  SetWindowText(st->buddy, text.c_str());
}

// The position, taken from the buddy's text first when it holds a usable
// number; *ok false when it does not.
int UpDown_CurrentPos(UpDownState* st, bool* ok) {
  *ok = true;
  if (st->buddy && UpDown_BuddyInt(st->hwnd)) {
    int v;
    *ok = UpDown_ReadBuddy(st, &v);
    if (*ok) st->pos = v;
  }
  return st->pos;
}

int UpDown_SetPos(UpDownState* st, int pos) {
  int old = st->pos;
  st->pos = std::clamp(pos, UpDown_Low(st), UpDown_High(st));
  UpDown_WriteBuddy(st);
  return old;
}

void UpDown_SetRange(UpDownState* st, int lower, int upper) {
  st->lower = lower;
  st->upper = upper;
  st->pos = std::clamp(st->pos, UpDown_Low(st), UpDown_High(st));
}

void UpDown_TellParent(UpDownState* st, int code) {
  HWND parent = GetParent(st->hwnd);
  if (!parent) return;
  UINT msg = (StyleOf(st->hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  SendMessage(parent, msg, MAKEWPARAM(code, static_cast<WORD>(st->pos)), reinterpret_cast<LPARAM>(st->hwnd));
}

// The step size after the arrow has been held this long.
int UpDown_Increment(const UpDownState* st) {
  DWORD held = (GetTickCount() - st->pressTick) / 1000;
  int inc = 1;
  for (const UDACCEL& a : st->accel)
    if (a.nSec <= held) inc = static_cast<int>(a.nInc);
  return inc;
}

// One step toward the upper value (dir +1) or the lower (-1). False when
// the control went away while the parent was told.
bool UpDown_Step(UpDownState* st, int dir) {
  bool ok;
  int pos = UpDown_CurrentPos(st, &ok);
  NMUPDOWN nm{};
  nm.iPos = pos;
  nm.iDelta = dir * UpDown_Increment(st) * (st->upper >= st->lower ? 1 : -1);
  LRESULT refused = SendNotify(st->hwnd, UDN_DELTAPOS, &nm.hdr);
  if (st->dead) return false;
  if (!refused && nm.iDelta) {
    long long next = static_cast<long long>(pos) + nm.iDelta;
    int low = UpDown_Low(st), high = UpDown_High(st);
    if (StyleOf(st->hwnd) & UDS_WRAP) {
      if (next > high) next = low;
      else if (next < low) next = high;
    }
    next = std::clamp<long long>(next, low, high);
    if (next != st->pos || !ok) UpDown_SetPos(st, static_cast<int>(next));
  }
  // Told whether or not the step was made, as on Windows.
  UpDown_TellParent(st, SB_THUMBPOSITION);
  return !st->dead;
}

// Inside the edge drawn for a buddy with a sunken frame.
RECT UpDown_ArrowArea(const UpDownState* st) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  DWORD style = StyleOf(st->hwnd);
  if (st->buddy && (style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) &&
      (GetWindowLongPtr(st->buddy, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
    int edge = GetSystemMetrics(SM_CXEDGE);
    rc.top += edge;
    rc.bottom -= edge;
    if (style & UDS_ALIGNLEFT) rc.left += edge;
    else rc.right -= edge;
  }
  return rc;
}

// The arrow rectangle of dir: the up arrow above (right of) the down arrow.
RECT UpDown_ArrowRect(const UpDownState* st, int dir) {
  RECT rc = UpDown_ArrowArea(st);
  if (StyleOf(st->hwnd) & UDS_HORZ) {
    int mid = (rc.left + rc.right) / 2;
    if (dir > 0) rc.left = mid;
    else rc.right = mid;
  } else {
    int mid = (rc.top + rc.bottom) / 2;
    if (dir > 0) rc.bottom = mid;
    else rc.top = mid;
  }
  return rc;
}

int UpDown_ArrowAt(const UpDownState* st, POINT pt) {
  for (int dir : {1, -1}) {
    RECT r = UpDown_ArrowRect(st, dir);
    if (PtInRect(&r, pt)) return dir;
  }
  return 0;
}

void UpDown_Paint(UpDownState* st, HDC hdc) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  DWORD style = StyleOf(st->hwnd);
  RECT inner = UpDown_ArrowArea(st);
  if (!EqualRect(&inner, &rc)) {
    // Aligned to a sunken buddy: its frame continues around the arrows.
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
    UINT sides = BF_TOP | BF_BOTTOM | ((style & UDS_ALIGNLEFT) ? BF_LEFT : BF_RIGHT);
    DrawEdge(hdc, &rc, EDGE_SUNKEN, sides);
  }
  bool horz = (style & UDS_HORZ) != 0;
  UINT disabled = IsWindowEnabled(st->hwnd) ? 0 : DFCS_INACTIVE;
  for (int dir : {1, -1}) {
    RECT r = UpDown_ArrowRect(st, dir);
    UINT kind = horz ? (dir > 0 ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT) : (dir > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    if (st->pressed == dir && st->pressedShown) kind |= DFCS_PUSHED;
    DrawFrameControl(hdc, &r, DFC_SCROLL, kind | disabled);
  }
}

// Beside the buddy, which gives up the room the control takes; over a
// sunken or bordered buddy the control covers the buddy's own frame on
// that side so the frame runs on around the arrows.
void UpDown_Align(UpDownState* st) {
  DWORD style = StyleOf(st->hwnd);
  HWND parent = GetParent(st->hwnd);
  if (!st->buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || GetParent(st->buddy) != parent) return;
  RECT bud, me;
  GetWindowRect(st->buddy, &bud);
  GetWindowRect(st->hwnd, &me);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bud), 2);
  int width = me.right - me.left;
  LONG_PTR ex = GetWindowLongPtr(st->buddy, GWL_EXSTYLE);
  int overlap = (ex & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE)
                                        : (StyleOf(st->buddy) & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
  int x;
  if (style & UDS_ALIGNLEFT) {
    bud.left += width - overlap;
    x = bud.left + overlap - width;
  } else {
    bud.right -= width - overlap;
    x = bud.right - overlap;
  }
  SetWindowPos(st->buddy, nullptr, bud.left, bud.top, bud.right - bud.left, bud.bottom - bud.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(st->hwnd, nullptr, x, bud.top, width, bud.bottom - bud.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpDown_Press(UpDownState* st, int dir, bool byKey) {
  st->pressed = dir;
  st->pressedShown = true;
  st->byKey = byKey;
  st->pressTick = GetTickCount();
  InvalidateRect(st->hwnd, nullptr, FALSE);
  if (!UpDown_Step(st, dir) || byKey) return;
  SetTimer(st->hwnd, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void UpDown_Release(UpDownState* st) {
  if (!st->pressed) return;
  st->pressed = 0;
  KillTimer(st->hwnd, kRepeatTimer);
  if (GetCapture() == st->hwnd) ReleaseCapture();
  InvalidateRect(st->hwnd, nullptr, FALSE);
  UpDown_TellParent(st, SB_ENDSCROLL);
}

int UpDown_KeyDir(WPARAM vk) { return vk == VK_UP ? 1 : vk == VK_DOWN ? -1 : 0; }

// The arrow keys, in the control or its buddy: a key held down repeats as
// keys do, each repeat a step.
bool UpDown_Key(UpDownState* st, UINT msg, WPARAM vk) {
  int dir = UpDown_KeyDir(vk);
  if (!dir || !(StyleOf(st->hwnd) & UDS_ARROWKEYS) || !IsWindowEnabled(st->hwnd)) return false;
  if (msg == WM_KEYDOWN) {
    if (st->pressed == dir && st->byKey) UpDown_Step(st, dir);
    else UpDown_Press(st, dir, true);
  } else if (st->pressed == dir && st->byKey) {
    UpDown_Release(st);
  }
  return true;
}

bool UpDown_BuddyHook(HWND buddy, UINT msg, WPARAM wParam, LPARAM, void* data, LRESULT* result) {
  auto* st = static_cast<UpDownState*>(data);
  if (msg == WM_NCDESTROY) {
    if (st->buddy == buddy) st->buddy = nullptr;
    return false;
  }
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && st->buddy == buddy && UpDown_Key(st, msg, wParam)) {
    *result = 0;
    return true;
  }
  return false;
}

HWND UpDown_SetBuddy(UpDownState* st, HWND buddy) {
  HWND old = st->buddy;
  if (old) RemoveSubclassHook(old, UpDown_BuddyHook, st);
  st->buddy = IsWindow(buddy) ? buddy : nullptr;
  if (!st->buddy) return old;
  // Watched for its destruction even without UDS_ARROWKEYS.
  AddSubclassHook(st->buddy, UpDown_BuddyHook, st);
  UpDown_Align(st);
  return old;
}

LRESULT UpDown_Handle(UpDownState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE:
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) UpDown_SetBuddy(st, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      if (st->buddy) RemoveSubclassHook(st->buddy, UpDown_BuddyHook, st);
      st->buddy = nullptr;
      return 0;
    case WM_GETDLGCODE:
      return (StyleOf(hwnd) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      UpDown_Paint(st, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ENABLE:
      if (!wParam) UpDown_Release(st);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int dir = UpDown_ArrowAt(st, pt);
      if (!dir || st->pressed) return 0;
      // The number being stepped is the buddy's, so it takes the focus, as on Windows.
      if (st->buddy && GetFocus() != st->buddy) SetFocus(st->buddy);
      if (st->dead) return 0;
      SetCapture(hwnd);
      UpDown_Press(st, dir, false);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st->pressed && !st->byKey) {
        bool on = UpDown_ArrowAt(st, pt) == st->pressed;
        if (on != st->pressedShown) {
          st->pressedShown = on;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (!st->byKey) UpDown_Release(st);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd && !st->byKey) UpDown_Release(st);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer && st->pressed && !st->byKey) {
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        if (st->pressedShown) UpDown_Step(st, st->pressed);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      UpDown_Key(st, msg, wParam);
      return 0;

    case UDM_SETRANGE:
      UpDown_SetRange(st, static_cast<short>(HIWORD(lParam)), static_cast<short>(LOWORD(lParam)));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(st->upper), static_cast<WORD>(st->lower));
    case UDM_SETRANGE32:
      UpDown_SetRange(st, static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case UDM_GETRANGE32:
      if (auto* p = reinterpret_cast<int*>(wParam)) *p = st->lower;
      if (auto* p = reinterpret_cast<int*>(lParam)) *p = st->upper;
      return 0;
    case UDM_SETPOS:
      return static_cast<WORD>(UpDown_SetPos(st, static_cast<short>(LOWORD(lParam))));
    case UDM_SETPOS32:
      return UpDown_SetPos(st, static_cast<int>(lParam));
    case UDM_GETPOS: {
      bool ok;
      int pos = UpDown_CurrentPos(st, &ok);
      return MAKELONG(static_cast<WORD>(pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok;
      int pos = UpDown_CurrentPos(st, &ok);
      if (auto* err = reinterpret_cast<BOOL*>(lParam)) *err = !ok;
      return pos;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(UpDown_SetBuddy(st, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(st->buddy);
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      if (!a || !wParam) return FALSE;
      st->accel.assign(a, a + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lParam);
      size_t n = std::min<size_t>(wParam, st->accel.size());
      if (a) std::copy(st->accel.begin(), st->accel.begin() + static_cast<long>(n), a);
      return static_cast<LRESULT>(st->accel.size());
    }
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      int old = st->base;
      st->base = static_cast<int>(wParam);
      return old;
    }
    case UDM_GETBASE:
      return st->base;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK UpDownWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<UpDownState>(hwnd, msg, wParam, lParam, UpDown_Handle);
}

}  // namespace

namespace bfwin {

void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASS, UpDownWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
