// The "Button" control: push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons, in the classic look.

#include "ctlguard.h"
#include "win/ctl_button.h"

using namespace bfwin::ctl;

namespace {

struct ButtonState : GuardedState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed (BST_PUSHED)
  bool focused = false;
  bool tracking = false;  // the mouse or the space bar holds it down
  bool byMouse = false;   // ... the mouse (it has the capture)
  HFONT font = nullptr;
  HANDLE image = nullptr;  // BM_SETIMAGE; not owned
  UINT imageType = IMAGE_BITMAP;
};

// The box of check boxes and radio buttons, as the classic metrics have it.
const int kBoxSize = 13;
const int kBoxGap = 4;

UINT Button_Type(DWORD style) { return style & BS_TYPEMASK; }

bool Button_IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool Button_IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

bool Button_LooksPushed(DWORD style) {
  UINT type = Button_Type(style);
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || type == BS_USERBUTTON ||
         (Button_IsCheckType(type) && (style & BS_PUSHLIKE));
}

// DrawText flags for the caption from the alignment styles; `pushLike` buttons
// centre by default, the others start at the left and centre vertically.
UINT Button_TextFormat(DWORD style, bool pushLike) {
  UINT dt = 0;
  switch (style & BS_CENTER) {
    case BS_LEFT: dt |= DT_LEFT; break;
    case BS_RIGHT: dt |= DT_RIGHT; break;
    case BS_CENTER: dt |= DT_CENTER; break;
    default: dt |= pushLike ? DT_CENTER : DT_LEFT; break;
  }
  if (!(style & BS_MULTILINE)) dt |= DT_SINGLELINE;
  else dt |= DT_WORDBREAK;
  return dt;
}

// Where the caption goes inside rc: its rectangle as DrawText lays it out,
// aligned vertically as the style asks (DT_VCENTER only works on one line).
RECT Button_TextRect(HDC hdc, const std::string& text, const RECT& rc, DWORD style, UINT dt) {
  RECT calc = rc;
  DrawText(hdc, text.c_str(), -1, &calc, dt | DT_CALCRECT);
  int h = calc.bottom - calc.top, w = calc.right - calc.left;
  RECT r = rc;
  switch (style & BS_VCENTER) {
    case BS_TOP: r.bottom = r.top + h; break;
    case BS_BOTTOM: r.top = r.bottom - h; break;
    default: r.top = rc.top + (rc.bottom - rc.top - h) / 2; r.bottom = r.top + h; break;
  }
  if (dt & DT_CENTER) r.left = rc.left + (rc.right - rc.left - w) / 2;
  else if (dt & DT_RIGHT) r.left = rc.right - w;
  r.right = r.left + w;
  return r;
}

void Button_DrawCaption(HDC hdc, const std::string& text, const RECT& r, UINT dt, bool disabled) {
  if (disabled) {
    DrawEmbossedText(hdc, text.c_str(), r, dt);
    return;
  }
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  RECT rr = r;
  DrawText(hdc, text.c_str(), -1, &rr, dt);
  SetBkMode(hdc, oldMode);
}

// BS_ICON / BS_BITMAP: the image centred in rc (aligned as the style says).
bool Button_DrawImage(HDC hdc, const ButtonState* st, const RECT& rc, DWORD style, bool disabled) {
  if (!(style & (BS_ICON | BS_BITMAP)) || !st->image) return false;
  int w = 0, h = 0;
  UINT kind;
  if (st->imageType == IMAGE_ICON) {
    ICONINFO ii{};
    if (!GetIconInfo(reinterpret_cast<HICON>(st->image), &ii)) return false;
    BITMAP bm{};
    GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
    w = bm.bmWidth;
    h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    kind = DST_ICON;
  } else {
    BITMAP bm{};
    if (!GetObject(st->image, sizeof(bm), &bm)) return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    kind = DST_BITMAP;
  }
  int x = rc.left + (rc.right - rc.left - w) / 2, y = rc.top + (rc.bottom - rc.top - h) / 2;
  if ((style & BS_CENTER) == BS_LEFT) x = rc.left;
  else if ((style & BS_CENTER) == BS_RIGHT) x = rc.right - w;
  if ((style & BS_VCENTER) == BS_TOP) y = rc.top;
  else if ((style & BS_VCENTER) == BS_BOTTOM) y = rc.bottom - h;
  DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(st->image), 0, x, y, w, h,
            kind | (disabled ? DSS_DISABLED : DSS_NORMAL));
  return true;
}

