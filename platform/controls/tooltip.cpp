// The "tooltips_class32" control. It learns where the pointer is from the
// mouse messages relayed to it (TTM_RELAYEVENT, or its own hook on a
// TTF_SUBCLASS tool), waits the initial delay on a tool, then shows the
// tool's text in a topmost popup below the pointer; the tip goes when the
// pointer leaves the tool, on a click, or after the autopop delay. A timer
// watches the pointer while a tip is pending or shown, since no relayed
// message comes once the pointer has left the owner's windows.

#include <algorithm>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "ctlsubclass.h"
#include "win/ctl_tooltip.h"
#include "win/resource.h"

using namespace bfwin::ctl;

namespace {

struct ToolTipTool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::string text;
  LPARAM lParam = 0;

  // The window whose mouse messages belong to this tool.
  HWND Window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
};

struct ToolTipState : GuardedState {
  std::vector<ToolTipTool> tools;
  bool active = true;
  int current = -1;     // the tool under the pointer
  int suppressed = -1;  // its tip was taken away; not again until the pointer leaves it
  bool shown = false;
  int delay[4] = {-1, -1, -1, -1};  // by TTDT_*; -1: from the double-click time
  int maxWidth = -1;                // -1: one line
  HFONT font = nullptr;
};

const UINT_PTR kShowTimer = 1;
const UINT_PTR kPopTimer = 2;
const UINT_PTR kWatchTimer = 3;
const UINT kWatchPeriod = 100;
// Text stands this far inside the one-pixel frame.
const int kMarginX = 3;
const int kMarginY = 1;

// The delays follow the double-click time unless set, as on Windows: the
// autopop ten times it, the reshow a fifth of it.
UINT ToolTip_Delay(const ToolTipState* st, int which) {
  if (st->delay[which] >= 0) return static_cast<UINT>(st->delay[which]);
  UINT base = GetDoubleClickTime();
  switch (which) {
    case TTDT_AUTOPOP: return base * 10;
    case TTDT_RESHOW: return base / 5;
    default: return base;
  }
}

bool ToolTip_InfoUsable(const TTTOOLINFOA* ti) { return ti && ti->cbSize >= TTTOOLINFOA_V1_SIZE; }

// A tool by the identity TOOLINFO gives: its window for TTF_IDISHWND,
// else the window and the id.
int ToolTip_Find(const ToolTipState* st, const TTTOOLINFOA* ti) {
  if (!ToolTip_InfoUsable(ti)) return -1;
  for (size_t i = 0; i < st->tools.size(); ++i) {
    const ToolTipTool& t = st->tools[i];
    if ((t.flags & TTF_IDISHWND) != (ti->uFlags & TTF_IDISHWND) || t.id != ti->uId) continue;
    if ((t.flags & TTF_IDISHWND) || t.hwnd == ti->hwnd) return static_cast<int>(i);
  }
  return -1;
}

// The tool a point over window w (screen coordinates) is on: w itself as a
// window tool, or a rectangle of w that holds the point.
int ToolTip_ToolAt(const ToolTipState* st, HWND w, POINT screen) {
  if (!w) return -1;
  POINT client = screen;
  ScreenToClient(w, &client);
  for (size_t i = 0; i < st->tools.size(); ++i) {
    const ToolTipTool& t = st->tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == w) return static_cast<int>(i);
    } else if (t.hwnd == w && PtInRect(&t.rect, client)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ToolTip_TextOf(const TTTOOLINFOA* ti) {
  if (!ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACK) return std::string();
  if (IS_INTRESOURCE(ti->lpszText)) {
    char buf[1024];
    int n = LoadString(ti->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ti->lpszText)), buf, sizeof(buf));
    return std::string(buf, n > 0 ? n : 0);
  }
  return ti->lpszText;
}

// The text as shown: without TTS_NOPREFIX a tab ends it, as on Windows
// (the '&' marks are hidden when it is drawn).
std::string ToolTip_ShownText(const ToolTipState* st, const ToolTipTool& t) {
  if (StyleOf(st->hwnd) & TTS_NOPREFIX) return t.text;
  return t.text.substr(0, t.text.find('\t'));
}

