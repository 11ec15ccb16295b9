// The "SysListView32" control in report view: rows of items under a
// header, each row an item (text, image, state, lParam) with sub-item
// texts in the further columns. Items are held in an array, so any item is
// reached at once; painting touches only the rows in the update region, and
// sorting is a merge sort over the program's comparison.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_listview.h"
#include "win/ctl_scrollbar.h"
#include "win/dialog.h"

using namespace bfwin::ctl;

namespace {

// Cell text as the control keeps it. When `callback` is set, `text` is ignored and LV_Display asks
// the parent for the text each time the cell is shown or read.
struct LvText {
  std::string text;
  bool callback = false;  // LPSTR_TEXTCALLBACK: the parent gives it
};

// One row. Rows are held through unique_ptr, so an LvItem keeps its address while the vector
// shifts. LV_Relocate uses this to find a row again after a notification.
struct LvItem {
  LvText label;
  // The vector grows only when LV_SetSubText or LV_InsertColumn needs it. A sub-item past its end
  // has no text: LV_Cell returns null and LV_Display shows an empty string.
  std::vector<LvText> sub;  // sub[k] is sub-item k + 1
  // For sub-item 0 only, I_IMAGECALLBACK makes LV_Display ask the parent for the image.
  int image = 0;
  // LVIS_* bits. Changes that touch LVIS_SELECTED or LVIS_FOCUSED must pass through LV_Account, or
  // selCount and focus go out of step.
  UINT state = 0;
  LPARAM lParam = 0;
  int indent = 0;
};

// `width` mirrors the header item's width. It is read back from the header on HDN_ITEMCHANGED
// rather than set directly by LV_SetColumn.
struct LvColumn {
  int fmt = LVCFMT_LEFT;
  int width = 0;
  std::string text;
};

// The button whose press is being tracked with capture; None when no press is pending or a drag
// has already begun.
enum class LvButton { None, Left, Right };

// Per-window state. Any call that sends a message (notifications, SetFocus, SetScrollInfo) can let
// a handler change the items or destroy the window, so callers check `dead` and re-find their item
// afterwards.
struct ListViewState : GuardedState {
  // The header child window. It is hidden, with headerHeight 0, outside report view or with
  // LVS_NOCOLUMNHEADER.
  HWND header = nullptr;
  // Owned rows in display order. The index of a row is its position here.
  std::vector<std::unique_ptr<LvItem>> items;
  std::vector<LvColumn> columns;
  // How many items carry LVIS_SELECTED. LV_Account keeps it, plus direct adjustments in LV_Insert,
  // LV_Delete and LV_DeleteAll. LV_DeselectAll and LV_GetNext use it to stop early.
  int selCount = 0;
  int focus = -1;  // the item with LVIS_FOCUSED
  int mark = -1;   // the selection mark: where Shift ranges start
  // Of the three lists, only imlSmall is drawn and measured. LV_Destroy destroys all three unless
  // LVS_SHAREIMAGELISTS is set.
  HIMAGELIST imlNormal = nullptr;
  HIMAGELIST imlSmall = nullptr;
  HIMAGELIST imlState = nullptr;
  // Window background, taken from COLOR_WINDOW at creation.
  COLORREF bk = 0;
  COLORREF text = 0;
  // CLR_DEFAULT or CLR_NONE here means rows are filled with `bk` (see LV_RowBk).
  COLORREF textBk = CLR_DEFAULT;
  DWORD exStyle = 0;
  HFONT font = nullptr;
  // Set by LV_Measure to the larger of the font height and the small icon height, plus one. It
  // divides every row calculation.
  int rowHeight = 16;
  // Average character width. One line of horizontal scrolling moves this many pixels; LV_Measure
  // keeps it at least 1.
  int charWidth = 6;
  // Rows start this many pixels below the client top; 0 while the header is hidden.
  int headerHeight = 0;
  int top = 0;      // the first row shown
  int xScroll = 0;  // pixels scrolled to the right
  // Cleared by WM_SETREDRAW(FALSE). While false, invalidation and scroll bar updates are skipped;
  // setting it again runs LV_Relayout.
  bool redraw = true;
  // Whether the control has the keyboard focus. It picks the selection colours and whether the
  // focus frame is drawn.
  bool focused = false;
  // Stops LV_UpdateScrollBars from running again inside itself. SetScrollInfo can add or remove a
  // bar and so send WM_SIZE.
  bool updatingScroll = false;
  LvButton button = LvButton::None;
  // Client point of the press. Drags are measured from it, and it is sent as ptAction of
  // LVN_BEGINDRAG.
  POINT pressPt{};
  // Item under the press, or -1. Pressing on empty space never starts a drag.
  int pressItem = -1;
  int deferredItem = -1;  // a press on a selected item selects it alone at release, unless it drags
  // Wheel delta smaller than a notch, kept between messages. Two messages of 60 add up to one
  // notch of 120.
  int wheelRest = 0;
  std::string search;  // type-ahead
  // Message time of the last typed character, compared with kSearchDelay.
  DWORD searchTime = 0;
};

// Text stands this far inside the label of the first column and inside
// the cells of the others; the small icon this far from the row's start.
const int kLabelPad = 2;
// Cell text is inset by kSubItemPad on both sides. LV_AutoWidth adds the same padding back when it
// computes a width.
const int kSubItemPad = 6;
const int kIconGap = 2;
// Type-ahead: keys closer together than this extend the search.
const DWORD kSearchDelay = 1000;
// Rows per notch of the mouse wheel.
const int kWheelRows = 3;

// The pointer is compared with the LPSTR_TEXTCALLBACK sentinel before it is ever read. A null
// pointer gives empty, non-callback text.
LvText LV_TextFrom(LPCSTR s) {
  LvText t;
  if (s == LPSTR_TEXTCALLBACK) t.callback = true;
  else if (s) t.text = s;
  return t;
}

int LV_Count(const ListViewState* st) { return static_cast<int>(st->items.size()); }
DWORD LV_Style(const ListViewState* st) { return StyleOf(st->hwnd); }
// LVS_TYPEMASK isolates the view bits of the window style.
bool LV_IsReport(const ListViewState* st) { return (LV_Style(st) & LVS_TYPEMASK) == LVS_REPORT; }
// Full-row selection applies only in report view, even when the extended style is set.
bool LV_FullRow(const ListViewState* st) { return (st->exStyle & LVS_EX_FULLROWSELECT) && LV_IsReport(st); }

RECT LV_Client(const ListViewState* st) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  return rc;
}

// The other view types are drawn as one column of rows as wide as the window.
int LV_ColCount(const ListViewState* st) { return LV_IsReport(st) ? static_cast<int>(st->columns.size()) : 1; }
// In report view, c must be a valid column index. Other views ignore c and use the client width.
int LV_ColWidth(const ListViewState* st, int c) {
  return LV_IsReport(st) ? st->columns[static_cast<size_t>(c)].width : LV_Client(st).right;
}
// Left edge of column c in client coordinates: the widths before it, shifted by xScroll. With
// widths 100 and 80 and xScroll 30, column 2 starts at 150.
int LV_ColLeft(const ListViewState* st, int c) {
  int x = -st->xScroll;
  for (int k = 0; k < c; ++k) x += LV_ColWidth(st, k);
  return x;
}
// The sum of the widths of every column, that is, the width of a row.
int LV_TotalWidth(const ListViewState* st) {
  int w = 0;
  for (int c = 0; c < LV_ColCount(st); ++c) w += LV_ColWidth(st, c);
  return w;
}
int LV_ItemsTop(const ListViewState* st) { return st->headerHeight; }
// Counts only rows that fit whole below the header. With a client height of 200, a header of 20
// and rows of 17: 180 / 17 = 10.
int LV_PerPage(const ListViewState* st) {
  return std::max(0, (LV_Client(st).bottom - LV_ItemsTop(st)) / st->rowHeight);
}

// Returns 0×0 when there is no small image list or the size query fails. Callers treat cx == 0 as
// "no icon space".
SIZE LV_SmallIconSize(const ListViewState* st) {
  SIZE sz{0, 0};
  int cx = 0, cy = 0;
  if (st->imlSmall && ImageList_GetIconSize(st->imlSmall, &cx, &cy)) sz = SIZE{cx, cy};
  return sz;
}

// Rows above `top` get negative y. The row is as wide as all columns together, not the client
// area.
RECT LV_RowRect(const ListViewState* st, int i) {
  RECT rc;
  rc.left = -st->xScroll;
  rc.right = rc.left + LV_TotalWidth(st);
  rc.top = LV_ItemsTop(st) + (i - st->top) * st->rowHeight;
  rc.bottom = rc.top + st->rowHeight;
  return rc;
}

// The row rectangle, narrowed to column c.
RECT LV_CellRect(const ListViewState* st, int i, int c) {
  RECT rc = LV_RowRect(st, i);
  rc.left = LV_ColLeft(st, c);
  rc.right = rc.left + LV_ColWidth(st, c);
  return rc;
}

// The icon and the label of the first column.
struct LvParts {
  // Where the small icon is drawn and where hit tests report LVHT_ONITEMICON.
  RECT icon;
  // From after the icon to the end of the first column. Text is drawn inside this, inset by
  // kLabelPad.
  RECT label;
};

// Every edge is clamped to the cell's right edge, so a narrow first column yields empty rectangles
// rather than parts outside the cell. With the cell at 0, indent 1 and 16-pixel icons: icon
// 18..34, label from 36. With no small icons, icon.left = icon.right = label.left = 2.
LvParts LV_Parts(const ListViewState* st, int i) {
  RECT cell = LV_CellRect(st, i, 0);
  SIZE icon = LV_SmallIconSize(st);
  LvParts p;
  p.icon = cell;
  p.icon.left = std::min(cell.right, cell.left + kIconGap + st->items[static_cast<size_t>(i)]->indent * icon.cx);
  p.icon.right = std::min(cell.right, p.icon.left + icon.cx);
  p.label = cell;
  p.label.left = std::min(cell.right, p.icon.right + (icon.cx ? kIconGap : 0));
  return p;
}

// ---------------------------------------------------------------------------
// Notifications and display information
// ---------------------------------------------------------------------------

LRESULT LV_Notify(ListViewState* st, UINT code, NMHDR* hdr) { return SendNotify(st->hwnd, code, hdr); }

// `sub` travels in iSubItem. LVN_COLUMNCLICK uses it to carry the column number, with item -1.
LRESULT LV_NotifyItem(ListViewState* st, UINT code, int i, LPARAM lParam, int sub = 0, POINT pt = POINT{0, 0}) {
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.iSubItem = sub;
  nm.lParam = lParam;
  nm.ptAction = pt;
  return LV_Notify(st, code, &nm.hdr);
}

// Where item `it` is now: at `hint` unless a notification handler moved
// or removed items meanwhile; -1 when it is gone.
int LV_Relocate(const ListViewState* st, const LvItem* it, int hint) {
  // A destroyed control's item vector can no longer be trusted, so -1 comes back at once.
  if (st->dead) return -1;
  // The usual case: nothing moved, so the hint is checked first and the linear scan is avoided.
  if (hint >= 0 && hint < LV_Count(st) && st->items[static_cast<size_t>(hint)].get() == it) return hint;
  for (int k = 0; k < LV_Count(st); ++k)
    if (st->items[static_cast<size_t>(k)].get() == it) return k;
  return -1;
}

