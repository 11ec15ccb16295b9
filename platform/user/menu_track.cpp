// The menu loop: popup menus in windows of the class "#32768", tracked in a
// modal loop of their own on the calling thread, for TrackPopupMenu, the
// menu bar and the window menu. The loop takes the thread's mouse and
// keyboard input itself and dispatches everything else.

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "menu_private.h"
#include "user_private.h"
#include "win/sysmetrics.h"

namespace bfwin::menu {
namespace {

const char kMenuClass[] = "#32768";
const UINT_PTR kHoverTimer = 0x4D4E;
// How long the pointer rests on an item before its submenu opens (or the
// open one closes), Windows' default menu show delay.
const UINT kHoverDelay = 400;

// One open popup menu.
struct Level {
  HWND wnd = nullptr;  // kept, hidden, while the level is closed
  MenuView view;
  PopupLayout layout;
  RECT screen{};
  int sel = -1;
  int parentPos = -1;  // the item of the level below (or of the bar) that opened it
};

struct Loop {
  HWND owner = nullptr;
  UINT flags = 0;        // TPM_ flags
  bool fromBar = false;  // the menu bar's loop
  bool popupCall = false;  // TrackPopupMenu's (WM_ENTERMENULOOP's wParam)
  bool system = false;   // the window menu
  std::vector<Level> levels;
  size_t open = 0;  // levels[0 .. open) show
  // The bar, for the bar's loop.
  MenuView bar;
  RECT barRect{};
  BarLayout barLayout;
  int barSel = -1;
  bool pressedBarItem = false;  // a press on a command item of the bar, chosen on release
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool byMouse = false;
  POINT choicePoint{};
  int armedKey = 0;  // Alt or F10 pressed inside the loop: its release ends it
  bool ending = false;
};

thread_local Loop* t_loop = nullptr;

// The first menu window of every thread's loop, for EndOpenMenus to reach
// loops that wait on other threads.
std::mutex& LoopsMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::vector<HWND>& OpenLoops() {
  static auto* v = new std::vector<HWND>;
  return *v;
}
std::atomic<bool> g_menusEnded{false};

// Open popups of every thread, for GetMenuItemScreenRect.
struct Shown {
  RECT screen;
  std::vector<RECT> rects;
};
std::mutex& ShownMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<HMENU, Shown>& ShownPopups() {
  static auto* m = new std::map<HMENU, Shown>;
  return *m;
}

bool Notify(const Loop& L) { return !(L.flags & TPM_NONOTIFY); }

UINT SystemFlag(const Loop& L) { return L.system ? MF_SYSMENU : 0; }

Level* LevelOfWindow(HWND hwnd) {
  if (!t_loop) return nullptr;
  for (size_t i = 0; i < t_loop->open; ++i)
    if (t_loop->levels[i].wnd == hwnd) return &t_loop->levels[i];
  return nullptr;
}

// ---------------------------------------------------------------------------
// Menu windows

void PaintLevel(HDC hdc, const Loop& L, const Level& lv) {
  DrawPopupFrame(hdc, lv.layout.size);
  for (size_t i = 0; i < lv.view.items.size(); ++i)
    DrawPopupItem(hdc, L.owner, lv.view, i, lv.layout, static_cast<int>(i) == lv.sel, ODA_DRAWENTIRE);
}

LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (Level* lv = LevelOfWindow(hwnd)) PaintLevel(hdc, *t_loop, *lv);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CANCELMODE:
      if (t_loop) t_loop->done = true;
      return 0;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the menu gives up, as on Windows.
      if (t_loop && !t_loop->ending) t_loop->done = true;
      return 0;
    case MN_GETHMENU: {
      Level* lv = LevelOfWindow(hwnd);
      return lv ? reinterpret_cast<LRESULT>(lv->view.handle) : 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterMenuClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
  });
}

