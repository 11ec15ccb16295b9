// DefWindowProc: the default handling that window procedures fall back on,
// and CallWindowProc.

#include <utility>

#include "menu_private.h"
#include "user_private.h"

namespace bfwin::user {
namespace {

// Only for child windows; a top-level window, owned or not, gives nullptr.
HWND ParentOf(HWND hwnd) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  return w && w->IsChild() && w->parent ? w->parent->hwnd : nullptr;
}

// Null or integer-resource text is stored as empty. WS_CAPTION is two bits, and both must be set
// for the frame to be repainted, which happens outside the lock.
LRESULT SetText(HWND hwnd, LPCSTR text) {
  bool caption;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return FALSE;
    w->text = text && !IS_INTRESOURCE(text) ? text : "";
    caption = (w->style & WS_CAPTION) == WS_CAPTION;
  }
  if (caption) PaintNonClient(hwnd);
  return TRUE;
}

// Copies at most max-1 bytes without cutting a UTF-8 sequence.
LRESULT GetText(HWND hwnd, WPARAM max, LPSTR out) {
  if (!out || max == 0) return 0;
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w) {
    out[0] = '\0';
    return 0;
  }
  // Steps back over UTF-8 continuation bytes (10xxxxxx). For text 61 C3 A9 with max 3, n starts at
  // 2, text[2] is A9, so n becomes 1; only the first byte is copied and 1 is returned.
  size_t n = std::min<size_t>(w->text.size(), max - 1);
  while (n > 0 && n < w->text.size() && (static_cast<BYTE>(w->text[n]) & 0xC0) == 0x80) --n;
  memcpy(out, w->text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Fills the whole client area, in client coordinates, with the class background. Returns 0,
// meaning not erased, when the class has no brush or the window is gone.
LRESULT EraseBackground(HWND hwnd, HDC hdc) {
  HBRUSH brush;
  RECT rc;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return 0;
    brush = w->cls->background;
    SetRect(&rc, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  }
  if (!brush) return 0;
  // Classes may name a system colour as COLOR_x + 1.
  ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
  // For example, COLOR_WINDOW + 1 becomes GetSysColorBrush(COLOR_WINDOW).
  if (value <= COLOR_GRADIENTINACTIVECAPTION + 1) brush = GetSysColorBrush(static_cast<int>(value - 1));
  FillRect(hdc, &rc, brush);
  return 1;
}

// Scroll bars get the scroll-bar brush, edits and list boxes the window colour, and every other
// control the 3D face colour with window text.
LRESULT ControlColor(UINT msg, HDC hdc) {
  if (msg == WM_CTLCOLORSCROLLBAR) {
    SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
  }
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The parent has the first say.
  if (HWND parent = ParentOf(hwnd))
    if (SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // The hit code is sign-extended so negative codes such as HTERROR are recognised.
  int hit = static_cast<short>(LOWORD(lParam));
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    // The client area uses the class cursor; with none, FALSE is returned and the cursor is left
    // alone.
    case HTCLIENT: {
      HCURSOR cls;
      {
        UserLock lock;
        Wnd* w = WndLocked(hwnd);
        cls = w ? w->cls->cursor : nullptr;
      }
      if (!cls) return FALSE;
      SetCursor(cls);
      return TRUE;
    }
    // Hit codes not listed, such as HTCAPTION, keep the arrow.
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    case HTERROR: return FALSE;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return TRUE;
}

// Moves a top-level window with the mouse until the button comes up (Escape
// puts it back), as Windows' own move loop does: the window holds the
// capture, hears WM_ENTERSIZEMOVE, WM_MOVING for each step and
// WM_EXITSIZEMOVE, and other messages go on being handled meanwhile.
void MoveLoop(HWND hwnd, POINT start) {
  // Each position is origin plus the offset from `start`, not a running sum. With start (100,50)
  // and the mouse at (130,45), the window sits 30 right and 5 up from origin. WM_MOVING may adjust
  // r before it is applied.
  RECT origin;
  if (!GetWindowRect(hwnd, &origin)) return;
  SetCapture(hwnd);
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  auto moveTo = [&](POINT pt) {
    RECT r = origin;
    OffsetRect(&r, pt.x - start.x, pt.y - start.y);
    SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  MSG msg;
  // Ends early if the window is destroyed or loses the capture to anything else.
  while (NextLoopMessage(&msg, [hwnd] { return !IsWindow(hwnd) || GetCapture() != hwnd; })) {
    const UINT m = msg.message;
    if (IsMouseMessage(m)) {
      if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) moveTo(msg.pt);
      if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) {
        moveTo(msg.pt);
        break;
      }
    } else if (m == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(hwnd, nullptr, origin.left, origin.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    } else if (m == WM_KEYDOWN && msg.wParam == VK_RETURN) {
      break;  // the system menu's Move ends with Enter as well as with a click
    } else if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP &&
               m != WM_SYSCHAR) {
      DispatchMessage(&msg);
    }
  }
  // Released only if still held, so a capture taken elsewhere meanwhile is left alone.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The low four bits of wParam are masked off before choosing the command.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      // Closes only when bfwin::menu::CloseAllowed agrees for this window.
      if (IsWindow(hwnd) && bfwin::menu::CloseAllowed(hwnd)) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MOVE: {
      if (IsZoomed(hwnd)) return 0;
      POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // When Move did not come from a caption click, lParam is not a start point, so the current
      // cursor position is used.
      if ((wParam & 0x000F) != HTCAPTION) GetCursorPos(&start);
      MoveLoop(hwnd, start);
      return 0;
    }
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOUSEMENU:
    case SC_KEYMENU:
      // Menu keys and clicks do nothing unless a menuCommand handler is installed.
      if (NcHandlers().menuCommand) NcHandlers().menuCommand(hwnd, wParam, lParam);
      return 0;
    case SC_VSCROLL:
    case SC_HSCROLL:
      if (NcHandlers().trackScrollBar)
        NcHandlers().trackScrollBar(hwnd, (wParam & 0xFFF0) == SC_VSCROLL ? 1 : 0,
                                    POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
  }
  return 0;
}

// Falls back to hwnd itself when GetAncestor returns null.
HWND RootOf(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root ? root : hwnd;
}

// A caption button the window's style gives it: the minimize and maximize
// boxes are drawn for either style bit but act only for their own.
bool CaptionButtonActs(HWND hwnd, WPARAM hit) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  switch (hit) {
    case HTCLOSE: return true;
    case HTMINBUTTON: return (style & WS_MINIMIZEBOX) != 0;
    case HTMAXBUTTON: return (style & WS_MAXIMIZEBOX) != 0;
    default: return false;
  }
}

