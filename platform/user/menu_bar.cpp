// The menu bar of a top-level window (its height, drawing and the press or
// key that opens it, through the frame's handlers), SetMenu and the window
// menu.

#include <map>

#include "menu_private.h"
#include "user_private.h"
#include "win/user_nchandlers.h"

namespace bfwin::menu {
namespace {

// Guards the tables below.
std::mutex& BarMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

struct Highlight {
  int pos = -1;
  BarLook look = BarLook::Plain;
};
std::map<HWND, Highlight>& Highlights() {
  static auto* h = new std::map<HWND, Highlight>;
  return *h;
}
std::map<HWND, HMENU>& SystemMenus() {
  static auto* m = new std::map<HWND, HMENU>;
  return *m;
}

Highlight HighlightOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(BarMutex());
  auto it = Highlights().find(hwnd);
  return it == Highlights().end() ? Highlight() : it->second;
}

// The bar's width for a window's width: the frame's borders taken off, as
// the frame lays the bar out between them.
int BarWidth(HWND hwnd, int windowWidth) {
  RECT r{0, 0, 0, 0};
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & ~WS_EX_CLIENTEDGE;
  AdjustWindowRectEx(&r, style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, exStyle);
  return std::max(0, windowWidth - (r.right - r.left));
}

int BarHeight(HWND hwnd, HMENU menu, int width) {
  MenuView view;
  if (!SnapshotMenu(menu, &view)) return 0;
  return LayoutBar(hwnd, view, BarWidth(hwnd, width)).height;
}

HMENU BarMenuOf(HWND hwnd) {
  if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(GetWindowLongPtr(hwnd, GWLP_ID));
}

void PaintBar(HWND hwnd, HDC hdc, const RECT& bar) {
  FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU));
  MenuView view;
  if (!SnapshotMenu(BarMenuOf(hwnd), &view)) return;
  BarLayout layout = LayoutBar(hwnd, view, bar.right - bar.left);
  Highlight hot = HighlightOf(hwnd);
  for (size_t i = 0; i < view.items.size(); ++i) {
    RECT r = layout.rects[i];
    OffsetRect(&r, bar.left, bar.top);
    DrawBarItem(hdc, hwnd, view, i, r, static_cast<int>(i) == hot.pos ? hot.look : BarLook::Plain, ODA_DRAWENTIRE);
  }
}

// The bar in the window's own coordinates; empty when it shows none.
RECT BarInWindow(HWND hwnd, POINT* windowOrigin) {
  user::UserLock lock;
  user::Wnd* w = user::WndLocked(hwnd);
  if (!w || w->IsChild() || !w->id) return RECT{};
  RECT wr = user::ScreenWindowRectLocked(w);
  if (windowOrigin) *windowOrigin = POINT{wr.left, wr.top};
  return user::FrameLayoutLocked(w).menuBar;
}

