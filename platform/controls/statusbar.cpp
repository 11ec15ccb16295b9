// The "msctls_statusbar32" control in the classic look: a face-coloured
// strip whose parts show their text inside thin sunken borders, with an
// optional size grip in the corner.

#include <algorithm>
#include <string>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_statusbar.h"

using namespace bfwin::ctl;

namespace {

// One part of the bar. Its left edge is not stored: it is the previous part's right edge plus
// kGap, or kBorderX for part 0.
struct StatusPart {
  int right = -1;  // -1: to the end of the bar
  std::string text;
  // Holds only the flag byte that SB_SETTEXT carries in the high byte of wParam, kept in its SBT_*
  // position (for example 0x0200 for SBT_POPOUT). It comes back as the high word of
  // SB_GETTEXTLENGTH.
  UINT kind = 0;  // SBT_*
};

// The bar starts with one part that reaches to its end. StatusBar_SetParts accepts only 1 to
// kMaxParts parts, so parts[0] always exists, and the window-text messages rely on that.
struct StatusBarState : GuardedState {
  std::vector<StatusPart> parts{StatusPart()};
  // Set by SB_SETMINHEIGHT. It is only a floor for StatusBar_Height and takes effect at the next
  // StatusBar_FitParent.
  int minHeight = 0;
  // Null means DEFAULT_GUI_FONT for drawing, but WM_GETFONT then returns null.
  HFONT font = nullptr;
};

// The borders, as SB_GETBORDERS gives them: none at the ends, 2 pixels
// above and below, 2 between parts.
const int kBorderX = 0;
// Each part's top inset. It is counted twice in the bar's height.
const int kBorderY = 2;
const int kGap = 2;
// Gap between a part's left edge (inside its border) and its text.
const int kTextMargin = 3;
// Matches the one-byte part index that StatusBar_PartOf reads from wParam, so part indexes run 0
// to 255.
const int kMaxParts = 256;

HFONT StatusBar_Font(const StatusBarState* st) {
  return st->font ? st->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The height it takes without CCS_NORESIZE: a line of its font inside the
// borders.
int StatusBar_Height(HWND hwnd, const StatusBarState* st) {
  // Measures with the font that painting will use, so the computed height fits the drawn text.
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, StatusBar_Font(st));
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  // Example: with tmHeight 13 and SM_CYBORDER 1, the height is 13 + 4 + 2 + 2 = 21, unless
  // minHeight is larger.
  return std::max(st->minHeight, tm.tmHeight + 2 * kBorderY + 2 * GetSystemMetrics(SM_CYBORDER) + 2);
}

bool StatusBar_HasGrip(HWND hwnd) { return (StyleOf(hwnd) & SBARS_SIZEGRIP) != 0; }

RECT StatusBar_PartRect(HWND hwnd, const StatusBarState* st, int i) {
  RECT client;
  GetClientRect(hwnd, &client);
  // The grip is a square as high as the client area, so parts that run to the end stop short of
  // it.
  int end = client.right - (StatusBar_HasGrip(hwnd) ? client.bottom - client.top : 0);
  int left = i == 0 ? kBorderX : st->parts[static_cast<size_t>(i - 1)].right + kGap;
  int right = st->parts[static_cast<size_t>(i)].right;
  if (right < 0) right = end;
  return RECT{left, client.top + kBorderY, std::max(left, right), client.bottom};
}

// Takes its height and its place along the parent's edge as the styles say.
void StatusBar_FitParent(HWND hwnd, const StatusBarState* st) {
  DWORD style = StyleOf(hwnd);
  // With CCS_NORESIZE, both size and place stay as the creator set them.
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(hwnd);
  RECT now;
  GetWindowRect(hwnd, &now);
  // Converts the screen rectangle into the parent's client coordinates, which SetWindowPos takes.
  // Without a parent it stays in screen coordinates.
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  RECT want = now;
  int height = StatusBar_Height(hwnd, st);
  want.bottom = want.top + height;
  // When aligned to the parent, the bar spans the parent's full client width.
  if (parent && !(style & CCS_NOPARENTALIGN)) {
    RECT area;
    GetClientRect(parent, &area);
    want.left = area.left;
    want.right = area.right;
    if (!(style & CCS_NOMOVEY)) {
      // CCS_TOP and CCS_BOTTOM share bits, so the masked style is compared with CCS_TOP. Any other
      // value, including none, puts the bar at the parent's bottom edge.
      want.top = (style & CCS_BOTTOM) == CCS_TOP ? area.top : area.bottom - height;
      want.bottom = want.top + height;
    }
  }
  // Moving only when needed ends the loop: SetWindowPos sends WM_SIZE, which calls this function
  // again, and the second call finds nothing to change.
  if (!EqualRect(&want, &now))
    SetWindowPos(hwnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Paints the whole client area each time; WM_ERASEBKGND leaves the background to this function.
void StatusBar_Paint(HWND hwnd, HDC hdc, StatusBarState* st) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ old = SelectObject(hdc, StatusBar_Font(st));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < static_cast<int>(st->parts.size()); ++i) {
    const StatusPart& part = st->parts[static_cast<size_t>(i)];
    RECT r = StatusBar_PartRect(hwnd, st, i);
    // BF_ADJUST shrinks r to the inside of the edge, so the text sits within the border.
    // SBT_NOBORDERS parts keep the full rectangle.
    if (!(part.kind & SBT_NOBORDERS))
      DrawEdge(hdc, &r, (part.kind & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    r.left += kTextMargin;
    // DT_NOPREFIX shows '&' as itself. Text outside r is clipped.
    DrawText(hdc, part.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(hdc, old);
  // The grip is drawn last, over any part that reaches the corner.
  if (StatusBar_HasGrip(hwnd)) {
    int size = client.bottom - client.top;
    RECT grip{client.right - size, client.top, client.right, client.bottom};
    DrawFrameControl(hdc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// Example: wParam 0x0102 names part 2 with flag byte 0x01. An index at or past the part count
// gives -1.
int StatusBar_PartOf(const StatusBarState* st, WPARAM wParam) {
  int i = static_cast<int>(LOBYTE(LOWORD(wParam)));
  return i < static_cast<int>(st->parts.size()) ? i : -1;
}

// The low word is the text length and the high word is the part's flags. An invalid part gives 0.
LRESULT StatusBar_TextInfo(const StatusBarState* st, int i) {
  if (i < 0) return 0;
  const StatusPart& part = st->parts[static_cast<size_t>(i)];
  return MAKELONG(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.kind));
}

// Fails without change when count is outside 1..kMaxParts or rights is null. resize keeps the
// texts and flags of the parts that remain; new parts start empty.
bool StatusBar_SetParts(HWND hwnd, StatusBarState* st, int count, const int* rights) {
  if (count <= 0 || count > kMaxParts || !rights) return false;
  st->parts.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) st->parts[static_cast<size_t>(i)].right = rights[i];
  // The height is unchanged, so only a repaint is needed.
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

LRESULT StatusBar_Handle(StatusBarState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // The window name becomes part 0's text, then the bar fits itself to its parent at once.
      if (cs && cs->lpszName) st->parts[0].text = cs->lpszName;
      StatusBar_FitParent(hwnd, st);
      return 0;
    }
    case WM_SIZE:
      // Every resize, including one the parent makes, brings the bar back to its computed height
      // and place.
      StatusBar_FitParent(hwnd, st);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      StatusBar_Paint(hwnd, hdc, st);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      // The height is not recomputed for the new font until the next StatusBar_FitParent.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    // The window text is the first part's.
    case WM_SETTEXT:
      // A null text clears part 0.
      st->parts[0].text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(st->parts[0].text.size());
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || !wParam) return 0;
      // Example: wParam 5 with text "Ready!" copies "Read" and returns 4.
      size_t n = std::min(st->parts[0].text.size(), static_cast<size_t>(wParam - 1));
      st->parts[0].text.copy(buf, n);
      buf[n] = '\0';
      return static_cast<LRESULT>(n);
    }

    case SB_SETTEXTA: {
      int i = StatusBar_PartOf(st, wParam);
      if (i < 0) return FALSE;
      StatusPart& part = st->parts[static_cast<size_t>(i)];
      part.kind = HIBYTE(LOWORD(wParam)) << 8;
      // An owner-drawn part keeps no text, since its lParam is not a string.
      part.text = lParam && !(wParam & SBT_OWNERDRAW) ? reinterpret_cast<const char*>(lParam) : "";
      RECT r = StatusBar_PartRect(hwnd, st, i);
      // Only that part is redrawn; the other parts keep their rectangles.
      InvalidateRect(hwnd, &r, TRUE);
      return TRUE;
    }
    // The caller's buffer holds the whole text, as Windows assumes.
    case SB_GETTEXTA: {
      int i = StatusBar_PartOf(st, wParam);
      if (i >= 0 && lParam) {
        const std::string& text = st->parts[static_cast<size_t>(i)].text;
        text.copy(reinterpret_cast<char*>(lParam), text.size());
        reinterpret_cast<char*>(lParam)[text.size()] = '\0';
      }
      // Returns the same length and flags as SB_GETTEXTLENGTH, whether or not anything was copied.
      return StatusBar_TextInfo(st, i);
    }
    case SB_GETTEXTLENGTHA:
      return StatusBar_TextInfo(st, StatusBar_PartOf(st, wParam));
    case SB_SETPARTS:
      return StatusBar_SetParts(hwnd, st, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(lParam);
      int n = static_cast<int>(st->parts.size());
      // Copies at most wParam right edges, with -1 for a part that runs to the end. Returns the
      // full part count either way.
      for (int i = 0; out && i < std::min(n, static_cast<int>(wParam)); ++i) out[i] = st->parts[static_cast<size_t>(i)].right;
      return n;
    }
    case SB_GETBORDERS:
      // Horizontal border, vertical border, then the gap between parts.
      if (auto* b = reinterpret_cast<int*>(lParam)) {
        b[0] = kBorderX;
        b[1] = kBorderY;
        b[2] = kGap;
      }
      return TRUE;
    case SB_SETMINHEIGHT:
      // Stored only; the bar's height changes at the next resize.
      st->minHeight = static_cast<int>(wParam);
      return 0;
    case SB_GETRECT: {
      int i = StatusBar_PartOf(st, wParam);
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (i < 0 || !r) return FALSE;
      *r = StatusBar_PartRect(hwnd, st, i);
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK StatusBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Passes each message to StatusBar_Handle with this window's StatusBarState.
  return DispatchGuarded<StatusBarState>(hwnd, msg, wParam, lParam, StatusBar_Handle);
}

}  // namespace

namespace bfwin {

// CS_HREDRAW repaints the whole bar when its width changes, since the last part and the grip
// follow the right edge.
void RegisterStatusBarClass() { RegisterControlClass(STATUSCLASSNAME, StatusBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
