// What the presenter's files share.
#pragma once

#include "win/user.h"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace bfwin {
class DesktopWindows;
}

namespace bfwin::present {

// Whether a window manager runs on the display that shows `window`: on X
// without one nobody iconifies a window. True away from X.
bool HasWindowManager(SDL_Window* window);

// Keeps the X errors of requests about the presenter's windows, once
// someone else destroyed them, from ending the program; other errors go on
// as before. Called before SDL starts, so that SDL, which puts back the
// handler it found when it ends, puts back this one.
void WatchDisplayErrors();
// Notes the X window behind `window` (SDL may make it again) for that.
void RememberWindow(SDL_Window* window);

// Whether the X window is one the presenter made.
bool IsPresenterWindow(unsigned long xid);
// X errors on this connection (an Xlib Display) are counted instead of
// going to the handler before: it asks about other programs' windows, which
// may go between two requests.
void QuietDisplayErrors(void* display);
unsigned long QuietDisplayErrorCount();

// Other programs' windows through the desktop's window manager, on an X
// connection of its own (desktopwindows.cpp); null when none can be opened.
DesktopWindows* DesktopClientList();

// Whether a desktop event says `window` was destroyed by someone else.
bool DestroyedByDesktop(const SDL_SysWMmsg* msg, SDL_Window* window);

// Where on the screen a desktop pointer event (motion, press, release,
// entering) happened; false for other events.
bool PointerEventOnScreen(const SDL_SysWMmsg* msg, int* x, int* y);

// The virtual key of an SDL scancode, 0 for keys the program never sees.
int VirtualKeyOfScancode(int scancode);

}  // namespace bfwin::present
