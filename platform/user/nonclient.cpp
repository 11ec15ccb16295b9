// The window frame in the classic style: its layout from the system
// metrics, hit testing, and drawing of border, caption (text and close
// button), menu bar and scroll bar areas.

#include "menu_private.h"
#include "user_private.h"

namespace bfwin::user {
namespace {

// Computes and paints the classic window frame. Layout derives the rectangles of the frame,
// caption, caption buttons, menu bar, client edge and scroll bars from the style bits and system
// metrics alone. Hit testing, painting, client rectangles and AdjustWindowRectEx all work from its
// result, so they agree with one another. The menu bar and scroll bars are painted through the
// handler table g_handlers, which SetNonClientHandlers replaces whole under the user lock, with
// plain fills when a handler is unset. PaintNonClient and UpdateMenuBarHeight read window state
// under the lock and draw or call handlers after releasing it.
NonClientHandlers g_handlers;

// Frame width comes from the strongest border style: thick, then dialog, then plain border. The X
// metric serves both axes.
int OuterFrame(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are needed for a caption; tool
// windows get the small caption height.
int CaptionHeight(DWORD style, DWORD exStyle) {
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The frame's parts for a window of the given size, in window coordinates;
// `client` receives what is left.
FrameLayout Layout(DWORD style, DWORD exStyle, int menuHeight, int cx, int cy, RECT* client) {
  FrameLayout L;
  RECT r{0, 0, cx, cy};
  L.frame = OuterFrame(style, exStyle);
  // The frame comes off all four sides evenly first; each later part takes its band from what
  // remains.
  InflateRect(&r, -L.frame, -L.frame);
  if (exStyle & WS_EX_STATICEDGE) InflateRect(&r, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
  if (int ch = CaptionHeight(style, exStyle)) {
    // The caption bar, then a one-pixel line between it and what follows.
    SetRect(&L.caption, r.left, r.top, r.right, r.top + ch - 1);
    r.top += ch;
    if (style & WS_SYSMENU) {
      // With SM_CXSIZE and SM_CYSIZE both 18, a button is 16 by 14. Against a caption ending at x
      // 500, close spans 482 to 498, maximize 464 to 480 and minimize 448 to 464, touching
      // maximize.
      int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = GetSystemMetrics(SM_CYSIZE) - 4;
      SetRect(&L.close, L.caption.right - 2 - bw, L.caption.top + 2, L.caption.right - 2, L.caption.top + 2 + bh);
      // Either box brings both, side by side left of the close button; the
      // one the style lacks is drawn disabled.
      if ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(exStyle & WS_EX_TOOLWINDOW)) {
        L.maxBox = L.close;
        OffsetRect(&L.maxBox, -(bw + 2), 0);
        L.minBox = L.maxBox;
        OffsetRect(&L.minBox, -bw, 0);
      }
    }
  }
  if (menuHeight > 0) {
    SetRect(&L.menuBar, r.left, r.top, r.right, r.top + menuHeight);
    r.top += menuHeight;
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    L.clientEdge = GetSystemMetrics(SM_CXEDGE);
    InflateRect(&r, -L.clientEdge, -GetSystemMetrics(SM_CYEDGE));
  }
  // The vertical bar stops above the horizontal one, and when both exist the corner between them
  // becomes the size box.
  int vx = (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int hy = (style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  if (vx) SetRect(&L.vscroll, r.right - vx, r.top, r.right, r.bottom - hy);
  if (hy) SetRect(&L.hscroll, r.left, r.bottom - hy, r.right - vx, r.bottom);
  if (vx && hy) SetRect(&L.sizeBox, r.right - vx, r.bottom - hy, r.right, r.bottom);
  r.right -= vx;
  r.bottom -= hy;
  // A window too small for its frame gets an empty client rather than an inverted one.
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  if (client) *client = r;
  return L;
}

// Only top-level windows have a menu bar, and only when the id field, which holds their menu
// handle, is nonzero.
bool HasMenuBar(const Wnd* w) { return !w->IsChild() && w->id != 0; }

// Created on first use and shared by every caption.
HFONT CaptionFont() {
  static HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  return font;
}

void FillSys(HDC hdc, const RECT& r, int color) { FillRect(hdc, &r, GetSysColorBrush(color)); }

}  // namespace

const NonClientHandlers& NcHandlers() { return g_handlers; }

FrameLayout FrameLayoutLocked(const Wnd* w) {
  return Layout(w->style, w->exStyle, HasMenuBar(w) ? w->menuBarHeight : 0, w->window.right - w->window.left,
                w->window.bottom - w->window.top, nullptr);
}

// A minimized window's client is empty, at the window's top-left corner; otherwise the layout's
// client is moved into the window rectangle's coordinates.
RECT ClientFromWindowRect(const Wnd* w, const RECT& window) {
  if (w->style & WS_MINIMIZE) return RECT{window.left, window.top, window.left, window.top};
  RECT client;
  Layout(w->style, w->exStyle, HasMenuBar(w) ? w->menuBarHeight : 0, window.right - window.left,
         window.bottom - window.top, &client);
  OffsetRect(&client, window.left, window.top);
  return client;
}

// Whether a window has a frame at all, which decides if WM_NCPAINT is worth sending.
bool HasNonClientLocked(const Wnd* w) {
  return w->client.left != w->window.left || w->client.top != w->window.top ||
         w->client.right != w->window.right || w->client.bottom != w->window.bottom;
}

// Stores the menu bar height for a given width. Windows without a menu bar get 0. Others get the
// handler's answer, or SM_CYMENU when there is no handler or it returns 0 or less. The handler
// runs without the lock, so the window is looked up again before storing.
void UpdateMenuBarHeight(HWND hwnd, int width) {
  HMENU menu;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w) return;
    if (!HasMenuBar(w)) {
      w->menuBarHeight = 0;
      return;
    }
    menu = reinterpret_cast<HMENU>(w->id);
  }
  int h = g_handlers.menuBarHeight ? g_handlers.menuBarHeight(hwnd, menu, width) : 0;
  if (h <= 0) h = GetSystemMetrics(SM_CYMENU);
  UserLock lock;
  if (Wnd* w = WndLocked(hwnd)) w->menuBarHeight = h;
}

// Classifies a screen point in this order: outside the window, client, a minimized window's
// caption, frame band, then the caption buttons before the caption that contains them, menu bar,
// scroll bars and size box. Anything left, such as the line under the caption, is border.
int HitTestDefault(HWND hwnd, POINT pt) {
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = ScreenWindowRectLocked(w);
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  RECT cr = ScreenClientRectLocked(w);
  if (PtInRect(&cr, pt)) return HTCLIENT;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  FrameLayout L = FrameLayoutLocked(w);
  POINT p{pt.x - wr.left, pt.y - wr.top};
  int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
  if (L.frame > 0 && (p.x < L.frame || p.y < L.frame || p.x >= cx - L.frame || p.y >= cy - L.frame)) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // Corners reach a caption button's width along each edge.
    int corner = GetSystemMetrics(SM_CXSIZE) + L.frame;
    bool left = p.x < corner, right = p.x >= cx - corner, top = p.y < corner, bottom = p.y >= cy - corner;
    if (p.y < L.frame) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= cy - L.frame) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < L.frame) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (PtInRect(&L.close, p)) return HTCLOSE;
  if (PtInRect(&L.maxBox, p)) return HTMAXBUTTON;
  if (PtInRect(&L.minBox, p)) return HTMINBUTTON;
  if (PtInRect(&L.caption, p)) return HTCAPTION;
  if (PtInRect(&L.menuBar, p)) return HTMENU;
  if (PtInRect(&L.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&L.hscroll, p)) return HTHSCROLL;
  if (PtInRect(&L.sizeBox, p)) return (w->style & WS_THICKFRAME) ? HTSIZE : HTBORDER;
  return HTBORDER;
}

// Copies what it needs under the lock, then draws through a window DC with the lock released.
void PaintNonClient(HWND hwnd) {
  FrameLayout L;
  DWORD style, exStyle;
  bool active;
  int pressed;
  std::string text;
  RECT client;
  int cx, cy;
  HDC hdc;
  {
    UserLock lock;
    Wnd* w = WndLocked(hwnd);
    if (!w || !IsVisibleLocked(w) || !HasNonClientLocked(w)) return;
    L = FrameLayoutLocked(w);
    style = w->style;
    exStyle = w->exStyle;
    active = w->activeFrame;
    // The hit code of a caption button held down in this window, or 0.
    pressed = w->queue && w->queue->m_ncPressed == hwnd ? w->queue->m_ncPressedHit : 0;
    text = w->text;
    client = w->client;
    OffsetRect(&client, -w->window.left, -w->window.top);
    cx = w->window.right - w->window.left;
    cy = w->window.bottom - w->window.top;
    hdc = WindowDCLocked(w, true);
  }
  if (!hdc) return;

  RECT r{0, 0, cx, cy};
  if (style & WS_THICKFRAME) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HBRUSH border = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    // The raised edge takes two pixels, and the loop fills the rest of the frame width one ring at
    // a time; a frame of 4 gets two rings.
    for (int i = 2; i < L.frame; ++i) {
      FrameRect(hdc, &r, border);
      InflateRect(&r, -1, -1);
    }
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < L.frame; ++i) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);

  if (!IsRectEmpty(&L.caption)) {
    FillSys(hdc, L.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // The one-pixel line Layout leaves below the caption rectangle.
    RECT line{L.caption.left, L.caption.bottom, L.caption.right, L.caption.bottom + 1};
    FillSys(hdc, line, COLOR_3DFACE);
    RECT tr = L.caption;
    tr.left += 3;
    // Caption text stops 2 pixels left of the leftmost caption button.
    if (!IsRectEmpty(&L.close)) tr.right = (IsRectEmpty(&L.minBox) ? L.close.left : L.minBox.left) - 2;
    HGDIOBJ oldFont = SelectObject(hdc, CaptionFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(hdc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hdc, oldFont);
    if (!IsRectEmpty(&L.close)) {
      RECT b = L.close;
      // The close button is drawn inactive when the menu code does not allow closing.
      DrawFrameControl(hdc, &b, DFC_CAPTION,
                       DFCS_CAPTIONCLOSE | (pressed == HTCLOSE ? DFCS_PUSHED : 0) |
                           (bfwin::menu::CloseAllowed(hwnd) ? 0 : DFCS_INACTIVE));
    }
    // Layout sets both boxes together, so a minimize box means a maximize box too; a box the style
    // lacks is drawn inactive.
    if (!IsRectEmpty(&L.minBox)) {
      RECT b = L.maxBox;
      UINT state = (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
      if (!(style & WS_MAXIMIZEBOX)) state |= DFCS_INACTIVE;
      DrawFrameControl(hdc, &b, DFC_CAPTION, state | (pressed == HTMAXBUTTON ? DFCS_PUSHED : 0));
      b = L.minBox;
      state = (style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
      if (!(style & WS_MINIMIZEBOX)) state |= DFCS_INACTIVE;
      DrawFrameControl(hdc, &b, DFC_CAPTION, state | (pressed == HTMINBUTTON ? DFCS_PUSHED : 0));
    }
  }
  if (!IsRectEmpty(&L.menuBar)) {
    if (g_handlers.paintMenuBar)
      g_handlers.paintMenuBar(hwnd, hdc, L.menuBar);
    else
      FillSys(hdc, L.menuBar, COLOR_MENU);
  }
  if (L.clientEdge) {
    RECT e = client;
    // The sunken edge wraps the client and the scroll bars together.
    InflateRect(&e, L.clientEdge, GetSystemMetrics(SM_CYEDGE));
    if (!IsRectEmpty(&L.vscroll)) e.right = L.vscroll.right + L.clientEdge;
    if (!IsRectEmpty(&L.hscroll)) e.bottom = L.hscroll.bottom + GetSystemMetrics(SM_CYEDGE);
    DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT);
  }
  // The values of SB_HORZ and SB_VERT, passed on to the scroll bar handler.
  const int SB_HORZ_ = 0, SB_VERT_ = 1;
  if (!IsRectEmpty(&L.vscroll)) {
    if (g_handlers.paintScrollBar)
      g_handlers.paintScrollBar(hwnd, hdc, SB_VERT_, L.vscroll);
    else
      FillSys(hdc, L.vscroll, COLOR_SCROLLBAR);
  }
  if (!IsRectEmpty(&L.hscroll)) {
    if (g_handlers.paintScrollBar)
      g_handlers.paintScrollBar(hwnd, hdc, SB_HORZ_, L.hscroll);
    else
      FillSys(hdc, L.hscroll, COLOR_SCROLLBAR);
  }
  if (!IsRectEmpty(&L.sizeBox)) FillSys(hdc, L.sizeBox, COLOR_3DFACE);
  DeleteDC(hdc);
  DisplayChanged();
}

}  // namespace bfwin::user

namespace bfwin {

// Replaces the whole table, including entries set by SetMenuBarHandlers and SetScrollBarHandlers.
void SetNonClientHandlers(const NonClientHandlers& handlers) {
  user::UserLock lock;
  user::g_handlers = handlers;
}

}  // namespace bfwin

using namespace bfwin::user;

// Lays out a 10000-pixel-square window and reads the frame on each side from where its client
// lands. A dialog frame of 3 and a caption of 18 put the client at left 3 and top 21, so the
// rectangle grows by 3 left, 21 top, 3 right and 3 bottom. Scroll bars are left out, and a menu
// counts as one SM_CYMENU line.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  // Measure the frame of a window big enough to hold any client area.
  const int big = 10000;
  RECT client;
  Layout(dwStyle & ~(WS_VSCROLL | WS_HSCROLL), dwExStyle, bMenu ? GetSystemMetrics(SM_CYMENU) : 0, big, big,
         &client);
  lpRect->left -= client.left;
  lpRect->top -= client.top;
  lpRect->right += big - client.right;
  lpRect->bottom += big - client.bottom;
  return TRUE;
}

// Same as AdjustWindowRectEx with no extended style.
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}
