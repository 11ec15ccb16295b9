// The "ComboBoxEx32" control: an owner-drawn "ComboBox" child that fills
// it, with the items' images and indents drawn here. The child keeps the
// texts and does the selecting; the images, indents and program values are
// kept here, item for item in the child's order.

#include <algorithm>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_comboboxex.h"

using namespace bfwin::ctl;

namespace {

// One item's image indexes, indent and program value, kept beside the child's own copy of its
// text. Any field the insert's mask leaves out stays zero.
struct ExItem {
  std::string text;
  int image = 0;
  int selImage = 0;
  int overlay = 0;
  int indent = 0;
  LPARAM lParam = 0;
};

// The control's state: the child "ComboBox", the items in the child's order, and the image list
// and font the rows are drawn with. Every change to the child's list is matched here at the same
// index, so both lists stay parallel.
struct ComboExState : GuardedState {
  HWND combo = nullptr;
  std::vector<ExItem> items;
  HIMAGELIST iml = nullptr;
  HFONT font = nullptr;
  bool fitting = false;  // our own change of height, not the program's
};

// Pixels per indent step, and the gaps around the image and the label.
const int kIndentStep = 10;
const int kImageLeft = 2;
const int kImageGap = 4;
const int kLabelPad = 2;

int CBX_Count(const ComboExState* st) { return static_cast<int>(st->items.size()); }
bool CBX_Valid(const ComboExState* st, INT_PTR i) { return i >= 0 && i < CBX_Count(st); }

// Before the child exists, or when it could not be made, every message meant for it answers
// CB_ERR.
LRESULT CBX_Combo(const ComboExState* st, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return st->combo ? SendMessage(st->combo, msg, wParam, lParam) : CB_ERR;
}

// The image list's icon size, or zero by zero without an image list, so that no room is kept for
// images.
SIZE CBX_ImageSize(const ComboExState* st) {
  int cx = 0, cy = 0;
  if (st->iml) ImageList_GetIconSize(st->iml, &cx, &cy);
  return SIZE{cx, cy};
}

// One row is two pixels higher than the taller of the font and the images. With a 13-pixel font
// and 16-pixel images, rows are 18 pixels.
int CBX_ItemHeight(const ComboExState* st) {
  TEXTMETRIC tm = ControlTextMetrics(st->hwnd, st->font);
  return std::max(static_cast<int>(tm.tmHeight) + 2, static_cast<int>(CBX_ImageSize(st).cy) + 2);
}

// The control is as high as the child's closed field, as a combo box is.
void CBX_FitToCombo(ComboExState* st) {
  // The child's window rectangle already gives the height of the closed field, whatever height the
  // list opens to.
  if (!st->combo) return;
  RECT wr, cr;
  GetWindowRect(st->hwnd, &wr);
  GetWindowRect(st->combo, &cr);
  // Resizing this window sends it WM_WINDOWPOSCHANGING. The flag makes that handler leave the
  // child alone; without it, the child would get the closed height as the height its list opens
  // to.
  st->fitting = true;
  SetWindowPos(st->hwnd, nullptr, 0, 0, wr.right - wr.left, cr.bottom - cr.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  st->fitting = false;
}

// Rows as high as the font or the images need, whichever is more.
void CBX_Refit(ComboExState* st) {
  int h = CBX_ItemHeight(st);
  // A height for item -1 sets the selection field and a height for item 0 sets the list's rows.
  // Both follow the font and the images.
  CBX_Combo(st, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h);
  CBX_Combo(st, CB_SETITEMHEIGHT, 0, h);
  // The field's height may have changed, so the control's own height follows it.
  CBX_FitToCombo(st);
  if (st->combo) InvalidateRect(st->combo, nullptr, TRUE);
}

bool CBX_Create(ComboExState* st, const CREATESTRUCT* cs) {
  // The low two style bits choose simple, drop-down or drop-down list. When none of them is given,
  // the child is a drop-down list.
  DWORD type = static_cast<DWORD>(cs->style) & CBS_DROPDOWNLIST;
  if (!type) type = CBS_DROPDOWNLIST;
  // The rows are drawn here through WM_DRAWITEM, but the child keeps the strings itself
  // (CBS_HASSTRINGS), so its selecting and text messages work on it directly.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | type | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                (static_cast<DWORD>(cs->style) & (CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL));
  // The child gets the control's id as its hMenu, so its WM_COMMAND messages carry the control's
  // id.
  st->combo = CreateWindowEx(0, "ComboBox", nullptr, style, 0, 0, cs->cx, cs->cy, st->hwnd, cs->hMenu,
                             cs->hInstance, nullptr);
  // Creating the child runs messages (WM_MEASUREITEM comes here) that can reach the parent, and
  // the parent may destroy this control meanwhile.
  if (!st->combo || st->dead) return false;
  CBX_FitToCombo(st);
  return true;
}

int CBX_Insert(ComboExState* st, const COMBOBOXEXITEMA* p) {
  if (!p) return -1;
  INT_PTR at = p->iItem;
  // -1 appends: with three items the item goes in at 3. A place past the end is refused.
  if (at == -1) at = CBX_Count(st);
  if (at < 0 || at > CBX_Count(st)) return -1;
  ExItem item;
  // Without text, or with LPSTR_TEXTCALLBACK, the item's text stays empty.
  if ((p->mask & CBEIF_TEXT) && p->pszText && p->pszText != LPSTR_TEXTCALLBACK) item.text = p->pszText;
  if (p->mask & CBEIF_IMAGE) item.image = p->iImage;
  if (p->mask & CBEIF_SELECTEDIMAGE) item.selImage = p->iSelectedImage;
  if (p->mask & CBEIF_OVERLAY) item.overlay = p->iOverlay;
  if (p->mask & CBEIF_INDENT) item.indent = p->iIndent;
  if (p->mask & CBEIF_LPARAM) item.lParam = p->lParam;
  // The child answers with the place where the text really went. The item is stored at that same
  // place.
  LRESULT r = CBX_Combo(st, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(item.text.c_str()));
  if (r < 0) return -1;
  st->items.insert(st->items.begin() + static_cast<int>(r), std::move(item));
  return static_cast<int>(r);
}

BOOL CBX_GetItem(ComboExState* st, COMBOBOXEXITEMA* p) {
  if (!p) return FALSE;
  // -1 asks for the selected item. With no selection, CB_GETCURSEL gives CB_ERR, which fails the
  // range check.
  INT_PTR i = p->iItem == -1 ? CBX_Combo(st, CB_GETCURSEL) : p->iItem;
  if (!CBX_Valid(st, i)) return FALSE;
  const ExItem& item = st->items[static_cast<size_t>(i)];
  // The text is cut to cchTextMax and always terminated.
  if (p->mask & CBEIF_TEXT) CopyTextOut(item.text, p->pszText, p->cchTextMax);
  if (p->mask & CBEIF_IMAGE) p->iImage = item.image;
  if (p->mask & CBEIF_SELECTEDIMAGE) p->iSelectedImage = item.selImage;
  if (p->mask & CBEIF_OVERLAY) p->iOverlay = item.overlay;
  if (p->mask & CBEIF_INDENT) p->iIndent = item.indent;
  if (p->mask & CBEIF_LPARAM) p->lParam = item.lParam;
  return TRUE;
}

BOOL CBX_SetItem(ComboExState* st, const COMBOBOXEXITEMA* p) {
  if (!p || !CBX_Valid(st, p->iItem)) return FALSE;
  auto i = static_cast<size_t>(p->iItem);
  ExItem& item = st->items[i];
  if (p->mask & CBEIF_IMAGE) item.image = p->iImage;
  if (p->mask & CBEIF_SELECTEDIMAGE) item.selImage = p->iSelectedImage;
  if (p->mask & CBEIF_OVERLAY) item.overlay = p->iOverlay;
  if (p->mask & CBEIF_INDENT) item.indent = p->iIndent;
  if (p->mask & CBEIF_LPARAM) item.lParam = p->lParam;
  if ((p->mask & CBEIF_TEXT) && p->pszText && p->pszText != LPSTR_TEXTCALLBACK) {
    // The child keeps the text: the item is put back in its place, selection kept.
    item.text = p->pszText;
    // The selection is read first so that it can be set back once the string has been replaced.
    LRESULT sel = CBX_Combo(st, CB_GETCURSEL);
    CBX_Combo(st, CB_DELETESTRING, i);
    CBX_Combo(st, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(item.text.c_str()));
    if (sel >= 0) CBX_Combo(st, CB_SETCURSEL, static_cast<WPARAM>(sel));
  }
  // An image, the indent or the text may have changed, so every row is drawn again.
  if (st->combo) InvalidateRect(st->combo, nullptr, TRUE);
  return TRUE;
}

LRESULT CBX_Delete(ComboExState* st, WPARAM index) {
  // The index is checked against the items here, so the child's list and the items only ever
  // change together.
  if (!CBX_Valid(st, static_cast<INT_PTR>(index))) return CB_ERR;
  // CB_DELETESTRING gives the number of items left, which is also this message's answer.
  LRESULT left = CBX_Combo(st, CB_DELETESTRING, index);
  if (left < 0) return left;
  st->items.erase(st->items.begin() + static_cast<int>(index));
  return left;
}

// An item as the list or the selection field shows it: the image (the
// selected image while highlighted in the list) and the label, only the
// label highlighted, as on Windows.
void CBX_DrawItem(ComboExState* st, const DRAWITEMSTRUCT* dis) {
  HDC hdc = dis->hDC;
  RECT rc = dis->rcItem;
  // ODS_COMBOBOXEDIT marks the selection field. The field gets no indent, and its background is
  // not filled here.
  bool field = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  if (!field) FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
  // itemID is -1 for an empty list or an empty field. That case fails the range check, so only the
  // background is drawn.
  auto i = static_cast<INT_PTR>(static_cast<int>(dis->itemID));
  if (!CBX_Valid(st, i)) return;
  const ExItem& item = st->items[static_cast<size_t>(i)];
  // Example: indent 2 with 16-pixel images puts the image 22 pixels from the row's left edge and
  // the label at 22+16+4 = 42.
  int x = rc.left + kImageLeft + (field ? 0 : item.indent * kIndentStep);
  if (st->iml) {
    SIZE img = CBX_ImageSize(st);
    // The selected image is used only in the open list's highlighted row. The field always shows
    // the normal image.
    int image = selected && !field ? item.selImage : item.image;
    // A negative index draws no image, but the label still keeps the image's room.
    if (image >= 0) ImageList_Draw(st->iml, image, hdc, x, rc.top + (rc.bottom - rc.top - img.cy) / 2, ILD_TRANSPARENT);
    x += img.cx + kImageGap;
  }
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  SIZE ext{0, 0};
  GetTextExtentPoint32(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &ext);
  // The highlight covers only the label: the text's width plus two pixels on each side, cut at the
  // row's right edge.
  RECT label{x, rc.top, std::min<LONG>(rc.right, x + ext.cx + 2 * kLabelPad), rc.bottom};
  if (selected) FillRect(hdc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor((dis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                : selected                      ? COLOR_HIGHLIGHTTEXT
                                                                : COLOR_WINDOWTEXT));
  RECT text = label;
  text.left += kLabelPad;
  DrawText(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  RestoreFont(hdc, oldFont);
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(hdc, &label);
}

// Plain combo box messages in this range are passed straight to the child. The ones the switch
// handles are caught before it gets here.
bool CBX_IsComboMessage(UINT msg) { return msg >= CB_GETEDITSEL && msg <= CB_SETDROPPEDWIDTH; }

LRESULT CBX_Handle(ComboExState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_NCCREATE: {
      // The child takes the scroll bar and draws its own edge.
      DWORD style = StyleOf(hwnd);
      // The styles are taken off before DefWindowProc handles WM_NCCREATE, so this window's frame
      // gets neither bars nor a border.
      SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER)));
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
      return CBX_Create(st, reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
    case WM_WINDOWPOSCHANGING: {
      // The height the program gives is how far the list opens; the child
      // takes it and the control keeps the height of the closed field.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Only a change of size is passed on. Moves, and this control's own fitting, leave the child
      // as it is.
      if (st->combo && !st->fitting && wp && !(wp->flags & SWP_NOSIZE)) {
        SetWindowPos(st->combo, nullptr, 0, 0, wp->cx, wp->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT cr;
        GetWindowRect(st->combo, &cr);
        // Example: when the program asks for 200 pixels, the child's list opens to 200 while the
        // control stays as high as the closed field.
        wp->cy = cr.bottom - cr.top;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_ERASEBKGND:
      // The child covers the whole client area, so erasing it would only flicker.
      return 1;
    case WM_PAINT:
      // BeginPaint and EndPaint still have to run to validate the area; otherwise WM_PAINT would
      // keep coming.
      PaintControl(hwnd, [](HDC, const RECT&) {});  // the child covers it all
      return 0;
    case WM_SETFOCUS:
      // The child takes keyboard input, so the focus is handed on to it.
      if (st->combo) SetFocus(st->combo);
      return 0;
    case WM_ENABLE:
      if (st->combo) EnableWindow(st->combo, static_cast<BOOL>(wParam));
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      // The child measures its field with the same font, and the refit then sets the row heights
      // from it.
      CBX_Combo(st, WM_SETFONT, wParam, lParam);
      CBX_Refit(st);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return CBX_Combo(st, msg, wParam, lParam);
    case WM_COMMAND:
      // The child's notifications are the control's own.
      if (reinterpret_cast<HWND>(lParam) == st->combo) NotifyParent(hwnd, HIWORD(wParam));
      return 0;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The child also asks while it is being created, before any font is set. The system font's
      // metrics are used then.
      if (mis) mis->itemHeight = static_cast<UINT>(CBX_ItemHeight(st));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (lParam) CBX_DrawItem(st, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      // The items' data lives here, so there is nothing to free per item.
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // The parent colours the child as it would colour a combo box of its own.
      if (HWND parent = GetParent(hwnd)) return SendMessage(parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd));
      return DefWindowProc(hwnd, msg, wParam, lParam);

    case CBEM_INSERTITEMA:
      return CBX_Insert(st, reinterpret_cast<const COMBOBOXEXITEMA*>(lParam));
    case CBEM_GETITEMA:
      return CBX_GetItem(st, reinterpret_cast<COMBOBOXEXITEMA*>(lParam));
    case CBEM_SETITEMA:
      return CBX_SetItem(st, reinterpret_cast<const COMBOBOXEXITEMA*>(lParam));
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = st->iml;
      // The image list is not owned here: the old one is handed back, and nothing is destroyed.
      st->iml = reinterpret_cast<HIMAGELIST>(lParam);
      CBX_Refit(st);
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(st->iml);
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(st->combo);
    case CBEM_GETEDITCONTROL:
      // The edit is the child's own child window. A drop-down list has none, and the answer is
      // then null.
      return st->combo ? reinterpret_cast<LRESULT>(GetWindow(st->combo, GW_CHILD)) : 0;
    case CBEM_DELETEITEM:
      return CBX_Delete(st, wParam);
    case CB_RESETCONTENT:
      // The items are cleared here and the texts in the child, keeping both lists parallel.
      st->items.clear();
      return CBX_Combo(st, msg);
    case CB_GETITEMDATA:
      // The item data that plain combo box messages reach is the item's lParam, the same value as
      // CBEIF_LPARAM.
      return CBX_Valid(st, static_cast<INT_PTR>(wParam)) ? st->items[wParam].lParam : CB_ERR;
    case CB_SETITEMDATA:
      if (!CBX_Valid(st, static_cast<INT_PTR>(wParam))) return CB_ERR;
      st->items[wParam].lParam = lParam;
      return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
      return CB_ERR;  // items come with CBEM_INSERTITEM, as on Windows
    default:
      if (CBX_IsComboMessage(msg)) return CBX_Combo(st, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ComboBoxExWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ComboExState>(hwnd, msg, wParam, lParam, CBX_Handle);
}

}  // namespace

namespace bfwin {

// The class gets no class styles. Its extra bytes hold the state pointer.
void RegisterComboBoxExClass() { RegisterControlClass(WC_COMBOBOXEX, ComboBoxExWndProc, 0); }

}  // namespace bfwin
