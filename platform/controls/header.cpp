// The "SysHeader32" control: a row of column titles drawn as classic
// buttons. Dragging a divider widens the column on its left; with
// HDS_BUTTONS a click on a title tells the parent (HDN_ITEMCLICK).

#include <algorithm>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_header.h"

using namespace bfwin::ctl;

namespace {

// One column: its width in pixels (never negative once set through Header_Apply), its title, HDF_
// format flags and the caller's lParam; a new item starts left-justified with empty text.
struct HeaderItem {
  int width = 0;
  std::string text;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
};

// None is idle; Press is a left button held on a title of an HDS_BUTTONS header; Track is a
// divider being dragged to resize dragItem.
enum class HeaderDrag { None, Press, Track };

// drag, dragItem and pressedShown describe the single gesture in progress; Header_EndDrag and
// WM_CAPTURECHANGED put all three back to idle together.
struct HeaderState : GuardedState {
  std::vector<HeaderItem> items;
  HFONT font = nullptr;
  HeaderDrag drag = HeaderDrag::None;
  int dragItem = -1;
  bool pressedShown = false;  // the pressed title is drawn pushed in
  int trackOffset = 0;        // the press's x less the divider's
  // The width last reported in HDN_TRACK, so pointer moves that leave the width unchanged send
  // nothing.
  int trackWidth = 0;
};

// How far either side of a divider the pointer grabs it.
const int kDividerGrab = 5;
// Title text stands this far from the item's edges (three edge widths).
const int kTextMargin = 6;

int Header_Count(const HeaderState* st) { return static_cast<int>(st->items.size()); }

// Sums the widths of the items before i, so with widths 80 and 120 item 1 spans x 80 to 200; top
// and bottom are the client's. i must be a valid index because it is used unchecked.
RECT Header_ItemRect(const HeaderState* st, int i) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  int left = 0;
  for (int k = 0; k < i; ++k) left += st->items[static_cast<size_t>(k)].width;
  rc.left = left;
  rc.right = left + st->items[static_cast<size_t>(i)].width;
  return rc;
}

// Without a font of its own a header writes in the GUI font, as the list
// view does.
HGDIOBJ Header_Font(const HeaderState* st) {
  return st->font ? static_cast<HGDIOBJ>(st->font) : GetStockObject(DEFAULT_GUI_FONT);
}