// A caption button is only marked pressed in the thread's queue and repainted; NcButtonUp decides
// whether it acts. Menu and scroll-bar clicks become WM_SYSCOMMAND, so window procedures can
// intercept them.
LRESULT NcButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  switch (hit) {
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON: {
      if (!CaptionButtonActs(hwnd, hit)) return 0;
      {
        Queue* q = CurrentQueue();
        UserLock lock;
        q->m_ncPressed = hwnd;
        q->m_ncPressedHit = static_cast<int>(hit);
      }
      PaintNonClient(hwnd);
      return 0;
    }
    case HTCAPTION:
      SetActiveWindow(RootOf(hwnd));
      // A window at the top of the tree is moved by its caption; the layer
      // draws that caption, so no desktop does it.
      if (RootOf(hwnd) == hwnd && !IsZoomed(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      return 0;
    case HTMENU:
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
      return 0;
    case HTVSCROLL:
      SendMessage(hwnd, WM_SYSCOMMAND, SC_VSCROLL | HTVSCROLL, lParam);
      return 0;
    case HTHSCROLL:
      SendMessage(hwnd, WM_SYSCOMMAND, SC_HSCROLL | HTHSCROLL, lParam);
      return 0;
  }
  return 0;
}

// A caption button acts when released over itself, as a button does.
LRESULT NcButtonUp(HWND hwnd, WPARAM hit, LPARAM) {
  // The press state is always cleared. A button pressed on this window is repainted up, and it
  // acts only if released on the same hit. Pressing HTCLOSE and releasing on HTMAXBUTTON only
  // repaints.
  int pressed;
  {
    Queue* q = CurrentQueue();
    UserLock lock;
    pressed = q->m_ncPressed == hwnd ? q->m_ncPressedHit : 0;
    q->m_ncPressed = nullptr;
    q->m_ncPressedHit = 0;
  }
  if (!pressed) return 0;
  PaintNonClient(hwnd);
  if (static_cast<int>(hit) != pressed) return 0;
  if (hit == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (hit == HTMINBUTTON) SendMessage(hwnd, WM_SYSCOMMAND, IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE, 0);
  if (hit == HTMAXBUTTON) SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
  return 0;
}

// As on Windows, Alt enters the menu bar only when pressed and released
// alone: not after Alt+letter (a dialog's mnemonic), Alt+Shift and the like.
bool AltWasAlone() {
  Queue* q = CurrentQueue();
  UserLock lock;
  // Reads and clears the flag, so one Alt release enters the menu at most once.
  return std::exchange(q->m_altAlone, false);
}

LRESULT KeyDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Bit 29 of lParam is set when Alt is down. Alt+F4 closes the root window, not the child that
  // has focus.
  if (msg == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & (1 << 29))) {
    SendMessage(RootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (msg == WM_SYSKEYDOWN && wParam == VK_F10 && (GetKeyState(VK_SHIFT) < 0)) {
    // An lParam of -1 marks a context menu asked for from the keyboard.
    SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
  } else if (msg == WM_SYSKEYUP && (wParam == VK_F10 || (wParam == VK_MENU && AltWasAlone()))) {
    SendMessage(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
  } else if (msg == WM_KEYUP && wParam == VK_APPS) {
    SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
  }
  return 0;
}

}  // namespace

// Returns false once `ended` is true or on WM_QUIT. WM_QUIT is posted again so the outer message
// loop also sees it.
bool NextLoopMessage(MSG* msg, const std::function<bool()>& ended) {
  for (;;) {
    if (ended()) return false;
    if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) break;
    // PeekMessage handles messages sent to us before it looks at the queue;
    // waiting after one of them ended the loop would wait for the next input.
    if (ended()) return false;
    // Comes back after handling a message sent to us too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  }
  if (msg->message != WM_QUIT) return true;
  PostQuitMessage(static_cast<int>(msg->wParam));
  return false;
}

}  // namespace bfwin::user

using namespace bfwin::user;

// Forwards to CallProc unchanged.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The creation name becomes the window text; returning TRUE lets creation continue.
      if (cs && cs->lpszName) SetText(hWnd, cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // With wParam set, lParam is NCCALCSIZE_PARAMS and rgrc[0] is the proposed window rect;
      // otherwise it is a plain RECT. Either way the rect is replaced by the client rect.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The bar wraps for the proposed width: the window keeps its old one until this returns.
      UpdateMenuBarHeight(hWnd, r->right - r->left);
      UserLock lock;
      Wnd* w = WndLocked(hWnd);
      if (!w) return 0;
      *r = ClientFromWindowRect(w, *r);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTestDefault(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      PaintNonClient(hWnd);
      return 0;
    case WM_NCACTIVATE: {
      {
        UserLock lock;
        Wnd* w = WndLocked(hWnd);
        if (!w) return TRUE;
        // Records the frame state for painting; returning TRUE lets the change go ahead.
        w->activeFrame = wParam != 0;
      }
      PaintNonClient(hWnd);
      return TRUE;
    }
    case WM_SETTEXT:
      return SetText(hWnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return GetText(hWnd, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: {
      UserLock lock;
      Wnd* w = WndLocked(hWnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Validates the update region, so an unhandled WM_PAINT is not sent again.
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return EraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
      return SetCursorDefault(hWnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      if (HWND parent = ParentOf(hWnd))
        if (LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      // A nonzero reply from the parent decides; otherwise the window is activated.
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Activation gives focus to the window itself, except while it is minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd)) SetFocus(hWnd);
      return 0;
    case WM_CANCELMODE:
      // As on Windows, the window's open menu closes too (the owner disabled, a modal box appearing).
      bfwin::menu::EndMenuOwnedBy(hWnd);
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      DWORD style = static_cast<DWORD>(GetWindowLong(hWnd, GWL_STYLE));
      // Only styles that SizedByMinMaxInfo accepts, and that are neither minimized nor maximized,
      // have their new size clamped by WM_GETMINMAXINFO.
      if (wp && !(wp->flags & SWP_NOSIZE) && SizedByMinMaxInfo(style) && !(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        MINMAXINFO mmi = DefaultMinMaxInfo();
        SendMessage(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        ClampTrackSize(mmi, &wp->cx, &wp->cy);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      RECT client;
      DWORD style;
      {
        UserLock lock;
        Wnd* w = WndLocked(hWnd);
        if (!w) return 0;
        client = w->client;
        style = w->style;
      }
      // WM_MOVE gets the client top-left and WM_SIZE the client size, both read after the change.
      // The size type follows the minimize and maximize style bits.
      if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hWnd, WM_SIZE, type, MAKELPARAM(client.right - client.left, client.bottom - client.top));
      }
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ControlColor(Msg, reinterpret_cast<HDC>(wParam));
    case WM_SYSCOMMAND:
      return SysCommand(hWnd, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      return NcButtonDown(hWnd, wParam, lParam);
    case WM_NCLBUTTONUP:
      return NcButtonUp(hWnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && (GetWindowLong(hWnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessage(hWnd, WM_SYSCOMMAND, IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
      ClientToScreen(hWnd, &pt);
      SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Unhandled, these travel up to the parent.
      if (HWND parent = ParentOf(hWnd)) return SendMessage(parent, Msg, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return KeyDefault(hWnd, Msg, wParam, lParam);
    case WM_SYSCHAR:
      // Alt+character opens the menu with that mnemonic.
      if (lParam & (1 << 29)) SendMessage(RootOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SETREDRAW: {
      // As on Windows, the style bit changes quietly; callers redraw afterwards.
      UserLock lock;
      if (Wnd* w = WndLocked(hWnd)) {
        if (wParam)
          w->style |= WS_VISIBLE;
        else
          w->style &= ~WS_VISIBLE;
        // The paint count is updated for the changed visibility, still under the lock.
        UpdatePaintCountLocked(w);
      }
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 asks the list box to do its default handling of the key.
      return -1;
    case WM_QUERYDRAGICON:
      // The class icon serves as the drag icon.
      return static_cast<LRESULT>(GetClassLongPtr(hWnd, GCLP_HICON));
  }
  return 0;
}
