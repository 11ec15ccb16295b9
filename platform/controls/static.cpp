// The "Static" control: text, icons, bitmaps, filled rectangles, frames and
// etched lines.

#include <cstdlib>

#include "ctlguard.h"
#include "win/ctl_static.h"
#include "win/resource.h"

using namespace bfwin::ctl;

namespace {

// Per-window state for a static. Drawing and image code reach it through the pointer handed to
// Static_Handle. The font is only stored and selected for drawing; it is never created or deleted
// here.
struct StaticState : GuardedState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // HICON for SS_ICON, HBITMAP for SS_BITMAP; not owned
};

// The low style bits choose one exclusive kind (text, icon, rectangle, frame, etched line…), so
// the kind is compared for equality rather than tested bit by bit.
UINT Static_Type(DWORD style) { return style & SS_TYPEMASK; }

bool Static_IsText(UINT type) {
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// Returns 0×0 for a null or unreadable image, which makes callers skip resizing and draw nothing.
SIZE Static_ImageSize(UINT type, HANDLE image) {
  SIZE s{0, 0};
  if (!image) return s;
  BITMAP bm{};
  if (type == SS_ICON) {
    ICONINFO ii{};
    // GetIconInfo creates copies of the icon's bitmaps, which is why both are deleted below once
    // their size is read.
    if (!GetIconInfo(reinterpret_cast<HICON>(image), &ii)) return s;
    GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
    s.cx = bm.bmWidth;
    // An icon with no colour bitmap keeps its AND and XOR masks stacked in one mask bitmap. A
    // 32×64 mask therefore gives a 32×32 icon.
    s.cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
  } else if (GetObject(image, sizeof(bm), &bm)) {
    s.cx = bm.bmWidth;
    s.cy = bm.bmHeight;
  }
  return s;
}

// As on Windows, an icon or bitmap static takes the image's size unless it
// centres the image in a size of its own.
void Static_FitToImage(HWND hwnd, UINT type, HANDLE image) {
  DWORD style = StyleOf(hwnd);
  if (!image || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) return;
  SIZE s = Static_ImageSize(type, image);
  if (s.cx <= 0 || s.cy <= 0) return;
  SetWindowPos(hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the previous handle so STM_SETICON and STM_SETIMAGE can hand it back to the sender. The
// static never frees either handle.
HANDLE Static_SetImage(HWND hwnd, StaticState* st, UINT type, HANDLE image) {
  HANDLE old = st->image;
  st->image = image;
  Static_FitToImage(hwnd, type, image);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

// The window text of an icon or bitmap static names its image among the
// program's resources: a name, "#123", or a number (MAKEINTRESOURCE), as
// the dialog manager passes an ICON control's.
HANDLE Static_LoadNamed(HWND hwnd, UINT type, const char* name) {
  // A MAKEINTRESOURCE value must not be dereferenced, so the empty-string test applies only to
  // real strings.
  if (!name || (!IS_INTRESOURCE(name) && !*name)) return nullptr;
  LPCSTR res = name;
  // "#123" becomes MAKEINTRESOURCE(123) through atoi on the digits after '#'. Any other string is
  // passed on as a resource name.
  if (!IS_INTRESOURCE(name) && name[0] == '#') res = MAKEINTRESOURCE(std::atoi(name + 1));
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
  if (type == SS_ICON) return LoadIcon(inst, res);
  return LoadBitmap(inst, res);
}

// Maps the static's style to DrawText flags. For example, SS_RIGHT | SS_ENDELLIPSIS gives DT_RIGHT
// | DT_EXPANDTABS | DT_WORDBREAK | DT_SINGLELINE | DT_END_ELLIPSIS.
UINT Static_TextFormat(DWORD style) {
  UINT dt;
  switch (Static_Type(style)) {
    case SS_CENTER: dt = DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_RIGHT: dt = DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_SIMPLE: dt = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: dt = DT_LEFT | DT_EXPANDTABS; break;
    default: dt = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) dt |= DT_NOPREFIX;
  // SS_SIMPLE is already single-line and takes none of the centring, edit-control or ellipsis
  // options.
  if (Static_Type(style) != SS_SIMPLE) {
    if (style & SS_CENTERIMAGE) dt |= DT_SINGLELINE | DT_VCENTER;
    if (style & SS_EDITCONTROL) dt |= DT_EDITCONTROL;
    switch (style & SS_ELLIPSISMASK) {
      case SS_ENDELLIPSIS: dt |= DT_SINGLELINE | DT_END_ELLIPSIS; break;
      case SS_PATHELLIPSIS: dt |= DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
      case SS_WORDELLIPSIS: dt |= DT_SINGLELINE | DT_WORD_ELLIPSIS; break;
      default: break;
    }
  }
  return dt;
}

void Static_PaintText(HWND hwnd, HDC hdc, StaticState* st, DWORD style, const RECT& rc) {
  HBRUSH brush = ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &rc, brush);
  std::string text = WindowTextOf(hwnd);
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // DrawText may change the rectangle it is given, so it works on a copy of the client rectangle.
  RECT r = rc;
  DrawText(hdc, text.c_str(), -1, &r, Static_TextFormat(style));
  RestoreFont(hdc, oldFont);
}

void Static_PaintImage(HWND hwnd, HDC hdc, StaticState* st, DWORD style, const RECT& rc) {
  HBRUSH brush = ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &rc, brush);
  UINT type = Static_Type(style);
  if (!st->image) return;
  SIZE s = Static_ImageSize(type, st->image);
  // Without SS_CENTERIMAGE the image sits at the top-left corner. With it, a 32×32 icon in a
  // 100×40 control lands at (34, 4). An image larger than the control gets a negative offset and
  // is clipped.
  int x = rc.left, y = rc.top;
  if (style & SS_CENTERIMAGE) {
    x = rc.left + (rc.right - rc.left - s.cx) / 2;
    y = rc.top + (rc.bottom - rc.top - s.cy) / 2;
  }
  if (type == SS_ICON) {
    DrawIconEx(hdc, x, y, reinterpret_cast<HICON>(st->image), s.cx, s.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  // The bitmap must be selected into a memory DC to be blitted. The previous object is put back
  // before DeleteDC.
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, st->image);
  BitBlt(hdc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Passes the whole client area to the parent in a WM_DRAWITEM, with the control's font selected
// and ODS_DISABLED set when the window is disabled.
void Static_PaintOwnerDraw(HWND hwnd, HDC hdc, StaticState* st, const RECT& rc) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_STATIC;
  dis.CtlID = ControlId(hwnd);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  dis.rcItem = rc;
  ParentBrush(hwnd, WM_CTLCOLORSTATIC, hdc);
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  RestoreFont(hdc, oldFont);
}

void Static_Paint(HWND hwnd, HDC hdc, StaticState* st) {
  DWORD style = StyleOf(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The black, grey and white shapes take the 3-D colours, as on Windows
  // since the 3-D look.
  switch (UINT type = Static_Type(style)) {
    case SS_ICON:
    case SS_BITMAP:
      Static_PaintImage(hwnd, hdc, st, style, rc);
      break;
    case SS_OWNERDRAW:
      Static_PaintOwnerDraw(hwnd, hdc, st, rc);
      break;
    case SS_BLACKRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); break;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); break;
    default:
      // Any kind not matched above is drawn only if it is one of the text kinds; other values
      // paint nothing.
      if (Static_IsText(type)) Static_PaintText(hwnd, hdc, st, style, rc);
      break;
  }
}

LRESULT Static_Handle(StaticState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_NCCREATE: {
      // SS_SUNKEN is drawn by the frame: a static edge, as on Windows.
      if (StyleOf(hwnd) & SS_SUNKEN)
        SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
      // Icon and bitmap statics are read from the creation name before DefWindowProc stores the
      // window text.
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      UINT type = Static_Type(StyleOf(hwnd));
      if (type == SS_ICON || type == SS_BITMAP) {
        // The name is the image's, not a caption.
        st->image = Static_LoadNamed(hwnd, type, cs->lpszName);
        // The change is made to a copy, so the caller's CREATESTRUCT is left as it was while
        // DefWindowProc stores empty text.
        CREATESTRUCT copy = *cs;
        copy.lpszName = "";
        return DefWindowProc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&copy));
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
      UINT type = Static_Type(StyleOf(hwnd));
      // The image was loaded during WM_NCCREATE; here the window is resized to it.
      if (type == SS_ICON || type == SS_BITMAP) Static_FitToImage(hwnd, type, st->image);
      return 0;
    }

    case WM_NCHITTEST:
      // Without SS_NOTIFY clicks fall through to the parent, as on Windows.
      if (!(StyleOf(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      // DLGC_STATIC tells the dialog manager this control takes no keyboard input.
      return DLGC_STATIC;

    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      // Repaints so text paths can switch to COLOR_GRAYTEXT and owner-draw paths can receive
      // ODS_DISABLED.
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;

    case WM_ERASEBKGND:
      // The erase is reported as done without drawing. The text and image paths fill their own
      // background with the parent's brush.
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [&](HDC hdc, const RECT&) { Static_Paint(hwnd, hdc, st); });
      return 0;

    case WM_SETTEXT: {
      UINT type = Static_Type(StyleOf(hwnd));
      // For image statics, new text names a resource to load and show; no window text is stored.
      if (type == SS_ICON || type == SS_BITMAP) {
        Static_SetImage(hwnd, st, type, Static_LoadNamed(hwnd, type, reinterpret_cast<LPCSTR>(lParam)));
        return TRUE;
      }
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is the caller's redraw flag.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);

    case STM_SETICON:
      // Sent to a non-icon static, the message changes nothing and returns 0.
      if (Static_Type(StyleOf(hwnd)) != SS_ICON) return 0;
      return reinterpret_cast<LRESULT>(Static_SetImage(hwnd, st, SS_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      return Static_Type(StyleOf(hwnd)) == SS_ICON ? reinterpret_cast<LRESULT>(st->image) : 0;
    case STM_SETIMAGE: {
      UINT type = Static_Type(StyleOf(hwnd));
      // The image type in wParam must match the static's kind. An IMAGE_BITMAP sent to an SS_ICON
      // static is refused with 0.
      bool fits = (wParam == IMAGE_ICON && type == SS_ICON) || (wParam == IMAGE_BITMAP && type == SS_BITMAP);
      if (!fits) return 0;
      return reinterpret_cast<LRESULT>(Static_SetImage(hwnd, st, type, reinterpret_cast<HANDLE>(lParam)));
    }
    case STM_GETIMAGE: {
      UINT type = Static_Type(StyleOf(hwnd));
      bool fits = (wParam == IMAGE_ICON && type == SS_ICON) || (wParam == IMAGE_BITMAP && type == SS_BITMAP);
      return fits ? reinterpret_cast<LRESULT>(st->image) : 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<StaticState>(hwnd, msg, wParam, lParam, Static_Handle);
}

}  // namespace

namespace bfwin {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive for STN_DBLCLK. The redraw styles repaint
// the whole control on resize, since alignment and centring depend on the client size.
void RegisterStaticClass() { RegisterControlClass("Static", StaticWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