// Returns null for a sub-item beyond the stored vector or a negative one. Callers then show empty
// text.
const LvText* LV_Cell(const LvItem* it, int sub) {
  if (sub == 0) return &it->label;
  if (sub > 0 && static_cast<size_t>(sub) <= it->sub.size()) return &it->sub[static_cast<size_t>(sub) - 1];
  return nullptr;
}

// The result of LV_Display: text after any callback, and the image index (meaningful for sub-item
// 0).
struct LvShown {
  std::string text;
  int image = 0;
};

// The text of a cell and the item's image as they are drawn: from the
// parent (LVN_GETDISPINFO) for callback items.
LvShown LV_Display(ListViewState* st, int i, int sub) {
  // Stored text is used as is. Only callback text, and the callback image of sub-item 0, cost a
  // LVN_GETDISPINFO round trip.
  LvItem* it = st->items[static_cast<size_t>(i)].get();
  const LvText* cell = LV_Cell(it, sub);
  LvShown out;
  out.image = it->image;
  UINT ask = 0;
  if (cell && cell->callback) ask |= LVIF_TEXT;
  else if (cell) out.text = cell->text;
  // Sub-items never ask for an image; only column 0 draws one.
  if (sub == 0 && it->image == I_IMAGECALLBACK) ask |= LVIF_IMAGE;
  if (!ask) return out;
  // The parent may write into this buffer or point pszText at its own string. Either way the text
  // is copied out before the buffer goes out of scope.
  char buf[1024] = "";
  NMLVDISPINFOA di{};
  di.item.mask = ask;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.state = it->state;
  di.item.lParam = it->lParam;
  di.item.pszText = buf;
  di.item.cchTextMax = sizeof buf;
  LV_Notify(st, LVN_GETDISPINFO, &di.hdr);
  // A null pointer, or the callback sentinel, coming back from the parent counts as empty text.
  if (ask & LVIF_TEXT) out.text = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? di.item.pszText : "";
  if (ask & LVIF_IMAGE) out.image = di.item.iImage;
  // LVIF_DI_SETITEM: the control keeps the answer from now on.
  if ((di.item.mask & LVIF_DI_SETITEM) && LV_Relocate(st, it, i) >= 0) {
    // Stored only when the item is still in the list after the parent's handler, as LV_Relocate
    // confirms.
    if (ask & LVIF_TEXT) {
      // Replaced by plain text, so later displays of this cell stop asking the parent.
      if (LvText* keep = const_cast<LvText*>(LV_Cell(it, sub))) *keep = LvText{out.text, false};
    }
    if (ask & LVIF_IMAGE) it->image = out.image;
  }
  return out;
}

// Text as displayed, so callback items cost a notification per call.
std::string LV_TextOf(ListViewState* st, int i, int sub) { return LV_Display(st, i, sub).text; }

// ---------------------------------------------------------------------------
// Painting helpers
// ---------------------------------------------------------------------------

void LV_InvalidateRow(ListViewState* st, int i) {
  // Rows above `top`, or starting below the client bottom, are not on screen and are skipped. The
  // full client width is invalidated so the area right of the last column repaints too.
  if (!st->redraw || i < st->top) return;
  RECT rc = LV_RowRect(st, i);
  RECT client = LV_Client(st);
  if (rc.top >= client.bottom) return;
  rc.left = client.left;
  rc.right = client.right;
  InvalidateRect(st->hwnd, &rc, TRUE);
}

// Row i and every row below it that shows.
void LV_InvalidateFrom(ListViewState* st, int i) {
  // Invalidates from the row's top (or the first shown row, if i is above `top`) down to the
  // client bottom. The top is clamped to the header bottom so the header area is never
  // invalidated.
  if (!st->redraw) return;
  RECT rc = LV_Client(st);
  rc.top = std::max<LONG>(LV_ItemsTop(st), LV_RowRect(st, std::max(i, st->top)).top);
  if (rc.top < rc.bottom) InvalidateRect(st->hwnd, &rc, TRUE);
}

// Everything below the header. Used after changes that move many rows at once.
void LV_InvalidateItems(ListViewState* st) {
  if (!st->redraw) return;
  RECT rc = LV_Client(st);
  rc.top = LV_ItemsTop(st);
  InvalidateRect(st->hwnd, &rc, TRUE);
}

