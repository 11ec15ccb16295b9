// What the presenter and tests see of the window system: the pixels of each
// top-level window, which of them show, and PNG pictures of any window.
// Internal to platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/gdi_surface.h"
#include "win/user.h"

namespace bfwin {

// A top-level window's pixels: its whole window rectangle (frame and client
// area) at (0,0), the size of GetWindowRect. Empty for child windows and
// unknown handles. The surface is replaced when the window changes size.
KRef<Surface> GetWindowSurface(HWND topLevel);

// The visible top-level windows, topmost first (the order to draw them in
// reverse), with their places on the screen.
struct ShownWindow {
  HWND hwnd;
  RECT rect;         // screen coordinates
  std::string text;  // the caption as the window keeps it, read without a message
};
std::vector<ShownWindow> GetShownWindows();

// Writes a window (frame included) as it appears in its top-level window's
// surface. On the window's own thread, pending WM_PAINT is handled first
// (UpdateWindow on its top-level window). FALSE with the last error set on
// failure.
BOOL WriteWindowPng(HWND hwnd, const char* posixPath);

// A number that changes whenever anything the presenter shows may have
// changed (painting ended, windows shown, hidden, moved, restacked, the
// cursor changed). The callback, if set, runs after each such change on the
// thread that made it, possibly with the window system's lock held: it must
// only note the change and wake the presenter.
uint64_t DisplaySerial();
void SetDisplayChangedCallback(void (*callback)(void* data), void* data);

}  // namespace bfwin