HWND MakeMenuWindow(HWND owner) {
  return CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, "", WS_POPUP, 0, 0, 1, 1,
                        owner, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Selection

void RedrawItem(const Loop& L, const Level& lv, int pos) {
  if (pos < 0 || pos >= static_cast<int>(lv.view.items.size())) return;
  HDC hdc = GetDC(lv.wnd);
  if (!hdc) return;
  DrawPopupItem(hdc, L.owner, lv.view, pos, lv.layout, pos == lv.sel, ODA_SELECT);
  ReleaseDC(lv.wnd, hdc);
}

void SendMenuSelect(const Loop& L, HMENU menu, const Item& item, int pos, bool mouse) {
  if (!Notify(L)) return;
  UINT flags = ItemFlags(item) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0) | SystemFlag(L);
  // A popup item is named by its position, a command by its id.
  UINT idOrPos = item.IsPopup() ? static_cast<UINT>(pos) : item.id;
  SendMessage(L.owner, WM_MENUSELECT, MAKEWPARAM(idOrPos, flags), reinterpret_cast<LPARAM>(menu));
}

void Select(Loop& L, size_t level, int pos, bool mouse) {
  Level& lv = L.levels[level];
  if (pos >= 0 && lv.view.items[pos].IsSeparator()) pos = -1;
  if (lv.sel == pos) return;
  int old = lv.sel;
  lv.sel = pos;
  RedrawItem(L, lv, old);
  RedrawItem(L, lv, pos);
  if (pos >= 0) SendMenuSelect(L, lv.view.handle, lv.view.items[pos], pos, mouse);
}

// The next item after `from` in direction `dir` that can be chosen,
// wrapping around; -1 when there is none.
int NextChoosable(const std::vector<Item>& items, int from, int dir) {
  const int n = static_cast<int>(items.size());
  for (int step = 1; step <= n; ++step) {
    int i = ((from + dir * step) % n + n) % n;
    if (items[i].CanChoose()) return i;
  }
  return -1;
}

void Choose(Loop& L, UINT command, bool mouse, POINT pt) {
  L.chosen = true;
  L.command = command;
  L.byMouse = mouse;
  L.choicePoint = pt;
  L.done = true;
}

// ---------------------------------------------------------------------------
// Opening and closing levels

void CloseFrom(Loop& L, size_t level) {
  while (L.open > level) {
    Level& lv = L.levels[--L.open];
    KillTimer(lv.wnd, kHoverTimer);
    SetWindowPos(lv.wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    {
      std::lock_guard<std::mutex> g(ShownMutex());
      ShownPopups().erase(lv.view.handle);
    }
    lv.sel = -1;
    if (Notify(L))
      SendMessage(L.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.view.handle),
                  MAKELPARAM(0, SystemFlag(L)));
  }
  if (L.fromBar && level == 0 && L.barSel >= 0) SetBarHighlight(L.owner, L.barSel, BarLook::Hot);
}

// Where a popup of `size` goes: at the anchor point, flipped to the other
// side of `flipX` / `flipY` when it would leave the screen there.
POINT KeepOnScreen(POINT at, SIZE size, int flipX, int flipY) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if (at.x + size.cx > cx) at.x = flipX - size.cx;
  if (at.y + size.cy > cy) at.y = flipY - size.cy;
  at.x = std::max(0, std::min<int>(at.x, cx - size.cx));
  at.y = std::max(0, std::min<int>(at.y, cy - size.cy));
  return at;
}

