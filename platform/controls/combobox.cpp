// The "ComboBox" control: an "Edit" child (simple and drop-down styles) or
// a selection field it draws itself (drop-down list), over a "ComboLBox"
// list: a child for the simple style, else a popup shown below the combo
// box while it is open, which follows the mouse with the capture
// (combolist.h). The CBN_ notifications come in the order Windows sends
// them; in particular CBN_SELCHANGE comes before the edit shows the new
// selection, so handlers read the selection by index, as on Windows.

#include "win/ctl_combobox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "combolist.h"
#include "ctlguard.h"
#include "win/ctl_edit.h"
#include "win/dialog.h"
#include "win/gdi.h"

using namespace bfwin::ctl;

namespace {

const UINT kEditId = 1001;  // the ids Windows gives a combo box's parts
const UINT kListId = 1000;
const int kEdge = 2;     // the sunken 3-D edge around a drop-down combo box
const int kTextGap = 1;  // between the edge and the selection field

struct ComboBox : GuardedState {
  HWND edit = nullptr;
  HWND list = nullptr;
  DWORD style = 0;  // as created; the window itself drops the scroll bar styles
  HFONT font = nullptr;
  int fieldHeight = 18;    // the selection field's item height
  int droppedHeight = 0;   // of the open list, frame included
  int droppedWidth = 0;    // the least width of the open list
  int droppedIndex = -1;   // the selection the list was opened with, or last chose
  bool dropped = false;
  bool focused = false;
  bool extendedUI = false;
  bool keyMove = false;       // a key is moving the list's selection
  bool noEditNotify = false;  // the combo box itself sets the edit's text
  bool noListSelect = false;  // ... or the program does
};

ComboBox* Combo_Get(HWND hwnd) { return StateOf<ComboBox>(hwnd); }
int Combo_Type(const ComboBox& cb) { return static_cast<int>(cb.style & 3); }
bool Combo_IsSimple(const ComboBox& cb) { return Combo_Type(cb) == CBS_SIMPLE; }
bool Combo_IsOwnerDraw(const ComboBox& cb) { return (cb.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool Combo_HasStrings(const ComboBox& cb) { return !Combo_IsOwnerDraw(cb) || (cb.style & CBS_HASSTRINGS); }
bool Combo_Alive(HWND hwnd, const ComboBox* cb) { return IsWindow(hwnd) && Combo_Get(hwnd) == cb; }

LRESULT Combo_List(const ComboBox& cb, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessage(cb.list, msg, wParam, lParam);
}

// Tells the parent; false when the combo box went away meanwhile.
bool Combo_Notify(ComboBox& cb, int code) {
  HWND hwnd = cb.hwnd;
  NotifyParent(hwnd, code);
  return Combo_Alive(hwnd, &cb);
}

// ---------------------------------------------------------------------------
// Geometry

// The height of a drop-down combo box: the field, its gap and the edge.
int Combo_ClosedHeight(const ComboBox& cb) { return cb.fieldHeight + 2 * (kEdge + kTextGap); }

RECT Combo_Client(const ComboBox& cb) {
  RECT rc;
  GetClientRect(cb.hwnd, &rc);
  return rc;
}

RECT Combo_ButtonRect(const ComboBox& cb) {
  RECT rc = Combo_Client(cb);
  return RECT{std::max<LONG>(rc.left, rc.right - kEdge - GetSystemMetrics(SM_CXVSCROLL)), rc.top + kEdge,
              rc.right - kEdge, rc.bottom - kEdge};
}

// The selection field: the edit of a drop-down combo box, or the item a
// drop-down list shows.
RECT Combo_FieldRect(const ComboBox& cb) {
  RECT rc = Combo_Client(cb);
  RECT button = Combo_ButtonRect(cb);
  return RECT{rc.left + kEdge + kTextGap, rc.top + kEdge + kTextGap, button.left - kTextGap,
              rc.bottom - kEdge - kTextGap};
}

void Combo_Layout(ComboBox& cb) {
  RECT rc = Combo_Client(cb);
  if (Combo_IsSimple(cb)) {
    int editHeight = cb.fieldHeight + 2 * (kEdge + kTextGap);
    if (cb.edit) MoveWindow(cb.edit, 0, 0, rc.right, editHeight, TRUE);
    MoveWindow(cb.list, 0, editHeight, rc.right, std::max<LONG>(0, rc.bottom - editHeight), TRUE);
    return;
  }
  if (cb.edit) {
    RECT f = Combo_FieldRect(cb);
    MoveWindow(cb.edit, f.left, f.top, std::max<LONG>(0, f.right - f.left), std::max<LONG>(0, f.bottom - f.top),
               TRUE);
  }
}

int Combo_FontHeight(const ComboBox& cb) {
  HDC hdc = GetDC(cb.hwnd);
  HGDIOBJ old = SelectControlFont(hdc, cb.font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  RestoreFont(hdc, old);
  ReleaseDC(cb.hwnd, hdc);
  return std::max<int>(1, tm.tmHeight);
}

// An owner-drawn field is as high as the owner says for item -1.
void Combo_MeasureField(ComboBox& cb) {
  cb.fieldHeight = Combo_FontHeight(cb) + 2;
  if (!Combo_IsOwnerDraw(cb)) return;
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_COMBOBOX;
  mis.CtlID = ControlId(cb.hwnd);
  mis.itemID = static_cast<UINT>(-1);
  mis.itemWidth = static_cast<UINT>(Combo_Client(cb).right);
  mis.itemHeight = static_cast<UINT>(cb.fieldHeight);
  if (HWND parent = GetParent(cb.hwnd)) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  cb.fieldHeight = std::max<int>(1, static_cast<int>(mis.itemHeight));
}

// A drop-down combo box keeps the height of its field; the height it is
// given says how far its list opens, as on Windows.
void Combo_FitHeight(ComboBox& cb) {
  if (!Combo_IsSimple(cb)) {
    RECT wr;
    GetWindowRect(cb.hwnd, &wr);
    SetWindowPos(cb.hwnd, nullptr, 0, 0, wr.right - wr.left, Combo_ClosedHeight(cb),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Combo_Layout(cb);
  InvalidateRect(cb.hwnd, nullptr, TRUE);
}

// The open list below the combo box (above it when the screen ends first),
// as high as its items need up to the dropped height, in whole rows.
RECT Combo_DroppedRect(const ComboBox& cb) {
  RECT wr;
  GetWindowRect(cb.hwnd, &wr);
  int width = std::max<int>(wr.right - wr.left, cb.droppedWidth);
  int border = 2 * GetSystemMetrics(SM_CYBORDER);
  int height = std::max(cb.droppedHeight, border + 1);
  if (!(cb.style & (CBS_NOINTEGRALHEIGHT | CBS_OWNERDRAWVARIABLE))) {
    int item = std::max<int>(1, static_cast<int>(Combo_List(cb, LB_GETITEMHEIGHT, 0)));
    int count = static_cast<int>(Combo_List(cb, LB_GETCOUNT));
    int rows = std::clamp(count, 1, std::max(1, (height - border) / item));
    height = rows * item + border;
  }
  int top = wr.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0) top = wr.top - height;
  return RECT{wr.left, top, wr.left + width, top + height};
}

// ---------------------------------------------------------------------------
// The text of the selection field

std::string Combo_ItemText(const ComboBox& cb, int i) {
  if (i < 0 || !Combo_HasStrings(cb)) return std::string();
  LRESULT len = Combo_List(cb, LB_GETTEXTLEN, static_cast<WPARAM>(i));
  if (len < 0) return std::string();
  std::string text(static_cast<size_t>(len) + 1, '\0');
  len = Combo_List(cb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
  text.resize(len > 0 ? static_cast<size_t>(len) : 0);
  return text;
}

void Combo_SetEditText(ComboBox& cb, const std::string& text) {
  cb.noEditNotify = true;
  SetWindowText(cb.edit, text.c_str());
  if (Combo_Get(cb.hwnd) == &cb) cb.noEditNotify = false;
}

// The field shows the list's selection: the edit takes its text, all of it
// selected, as on Windows.
void Combo_ShowSelection(ComboBox& cb) {
  if (cb.edit) {
    int sel = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
    Combo_SetEditText(cb, Combo_ItemText(cb, sel));
    if (!Combo_Alive(cb.hwnd, &cb)) return;
    SendMessage(cb.edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(cb.hwnd, nullptr, TRUE);
}

// Typing in the edit highlights the first item it starts, while the list
// is open; a closed list then has no selection, as on Windows.
void Combo_SelectByEditText(ComboBox& cb) {
  std::string text = WindowTextOf(cb.edit);
  int found = text.empty() ? -1
                           : static_cast<int>(Combo_List(cb, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(text.c_str())));
  Combo_List(cb, LB_SETCURSEL, static_cast<WPARAM>(cb.dropped ? found : -1));
  if (found >= 0) Combo_List(cb, LB_SETTOPINDEX, static_cast<WPARAM>(found));
}

// ---------------------------------------------------------------------------
// Opening and closing the list

void Combo_Drop(ComboBox& cb) {
  if (cb.dropped || Combo_IsSimple(cb)) return;
  HWND hwnd = cb.hwnd;
  if (!Combo_Notify(cb, CBN_DROPDOWN)) return;
  if (cb.edit) {
    std::string text = WindowTextOf(cb.edit);
    int found = text.empty() ? -1
                             : static_cast<int>(Combo_List(cb, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                           reinterpret_cast<LPARAM>(text.c_str())));
    Combo_List(cb, LB_SETCURSEL, static_cast<WPARAM>(found));
  }
  cb.droppedIndex = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
  RECT r = Combo_DroppedRect(cb);
  cb.dropped = true;
  SetWindowPos(cb.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (!Combo_Alive(hwnd, &cb)) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  Combo_List(cb, LBCB_STARTTRACK, TRUE);
}

// Ends a choice: CBN_SELENDOK or CBN_SELENDCANCEL, and for an open list
// also closing it and CBN_CLOSEUP. A cancelled list goes back to the
// selection it had; an accepted one that the pointer alone changed reports
// the change (unless the caller reports it). False when the combo box went
// away meanwhile.
bool Combo_RollUp(ComboBox& cb, bool ok, bool reportChange = true) {
  HWND hwnd = cb.hwnd;
  bool wasDropped = cb.dropped;
  int current = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
  if (!ok && wasDropped && current != cb.droppedIndex) {
    Combo_List(cb, LB_SETCURSEL, static_cast<WPARAM>(cb.droppedIndex));
    current = cb.droppedIndex;
  }
  if (!Combo_Notify(cb, ok ? CBN_SELENDOK : CBN_SELENDCANCEL)) return false;
  if (!wasDropped || !cb.dropped) return true;
  cb.dropped = false;
  Combo_List(cb, LBCB_ENDTRACK);
  ShowWindow(cb.list, SW_HIDE);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (!Combo_Notify(cb, CBN_CLOSEUP)) return false;
  if (ok && reportChange && current != cb.droppedIndex) {
    cb.droppedIndex = current;
    if (!Combo_Notify(cb, CBN_SELCHANGE)) return false;
    Combo_ShowSelection(cb);
  }
  return Combo_Alive(hwnd, &cb);
}

// F4 and Alt+arrows: open, or close keeping what the keys chose.
void Combo_Toggle(ComboBox& cb) {
  if (Combo_IsSimple(cb)) return;
  if (cb.dropped) Combo_RollUp(cb, false);
  else Combo_Drop(cb);
}

// The list's selection changed (LBN_SELCHANGE): a click in an open list
// ends the choice first; keys in an open list only move it.
void Combo_ListSelChange(ComboBox& cb) {
  if (!(cb.dropped && cb.keyMove) && !Combo_RollUp(cb, true, false)) return;
  cb.droppedIndex = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
  if (!Combo_Notify(cb, CBN_SELCHANGE)) return;
  Combo_ShowSelection(cb);
}

// ---------------------------------------------------------------------------
// Focus, keys and the mouse

void Combo_GotFocus(ComboBox& cb) {
  if (cb.focused) return;
  cb.focused = true;
  if (cb.edit) SendMessage(cb.edit, EM_SETSEL, 0, -1);
  InvalidateRect(cb.hwnd, nullptr, TRUE);
  Combo_Notify(cb, CBN_SETFOCUS);
}

// Losing the focus ends any choice, as on Windows: CBN_SELENDCANCEL (and
// closing an open list), then CBN_KILLFOCUS.
void Combo_LostFocus(ComboBox& cb) {
  if (!cb.focused) return;
  if (!Combo_RollUp(cb, false)) return;
  cb.focused = false;
  InvalidateRect(cb.hwnd, nullptr, TRUE);
  Combo_Notify(cb, CBN_KILLFOCUS);
}

// Keys the combo box takes itself or from its edit (WM_KEYDOWN).
void Combo_KeyDown(ComboBox& cb, WPARAM vk, LPARAM lParam) {
  if (vk == VK_F4) {
    if (!cb.extendedUI) Combo_Toggle(cb);
    return;
  }
  if (vk == VK_RETURN || vk == VK_ESCAPE) {
    if (cb.dropped) Combo_RollUp(cb, vk == VK_RETURN);
    return;
  }
  if (cb.extendedUI && !cb.dropped && vk == VK_DOWN && !Combo_IsSimple(cb)) {
    Combo_Drop(cb);
    return;
  }
  HWND hwnd = cb.hwnd;
  cb.keyMove = true;
  Combo_List(cb, WM_KEYDOWN, vk, lParam);
  if (Combo_Alive(hwnd, &cb)) cb.keyMove = false;
}

void Combo_ButtonDown(ComboBox& cb, POINT pt) {
  HWND hwnd = cb.hwnd;
  if (!cb.focused) {
    SetFocus(cb.edit ? cb.edit : hwnd);
    if (!Combo_Alive(hwnd, &cb)) return;
  }
  if (Combo_IsSimple(cb)) return;
  RECT button = Combo_ButtonRect(cb);
  if (cb.edit && !PtInRect(&button, pt)) return;
  if (cb.dropped) Combo_RollUp(cb, true);
  else Combo_Drop(cb);
}

LRESULT Combo_GetDlgCode(const ComboBox& cb, const MSG* msg) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && cb.dropped)
    code |= DLGC_WANTALLKEYS;
  return code;
}

// ---------------------------------------------------------------------------
// Painting

HBRUSH Combo_Brush(const ComboBox& cb, HDC hdc) {
  UINT msg = !IsWindowEnabled(cb.hwnd) ? WM_CTLCOLORSTATIC : cb.edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
  return ParentBrush(cb.hwnd, msg, hdc);
}

// The item a drop-down list shows, highlighted while the combo box has the
// focus and its list is closed; owner-drawn fields are the owner's to draw.
void Combo_PaintField(ComboBox& cb, HDC hdc, HBRUSH brush) {
  RECT field = Combo_FieldRect(cb);
  int sel = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
  bool enabled = IsWindowEnabled(cb.hwnd);
  bool highlight = cb.focused && !cb.dropped;
  if (Combo_IsOwnerDraw(cb)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = ControlId(cb.hwnd);
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = cb.hwnd;
    dis.hDC = hdc;
    dis.rcItem = field;
    dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(Combo_List(cb, LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
    FillRect(hdc, &field, brush);
    if (HWND parent = GetParent(cb.hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  FillRect(hdc, &field, highlight ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush);
  std::string text = Combo_ItemText(cb, sel);
  HGDIOBJ old = SelectControlFont(hdc, cb.font);
  SetBkMode(hdc, TRANSPARENT);
  if (highlight) SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  else if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT textRect = field;
  textRect.left += 2;
  DrawText(hdc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  RestoreFont(hdc, old);
  if (highlight) DrawFocusRect(hdc, &field);
}

void Combo_Paint(ComboBox& cb) {
  PaintControl(cb.hwnd, [&cb](HDC hdc, const RECT&) {
    HBRUSH brush = Combo_Brush(cb, hdc);
    RECT rc = Combo_Client(cb);
    FillRect(hdc, &rc, Combo_IsSimple(cb) ? GetSysColorBrush(COLOR_3DFACE) : brush);
    if (Combo_IsSimple(cb)) return;
    DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT);
    RECT button = Combo_ButtonRect(cb);
    DrawFrameControl(hdc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (IsWindowEnabled(cb.hwnd) ? 0 : DFCS_INACTIVE));
    if (!cb.edit) Combo_PaintField(cb, hdc, brush);
  });
}

// ---------------------------------------------------------------------------
// Creation

bool Combo_Create(ComboBox& cb, const CREATESTRUCT* cs) {
  HWND hwnd = cb.hwnd;
  cb.style = static_cast<DWORD>(cs->style);
  Combo_MeasureField(cb);
  if (!Combo_Alive(hwnd, &cb)) return false;
  DWORD listStyle = LBS_NOTIFY | (cb.style & (WS_VSCROLL | WS_HSCROLL));
  if (cb.style & CBS_SORT) listStyle |= LBS_SORT;
  if (cb.style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
  if (cb.style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
  if (cb.style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (cb.style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  if (Combo_IsSimple(cb)) {
    cb.list = CreateWindowEx(WS_EX_CLIENTEDGE, "ComboLBox", nullptr, WS_CHILD | WS_VISIBLE | listStyle, 0, 0, 0, 0,
                             hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, hwnd);
  } else {
    cb.droppedHeight = std::max(cs->cy - Combo_ClosedHeight(cb), 0);
    HWND owner = GetAncestor(hwnd, GA_ROOT);
    cb.list = CreateWindowEx(WS_EX_TOOLWINDOW, "ComboLBox", nullptr, WS_POPUP | WS_BORDER | listStyle, 0, 0, cs->cx,
                             cb.droppedHeight, owner == hwnd ? nullptr : owner, nullptr, nullptr, hwnd);
  }
  if (!cb.list || !Combo_Alive(hwnd, &cb)) return false;
  if (Combo_Type(cb) != CBS_DROPDOWNLIST) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (cb.style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
    if (cb.style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
    if (cb.style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
    const char* text = cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "";
    cb.edit = CreateWindowEx(Combo_IsSimple(cb) ? WS_EX_CLIENTEDGE : 0, "Edit", text, editStyle, 0, 0, 0, 0, hwnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
    if (!cb.edit || !Combo_Alive(hwnd, &cb)) return false;
  }
  Combo_FitHeight(cb);
  return true;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT Combo_Command(ComboBox& cb, WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (from && from == cb.edit) {
    switch (code) {
      case EN_SETFOCUS: Combo_GotFocus(cb); break;
      case EN_KILLFOCUS: Combo_LostFocus(cb); break;
      case EN_UPDATE:
        if (!cb.noEditNotify) Combo_Notify(cb, CBN_EDITUPDATE);
        break;
      case EN_CHANGE:
        if (cb.noEditNotify) break;
        if (!cb.noListSelect) Combo_SelectByEditText(cb);
        Combo_Notify(cb, CBN_EDITCHANGE);
        break;
    }
  } else if (from && from == cb.list) {
    switch (code) {
      case LBN_SELCHANGE: Combo_ListSelChange(cb); break;
      case LBN_DBLCLK: Combo_Notify(cb, CBN_DBLCLK); break;
    }
  }
  return 0;
}

LRESULT Combo_SetText(ComboBox& cb, LPCSTR text) {
  if (cb.edit) {
    cb.noListSelect = true;
    SendMessage(cb.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    if (Combo_Get(cb.hwnd) == &cb) cb.noListSelect = false;
    return TRUE;
  }
  // A drop-down list can only show one of its items.
  int found = static_cast<int>(Combo_List(cb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
  if (found < 0) return CB_ERR;
  Combo_List(cb, LB_SETCURSEL, static_cast<WPARAM>(found));
  InvalidateRect(cb.hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT Combo_GetText(ComboBox& cb, WPARAM size, LPSTR buffer) {
  if (cb.edit) return SendMessage(cb.edit, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer));
  if (!buffer || size == 0) return 0;
  std::string text = Combo_ItemText(cb, static_cast<int>(Combo_List(cb, LB_GETCURSEL)));
  size_t n = std::min<size_t>(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<BYTE>(text[n]) & 0xC0) == 0x80) --n;
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT Combo_SetCurSel(ComboBox& cb, WPARAM index) {
  LRESULT r = Combo_List(cb, LB_SETCURSEL, index);
  if (r == LB_ERR && static_cast<int>(index) != -1) return CB_ERR;
  cb.droppedIndex = static_cast<int>(Combo_List(cb, LB_GETCURSEL));
  Combo_ShowSelection(cb);
  return static_cast<int>(index) == -1 ? CB_ERR : r;
}

LRESULT Combo_SetItemHeight(ComboBox& cb, WPARAM index, LPARAM height) {
  if (height <= 0 || height > 255) return CB_ERR;
  if (static_cast<int>(index) != -1) return Combo_List(cb, LB_SETITEMHEIGHT, index, height);
  cb.fieldHeight = static_cast<int>(height);
  Combo_FitHeight(cb);
  return 0;
}

LRESULT Combo_SetFont(ComboBox& cb, HFONT font, BOOL redraw) {
  cb.font = font;
  if (cb.edit) SendMessage(cb.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessage(cb.list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!Combo_IsOwnerDraw(cb)) {
    cb.fieldHeight = Combo_FontHeight(cb) + 2;
    Combo_FitHeight(cb);
  }
  if (redraw) InvalidateRect(cb.hwnd, nullptr, TRUE);
  return 0;
}

LRESULT Combo_Handle(ComboBox* pcb, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboBox& cb = *pcb;
  const HWND hwnd = cb.hwnd;
  switch (msg) {
    case WM_NCCREATE: {
      // The list takes the scroll bars; the combo box draws its own edge.
      DWORD style = StyleOf(hwnd);
      if (style & (WS_VSCROLL | WS_HSCROLL | WS_BORDER))
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER)));
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
      return Combo_Create(cb, reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
      if (cb.list && !Combo_IsSimple(cb)) {
        HWND list = cb.list;
        cb.list = nullptr;
        DestroyWindow(list);
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp && !(wp->flags & SWP_NOSIZE) && !Combo_IsSimple(cb) && cb.list) {
        int closed = Combo_ClosedHeight(cb);
        if (wp->cy > closed) cb.droppedHeight = wp->cy - closed;
        wp->cy = closed;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
      if (cb.list) Combo_Layout(cb);
      return 0;
    case WM_GETDLGCODE:
      return Combo_GetDlgCode(cb, reinterpret_cast<const MSG*>(lParam));
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Combo_Paint(cb);
      return 0;
    case WM_ENABLE:
      if (cb.edit) EnableWindow(cb.edit, static_cast<BOOL>(wParam));
      if (Combo_IsSimple(cb)) EnableWindow(cb.list, static_cast<BOOL>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      return Combo_SetFont(cb, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(cb.font);
    case WM_SETTEXT:
      return Combo_SetText(cb, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return Combo_GetText(cb, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
      if (cb.edit) return SendMessage(cb.edit, WM_GETTEXTLENGTH, 0, 0);
      return static_cast<LRESULT>(Combo_ItemText(cb, static_cast<int>(Combo_List(cb, LB_GETCURSEL))).size());
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      // The parts' colours are the parent's to give, as for the combo box itself.
      if (HWND parent = GetParent(hwnd)) return SendMessage(parent, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
      return Combo_Command(cb, wParam, lParam);
    case CBLB_CLOSEUP:
      if (cb.dropped) Combo_RollUp(cb, wParam != 0);
      return 0;
    case WM_SETFOCUS:
      if (cb.edit) SetFocus(cb.edit);
      else Combo_GotFocus(cb);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      if (to && (to == cb.edit || to == cb.list)) return 0;
      Combo_LostFocus(cb);
      return 0;
    }
    case WM_PARENTNOTIFY:
      // A press on the list of a simple combo box brings the focus to its edit.
      if (LOWORD(wParam) == WM_LBUTTONDOWN && !cb.focused) SetFocus(cb.edit ? cb.edit : hwnd);
      return 0;
    case WM_KEYDOWN:
      Combo_KeyDown(cb, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if ((wParam == VK_UP || wParam == VK_DOWN) && (lParam & (1 << 29))) {
        Combo_Toggle(cb);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (!cb.edit) {
        cb.keyMove = true;
        Combo_List(cb, WM_CHAR, wParam, lParam);
        if (Combo_Alive(hwnd, &cb)) cb.keyMove = false;
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Combo_ButtonDown(cb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEWHEEL:
      if (cb.dropped || (wParam & (MK_SHIFT | MK_CONTROL))) return DefWindowProc(hwnd, msg, wParam, lParam);
      Combo_KeyDown(cb, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN, 0);
      return 0;
    case WM_CANCELMODE:
      if (cb.dropped) Combo_RollUp(cb, false);
      return 0;

    case CB_ADDSTRING:
      return Combo_List(cb, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
      return Combo_List(cb, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      LRESULT r = Combo_List(cb, LB_DELETESTRING, wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case CB_RESETCONTENT:
      // The edit is emptied too, as on Windows.
      Combo_List(cb, LB_RESETCONTENT);
      cb.droppedIndex = -1;
      if (cb.edit) Combo_SetEditText(cb, "");
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT:
      return Combo_List(cb, LB_GETCOUNT);
    case CB_GETCURSEL:
      return Combo_List(cb, LB_GETCURSEL);
    case CB_SETCURSEL:
      return Combo_SetCurSel(cb, wParam);
    case CB_GETLBTEXT:
      return Combo_List(cb, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return Combo_List(cb, LB_GETTEXTLEN, wParam);
    case CB_FINDSTRING:
      return Combo_List(cb, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return Combo_List(cb, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT found = Combo_List(cb, LB_FINDSTRING, wParam, lParam);
      if (found < 0) return CB_ERR;
      return Combo_SetCurSel(cb, static_cast<WPARAM>(found));
    }
    case CB_SETITEMDATA:
      return Combo_List(cb, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMDATA:
      return Combo_List(cb, LB_GETITEMDATA, wParam);
    case CB_SHOWDROPDOWN:
      if (wParam) Combo_Drop(cb);
      else if (cb.dropped) Combo_RollUp(cb, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return cb.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (!rc) return CB_ERR;
      GetWindowRect(hwnd, rc);
      if (!Combo_IsSimple(cb)) rc->bottom += cb.droppedHeight;
      return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH: {
      if (static_cast<int>(wParam) < 0) return CB_ERR;
      cb.droppedWidth = static_cast<int>(wParam);
      RECT wr;
      GetWindowRect(hwnd, &wr);
      return std::max<LRESULT>(cb.droppedWidth, wr.right - wr.left);
    }
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      return std::max<LRESULT>(cb.droppedWidth, wr.right - wr.left);
    }
    case CB_LIMITTEXT:
      if (!cb.edit) return CB_ERR;
      SendMessage(cb.edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (!cb.edit) return CB_ERR;
      SendMessage(cb.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                  static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_GETEDITSEL:
      if (!cb.edit) return CB_ERR;
      return SendMessage(cb.edit, EM_GETSEL, wParam, lParam);
    case CB_SETITEMHEIGHT:
      return Combo_SetItemHeight(cb, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return cb.fieldHeight;
      return Combo_List(cb, LB_GETITEMHEIGHT, wParam);
    case CB_SETEXTENDEDUI:
      cb.extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return cb.extendedUI;
    case CB_GETTOPINDEX:
      return Combo_List(cb, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
      return Combo_List(cb, LB_SETTOPINDEX, wParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ComboBox>(hwnd, msg, wParam, lParam, Combo_Handle);
}

}  // namespace

namespace bfwin {

void RegisterComboBoxClass() { RegisterControlClass("ComboBox", ComboProc, CS_DBLCLKS); }

}  // namespace bfwin
