// The "ListBox" control and "ComboLBox", the list of a combo box
// (combolist.h): single, multiple and extended selection, sorted and
// owner-drawn lists, keyboard and mouse selection, frame scroll bars.
//
// Items live in one vector: adding at the end costs nothing more as the
// list grows, and painting, hit testing and scrolling only look at the rows
// in view, so lists of a hundred thousand names stay quick.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "combolist.h"
#include "ctlguard.h"
#include "win/ctl_scrollbar.h"
#include "win/text.h"

using namespace bfwin::ctl;

namespace {

// One row of the list. Lists with strings keep the text and may also carry data set by
// LB_SETITEMDATA; lists without strings keep the caller's lParam as data and leave the text empty.
// The height is only filled in for variable owner-drawn lists, and the selected flag is only read
// under the multiple or extended styles.
struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  int height = 0;         // LBS_OWNERDRAWVARIABLE
  bool selected = false;  // multiple and extended selection
};

// Per-window state, reached through StateOf and DispatchGuarded. Indexes are item indexes: top is
// the first row in view and selCount must always equal the number of items whose selected flag is
// set. itemHeight and hExtent are in pixels, and so is hPos, the horizontal scroll offset.
// inLayout stops resizing and scroll bar updates from running again inside themselves.
struct ListBoxState : GuardedState {
  HWND combo = nullptr;  // a ComboLBox's combo box
  std::vector<ListItem> items;
  int top = 0;
  int caret = 0;      // the item with the focus rectangle
  int anchor = 0;     // where extended selections start
  int selected = -1;  // single selection
  int selCount = 0;   // multiple and extended selection
  int itemHeight = 16;
  int hExtent = 0;
  int hPos = 0;
  HFONT font = nullptr;
  bool focused = false;
  bool redraw = true;
  bool wantVScroll = false;
  bool wantHScroll = false;
  bool inLayout = false;
  // Mouse selection: the button is down on the list.
  bool captured = false;
  bool dragCtrl = false;     // extended: Ctrl held at the press
  bool anchorState = true;   // ... and the state the press gave the anchor
  // Drop-down tracking for a combo box.
  bool tracking = false;
  // Type-ahead.
  std::string typed;
  LONG typedTime = 0;
};

// Id of the timer that scrolls the list while a drag holds the pointer above or below it.
const UINT_PTR kAutoScrollTimer = 0xB5C2;
// Milliseconds between auto-scroll ticks, so one row per tick is about twenty rows a second.
const UINT kAutoScrollDelay = 50;
// Characters typed within this time extend the search, as on Windows.
const LONG kTypeAheadTime = 1000;
// Pixels between a row's left edge and its text.
const int kTextIndent = 2;

// A combo list always counts as LBS_COMBOBOX and LBS_NOTIFY, whatever its window style, so the
// combo box always hears of selection changes.
DWORD ListBox_Style(const ListBoxState* st) {
  DWORD style = StyleOf(st->hwnd);
  return st->combo ? (style | LBS_COMBOBOX | LBS_NOTIFY) : style;
}
bool ListBox_IsOwnerDraw(DWORD style) { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
bool ListBox_IsVariable(DWORD style) { return style & LBS_OWNERDRAWVARIABLE; }
// Plain lists always keep strings; owner-drawn ones only with LBS_HASSTRINGS. This choice decides
// whether Insert, Find, GetText and sorting use the text or the item data.
bool ListBox_HasStrings(DWORD style) { return !ListBox_IsOwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool ListBox_IsMulti(DWORD style) { return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
int ListBox_Count(const ListBoxState* st) { return static_cast<int>(st->items.size()); }

int ListBox_ClientHeight(const ListBoxState* st) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  return rc.bottom - rc.top;
}
int ListBox_ClientWidth(const ListBoxState* st) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  return rc.right - rc.left;
}

// ---------------------------------------------------------------------------
// Owner and notifications

// Owner-drawn messages go to the owner: the combo box's parent for a combo
// list, which then speaks as the combo box.
HWND ListBox_Owner(const ListBoxState* st) { return GetParent(st->combo ? st->combo : st->hwnd); }
// For a combo list the owner-draw structures name the combo box, not the list window, so the owner
// sees one control.
UINT ListBox_CtlType(const ListBoxState* st) { return st->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT ListBox_CtlId(const ListBoxState* st) { return ControlId(st->combo ? st->combo : st->hwnd); }
HWND ListBox_ItemWindow(const ListBoxState* st) { return st->combo ? st->combo : st->hwnd; }

// Focus notifications come always; the others with LBS_NOTIFY.
void ListBox_Notify(const ListBoxState* st, int code) {
  if (code != LBN_SETFOCUS && code != LBN_KILLFOCUS && !(ListBox_Style(st) & LBS_NOTIFY)) return;
  NotifyParent(st->hwnd, code, st->combo);
}

// Indexes out of range, including -1, read as not selected, so callers may pass an empty
// selection.
bool ListBox_IsSelected(const ListBoxState* st, int i) {
  if (i < 0 || i >= ListBox_Count(st)) return false;
  return ListBox_IsMulti(ListBox_Style(st)) ? st->items[i].selected : i == st->selected;
}

// ---------------------------------------------------------------------------
// Geometry: rows from the top item down, in client coordinates.

int ListBox_RowHeight(const ListBoxState* st, int i) {
  // An index outside the list falls back to the fixed height, even in a variable list.
  if (ListBox_IsVariable(ListBox_Style(st)) && i >= 0 && i < ListBox_Count(st)) return st->items[i].height;
  return st->itemHeight;
}

// Rows that fit whole from `from` down (at least one).
int ListBox_RowsFrom(const ListBoxState* st, int from) {
  // Fixed rows: client height over row height, e.g. 100 / 16 = 6, and the part row at the bottom
  // is not counted. Variable rows: heights are added from `from` until the next one would pass the
  // bottom.
  int h = ListBox_ClientHeight(st);
  if (!ListBox_IsVariable(ListBox_Style(st))) return std::max(1, h / std::max(1, st->itemHeight));
  int rows = 0, y = 0;
  for (int i = from; i < ListBox_Count(st); ++i) {
    y += st->items[i].height;
    if (y > h) break;
    ++rows;
  }
  return std::max(1, rows);
}

// The highest top item: the one that shows the last item at the bottom.
int ListBox_MaxTop(const ListBoxState* st) {
  int count = ListBox_Count(st);
  if (count == 0) return 0;
  // Fixed rows: e.g. 20 items with 6 rows in view give a highest top of 14.
  if (!ListBox_IsVariable(ListBox_Style(st))) return std::max(0, count - ListBox_RowsFrom(st, 0));
  // Variable rows: heights are summed from the last item upwards until they overflow. The item
  // after the one that overflowed is the top, or 0 if everything fits. If the last item alone is
  // taller than the view, the top is the last item.
  int h = ListBox_ClientHeight(st), y = 0, i = count - 1;
  for (; i >= 0; --i) {
    y += st->items[i].height;
    if (y > h) break;
  }
  return std::min(count - 1, i + 1);
}

// The y offset is measured from the top row, so rows above it get a negative y. In a variable list
// that costs one step per row between i and the top. Each row is as wide as the client or the
// horizontal extent, whichever is larger, and is shifted left by hPos.
RECT ListBox_ItemRect(const ListBoxState* st, int i) {
  int y = 0;
  if (!ListBox_IsVariable(ListBox_Style(st))) {
    y = (i - st->top) * st->itemHeight;
  } else if (i >= st->top) {
    for (int k = st->top; k < i; ++k) y += st->items[k].height;
  } else {
    for (int k = i; k < st->top; ++k) y -= st->items[k].height;
  }
  int width = std::max(ListBox_ClientWidth(st), st->hExtent);
  return RECT{-st->hPos, y, width - st->hPos, y + ListBox_RowHeight(st, i)};
}

// The row at a client y (may be out of the list's range either way).
int ListBox_ItemAt(const ListBoxState* st, int y) {
  if (!ListBox_IsVariable(ListBox_Style(st))) {
    int h = std::max(1, st->itemHeight);
    // Floor division, so pixels above the view map to rows above top: with 16-pixel rows, y = -1
    // gives top - 1 and y = 40 gives top + 2.
    return st->top + (y >= 0 ? y / h : -((-y + h - 1) / h));
  }
  // Variable rows are walked up or down from the top row. The result can be -1 or past the last
  // item when y is beyond the list.
  int i = st->top, top = 0;
  if (y < 0) {
    while (i > 0 && top > y) top -= st->items[--i].height;
    return top > y ? i - 1 : i;
  }
  while (i < ListBox_Count(st) && top + st->items[i].height <= y) top += st->items[i++].height;
  return i;
}

// The row under the bottom pixel line, which may be only partly in view. It is held to the last
// item, so it is -1 for an empty list.
int ListBox_LastVisible(const ListBoxState* st) {
  return std::min(ListBox_Count(st) - 1, ListBox_ItemAt(st, ListBox_ClientHeight(st) - 1));
}

// ---------------------------------------------------------------------------
// Drawing

void ListBox_InvalidateItem(const ListBoxState* st, int i) {
  // An index of -1 is caught by the i < top test, because top is never negative.
  if (!st->redraw || i < st->top || i > ListBox_LastVisible(st)) return;
  RECT rc = ListBox_ItemRect(st, i);
  InvalidateRect(st->hwnd, &rc, FALSE);
}

// Every row from item i down (items moved after an insertion or deletion).
void ListBox_InvalidateFrom(const ListBoxState* st, int i) {
  // Repaints from the row's top edge to the client bottom. For an index at or above the top, the
  // whole client area is repainted.
  if (!st->redraw) return;
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  if (i > st->top) rc.top = std::max(rc.top, ListBox_ItemRect(st, i).top);
  if (rc.top < rc.bottom) InvalidateRect(st->hwnd, &rc, FALSE);
}

void ListBox_InvalidateAll(const ListBoxState* st) {
  if (st->redraw) InvalidateRect(st->hwnd, nullptr, FALSE);
}

// A plain list asks its parent for the background brush. A combo list sends the request to its
// combo box, with the list as lParam, and falls back to the default brush when the answer is zero.
HBRUSH ListBox_Brush(const ListBoxState* st, HDC hdc) {
  if (!st->combo) return ParentBrush(st->hwnd, WM_CTLCOLORLISTBOX, hdc);
  // A combo box hands its list's colours on to its own parent.
  LRESULT r = SendMessage(st->combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc),
                          reinterpret_cast<LPARAM>(st->hwnd));
  if (!r) r = DefWindowProc(st->hwnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc),
                            reinterpret_cast<LPARAM>(st->hwnd));
  return reinterpret_cast<HBRUSH>(r);
}

