// What the presenter asks of the X server itself, kept apart from the
// layer's headers since Xlib's macros (None, Bool, Status...) clash with them.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "present_private.h"

namespace bfwin::present {
namespace {

Display* DisplayOf(SDL_Window* window, Window* xwindow = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xwindow) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

std::mutex g_windowsLock;
std::set<XID> g_windows;  // every X window the presenter made
// Connections whose errors are let go, with the count of errors each had;
// under g_windowsLock.
std::map<Display*, unsigned long> g_quietDisplays;
XErrorHandler g_previous = nullptr;

// A window destroyed by someone else (xdotool windowclose, a window manager
// gone wrong) is still addressed by SDL until its SDL window goes: focus and
// grab changes, drawing, the wake-up events it sends itself on a second
// connection. Those requests fail with BadWindow or BadDrawable and change
// nothing, so they are let go instead of ending the program as Xlib's own
// handler would; every other error goes to the handler found before (the
// handler is the process's, shared with other connections).
int OnXError(Display* dpy, XErrorEvent* e) {
  {
    std::lock_guard<std::mutex> g(g_windowsLock);
    auto quiet = g_quietDisplays.find(dpy);
    if (quiet != g_quietDisplays.end()) {
      quiet->second++;
      return 0;
    }
  }
  if (e->error_code == BadWindow || e->error_code == BadDrawable) {
    std::lock_guard<std::mutex> g(g_windowsLock);
    if (g_windows.count(e->resourceid)) return 0;
  }
  return g_previous ? g_previous(dpy, e) : 0;
}

// The display went away (its server ended, the connection broke). Xlib's own
// handler ends the program with exit(), whose clean-up destroys the program's
// objects while its other threads still use them: the heap is torn and the
// program aborts ("malloc(): unaligned fastbin chunk detected") instead of
// ending. Nor may this handler return: Xlib would end the program all the
// same. Nothing can be shown or asked any more, so the program ends with 1,
// saying why; but first the program is told (LoseDisplay), so that its
// running work can stop, remove what it half wrote and end the program
// itself. Work that does not get there in time (held by a question already
// shown, or caught on the dead connection itself) is ended with the rest.
constexpr std::chrono::seconds kStopGrace{10};

int OnDisplayLost(Display*) {
  static std::atomic<bool> met{false};
  if (met.exchange(true)) {
    // Every connection breaks with the server: the first thread to meet it
    // ends the program; the others stay out of Xlib until then.
    for (;;) pause();
  }
  static const char kLine[] = "presenter: the display has gone; the program ends\n";
  const ssize_t nWritten = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)nWritten;
  if (LoseDisplay()) std::this_thread::sleep_for(kStopGrace);
  _exit(1);
}

}  // namespace

void EndOnDisplayLoss() { XSetIOErrorHandler(OnDisplayLost); }

void WatchDisplayErrors() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = XSetErrorHandler(OnXError); });
}

void IgnoreDisplayErrors(Display* display, bool ignore) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  if (ignore)
    g_quietDisplays.emplace(display, 0);
  else
    g_quietDisplays.erase(display);
}

unsigned long IgnoredDisplayErrors(Display* display) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  auto quiet = g_quietDisplays.find(display);
  return quiet == g_quietDisplays.end() ? 0 : quiet->second;
}

bool IsPresenterWindow(unsigned long xid) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  return g_windows.count(xid) != 0;
}

void RememberWindow(SDL_Window* window) {
  Window xwindow = 0;
  if (!DisplayOf(window, &xwindow)) return;
  std::lock_guard<std::mutex> g(g_windowsLock);
  g_windows.insert(xwindow);
}

bool HasWindowManager(SDL_Window* window) {
  Display* display = DisplayOf(window);
  if (!display) return true;
  // A window manager that follows the desktop conventions names its window here.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

void SetOldStyleName(SDL_Window* window, const char* utf8) {
  bool ascii = true;
  for (const char* c = utf8; *c; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
  if (ascii) return;
  Window xwindow = 0;
  Display* dpy = DisplayOf(window, &xwindow);
  if (!dpy) return;
  XChangeProperty(dpy, xwindow, XA_WM_NAME, XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(strlen(utf8)));
  XFlush(dpy);
}

unsigned long XWindowOf(SDL_Window* window) {
  Window xwindow = 0;
  return DisplayOf(window, &xwindow) ? xwindow : 0;
}

void SetTransientFor(SDL_Window* window, SDL_Window* owner) {
  Window xwindow = 0, xowner = 0;
  Display* dpy = DisplayOf(window, &xwindow);
  if (!dpy) return;
  if (owner && DisplayOf(owner, &xowner))
    XSetTransientForHint(dpy, xwindow, xowner);
  else
    XDeleteProperty(dpy, xwindow, XA_WM_TRANSIENT_FOR);
  XFlush(dpy);
}

// The window's ancestor just under the root: its window manager's frame, or
// itself where it has none; 0 when it cannot be asked.
Window TopAncestor(Display* dpy, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

bool StackBelow(SDL_Window* lower, SDL_Window* upper) {
  Window xlower = 0, xupper = 0;
  Display* dpy = DisplayOf(lower, &xlower);
  if (!dpy || !DisplayOf(upper, &xupper)) return true;
  const bool managed = HasWindowManager(upper);
  // The frame is the window manager's and may go at any moment.
  IgnoreDisplayErrors(dpy, true);
  const Window frame = TopAncestor(dpy, xupper);
  const bool framed = frame != xupper || !managed;
  if (frame != 0 && framed && TopAncestor(dpy, xlower) == xlower) {
    XWindowChanges changes{};
    changes.sibling = frame;
    changes.stack_mode = Below;
    XConfigureWindow(dpy, xlower, CWSibling | CWStackMode, &changes);
  }
  XSync(dpy, False);
  IgnoreDisplayErrors(dpy, false);
  return frame == 0 || framed;
}

bool DestroyedByDesktop(const SDL_SysWMmsg* msg, SDL_Window* window) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != DestroyNotify) return false;
  Window xwindow = 0;
  return DisplayOf(window, &xwindow) && msg->msg.x11.event.xdestroywindow.window == xwindow;
}

bool PointerEventOnScreen(const SDL_SysWMmsg* msg, int* x, int* y, bool* motion) {
  *motion = false;
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = msg->msg.x11.event;
  switch (e.type) {
    case MotionNotify:
      *x = e.xmotion.x_root, *y = e.xmotion.y_root;
      *motion = true;
      return true;
    case ButtonPress:
    case ButtonRelease: *x = e.xbutton.x_root, *y = e.xbutton.y_root; return true;
    case EnterNotify: *x = e.xcrossing.x_root, *y = e.xcrossing.y_root; return true;
    default: return false;
  }
}

}  // namespace bfwin::present