// Opens `menu` as level `level` (the next one): WM_INITMENUPOPUP first, so
// the owner may still change the items, then the items are measured, the
// window shows and paints.
bool OpenLevel(Loop& L, size_t level, HMENU menu, int parentPos, const std::function<POINT(SIZE)>& place,
               bool selectFirst) {
  if (L.system) PrepareSystemMenu(L.owner, menu);
  if (Notify(L))
    SendMessage(L.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(std::max(parentPos, 0), L.system ? 1 : 0));
  if (L.done || L.open != level) return false;
  while (L.levels.size() <= level) {
    Level lv;
    lv.wnd = MakeMenuWindow(L.owner);
    if (!lv.wnd) return false;
    L.levels.push_back(lv);
  }
  Level& lv = L.levels[level];
  if (!SnapshotMenu(menu, &lv.view)) return false;
  lv.layout = LayoutPopup(L.owner, lv.view);
  lv.sel = -1;
  lv.parentPos = parentPos;
  POINT at = place(lv.layout.size);
  SetRect(&lv.screen, at.x, at.y, at.x + lv.layout.size.cx, at.y + lv.layout.size.cy);
  L.open = level + 1;
  {
    std::lock_guard<std::mutex> g(ShownMutex());
    Shown& s = ShownPopups()[menu];
    s.screen = lv.screen;
    s.rects = lv.layout.rects;
  }
  SetWindowPos(lv.wnd, HWND_TOPMOST, at.x, at.y, lv.layout.size.cx, lv.layout.size.cy,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(lv.wnd, nullptr, TRUE);
  UpdateWindow(lv.wnd);
  if (selectFirst) Select(L, level, NextChoosable(lv.view.items, -1, 1), false);
  return true;
}

RECT ItemOnScreen(const Level& lv, int pos) {
  RECT r = lv.layout.rects[pos];
  OffsetRect(&r, lv.screen.left, lv.screen.top);
  return r;
}

// Opens the submenu of item `pos` of level `level` beside it.
void OpenSubmenu(Loop& L, size_t level, int pos, bool selectFirst) {
  Level& lv = L.levels[level];
  if (pos < 0) return;
  const Item& item = lv.view.items[pos];
  if (!item.IsPopup() || !item.CanChoose()) return;
  if (L.open > level + 1 && L.levels[level + 1].parentPos == pos) {
    if (selectFirst && L.levels[level + 1].sel < 0)
      Select(L, level + 1, NextChoosable(L.levels[level + 1].view.items, -1, 1), false);
    return;
  }
  CloseFrom(L, level + 1);
  const RECT parent = lv.screen, it = ItemOnScreen(lv, pos);
  OpenLevel(
      L, level + 1, item.submenu, pos,
      [&](SIZE size) {
        // Overlapping the parent's frame, with the first item level with the chosen one.
        return KeepOnScreen(POINT{parent.right - 3, it.top - 3}, size, parent.left + 3, it.bottom + 3);
      },
      selectFirst);
}

// The bar's loop: highlights bar item `pos`, opening its popup when `open`.
void SelectBar(Loop& L, int pos, bool open, bool selectFirst, bool mouse) {
  if (pos < 0 || pos >= static_cast<int>(L.bar.items.size())) return;
  if (pos == L.barSel && open == (L.open > 0)) return;
  CloseFrom(L, 0);
  const bool moved = pos != L.barSel;
  L.barSel = pos;
  const Item& item = L.bar.items[pos];
  const bool opens = open && item.IsPopup() && item.CanChoose();
  SetBarHighlight(L.owner, pos, opens ? BarLook::Open : BarLook::Hot);
  if (moved) SendMenuSelect(L, L.bar.handle, item, pos, mouse);
  if (L.done || !opens) return;
  RECT r = L.barLayout.rects[pos];
  OffsetRect(&r, L.barRect.left, L.barRect.top);
  OpenLevel(
      L, 0, item.submenu, pos, [&](SIZE size) { return KeepOnScreen(POINT{r.left, r.bottom}, size, r.right, r.top); },
      selectFirst);
}

void MoveBar(Loop& L, int dir) {
  int next = NextChoosable(L.bar.items, L.barSel, dir);
  if (next >= 0) SelectBar(L, next, L.open > 0, true, false);
}

// ---------------------------------------------------------------------------
// Input

// The level in which keys act: the deepest open one; -1 for the bar.
int ActiveLevel(const Loop& L) { return static_cast<int>(L.open) - 1; }

// What is under a screen point.
struct Hit {
  bool inMenu = false;
  int level = -1;  // a popup level, or -1
  bool bar = false;
  int pos = -1;    // the item there, or -1
};

int ItemAt(const std::vector<RECT>& rects, POINT pt) {
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], pt)) return static_cast<int>(i);
  return -1;
}

Hit HitTest(const Loop& L, POINT pt) {
  Hit h;
  for (int i = static_cast<int>(L.open) - 1; i >= 0; --i) {
    const Level& lv = L.levels[i];
    if (!PtInRect(&lv.screen, pt)) continue;
    h.inMenu = true;
    h.level = i;
    h.pos = ItemAt(lv.layout.rects, POINT{pt.x - lv.screen.left, pt.y - lv.screen.top});
    return h;
  }
  if (L.fromBar && PtInRect(&L.barRect, pt)) {
    h.inMenu = true;
    h.bar = true;
    h.pos = ItemAt(L.barLayout.rects, POINT{pt.x - L.barRect.left, pt.y - L.barRect.top});
  }
  return h;
}

// The pointer in level `level`: the levels below it highlight the items
// that lead to it again, and their pending hover ends.
void RestoreChain(Loop& L, size_t level) {
  for (size_t k = 0; k < level; ++k) {
    KillTimer(L.levels[k].wnd, kHoverTimer);
    Select(L, k, L.levels[k + 1].parentPos, true);
  }
}

