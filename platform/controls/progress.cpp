// The "msctls_progress32" control: a sunken bar filled with blocks, or
// smoothly with PBS_SMOOTH, from the low end of its range to its position.

#include <algorithm>

#include "ctlguard.h"
#include "win/ctl_progress.h"

using namespace bfwin::ctl;

namespace {

// Per-control numbers: pos stays clamped into the range, step is added by STEPIT, and CLR_DEFAULT
// in either colour means the system colour (see Progress_Color).
struct ProgressState : GuardedState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF barColor = CLR_DEFAULT;
  COLORREF bkColor = CLR_DEFAULT;
};

// The blocks are two thirds as wide as the bar is high, two pixels apart.
const int kBlockGap = 2;

int Progress_Clamp(const ProgressState* st, int pos) {
  // Works with either order of low and high. For example, low 100, high 0 and pos 150 give max(0,
  // min(150, 100)) = 100.
  return std::max(std::min(st->low, st->high), std::min(pos, std::max(st->low, st->high)));
}

// Sets the position and repaints when it changed; gives the previous one.
int Progress_SetPos(HWND hwnd, ProgressState* st, int pos) {
  int old = st->pos;
  st->pos = Progress_Clamp(st, pos);
  if (st->pos != old) InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

LRESULT Progress_SetRange(HWND hwnd, ProgressState* st, int low, int high) {
  // The old range is packed as two 16-bit words, so values outside 16 bits come back cut short.
  LRESULT old = MAKELONG(static_cast<WORD>(st->low), static_cast<WORD>(st->high));
  if (low != st->low || high != st->high) {
    st->low = low;
    st->high = high;
    // Keeps the position inside the new range.
    st->pos = Progress_Clamp(st, st->pos);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return old;
}

// STEPIT past the end starts over from the low end, as on Windows.
int Progress_StepIt(HWND hwnd, ProgressState* st) {
  // Uses 64-bit sums so that pos + step and high - low cannot overflow int.
  long long next = static_cast<long long>(st->pos) + st->step;
  long long span = static_cast<long long>(st->high) - st->low;
  // Wraps into the range. With range 0..100, pos 95 and step 10, next is 105, which becomes 0 +
  // 105 % 100 = 5. An empty or reversed range sends the position to low.
  if (next < st->low || next > st->high) next = span > 0 ? st->low + (next - st->low) % span : st->low;
  // C++ keeps the sign on %. With pos 5 and step -10, next is -5 and -5 % 100 = -5, so adding span
  // gives 95.
  if (next < st->low) next += span;
  return Progress_SetPos(hwnd, st, static_cast<int>(next));
}

COLORREF Progress_Color(COLORREF chosen, int sysColor) {
  return chosen == static_cast<COLORREF>(CLR_DEFAULT) ? GetSysColor(sysColor) : chosen;
}

void Progress_Paint(HWND hwnd, HDC hdc, ProgressState* st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // BF_ADJUST shrinks rc to the inside of the edge. The fill and the one-pixel inset then stay
  // within it.
  DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  HBRUSH bk = CreateSolidBrush(Progress_Color(st->bkColor, COLOR_3DFACE));
  FillRect(hdc, &rc, bk);
  DeleteObject(bk);
  InflateRect(&rc, -1, -1);
  if (IsRectEmpty(&rc)) return;

  DWORD style = StyleOf(hwnd);
  bool vertical = style & PBS_VERTICAL;
  int length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
  int thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
  long long span = static_cast<long long>(st->high) - st->low;
  // With range 0..100, pos 30 and length 200, filled is 60. A reversed range draws nothing.
  int filled = span > 0 ? static_cast<int>((static_cast<long long>(st->pos) - st->low) * length / span) : 0;
  if (filled <= 0) return;

  HBRUSH bar = CreateSolidBrush(Progress_Color(st->barColor, COLOR_HIGHLIGHT));
  // from and to count from the left, or from the bottom when vertical. to is cut at length so the
  // last block cannot overrun the bar.
  auto part = [&](int from, int to) {
    to = std::min(to, length);
    RECT r = vertical ? RECT{rc.left, rc.bottom - to, rc.right, rc.bottom - from}
                      : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
    FillRect(hdc, &r, bar);
  };
  if (style & PBS_SMOOTH) {
    part(0, filled);
  } else {
    // Whole blocks up to the one the position reaches.
    int block = std::max(1, thickness * 2 / 3);
    // A bar 18 pixels thick gives block 12 and stride 14. With filled 60, blocks start at 0, 14,
    // 28, 42 and 56.
    for (int x = 0; x < filled; x += block + kBlockGap) part(x, x + block);
  }
  DeleteObject(bar);
}

LRESULT Progress_Handle(ProgressState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_ERASEBKGND:
      // Progress_Paint fills the whole client area itself.
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [&](HDC hdc, const RECT&) { Progress_Paint(hwnd, hdc, st); });
      return 0;

    case PBM_SETRANGE:
      // The 16-bit form reads both ends as unsigned words, 0..65535.
      return Progress_SetRange(hwnd, st, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
      return Progress_SetRange(hwnd, st, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = st->low;
        r->iHigh = st->high;
      }
      // The PBRANGE pointer is optional. wParam chooses whether low or high is returned.
      return wParam ? st->low : st->high;
    case PBM_SETPOS:
      return Progress_SetPos(hwnd, st, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      // Returns the previous position. The sum is clamped like SETPOS.
      return Progress_SetPos(hwnd, st, st->pos + static_cast<int>(wParam));
    case PBM_GETPOS:
      return st->pos;
    case PBM_SETSTEP: {
      int old = st->step;
      // The step is kept as given, whether zero or negative.
      st->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT:
      return Progress_StepIt(hwnd, st);
    case PBM_SETBARCOLOR: {
      COLORREF old = st->barColor;
      st->barColor = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = st->bkColor;
      st->bkColor = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ProgressWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<ProgressState>(hwnd, msg, wParam, lParam, Progress_Handle);
}

}  // namespace

namespace bfwin {

// Redrawing on resize is needed because the fill length and block size follow the client size.
void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASS, ProgressWndProc, CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