// The old object is selected back before the DC is released, so the borrowed DC is returned as it
// was found.
int Header_FontHeight(const HeaderState* st) {
  HDC dc = GetDC(st->hwnd);
  HGDIOBJ old = SelectObject(dc, Header_Font(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(st->hwnd, dc);
  return tm.tmHeight;
}

// Which title or divider a client point is on.
void Header_HitTest(const HeaderState* st, HDHITTESTINFO* ht) {
  RECT client;
  GetClientRect(st->hwnd, &client);
  POINT pt = ht->pt;
  ht->iItem = -1;
  ht->flags = 0;
  if (!PtInRect(&client, pt)) {
    if (pt.y < client.top) ht->flags |= HHT_ABOVE;
    if (pt.y >= client.bottom) ht->flags |= HHT_BELOW;
    if (pt.x < client.left) ht->flags |= HHT_TOLEFT;
    if (pt.x >= client.right) ht->flags |= HHT_TORIGHT;
    return;
  }
  // Dividers within reach of the point. Where a column was dragged to
  // nothing its divider lies on the one before it: left of the line the
  // pointer takes the wider column, right of it the narrowed one, so that
  // both can be widened again.
  int first = -1, last = -1, firstRight = 0, left = 0;
  // Trace with widths 100, 0, 50: dividers lie at 100, 100 and 150. At x=98 items 0 and 1 are in
  // reach, first=0, last=1, firstRight=100, and 98<100 picks item 0; at x=102 it picks item 1, the
  // zero-width one.
  for (int i = 0; i < Header_Count(st); ++i) {
    int right = left + st->items[static_cast<size_t>(i)].width;
    if (pt.x >= right - kDividerGrab && pt.x < right + kDividerGrab) {
      if (first < 0) {
        first = i;
        firstRight = right;
      }
      last = i;
    }
    // Only the first item whose span holds the point is kept; a zero-width item has an empty span
    // and never matches.
    if (ht->iItem < 0 && pt.x >= left && pt.x < right) ht->iItem = i;
    left = right;
  }
  // A divider wins over the title it sits in, so the pointer near an edge always resizes rather
  // than clicks.
  if (first >= 0) {
    ht->flags = HHT_ONDIVIDER;
    ht->iItem = pt.x < firstRight ? first : last;
    return;
  }
  if (ht->iItem >= 0) {
    ht->flags = HHT_ONHEADER;
    return;
  }
  // Inside the client but past the last title: iItem stays -1.
  ht->flags = HHT_NOWHERE;
}

// The parent's reply is returned as is; callers treat a non-zero reply to a *CHANGING or *TRACK
// code as a veto.
LRESULT Header_Notify(HeaderState* st, UINT code, int item, HDITEMA* pitem, int button = 0) {
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return SendNotify(st->hwnd, code, &nm.hdr);
}

// Only fields named in mask change; a negative width becomes 0, a null text becomes empty, and
// LPSTR_TEXTCALLBACK leaves the stored text as it was.
void Header_Apply(HeaderItem* item, const HDITEMA& in) {
  if (in.mask & HDI_WIDTH) item->width = std::max(0, in.cxy);
  if ((in.mask & HDI_TEXT) && in.pszText != LPSTR_TEXTCALLBACK) item->text = in.pszText ? in.pszText : "";
  if (in.mask & HDI_FORMAT) item->fmt = in.fmt;
  if (in.mask & HDI_LPARAM) item->lParam = in.lParam;
}

// HDM_SETITEM and the width changes of a drag: asked, made, then told.
BOOL Header_Change(HeaderState* st, int i, const HDITEMA& in) {
  if (i < 0 || i >= Header_Count(st)) return FALSE;
  HDITEMA copy = in;
  // The parent sees a copy and may edit it, but `in` is what gets applied. Sending may destroy the
  // window, hence the dead check.
  if (Header_Notify(st, HDN_ITEMCHANGING, i, &copy) || st->dead) return FALSE;
  // The parent may have deleted items while handling the notification, so the index is checked
  // again before use.
  if (i >= Header_Count(st)) return FALSE;
  Header_Apply(&st->items[static_cast<size_t>(i)], in);
  InvalidateRect(st->hwnd, nullptr, TRUE);
  Header_Notify(st, HDN_ITEMCHANGED, i, &copy);
  return TRUE;
}

// Goes through Header_Change so the parent is asked and told about every width change, drags
// included.
BOOL Header_SetWidth(HeaderState* st, int i, int width) {
  HDITEMA hdi{};
  hdi.mask = HDI_WIDTH;
  hdi.cxy = width;
  return Header_Change(st, i, hdi);
}

// The index is clamped: with 3 items at=-5 inserts at 0 and at=99 appends at 3; the index actually
// used is returned. No notification is sent.
int Header_Insert(HeaderState* st, int at, const HDITEMA* in) {
  if (!in) return -1;
  at = std::clamp(at, 0, Header_Count(st));
  HeaderItem item;
  Header_Apply(&item, *in);
  st->items.insert(st->items.begin() + at, std::move(item));
  InvalidateRect(st->hwnd, nullptr, TRUE);
  return at;
}

// Text is cut to cchTextMax-1 characters and always terminated: "Name" with cchTextMax 3 gives
// "Na".
BOOL Header_Read(const HeaderState* st, int i, HDITEMA* out) {
  if (!out || i < 0 || i >= Header_Count(st)) return FALSE;
  const HeaderItem& item = st->items[static_cast<size_t>(i)];
  if (out->mask & HDI_WIDTH) out->cxy = item.width;
  if (out->mask & HDI_FORMAT) out->fmt = item.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = item.lParam;
  if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
    size_t n = std::min(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
    item.text.copy(out->pszText, n);
    out->pszText[n] = '\0';
  }
  return TRUE;
}

// The header takes the layout rectangle's full width at its top, font height plus 4 tall (0 with
// HDS_HIDDEN), and the rectangle's top moves down by that height so the caller lays the rest out
// below it.
BOOL Header_Place(HeaderState* st, HDLAYOUT* layout) {
  if (!layout || !layout->prc || !layout->pwpos) return FALSE;
  DWORD style = StyleOf(st->hwnd);
  int height = (style & HDS_HIDDEN) ? 0 : Header_FontHeight(st) + 4;
  RECT* rc = layout->prc;
  WINDOWPOS* wp = layout->pwpos;
  wp->hwnd = st->hwnd;
  wp->hwndInsertAfter = nullptr;
  wp->x = rc->left;
  wp->y = rc->top;
  wp->cx = rc->right - rc->left;
  wp->cy = height;
  wp->flags = SWP_NOZORDER | SWP_NOACTIVATE;
  rc->top += height;
  return TRUE;
}

// Pressed titles are flat with a shadow frame and their text shifted one pixel down and right;
// others are raised buttons. A null item draws the button alone.
void Header_DrawItem(HeaderState* st, HDC hdc, const RECT& rc, const HeaderItem* item, bool pressed) {
  RECT r = rc;
  if (pressed) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
  }
  if (!item || item->text.empty()) return;
  RECT t = rc;
  InflateRect(&t, -kTextMargin, 0);
  if (pressed) OffsetRect(&t, 1, 1);
  UINT dt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  // Any justification other than right or centre draws left, the DrawText default.
  if ((item->fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) dt |= DT_RIGHT;
  else if ((item->fmt & HDF_JUSTIFYMASK) == HDF_CENTER) dt |= DT_CENTER;
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, item->text.c_str(), -1, &t, dt);
}

void Header_Paint(HeaderState* st) {
  PaintControl(st->hwnd, [st](HDC hdc, const RECT&) {
    HGDIOBJ oldFont = SelectObject(hdc, Header_Font(st));
    RECT client;
    GetClientRect(st->hwnd, &client);
    int right = 0;
    for (int i = 0; i < Header_Count(st); ++i) {
      RECT rc = Header_ItemRect(st, i);
      right = rc.right;
      // Zero-width columns are skipped, but `right` still advances past them so the trailing blank
      // starts after the last column.
      if (rc.right <= rc.left) continue;
      // Drawn pushed in only while the pointer is still over the pressed title.
      bool pressed = st->drag == HeaderDrag::Press && st->dragItem == i && st->pressedShown;
      Header_DrawItem(st, hdc, rc, &st->items[static_cast<size_t>(i)], pressed);
    }
    // The space after the last title is one more blank button.
    if (right < client.right) {
      RECT rest = client;
      rest.left = right;
      Header_DrawItem(st, hdc, rest, nullptr, false);
    }
    SelectObject(hdc, oldFont);
  });
}

// The state is cleared before ReleaseCapture, so the WM_CAPTURECHANGED this causes finds no
// gesture and does nothing more.
void Header_EndDrag(HeaderState* st) {
  st->drag = HeaderDrag::None;
  st->dragItem = -1;
  st->pressedShown = false;
  if (GetCapture() == st->hwnd) ReleaseCapture();
}

// x less trackOffset is where the divider would be. Divider at 200 pressed at 203 gives offset 3;
// moving to 253 over an item starting at 80 gives 253-3-80=170.
int Header_TrackWidth(HeaderState* st, int x) {
  RECT rc = Header_ItemRect(st, st->dragItem);
  return std::max(0, x - st->trackOffset - rc.left);
}

void Header_ButtonDown(HeaderState* st, POINT pt) {
  HDHITTESTINFO ht{};
  ht.pt = pt;
  Header_HitTest(st, &ht);
  if (ht.flags & HHT_ONDIVIDER) {
    HDITEMA hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = st->items[static_cast<size_t>(ht.iItem)].width;
    // The parent can veto the drag, destroy the window or delete items while handling
    // HDN_BEGINTRACK; each case ends here.
    if (Header_Notify(st, HDN_BEGINTRACK, ht.iItem, &hdi) || st->dead || ht.iItem >= Header_Count(st)) return;
    st->drag = HeaderDrag::Track;
    st->dragItem = ht.iItem;
    // Keeping the grab point's distance from the divider stops the divider jumping under the
    // pointer on the first move.
    st->trackOffset = pt.x - Header_ItemRect(st, ht.iItem).right;
    st->trackWidth = st->items[static_cast<size_t>(ht.iItem)].width;
    SetCapture(st->hwnd);
  } else if ((ht.flags & HHT_ONHEADER) && (StyleOf(st->hwnd) & HDS_BUTTONS)) {
    st->drag = HeaderDrag::Press;
    st->dragItem = ht.iItem;
    st->pressedShown = true;
    SetCapture(st->hwnd);
    InvalidateRect(st->hwnd, nullptr, TRUE);
  }
}

void Header_MouseMove(HeaderState* st, POINT pt) {
  if (st->drag == HeaderDrag::Track) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    int width = Header_TrackWidth(st, pt.x);
    if (width == st->trackWidth) return;
    st->trackWidth = width;
    HDITEMA hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = width;
    int item = st->dragItem;
    if (Header_Notify(st, HDN_TRACK, item, &hdi)) {
      if (!st->dead) Header_EndDrag(st);
      return;
    }
    if (st->dead || st->drag != HeaderDrag::Track) return;
    // Without HDS_FULLDRAG the width is only reported during the drag and applied on release.
    if (StyleOf(st->hwnd) & HDS_FULLDRAG) Header_SetWidth(st, item, width);
  } else if (st->drag == HeaderDrag::Press) {
    // The pushed look follows the pointer: leaving the title redraws it raised, coming back
    // redraws it pushed.
    RECT rc = Header_ItemRect(st, st->dragItem);
    bool inside = PtInRect(&rc, pt) != 0;
    if (inside != st->pressedShown) {
      st->pressedShown = inside;
      InvalidateRect(st->hwnd, &rc, TRUE);
    }
  }
}