UINT ToolTip_TextFormat(const ToolTipState* st) {
  UINT format = (StyleOf(st->hwnd) & TTS_NOPREFIX) ? DT_NOPREFIX | DT_EXPANDTABS : DT_HIDEPREFIX;
  return format | (st->maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
}

HFONT ToolTip_Font(const ToolTipState* st) {
  return st->font ? st->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The window size that holds the text: one line, or lines wrapped at the
// maximum width (which the text itself keeps to) with its own breaks.
SIZE ToolTip_Measure(const ToolTipState* st, const std::string& text) {
  HDC hdc = GetDC(st->hwnd);
  HGDIOBJ old = SelectObject(hdc, ToolTip_Font(st));
  RECT rc{0, 0, st->maxWidth >= 0 ? std::max(st->maxWidth, 1) : 0, 0};
  DrawText(hdc, text.c_str(), -1, &rc, ToolTip_TextFormat(st) | DT_CALCRECT);
  SelectObject(hdc, old);
  ReleaseDC(st->hwnd, hdc);
  return SIZE{rc.right - rc.left + 2 * (1 + kMarginX), rc.bottom - rc.top + 2 * (1 + kMarginY)};
}

void ToolTip_Hide(ToolTipState* st) {
  KillTimer(st->hwnd, kPopTimer);
  if (!st->shown) return;
  st->shown = false;
  SetWindowPos(st->hwnd, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

// Without TTS_ALWAYSTIP tips show only while the owner's window is the
// active one (or holds it), as on Windows.
bool ToolTip_OwnerActive(const ToolTipState* st) {
  if (StyleOf(st->hwnd) & TTS_ALWAYSTIP) return true;
  HWND owner = GetWindow(st->hwnd, GW_OWNER);
  HWND active = GetActiveWindow();
  return active && owner && (active == owner || IsChild(active, owner));
}

// Places the tip below the pointer, kept on the screen, and shows it
// without taking the activation.
void ToolTip_Show(ToolTipState* st) {
  if (st->current < 0) return;
  std::string text = ToolTip_ShownText(st, st->tools[static_cast<size_t>(st->current)]);
  if (text.empty()) return;
  SIZE size = ToolTip_Measure(st, text);
  POINT pt;
  GetCursorPos(&pt);
  int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
  int x = pt.x, y = pt.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  if (y + size.cy > cyScreen) y = pt.y - size.cy - 2;
  x = std::max(0, std::min(x, cxScreen - size.cx));
  y = std::max(0, y);
  st->shown = true;
  SetWindowPos(st->hwnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(st->hwnd, nullptr, TRUE);
  SetTimer(st->hwnd, kPopTimer, ToolTip_Delay(st, TTDT_AUTOPOP), nullptr);
}

// The shown tip after its text changed: new size, same place.
void ToolTip_Refresh(ToolTipState* st) {
  if (!st->shown || st->current < 0) return;
  std::string text = ToolTip_ShownText(st, st->tools[static_cast<size_t>(st->current)]);
  if (text.empty()) {
    ToolTip_Hide(st);
    return;
  }
  SIZE size = ToolTip_Measure(st, text);
  SetWindowPos(st->hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

// Takes the tip away until the pointer leaves the tool.
void ToolTip_Pop(ToolTipState* st) {
  KillTimer(st->hwnd, kShowTimer);
  ToolTip_Hide(st);
  st->suppressed = st->current;
}

// The pointer is now over tool `tool` (or none). Moving from a shown tip to
// another tool shows that one after the short reshow delay.
void ToolTip_PointerOn(ToolTipState* st, int tool) {
  if (tool == st->current) return;
  bool wasShown = st->shown;
  KillTimer(st->hwnd, kShowTimer);
  ToolTip_Hide(st);
  st->current = tool;
  st->suppressed = -1;
  if (tool < 0 || !st->active) {
    KillTimer(st->hwnd, kWatchTimer);
    return;
  }
  SetTimer(st->hwnd, kShowTimer, ToolTip_Delay(st, wasShown ? TTDT_RESHOW : TTDT_INITIAL), nullptr);
  SetTimer(st->hwnd, kWatchTimer, kWatchPeriod, nullptr);
}

void ToolTip_PointerAt(ToolTipState* st, HWND w, POINT screen) { ToolTip_PointerOn(st, ToolTip_ToolAt(st, w, screen)); }

// A mouse message of the owner's windows. Only mouse messages matter.
void ToolTip_Relay(ToolTipState* st, const MSG* msg) {
  if (!msg || !st->active) return;
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      ClientToScreen(msg->hwnd, &pt);
      ToolTip_PointerAt(st, msg->hwnd, pt);
      break;
    }
    case WM_NCMOUSEMOVE:
      ToolTip_PointerAt(st, msg->hwnd, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      ToolTip_Pop(st);
      break;
    default:
      break;
  }
}

// Where the pointer really is: it may have left every relaying window.
void ToolTip_Watch(ToolTipState* st) {
  POINT pt;
  GetCursorPos(&pt);
  ToolTip_PointerAt(st, WindowFromPoint(pt), pt);
}

void ToolTip_TimerFired(ToolTipState* st, UINT_PTR id) {
  switch (id) {
    case kShowTimer:
      KillTimer(st->hwnd, kShowTimer);
      ToolTip_Watch(st);
      if (st->current >= 0 && st->current != st->suppressed && !st->shown && ToolTip_OwnerActive(st))
        ToolTip_Show(st);
      break;
    case kPopTimer:
      ToolTip_Pop(st);
      break;
    case kWatchTimer:
      ToolTip_Watch(st);
      break;
    default:
      break;
  }
}

bool ToolTip_SubclassHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* data, LRESULT*) {
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)) {
    MSG m{hwnd, msg, wParam, lParam, 0, {0, 0}};
    ToolTip_Relay(static_cast<ToolTipState*>(data), &m);
  }
  return false;
}

void ToolTip_Unhook(ToolTipState* st, const ToolTipTool& t) {
  if (!(t.flags & TTF_SUBCLASS)) return;
  // Another tool of ours may watch the same window.
  for (const ToolTipTool& other : st->tools)
    if (&other != &t && (other.flags & TTF_SUBCLASS) && other.Window() == t.Window()) return;
  RemoveSubclassHook(t.Window(), ToolTip_SubclassHook, st);
}

LRESULT ToolTip_AddTool(ToolTipState* st, const TTTOOLINFOA* ti) {
  if (!ToolTip_InfoUsable(ti) || ToolTip_Find(st, ti) >= 0) return FALSE;
  ToolTipTool t;
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.hinst = ti->hinst;
  t.text = ToolTip_TextOf(ti);
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) t.lParam = ti->lParam;
  if (t.flags & TTF_SUBCLASS) AddSubclassHook(t.Window(), ToolTip_SubclassHook, st);
  st->tools.push_back(std::move(t));
  return TRUE;
}

void ToolTip_DelTool(ToolTipState* st, int i) {
  if (i < 0) return;
  if (i == st->current) {
    KillTimer(st->hwnd, kShowTimer);
    ToolTip_Hide(st);
    st->current = -1;
  } else if (i < st->current) {
    --st->current;
  }
  if (i == st->suppressed) st->suppressed = -1;
  else if (i < st->suppressed) --st->suppressed;
  ToolTip_Unhook(st, st->tools[static_cast<size_t>(i)]);
  st->tools.erase(st->tools.begin() + i);
}

// Copies the text into the caller's buffer of `size` characters.
void ToolTip_GetText(const ToolTipState* st, WPARAM size, TTTOOLINFOA* ti) {
  int i = ToolTip_Find(st, ti);
  if (!ti || !ti->lpszText || IS_INTRESOURCE(ti->lpszText) || ti->lpszText == LPSTR_TEXTCALLBACK) return;
  size_t room = size ? size : 80;
  std::string text = i >= 0 ? st->tools[static_cast<size_t>(i)].text : std::string();
  size_t n = std::min(text.size(), room - 1);
  // A cut text ends on a whole character.
  while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.copy(ti->lpszText, n);
  ti->lpszText[n] = '\0';
}

void ToolTip_Paint(ToolTipState* st, HDC hdc) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  HBRUSH bk = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  FillRect(hdc, &rc, bk);
  DeleteObject(bk);
  FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  if (st->current < 0) return;
  std::string text = ToolTip_ShownText(st, st->tools[static_cast<size_t>(st->current)]);
  InflateRect(&rc, -(1 + kMarginX), -(1 + kMarginY));
  HGDIOBJ old = SelectObject(hdc, ToolTip_Font(st));
  SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, text.c_str(), -1, &rc, ToolTip_TextFormat(st));
  SelectObject(hdc, old);
}