void Button_PaintPush(HWND hwnd, HDC hdc, ButtonState* st, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  ParentBrush(hwnd, WM_CTLCOLORBTN, hdc);
  UINT type = Button_Type(style);
  bool disabled = !IsWindowEnabled(hwnd);
  bool down = st->pushed || (Button_IsCheckType(type) && st->check != BST_UNCHECKED);
  // The default button, and any button while pressed, has a black frame.
  if (type == BS_DEFPUSHBUTTON || st->pushed) {
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&rc, -1, -1);
  }
  if (style & BS_FLAT) {
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&rc, -1, -1);
    FillRect(hdc, &rc, GetSysColorBrush(down ? COLOR_3DLIGHT : COLOR_3DFACE));
  } else if (down) {
    // Pressed: a flat shadow line inside the frame, the face one pixel lower.
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
    InflateRect(&rc, -1, -1);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&rc, -1, -1);
  } else {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
  }
  RECT content = rc;
  InflateRect(&content, -1, -1);
  if (down) OffsetRect(&content, 1, 1);
  if (!Button_DrawImage(hdc, st, content, style, disabled)) {
    std::string text = WindowTextOf(hwnd);
    HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    UINT dt = Button_TextFormat(style, true);
    Button_DrawCaption(hdc, text, Button_TextRect(hdc, text, content, style, dt), dt, disabled);
    RestoreFont(hdc, oldFont);
  }
  if (st->focused) {
    RECT focus;
    GetClientRect(hwnd, &focus);
    InflateRect(&focus, -4, -4);
    DrawFocusRect(hdc, &focus);
  }
}

void Button_PaintCheck(HWND hwnd, HDC hdc, ButtonState* st, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &rc, brush);
  UINT type = Button_Type(style);
  bool disabled = !IsWindowEnabled(hwnd);

  RECT box = rc, text = rc;
  bool boxRight = style & BS_LEFTTEXT;
  if (boxRight) {
    box.left = rc.right - kBoxSize;
    text.right = box.left - kBoxGap;
  } else {
    box.right = rc.left + kBoxSize;
    text.left = box.right + kBoxGap;
  }
  switch (style & BS_VCENTER) {
    case BS_TOP: box.top = rc.top; break;
    case BS_BOTTOM: box.top = rc.bottom - kBoxSize; break;
    default: box.top = rc.top + (rc.bottom - rc.top - kBoxSize) / 2; break;
  }
  box.bottom = box.top + kBoxSize;

  UINT state = Button_IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (st->check == BST_CHECKED) state |= DFCS_CHECKED;
  if (st->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (st->pushed) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  if (style & BS_FLAT) state |= DFCS_FLAT;
  DrawFrameControl(hdc, &box, DFC_BUTTON, state);

  if (Button_DrawImage(hdc, st, text, style, disabled)) return;
  std::string caption = WindowTextOf(hwnd);
  if (caption.empty()) return;
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  UINT dt = Button_TextFormat(style, false);
  RECT tr = Button_TextRect(hdc, caption, text, style, dt);
  Button_DrawCaption(hdc, caption, tr, dt, disabled);
  RestoreFont(hdc, oldFont);
  if (st->focused) {
    RECT focus = tr;
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &rc);
    DrawFocusRect(hdc, &focus);
  }
}

void Button_PaintGroup(HWND hwnd, HDC hdc, ButtonState* st, DWORD style) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH brush = ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc);
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  std::string caption = WindowTextOf(hwnd);
  // The etched frame runs through the middle of the caption's line; the
  // inside is left alone for the controls the group holds.
  RECT frame = rc;
  frame.top += tm.tmHeight / 2;
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  if (!caption.empty()) {
    RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    UINT dt = DT_SINGLELINE | DT_LEFT | DT_TOP;
    if ((style & BS_CENTER) == BS_RIGHT) dt = DT_SINGLELINE | DT_RIGHT | DT_TOP;
    else if ((style & BS_CENTER) == BS_CENTER) dt = DT_SINGLELINE | DT_CENTER | DT_TOP;
    RECT calc = tr;
    DrawText(hdc, caption.c_str(), -1, &calc, dt | DT_CALCRECT);
    int w = std::min(calc.right - calc.left, tr.right - tr.left);
    if (dt & DT_RIGHT) tr.left = tr.right - w;
    else if (dt & DT_CENTER) tr.left += (tr.right - tr.left - w) / 2;
    tr.right = tr.left + w;
    RECT back = tr;
    InflateRect(&back, 2, 0);
    FillRect(hdc, &back, brush);
    Button_DrawCaption(hdc, caption, tr, dt, !IsWindowEnabled(hwnd));
  }
  RestoreFont(hdc, oldFont);
}

