// The "SysTabControl32" control in the classic look: tabs with cut corners
// on one row over a raised panel, the chosen tab drawn larger and joined to
// the panel. The parent owns the pages; the control only keeps the tabs,
// the chosen one and the keyboard focus among them.

#include <algorithm>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_tab.h"

using namespace bfwin::ctl;

namespace {

// Only text affects layout and drawing. The image, lParam and state are stored and returned
// through TCM_GETITEM.
struct TabItem {
  std::string text;
  int image = -1;
  LPARAM lParam = 0;
  DWORD state = 0;
};

// sel and focus are item indexes or -1. Insert, delete and delete-all move both the same way, so
// they stay on the same tabs.
struct TabState : GuardedState {
  std::vector<TabItem> items;
  int sel = -1;
  int focus = -1;
  HFONT font = nullptr;
};

// Room around a label, as on Windows.
const int kPadX = 6;
// Room above and below the label; it sets the row's height together with the font.
const int kPadY = 3;
// The chosen tab stands this much higher and wider than the others.
const int kRaise = 2;
// The panel's raised edge and the margin inside it.
const int kFrame = 2;
// Space between the panel's edge and the display area that TCM_ADJUSTRECT reports.
const int kMargin = 2;

int Tab_Count(const TabState* st) { return static_cast<int>(st->items.size()); }
bool Tab_Valid(const TabState* st, int i) { return i >= 0 && i < Tab_Count(st); }

// Unchosen tabs' rectangles, left to right from the left edge, and the
// bottom of the row (where the panel begins).
struct TabLayout {
  std::vector<RECT> tabs;
  int rowBottom = 0;
};

// Recomputed on every call from the current font and texts. Tabs sit on one row with no wrapping
// or scrolling, however many there are. Example: tmHeight 13 gives rowBottom 2 + 13 + 6 + 1 = 22.
// A 40-pixel label gives a tab 52 wide, spanning 2..54, and the next tab starts at 54.
TabLayout Tab_Layout(const TabState* st) {
  TabLayout L;
  HDC hdc = GetDC(st->hwnd);
  HGDIOBJ old = SelectControlFont(hdc, st->font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  L.rowBottom = kRaise + tm.tmHeight + 2 * kPadY + 1;
  // The row starts kRaise in from the left and top, leaving room for the chosen tab to grow.
  int x = kRaise;
  for (const TabItem& item : st->items) {
    RECT text{0, 0, 0, 0};
    // DT_CALCRECT with an empty rectangle only measures the single-line text; nothing is drawn.
    DrawText(hdc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
    int width = text.right - text.left + 2 * kPadX;
    L.tabs.push_back(RECT{x, kRaise, x + width, L.rowBottom});
    x += width;
  }
  RestoreFont(hdc, old);
  ReleaseDC(st->hwnd, hdc);
  return L;
}

int Tab_HitTest(const TabState* st, POINT pt) {
  TabLayout L = Tab_Layout(st);
  // The chosen tab first: it stands over its neighbours' edges.
  if (Tab_Valid(st, st->sel)) {
    RECT r = L.tabs[static_cast<size_t>(st->sel)];
    // The same grown rectangle that Tab_Paint draws for the chosen tab.
    InflateRect(&r, kRaise, 0);
    r.top -= kRaise;
    if (PtInRect(&r, pt)) return st->sel;
  }
  // Unchosen tabs sit edge to edge. For a point on a shared edge, the left-hand tab matches first.
  for (int i = 0; i < Tab_Count(st); ++i)
    if (PtInRect(&L.tabs[static_cast<size_t>(i)], pt)) return i;
  // Points on the panel or past the last tab hit nothing.
  return -1;
}

LRESULT Tab_Notify(TabState* st, UINT code) {
  NMHDR hdr{};
  // Returns the result of SendNotify unchanged; Tab_Choose treats a non-zero value as a refusal.
  return SendNotify(st->hwnd, code, &hdr);
}

// The user's choice of tab i: asked first, refused by a non-zero answer,
// then made and told. False when the control went away meanwhile.
bool Tab_Choose(TabState* st, int i) {
  // No change is needed, and the control is still alive, so the result is true.
  if (!Tab_Valid(st, i) || i == st->sel) return true;
  LRESULT refused = Tab_Notify(st, TCN_SELCHANGING);
  // The parent's handler may destroy the control, so st must not be used once dead is set.
  if (st->dead) return false;
  // The handler may also have deleted tabs, so i is checked again.
  if (refused || !Tab_Valid(st, i)) return true;
  // Keyboard focus follows the choice, and the state is updated before TCN_SELCHANGE so the parent
  // reads the new index.
  st->sel = st->focus = i;
  InvalidateRect(st->hwnd, nullptr, TRUE);
  Tab_Notify(st, TCN_SELCHANGE);
  return !st->dead;
}

// With larger FALSE, turns a window rectangle into the page area; with TRUE, does the reverse.
// Example: with rowBottom 22, {0,0,200,100} becomes {4,26,196,96}.
void Tab_AdjustRect(const TabState* st, BOOL larger, RECT* rc) {
  if (!rc) return;
  int top = Tab_Layout(st).rowBottom + kFrame + kMargin, side = kFrame + kMargin;
  int sign = larger ? -1 : 1;
  rc->left += sign * side;
  rc->top += sign * top;
  rc->right -= sign * side;
  rc->bottom -= sign * side;
}

void Tab_Line(HDC hdc, int colour, int x0, int y0, int x1, int y1) {
  // Creates a pen for each line and deletes it, so no GDI object outlives the call.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x0, y0, nullptr);
  LineTo(hdc, x1, y1);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

// A tab's outline: light on the left and top, the corners cut, dark on the
// right; open at the bottom.
void Tab_DrawTab(HDC hdc, RECT r) {
  // LineTo stops before its end point, so the segments meet at the corners without drawing a pixel
  // twice.
  Tab_Line(hdc, COLOR_3DHILIGHT, r.left, r.bottom, r.left, r.top + 2);
  Tab_Line(hdc, COLOR_3DHILIGHT, r.left + 1, r.top + 1, r.left + 2, r.top);
  Tab_Line(hdc, COLOR_3DHILIGHT, r.left + 2, r.top, r.right - 2, r.top);
  Tab_Line(hdc, COLOR_3DDKSHADOW, r.right - 2, r.top + 1, r.right - 1, r.top + 2);
  Tab_Line(hdc, COLOR_3DDKSHADOW, r.right - 1, r.top + 2, r.right - 1, r.bottom);
  Tab_Line(hdc, COLOR_3DSHADOW, r.right - 2, r.top + 2, r.right - 2, r.bottom);
}

// Drawing order: background, panel, unchosen tabs, then the chosen tab, which covers its
// neighbours' edges and the panel's top edge, then the focus rectangle.
void Tab_Paint(TabState* st, HDC hdc) {
  RECT client;
  GetClientRect(st->hwnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_3DFACE));
  TabLayout L = Tab_Layout(st);
  RECT panel{client.left, L.rowBottom, client.right, client.bottom};
  // The panel's top edge is the row's bottom, so the unchosen tabs appear to stand on it.
  DrawEdge(hdc, &panel, EDGE_RAISED, BF_RECT);

  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  // Disabled controls draw their labels embossed; WM_ENABLE repaints to switch between the two.
  bool enabled = IsWindowEnabled(st->hwnd) != FALSE;
  auto label = [&](const TabItem& item, RECT r) {
    if (enabled) DrawText(hdc, item.text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    else DrawEmbossedText(hdc, item.text.c_str(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  };
  for (int i = 0; i < Tab_Count(st); ++i) {
    if (i == st->sel) continue;
    RECT r = L.tabs[static_cast<size_t>(i)];
    Tab_DrawTab(hdc, r);
    label(st->items[static_cast<size_t>(i)], r);
  }
  if (Tab_Valid(st, st->sel)) {
    RECT r = L.tabs[static_cast<size_t>(st->sel)];
    InflateRect(&r, kRaise, 0);
    r.top -= kRaise;
    // Joined to the panel: its top edge is gone under the tab.
    RECT join{r.left + 1, L.rowBottom, r.right - 2, L.rowBottom + kFrame};
    FillRect(hdc, &join, GetSysColorBrush(COLOR_3DFACE));
    // Erases the neighbours' outlines that fall under the widened chosen tab before its own
    // outline is drawn.
    RECT face{r.left + 1, r.top + 1, r.right - 2, L.rowBottom};
    FillRect(hdc, &face, GetSysColorBrush(COLOR_3DFACE));
    Tab_DrawTab(hdc, r);
    RECT text = r;
    text.bottom -= 1;
    label(st->items[static_cast<size_t>(st->sel)], text);
  }
  RestoreFont(hdc, oldFont);
  // Drawn only while the control has the keyboard focus. WM_SETFOCUS and WM_KILLFOCUS repaint to
  // show or remove it.
  if (GetFocus() == st->hwnd && Tab_Valid(st, st->focus)) {
    RECT f = L.tabs[static_cast<size_t>(st->focus)];
    // On the chosen tab the rectangle moves up to follow the tab's raised top, but it is not
    // widened.
    if (st->focus == st->sel) f.top -= kRaise;
    InflateRect(&f, -3, -3);
    DrawFocusRect(hdc, &f);
  }
}

// Fills only the fields named in mask. The text is cut to cchTextMax - 1 characters and always
// ends with a terminator.
bool Tab_Read(const TabState* st, int i, TCITEMA* item) {
  if (!item || !Tab_Valid(st, i)) return false;
  const TabItem& t = st->items[static_cast<size_t>(i)];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    t.text.copy(item->pszText, n);
    item->pszText[n] = '\0';
  }
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  if (item->mask & TCIF_PARAM) item->lParam = t.lParam;
  // Only the state bits the caller asks for in dwStateMask are reported.
  if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
  return true;
}

void Tab_Apply(TabItem* t, const TCITEMA& item) {
  // LPSTR_TEXTCALLBACK leaves the stored text as it was; a null text clears it.
  if ((item.mask & TCIF_TEXT) && item.pszText != LPSTR_TEXTCALLBACK) t->text = item.pszText ? item.pszText : "";
  if (item.mask & TCIF_IMAGE) t->image = item.iImage;
  if (item.mask & TCIF_PARAM) t->lParam = item.lParam;
  // State bits outside dwStateMask keep their old values.
  if (item.mask & TCIF_STATE) t->state = (t->state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

// A negative index fails. An index past the end appends the tab. Returns the index actually used.
int Tab_Insert(TabState* st, int i, const TCITEMA* item) {
  if (!item || i < 0) return -1;
  i = std::min(i, Tab_Count(st));
  TabItem t;
  Tab_Apply(&t, *item);
  st->items.insert(st->items.begin() + i, std::move(t));
  // The first tab is chosen by itself; later ones keep the choice on its tab.
  if (st->sel < 0 && Tab_Count(st) == 1) st->sel = st->focus = 0;
  else {
    // Keeps the same tab chosen. Example: with sel 2, inserting at 1 moves sel to 3; inserting at
    // 3 leaves it at 2.
    if (st->sel >= i) ++st->sel;
    if (st->focus >= i) ++st->focus;
  }
  InvalidateRect(st->hwnd, nullptr, TRUE);
  return i;
}

// Deleting the chosen tab leaves no tab chosen, and no notification is sent. Example: with sel 3,
// deleting tab 1 moves sel to 2.
bool Tab_Delete(TabState* st, int i) {
  if (!Tab_Valid(st, i)) return false;
  st->items.erase(st->items.begin() + i);
  auto follow = [i](int& index) {
    if (index == i) index = -1;
    else if (index > i) --index;
  };
  follow(st->sel);
  follow(st->focus);
  InvalidateRect(st->hwnd, nullptr, TRUE);
  return true;
}

// Only the left and right arrows move the choice.
int Tab_KeyStep(WPARAM vk) { return vk == VK_LEFT ? -1 : vk == VK_RIGHT ? 1 : 0; }

LRESULT Tab_Handle(TabState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks a dialog to pass arrow keys to the control instead of using them to move between
      // controls.
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      Tab_Paint(st, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int i = Tab_HitTest(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Focus is taken before the choice is made unless TCS_FOCUSNEVER is set. SetFocus can run
      // other windows' code, so dead is checked afterwards.
      if (!(StyleOf(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
      if (!st->dead && i >= 0) Tab_Choose(st, i);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm{};
      nm.wVKey = static_cast<WORD>(wParam);
      nm.flags = static_cast<UINT>(lParam);
      // The parent hears about every key, including keys that do not move the choice.
      SendNotify(hwnd, TCN_KEYDOWN, &nm.hdr);
      int step = Tab_KeyStep(wParam);
      // Steps from the focused tab, or from the chosen tab when no tab has focus. There is no
      // wrapping: stepping left from tab 0 gives -1, which Tab_Choose ignores.
      if (!st->dead && step) Tab_Choose(st, (Tab_Valid(st, st->focus) ? st->focus : st->sel) + step);
      return 0;
    }

    case TCM_GETITEMCOUNT:
      return Tab_Count(st);
    case TCM_GETITEMA:
      return Tab_Read(st, static_cast<int>(wParam), reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      int i = static_cast<int>(wParam);
      if (!item || !Tab_Valid(st, i)) return FALSE;
      // No notifications are sent. The whole control is repainted because a new text can change
      // every later tab's place.
      Tab_Apply(&st->items[static_cast<size_t>(i)], *item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_INSERTITEMA:
      return Tab_Insert(st, static_cast<int>(wParam), reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_DELETEITEM:
      return Tab_Delete(st, static_cast<int>(wParam));
    case TCM_DELETEALLITEMS:
      // Clears everything without notifying the parent.
      st->items.clear();
      st->sel = st->focus = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Tab_Valid(st, i)) return FALSE;
      *r = Tab_Layout(st).tabs[static_cast<size_t>(i)];
      return TRUE;
    }
    case TCM_GETCURSEL:
      return st->sel;
    case TCM_SETCURSEL: {
      int i = static_cast<int>(wParam);
      if (!Tab_Valid(st, i)) return -1;
      int old = st->sel;
      // Unlike a click, this sends no notifications and the parent cannot refuse. Returns the
      // previous choice, or -1 with no change for an invalid index.
      st->sel = st->focus = i;
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return st->focus;
    case TCM_SETCURFOCUS:
      // Goes through Tab_Choose, so the parent is notified and can refuse. The result is 0 either
      // way.
      Tab_Choose(st, static_cast<int>(wParam));
      return 0;
    case TCM_HITTEST: {
      auto* ht = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!ht) return -1;
      int i = Tab_HitTest(st, ht->pt);
      // Only two outcomes are reported: on a label or nowhere.
      ht->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
      return i;
    }
    case TCM_ADJUSTRECT:
      Tab_AdjustRect(st, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_GETROWCOUNT:
      // Always 1, since Tab_Layout places every tab on one row.
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK TabWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Passes each message to Tab_Handle with this window's TabState.
  return DispatchGuarded<TabState>(hwnd, msg, wParam, lParam, Tab_Handle);
}

}  // namespace

namespace bfwin {

// CS_DBLCLKS delivers WM_LBUTTONDBLCLK, which chooses a tab the same way a single click does.
void RegisterTabClass() { RegisterControlClass(WC_TABCONTROL, TabWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