// Windows without a sizing frame or minimize and maximize boxes (dialogs)
// get the short window menu, as on Windows.
HMENU MakeSystemMenu(HWND hwnd) {
  HMENU menu = CreatePopupMenu();
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  if (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
    AppendMenu(menu, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
    AppendMenu(menu, MF_STRING, SC_MOVE, "移動(&M)");
    AppendMenu(menu, MF_STRING, SC_SIZE, "サイズ変更(&S)");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    AppendMenu(menu, MF_STRING, SC_MOVE, "移動(&M)");
  }
  AppendMenu(menu, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
  SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  return menu;
}

}  // namespace

void InstallBarHandlers() {
  static std::once_flag once;
  std::call_once(once, [] { SetMenuBarHandlers(BarHeight, PaintBar, TrackBar); });
}

bool BarOnScreen(HWND hwnd, MenuView* view, RECT* bar, BarLayout* layout) {
  POINT origin{};
  RECT r = BarInWindow(hwnd, &origin);
  if (IsRectEmpty(&r) || !SnapshotMenu(BarMenuOf(hwnd), view)) return false;
  *layout = LayoutBar(hwnd, *view, r.right - r.left);
  OffsetRect(&r, origin.x, origin.y);
  *bar = r;
  return true;
}

void SetBarHighlight(HWND hwnd, int pos, BarLook look) {
  {
    std::lock_guard<std::mutex> g(BarMutex());
    Highlight& h = Highlights()[hwnd];
    if (h.pos == pos && h.look == look) return;
    h = Highlight{pos, look};
    if (pos < 0) Highlights().erase(hwnd);
  }
  RECT bar = BarInWindow(hwnd, nullptr);
  if (IsRectEmpty(&bar)) return;
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  PaintBar(hwnd, hdc, bar);
  ReleaseDC(hwnd, hdc);
}

// The items follow the window's state each time the menu opens.
void PrepareSystemMenu(HWND hwnd, HMENU menu) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const bool minimized = (style & WS_MINIMIZE) != 0, maximized = (style & WS_MAXIMIZE) != 0;
  auto enable = [&](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(SC_RESTORE, minimized || maximized);
  enable(SC_MOVE, !maximized);
  enable(SC_SIZE, (style & WS_THICKFRAME) && !minimized && !maximized);
  enable(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimized);
  enable(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximized);
  // The close item keeps what its window set (a message box without a way
  // out greys it); only a class without a close box greys it here.
  if (GetClassLong(hwnd, GCL_STYLE) & CS_NOCLOSE) enable(SC_CLOSE, false);
}

bool CloseAllowed(HWND hwnd) {
  if (GetClassLong(hwnd, GCL_STYLE) & CS_NOCLOSE) return false;
  HMENU menu = nullptr;
  {
    std::lock_guard<std::mutex> g(BarMutex());
    auto it = SystemMenus().find(hwnd);
    if (it != SystemMenus().end()) menu = it->second;
  }
  if (!menu) return true;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace bfwin::menu

using namespace bfwin::menu;

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  if (!IsWindow(hWnd)) return FALSE;
  if (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hMenu && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  SetWindowLongPtr(hWnd, GWLP_ID, reinterpret_cast<LONG_PTR>(hMenu));
  return DrawMenuBar(hWnd);
}

HMENU GetMenu(HWND hWnd) { return BarMenuOf(hWnd); }

BOOL DrawMenuBar(HWND hWnd) {
  // A frame change lays the bar out again (WM_NCCALCSIZE) and repaints it.
  return SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd)) return nullptr;
  std::vector<HMENU> dropped;
  HMENU menu = nullptr;
  {
    std::lock_guard<std::mutex> g(BarMutex());
    // Copies of windows that are gone go with them.
    for (auto it = SystemMenus().begin(); it != SystemMenus().end();) {
      if (IsWindow(it->first) && !(bRevert && it->first == hWnd)) {
        ++it;
        continue;
      }
      dropped.push_back(it->second);
      it = SystemMenus().erase(it);
    }
    auto it = SystemMenus().find(hWnd);
    if (it != SystemMenus().end()) menu = it->second;
  }
  for (HMENU m : dropped) DestroyMenu(m);
  if (bRevert) return nullptr;
  if (menu && IsMenu(menu)) return menu;
  menu = MakeSystemMenu(hWnd);
  std::lock_guard<std::mutex> g(BarMutex());
  auto inserted = SystemMenus().emplace(hWnd, menu);
  if (!inserted.second) {
    // Another thread made one first.
    DestroyMenu(menu);
    menu = inserted.first->second;
  }
  return menu;
}

BOOL bfwin::GetMenuItemScreenRect(HWND hwnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
  if (!lprcItem) return FALSE;
  if (OpenPopupItemRect(hMenu, uItem, lprcItem)) return TRUE;
  MenuView view;
  RECT bar;
  BarLayout layout;
  if (!hwnd || !BarOnScreen(hwnd, &view, &bar, &layout) || view.handle != hMenu || uItem >= layout.rects.size())
    return FALSE;
  *lprcItem = layout.rects[uItem];
  OffsetRect(lprcItem, bar.left, bar.top);
  return TRUE;
}