void Button_PaintOwnerDraw(HWND hwnd, HDC hdc, ButtonState* st, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = ControlId(hwnd);
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (st->focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  ParentBrush(hwnd, WM_CTLCOLORBTN, hdc);
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  RestoreFont(hdc, oldFont);
}

void Button_Paint(HWND hwnd, HDC hdc, ButtonState* st, UINT odAction) {
  DWORD style = StyleOf(hwnd);
  UINT type = Button_Type(style);
  if (type == BS_OWNERDRAW) Button_PaintOwnerDraw(hwnd, hdc, st, odAction);
  else if (type == BS_GROUPBOX) Button_PaintGroup(hwnd, hdc, st, style);
  else if (Button_LooksPushed(style)) Button_PaintPush(hwnd, hdc, st, style);
  else Button_PaintCheck(hwnd, hdc, st, style);
}

// Redraws at once, as Windows does for state changes (an owner-drawn button
// hears what changed).
void Button_Redraw(HWND hwnd, ButtonState* st, UINT odAction) {
  if (!IsWindowVisible(hwnd)) return;
  if (Button_Type(StyleOf(hwnd)) != BS_OWNERDRAW) {
    InvalidateRect(hwnd, nullptr, FALSE);
    // Painted now, but after any window above it that still has to paint: a
    // container shown a moment ago paints over its children, and a child
    // painted before it would be left covered.
    UpdateWindow(GetAncestor(hwnd, GA_ROOT));
    return;
  }
  HDC hdc = GetDC(hwnd);
  Button_Paint(hwnd, hdc, st, odAction);
  ReleaseDC(hwnd, hdc);
}

// A new caption or font: a group box does not paint its inside, so the
// parent repaints under it first (the old caption is the parent's to erase).
void Button_InvalidateAll(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (Button_Type(StyleOf(hwnd)) == BS_GROUPBOX && parent) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    InvalidateRect(parent, &rc, TRUE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Button_SetPushed(HWND hwnd, ButtonState* st, bool pushed) {
  if (st->pushed == pushed) return;
  st->pushed = pushed;
  Button_Redraw(hwnd, st, ODA_SELECT);
}

// The first and last sibling of hwnd's group: from the nearest WS_GROUP
// at or before it to the one before the next WS_GROUP.
void Button_UncheckGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP)) break;
    if (w == hwnd) continue;
    if (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// A completed click: automatic buttons change state, then the parent hears
// BN_CLICKED (which may destroy the button).
void Button_Clicked(HWND hwnd, ButtonState* st) {
  switch (Button_Type(StyleOf(hwnd))) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      SendMessage(hwnd, BM_SETCHECK, (st->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      Button_UncheckGroup(hwnd);
      break;
    default:
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

void Button_Press(HWND hwnd, ButtonState* st, bool byMouse) {
  if (byMouse) SetCapture(hwnd);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  st = StateOf<ButtonState>(hwnd);
  if (!st) return;
  st->tracking = true;
  st->byMouse = byMouse;
  Button_SetPushed(hwnd, st, true);
}

// The end of a press: a click when it was let go over the button.
void Button_Release(HWND hwnd, ButtonState* st, bool click) {
  if (!st->tracking) return;
  bool wasPushed = st->pushed;
  st->tracking = false;
  Button_SetPushed(hwnd, st, false);
  if (st->byMouse && GetCapture() == hwnd) ReleaseCapture();
  st = StateOf<ButtonState>(hwnd);
  if (st && click && wasPushed) Button_Clicked(hwnd, st);
}

// Whether a mouse message's point is on the button.
bool Button_IsOver(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&rc, pt);
}

bool Button_NotifiesDoubleClicks(DWORD style) {
  UINT type = Button_Type(style);
  return (style & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_USERBUTTON || type == BS_OWNERDRAW;
}

LRESULT Button_SetCheck(HWND hwnd, ButtonState* st, WPARAM value) {
  DWORD style = StyleOf(hwnd);
  UINT type = Button_Type(style);
  if (!Button_IsCheckType(type)) return 0;
  UINT check = static_cast<UINT>(value);
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  // As on Windows, the checked radio button of a group is its tab stop.
  if (Button_IsRadio(type)) {
    DWORD want = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (want != style) SetWindowLongPtr(hwnd, GWL_STYLE, want);
  }
  if (st->check != check) {
    st->check = check;
    Button_Redraw(hwnd, st, ODA_SELECT);
  }
  return 0;
}

UINT Button_DlgCode(DWORD style) {
  switch (Button_Type(style)) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

LRESULT Button_Handle(ButtonState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_GETDLGCODE:
      return Button_DlgCode(StyleOf(hwnd));
    case WM_NCHITTEST:
      // A group box lets clicks through to what lies under it.
      if (Button_Type(StyleOf(hwnd)) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);

    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [&](HDC hdc, const RECT&) { Button_Paint(hwnd, hdc, st, ODA_DRAWENTIRE); });
      return 0;
    case WM_ENABLE:
      Button_Redraw(hwnd, st, ODA_DRAWENTIRE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      Button_InvalidateAll(hwnd);
      return r;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Button_InvalidateAll(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);

    case WM_LBUTTONDBLCLK:
      if (Button_NotifiesDoubleClicks(StyleOf(hwnd))) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      // A double click counts as a second click, as on Windows.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (Button_Type(StyleOf(hwnd)) == BS_GROUPBOX) return 0;
      Button_Press(hwnd, st, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking && st->byMouse) Button_SetPushed(hwnd, st, Button_IsOver(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking && st->byMouse) Button_Release(hwnd, st, Button_IsOver(hwnd, lParam));
      return 0;
    case WM_CAPTURECHANGED:
      if (st->tracking && st->byMouse && reinterpret_cast<HWND>(lParam) != hwnd) {
        st->tracking = false;
        Button_SetPushed(hwnd, st, false);
      }
      return 0;

    case WM_KEYDOWN:
      // The space bar presses the button; held keys repeat nothing.
      if (wParam == VK_SPACE && !(lParam & 0x40000000) && !st->tracking &&
          Button_Type(StyleOf(hwnd)) != BS_GROUPBOX)
        Button_Press(hwnd, st, false);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && st->tracking && !st->byMouse) Button_Release(hwnd, st, true);
      return 0;

    case WM_SETFOCUS:
      st->focused = true;
      Button_Redraw(hwnd, st, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      if (st->tracking) {
        // Losing the focus while held ends the press without a click.
        st->tracking = false;
        if (st->byMouse && GetCapture() == hwnd) ReleaseCapture();
        st = StateOf<ButtonState>(hwnd);
        if (!st) return 0;
        st->pushed = false;
      }
      Button_Redraw(hwnd, st, ODA_FOCUS);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;

    case BM_GETCHECK:
      return Button_IsCheckType(Button_Type(StyleOf(hwnd))) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK:
      return Button_SetCheck(hwnd, st, wParam);
    case BM_GETSTATE:
      return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      Button_SetPushed(hwnd, st, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = StyleOf(hwnd);
      DWORD want = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      if (want != style) SetWindowLongPtr(hwnd, GWL_STYLE, want);
      if (LOWORD(lParam)) Button_Redraw(hwnd, st, ODA_DRAWENTIRE);
      return 0;
    }
    case BM_CLICK:
      // A disabled button cannot be clicked, not even by a program.
      if (!IsWindowEnabled(hwnd)) return 0;
      SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      return wParam == st->imageType ? reinterpret_cast<LRESULT>(st->image) : 0;
    case BM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      HANDLE old = st->imageType == wParam ? st->image : nullptr;
      st->image = reinterpret_cast<HANDLE>(lParam);
      st->imageType = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ButtonState>(hwnd, msg, wParam, lParam, Button_Handle);
}

}  // namespace

namespace bfwin {

void RegisterButtonClass() { RegisterControlClass("Button", ButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