void HoverTimer(Loop& L, HWND wnd) {
  KillTimer(wnd, kHoverTimer);
  for (size_t k = 0; k < L.open; ++k) {
    if (L.levels[k].wnd != wnd) continue;
    int sel = L.levels[k].sel;
    if (L.open > k + 1 && L.levels[k + 1].parentPos != sel) CloseFrom(L, k + 1);
    if (sel >= 0) OpenSubmenu(L, k, sel, false);
    return;
  }
}

bool IsPress(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
      return true;
  }
  return false;
}

void MouseMove(Loop& L, const Hit& h) {
  if (h.bar) {
    // With a popup open, the pointer carries it along the bar.
    if (L.open > 0 && h.pos >= 0 && h.pos != L.barSel && !L.bar.items[h.pos].IsSeparator())
      SelectBar(L, h.pos, true, false, true);
    return;
  }
  if (h.level >= 0) {
    RestoreChain(L, h.level);
    Level& lv = L.levels[h.level];
    if (h.pos != lv.sel) {
      Select(L, h.level, h.pos, true);
      // Submenus open, and others close, once the pointer rests.
      SetTimer(lv.wnd, kHoverTimer, kHoverDelay, nullptr);
    }
    return;
  }
  // Outside the menus the deepest level drops a highlight that leads nowhere.
  if (L.open > 0) {
    Level& deepest = L.levels[L.open - 1];
    KillTimer(deepest.wnd, kHoverTimer);
    Select(L, L.open - 1, -1, true);
  }
}

void MousePress(Loop& L, const Hit& h, UINT msg) {
  if (!h.inMenu) {
    // A press outside ends the menu and goes no further, as on Windows.
    L.done = true;
    return;
  }
  if (h.bar) {
    if (h.pos < 0 || L.bar.items[h.pos].IsSeparator()) return;
    if (h.pos == L.barSel && L.open > 0) {
      L.done = true;  // a press on the open item closes the menu
      return;
    }
    SelectBar(L, h.pos, true, false, true);
    L.pressedBarItem = !L.bar.items[h.pos].IsPopup();
    return;
  }
  if (h.pos < 0 || (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK && !(L.flags & TPM_RIGHTBUTTON))) return;
  RestoreChain(L, h.level);
  Select(L, h.level, h.pos, true);
  KillTimer(L.levels[h.level].wnd, kHoverTimer);
  if (L.open > static_cast<size_t>(h.level) + 1 && L.levels[h.level + 1].parentPos != h.pos) CloseFrom(L, h.level + 1);
  OpenSubmenu(L, h.level, h.pos, false);
}

void MouseRelease(Loop& L, const Hit& h, UINT msg, POINT pt) {
  const bool buttonOk = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (L.flags & TPM_RIGHTBUTTON));
  if (h.bar) {
    if (L.pressedBarItem && h.pos == L.barSel && msg == WM_LBUTTONUP && L.bar.items[h.pos].CanChoose())
      Choose(L, L.bar.items[h.pos].id, true, pt);
    L.pressedBarItem = false;
    return;
  }
  L.pressedBarItem = false;
  if (!buttonOk || h.level < 0 || h.pos < 0) return;
  const Item& item = L.levels[h.level].view.items[h.pos];
  if (!item.IsPopup() && item.CanChoose()) Choose(L, item.id, true, pt);
}

void Mouse(Loop& L, const MSG& msg) {
  UINT m = msg.message;
  if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) m += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
  Hit h = HitTest(L, msg.pt);
  if (m == WM_MOUSEMOVE)
    MouseMove(L, h);
  else if (IsPress(m))
    MousePress(L, h, m);
  else if (m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP)
    MouseRelease(L, h, m, msg.pt);
}

