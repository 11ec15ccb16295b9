// Other programs' top-level windows, as the desktop's window manager has
// them. EnumWindows lists them after the layer's own windows, each under a
// window handle of its own, and the calls the program makes on such a handle
// (GetWindowText, GetClassName, IsWindowVisible, IsWindowEnabled, IsIconic,
// GetWindow(GW_OWNER), ShowWindow, PostMessage of WM_SYSCOMMAND or WM_CLOSE)
// become requests to the window manager. Nothing here ends another program:
// a close is a request the program may answer with a question of its own.
//
// Internal to platform/: the presenter installs the desktop's source; tests
// install a list of their own. Kept free of the layer's headers so that a
// source speaking Xlib can include it.
#pragma once

#include <string>
#include <vector>

namespace bfwin {

// One window as its source describes it; `id` is the source's own name for
// it (an X window id), never 0.
struct DesktopWindow {
  unsigned long id = 0;
  unsigned long owner = 0;  // the window it belongs to (a dialog's main window), 0 for none
  std::string title;        // UTF-8
  // The desktop itself and the task bar come as "Progman" and "Shell_TrayWnd",
  // the names a Windows program knows them by.
  std::string className;
  bool visible = true;  // shown or minimised, as WS_VISIBLE is on Windows
  bool enabled = true;
  bool iconic = false;
};

class DesktopWindows {
public:
  virtual ~DesktopWindows() = default;
  // The windows in the desktop's order; the program's own are left out.
  virtual std::vector<unsigned long> List() = 0;
  // False when the window is gone.
  virtual bool Describe(unsigned long id, DesktopWindow* out) = 0;
  // The window's icon as size x size pixels 0xAARRGGBB, rows from the top;
  // false when it shows none.
  virtual bool Icon(unsigned long id, int size, std::vector<unsigned int>* argb) { return false; }
  // Requests; true when the request went out.
  virtual bool Close(unsigned long id) = 0;
  virtual bool Minimize(unsigned long id) = 0;
  virtual bool Restore(unsigned long id) = 0;
};

// Installs the source (nullptr: none, the layer's own windows alone); the
// caller keeps it alive while installed. Returns the one before.
DesktopWindows* SetDesktopWindows(DesktopWindows* source);

}  // namespace bfwin