void Header_ButtonUp(HeaderState* st, POINT pt) {
  // Saved because Header_EndDrag clears these fields before they are used.
  HeaderDrag drag = st->drag;
  int item = st->dragItem;
  bool clicked = st->pressedShown;
  Header_EndDrag(st);
  if (st->dead) return;
  if (drag == HeaderDrag::Track) {
    // Same formula as Header_TrackWidth, written out because dragItem is already -1 here.
    int width = std::max(0, pt.x - st->trackOffset - Header_ItemRect(st, item).left);
    HDITEMA hdi{};
    hdi.mask = HDI_WIDTH;
    hdi.cxy = width;
    if (Header_Notify(st, HDN_ENDTRACK, item, &hdi) || st->dead) return;
    // With HDS_FULLDRAG moves were applied already, so the width is set only if the release point
    // differs; otherwise it is always set.
    if (!(StyleOf(st->hwnd) & HDS_FULLDRAG) || width != st->items[static_cast<size_t>(item)].width)
      Header_SetWidth(st, item, width);
  } else if (drag == HeaderDrag::Press) {
    InvalidateRect(st->hwnd, nullptr, TRUE);
    // Clicked only when released over the title that was pressed.
    if (clicked) Header_Notify(st, HDN_ITEMCLICK, item, nullptr, 0);
  }
}

