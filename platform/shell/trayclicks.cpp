// The tray icon's mouse messages (tray_private.h).
#include <cstdlib>

#include <windows.h>

#include "win/sysmetrics.h"
#include "win/user.h"

#include "tray_private.h"

namespace bfwin {

// Only the last press that did not complete a double click is kept, and releases leave it alone,
// so press, release, press within the limits gives the double click.
UINT TrayClicks::Message(int button, bool press, DWORD time, int x, int y) {
  if (button != 1 && button != 3) return 0;
  const bool left = button == 1;
  if (!press) return left ? WM_LBUTTONUP : WM_RBUTTONUP;
  // The unsigned subtraction keeps the time test right when the tick count wraps. The box is
  // centred on the first press: SM_CXDOUBLECLK 4 allows 2 pixels either way.
  const bool twice = m_button == button && time - m_time <= GetDoubleClickTime() &&
                     abs(x - m_x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     abs(y - m_y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (twice) {
    // Forgetting the button makes a third press a plain down that may begin a new pair.
    m_button = 0;
    return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  }
  m_button = button;
  m_time = time;
  m_x = x;
  m_y = y;
  return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
}

}  // namespace bfwin
