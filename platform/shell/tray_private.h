// What the tray icon's sources share. Internal to platform/shell.
#pragma once

#include "win/base.h"

namespace bfwin {

// Turns the presses and releases on a tray icon into the mouse messages its
// owner gets as lParam of the callback message. As on Windows, a second
// press of the same button within GetDoubleClickTime() and the double-click
// box of the first is WM_xBUTTONDBLCLK in place of WM_xBUTTONDOWN, and a
// third starts over.
class TrayClicks {
public:
  // `button` 1 is the left button, 3 the right; others give 0.
  UINT Message(int button, bool press, DWORD time, int x, int y);

private:
  int m_button = 0;  // of the press that may become a double click
  DWORD m_time = 0;
  int m_x = 0, m_y = 0;
};

}  // namespace bfwin