// Owner-drawn rows are only described to the owner, always as ODA_DRAWENTIRE, and the function
// returns at once. Other rows are filled with the highlight or background colour, get their text
// and then the focus rectangle. The text colour is changed and put back only for selected or
// disabled rows.
void ListBox_DrawItem(const ListBoxState* st, HDC hdc, int i, const RECT& rc, HBRUSH brush, DWORD style) {
  bool sel = ListBox_IsSelected(st, i);
  bool focus = st->focused && i == st->caret;
  bool disabled = !IsWindowEnabled(st->hwnd);
  if (ListBox_IsOwnerDraw(style)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ListBox_CtlType(st);
    dis.CtlID = ListBox_CtlId(st);
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
    dis.hwndItem = ListBox_ItemWindow(st);
    dis.hDC = hdc;
    dis.rcItem = rc;
    dis.itemData = st->items[i].data;
    if (HWND owner = ListBox_Owner(st)) SendMessage(owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  COLORREF oldText = 0;
  if (sel) {
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    oldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(hdc, &rc, brush);
    if (disabled) oldText = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT tr = rc;
  tr.left += kTextIndent;
  UINT dt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
  if (style & LBS_USETABSTOPS) dt |= DT_EXPANDTABS;
  DrawText(hdc, st->items[i].text.c_str(), static_cast<int>(st->items[i].text.size()), &tr, dt);
  if (sel || disabled) SetTextColor(hdc, oldText);
  if (focus) DrawFocusRect(hdc, &rc);
}

// Rows are laid out by adding up their bottoms from y = 0, so each row starts where the last one
// ended. Only rows that meet the update rectangle are drawn. The loop stops at the client bottom,
// and whatever is left below the last row is filled with the background brush.
void ListBox_Paint(ListBoxState* st, HDC hdc, const RECT& update) {
  DWORD style = ListBox_Style(st);
  RECT client;
  GetClientRect(st->hwnd, &client);
  HBRUSH brush = ListBox_Brush(st, hdc);
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  int y = 0;
  for (int i = st->top; i < ListBox_Count(st) && y < client.bottom; ++i) {
    RECT rc = ListBox_ItemRect(st, i);
    OffsetRect(&rc, 0, y - rc.top);
    RECT meet;
    if (IntersectRect(&meet, &rc, &update)) ListBox_DrawItem(st, hdc, i, rc, brush, style);
    y = rc.bottom;
  }
  RECT rest{client.left, y, client.right, client.bottom};
  if (rest.top < rest.bottom) FillRect(hdc, &rest, brush);
  // An empty list with the focus still shows where the first row would be.
  if (ListBox_Count(st) == 0 && st->focused && !ListBox_IsOwnerDraw(style)) {
    // The focus rectangle in an empty list uses the fixed row height.
    RECT first{client.left, client.top, client.right, client.top + st->itemHeight};
    DrawFocusRect(hdc, &first);
  }
  SetBkMode(hdc, oldMode);
  RestoreFont(hdc, oldFont);
}

// ---------------------------------------------------------------------------
// Scrolling

void ListBox_UpdateScrollBars(ListBoxState* st) {
  // Skipped while redraw is off, since WM_SETREDRAW brings the bars up to date when redraw comes
  // back on, and skipped inside a layout pass.
  if (!st->redraw || st->inLayout) return;
  st->inLayout = true;
  DWORD style = ListBox_Style(st);
  UINT disable = (style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
  if (st->wantVScroll) {
    // The vertical bar counts items: e.g. 20 items and 6 rows in view give a range of 0 to 19 and
    // a page of 6, so its highest position, 14, matches ListBox_MaxTop for fixed rows.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, std::max(0, ListBox_Count(st) - 1),
                  static_cast<UINT>(ListBox_RowsFrom(st, st->top)), st->top, 0};
    SetScrollInfo(st->hwnd, SB_VERT, &si, TRUE);
  }
  if (st->wantHScroll) {
    int width = ListBox_ClientWidth(st);
    // The horizontal bar counts pixels: its range runs to the extent and its page is the client
    // width.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, std::max(0, st->hExtent - 1),
                  static_cast<UINT>(std::max(0, width)), st->hPos, 0};
    SetScrollInfo(st->hwnd, SB_HORZ, &si, TRUE);
  }
  st->inLayout = false;
}

// Every change of top goes through this clamp. Asking for the same top again repaints nothing.
void ListBox_SetTop(ListBoxState* st, int top) {
  top = std::clamp(top, 0, ListBox_MaxTop(st));
  if (top == st->top) return;
  st->top = top;
  ListBox_InvalidateAll(st);
  ListBox_UpdateScrollBars(st);
}

void ListBox_SetHPos(ListBoxState* st, int pos) {
  // The highest offset is the extent minus the client width, and 0 when the extent fits.
  pos = std::clamp(pos, 0, std::max(0, st->hExtent - ListBox_ClientWidth(st)));
  if (pos == st->hPos) return;
  st->hPos = pos;
  ListBox_InvalidateAll(st);
  ListBox_UpdateScrollBars(st);
}

// Scrolls so that item i shows whole (or at least in part with `partial`).
void ListBox_EnsureVisible(ListBoxState* st, int i, bool partial = false) {
  // An item above the view becomes the top row.
  if (i < 0 || i >= ListBox_Count(st)) return;
  if (i < st->top) {
    ListBox_SetTop(st, i);
    return;
  }
  int h = ListBox_ClientHeight(st);
  RECT rc = ListBox_ItemRect(st, i);
  if (rc.bottom <= h || (partial && rc.top < h)) return;
  if (!ListBox_IsVariable(ListBox_Style(st))) {
    // A fixed-row item below the view becomes the bottom row: item 30 with 6 rows in view gives a
    // top of 25.
    ListBox_SetTop(st, i - ListBox_RowsFrom(st, 0) + 1);
    return;
  }
  // Variable rows: rows above i are added while they still fit, which leaves i as the bottom row.
  int top = i, y = st->items[i].height;
  while (top > 0 && y + st->items[top - 1].height <= h) y += st->items[--top].height;
  ListBox_SetTop(st, top);
}

// WM_VSCROLL / WM_HSCROLL: rows down, pixels across.
void ListBox_Scroll(ListBoxState* st, bool vertical, int code) {
  int pos = vertical ? st->top : st->hPos;
  // Vertical moves are in rows and horizontal moves in pixels; a horizontal line is half a row's
  // height.
  int line = vertical ? 1 : std::max(1, st->itemHeight / 2);
  // A vertical page is one row less than the view, so one row from the old view stays in sight.
  int page = vertical ? std::max(1, ListBox_RowsFrom(st, st->top) - 1) : ListBox_ClientWidth(st);
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // SB_BOTTOM goes past the end and relies on the clamp in SetTop or SetHPos.
    case SB_BOTTOM: pos = vertical ? ListBox_Count(st) : st->hExtent; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 32-bit position: the message's 16 bits cannot count big lists.
      SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(st->hwnd, vertical ? SB_VERT : SB_HORZ, &si);
      pos = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vertical) ListBox_SetTop(st, pos);
  else ListBox_SetHPos(st, pos);
}

// ---------------------------------------------------------------------------
// Item height and font

int ListBox_FontHeight(const ListBoxState* st) {
  // Reads the text height of the list's font through a temporary screen DC, never less than 1
  // pixel.
  HDC hdc = GetDC(st->hwnd);
  HGDIOBJ old = SelectControlFont(hdc, st->font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  RestoreFont(hdc, old);
  ReleaseDC(st->hwnd, hdc);
  return std::max(1, static_cast<int>(tm.tmHeight));
}

// Without LBS_NOINTEGRALHEIGHT the list shrinks to whole rows, as on Windows.
void ListBox_FitIntegralHeight(ListBoxState* st) {
  DWORD style = ListBox_Style(st);
  if ((style & LBS_NOINTEGRALHEIGHT) || ListBox_IsVariable(style) || st->combo || st->inLayout) return;
  // E.g. a 100-pixel client with 16-pixel rows has 4 spare pixels, so the window is made 4 pixels
  // shorter, to 96. A list no taller than one row keeps its size.
  int h = ListBox_ClientHeight(st), extra = h % std::max(1, st->itemHeight);
  if (extra == 0 || h <= st->itemHeight) return;
  RECT wr;
  GetWindowRect(st->hwnd, &wr);
  // SetWindowPos can bring a nested WM_SIZE and Relayout. With inLayout set, that nested pass
  // neither fits the height nor sets the scroll bars, and the outer Relayout finishes both.
  st->inLayout = true;
  SetWindowPos(st->hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  st->inLayout = false;
}

void ListBox_Relayout(ListBoxState* st) {
  // The height is fitted first so that the clamp on top and the scroll bars use the final client
  // height.
  ListBox_FitIntegralHeight(st);
  st->top = std::clamp(st->top, 0, ListBox_MaxTop(st));
  ListBox_UpdateScrollBars(st);
  ListBox_InvalidateAll(st);
}

// The owner starts from the fixed row height and the client width and may overwrite itemHeight.
// Whatever it leaves there becomes the height.
int ListBox_Measure(ListBoxState* st, int index, ULONG_PTR data) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ListBox_CtlType(st);
  mis.CtlID = ListBox_CtlId(st);
  mis.itemID = static_cast<UINT>(index);
  mis.itemWidth = static_cast<UINT>(ListBox_ClientWidth(st));
  mis.itemHeight = static_cast<UINT>(st->itemHeight);
  mis.itemData = data;
  if (HWND owner = ListBox_Owner(st)) SendMessage(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  return static_cast<int>(mis.itemHeight);
}

// ---------------------------------------------------------------------------
// Items

// -1, 0 or 1 as a new item sorts before, with or after item i.
int ListBox_CompareNew(ListBoxState* st, const char* text, ULONG_PTR data, int i) {
  // Strings are compared without case by lstrcmpiA. Only the sign of the result is used.
  if (ListBox_HasStrings(ListBox_Style(st))) return lstrcmpiA(text, st->items[i].text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ListBox_CtlType(st);
  cis.CtlID = ListBox_CtlId(st);
  cis.hwndItem = ListBox_ItemWindow(st);
  // An itemID1 of -1 marks the new item, which is not in the list yet. With no owner the answer is
  // 0, which sorts the item with the others.
  cis.itemID1 = static_cast<UINT>(-1);
  cis.itemData1 = data;
  cis.itemID2 = static_cast<UINT>(i);
  cis.itemData2 = st->items[i].data;
  HWND owner = ListBox_Owner(st);
  LRESULT r = owner ? SendMessage(owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)) : 0;
  return static_cast<int>(r);
}

// Where a new item goes in a sorted list: after the items that sort with it.
int ListBox_SortedIndex(ListBoxState* st, const char* text, ULONG_PTR data) {
  // Finds the first index whose item sorts after the new one. E.g. adding "b" to a, b, b, c: the
  // check against c is negative, then mid 2 ("b") moves lo to 3 and mid 3 ("c") moves hi to 3, so
  // it goes in at 3, after both b's.
  int lo = 0, hi = ListBox_Count(st);
  // Names added in order land at the end: check there first.
  if (hi > 0 && ListBox_CompareNew(st, text, data, hi - 1) >= 0) return hi;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (ListBox_CompareNew(st, text, data, mid) < 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// Returns the new index or LB_ERR. An index of -1 appends, and an index past the end fails. A
// sorted insert ignores the index it was given.
int ListBox_Insert(ListBoxState* st, int index, LPARAM lParam, bool sorted) {
  DWORD style = ListBox_Style(st);
  bool strings = ListBox_HasStrings(style);
  // A null string in a string list adds an empty item.
  const char* text = strings && lParam ? reinterpret_cast<const char*>(lParam) : "";
  ULONG_PTR data = strings ? 0 : static_cast<ULONG_PTR>(lParam);
  if (sorted) index = ListBox_SortedIndex(st, text, data);
  if (index < 0) index = ListBox_Count(st);
  if (index > ListBox_Count(st)) return LB_ERR;

  ListItem item;
  if (strings) item.text = text;
  item.data = data;
  // Variable owner-drawn items are measured before they go in, and the owner gets the raw lParam
  // as data, even for a string list.
  if (ListBox_IsVariable(style)) item.height = ListBox_Measure(st, index, static_cast<ULONG_PTR>(lParam));
  // The owner may have changed the list while measuring.
  index = std::min(index, ListBox_Count(st));
  st->items.insert(st->items.begin() + index, std::move(item));

  // Indexes at or after the insertion point move down one.
  if (st->selected >= index) ++st->selected;
  // When the first item arrives, the caret and anchor stay at 0 and so point to it.
  if (ListBox_Count(st) > 1) {
    if (st->caret >= index) ++st->caret;
    if (st->anchor >= index) ++st->anchor;
  }
  // Rows below the visible area need no repaint; the scroll bar update still runs.
  if (index <= ListBox_LastVisible(st)) ListBox_InvalidateFrom(st, index);
  ListBox_UpdateScrollBars(st);
  return index;
}

// WM_DELETEITEM for owner-drawn items and items with data, as on Windows.
void ListBox_TellDeleted(ListBoxState* st, int i) {
  const ListItem& item = st->items[i];
  // Plain lists skip the message for items whose data is zero.
  if (!ListBox_IsOwnerDraw(ListBox_Style(st)) && item.data == 0) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ListBox_CtlType(st);
  dis.CtlID = ListBox_CtlId(st);
  dis.itemID = static_cast<UINT>(i);
  dis.hwndItem = ListBox_ItemWindow(st);
  dis.itemData = item.data;
  if (HWND owner = ListBox_Owner(st)) SendMessage(owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The owner hears of the deletion while the item is still in the list. Returns the number of items
// left.
int ListBox_Delete(ListBoxState* st, int index) {
  if (index < 0 || index >= ListBox_Count(st)) return LB_ERR;
  ListBox_TellDeleted(st, index);
  st = StateOf<ListBoxState>(st->hwnd);  // the owner may have destroyed the list
  if (!st || index >= ListBox_Count(st)) return LB_ERR;
  // selCount stays equal to the number of selected items.
  if (st->items[index].selected) --st->selCount;
  st->items.erase(st->items.begin() + index);
  if (st->selected == index) st->selected = -1;
  else if (st->selected > index) --st->selected;
  // E.g. deleting item 3 moves a caret on 5 to 4. A caret on 3 stays there and so points to the
  // next item, unless 3 was the last item, in which case it moves back one.
  if (st->caret > index || st->caret >= ListBox_Count(st)) st->caret = std::max(0, st->caret - 1);
  if (st->anchor > index || st->anchor >= ListBox_Count(st)) st->anchor = std::max(0, st->anchor - 1);
  st->top = std::clamp(st->top, 0, ListBox_MaxTop(st));
  ListBox_InvalidateFrom(st, index);
  ListBox_UpdateScrollBars(st);
  return ListBox_Count(st);
}

// The owner is told of the items in order. The state is fetched again after each message, since
// the owner may destroy the list, and then the item storage is cleared and freed.
void ListBox_Reset(ListBoxState* st) {
  HWND hwnd = st->hwnd;
  for (int i = 0; i < ListBox_Count(st); ++i) {
    ListBox_TellDeleted(st, i);
    if (!(st = StateOf<ListBoxState>(hwnd))) return;
  }
  st->items.clear();
  st->items.shrink_to_fit();
  st->top = st->caret = st->anchor = st->selCount = st->hPos = 0;
  st->selected = -1;
  ListBox_InvalidateAll(st);
  ListBox_UpdateScrollBars(st);
}

// ---------------------------------------------------------------------------
// Selection

void ListBox_SetItemSel(ListBoxState* st, int i, bool on) {
  // Along with Delete, the only place that changes selCount. Setting an item to the state it
  // already has costs no repaint.
  ListItem& item = st->items[i];
  if (item.selected == on) return;
  item.selected = on;
  st->selCount += on ? 1 : -1;
  ListBox_InvalidateItem(st, i);
}

// Sets the items from first to last (either order) to `on`.
void ListBox_SelectRange(ListBoxState* st, int first, int last, bool on) {
  // The range is held to the list: (-5, 2) selects items 0 to 2.
  if (ListBox_Count(st) == 0) return;
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, ListBox_Count(st) - 1);
  for (int i = first; i <= last; ++i) ListBox_SetItemSel(st, i, on);
}

// Extended selection: exactly the items from first to last.
void ListBox_SelectOnlyRange(ListBoxState* st, int first, int last) {
  if (first > last) std::swap(first, last);
  // The scan is skipped when nothing is selected and stops as soon as no selected items are left.
  if (st->selCount > 0) {
    for (int i = 0; i < ListBox_Count(st) && st->selCount > 0; ++i)
      if (i < first || i > last) ListBox_SetItemSel(st, i, false);
  }
  ListBox_SelectRange(st, first, last, true);
}

// Repaints the old and the new row. Passing -1 clears the single selection.
void ListBox_SetCurSel(ListBoxState* st, int i) {
  if (i == st->selected) return;
  ListBox_InvalidateItem(st, st->selected);
  st->selected = i;
  ListBox_InvalidateItem(st, i);
}

// The caret is only drawn while focused, so without focus no row is repainted.
void ListBox_SetCaret(ListBoxState* st, int i) {
  if (i == st->caret) return;
  if (st->focused) ListBox_InvalidateItem(st, st->caret);
  st->caret = i;
  if (st->focused) ListBox_InvalidateItem(st, i);
}

// Moves the focus to item i as the keyboard does, selecting as the style
// says; LBN_SELCHANGE when the selection changed.
void ListBox_KeyMoveTo(ListBoxState* st, int i, bool shift, bool ctrl) {
  // Extended lists: Shift selects only the anchor-to-target range, and no key moves the anchor and
  // selects the target alone. Ctrl moves only the caret, and so do multiple-selection lists.
  // Single-selection lists select the target. The target is held to the list.
  if (ListBox_Count(st) == 0) return;
  i = std::clamp(i, 0, ListBox_Count(st) - 1);
  DWORD style = ListBox_Style(st);
  bool changed = false;
  if (style & LBS_EXTENDEDSEL) {
    if (shift) {
      ListBox_SelectOnlyRange(st, st->anchor, i);
      changed = true;
    } else if (!ctrl) {
      st->anchor = i;
      ListBox_SelectOnlyRange(st, i, i);
      changed = true;
    }
  } else if (!(style & LBS_MULTIPLESEL)) {
    changed = i != st->selected;
    ListBox_SetCurSel(st, i);
  }
  ListBox_SetCaret(st, i);
  ListBox_EnsureVisible(st, i);
  if (changed) ListBox_Notify(st, LBN_SELCHANGE);
}

// ---------------------------------------------------------------------------
// Keyboard

void ListBox_KeyDown(ListBoxState* st, WPARAM vk) {
  // Returns with nothing done on an unknown key, and on Space in a single-selection list.
  HWND hwnd = st->hwnd;
  DWORD style = ListBox_Style(st);
  int target = st->caret;
  // With LBS_WANTKEYBOARDINPUT the owner gets WM_VKEYTOITEM first. -2 means it dealt with the key,
  // 0 or more is the item to move to, and -1 or no owner lets the list's own handling go on.
  if (style & LBS_WANTKEYBOARDINPUT) {
    HWND owner = ListBox_Owner(st);
    LRESULT r = owner ? SendMessage(owner, WM_VKEYTOITEM, MAKEWPARAM(vk, st->caret), reinterpret_cast<LPARAM>(hwnd))
                      : -1;
    if (!(st = StateOf<ListBoxState>(hwnd)) || r == -2) return;
    if (r >= 0) {
      ListBox_KeyMoveTo(st, static_cast<int>(r), false, false);
      return;
    }
  }
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Rows that fit from the top, used for Page Up and Page Down.
  int page = ListBox_RowsFrom(st, st->top);
  // With nothing selected yet, the first move selects the focus item itself.
  bool fresh = !ListBox_IsMulti(style) && st->selected < 0;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: target = fresh ? st->caret : st->caret - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = fresh ? st->caret : st->caret + 1; break;
    // E.g. top 10, 6 rows in view, caret 12: the first Page Up goes to 10, the next to 5.
    case VK_PRIOR:
      // First to the top of the view, then a page further.
      target = st->caret > st->top ? st->top : st->caret - (page - 1);
      break;
    case VK_NEXT: {
      // With the same view, Page Down goes first to the bottom row, 15, then to 20; KeyMoveTo
      // holds targets to the list.
      int last = st->top + page - 1;
      target = st->caret < last ? last : st->caret + (page - 1);
      break;
    }
    case VK_HOME: target = 0; break;
    case VK_END: target = ListBox_Count(st) - 1; break;
    case VK_SPACE:
      // Multiple lists, and extended lists with Ctrl, flip the caret item and anchor there. An
      // empty list fails the caret < count test, since the caret is then 0.
      if ((style & LBS_MULTIPLESEL) || ((style & LBS_EXTENDEDSEL) && ctrl)) {
        if (st->caret < ListBox_Count(st)) {
          ListBox_SetItemSel(st, st->caret, !st->items[st->caret].selected);
          st->anchor = st->caret;
          ListBox_Notify(st, LBN_SELCHANGE);
        }
      } else if (style & LBS_EXTENDEDSEL) {
        // Extended lists without Ctrl select the caret item alone, or the anchor-to-caret range
        // with Shift.
        ListBox_KeyMoveTo(st, st->caret, shift, false);
      }
      return;
    default:
      return;
  }
  ListBox_KeyMoveTo(st, target, shift, ctrl);
}

// ASCII letters match without case, and bytes from 0x80 up must be equal. An empty prefix matches
// any text.
bool ListBox_PrefixMatch(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    unsigned char a = text[i], b = prefix[i];
    if (a < 0x80 && b < 0x80 ? std::tolower(a) != std::tolower(b) : a != b) return false;
  }
  return true;
}

// LB_FINDSTRING / LB_FINDSTRINGEXACT: from the item after `start`, round to
// it. Lists without strings compare item data.
int ListBox_Find(const ListBoxState* st, int start, LPARAM what, bool exact) {
  // E.g. 5 items and start 3 visit items 4, 0, 1, 2, 3. A start outside the list searches from
  // item 0.
  int count = ListBox_Count(st);
  if (count == 0) return LB_ERR;
  bool strings = ListBox_HasStrings(ListBox_Style(st));
  std::string key = strings && what ? reinterpret_cast<const char*>(what) : "";
  if (start < -1 || start >= count) start = -1;
  for (int n = 1; n <= count; ++n) {
    int i = (start + n) % count;
    const ListItem& item = st->items[i];
    bool hit = !strings ? item.data == static_cast<ULONG_PTR>(what)
               : exact  ? lstrcmpiA(item.text.c_str(), key.c_str()) == 0
                        : ListBox_PrefixMatch(item.text, key);
    if (hit) return i;
  }
  return LB_ERR;
}

void ListBox_Char(ListBoxState* st, char ch) {
  HWND hwnd = st->hwnd;
  DWORD style = ListBox_Style(st);
  // The owner's WM_CHARTOITEM only goes out for owner-drawn lists without strings. A negative
  // answer does nothing.
  if (ch == ' ' && ListBox_IsMulti(style)) return;  // space selects there (WM_KEYDOWN)
  if ((style & LBS_WANTKEYBOARDINPUT) && !ListBox_HasStrings(style)) {
    HWND owner = ListBox_Owner(st);
    LRESULT r = owner ? SendMessage(owner, WM_CHARTOITEM, MAKEWPARAM(static_cast<BYTE>(ch), st->caret),
                                    reinterpret_cast<LPARAM>(hwnd))
                      : -1;
    if ((st = StateOf<ListBoxState>(hwnd)) && r >= 0) ListBox_KeyMoveTo(st, static_cast<int>(r), false, false);
    return;
  }
  // Control characters and lists without strings get no type-ahead.
  if (!ListBox_HasStrings(style) || static_cast<unsigned char>(ch) < 0x20) return;
  LONG now = GetMessageTime();
  // A pause of more than a second between the message times starts a new search.
  if (now - st->typedTime > kTypeAheadTime) st->typed.clear();
  st->typedTime = now;
  st->typed += ch;
  // A first letter looks from the next item on; more letters keep the current one if it still matches.
  int from = st->typed.size() == 1 ? st->caret : st->caret - 1;
  int found = ListBox_Find(st, from, reinterpret_cast<LPARAM>(st->typed.c_str()), false);
  if (found != LB_ERR) ListBox_KeyMoveTo(st, found, false, false);
}

// ---------------------------------------------------------------------------
// Mouse

int ListBox_ClampItem(const ListBoxState* st, int i) { return std::clamp(i, 0, ListBox_Count(st) - 1); }

// A press on the list (not tracking for a combo box).
void ListBox_ButtonDown(ListBoxState* st, POINT pt, WPARAM keys) {
  HWND hwnd = st->hwnd;
  // A plain list takes the focus when pressed. A combo list leaves it with the combo box.
  if (!st->combo && GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (!(st = StateOf<ListBoxState>(hwnd))) return;
  }
  if (ListBox_Count(st) == 0) return;
  int i = ListBox_ItemAt(st, pt.y);
  // A press below the last row does nothing in a single-selection list. Multiple and extended
  // lists treat it as a press on the nearest row.
  if (i < 0 || i >= ListBox_Count(st)) {
    if (!ListBox_IsMulti(ListBox_Style(st))) return;
    i = ListBox_ClampItem(st, i);
  }
  DWORD style = ListBox_Style(st);
  bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
  if (style & LBS_EXTENDEDSEL) {
    // Ctrl without Shift sets dragCtrl, and dragging then adds to the selection instead of
    // replacing it.
    st->dragCtrl = ctrl && !shift;
    if (shift) {
      if (ctrl) ListBox_SelectRange(st, st->anchor, i, true);
      else ListBox_SelectOnlyRange(st, st->anchor, i);
    } else if (ctrl) {
      // anchorState keeps the state the toggle gave, and a Ctrl-drag applies it to every row it
      // passes.
      ListBox_SetItemSel(st, i, !st->items[i].selected);
      st->anchor = i;
      st->anchorState = st->items[i].selected;
    } else {
      ListBox_SelectOnlyRange(st, i, i);
      st->anchor = i;
    }
  } else if (style & LBS_MULTIPLESEL) {
    ListBox_SetItemSel(st, i, !st->items[i].selected);
    st->anchor = i;
  } else {
    ListBox_SetCurSel(st, i);
  }
  ListBox_SetCaret(st, i);
  ListBox_EnsureVisible(st, i, true);
  // No LBN_SELCHANGE is sent here; ButtonUp sends one when the button comes up.
  st->captured = true;
  SetCapture(hwnd);
}

// The button held and the pointer at pt: the selection follows it.
void ListBox_DragTo(ListBoxState* st, POINT pt) {
  if (ListBox_Count(st) == 0) return;
  // The row under the pointer, held to the list, so dragging past either end reaches the first or
  // the last row.
  int i = ListBox_ClampItem(st, ListBox_ItemAt(st, pt.y));
  int h = ListBox_ClientHeight(st);
  // Beyond the top or bottom the list scrolls while the button is held.
  if (pt.y < 0 || pt.y >= h) SetTimer(st->hwnd, kAutoScrollTimer, kAutoScrollDelay, nullptr);
  else KillTimer(st->hwnd, kAutoScrollTimer);
  DWORD style = ListBox_Style(st);
  if (style & LBS_EXTENDEDSEL) {
    // A Ctrl-drag gives the anchor's state to the rows from the anchor to the pointer and leaves
    // other rows as they are. A plain drag selects exactly those rows.
    if (st->dragCtrl) ListBox_SelectRange(st, st->anchor, i, st->anchorState);
    else ListBox_SelectOnlyRange(st, st->anchor, i);
  } else if (style & LBS_MULTIPLESEL) {
    // Dragging moves only the focus there.
  } else {
    ListBox_SetCurSel(st, i);
  }
  ListBox_SetCaret(st, i);
  ListBox_EnsureVisible(st, i, false);
}

// Sends LBN_SELCHANGE on each release over a non-empty list, whether or not the selection changed.
void ListBox_ButtonUp(ListBoxState* st) {
  if (!st->captured) return;
  HWND hwnd = st->hwnd;
  st->captured = false;
  KillTimer(hwnd, kAutoScrollTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if ((st = StateOf<ListBoxState>(hwnd)) && ListBox_Count(st) > 0) ListBox_Notify(st, LBN_SELCHANGE);
}

void ListBox_AutoScroll(ListBoxState* st) {
  // The timer stops itself once the drag has ended or the list is empty.
  if (!st->captured || ListBox_Count(st) == 0) {
    KillTimer(st->hwnd, kAutoScrollTimer);
    return;
  }
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(st->hwnd, &pt);
  int h = ListBox_ClientHeight(st);
  // While the pointer is inside, mouse moves handle selection and the tick does nothing.
  if (pt.y >= 0 && pt.y < h) return;
  // One row further each tick, where the selection goes along.
  int next = ListBox_ClampItem(st, pt.y < 0 ? st->top - 1 : ListBox_LastVisible(st) + 1);
  ListBox_EnsureVisible(st, next);
  POINT at{pt.x, ListBox_ItemRect(st, next).top};
  ListBox_DragTo(st, at);
}

// Combo box drop-down tracking (combolist.h).
// A cancelled choice is LBN_SELCANCEL first, as on Windows.
void ListBox_EndTrack(ListBoxState* st, bool picked, POINT screen) {
  HWND hwnd = st->hwnd, combo = st->combo;
  // tracking is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows does not end
  // the drop-down a second time.
  st->tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!picked && (st = StateOf<ListBoxState>(hwnd))) ListBox_Notify(st, LBN_SELCANCEL);
  // The combo box learns whether an item was picked and where the pointer was, in screen
  // coordinates.
  if (combo && IsWindow(combo)) SendMessage(combo, CBLB_CLOSEUP, picked, MAKELPARAM(screen.x, screen.y));
}

// While a combo box tracks, the highlight follows the pointer over rows. A press outside the list
// cancels, and a release on a row commits it. A release off the rows leaves the drop-down open.
void ListBox_TrackMouse(ListBoxState* st, UINT msg, POINT pt) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  bool inside = PtInRect(&rc, pt);
  int i = ListBox_ItemAt(st, pt.y);
  bool onItem = inside && i >= 0 && i < ListBox_Count(st);
  POINT screen = pt;
  ClientToScreen(st->hwnd, &screen);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (onItem) {
        ListBox_SetCurSel(st, i);
        ListBox_SetCaret(st, i);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inside) ListBox_EndTrack(st, false, screen);
      else if (onItem) ListBox_SetCurSel(st, i), ListBox_SetCaret(st, i);
      break;
    case WM_LBUTTONUP:
      if (onItem) {
        HWND hwnd = st->hwnd;
        ListBox_SetCurSel(st, i);
        ListBox_SetCaret(st, i);
        ListBox_Notify(st, LBN_SELCHANGE);
        if ((st = StateOf<ListBoxState>(hwnd)) && st->tracking) ListBox_EndTrack(st, true, screen);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Messages

LRESULT ListBox_GetText(const ListBoxState* st, int i, char* buffer) {
  // LB_ERR for an index outside the list. A null buffer only measures, which is how LB_GETTEXTLEN
  // works.
  if (i < 0 || i >= ListBox_Count(st)) return LB_ERR;
  if (!ListBox_HasStrings(ListBox_Style(st))) {
    // Lists without strings copy the item's data value, not text.
    if (buffer) std::memcpy(buffer, &st->items[i].data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::string& text = st->items[i].text;
  // The buffer must hold the text plus its terminator. The returned length leaves the terminator
  // out.
  if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

bool ListBox_Create(ListBoxState* st, const CREATESTRUCT* cs, bool comboList) {
  // A combo list gets its combo box's handle through the create parameters.
  if (comboList) st->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
  DWORD style = ListBox_Style(st);
  st->wantVScroll = style & WS_VSCROLL;
  st->wantHScroll = style & WS_HSCROLL;
  st->redraw = !(style & LBS_NOREDRAW);
  st->itemHeight = ListBox_FontHeight(st);
  HWND hwnd = st->hwnd;
  // Fixed owner-drawn lists ask the owner once for the single height all rows share.
  if (style & LBS_OWNERDRAWFIXED) st->itemHeight = ListBox_Measure(st, 0, 0);
  // The owner may destroy the window while measuring. A false result makes WM_CREATE return -1,
  // which stops the creation.
  if (!(st = StateOf<ListBoxState>(hwnd))) return false;
  ListBox_Relayout(st);
  return true;
}

LRESULT ListBox_Handle(ListBoxState* st, UINT msg, WPARAM wParam, LPARAM lParam, bool comboList) {
  const HWND hwnd = st->hwnd;
  // style, multi and count are read once on entry. Handlers that add or remove items read the
  // count again afterwards.
  DWORD style = ListBox_Style(st);
  bool multi = ListBox_IsMulti(style);
  int count = ListBox_Count(st);
  switch (msg) {
    case WM_CREATE:
      return ListBox_Create(st, reinterpret_cast<CREATESTRUCT*>(lParam), comboList) ? 0 : -1;
    case WM_DESTROY:
      // The owner hears of every item that goes.
      for (int i = 0; i < ListBox_Count(st); ++i) {
        ListBox_TellDeleted(st, i);
        if (!(st = StateOf<ListBoxState>(hwnd))) return 0;
      }
      st->items.clear();
      return DefWindowProc(hwnd, msg, wParam, lParam);

    case WM_GETDLGCODE:
      // Dialogs pass arrow keys and characters on to the list instead of using them themselves.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A drop-down list never takes activation from the window it serves.
      if (st->combo) return MA_NOACTIVATE;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
      // Paint covers every client pixel itself, so the background is not erased first.
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [&](HDC hdc, const RECT& update) { ListBox_Paint(st, hdc, update); });
      return 0;
    case WM_SIZE:
      ListBox_Relayout(st);
      return 0;
    case WM_SETREDRAW:
      st->redraw = wParam != 0;
      // Scroll bar updates skipped while redraw was off are made now, and the whole list is
      // repainted.
      if (st->redraw) {
        ListBox_UpdateScrollBars(st);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_ENABLE:
      ListBox_InvalidateAll(st);
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      // Owner-drawn lists keep the height the owner measured.
      if (!ListBox_IsOwnerDraw(style)) st->itemHeight = ListBox_FontHeight(st);
      ListBox_Relayout(st);
      // The low word of lParam asks for a repaint now.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);

    case WM_SETFOCUS:
      st->focused = true;
      ListBox_InvalidateItem(st, st->caret);
      // An empty list repaints whole so its focus rectangle appears or goes.
      if (count == 0) ListBox_InvalidateAll(st);
      ListBox_Notify(st, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      ListBox_InvalidateItem(st, st->caret);
      if (count == 0) ListBox_InvalidateAll(st);
      ListBox_Notify(st, LBN_KILLFOCUS);
      return 0;

    case WM_KEYDOWN:
      ListBox_KeyDown(st, wParam);
      return 0;
    case WM_CHAR:
      ListBox_Char(st, static_cast<char>(wParam));
      return 0;

    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // While a combo box tracks, every mouse message goes to TrackMouse; otherwise a press starts
      // a selection, moves extend it and a release ends it.
      if (st->tracking) ListBox_TrackMouse(st, msg, pt);
      else if (msg == WM_LBUTTONDOWN) ListBox_ButtonDown(st, pt, wParam);
      else if (msg == WM_MOUSEMOVE && st->captured) ListBox_DragTo(st, pt);
      else if (msg == WM_LBUTTONUP) ListBox_ButtonUp(st);
      return 0;
    }
    // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN, so
    // the first press's selection stands and only LBN_DBLCLK is sent.
    case WM_LBUTTONDBLCLK:
      if (st->tracking) ListBox_TrackMouse(st, msg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      else ListBox_Notify(st, LBN_DBLCLK);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining capture; the list taking capture again is ignored.
      if (reinterpret_cast<HWND>(lParam) == hwnd) return 0;
      // Losing capture while tracking cancels the drop-down. During a drag the drag just ends, and
      // no LBN_SELCHANGE is sent.
      if (st->tracking) {
        POINT pt;
        GetCursorPos(&pt);
        ListBox_EndTrack(st, false, pt);
      } else if (st->captured) {
        st->captured = false;
        KillTimer(hwnd, kAutoScrollTimer);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kAutoScrollTimer) {
        ListBox_AutoScroll(st);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
      // Three rows per 120 wheel units: one notch up moves the top three rows up. A delta of 30
      // gives 90 / 120 = 0 and does not scroll.
      int lines = GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA;
      ListBox_SetTop(st, st->top - lines);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      ListBox_Scroll(st, msg == WM_VSCROLL, LOWORD(wParam));
      return 0;

    // The combo box starts tracking. Capture sends presses outside the list here, so they can
    // cancel it.
    case LBCB_STARTTRACK:
      st->tracking = true;
      SetCapture(hwnd);
      return 0;
    // Ends tracking quietly, with no LBN_SELCANCEL and no message to the combo box.
    case LBCB_ENDTRACK:
      if (st->tracking) {
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;

    case LB_ADDSTRING:
      // Only LB_ADDSTRING sorts, and only with LBS_SORT; LB_INSERTSTRING always uses the given
      // index.
      return ListBox_Insert(st, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return ListBox_Insert(st, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING:
      return ListBox_Delete(st, static_cast<int>(wParam));
    case LB_RESETCONTENT:
      ListBox_Reset(st);
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_GETTEXT:
      return ListBox_GetText(st, static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
      return ListBox_GetText(st, static_cast<int>(wParam), nullptr);
    case LB_INITSTORAGE:
      // Makes room for wParam more items and returns the capacity reached.
      st->items.reserve(st->items.size() + wParam);
      return static_cast<LRESULT>(st->items.capacity());

    case LB_SETCURSEL: {
      int i = static_cast<int>(wParam);
      // Multiple and extended lists refuse. -1 clears the selection and returns LB_ERR.
      if (multi || i < -1 || i >= count) return LB_ERR;
      ListBox_SetCurSel(st, i);
      if (i >= 0) {
        ListBox_SetCaret(st, i);
        ListBox_EnsureVisible(st, i);
      }
      return i >= 0 ? i : LB_ERR;
    }
    case LB_GETCURSEL:
      // Multiple and extended lists report the caret item instead.
      if (multi) return count ? st->caret : LB_ERR;
      return st->selected;
    case LB_SETSEL: {
      // lParam is the item, and -1 means every item. Selecting one item also moves the anchor and
      // caret to it; clearing moves neither.
      int i = static_cast<int>(lParam);
      if (!multi || i < -1 || i >= count) return LB_ERR;
      if (i == -1) {
        ListBox_SelectRange(st, 0, count - 1, wParam != 0);
      } else {
        ListBox_SetItemSel(st, i, wParam != 0);
        if (wParam) {
          st->anchor = i;
          ListBox_SetCaret(st, i);
          ListBox_EnsureVisible(st, i);
        }
      }
      return 0;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return LB_ERR;
      return ListBox_IsSelected(st, i) ? 1 : 0;
    }
    case LB_GETSELCOUNT:
      return multi ? st->selCount : LB_ERR;
    case LB_GETSELITEMS: {
      if (!multi) return LB_ERR;
      // Writes up to wParam selected indexes, in ascending order, into the caller's array and
      // returns how many it wrote.
      auto* out = reinterpret_cast<int*>(lParam);
      int max = static_cast<int>(wParam), n = 0;
      for (int i = 0; i < count && n < max && out; ++i)
        if (st->items[i].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!multi) return LB_ERR;
      // The first and last items come from the two 16-bit halves of lParam, so only indexes below
      // 65536 can be reached this way.
      ListBox_SelectRange(st, LOWORD(lParam), HIWORD(lParam), wParam != 0);
      return 0;
    case LB_SELITEMRANGEEX: {
      // A reversed range clears.
      if (!multi) return LB_ERR;
      int first = static_cast<int>(wParam), last = static_cast<int>(lParam);
      ListBox_SelectRange(st, first, last, first <= last);
      return 0;
    }
    case LB_SETANCHORINDEX:
      // Moves the anchor only and leaves the selection as it is.
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return LB_ERR;
      st->anchor = static_cast<int>(wParam);
      return 0;
    case LB_GETANCHORINDEX:
      return st->anchor;
    case LB_SETCARETINDEX: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return LB_ERR;
      ListBox_SetCaret(st, i);
      // A nonzero low word of lParam accepts an item that is only partly in view.
      ListBox_EnsureVisible(st, i, LOWORD(lParam) != 0);
      return 0;
    }
    case LB_GETCARETINDEX:
      return st->caret;

    case LB_SETITEMDATA:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return LB_ERR;
      // Lists without strings also find and sort by this value, so changing it changes the item
      // itself.
      st->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_GETITEMDATA:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return LB_ERR;
      return static_cast<LRESULT>(st->items[wParam].data);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return ListBox_Find(st, static_cast<int>(wParam), lParam, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      // Prefix search; a multiple or extended list only moves the caret to the match.
      int i = ListBox_Find(st, static_cast<int>(wParam), lParam, false);
      if (i == LB_ERR) return LB_ERR;
      if (multi) {
        ListBox_SetCaret(st, i);
      } else {
        ListBox_SetCurSel(st, i);
        ListBox_SetCaret(st, i);
      }
      ListBox_EnsureVisible(st, i);
      return i;
    }

    case LB_SETTOPINDEX:
      // An empty list accepts any index that is not negative, and SetTop then holds it at 0.
      if (static_cast<int>(wParam) < 0 || (static_cast<int>(wParam) >= count && count > 0)) return LB_ERR;
      ListBox_SetTop(st, static_cast<int>(wParam));
      return 0;
    case LB_GETTOPINDEX:
      return st->top;
    case LB_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      auto* rc = reinterpret_cast<RECT*>(lParam);
      // In an empty list item 0 is allowed and gives the first row's rectangle. Rows out of view
      // get rectangles outside the client area.
      if (!rc || i < 0 || (i >= count && !(i == 0 && count == 0))) return LB_ERR;
      *rc = ListBox_ItemRect(st, i);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The low word is the nearest row and the high word is 1 when the point is outside the
      // client area or below the last row. An empty list answers row 0, outside.
      if (count == 0) return MAKELONG(0, 1);
      RECT rc;
      GetClientRect(hwnd, &rc);
      int i = ListBox_ItemAt(st, pt.y);
      bool outside = !PtInRect(&rc, pt) || i < 0 || i >= count;
      return MAKELONG(ListBox_ClampItem(st, i), outside ? 1 : 0);
    }
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      // Heights from 1 to 255. A variable list sets the height of one item, any other list the
      // height of every row.
      if (h <= 0 || h > 255) return LB_ERR;
      if (ListBox_IsVariable(style)) {
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return LB_ERR;
        st->items[wParam].height = h;
      } else {
        st->itemHeight = h;
      }
      ListBox_Relayout(st);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if (ListBox_IsVariable(style)) {
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return LB_ERR;
        return st->items[wParam].height;
      }
      return st->itemHeight;
    case LB_SETHORIZONTALEXTENT:
      st->hExtent = std::max(0, static_cast<int>(wParam));
      // The offset is held to the new extent at once, so a shorter extent cannot leave the view
      // scrolled past it.
      st->hPos = std::clamp(st->hPos, 0, std::max(0, st->hExtent - ListBox_ClientWidth(st)));
      ListBox_UpdateScrollBars(st);
      ListBox_InvalidateAll(st);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return st->hExtent;
    case LB_SETCOUNT:
      return LB_ERR;  // only for LBS_NODATA lists, which the program has none of
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both window classes share one handler. The comboList flag is only read at WM_CREATE, to take
  // the combo box's handle.
  return DispatchGuarded<ListBoxState>(hwnd, msg, wParam, lParam, [](ListBoxState* st, UINT m, WPARAM w, LPARAM l) {
    return ListBox_Handle(st, m, w, l, false);
  });
}

LRESULT CALLBACK ComboLBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ListBoxState>(hwnd, msg, wParam, lParam, [](ListBoxState* st, UINT m, WPARAM w, LPARAM l) {
    return ListBox_Handle(st, m, w, l, true);
  });
}

}  // namespace

namespace bfwin {

void RegisterListBoxClass() {
  // CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK. The drop-down list also asks, with
  // CS_SAVEBITS, for the screen under it to be saved.
  RegisterControlClass("ListBox", ListBoxWndProc, CS_DBLCLKS);
  RegisterControlClass("ComboLBox", ComboLBoxWndProc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace bfwin