LRESULT ToolTip_Handle(ToolTipState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  auto* ti = reinterpret_cast<TTTOOLINFOA*>(lParam);
  switch (msg) {
    // As on Windows, a tip is a plain tool popup whatever style its creator
    // gave: a creator passing 0 (an overlapped window, which gets a caption)
    // would otherwise show a caption bar over a clipped tip, and a desktop
    // would give such a window the focus.
    case WM_NCCREATE:
      SetWindowLongPtr(hwnd, GWL_STYLE,
                       (GetWindowLongPtr(hwnd, GWL_STYLE) & ~(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU |
                                                               WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_HSCROLL | WS_VSCROLL)) |
                           (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD ? 0 : WS_POPUP));
      SetWindowLongPtr(hwnd, GWL_EXSTYLE,
                       (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                                                 WS_EX_STATICEDGE | WS_EX_APPWINDOW)) |
                           WS_EX_TOOLWINDOW);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      for (const ToolTipTool& t : st->tools)
        if (t.flags & TTF_SUBCLASS) RemoveSubclassHook(t.Window(), ToolTip_SubclassHook, st);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      ToolTip_Paint(st, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      ToolTip_TimerFired(st, wParam);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      if (st->current >= 0 && (st->tools[static_cast<size_t>(st->current)].flags & TTF_TRANSPARENT))
        return HTTRANSPARENT;
      return HTCLIENT;
    // The pointer reaching the tip itself takes it away.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      ToolTip_Pop(st);
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) ToolTip_Refresh(st);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);

    case TTM_ACTIVATE:
      st->active = wParam != 0;
      if (!st->active) {
        ToolTip_PointerOn(st, -1);
        st->suppressed = -1;
      }
      return 0;
    case TTM_SETDELAYTIME: {
      int ms = static_cast<short>(LOWORD(lParam));
      if (wParam == TTDT_AUTOMATIC) {
        st->delay[TTDT_INITIAL] = ms;
        st->delay[TTDT_AUTOPOP] = ms < 0 ? -1 : ms * 10;
        st->delay[TTDT_RESHOW] = ms < 0 ? -1 : ms / 5;
      } else if (wParam <= TTDT_INITIAL) {
        st->delay[wParam] = ms;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam <= TTDT_INITIAL ? ToolTip_Delay(st, static_cast<int>(wParam == TTDT_AUTOMATIC ? TTDT_INITIAL : wParam))
                                    : 0;
    case TTM_ADDTOOLA:
      return ToolTip_AddTool(st, ti);
    case TTM_DELTOOLA:
      ToolTip_DelTool(st, ToolTip_Find(st, ti));
      return 0;
    case TTM_NEWTOOLRECTA: {
      int i = ToolTip_Find(st, ti);
      if (i >= 0) st->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_RELAYEVENT:
      ToolTip_Relay(st, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_UPDATETIPTEXTA: {
      int i = ToolTip_Find(st, ti);
      if (i < 0) return 0;
      st->tools[static_cast<size_t>(i)].text = ToolTip_TextOf(ti);
      if (i == st->current) ToolTip_Refresh(st);
      return 0;
    }
    case TTM_GETTEXTA:
      ToolTip_GetText(st, wParam, ti);
      return 0;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(st->tools.size());
    // Whether a tip shows, and which tool's.
    case TTM_GETCURRENTTOOLA: {
      if (!st->shown || st->current < 0) return FALSE;
      const ToolTipTool& t = st->tools[static_cast<size_t>(st->current)];
      if (ToolTip_InfoUsable(ti)) {
        ti->uFlags = t.flags;
        ti->hwnd = t.hwnd;
        ti->uId = t.id;
        ti->rect = t.rect;
        ti->hinst = t.hinst;
        if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = t.lParam;
      }
      return TRUE;
    }
    case TTM_SETMAXTIPWIDTH: {
      int old = st->maxWidth;
      st->maxWidth = static_cast<int>(lParam);
      ToolTip_Refresh(st);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return st->maxWidth;
    case TTM_POP:
      ToolTip_Pop(st);
      return 0;
    case TTM_UPDATE:
      ToolTip_Refresh(st);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ToolTipWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ToolTipState>(hwnd, msg, wParam, lParam, ToolTip_Handle);
}

}  // namespace

namespace bfwin {

void RegisterToolTipClass() { RegisterControlClass(TOOLTIPS_CLASS, ToolTipWndProc, CS_SAVEBITS); }

}  // namespace bfwin