// A unique match chooses its item (or opens its submenu), several move the
// highlight among them; without any the owner is asked (WM_MENUCHAR).
void Mnemonic(Loop& L, BYTE ch) {
  if (ch < ' ') return;
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<BYTE>(ch - 'A' + 'a');
  const int active = ActiveLevel(L);
  if (active < 0 && !L.fromBar) return;
  const std::vector<Item>& items = active >= 0 ? L.levels[active].view.items : L.bar.items;
  const HMENU menu = active >= 0 ? L.levels[active].view.handle : L.bar.handle;
  const int sel = active >= 0 ? L.levels[active].sel : L.barSel;
  std::vector<int> matches;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].IsSeparator() && MnemonicOf(items[i].text) == ch) matches.push_back(static_cast<int>(i));

  int pos = -1;
  bool execute = false;
  if (matches.size() == 1) {
    pos = matches[0];
    execute = true;
  } else if (matches.size() > 1) {
    pos = matches[0];
    for (int m : matches)
      if (m > sel) {
        pos = m;
        break;
      }
  } else {
    LRESULT r = SendMessage(L.owner, WM_MENUCHAR, MAKEWPARAM(ch, (active >= 0 ? MF_POPUP : 0) | SystemFlag(L)),
                            reinterpret_cast<LPARAM>(menu));
    switch (HIWORD(r)) {
      case MNC_CLOSE: L.done = true; return;
      case MNC_EXECUTE: execute = true; [[fallthrough]];
      case MNC_SELECT: pos = LOWORD(r); break;
      default: return;
    }
    if (pos >= static_cast<int>(items.size())) return;
  }
  if (L.done) return;
  const Item item = items[pos];
  if (active < 0) {
    SelectBar(L, pos, execute, true, false);
    if (execute && !item.IsPopup() && item.CanChoose()) Choose(L, item.id, false, POINT{});
    return;
  }
  CloseFrom(L, active + 1);
  Select(L, active, pos, false);
  if (!execute) return;
  if (item.IsPopup())
    OpenSubmenu(L, active, pos, true);
  else if (item.CanChoose())
    Choose(L, item.id, false, POINT{});
}

void Key(Loop& L, MSG& msg) {
  const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const int vk = static_cast<int>(msg.wParam);
  if (!down) {
    if (vk == L.armedKey) L.done = true;
    return;
  }
  if (vk == VK_MENU || vk == VK_F10) {
    // Closes on the release, so that the release does not open the bar again.
    if (!(msg.lParam & (1 << 30))) L.armedKey = vk;
    return;
  }
  L.armedKey = 0;
  const int active = ActiveLevel(L);
  Level* lv = active >= 0 ? &L.levels[active] : nullptr;
  switch (vk) {
    case VK_ESCAPE:
      if (active > 0 || (active == 0 && L.fromBar))
        CloseFrom(L, active);
      else
        L.done = true;
      return;
    case VK_UP:
    case VK_DOWN:
      if (!lv) {
        if (L.fromBar) SelectBar(L, L.barSel, true, true, false);
        return;
      }
      CloseFrom(L, active + 1);
      Select(L, active, NextChoosable(lv->view.items, lv->sel < 0 && vk == VK_UP ? 0 : lv->sel, vk == VK_UP ? -1 : 1),
             false);
      return;
    case VK_RIGHT:
      if (lv && lv->sel >= 0 && lv->view.items[lv->sel].IsPopup() && lv->view.items[lv->sel].CanChoose())
        OpenSubmenu(L, active, lv->sel, true);
      else if (L.fromBar)
        MoveBar(L, 1);
      return;
    case VK_LEFT:
      if (active > 0)
        CloseFrom(L, active);
      else if (L.fromBar)
        MoveBar(L, -1);
      return;
    case VK_RETURN: {
      if (!lv) {
        if (!L.fromBar || L.barSel < 0) return;
        const Item& item = L.bar.items[L.barSel];
        if (item.IsPopup())
          SelectBar(L, L.barSel, true, true, false);
        else if (item.CanChoose())
          Choose(L, item.id, false, POINT{});
        return;
      }
      if (lv->sel < 0) return;
      const Item& item = lv->view.items[lv->sel];
      if (item.IsPopup())
        OpenSubmenu(L, active, lv->sel, true);
      else if (item.CanChoose())
        Choose(L, item.id, false, POINT{});
      return;
    }
  }
  // Other keys make the characters that mnemonics are looked up by.
  TranslateMessage(&msg);
}

// ---------------------------------------------------------------------------
// The loop

bool OwnerGone(const Loop& L) { return !IsWindow(L.owner) || !IsWindowEnabled(L.owner); }

bool ShouldEnd(const Loop& L) {
  return L.done || g_menusEnded.load() || OwnerGone(L) || GetCapture() != L.levels[0].wnd;
}

