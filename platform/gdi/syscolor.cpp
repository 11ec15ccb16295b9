// System colours (the classic Windows 2000 scheme) and system metrics.
#include <atomic>

#include "gdi_private.h"
#include "win/screen.h"

namespace {

// Indexed by the COLOR_ value, so the entries must stay in index order. The count below follows
// from the array's length.
const COLORREF kSysColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unnamed
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
};
constexpr int kSysColorCount = sizeof(kSysColors) / sizeof(kSysColors[0]);

// The screen size that the metrics are based on, 1024 by 768 until SetScreenSize changes it. It is
// atomic so that other threads read whole values.
std::atomic<int> g_screenX{1024};
std::atomic<int> g_screenY{768};
// Set when there is no screen; FaceFor then hands out approximate faces.
std::atomic<bool> g_noScreen{false};

}  // namespace

namespace bfwin {
// Each dimension changes only when positive, so SetScreenSize(0, 600) keeps the width.
void SetScreenSize(int cx, int cy) {
  if (cx > 0) g_screenX = cx;
  if (cy > 0) g_screenY = cy;
}
// Relaxed order: the flag orders no other memory around it.
void SetNoScreen(bool noScreen) { g_noScreen.store(noScreen, std::memory_order_relaxed); }
bool NoScreen() { return g_noScreen.load(std::memory_order_relaxed); }
}  // namespace bfwin

namespace bfwin::gdi {
uint32_t SysPixel(int index) { return PixelFromColor(GetSysColor(index)); }
}  // namespace bfwin::gdi

// An index outside the table gives 0, the same value as a black entry.
DWORD GetSysColor(int nIndex) {
  if (nIndex < 0 || nIndex >= kSysColorCount) return 0;
  return kSysColors[nIndex];
}

HBRUSH GetSysColorBrush(int nIndex) {
  using namespace bfwin;
using namespace bfwin::gdi;
  // Built on the first call only, through static initialization: one brush per table entry, marked
  // stock. The array lives for the process.
  static HBRUSH* brushes = [] {
    auto* b = new HBRUSH[kSysColorCount];
    for (int i = 0; i < kSysColorCount; ++i) {
      auto* br = new Brush;
      br->lb = LOGBRUSH{BS_SOLID, kSysColors[i], 0};
      br->stock = true;
      b[i] = static_cast<HBRUSH>(RegisterObject(br));
    }
    return b;
  }();
  // The table is built even when the first call's index is out of range; that call then returns
  // null.
  if (nIndex < 0 || nIndex >= kSysColorCount) return nullptr;
  return brushes[nIndex];
}

int GetSystemMetrics(int nIndex) {
  // Both sizes are read once, and the screen-based values follow from them. At 1024 by 768,
  // SM_CYFULLSCREEN is 768 - 18 - 28 = 722, SM_CYMAXIMIZED is 768 - 28 + 8 = 748, and
  // SM_CXMAXTRACK is 1024 + 12 = 1036.
  int cx = g_screenX, cy = g_screenY;
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return cy;
    case SM_CYFULLSCREEN: return cy - 18 - 28;  // less the caption and the task bar
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_DEBUG:
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_DBCSENABLED: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_ARRANGE: return 8;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return cx + 12;
    case SM_CYMAXTRACK: return cy + 12;
    case SM_CXMAXIMIZED: return cx + 8;
    case SM_CYMAXIMIZED: return cy - 28 + 8;
    case SM_NETWORK: return 3;
    case SM_CLEANBOOT: return 0;
    case SM_SHOWSOUNDS: return 0;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_SLOWMACHINE:
    case SM_MIDEASTENABLED: return 0;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_REMOTESESSION: return 0;
    // Any index not listed gives 0.
    default: return 0;
  }
}
