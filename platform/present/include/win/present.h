// The presenter: shows the visible top-level windows on the desktop and
// turns the desktop's mouse, keyboard, text, clipboard and file drops into
// the same input that tests inject. Internal to platform/; the program's
// start-up calls it.
#pragma once

namespace bfwin {

// Starts the presenter's thread when a display is there (DISPLAY or
// WAYLAND_DISPLAY set) and BF_HEADLESS is not set; message boxes then wait
// for the user instead of taking their headless answer. False, with
// everything left headless, when there is no display or it cannot be
// opened. Calling it while the presenter runs returns true.
bool StartPresenter();
// Closes the presenter's windows and ends its thread; the program goes on
// headless. Does nothing when it is not running.
void StopPresenter();
bool PresenterRunning();

// What the program does when its display goes away under it (the X server
// ended): called once, on the thread that met the loss, which never returns to
// what it was doing. It asks the running work to stop; that work removes what
// it half wrote and ends the program itself. Whatever still runs a few seconds
// later is ended then, with 1; without a handler the program ends at once.
// From the loss on, questions take their headless answer: nobody sees them.
void SetDisplayLostHandler(void (*handler)());

}  // namespace bfwin