void Run(Loop& L) {
  MSG msg;
  // A message sent to us while waiting (WM_CANCELMODE, EnableWindow from
  // another thread) may end the menu; a quit ends it and goes on to the loop
  // that waits for it.
  while (user::NextLoopMessage(&msg, [&] { return ShouldEnd(L); })) {
    const UINT m = msg.message;
    if (user::IsMouseMessage(m)) {
      Mouse(L, msg);
    } else if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
      Key(L, msg);
    } else if (m == WM_CHAR || m == WM_SYSCHAR) {
      Mnemonic(L, static_cast<BYTE>(msg.wParam));
    } else if (m == WM_DEADCHAR || m == WM_SYSDEADCHAR) {
      // nothing for a menu
    } else if (m == WM_TIMER && msg.wParam == kHoverTimer && LevelOfWindow(msg.hwnd)) {
      HoverTimer(L, msg.hwnd);
    } else {
      DispatchMessage(&msg);
    }
  }
}

// Sets up the loop: the first menu window holds the capture for the whole
// loop (shown when a popup opens in it), and the owner is told.
bool Begin(Loop& L, HMENU initMenu) {
  RegisterMenuClass();
  Level first;
  first.wnd = MakeMenuWindow(L.owner);
  if (!first.wnd) return false;
  L.levels.push_back(first);
  t_loop = &L;
  {
    std::lock_guard<std::mutex> g(LoopsMutex());
    OpenLoops().push_back(first.wnd);
  }
  SetCapture(first.wnd);
  if (Notify(L)) {
    SendMessage(L.owner, WM_ENTERMENULOOP, L.popupCall ? TRUE : FALSE, 0);
    SendMessage(L.owner, WM_INITMENU, reinterpret_cast<WPARAM>(initMenu), 0);
  }
  return true;
}

void Finish(Loop& L) {
  L.ending = true;
  CloseFrom(L, 0);
  if (L.fromBar) SetBarHighlight(L.owner, -1, BarLook::Plain);
  if (!L.levels.empty() && GetCapture() == L.levels[0].wnd) ReleaseCapture();
  t_loop = nullptr;
  {
    std::lock_guard<std::mutex> g(LoopsMutex());
    auto& open = OpenLoops();
    open.erase(std::remove(open.begin(), open.end(), L.levels[0].wnd), open.end());
  }
  if (Notify(L)) {
    SendMessage(L.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(L.owner, WM_EXITMENULOOP, L.popupCall ? TRUE : FALSE, 0);
  }
  for (Level& lv : L.levels) DestroyWindow(lv.wnd);
  if (!L.chosen || (L.flags & (TPM_RETURNCMD | TPM_NONOTIFY)) || !IsWindow(L.owner)) return;
  if (L.system) {
    LPARAM where = L.byMouse ? MAKELPARAM(L.choicePoint.x, L.choicePoint.y) : 0;
    PostMessage(L.owner, WM_SYSCOMMAND, L.command, where);
  } else {
    PostMessage(L.owner, WM_COMMAND, MAKEWPARAM(L.command, 0), 0);
  }
}

POINT PlaceTracked(SIZE size, int x, int y, UINT flags, const RECT* exclude) {
  POINT at{x, y};
  if (flags & TPM_RIGHTALIGN)
    at.x -= size.cx;
  else if (flags & TPM_CENTERALIGN)
    at.x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    at.y -= size.cy;
  else if (flags & TPM_VCENTERALIGN)
    at.y -= size.cy / 2;
  at = KeepOnScreen(at, size, x, y);
  if (exclude) {
    RECT menu{at.x, at.y, at.x + size.cx, at.y + size.cy}, overlap;
    if (IntersectRect(&overlap, &menu, exclude)) {
      // Below the excluded rectangle, or above it when there is no room.
      at.y = exclude->bottom;
      if (at.y + size.cy > GetSystemMetrics(SM_CYSCREEN)) at.y = exclude->top - size.cy;
    }
  }
  return at;
}

void TrackSystemMenu(HWND hwnd) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  Loop L;
  L.owner = hwnd;
  L.system = true;
  if (!Begin(L, menu)) return;
  // Under the caption's left end, where the window menu's icon is on Windows.
  POINT corner{wr.left + GetSystemMetrics(SM_CXFRAME), wr.top + GetSystemMetrics(SM_CXFRAME) +
                                                           GetSystemMetrics(SM_CYCAPTION)};
  if (OpenLevel(L, 0, menu, 0, [&](SIZE size) { return KeepOnScreen(corner, size, corner.x, corner.y); }, true))
    Run(L);
  Finish(L);
}

