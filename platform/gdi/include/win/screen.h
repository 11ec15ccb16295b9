// Whether anybody can ever see this process's windows. The program's start-up
// says so when it runs headless; a control of the program may ask it to leave
// out drawing that would only ever end in a window.
#pragma once

namespace bfwin {

// With no screen the layer loads no font: text is measured by a fixed
// approximation of the mapped faces, no text is drawn, and window surfaces
// are left unpainted. Windows, their messages and the order of those stay as
// they are. Off by default (tests paint and measure with the real fonts); a
// picture taken of a window turns it off for good.
void SetNoScreen(bool noScreen);
bool NoScreen();

}  // namespace bfwin
