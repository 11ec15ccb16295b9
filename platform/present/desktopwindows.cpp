// Other programs' windows through the desktop's window manager, by its own
// conventions: the client list it keeps on the root window, and requests it
// carries out (close, iconify, activate). No window is ever destroyed or its
// client killed from here; a close is the same request a task bar sends,
// which the program may answer by asking its user.

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "present_private.h"
#include "win/desktop_windows.h"

namespace bfwin::present {
namespace {

const long kSourcePager = 2;  // a request from a pager or task bar, which the window manager obeys

class ClientList : public DesktopWindows {
public:
  void Disconnect() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_dpy) {
      IgnoreDisplayErrors(m_dpy, false);
      XCloseDisplay(m_dpy);
    }
    m_dpy = nullptr;
    m_failed = false;
  }

  std::vector<unsigned long> List() override {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<unsigned long> ids;
    if (!Open()) return ids;
    for (unsigned long w : Longs(DefaultRootWindow(m_dpy), Intern("_NET_CLIENT_LIST"), XA_WINDOW))
      if (!IsOwn(w)) ids.push_back(w);
    return ids;
  }

  bool Describe(unsigned long id, DesktopWindow* out) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (!Open()) return false;
    const unsigned long errors = IgnoredDisplayErrors(m_dpy);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(m_dpy, id, &attr) || IgnoredDisplayErrors(m_dpy) != errors) return false;
    DesktopWindow w;
    w.id = id;
    w.title = Title(id);
    w.className = ClassName(id);
    Window owner = 0;
    if (XGetTransientForHint(m_dpy, id, &owner) && owner != 0 && owner != DefaultRootWindow(m_dpy) && !IsOwn(owner))
      w.owner = owner;
    // WM_STATE: 0 withdrawn, 1 normal, 3 iconic, set by the window manager.
    std::vector<unsigned long> state = Longs(id, Intern("WM_STATE"), Intern("WM_STATE"));
    const long wmState = state.empty() ? (attr.map_state == IsUnmapped ? 0 : 1) : static_cast<long>(state[0]);
    w.visible = wmState != 0;
    w.iconic = wmState == 3 || HasState(id, "_NET_WM_STATE_HIDDEN");
    if (IgnoredDisplayErrors(m_dpy) != errors) return false;
    *out = w;
    return true;
  }

  bool Icon(unsigned long id, int size, std::vector<unsigned int>* argb) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (!Open() || size <= 0) return false;
    // Pictures of several sizes one after another: width, height, pixels.
    const std::vector<unsigned long> data = Longs(id, Intern("_NET_WM_ICON"), XA_CARDINAL, 1 << 18);
    size_t best = 0, bestWidth = 0, bestHeight = 0;
    bool found = false;
    for (size_t at = 0; at + 2 <= data.size();) {
      const size_t w = data[at], h = data[at + 1];
      if (w == 0 || h == 0 || w > 1024 || h > 1024 || at + 2 + w * h > data.size()) break;
      // The smallest picture at least as big as asked, else the biggest.
      const bool better = !found || (bestWidth < static_cast<size_t>(size) ? w > bestWidth
                                                                          : w >= static_cast<size_t>(size) && w < bestWidth);
      if (better) best = at, bestWidth = w, bestHeight = h, found = true;
      at += 2 + w * h;
    }
    if (!found) return false;
    argb->resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
        const size_t sx = static_cast<size_t>(x) * bestWidth / size, sy = static_cast<size_t>(y) * bestHeight / size;
        (*argb)[static_cast<size_t>(y) * size + x] = static_cast<unsigned int>(data[best + 2 + sy * bestWidth + sx]);
      }
    return true;
  }

  bool Close(unsigned long id) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (!Open()) return false;
    // Only a window that takes the delete request is asked: a window manager
    // asked to close any other kills its client.
    Atom* protocols = nullptr;
    int count = 0;
    bool deletes = false;
    if (XGetWMProtocols(m_dpy, id, &protocols, &count)) {
      for (int i = 0; i < count; i++) deletes = deletes || protocols[i] == Intern("WM_DELETE_WINDOW");
      XFree(protocols);
    }
    if (!deletes) return false;
    // Through the window manager, as a task bar asks; straight to the
    // program under a window manager of older conventions.
    if (Supported("_NET_CLOSE_WINDOW")) return ToRoot(id, "_NET_CLOSE_WINDOW", {CurrentTime, kSourcePager});
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = Intern("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, id, False, NoEventMask, &e);
    XFlush(m_dpy);
    return true;
  }

  bool Minimize(unsigned long id) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (!Open()) return false;
    // The ICCCM request (WM_CHANGE_STATE to iconic).
    const bool sent = XIconifyWindow(m_dpy, id, DefaultScreen(m_dpy)) != 0;
    XFlush(m_dpy);
    return sent;
  }

  bool Restore(unsigned long id) override {
    std::lock_guard<std::mutex> g(m_lock);
    if (!Open()) return false;
    if (HasState(id, "_NET_WM_STATE_MAXIMIZED_VERT") || HasState(id, "_NET_WM_STATE_MAXIMIZED_HORZ"))
      ToRoot(id, "_NET_WM_STATE",
             {0 /* remove */, static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
              static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")), kSourcePager});
    // Activation brings an iconified window back, as a task bar's click does;
    // mapping it is the older convention's way.
    if (Supported("_NET_ACTIVE_WINDOW")) return ToRoot(id, "_NET_ACTIVE_WINDOW", {kSourcePager, CurrentTime, 0});
    XMapWindow(m_dpy, id);
    XFlush(m_dpy);
    return true;
  }

private:
  bool Open() {
    if (m_dpy) return true;
    if (m_failed) return false;
    const char* name = getenv("DISPLAY");
    m_dpy = name && *name ? XOpenDisplay(name) : nullptr;
    m_failed = m_dpy == nullptr;
    if (m_dpy) IgnoreDisplayErrors(m_dpy, true);
    return m_dpy != nullptr;
  }

  Atom Intern(const char* name) { return XInternAtom(m_dpy, name, False); }

  // A property of 32-bit items (windows, atoms, cardinals); empty when unset.
  std::vector<unsigned long> Longs(Window w, Atom property, Atom type, long most = 16384) {
    std::vector<unsigned long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_dpy, w, property, 0, most, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        actual == type && format == 32 && data) {
      const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
      out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
  }

  bool HasState(Window w, const char* state) {
    const Atom wanted = Intern(state);
    for (unsigned long a : Longs(w, Intern("_NET_WM_STATE"), XA_ATOM))
      if (a == wanted) return true;
    return false;
  }

  bool Supported(const char* name) {
    const Atom wanted = Intern(name);
    for (unsigned long a : Longs(DefaultRootWindow(m_dpy), Intern("_NET_SUPPORTED"), XA_ATOM))
      if (a == wanted) return true;
    return false;
  }

  bool IsOwn(Window w) {
    if (IsPresenterWindow(w)) return true;
    std::vector<unsigned long> pid = Longs(w, Intern("_NET_WM_PID"), XA_CARDINAL);
    return !pid.empty() && pid[0] == static_cast<unsigned long>(getpid());
  }

  std::string Title(Window w) {
    std::string title;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_dpy, w, Intern("_NET_WM_NAME"), 0, 1024, False, Intern("UTF8_STRING"), &actual, &format,
                           &count, &after, &data) == Success &&
        actual == Intern("UTF8_STRING") && format == 8 && data)
      title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    XTextProperty text{};
    if (XGetWMName(m_dpy, w, &text) && text.value) {
      char** list = nullptr;
      int n = 0;
      if (Xutf8TextPropertyToTextList(m_dpy, &text, &list, &n) >= Success && list) {
        if (n > 0 && list[0]) title = list[0];
        XFreeStringList(list);
      }
      XFree(text.value);
    }
    return title;
  }

  // The desktop and the panels under the names a Windows program skips them
  // by; any other window by its WM_CLASS class.
  std::string ClassName(Window w) {
    for (unsigned long type : Longs(w, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM)) {
      if (type == Intern("_NET_WM_WINDOW_TYPE_DESKTOP")) return "Progman";
      if (type == Intern("_NET_WM_WINDOW_TYPE_DOCK")) return "Shell_TrayWnd";
    }
    std::string name;
    XClassHint hint{};
    if (XGetClassHint(m_dpy, w, &hint)) {
      if (hint.res_class) name = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    return name;
  }

  bool ToRoot(Window w, const char* message, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = Intern(message);
    e.xclient.format = 32;
    int i = 0;
    for (long d : data) e.xclient.data.l[i++] = d;
    const bool sent = XSendEvent(m_dpy, DefaultRootWindow(m_dpy), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
    XFlush(m_dpy);
    return sent;
  }

  std::mutex m_lock;
  Display* m_dpy = nullptr;
  bool m_failed = false;
};

ClientList* TheClientList() {
  // One object for the process's life; its connection opens on first use.
  static ClientList* list = new ClientList;
  return list;
}

}  // namespace

DesktopWindows* DesktopClientList() { return TheClientList(); }

void CloseDesktopClientList() { TheClientList()->Disconnect(); }

}  // namespace bfwin::present
