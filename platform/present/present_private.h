// What the presenter's files share.
#pragma once

#include "win/clipboard_desktop.h"
#include "win/user.h"

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;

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
// A display that goes away ends the program, for every X connection of the
// process (SDL's, the clipboard's, the desktop's window list), once the
// program's running work has had its time to stop (LoseDisplay). Called once SDL has
// started, which sets a handler of its own.
void EndOnDisplayLoss();
// The display has gone: nothing wakes the presenter any more, questions take
// their headless answer, and the program's handler is told (see
// SetDisplayLostHandler). Called once; false when the program has no handler.
bool LoseDisplay();
// Notes the X window behind `window` (SDL may make it again) for that.
void RememberWindow(SDL_Window* window);

// Whether the X window is one the presenter made.
bool IsPresenterWindow(unsigned long xid);

// Other programs' windows through the desktop's window manager, on an X
// connection of its own (desktopwindows.cpp); null when none can be opened.
DesktopWindows* DesktopClientList();
// Closes that connection once nobody is handed the list any more (the
// presenter stopped); the next use opens it again, on the display named then.
void CloseDesktopClientList();

// The caption in the X window's old name property as UTF-8 text: SDL writes it
// there as Latin-1, so a window manager or tool reading that property showed a
// Japanese caption garbled and could not find the window by it.
void SetOldStyleName(SDL_Window* window, const char* utf8);

// The X window behind `window`, 0 away from X.
unsigned long XWindowOf(SDL_Window* window);
// Tells the desktop that `window` belongs to `owner` (WM_TRANSIENT_FOR), or
// to nobody when `owner` is null.
void SetTransientFor(SDL_Window* window, SDL_Window* owner);

// Stacks `lower`, a window no window manager handles (a popup), right under
// `upper` as the desktop shows it (in its window manager's frame); false
// while `upper` is not framed yet.
bool StackBelow(SDL_Window* lower, SDL_Window* upper);

// Whether a desktop event says `window` was destroyed by someone else.
bool DestroyedByDesktop(const SDL_SysWMmsg* msg, SDL_Window* window);

// Where on the screen a desktop pointer event (motion, press, release,
// entering) happened; false for other events. *motion tells a move.
bool PointerEventOnScreen(const SDL_SysWMmsg* msg, int* x, int* y, bool* motion);

// Errors of requests made on `display` are let go while `ignore` holds: the clipboard's
// connections address other programs' windows, which may go at any time.
void IgnoreDisplayErrors(_XDisplay* display, bool ignore);
// How many errors were let go on `display` since it was first ignored: a
// caller asking about a window that may go compares the count around its requests.
unsigned long IgnoredDisplayErrors(_XDisplay* display);

// The desktop's clipboard on X (text and file lists), on connections of its
// own; the hooks to hand to the clipboard. False when X cannot be reached.
bool StartX11Clipboard(ClipboardDesktop* hooks);
void StopX11Clipboard();
// The program is asked to end: a read from another program under way (a
// paste from a slow owner) gives up now, and none starts after it.
void AbandonX11ClipboardReads();

// The virtual key of an SDL scancode, 0 for keys the program never sees.
int VirtualKeyOfScancode(int scancode);

}  // namespace bfwin::present