// A DC of the control with its font, for measuring.
class LvMeasureDC {
public:
  // Selects the control's font, or DEFAULT_GUI_FONT when none is set, into a window DC. The
  // destructor restores the old object and releases the DC. Copying is deleted so the DC is
  // released exactly once.
  explicit LvMeasureDC(const ListViewState* st) : m_hwnd(st->hwnd), m_dc(GetDC(st->hwnd)) {
    m_old = SelectObject(m_dc, st->font ? static_cast<HGDIOBJ>(st->font) : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~LvMeasureDC() {
    SelectObject(m_dc, m_old);
    ReleaseDC(m_hwnd, m_dc);
  }
  LvMeasureDC(const LvMeasureDC&) = delete;
  LvMeasureDC& operator=(const LvMeasureDC&) = delete;
  // Pixel width of the string in the selected font; 0 if the measurement fails.
  int Width(const std::string& s) const {
    SIZE sz{0, 0};
    GetTextExtentPoint32(m_dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz.cx;
  }
  HDC dc() const { return m_dc; }

private:
  HWND m_hwnd;
  HDC m_dc;
  HGDIOBJ m_old;
};

// Called whenever the font, style or small image list changes. Every row position depends on
// rowHeight.
void LV_Measure(ListViewState* st) {
  LvMeasureDC m(st);
  TEXTMETRIC tm{};
  GetTextMetrics(m.dc(), &tm);
  st->charWidth = std::max<int>(1, tm.tmAveCharWidth);
  // The extra pixel leaves a gap between rows; LV_DrawGrid draws on each row's bottom pixel.
  st->rowHeight = std::max<int>(tm.tmHeight, LV_SmallIconSize(st).cy) + 1;
}

// ---------------------------------------------------------------------------
// Layout and scrolling
// ---------------------------------------------------------------------------

void LV_LayoutHeader(ListViewState* st) {
  // Keeps the header's HDS_BUTTONS in step with LVS_NOSORTHEADER on every layout, so later style
  // changes reach the header.
  if (!st->header) return;
  DWORD style = LV_Style(st);
  DWORD hs = StyleOf(st->header);
  DWORD want = (style & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS);
  if (want != hs) SetWindowLongPtr(st->header, GWL_STYLE, static_cast<LONG_PTR>(want));
  // Outside report view, or with LVS_NOCOLUMNHEADER, the header is hidden and rows start at the
  // client top.
  if (!LV_IsReport(st) || (style & LVS_NOCOLUMNHEADER)) {
    ShowWindow(st->header, SW_HIDE);
    st->headerHeight = 0;
    return;
  }
  RECT rc = LV_Client(st);
  WINDOWPOS wp{};
  HDLAYOUT layout{&rc, &wp};
  // HDM_LAYOUT fills `wp` with the position and height the header wants inside the client
  // rectangle.
  SendMessage(st->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // Scrolled to the right, the header slides left with the columns.
  SetWindowPos(st->header, nullptr, wp.x - st->xScroll, wp.y, wp.cx + st->xScroll, wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // From here on, rows are laid out below the header's height.
  st->headerHeight = wp.cy;
}

// The largest `top` that still fills the last page. With 25 items and 10 per page it is 15. The
// max(1, …) still lets a window too short for one row scroll to the last item.
int LV_MaxTop(const ListViewState* st) { return std::max(0, LV_Count(st) - std::max(1, LV_PerPage(st))); }
// How far right the view can scroll: the column total minus the client width, never negative.
int LV_MaxX(const ListViewState* st) { return std::max(0, LV_TotalWidth(st) - LV_Client(st).right); }

// Shows the scroll positions; the bars come and go as the rows and columns
// need them, which changes the client area, so this settles in a few rounds.
void LV_UpdateScrollBars(ListViewState* st) {
  // Skipped while drawing is held off, or when already running, for instance through the WM_SIZE
  // that SetScrollInfo can cause.
  if (!st->redraw || st->updatingScroll) return;
  st->updatingScroll = true;
  // Each round may add or remove a bar and so shrink or grow the client area. The loop stops once
  // the client size holds, and runs at most three rounds.
  for (int round = 0; round < 3; ++round) {
    RECT before = LV_Client(st);
    // The limits depend on the client size, which may have changed in the last round, so both
    // positions are clamped again first.
    st->top = std::clamp(st->top, 0, LV_MaxTop(st));
    st->xScroll = std::clamp(st->xScroll, 0, LV_MaxX(st));
    // Range 0..count-1 with the page set to the per-page count. The thumb therefore reaches its
    // end at top = count - per, which matches LV_MaxTop.
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, LV_Count(st) - 1),
                 static_cast<UINT>(LV_PerPage(st)), st->top, 0};
    SetScrollInfo(st->hwnd, SB_VERT, &v, TRUE);
    // Pixel range across all columns, with the client width measured at the start of this round as
    // the page.
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, LV_TotalWidth(st) - 1),
                 static_cast<UINT>(std::max<LONG>(0, before.right)), st->xScroll, 0};
    SetScrollInfo(st->hwnd, SB_HORZ, &h, TRUE);
    // SetScrollInfo can deliver messages whose handlers destroy the window.
    if (st->dead) return;
    RECT after = LV_Client(st);
    if (EqualRect(&before, &after)) break;
    // The client width changed, so the header is placed again before the next round.
    LV_LayoutHeader(st);
  }
  st->updatingScroll = false;
}

// Header, then scroll bars (which depend on the header height), then a full repaint.
void LV_Relayout(ListViewState* st) {
  LV_LayoutHeader(st);
  LV_UpdateScrollBars(st);
  if (st->redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
}

// Both targets are clamped to their limits. Nothing happens when neither position changes.
void LV_ScrollTo(ListViewState* st, int top, int x) {
  top = std::clamp(top, 0, LV_MaxTop(st));
  x = std::clamp(x, 0, LV_MaxX(st));
  if (top == st->top && x == st->xScroll) return;
  bool horizontal = x != st->xScroll;
  st->top = top;
  st->xScroll = x;
  // The header slides with the columns (see LV_LayoutHeader), so it is placed again.
  if (horizontal) LV_LayoutHeader(st);
  if (st->redraw) {
    SetScrollPos(st->hwnd, SB_VERT, st->top, TRUE);
    SetScrollPos(st->hwnd, SB_HORZ, st->xScroll, TRUE);
  }
  // A horizontal move shifts every cell, so the whole client is repainted. A vertical move
  // repaints only the rows below the header.
  if (horizontal) {
    if (st->redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
  } else {
    LV_InvalidateItems(st);
  }
}

// Returns FALSE only for an index out of range. An item above the view becomes the top row; one
// below becomes the bottom row. With top 0, 10 per page and i 15, top becomes 6.
BOOL LV_EnsureVisible(ListViewState* st, int i, bool partialOk) {
  if (i < 0 || i >= LV_Count(st)) return FALSE;
  int per = LV_PerPage(st);
  if (i < st->top) {
    LV_ScrollTo(st, i, st->xScroll);
  } else if (i >= st->top + per) {
    // A row cut by the bottom edge is visible enough when the caller says so.
    RECT row = LV_RowRect(st, i);
    if (partialOk && row.top < LV_Client(st).bottom) return TRUE;
    LV_ScrollTo(st, i - std::max(1, per) + 1, st->xScroll);
  }
  return TRUE;
}

// Where the thumb is dragged to, in the full 32-bit range.
int LV_TrackPos(const ListViewState* st, int bar) {
  // SIF_TRACKPOS gives the position as a full int; the position in WM_VSCROLL's wParam is only 16
  // bits.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(st->hwnd, bar, &si);
  return si.nTrackPos;
}

// Each case computes a target top, and LV_ScrollTo clamps it. SB_BOTTOM asks for `count`, which
// becomes LV_MaxTop. Other codes such as SB_ENDSCROLL change nothing.
void LV_VScroll(ListViewState* st, int code) {
  int per = std::max(1, LV_PerPage(st));
  int top = st->top;
  switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= per; break;
    case SB_PAGEDOWN: top += per; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = LV_Count(st); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = LV_TrackPos(st, SB_VERT); break;
    default: return;
  }
  LV_ScrollTo(st, top, st->xScroll);
}

// One line is charWidth pixels and a page is the client width. SB_RIGHT asks for the full width,
// which clamps to LV_MaxX.
void LV_HScroll(ListViewState* st, int code) {
  int page = std::max<int>(1, LV_Client(st).right);
  int x = st->xScroll;
  switch (code) {
    case SB_LINELEFT: x -= st->charWidth; break;
    case SB_LINERIGHT: x += st->charWidth; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = LV_TotalWidth(st); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = LV_TrackPos(st, SB_HORZ); break;
    default: return;
  }
  LV_ScrollTo(st, st->top, x);
}

// ---------------------------------------------------------------------------
// Item state and the notifications around it
// ---------------------------------------------------------------------------

// The fields of LVM_SETITEM for the item itself (sub-item 0).
struct LvChange {
  // LVIF_* bits saying which of the fields below are meant, as in LVITEM.
  UINT mask = 0;
  LPCSTR text = nullptr;
  int image = 0;
  LPARAM lParam = 0;
  int indent = 0;
  UINT state = 0;
  UINT stateMask = 0;
};

// A change of state bits only: `state` gives the values of the bits named in `mask`.
LvChange LV_StateChange(UINT state, UINT mask) {
  LvChange c;
  c.mask = LVIF_STATE;
  c.state = state;
  c.stateMask = mask;
  return c;
}

// Notes a state change in the counts the control keeps.
void LV_Account(ListViewState* st, int i, UINT before, UINT after) {
  // selCount moves only when the selected bit flips. `focus` follows the item that gains
  // LVIS_FOCUSED, and is cleared only when the item losing it is the one recorded.
  if ((before ^ after) & LVIS_SELECTED) st->selCount += (after & LVIS_SELECTED) ? 1 : -1;
  if (after & LVIS_FOCUSED) st->focus = i;
  else if ((before & LVIS_FOCUSED) && st->focus == i) st->focus = -1;
}

// Declared ahead because LV_Change and LV_DeselectAll call each other.
bool LV_Change(ListViewState* st, int i, const LvChange& c);

// Each deselection goes through LV_Change, so handlers see LVN_ITEMCHANGING and LVN_ITEMCHANGED
// and may refuse. With `keep` null every item is deselected.
void LV_DeselectAll(ListViewState* st, const LvItem* keep) {
  for (int k = 0; k < LV_Count(st) && !st->dead; ++k) {
    const LvItem* it = st->items[static_cast<size_t>(k)].get();
    // Stops early once nothing is selected, or once only `keep` is left selected, instead of
    // walking the rest of the list.
    if (st->selCount == 0 || (st->selCount == 1 && keep && (keep->state & LVIS_SELECTED))) return;
    if (it != keep && (it->state & LVIS_SELECTED)) LV_Change(st, k, LV_StateChange(0, LVIS_SELECTED));
  }
}

// Changes item i as LVM_SETITEM does: LVN_ITEMCHANGING (which may refuse),
// the focus or single selection taken from other items, the change, then
// LVN_ITEMCHANGED. Nothing is sent when nothing changes.
bool LV_Change(ListViewState* st, int i, const LvChange& c) {
  // Out-of-range indexes fail without any notification.
  if (i < 0 || i >= LV_Count(st)) return false;
  LvItem* it = st->items[static_cast<size_t>(i)].get();
  UINT changed = 0;
  LvText text = LV_TextFrom(c.text);
  // The text counts as changed when either the callback flag or the stored string differs.
  if ((c.mask & LVIF_TEXT) && (text.callback != it->label.callback || text.text != it->label.text)) changed |= LVIF_TEXT;
  if ((c.mask & LVIF_IMAGE) && c.image != it->image) changed |= LVIF_IMAGE;
  if ((c.mask & LVIF_PARAM) && c.lParam != it->lParam) changed |= LVIF_PARAM;
  if ((c.mask & LVIF_INDENT) && c.indent != it->indent) changed |= LVIF_INDENT;
  // State bits count only when LVIF_STATE is in the mask; otherwise the mask is treated as empty.
  UINT stateMask = (c.mask & LVIF_STATE) ? c.stateMask : 0;
  // Bits outside stateMask keep their current values. With state 0x3, mask 0x2 and c.state 0 the
  // result is 0x1.
  UINT wanted = (it->state & ~stateMask) | (c.state & stateMask);
  if (wanted != it->state) changed |= LVIF_STATE;
  // Nothing differs, so the call succeeds without sending anything.
  if (!changed) return true;

  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uChanged = changed;
  nm.uOldState = it->state;
  nm.uNewState = wanted;
  nm.lParam = it->lParam;
  // A non-zero answer to LVN_ITEMCHANGING refuses the change, and nothing is altered.
  if (LV_Notify(st, LVN_ITEMCHANGING, &nm.hdr)) return false;
  // The handler may have moved or deleted items; from here i is the item's current index.
  if ((i = LV_Relocate(st, it, i)) < 0) return false;

  if (changed & LVIF_STATE) {
    UINT gained = wanted & ~it->state;
    // The previous focus holder loses LVIS_FOCUSED first, through its own LV_Change and
    // notifications.
    if ((gained & LVIS_FOCUSED) && st->focus >= 0 && st->focus != i) {
      LV_Change(st, st->focus, LV_StateChange(0, LVIS_FOCUSED));
      if ((i = LV_Relocate(st, it, i)) < 0) return false;
    }
    // Under LVS_SINGLESEL, gaining the selection deselects every other item first.
    if ((gained & LVIS_SELECTED) && (LV_Style(st) & LVS_SINGLESEL)) {
      LV_DeselectAll(st, it);
      if ((i = LV_Relocate(st, it, i)) < 0) return false;
    }
  }
  if (changed & LVIF_TEXT) it->label = text;
  if (changed & LVIF_IMAGE) it->image = c.image;
  if (changed & LVIF_PARAM) it->lParam = c.lParam;
  if (changed & LVIF_INDENT) it->indent = c.indent;
  UINT before = it->state;
  // Computed from the item's current state rather than `wanted`, since handlers of the nested
  // changes above may have altered it.
  it->state = (it->state & ~stateMask) | (c.state & stateMask);
  LV_Account(st, i, before, it->state);
  LV_InvalidateRow(st, i);

  // LVN_ITEMCHANGED reports the index after any moves, and the state just before and after the
  // change.
  nm.iItem = i;
  nm.uOldState = before;
  nm.uNewState = it->state;
  nm.lParam = it->lParam;
  LV_Notify(st, LVN_ITEMCHANGED, &nm.hdr);
  return true;
}

// A state-only LV_Change, with its notifications and possible refusal.
bool LV_SetState(ListViewState* st, int i, UINT state, UINT mask) {
  return LV_Change(st, i, LV_StateChange(state, mask));
}

// i alone selected, and focused.
void LV_SelectOnly(ListViewState* st, int i) {
  // The others are deselected first, so in single-selection lists the item never shares the
  // selection even briefly.
  const LvItem* it = st->items[static_cast<size_t>(i)].get();
  LV_DeselectAll(st, it);
  if ((i = LV_Relocate(st, it, i)) < 0) return;
  LV_SetState(st, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The items from `from` to `to` selected; with `keepOthers` clear, only they.
void LV_SelectRange(ListViewState* st, int from, int to, bool keepOthers) {
  // First clears the selection outside lo..hi, then selects lo to hi in ascending order. From 5 to
  // 2 selects 2, 3, 4, 5. Each change is a separate LV_SetState with its own notifications.
  int lo = std::min(from, to), hi = std::max(from, to);
  if (!keepOthers) {
    for (int k = 0; k < LV_Count(st) && !st->dead && st->selCount > 0; ++k)
      if ((k < lo || k > hi) && (st->items[static_cast<size_t>(k)]->state & LVIS_SELECTED))
        LV_SetState(st, k, 0, LVIS_SELECTED);
  }
  for (int k = lo; k <= hi && k < LV_Count(st) && !st->dead; ++k) LV_SetState(st, k, LVIS_SELECTED, LVIS_SELECTED);
}

// Selection by keyboard or click on item i with the modifier keys, as
// Windows does it: alone; Shift: the range from the mark; Ctrl: focus only
// (Ctrl+Space and Ctrl+click toggle).
void LV_SelectBy(ListViewState* st, int i, bool ctrl, bool shift, bool toggle) {
  // Single-selection lists ignore the modifiers entirely.
  if (LV_Style(st) & LVS_SINGLESEL) {
    LV_SelectOnly(st, i);
    st->mark = i;
  } else if (shift) {
    // The anchor is the mark when valid, else the focused item, else item 0.
    int anchor = st->mark >= 0 && st->mark < LV_Count(st) ? st->mark : (st->focus >= 0 ? st->focus : 0);
    const LvItem* it = st->items[static_cast<size_t>(i)].get();
    // With Ctrl held as well, the range is added to the existing selection.
    LV_SelectRange(st, anchor, i, ctrl);
    if ((i = LV_Relocate(st, it, i)) < 0) return;
    // Focus goes to the clicked or keyed item, not to the anchor. The mark is left where it was,
    // so later Shift moves extend from the same anchor.
    LV_SetState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (ctrl) {
    UINT sel = st->items[static_cast<size_t>(i)]->state & LVIS_SELECTED;
    // XOR flips the selected bit. A selected item becomes unselected, and is focused either way.
    if (toggle) LV_SetState(st, i, (sel ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    else LV_SetState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
    st->mark = i;
  } else {
    LV_SelectOnly(st, i);
    st->mark = i;
  }
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

int LV_Insert(ListViewState* st, const LVITEMA* in) {
  // Only sub-item 0 can be inserted. iItem is clamped, so a negative index inserts first and one
  // past the end appends.
  if (!in || in->iSubItem != 0) return -1;
  int at = std::clamp(in->iItem, 0, LV_Count(st));
  auto item = std::make_unique<LvItem>();
  if (in->mask & LVIF_TEXT) item->label = LV_TextFrom(in->pszText);
  if (in->mask & LVIF_IMAGE) item->image = in->iImage;
  if (in->mask & LVIF_PARAM) item->lParam = in->lParam;
  if (in->mask & LVIF_INDENT) item->indent = in->iIndent;
  LvItem* it = item.get();
  st->items.insert(st->items.begin() + at, std::move(item));
  // Indexes at or after the insertion point now name the item one further down.
  if (st->focus >= at) ++st->focus;
  if (st->mark >= at) ++st->mark;
  if (in->mask & LVIF_STATE) {
    // The state of a new item is set without notifications.
    UINT state = in->state & in->stateMask;
    // The old focus holder loses its bit directly; the new item is not in LV_Account's view yet.
    if ((state & LVIS_FOCUSED) && st->focus >= 0) {
      st->items[static_cast<size_t>(st->focus)]->state &= ~LVIS_FOCUSED;
      st->focus = -1;
    }
    if ((state & LVIS_SELECTED) && (LV_Style(st) & LVS_SINGLESEL)) {
      // Under LVS_SINGLESEL, every item is cleared before the new one takes the selection. The new
      // item's own state is still 0 here.
      for (auto& other : st->items) other->state &= ~LVIS_SELECTED;
      st->selCount = 0;
    }
    it->state = state;
    // Counts the new item's selection and records its focus, starting from a state of 0.
    LV_Account(st, at, 0, state);
  }
  LV_UpdateScrollBars(st);
  LV_InvalidateFrom(st, at);
  // The notification goes out only after the item, the counters and the scroll bars are all in
  // place.
  LV_NotifyItem(st, LVN_INSERTITEM, at, it->lParam);
  return at;
}

// The focus and the mark move to the item that takes a deleted one's
// place, as on Windows.
int LV_ShiftAfterDelete(int index, int deleted, int count) {
  // With item 3 deleted, index 5 becomes 4 and index 2 stays 2. Index 3 itself passes to the item
  // that now holds 3, or to the last item: with 3 items left, min(3, 2) = 2. With none left it is
  // -1.
  if (index < deleted) return index;
  if (index > deleted) return index - 1;
  return count > 0 ? std::min(deleted, count - 1) : -1;
}

BOOL LV_Delete(ListViewState* st, int i) {
  if (i < 0 || i >= LV_Count(st)) return FALSE;
  LvItem* it = st->items[static_cast<size_t>(i)].get();
  // Sent before removal, so the handler can still read the item through its index.
  LV_NotifyItem(st, LVN_DELETEITEM, i, it->lParam);
  if ((i = LV_Relocate(st, it, i)) < 0) return FALSE;
  bool hadFocus = it->state & LVIS_FOCUSED;
  if (it->state & LVIS_SELECTED) --st->selCount;
  // Erasing the unique_ptr destroys the LvItem.
  st->items.erase(st->items.begin() + i);
  int count = LV_Count(st);
  st->focus = st->focus < 0 ? -1 : LV_ShiftAfterDelete(st->focus, i, count);
  // The successor gets LVIS_FOCUSED directly, without notifications. If the deleted item did not
  // have the focus, the focus index only shifts.
  if (hadFocus && st->focus >= 0) st->items[static_cast<size_t>(st->focus)]->state |= LVIS_FOCUSED;
  st->mark = st->mark < 0 ? -1 : LV_ShiftAfterDelete(st->mark, i, count);
  LV_UpdateScrollBars(st);
  LV_InvalidateItems(st);
  return TRUE;
}

// A non-zero answer to LVN_DELETEALLITEMS skips the per-item LVN_DELETEITEM notifications.
BOOL LV_DeleteAll(ListViewState* st) {
  if (LV_Count(st) == 0) return TRUE;
  bool quiet = LV_NotifyItem(st, LVN_DELETEALLITEMS, -1, 0) != 0;
  if (st->dead) return FALSE;
  // From the last, so that the indexes told stay true.
  for (int k = LV_Count(st) - 1; k >= 0 && !quiet; --k) {
    // A handler may have removed items, so indexes past the current end are skipped.
    if (k >= LV_Count(st)) continue;
    LV_NotifyItem(st, LVN_DELETEITEM, k, st->items[static_cast<size_t>(k)]->lParam);
    if (st->dead) return FALSE;
  }
  st->items.clear();
  st->selCount = 0;
  st->focus = -1;
  st->mark = -1;
  st->top = 0;
  LV_UpdateScrollBars(st);
  LV_InvalidateItems(st);
  return TRUE;
}

// Copies at most size-1 characters and always terminates. With size 4, "hello" becomes "hel". A
// null buffer or a size of 0 or less writes nothing.
void LV_CopyText(const std::string& s, LPSTR buf, int size) {
  if (!buf || size <= 0) return;
  size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
  s.copy(buf, n);
  buf[n] = '\0';
}

// Sub-items up to the last column are accepted; with no columns, only sub-item 0.
BOOL LV_GetItem(ListViewState* st, LVITEMA* out) {
  if (!out || out->iItem < 0 || out->iItem >= LV_Count(st) || out->iSubItem < 0) return FALSE;
  if (out->iSubItem > 0 && out->iSubItem >= std::max<int>(1, static_cast<int>(st->columns.size()))) return FALSE;
  LvItem* it = st->items[static_cast<size_t>(out->iItem)].get();
  // Only text and image need LV_Display, which may ask the parent. The other fields are read from
  // the item directly.
  if (out->mask & (LVIF_TEXT | LVIF_IMAGE)) {
    LvShown shown = LV_Display(st, out->iItem, out->iSubItem);
    if (st->dead) return FALSE;
    if (out->mask & LVIF_TEXT) LV_CopyText(shown.text, out->pszText, out->cchTextMax);
    // Sub-items have no image, so iImage is left untouched for them.
    if ((out->mask & LVIF_IMAGE) && out->iSubItem == 0) out->iImage = shown.image;
    // The parent's handler may have removed the item. It must still be in the list before its
    // remaining fields are read.
    if (LV_Relocate(st, it, out->iItem) < 0) return FALSE;
  }
  if (out->mask & LVIF_PARAM) out->lParam = it->lParam;
  // Only the bits the caller names in stateMask are returned.
  if (out->mask & LVIF_STATE) out->state = it->state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = it->indent;
  return TRUE;
}

// Sub-item 0 goes through LV_Change with its notifications. Other sub-items are stored and
// repainted without any notification.
BOOL LV_SetSubText(ListViewState* st, int i, int sub, LPCSTR text) {
  if (i < 0 || i >= LV_Count(st) || sub < 0) return FALSE;
  if (sub == 0) {
    LvChange c;
    c.mask = LVIF_TEXT;
    c.text = text;
    return LV_Change(st, i, c);
  }
  if (sub >= static_cast<int>(st->columns.size())) return FALSE;
  LvItem* it = st->items[static_cast<size_t>(i)].get();
  // Grows the vector so that index sub-1 exists. Entries added in between are empty.
  if (it->sub.size() < static_cast<size_t>(sub)) it->sub.resize(static_cast<size_t>(sub));
  it->sub[static_cast<size_t>(sub) - 1] = LV_TextFrom(text);
  LV_InvalidateRow(st, i);
  return TRUE;
}

BOOL LV_SetItem(ListViewState* st, const LVITEMA* in) {
  if (!in) return FALSE;
  // For sub-items only the text can be set. Without LVIF_TEXT the call succeeds and changes
  // nothing.
  if (in->iSubItem != 0) return (in->mask & LVIF_TEXT) ? LV_SetSubText(st, in->iItem, in->iSubItem, in->pszText) : TRUE;
  LvChange c;
  c.mask = in->mask;
  c.text = in->pszText;
  c.image = in->iImage;
  c.lParam = in->lParam;
  c.indent = in->iIndent;
  c.state = in->state;
  c.stateMask = in->stateMask;
  return LV_Change(st, in->iItem, c);
}

// Any negative index means every item.
BOOL LV_SetItemStateMsg(ListViewState* st, int i, const LVITEMA* in) {
  if (!in) return FALSE;
  if (i >= 0) return LV_SetState(st, i, in->state, in->stateMask);
  // Every item: no item can take the focus this way, nor can a
  // single-selection list select them all.
  UINT mask = in->stateMask;
  if (in->state & LVIS_FOCUSED) mask &= ~LVIS_FOCUSED;
  if ((in->state & LVIS_SELECTED) && (LV_Style(st) & LVS_SINGLESEL)) mask &= ~LVIS_SELECTED;
  // Each item gets its own LV_SetState and notifications. With a state of 0 and LVIS_SELECTED in
  // the mask, this clears the whole selection.
  for (int k = 0; k < LV_Count(st) && !st->dead; ++k) LV_SetState(st, k, in->state, mask);
  return TRUE;
}

// An item matches only when it has every state bit the flags ask for. With no state flags, `need`
// is 0 and the next item in the search direction matches.
int LV_GetNext(const ListViewState* st, int start, UINT flags) {
  UINT need = 0;
  if (flags & LVNI_FOCUSED) need |= LVIS_FOCUSED;
  if (flags & LVNI_SELECTED) need |= LVIS_SELECTED;
  if (flags & LVNI_CUT) need |= LVIS_CUT;
  if (flags & LVNI_DROPHILITED) need |= LVIS_DROPHILITED;
  // Focus alone needs no scan: the single focused item counts only if it lies after `start`. A
  // start of -1 finds it anywhere.
  if (need == LVIS_FOCUSED && !(flags & (LVNI_ABOVE | LVNI_BELOW))) return st->focus > start ? st->focus : -1;
  // With nothing selected, no scan can succeed.
  if (need & LVIS_SELECTED && st->selCount == 0) return -1;
  int step = (flags & LVNI_ABOVE) ? -1 : 1;
  // Searching upward from -1 has no items above it.
  if (step < 0 && start < 0) return -1;
  // The scan starts one step past `start` and never wraps. LVNI_ABOVE walks toward index 0.
  for (int k = start + step; k >= 0 && k < LV_Count(st); k += step)
    if ((st->items[static_cast<size_t>(k)]->state & need) == need) return k;
  return -1;
}

// Prefix test that ignores case for ASCII letters only. With `whole` set, the lengths must match
// as well.
bool LV_PrefixMatch(const std::string& text, const std::string& key, bool whole) {
  if (text.size() < key.size() || (whole && text.size() != key.size())) return false;
  for (size_t k = 0; k < key.size(); ++k) {
    auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    if (lower(static_cast<unsigned char>(text[k])) != lower(static_cast<unsigned char>(key[k]))) return false;
  }
  return true;
}

// Searches from start+1. Without LVFI_WRAP it stops at the end. With it, every item is checked
// once, start itself last: with count 5 and start 3 the order is 4, 0, 1, 2, 3.
int LV_Find(ListViewState* st, int start, const LVFINDINFOA* fi) {
  if (!fi) return -1;
  int count = LV_Count(st);
  int from = std::max(start + 1, 0);
  int span = (fi->flags & LVFI_WRAP) ? count : count - from;
  for (int n = 0; n < span && !st->dead; ++n) {
    // max(count, 1) avoids a modulo by zero on an empty list, where span is 0 anyway.
    int k = (from + n) % std::max(count, 1);
    // Text callbacks may shrink the list during the search.
    if (k >= LV_Count(st)) break;
    if (fi->flags & LVFI_PARAM) {
      // LVFI_PARAM is tested first; when set, any string flags are ignored.
      if (st->items[static_cast<size_t>(k)]->lParam == fi->lParam) return k;
    } else if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
      // LVFI_PARTIAL matches a prefix; LVFI_STRING alone needs the whole text to match.
      if (LV_PrefixMatch(LV_TextOf(st, k, 0), fi->psz, !(fi->flags & LVFI_PARTIAL))) return k;
    }
  }
  return -1;
}

// A bottom-up merge sort: stable, n log n comparisons, and safe whatever
// the program's comparison answers (an answer that is not a consistent
// order gives some order, never a fault).
template <class Compare>
void LV_MergeSort(std::vector<LvItem*>* v, Compare less) {
  // Each pass merges neighbouring runs of `width` items into buf, then swaps, so v holds the
  // merged result after every pass. For n = 5 the widths are 1, 2 and 4.
  size_t n = v->size();
  std::vector<LvItem*> buf(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // mid and hi are clamped to n, so a short or missing second run at the end is just copied
      // across.
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) buf[k++] = less((*v)[b], (*v)[a]) ? (*v)[b++] : (*v)[a++];
      while (a < mid) buf[k++] = (*v)[a++];
      while (b < hi) buf[k++] = (*v)[b++];
    }
    // After the swap, buf holds the previous pass, and the next pass overwrites every slot of it.
    v->swap(buf);
  }
}

// The items keep their places while the comparison runs, so a comparison
// may read items by their index as it was before the sort.
BOOL LV_Sort(ListViewState* st, PFNLVCOMPARE compare, LPARAM param) {
  // Sorts a copy of the item pointers; the items vector stays unchanged while the parent's
  // comparison runs.
  if (!compare) return FALSE;
  std::vector<LvItem*> before;
  before.reserve(st->items.size());
  for (auto& p : st->items) before.push_back(p.get());
  std::vector<LvItem*> order = before;
  // Focus and mark are remembered as items rather than indexes, so they follow their items to the
  // new positions.
  const LvItem* focusItem = st->focus >= 0 ? st->items[static_cast<size_t>(st->focus)].get() : nullptr;
  const LvItem* markItem = st->mark >= 0 ? st->items[static_cast<size_t>(st->mark)].get() : nullptr;
  // A negative answer from the comparison puts the first item before the second. Equal answers
  // keep the current order.
  LV_MergeSort(&order, [&](const LvItem* a, const LvItem* b) { return compare(a->lParam, b->lParam, param) < 0; });
  // A comparison that changed the items leaves them as it made them.
  if (st->dead || before.size() != st->items.size()) return FALSE;
  // Any change to the order made by the comparison, even with the same count, abandons the sort.
  for (size_t k = 0; k < before.size(); ++k)
    if (st->items[k].get() != before[k]) return FALSE;
  // Ownership moves to the new order without deleting anything: `order` is a permutation of the
  // same pointers, each appearing once.
  for (auto& p : st->items) p.release();
  for (size_t k = 0; k < order.size(); ++k) st->items[k].reset(order[k]);
  // The state bits travel with the items, so only the two indexes need finding again.
  st->focus = focusItem ? LV_Relocate(st, focusItem, -1) : -1;
  st->mark = markItem ? LV_Relocate(st, markItem, -1) : -1;
  LV_InvalidateItems(st);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

int LV_Justify(int col, int fmt) { return col == 0 ? LVCFMT_LEFT : (fmt & LVCFMT_JUSTIFYMASK); }

// Converts only the fields present in the mask. The format is always marked HDF_STRING with the
// column's justification.
HDITEMA LV_HeaderItem(int col, const LVCOLUMNA& in) {
  HDITEMA hdi{};
  if (in.mask & LVCF_WIDTH) {
    hdi.mask |= HDI_WIDTH;
    hdi.cxy = in.cx;
  }
  if (in.mask & LVCF_TEXT) {
    hdi.mask |= HDI_TEXT;
    hdi.pszText = in.pszText;
  }
  if (in.mask & LVCF_FMT) {
    hdi.mask |= HDI_FORMAT;
    hdi.fmt = HDF_STRING | LV_Justify(col, in.fmt);
  }
  return hdi;
}

// `at` is clamped to 0..column count, so an index past the end appends.
int LV_InsertColumn(ListViewState* st, int at, const LVCOLUMNA* in) {
  if (!in) return -1;
  at = std::clamp(at, 0, static_cast<int>(st->columns.size()));
  LvColumn col;
  if (in->mask & LVCF_FMT) col.fmt = in->fmt;
  // Negative widths are stored as 0.
  if (in->mask & LVCF_WIDTH) col.width = std::max(0, in->cx);
  // Callback column titles are not supported; such a title is stored as empty.
  if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK) col.text = in->pszText;
  st->columns.insert(st->columns.begin() + at, col);
  // Sub-items belong to columns by position: those right of the new
  // column move along with theirs.
  if (at > 0)
    for (auto& it : st->items)
      if (it->sub.size() >= static_cast<size_t>(at)) it->sub.insert(it->sub.begin() + (at - 1), LvText{});
  // The header always receives a format and a width, taken from the stored values, so defaults
  // apply when the caller gave none.
  LVCOLUMNA all = *in;
  all.mask |= LVCF_FMT | LVCF_WIDTH;
  all.fmt = col.fmt;
  all.cx = col.width;
  HDITEMA hdi = LV_HeaderItem(at, all);
  SendMessage(st->header, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hdi));
  LV_Relayout(st);
  return at;
}

// Mirrors LV_InsertColumn: removes the sub-item of the deleted column, moving those to its right
// one place left. Deleting column 0 leaves the sub-items unchanged.
BOOL LV_DeleteColumn(ListViewState* st, int c) {
  if (c < 0 || c >= static_cast<int>(st->columns.size())) return FALSE;
  st->columns.erase(st->columns.begin() + c);
  if (c > 0)
    for (auto& it : st->items)
      if (it->sub.size() >= static_cast<size_t>(c)) it->sub.erase(it->sub.begin() + (c - 1));
  SendMessage(st->header, HDM_DELETEITEM, static_cast<WPARAM>(c), 0);
  LV_Relayout(st);
  return TRUE;
}

// Fills only the fields named in the caller's mask. LVCF_SUBITEM reports the column's own index.
BOOL LV_GetColumn(const ListViewState* st, int c, LVCOLUMNA* out) {
  if (!out || c < 0 || c >= static_cast<int>(st->columns.size())) return FALSE;
  const LvColumn& col = st->columns[static_cast<size_t>(c)];
  if (out->mask & LVCF_FMT) out->fmt = col.fmt;
  if (out->mask & LVCF_WIDTH) out->cx = col.width;
  if (out->mask & LVCF_TEXT) LV_CopyText(col.text, out->pszText, out->cchTextMax);
  if (out->mask & LVCF_SUBITEM) out->iSubItem = c;
  return TRUE;
}

// The header tells the width back (HDN_ITEMCHANGED), which the columns take.
BOOL LV_SetColumn(ListViewState* st, int c, const LVCOLUMNA* in) {
  if (!in || c < 0 || c >= static_cast<int>(st->columns.size())) return FALSE;
  LvColumn& col = st->columns[static_cast<size_t>(c)];
  // The format and title are stored at once; the width is only passed on to the header.
  if (in->mask & LVCF_FMT) col.fmt = in->fmt;
  if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK) col.text = in->pszText;
  HDITEMA hdi = LV_HeaderItem(c, *in);
  // A mask that carries nothing for the header succeeds without sending anything.
  if (!hdi.mask) return TRUE;
  // The result is the header's answer to HDM_SETITEM.
  BOOL ok = static_cast<BOOL>(SendMessage(st->header, HDM_SETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hdi)));
  if (!st->dead) InvalidateRect(st->hwnd, nullptr, TRUE);
  return ok;
}

// LVSCW_AUTOSIZE: as wide as the widest text of the column;
// LVSCW_AUTOSIZE_USEHEADER: the title too, and the last column fills the
// rest of the window.
int LV_AutoWidth(ListViewState* st, int c, bool useHeader) {
  int widest = 0;
  {
    std::vector<std::string> texts;
    texts.reserve(st->items.size());
    for (int i = 0; i < LV_Count(st) && !st->dead; ++i) texts.push_back(LV_TextOf(st, i, c));
    if (st->dead) return 0;
    LvMeasureDC m(st);
    for (const std::string& t : texts) widest = std::max(widest, m.Width(t));
    // The title is padded like a sub-item cell. With widest text 50 and title 40 in column 1: the
    // title gives 40 + 12 - 4 = 48, the larger is 50, and the width comes out at 50 + 12 = 62.
    if (useHeader) widest = std::max(widest, m.Width(st->columns[static_cast<size_t>(c)].text) + 2 * kSubItemPad - 2 * kLabelPad);
  }
  // Column 0 adds the label padding, the icon gap and, with small icons, the icon plus a second
  // gap. With 50-pixel text and 16-pixel icons: 50 + 4 + 2 + 18 = 74.
  int width = c == 0 ? widest + 2 * kLabelPad + kIconGap + (LV_SmallIconSize(st).cx ? LV_SmallIconSize(st).cx + kIconGap : 0)
                     : widest + 2 * kSubItemPad;
  if (useHeader && c == static_cast<int>(st->columns.size()) - 1) {
    // Space from the column's unscrolled left edge to the client's right edge. The last column is
    // widened to fill it.
    int rest = LV_Client(st).right - (LV_ColLeft(st, c) + st->xScroll);
    width = std::max(width, rest);
  }
  return width;
}

// LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER are negative values and are resolved first. Any
// other negative width becomes 0.
BOOL LV_SetColumnWidth(ListViewState* st, int c, int cx) {
  if (c < 0 || c >= static_cast<int>(st->columns.size())) return FALSE;
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) cx = LV_AutoWidth(st, c, cx == LVSCW_AUTOSIZE_USEHEADER);
  if (st->dead) return FALSE;
  LVCOLUMNA col{};
  col.mask = LVCF_WIDTH;
  col.cx = std::max(0, cx);
  return LV_SetColumn(st, c, &col);
}

// What the header tells: forwarded to the parent, as Windows does, and
// acted on.
LRESULT LV_HeaderNotify(ListViewState* st, WPARAM wParam, NMHEADERA* nm) {
  HWND parent = GetParent(st->hwnd);
  LRESULT answer = parent ? SendMessage(parent, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(nm)) : 0;
  if (st->dead) return answer;
  switch (nm->hdr.code) {
    case HDN_ITEMCHANGED: {
      int c = nm->iItem;
      if (c < 0 || c >= static_cast<int>(st->columns.size())) break;
      HDITEMA hdi{};
      hdi.mask = HDI_WIDTH;
      // The width is read back from the header, and the stored width is updated only if the read
      // succeeds.
      if (SendMessage(st->header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hdi)))
        st->columns[static_cast<size_t>(c)].width = hdi.cxy;
      LV_UpdateScrollBars(st);
      if (st->redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
      break;
    }
    case HDN_ITEMCLICK:
      // The column number travels in iSubItem, with item -1, and is sent only when the header acts
      // as buttons.
      if (!(LV_Style(st) & LVS_NOSORTHEADER)) LV_NotifyItem(st, LVN_COLUMNCLICK, -1, 0, nm->iItem);
      break;
    case HDN_DIVIDERDBLCLICK:
      // A double click on a divider sizes the column to its text; the title is not counted.
      LV_SetColumnWidth(st, nm->iItem, LVSCW_AUTOSIZE);
      break;
  }
  return answer;
}

// ---------------------------------------------------------------------------
// Hit testing and item rectangles
// ---------------------------------------------------------------------------

int LV_ColumnAt(const ListViewState* st, int x) {
  int left = LV_ColLeft(st, 0);
  for (int c = 0; c < LV_ColCount(st); ++c) {
    int right = left + LV_ColWidth(st, c);
    if (x >= left && x < right) return c;
    left = right;
  }
  return -1;
}

// With `subItems` set, iSubItem reports the column, and a sub-item cell counts as a label hit.
// Otherwise only the icon and label of column 0 count, unless full-row selection is on.
int LV_HitTest(const ListViewState* st, LVHITTESTINFO* ht, bool subItems) {
  if (!ht) return -1;
  RECT client = LV_Client(st);
  POINT pt = ht->pt;
  ht->flags = 0;
  ht->iItem = -1;
  ht->iSubItem = 0;
  // Outside the client area, the flags give the direction and can combine, such as LVHT_ABOVE |
  // LVHT_TOLEFT.
  if (!PtInRect(&client, pt)) {
    if (pt.y < client.top) ht->flags |= LVHT_ABOVE;
    if (pt.y >= client.bottom) ht->flags |= LVHT_BELOW;
    if (pt.x < client.left) ht->flags |= LVHT_TOLEFT;
    if (pt.x >= client.right) ht->flags |= LVHT_TORIGHT;
    return -1;
  }
  // Points over the header give row -1. Below it the row is counted from `top`: with the header at
  // 20, rows of 17 and top 10, y = 40 gives row 11.
  int row = pt.y < LV_ItemsTop(st) ? -1 : st->top + (pt.y - LV_ItemsTop(st)) / st->rowHeight;
  int col = LV_ColumnAt(st, pt.x);
  if (row < 0 || row >= LV_Count(st) || col < 0) {
    ht->flags = LVHT_NOWHERE;
    return -1;
  }
  LvParts parts = LV_Parts(st, row);
  if (PtInRect(&parts.icon, pt)) ht->flags = LVHT_ONITEMICON;
  else if (PtInRect(&parts.label, pt)) ht->flags = LVHT_ONITEMLABEL;
  else if (col > 0 && (subItems || LV_FullRow(st))) ht->flags = LVHT_ONITEMLABEL;
  else ht->flags = LVHT_NOWHERE;
  // The column is reported even when the flags say LVHT_NOWHERE.
  if (subItems) ht->iSubItem = col;
  // iItem is set only when the flags fall within LVHT_ONITEM.
  if (ht->flags & LVHT_ONITEM) ht->iItem = row;
  return ht->iItem;
}

// On entry, rc->left carries the LVIR_* code, as LVM_GETITEMRECT defines. An unknown code returns
// FALSE.
BOOL LV_GetItemRect(const ListViewState* st, int i, RECT* rc) {
  if (!rc || i < 0 || i >= LV_Count(st)) return FALSE;
  LvParts p = LV_Parts(st, i);
  switch (rc->left) {
    case LVIR_BOUNDS: *rc = LV_RowRect(st, i); return TRUE;
    case LVIR_ICON: *rc = p.icon; return TRUE;
    case LVIR_LABEL: *rc = p.label; return TRUE;
    case LVIR_SELECTBOUNDS:
      // The smallest rectangle that holds both the icon and the label.
      UnionRect(rc, &p.icon, &p.label);
      return TRUE;
  }
  return FALSE;
}

// On entry, rc->top holds the sub-item and rc->left the LVIR_* code.
BOOL LV_GetSubItemRect(const ListViewState* st, int i, RECT* rc) {
  if (!rc || i < 0 || i >= LV_Count(st)) return FALSE;
  int sub = rc->top, code = rc->left;
  if (sub < 0 || sub >= std::max(1, LV_ColCount(st))) return FALSE;
  if (sub == 0) {
    // As on Windows, the bounds of sub-item 0 are the whole row.
    rc->left = code;
    return LV_GetItemRect(st, i, rc);
  }
  RECT cell = LV_CellRect(st, i, sub);
  // Sub-items draw no icon, so LVIR_ICON gives a zero-width rectangle at the cell's left edge.
  // Other codes give the whole cell.
  if (code == LVIR_ICON) cell.right = cell.left;
  *rc = cell;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void LV_Fill(HDC hdc, const RECT& rc, COLORREF color) {
  // Opaque ExtTextOut with no text fills the rectangle in the background colour. CLR_NONE, meaning
  // transparent, and empty rectangles draw nothing.
  if (color == CLR_NONE || rc.right <= rc.left || rc.bottom <= rc.top) return;
  COLORREF old = SetBkColor(hdc, color);
  ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  SetBkColor(hdc, old);
}

// The fill for rows. CLR_DEFAULT and CLR_NONE fall back to the window background.
COLORREF LV_RowBk(const ListViewState* st) {
  return (st->textBk == CLR_DEFAULT || st->textBk == CLR_NONE) ? st->bk : st->textBk;
}

// Single line, centred vertically and cut with an ellipsis when too wide. DT_NOPREFIX keeps '&'
// literal. Transparent mode lets the fill beneath show.
void LV_DrawText(HDC hdc, const std::string& text, RECT rc, int justify, COLORREF color) {
  if (text.empty() || rc.right <= rc.left) return;
  UINT dt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (justify == LVCFMT_RIGHT) dt |= DT_RIGHT;
  else if (justify == LVCFMT_CENTER) dt |= DT_CENTER;
  SetTextColor(hdc, color);
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, dt);
}

void LV_DrawRow(ListViewState* st, HDC hdc, int i, const RECT& client) {
  LvItem* it = st->items[static_cast<size_t>(i)].get();
  DWORD style = LV_Style(st);
  // The selection is drawn only while the control has the focus, or always with LVS_SHOWSELALWAYS.
  bool selected = (it->state & LVIS_SELECTED) && (st->focused || (style & LVS_SHOWSELALWAYS));
  // Without the focus a shown selection is grey, as on Windows.
  COLORREF selBk = GetSysColor(st->focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  COLORREF selText = GetSysColor(st->focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  COLORREF rowBk = LV_RowBk(st);
  // Row text in a disabled control is drawn grey.
  COLORREF rowText = IsWindowEnabled(st->hwnd) ? st->text : GetSysColor(COLOR_GRAYTEXT);
  bool full = LV_FullRow(st);
  RECT focusRect{0, 0, 0, 0};
  for (int c = 0; c < LV_ColCount(st); ++c) {
    RECT cell = LV_CellRect(st, i, c);
    // Cells that are empty or lie outside the client area are skipped without asking for their
    // text.
    if (cell.right <= cell.left || cell.right <= client.left || cell.left >= client.right) continue;
    int justify = LV_Justify(c, LV_IsReport(st) ? st->columns[static_cast<size_t>(c)].fmt : LVCFMT_LEFT);
    LvShown shown = LV_Display(st, i, c);
    // LV_Display may have sent LVN_GETDISPINFO. If the row moved or vanished meanwhile, the rest
    // of it is not drawn.
    if (st->dead || LV_Relocate(st, it, i) != i) return;
    if (c == 0) {
      LvParts p = LV_Parts(st, i);
      LV_Fill(hdc, cell, rowBk);
      SIZE icon = LV_SmallIconSize(st);
      // Negative image indexes, such as an unanswered callback, draw no icon.
      if (icon.cx && shown.image >= 0) {
        // ILD_SELECTED blends the icon with the highlight, but only under the focused (blue)
        // selection.
        UINT ild = ILD_TRANSPARENT | (selected && st->focused ? ILD_SELECTED : 0);
        // Centred vertically in the row: a row of 17 with 16-pixel icons gives an offset of 0.
        ImageList_Draw(st->imlSmall, shown.image, hdc, p.icon.left, p.icon.top + (st->rowHeight - icon.cy) / 2, ild);
      }
      RECT hl = p.label;
      // With full-row selection, the highlight and focus frame run to the row's end, while each
      // cell fills its own part. Otherwise they cover the text plus its padding, capped at the
      // label's edge.
      if (full) {
        hl.right = LV_RowRect(st, i).right;
      } else {
        SIZE ext{0, 0};
        GetTextExtentPoint32(hdc, shown.text.c_str(), static_cast<int>(shown.text.size()), &ext);
        hl.right = std::min(p.label.right, p.label.left + ext.cx + 2 * kLabelPad);
      }
      if (selected) LV_Fill(hdc, full ? p.label : hl, selBk);
      // The focus frame covers the same area as the highlight.
      focusRect = hl;
      RECT t = p.label;
      InflateRect(&t, -kLabelPad, 0);
      LV_DrawText(hdc, shown.text, t, justify, selected ? selText : rowText);
    } else {
      LV_Fill(hdc, cell, selected && full ? selBk : rowBk);
      RECT t = cell;
      InflateRect(&t, -kSubItemPad, 0);
      LV_DrawText(hdc, shown.text, t, justify, selected && full ? selText : rowText);
    }
  }
  // Drawn last, over every column. The text and background colours are set first because the cells
  // left their own colours in the DC.
  if ((it->state & LVIS_FOCUSED) && st->focused && !IsRectEmpty(&focusRect)) {
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 255, 255));
    DrawFocusRect(hdc, &focusRect);
  }
}

// Vertical lines sit on the last pixel of each column. Horizontal lines sit on the bottom pixel of
// every row slot down to the client bottom, even past the last item, and end at the last column's
// edge.
void LV_DrawGrid(ListViewState* st, HDC hdc, const RECT& client) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(hdc, pen);
  int x = LV_ColLeft(st, 0);
  for (int c = 0; c < LV_ColCount(st); ++c) {
    x += LV_ColWidth(st, c);
    MoveToEx(hdc, x - 1, LV_ItemsTop(st), nullptr);
    LineTo(hdc, x - 1, client.bottom);
  }
  for (int y = LV_ItemsTop(st) + st->rowHeight - 1; y < client.bottom; y += st->rowHeight) {
    MoveToEx(hdc, client.left, y, nullptr);
    LineTo(hdc, std::min<int>(client.right, x), y);
  }
  SelectObject(hdc, old);
  // The pen is deleted only after the old object is back in the DC.
  DeleteObject(pen);
}

