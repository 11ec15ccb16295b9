// Input injection: the entry points through which the presenter and the
// test scripting API give the window system mouse and keyboard input.
// Internal to platform/.
//
// Input goes where Windows' input thread would send it and becomes
// messages when the receiving thread takes it from its queue, with the same
// side effects as real input:
//   - mouse input goes to the foreground thread when it has the capture
//     (with no foreground window, to any thread that has it), else to the
//     thread of the topmost visible top-level window under the point; that thread sends WM_NCHITTEST to find the
//     window, WM_MOUSEACTIVATE (and activates) for a press on an inactive
//     window, WM_SETCURSOR, WM_PARENTNOTIFY for presses on child windows,
//     and then gets WM_MOUSEMOVE / WM_xBUTTONDOWN ... (client coordinates,
//     MK_* flags) or their WM_NC* forms. A second press within
//     GetDoubleClickTime() and SM_CXDOUBLECLK x SM_CYDOUBLECLK on the same
//     window is WM_xBUTTONDBLCLK for a CS_DBLCLKS class, else another
//     WM_xBUTTONDOWN. Disabled windows get no input (a press on a disabled
//     top-level window only gets WM_SETCURSOR with HTERROR).
//   - WM_MOUSEWHEEL goes to the focus window.
//   - keys and text go to the foreground window's thread: WM_KEYDOWN/UP to
//     its focus window (WM_SYSKEYDOWN/UP with Alt, for F10, or when no window
//     has the focus and the active window takes them), lParam packed as
//     Windows packs it; TranslateMessage makes the characters.
// The cursor position (GetCursorPos) and the asynchronous key state change at
// once; GetKeyState changes as the thread takes the messages. Any thread may
// call these; none of them waits for the input to be handled.
#pragma once

#include "win/user.h"

namespace bfwin {

// `time` is the message time (GetTickCount() when 0), so a test can make two
// presses count as a double click or not without sleeping.
void InjectMouseMove(int x, int y, DWORD time = 0);
// `button` is VK_LBUTTON, VK_RBUTTON or VK_MBUTTON, pressed or released with
// the pointer at the point (no WM_MOUSEMOVE of its own).
void InjectMouseButton(int button, bool down, int x, int y, DWORD time = 0);
// `delta` in WHEEL_DELTA units (positive: away from the user).
void InjectMouseWheel(int delta, int x, int y, DWORD time = 0);
// A press or release of a virtual key (VK_SHIFT, 'A', VK_RETURN...). A
// press of a key already down is an autorepeat.
void InjectKey(int vk, bool down, DWORD time = 0);
// Typed text: one WM_CHAR per UTF-8 byte, in order, to the focus window (as
// an ANSI window gets a double-byte character as two WM_CHARs). Text that
// arrives while Alt (not AltGr) is held is dropped: that key was a mnemonic.
void InjectText(const char* utf8);

// The cursor the pointer shows now (an IDC_* identity or NULL), for the presenter.
HCURSOR CurrentCursor();

}  // namespace bfwin