LRESULT Header_Handle(HeaderState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_PAINT:
      Header_Paint(st);
      return 0;
    case WM_SETFONT:
      // The handle is stored, not copied, and nothing here deletes it; a non-zero low word of
      // lParam asks for a redraw.
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETCURSOR: {
      // Outside the client area the default cursor handling applies.
      if (LOWORD(lParam) != HTCLIENT) break;
      HDHITTESTINFO ht{};
      GetCursorPos(&ht.pt);
      ScreenToClient(hwnd, &ht.pt);
      Header_HitTest(st, &ht);
      if (!(ht.flags & HHT_ONDIVIDER)) break;
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      Header_ButtonDown(st, pt);
      return 0;
    case WM_LBUTTONDBLCLK: {
      HDHITTESTINFO ht{};
      ht.pt = pt;
      Header_HitTest(st, &ht);
      if (ht.flags & HHT_ONDIVIDER) Header_Notify(st, HDN_DIVIDERDBLCLICK, ht.iItem, nullptr);
      else Header_ButtonDown(st, pt);  // a quick second click is a click
      return 0;
    }
    case WM_MOUSEMOVE:
      Header_MouseMove(st, pt);
      return 0;
    case WM_LBUTTONUP:
      Header_ButtonUp(st, pt);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window abandons the gesture without HDN_ENDTRACK or
      // HDN_ITEMCLICK; widths already applied by a full drag stay.
      if (st->drag != HeaderDrag::None && reinterpret_cast<HWND>(lParam) != hwnd) {
        st->drag = HeaderDrag::None;
        st->dragItem = -1;
        st->pressedShown = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case HDM_GETITEMCOUNT:
      return Header_Count(st);
    case HDM_INSERTITEMA:
      return Header_Insert(st, static_cast<int>(wParam), reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Header_Count(st)) return FALSE;
      st->items.erase(st->items.begin() + i);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMA:
      return Header_Read(st, static_cast<int>(wParam), reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA:
      if (!lParam) return FALSE;
      return Header_Change(st, static_cast<int>(wParam), *reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_LAYOUT:
      return Header_Place(st, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
      auto* ht = reinterpret_cast<HDHITTESTINFO*>(lParam);
      // Returns the hit item, or -1 for none or a null pointer.
      if (!ht) return -1;
      Header_HitTest(st, ht);
      return ht->iItem;
    }
    case HDM_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (!rc || i < 0 || i >= Header_Count(st)) return FALSE;
      *rc = Header_ItemRect(st, i);
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK HeaderWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<HeaderState>(hwnd, msg, wParam, lParam, Header_Handle);
}

}  // namespace

namespace bfwin {

// CS_DBLCLKS turns a fast second click into WM_LBUTTONDBLCLK, which is why that message handles
// dividers and ordinary presses alike.
void RegisterHeaderClass() { RegisterControlClass(WC_HEADER, HeaderWndProc, CS_DBLCLKS); }

}  // namespace bfwin