void LV_Paint(ListViewState* st) {
  PaintControl(st->hwnd, [st](HDC hdc, const RECT& update) {
    HGDIOBJ oldFont = SelectObject(hdc, st->font ? static_cast<HGDIOBJ>(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    RECT client = LV_Client(st);
    RECT area = update;
    // The header's area is excluded from the fill and the rows.
    area.top = std::max<LONG>(area.top, LV_ItemsTop(st));
    LV_Fill(hdc, area, st->bk);
    if (area.bottom > area.top && LV_Count(st) > 0) {
      // Only rows meeting the update area are drawn. With the header at 20, rows of 17, top 10 and
      // an update from y 40 to 80: first is 10 + 20/17 = 11, last is 10 + 59/17 = 13.
      int first = st->top + (area.top - LV_ItemsTop(st)) / st->rowHeight;
      int last = std::min(LV_Count(st) - 1, st->top + (area.bottom - 1 - LV_ItemsTop(st)) / st->rowHeight);
      for (int i = first; i <= last && !st->dead && i < LV_Count(st); ++i) LV_DrawRow(st, hdc, i, client);
    }
    // The grid is drawn over the rows, so row fills do not cover it.
    if (!st->dead && (st->exStyle & LVS_EX_GRIDLINES) && LV_IsReport(st)) LV_DrawGrid(st, hdc, client);
    SelectObject(hdc, oldFont);
  });
}

// ---------------------------------------------------------------------------
// Mouse and keyboard
// ---------------------------------------------------------------------------

UINT LV_KeyFlags() {
  // A negative GetKeyState value means the key was down when the current message was posted.
  UINT f = 0;
  if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
  if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
  return f;
}

// Hit-tests with sub-items so the notification carries the column. lParam is filled only when the
// point is on an item.
LRESULT LV_NotifyClick(ListViewState* st, UINT code, POINT pt) {
  LVHITTESTINFO ht{};
  ht.pt = pt;
  LV_HitTest(st, &ht, true);
  NMITEMACTIVATE nm{};
  nm.iItem = ht.iItem;
  nm.iSubItem = ht.iSubItem;
  nm.ptAction = pt;
  nm.uKeyFlags = LV_KeyFlags();
  if (ht.iItem >= 0) nm.lParam = st->items[static_cast<size_t>(ht.iItem)]->lParam;
  return LV_Notify(st, code, &nm.hdr);
}

// Gives -1 for points in a row but off the icon and label, unless full-row selection applies.
int LV_ItemAt(const ListViewState* st, POINT pt) {
  LVHITTESTINFO ht{};
  ht.pt = pt;
  return LV_HitTest(st, &ht, false);
}

// Taking the focus sends WM_SETFOCUS and NM_SETFOCUS, whose handler may destroy the control, hence
// the check that follows.
void LV_ButtonDown(ListViewState* st, LvButton button, WPARAM keys, POINT pt) {
  if (GetFocus() != st->hwnd) SetFocus(st->hwnd);
  if (st->dead) return;
  int i = LV_ItemAt(st, pt);
  bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
  // Cleared on every press, so only a plain press on a selected item can defer a selection.
  st->deferredItem = -1;
  if (i < 0) {
    // A plain click on empty space clears the selection; with Ctrl or Shift it keeps it.
    if (!ctrl && !shift) LV_DeselectAll(st, nullptr);
  } else if (button == LvButton::Right) {
    // A right press keeps a selection it lands in, for the context menu.
    if (!(st->items[static_cast<size_t>(i)]->state & LVIS_SELECTED)) LV_SelectOnly(st, i);
    else LV_SetState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
    // Right presses also move the anchor for later Shift selection.
    st->mark = i;
  } else if (!ctrl && !shift && (st->items[static_cast<size_t>(i)]->state & LVIS_SELECTED)) {
    // The selection stays for a drag; a plain click narrows it at release.
    LV_SetState(st, i, LVIS_FOCUSED, LVIS_FOCUSED);
    st->mark = i;
    // At release, LV_ButtonUp narrows the selection to this item, unless a drag began in between.
    st->deferredItem = i;
  } else {
    // Toggle is on, so Ctrl+click flips the item's selection.
    LV_SelectBy(st, i, ctrl, shift, true);
  }
  if (st->dead) return;
  // A partly visible row is left where it is, so a press does not scroll the list under the
  // pointer.
  if (i >= 0) LV_EnsureVisible(st, i, true);
  st->button = button;
  st->pressPt = pt;
  st->pressItem = i;
  // Capture keeps moves and the release coming even when the pointer leaves the window.
  SetCapture(st->hwnd);
}

// A drag starts once the pointer moves beyond SM_CXDRAG or SM_CYDRAG from the press point on
// either axis. Nothing happens without a pressed item.
void LV_MouseMove(ListViewState* st, POINT pt) {
  if (st->button == LvButton::None || st->pressItem < 0) return;
  if (std::abs(pt.x - st->pressPt.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(pt.y - st->pressPt.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  LvButton button = st->button;
  int item = st->pressItem;
  // The press ends and capture is released before LVN_BEGINDRAG, so each press sends at most one
  // drag notification.
  st->button = LvButton::None;
  st->deferredItem = -1;
  ReleaseCapture();
  // The list may have shrunk since the press.
  if (st->dead || item >= LV_Count(st)) return;
  LV_NotifyItem(st, button == LvButton::Left ? LVN_BEGINDRAG : LVN_BEGINRDRAG, item,
                st->items[static_cast<size_t>(item)]->lParam, 0, st->pressPt);
}

void LV_ButtonUp(ListViewState* st, LvButton button, POINT pt) {
  // Only the release of the tracked button counts. After a drag has begun the button is None, so
  // no click is reported.
  if (st->button != button) return;
  st->button = LvButton::None;
  int deferred = std::exchange(st->deferredItem, -1);
  ReleaseCapture();
  if (st->dead) return;
  if (button == LvButton::Left) {
    if (deferred >= 0 && deferred < LV_Count(st)) LV_SelectOnly(st, deferred);
    if (!st->dead) LV_NotifyClick(st, NM_CLICK, pt);
    return;
  }
  // A non-zero answer to NM_RCLICK suppresses WM_CONTEXTMENU. Otherwise the point is converted to
  // screen coordinates, as that message expects.
  if (LV_NotifyClick(st, NM_RCLICK, pt) || st->dead) return;
  POINT screen = pt;
  ClientToScreen(st->hwnd, &screen);
  SendMessage(st->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(st->hwnd), MAKELPARAM(screen.x, screen.y));
}

// Positive deltas scroll up, three rows a notch. Division truncates toward zero, so a leftover of
// either sign waits for the next message: -60 twice makes one notch down.
void LV_Wheel(ListViewState* st, int delta) {
  st->wheelRest += delta;
  int notches = st->wheelRest / WHEEL_DELTA;
  st->wheelRest -= notches * WHEEL_DELTA;
  if (notches) LV_ScrollTo(st, st->top - notches * kWheelRows, st->xScroll);
}

// The row Page Up / Page Down go to: the first (last) row shown, or a
// page further when the focus is already there.
int LV_PageTarget(const ListViewState* st, int focus, bool down) {
  int per = std::max(1, LV_PerPage(st));
  if (down) {
    int bottom = std::min(LV_Count(st) - 1, st->top + per - 1);
    return focus == bottom ? std::min(LV_Count(st) - 1, focus + std::max(1, per - 1)) : bottom;
  }
  return focus == st->top ? std::max(0, focus - std::max(1, per - 1)) : st->top;
}

// LVN_KEYDOWN goes out for every key, and its answer is not used. Only the arrows, Home, End, Page
// Up and Page Down move the focus.
void LV_KeyDown(ListViewState* st, WPARAM vk, LPARAM lParam) {
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  LV_Notify(st, LVN_KEYDOWN, &kd.hdr);
  if (st->dead) return;
  int count = LV_Count(st);
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  int focus = st->focus;
  int next = -1;
  switch (vk) {
    // With no focused item, Up and Down go to the first item.
    case VK_UP: next = focus < 0 ? 0 : std::max(0, focus - 1); break;
    // With count 0 this gives -1, which the check after the switch rejects.
    case VK_DOWN: next = focus < 0 ? 0 : std::min(count - 1, focus + 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = LV_PageTarget(st, focus, false); break;
    case VK_NEXT: next = LV_PageTarget(st, focus, true); break;
    // Left and Right only scroll horizontally; the selection stays.
    case VK_LEFT: LV_HScroll(st, SB_LINELEFT); return;
    case VK_RIGHT: LV_HScroll(st, SB_LINERIGHT); return;
    case VK_SPACE:
      if (focus >= 0) {
        // Space runs the same selection as a click: with Ctrl it toggles the focused item.
        LV_SelectBy(st, focus, ctrl, shift, true);
        if (!st->dead) LV_EnsureVisible(st, focus, false);
      }
      return;
    case VK_RETURN: {
      NMHDR hdr{};
      LV_Notify(st, NM_RETURN, &hdr);
      return;
    }
    default: return;
  }
  if (count == 0 || next < 0) return;
  // Toggle is off, so Ctrl+arrow moves the focus without changing the selection.
  LV_SelectBy(st, next, ctrl, shift, false);
  if (!st->dead) LV_EnsureVisible(st, next, false);
}

// Type-ahead: the typed letters find the next item whose text starts with
// them; one letter typed again and again steps through those items.
void LV_TypeAhead(ListViewState* st, char ch) {
  // Control characters such as Backspace, Tab and Enter take no part in the search.
  if (static_cast<unsigned char>(ch) < 0x20) return;
  DWORD now = static_cast<DWORD>(GetMessageTime());
  // Unsigned subtraction stays correct when the tick count wraps. A pause longer than kSearchDelay
  // starts a new search.
  bool fresh = st->search.empty() || now - st->searchTime > kSearchDelay;
  if (fresh) st->search.clear();
  // A space cannot start a search, only continue one.
  if (ch == ' ' && st->search.empty()) return;
  st->search += ch;
  st->searchTime = now;
  int count = LV_Count(st);
  if (count == 0) return;
  // Two or more presses of the same letter, ignoring case, form a repeat. "aaa" searches for "a"
  // from after the focused item, stepping through the items that start with it.
  bool repeat = st->search.size() > 1 && std::all_of(st->search.begin(), st->search.end(), [&](char c) {
                  return LV_PrefixMatch(std::string(1, c), st->search.substr(0, 1), true);
                });
  std::string key = repeat ? st->search.substr(0, 1) : st->search;
  // A longer key searches from the focused item itself, so an item that still matches stays
  // chosen. The first letter and repeats start after the focus.
  int start = (st->search.size() == 1 || repeat) ? st->focus + 1 : std::max(st->focus, 0);
  for (int n = 0; n < count && !st->dead; ++n) {
    // Wraps past the end, so each item is tried once.
    int k = (start + n) % count;
    if (k >= LV_Count(st)) break;
    if (LV_PrefixMatch(LV_TextOf(st, k, 0), key, false)) {
      LV_SelectBy(st, k, false, false, false);
      if (!st->dead) LV_EnsureVisible(st, k, false);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

void LV_Create(ListViewState* st) {
  // Colours start from the system colours; later changes come only through the LVM_SET*COLOR
  // messages.
  st->bk = GetSysColor(COLOR_WINDOW);
  st->text = GetSysColor(COLOR_WINDOWTEXT);
  DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((LV_Style(st) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  // The header is created without WS_VISIBLE; LV_LayoutHeader shows it in report view through
  // SWP_SHOWWINDOW.
  st->header = CreateWindowEx(0, WC_HEADER, nullptr, hs, 0, 0, 0, 0, st->hwnd, nullptr, nullptr, nullptr);
  LV_Measure(st);
  LV_Relayout(st);
}

void LV_Destroy(ListViewState* st) {
  // Runs the usual deletion notifications so the parent can free what the items' lParam values
  // refer to.
  LV_DeleteAll(st);
  if (!(LV_Style(st) & LVS_SHAREIMAGELISTS)) {
    for (HIMAGELIST* iml : {&st->imlNormal, &st->imlSmall, &st->imlState}) {
      if (*iml) ImageList_Destroy(*iml);
      *iml = nullptr;
    }
  }
}

// Returns the previous list. An unknown kind stores nothing and returns null. Only the small list
// changes the row height and the drawing.
HIMAGELIST LV_SetImageList(ListViewState* st, int which, HIMAGELIST himl) {
  HIMAGELIST* slot = which == LVSIL_NORMAL ? &st->imlNormal : which == LVSIL_SMALL ? &st->imlSmall
                   : which == LVSIL_STATE  ? &st->imlState
                                           : nullptr;
  if (!slot) return nullptr;
  HIMAGELIST old = std::exchange(*slot, himl);
  if (which == LVSIL_SMALL) {
    LV_Measure(st);
    LV_UpdateScrollBars(st);
    if (st->redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
  }
  return old;
}

LRESULT LV_Handle(ListViewState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  // Unpacked for every message but meaningful only for the mouse messages.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE:
      LV_Create(st);
      return 0;
    case WM_DESTROY:
      LV_Destroy(st);
      return 0;
    case WM_SIZE:
      // During LV_UpdateScrollBars the bars themselves resize the client, and that loop places the
      // header again on its own.
      if (!st->updatingScroll) {
        LV_LayoutHeader(st);
        LV_UpdateScrollBars(st);
      }
      if (st->redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      // Only GWL_STYLE changes cause a new layout; extended window style changes are ignored.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        LV_Measure(st);
        LV_Relayout(st);
      }
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (st->header) SendMessage(st->header, WM_SETFONT, wParam, lParam);
      LV_Measure(st);
      LV_LayoutHeader(st);
      LV_UpdateScrollBars(st);
      // The low word of lParam is WM_SETFONT's redraw flag.
      if (LOWORD(lParam) && st->redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETREDRAW:
      // The window stays visible; only the drawing waits.
      st->redraw = wParam != 0;
      if (st->redraw) LV_Relayout(st);
      return 0;
    case WM_ERASEBKGND: {
      RECT rc = LV_Client(st);
      LV_Fill(reinterpret_cast<HDC>(wParam), rc, st->bk);
      // Returning 1 tells Windows the background is erased; WM_PAINT fills its update area again
      // anyway.
      return 1;
    }
    case WM_PAINT:
      LV_Paint(st);
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass on the arrow keys and characters, for keyboard navigation
      // and type-ahead.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      st->focused = true;
      NMHDR hdr{};
      LV_Notify(st, NM_SETFOCUS, &hdr);
      if (!st->dead && st->redraw) LV_InvalidateItems(st);
      return 0;
    }
    case WM_KILLFOCUS: {
      st->focused = false;
      NMHDR hdr{};
      LV_Notify(st, NM_KILLFOCUS, &hdr);
      if (!st->dead && st->redraw) LV_InvalidateItems(st);
      return 0;
    }
    case WM_ENABLE:
      if (st->redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      LV_ButtonDown(st, LvButton::Left, wParam, pt);
      return 0;
    case WM_RBUTTONDOWN:
      LV_ButtonDown(st, LvButton::Right, wParam, pt);
      return 0;
    case WM_LBUTTONDBLCLK:
      LV_NotifyClick(st, NM_DBLCLK, pt);
      return 0;
    case WM_RBUTTONDBLCLK:
      LV_NotifyClick(st, NM_RDBLCLK, pt);
      return 0;
    case WM_MOUSEMOVE:
      LV_MouseMove(st, pt);
      return 0;
    case WM_LBUTTONUP:
      LV_ButtonUp(st, LvButton::Left, pt);
      return 0;
    case WM_RBUTTONUP:
      LV_ButtonUp(st, LvButton::Right, pt);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture lost to another window cancels the press and any deferred selection.
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        st->button = LvButton::None;
        st->deferredItem = -1;
      }
      return 0;
    case WM_KEYDOWN:
      LV_KeyDown(st, wParam, lParam);
      return 0;
    case WM_CHAR:
      LV_TypeAhead(st, static_cast<char>(wParam));
      return 0;
    case WM_VSCROLL:
      LV_VScroll(st, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      LV_HScroll(st, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      LV_Wheel(st, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // Only the header's notifications are handled here; others get 0.
      if (hdr && hdr->hwndFrom == st->header) return LV_HeaderNotify(st, wParam, reinterpret_cast<NMHEADERA*>(lParam));
      return 0;
    }

    case LVM_GETBKCOLOR: return static_cast<LRESULT>(st->bk);
    // Setting a colour repaints nothing; the next paint uses it.
    case LVM_SETBKCOLOR: st->bk = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(st->text);
    case LVM_SETTEXTCOLOR: st->text = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(st->textBk);
    case LVM_SETTEXTBKCOLOR: st->textBk = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? st->imlNormal
                                       : wParam == LVSIL_SMALL ? st->imlSmall
                                       : wParam == LVSIL_STATE ? st->imlState
                                                               : nullptr);
    case LVM_SETIMAGELIST:
      return reinterpret_cast<LRESULT>(LV_SetImageList(st, static_cast<int>(wParam), reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_GETITEMCOUNT: return LV_Count(st);
    // Only reserves capacity; the number of items does not change.
    case LVM_SETITEMCOUNT: st->items.reserve(wParam); return TRUE;
    case LVM_GETITEMA: return LV_GetItem(st, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA: return LV_SetItem(st, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMA: return LV_Insert(st, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM: return LV_Delete(st, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return LV_DeleteAll(st);
    case LVM_GETNEXTITEM: return LV_GetNext(st, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_FINDITEMA: return LV_Find(st, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETITEMRECT: return LV_GetItemRect(st, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_GETSUBITEMRECT: return LV_GetSubItemRect(st, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_GETSTRINGWIDTHA: {
      auto* s = reinterpret_cast<LPCSTR>(lParam);
      // A measuring DC is opened for this one measurement and released at once.
      return s ? LvMeasureDC(st).Width(s) : 0;
    }
    case LVM_HITTEST: return LV_HitTest(st, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return LV_HitTest(st, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: return LV_EnsureVisible(st, static_cast<int>(wParam), lParam != 0);
    case LVM_SCROLL: {
      // Rows scroll whole: dy goes to the nearest number of rows.
      int dy = static_cast<int>(lParam);
      // Rounds to the nearest row: with rows of 17, dy 25 gives (25 + 8) / 17 = 1 row and dy 8
      // gives 0.
      int rows = (std::abs(dy) + st->rowHeight / 2) / st->rowHeight;
      LV_ScrollTo(st, st->top + (dy < 0 ? -rows : rows), st->xScroll + static_cast<int>(wParam));
      return TRUE;
    }
    case LVM_REDRAWITEMS: {
      // wParam is the first item and lParam the last, limited to the shown rows, counting the
      // partly visible one at the bottom.
      int last = std::min(static_cast<int>(lParam), st->top + LV_PerPage(st));
      for (int i = std::max(static_cast<int>(wParam), st->top); i <= last && i < LV_Count(st); ++i) LV_InvalidateRow(st, i);
      return TRUE;
    }
    case LVM_UPDATE:
      LV_InvalidateRow(st, static_cast<int>(wParam));
      return TRUE;
    case LVM_GETCOLUMNA: return LV_GetColumn(st, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: return LV_SetColumn(st, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNA:
      return LV_InsertColumn(st, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: return LV_DeleteColumn(st, static_cast<int>(wParam));
    case LVM_GETCOLUMNWIDTH: {
      int c = static_cast<int>(wParam);
      return c >= 0 && c < static_cast<int>(st->columns.size()) ? st->columns[static_cast<size_t>(c)].width : 0;
    }
    // The cast to short keeps the negative LVSCW_* values intact.
    case LVM_SETCOLUMNWIDTH: return LV_SetColumnWidth(st, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(st->header);
    case LVM_GETTOPINDEX: return st->top;
    case LVM_GETCOUNTPERPAGE: return LV_PerPage(st);
    case LVM_SETITEMSTATE:
      return LV_SetItemStateMsg(st, static_cast<int>(wParam), reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMSTATE: {
      int i = static_cast<int>(wParam);
      return i >= 0 && i < LV_Count(st) ? (st->items[static_cast<size_t>(i)]->state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item || !item->pszText || item->cchTextMax <= 0) return 0;
      // The copy keeps the caller's buffer, size and iSubItem, so LV_GetItem writes straight into
      // the caller's buffer.
      LVITEMA get = *item;
      get.mask = LVIF_TEXT;
      get.iItem = static_cast<int>(wParam);
      if (!LV_GetItem(st, &get)) {
        item->pszText[0] = '\0';
        return 0;
      }
      // The length of the text now in the buffer, after any truncation.
      return static_cast<LRESULT>(strlen(item->pszText));
    }
    case LVM_SETITEMTEXTA: {
      auto* item = reinterpret_cast<const LVITEMA*>(lParam);
      return item ? LV_SetSubText(st, static_cast<int>(wParam), item->iSubItem, item->pszText) : FALSE;
    }
    case LVM_SORTITEMS: return LV_Sort(st, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    case LVM_GETSELECTEDCOUNT: return st->selCount;
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(st->exStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // A zero wParam means every extended style bit may change.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      DWORD old = st->exStyle;
      st->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if (st->exStyle != old && st->redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETSELECTIONMARK: return st->mark;
    // Returns the previous mark; the new value is stored without a range check.
    case LVM_SETSELECTIONMARK: return std::exchange(st->mark, static_cast<int>(lParam));
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ListViewWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ListViewState>(hwnd, msg, wParam, lParam, LV_Handle);
}

}  // namespace

namespace bfwin {

// The header class is registered first, since LV_Create creates a header. CS_DBLCLKS makes the
// double-click messages arrive.
void RegisterListViewClass() {
  RegisterHeaderClass();
  RegisterControlClass(WC_LISTVIEW, ListViewWndProc, CS_DBLCLKS);
}

}  // namespace bfwin