// The bar item whose mnemonic is ch (the first of several), else what
// WM_MENUCHAR says; -1 for none.
int BarItemForChar(Loop& L, BYTE ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<BYTE>(ch - 'A' + 'a');
  for (size_t i = 0; i < L.bar.items.size(); ++i)
    if (!L.bar.items[i].IsSeparator() && MnemonicOf(L.bar.items[i].text) == ch) return static_cast<int>(i);
  LRESULT r = SendMessage(L.owner, WM_MENUCHAR, MAKEWPARAM(ch, 0), reinterpret_cast<LPARAM>(L.bar.handle));
  if ((HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) && LOWORD(r) < L.bar.items.size()) return LOWORD(r);
  return -1;
}

}  // namespace

void TrackBar(HWND hwnd, WPARAM command, LPARAM lParam) {
  if (t_loop) return;
  const UINT cmd = static_cast<UINT>(command) & 0xFFF0;
  if (cmd == SC_KEYMENU && lParam == ' ') {
    if (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) TrackSystemMenu(hwnd);
    return;
  }
  Loop L;
  L.owner = hwnd;
  L.fromBar = true;
  if (!BarOnScreen(hwnd, &L.bar, &L.barRect, &L.barLayout) || L.bar.items.empty()) return;
  if (!Begin(L, L.bar.handle)) return;
  // The owner may have changed the bar when told (WM_INITMENU).
  BarOnScreen(hwnd, &L.bar, &L.barRect, &L.barLayout);
  int pos = -1;
  bool open = true, selectFirst = false;
  if (cmd == SC_MOUSEMENU) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    pos = ItemAt(L.barLayout.rects, POINT{pt.x - L.barRect.left, pt.y - L.barRect.top});
    L.pressedBarItem = pos >= 0 && !L.bar.items[pos].IsPopup();
  } else if (lParam) {
    pos = BarItemForChar(L, static_cast<BYTE>(lParam));
    selectFirst = true;
  } else {
    // Alt or F10 alone: the first item is highlighted, nothing opens yet.
    pos = NextChoosable(L.bar.items, -1, 1);
    open = false;
  }
  if (pos >= 0 && pos < static_cast<int>(L.bar.items.size())) {
    SelectBar(L, pos, open, selectFirst, cmd == SC_MOUSEMENU);
    Run(L);
  }
  Finish(L);
}

bool EndMenuOwnedBy(HWND owner) {
  if (!t_loop || t_loop->owner != owner) return false;
  t_loop->done = true;
  return true;
}

void EndOpenMenus() {
  g_menusEnded.store(true);
  // Each loop sees the flag once its thread wakes.
  std::lock_guard<std::mutex> g(LoopsMutex());
  for (HWND first : OpenLoops()) PostMessage(first, WM_NULL, 0, 0);
}

void AllowMenusAgain() { g_menusEnded.store(false); }

bool OpenPopupItemRect(HMENU menu, UINT pos, RECT* out) {
  std::lock_guard<std::mutex> g(ShownMutex());
  auto it = ShownPopups().find(menu);
  if (it == ShownPopups().end() || pos >= it->second.rects.size()) return false;
  *out = it->second.rects[pos];
  OffsetRect(out, it->second.screen.left, it->second.screen.top);
  return true;
}

}  // namespace bfwin::menu

using namespace bfwin::menu;

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t_loop) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  Loop L;
  L.owner = hwnd;
  L.flags = uFlags;
  L.popupCall = true;
  if (!Begin(L, hMenu)) return FALSE;
  const RECT* exclude = lptpm && lptpm->cbSize >= sizeof(TPMPARAMS) ? &lptpm->rcExclude : nullptr;
  bool shown = OpenLevel(
      L, 0, hMenu, 0, [&](SIZE size) { return PlaceTracked(size, x, y, uFlags, exclude); }, false);
  if (shown) Run(L);
  Finish(L);
  if (uFlags & TPM_RETURNCMD) return L.chosen ? static_cast<BOOL>(L.command) : 0;
  return shown ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL EndMenu() {
  if (!t_loop) return FALSE;
  t_loop->done = true;
  return TRUE;
}
