// Shell_NotifyIcon over the freedesktop system tray protocol: each icon is a
// small X window of our own that the tray (the owner of the selection
// _NET_SYSTEM_TRAY_S<screen>) embeds after a dock request. One connection
// and one thread serve every icon; the thread only reads the connection's
// events and posts the callback messages, so each reaches its owner on the
// owner's own queue, as on Windows.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <shellapi.h>
#include <wingdi.h>
#include <windows.h>

#include "tray_private.h"
#include "win/uidraw.h"
#include "win/user.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bfwin {
namespace {

const long kDockRequest = 0;        // SYSTEM_TRAY_REQUEST_DOCK
const unsigned long kXembedMapped = 1;  // _XEMBED_INFO flag: the embedder shows us
const int kTipDelayMs = 500;

using SteadyClock = std::chrono::steady_clock;

struct TrayIcon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callback = 0;  // 0: no message
  HICON icon = nullptr;  // our copy
  std::string tip;
  Window window = 0;
  int width = 0, height = 0;
  bool vertical = false;  // the tray's icons go down a column: its width is theirs
  int side = 0;           // the square the window's size hints ask the tray for
  TrayClicks clicks;
};

struct Tray {
  std::mutex lock;  // the connection and everything below
  Display* dpy = nullptr;
  bool dead = false;  // the server went away: the connection is never used again
  bool stop = false;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::vector<TrayIcon> icons;
  Atom trayOpcode = 0, xembedInfo = 0, wmName = 0, utf8 = 0, orientation = 0;
  // The tip: which icon it is due for, when, and its window once shown.
  Window pointerIn = 0;
  SteadyClock::time_point tipDue{};
  Window tipWindow = 0;
  std::vector<DWORD> tipPixels;  // to draw again when uncovered
  int tipWidth = 0, tipHeight = 0;
};

std::mutex g_callLock;  // one Shell_NotifyIcon at a time
Tray* g_tray = nullptr;

// X errors of our connection (a tray owner gone between the lookup and the
// request) are noted, not fatal, and a lost connection only takes the icons
// (OnConnectionLost); the handlers are the process's, so other connections'
// go to whoever handled them before.
std::atomic<Display*> g_errorDisplay{nullptr};
// Never destroyed, so the connections it keeps stay reachable until the very end.
std::vector<Display*>* const g_lostDisplays = new std::vector<Display*>;
bool g_errorSeen = false;
XErrorHandler g_previousErrorHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

int OnXError(Display* dpy, XErrorEvent* e) {
  if (dpy == g_errorDisplay.load()) {
    g_errorSeen = true;
    return 0;
  }
  return g_previousErrorHandler ? g_previousErrorHandler(dpy, e) : 0;
}

int OnXIOError(Display* dpy) {
  if (dpy == g_errorDisplay.load()) return 0;
  return g_previousIOErrorHandler ? g_previousIOErrorHandler(dpy) : 0;
}

void OnConnectionLost(Display*, void* data) { static_cast<Tray*>(data)->dead = true; }

bool DisplayWanted() {
  const char* headless = getenv("BF_HEADLESS");
  const char* display = getenv("DISPLAY");
  return !(headless && *headless) && display && *display;
}

Window TrayOwner(Tray* t) {
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(t->dpy));
  return XGetSelectionOwner(t->dpy, XInternAtom(t->dpy, name.c_str(), False));
}

TrayIcon* Find(Tray* t, HWND owner, UINT id) {
  for (TrayIcon& i : t->icons)
    if (i.owner == owner && i.id == id) return &i;
  return nullptr;
}

TrayIcon* IconOfWindow(Tray* t, Window w) {
  for (TrayIcon& i : t->icons)
    if (i.window == w) return &i;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Pictures

// A 32-bit top-down DIB section and a DC drawing on it.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  DWORD* bits = nullptr;
  Canvas(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // top-down
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<DWORD*>(p);
    dc = CreateCompatibleDC(nullptr);
    if (dc && bitmap) old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    if (dc) {
      if (old) SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
  }
  bool Ok() const { return dc && bitmap && bits; }
};

// The icon at `size` as 0x00RRGGBB pixels and a coverage of 0-255 each,
// found by drawing it on black and on white.
bool IconPixels(HICON icon, int size, std::vector<DWORD>* color, std::vector<BYTE>* alpha) {
  Canvas black(size, size), white(size, size);
  if (!black.Ok() || !white.Ok()) return false;
  const size_t n = static_cast<size_t>(size) * size;
  std::fill(white.bits, white.bits + n, 0xFFFFFF);
  std::fill(black.bits, black.bits + n, 0);
  if (!DrawIconEx(black.dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) ||
      !DrawIconEx(white.dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL))
    return false;
  GdiFlush();
  color->resize(n);
  alpha->resize(n);
  for (size_t i = 0; i < n; ++i) {
    const DWORD b = black.bits[i] & 0xFFFFFF, w = white.bits[i] & 0xFFFFFF;
    const int a = 255 - (static_cast<int>(w & 0xFF) - static_cast<int>(b & 0xFF));
    (*alpha)[i] = static_cast<BYTE>(a < 0 ? 0 : a > 255 ? 255 : a);
    // Drawn on black the colour is premultiplied; taken back to full strength.
    DWORD c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int v = a > 0 ? std::min(255, static_cast<int>((b >> shift) & 0xFF) * 255 / a) : 0;
      c |= static_cast<DWORD>(v) << shift;
    }
    (*color)[i] = c;
  }
  return true;
}

// A 0x00RRGGBB pixel in the visual's layout.
unsigned long VisualPixel(const Visual* v, DWORD rgb) {
  auto channel = [](unsigned long mask, DWORD value8) {
    if (!mask) return 0ul;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while ((mask >> (shift + bits)) & 1) ++bits;
    return ((static_cast<unsigned long>(value8) >> (8 - std::min(bits, 8))) << shift) & mask;
  };
  return channel(v->red_mask, (rgb >> 16) & 0xFF) | channel(v->green_mask, (rgb >> 8) & 0xFF) |
         channel(v->blue_mask, rgb & 0xFF);
}

// Puts w x h pixels at (x, y) of a window in the default visual; where
// `shown` is given, only the pixels it marks.
void PutPixels(Tray* t, Window window, int x, int y, int w, int h, const DWORD* rgb, const std::vector<bool>* shown) {
  Display* dpy = t->dpy;
  Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) return;  // every desktop today
  XImage* image = XCreateImage(dpy, visual, DefaultDepth(dpy, DefaultScreen(dpy)), ZPixmap, 0, nullptr, w, h, 32, 0);
  if (!image) return;
  image->data = static_cast<char*>(calloc(static_cast<size_t>(image->bytes_per_line), h));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) XPutPixel(image, px, py, VisualPixel(visual, rgb[py * w + px]));
  GC gc = XCreateGC(dpy, window, 0, nullptr);
  Pixmap clip = 0;
  if (shown) {
    // XBM order: rows of whole bytes, the first pixel in the lowest bit.
    const int stride = (w + 7) / 8;
    std::vector<char> bitsOfMask(static_cast<size_t>(stride) * h, 0);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        if ((*shown)[static_cast<size_t>(py) * w + px]) bitsOfMask[py * stride + px / 8] |= static_cast<char>(1 << (px % 8));
    clip = XCreateBitmapFromData(dpy, window, bitsOfMask.data(), w, h);
    XSetClipMask(dpy, gc, clip);
    XSetClipOrigin(dpy, gc, x, y);
  }
  XPutImage(dpy, window, gc, image, 0, 0, x, y, w, h);
  if (clip) XFreePixmap(dpy, clip);
  XFreeGC(dpy, gc);
  XDestroyImage(image);
}

// A plain XEmbed tray makes the icon as wide as the minimum of its size
// hints (1 pixel without one) and as high as the tray: the hints ask for a
// square of `side`.
void AskForSquare(Tray* t, TrayIcon* icon, int side) {
  XSizeHints hints{};
  hints.flags = PMinSize | PBaseSize;
  hints.min_width = hints.min_height = hints.base_width = hints.base_height = side;
  XSetWMNormalHints(t->dpy, icon->window, &hints);
  icon->side = side;
}

// Whether the tray lines its icons up in a column (_NET_SYSTEM_TRAY_ORIENTATION 1).
bool TrayIsVertical(Tray* t, Window owner) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool vertical = false;
  if (XGetWindowProperty(t->dpy, owner, t->orientation, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    vertical = format == 32 && count == 1 && *reinterpret_cast<long*>(data) == 1;
    XFree(data);
  }
  return vertical;
}

// The tray shows through (the window's background is its parent's) where
// the icon is transparent.
void PaintIcon(Tray* t, TrayIcon* icon) {
  XClearWindow(t->dpy, icon->window);
  if (!icon->icon || icon->width <= 0 || icon->height <= 0) return;
  const int room = std::min(icon->width, icon->height);
  const int size = room >= 32 ? 32 : room >= 16 ? 16 : room;
  std::vector<DWORD> color;
  std::vector<BYTE> alpha;
  if (!IconPixels(icon->icon, size, &color, &alpha)) return;
  std::vector<bool> shown(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) shown[i] = alpha[i] >= 128;
  PutPixels(t, icon->window, (icon->width - size) / 2, (icon->height - size) / 2, size, size, color.data(), &shown);
}

// ---------------------------------------------------------------------------
// The tip: a small window of its own under the pointer, drawn as the
// layer draws its tooltips.

void HideTip(Tray* t) {
  if (t->tipWindow) XDestroyWindow(t->dpy, t->tipWindow);
  t->tipWindow = 0;
}

void ShowTip(Tray* t, TrayIcon* icon) {
  HideTip(t);
  if (icon->tip.empty()) return;
  Canvas measure(1, 1);
  if (!measure.Ok()) return;
  SelectObject(measure.dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT text{0, 0, 0, 0};
  DrawText(measure.dc, icon->tip.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX);
  const int w = text.right + 8, h = text.bottom + 4;
  Canvas canvas(w, h);
  if (!canvas.Ok()) return;
  RECT all{0, 0, w, h};
  HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  FillRect(canvas.dc, &all, back);
  DeleteObject(back);
  FrameRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(canvas.dc, TRANSPARENT);
  SetTextColor(canvas.dc, GetSysColor(COLOR_INFOTEXT));
  RECT inside{4, 2, w - 4, h - 2};
  DrawText(canvas.dc, icon->tip.c_str(), -1, &inside, DT_NOPREFIX);
  GdiFlush();

  Window root, child;
  int x = 0, y = 0, wx, wy;
  unsigned mask;
  XQueryPointer(t->dpy, icon->window, &root, &child, &x, &y, &wx, &wy, &mask);
  const int screenW = DisplayWidth(t->dpy, DefaultScreen(t->dpy));
  const int screenH = DisplayHeight(t->dpy, DefaultScreen(t->dpy));
  // Below the pointer, or above it when the tray sits at the bottom.
  x = std::max(0, std::min(x, screenW - w));
  y = y + 20 + h <= screenH ? y + 20 : std::max(0, y - 4 - h);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.save_under = True;
  t->tipWindow = XCreateWindow(t->dpy, root, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWSaveUnder, &a);
  XSelectInput(t->dpy, t->tipWindow, ExposureMask);
  XMapRaised(t->dpy, t->tipWindow);
  t->tipPixels.assign(canvas.bits, canvas.bits + static_cast<size_t>(w) * h);
  t->tipWidth = w;
  t->tipHeight = h;
}

void PaintTip(Tray* t) {
  PutPixels(t, t->tipWindow, 0, 0, t->tipWidth, t->tipHeight, t->tipPixels.data(), nullptr);
}

// ---------------------------------------------------------------------------
// The connection's thread

void Remove(Tray* t, TrayIcon* icon) {
  if (icon->window == t->pointerIn) {
    t->pointerIn = 0;
    HideTip(t);
  }
  XDestroyWindow(t->dpy, icon->window);
  if (icon->icon) DestroyIcon(icon->icon);
  t->icons.erase(t->icons.begin() + (icon - t->icons.data()));
}

void Handle(Tray* t, XEvent* e) {
  if (e->type == Expose && e->xany.window == t->tipWindow && t->tipWindow) {
    if (e->xexpose.count == 0) PaintTip(t);
    return;
  }
  TrayIcon* icon = IconOfWindow(t, e->xany.window);
  if (!icon) return;
  switch (e->type) {
    case Expose:
      if (e->xexpose.count == 0) PaintIcon(t, icon);
      break;
    case ConfigureNotify:
      if (e->xconfigure.width != icon->width || e->xconfigure.height != icon->height) {
        icon->width = e->xconfigure.width;
        icon->height = e->xconfigure.height;
        // The tray's thickness is what it gives across its line of icons;
        // the icon asks to be as long as that, once for each thickness.
        const int thickness = icon->vertical ? icon->width : icon->height;
        if (thickness > 1 && thickness != icon->side) {
          AskForSquare(t, icon, thickness);
          // Trays that read no hints may still follow the window's own request.
          XResizeWindow(t->dpy, icon->window, static_cast<unsigned>(thickness), static_cast<unsigned>(thickness));
        }
        PaintIcon(t, icon);
      }
      break;
    case EnterNotify:
      t->pointerIn = icon->window;
      t->tipDue = SteadyClock::now() + std::chrono::milliseconds(kTipDelayMs);
      break;
    case LeaveNotify:
      t->pointerIn = 0;
      HideTip(t);
      break;
    case ButtonPress:
    case ButtonRelease: {
      t->pointerIn = 0;
      HideTip(t);
      // As the taskbar does, the icon of a window that is gone goes at the first touch.
      if (!IsWindow(icon->owner)) {
        Remove(t, icon);
        break;
      }
      const XButtonEvent& b = e->xbutton;
      const UINT message = icon->clicks.Message(static_cast<int>(b.button), e->type == ButtonPress,
                                                static_cast<DWORD>(b.time), b.x_root, b.y_root);
      if (message && icon->callback) PostMessage(icon->owner, icon->callback, icon->id, message);
      break;
    }
    default:
      break;
  }
}

void Run(Tray* t) {
  for (;;) {
    int timeout = -1;
    {
      std::lock_guard<std::mutex> g(t->lock);
      if (t->stop || t->dead) return;
      if (t->pointerIn && !t->tipWindow && SteadyClock::now() >= t->tipDue)
        if (TrayIcon* icon = IconOfWindow(t, t->pointerIn)) ShowTip(t, icon);
      // Last, so that nothing read into the queue by a round trip waits for
      // the next event to arrive.
      while (!t->dead && XPending(t->dpy)) {
        XEvent e;
        XNextEvent(t->dpy, &e);
        Handle(t, &e);
      }
      if (t->dead) return;
      if (t->pointerIn && !t->tipWindow) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(t->tipDue - SteadyClock::now());
        timeout = std::max(0, static_cast<int>(wait.count()) + 1);
      }
    }
    pollfd fds[2] = {{ConnectionNumber(t->dpy), POLLIN, 0}, {t->wake[0], POLLIN, 0}};
    poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) {
      char buf[64];
      while (read(t->wake[0], buf, sizeof buf) > 0) {
      }
    }
  }
}

// Calls change the connection's queue as well: the thread looks again.
void Wake(Tray* t) {
  const char c = 0;
  if (write(t->wake[1], &c, 1) < 0) {
    // The pipe is full: the thread is due to look anyway.
  }
}

Tray* Open() {
  if (g_tray) return g_tray;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return nullptr;
  auto* t = new Tray;
  t->dpy = dpy;
  if (pipe2(t->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(dpy);
    delete t;
    return nullptr;
  }
  XSetIOErrorExitHandler(dpy, OnConnectionLost, t);
  // Put back each time: a library that took the handler over may have
  // given back the one it found before ours.
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previousErrorHandler = previous;
  const XIOErrorHandler previousIO = XSetIOErrorHandler(OnXIOError);
  if (previousIO != OnXIOError) g_previousIOErrorHandler = previousIO;
  g_errorDisplay = dpy;
  t->trayOpcode = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
  t->xembedInfo = XInternAtom(dpy, "_XEMBED_INFO", False);
  t->wmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  t->utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  t->orientation = XInternAtom(dpy, "_NET_SYSTEM_TRAY_ORIENTATION", False);
  t->thread = std::thread(Run, t);
  g_tray = t;
  return t;
}

// With the last icon the connection goes, so a later icon meets the
// display the environment names then.
void CloseIfEmpty() {
  Tray* t = g_tray;
  {
    std::lock_guard<std::mutex> g(t->lock);
    if (!t->icons.empty() && !t->dead) return;
    t->stop = true;
    Wake(t);
  }
  t->thread.join();
  for (TrayIcon& i : t->icons)
    if (i.icon) DestroyIcon(i.icon);
  // A lost connection is left as it is: Xlib must not touch it again (closing
  // it waits for the server that went away). It is kept, not dropped.
  if (!t->dead) {
    HideTip(t);
    XCloseDisplay(t->dpy);
  } else {
    g_lostDisplays->push_back(t->dpy);
  }
  g_errorDisplay = nullptr;
  close(t->wake[0]);
  close(t->wake[1]);
  delete t;
  g_tray = nullptr;
}

void SetTip(Tray* t, TrayIcon* icon, const NOTIFYICONDATA& data) {
  icon->tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
  // Trays that show a name for their icons take the window's.
  XChangeProperty(t->dpy, icon->window, t->wmName, t->utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon->tip.data()), static_cast<int>(icon->tip.size()));
  if (t->tipWindow && t->pointerIn == icon->window) ShowTip(t, icon);
}

void SetIcon(TrayIcon* icon, HICON hIcon) {
  if (icon->icon) DestroyIcon(icon->icon);
  icon->icon = hIcon ? CopyIcon(hIcon) : nullptr;
}

bool Add(Tray* t, const NOTIFYICONDATA& data) {
  if (Find(t, data.hWnd, data.uID)) return false;
  const Window owner = TrayOwner(t);
  if (!owner) return false;
  TrayIcon icon;
  icon.owner = data.hWnd;
  icon.id = data.uID;
  icon.width = GetSystemMetrics(SM_CXSMICON);
  icon.height = GetSystemMetrics(SM_CYSMICON);
  XSetWindowAttributes a{};
  a.background_pixmap = ParentRelative;
  a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                 LeaveWindowMask;
  icon.window = XCreateWindow(t->dpy, DefaultRootWindow(t->dpy), 0, 0, icon.width, icon.height, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &a);
  icon.vertical = TrayIsVertical(t, owner);
  AskForSquare(t, &icon, icon.width);
  const unsigned long info[2] = {0, kXembedMapped};  // protocol version 0
  XChangeProperty(t->dpy, icon.window, t->xembedInfo, t->xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = owner;
  e.xclient.message_type = t->trayOpcode;
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = kDockRequest;
  e.xclient.data.l[2] = static_cast<long>(icon.window);
  g_errorSeen = false;
  XSendEvent(t->dpy, owner, False, NoEventMask, &e);
  XSync(t->dpy, False);
  if (g_errorSeen || t->dead) {
    // The tray went away before it could take the request.
    if (!t->dead) XDestroyWindow(t->dpy, icon.window);
    return false;
  }
  t->icons.push_back(icon);
  TrayIcon* added = &t->icons.back();
  if (data.uFlags & NIF_MESSAGE) added->callback = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) SetIcon(added, data.hIcon);
  if (data.uFlags & NIF_TIP) SetTip(t, added, data);
  return true;
}

bool Modify(Tray* t, const NOTIFYICONDATA& data) {
  TrayIcon* icon = Find(t, data.hWnd, data.uID);
  if (!icon) return false;
  if (data.uFlags & NIF_MESSAGE) icon->callback = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    SetIcon(icon, data.hIcon);
    PaintIcon(t, icon);
  }
  if (data.uFlags & NIF_TIP) SetTip(t, icon, data);
  return true;
}

bool Delete(Tray* t, const NOTIFYICONDATA& data) {
  TrayIcon* icon = Find(t, data.hWnd, data.uID);
  if (!icon) return false;
  Remove(t, icon);
  return true;
}

}  // namespace
}  // namespace bfwin

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData) {
  using namespace bfwin;
  if (!lpData || dwMessage > NIM_DELETE) return FALSE;
  std::lock_guard<std::mutex> call(g_callLock);
  if (!g_tray) {
    // Only an icon to add needs the desktop; nothing else can be there yet.
    if (dwMessage != NIM_ADD || !DisplayWanted() || !Open()) return FALSE;
  }
  Tray* t = g_tray;
  bool ok = false;
  {
    std::lock_guard<std::mutex> g(t->lock);
    if (!t->dead) {
      switch (dwMessage) {
        case NIM_ADD: ok = Add(t, *lpData); break;
        case NIM_MODIFY: ok = Modify(t, *lpData); break;
        case NIM_DELETE: ok = Delete(t, *lpData); break;
      }
      XSync(t->dpy, False);
      ok = ok && !t->dead;
    }
    Wake(t);
  }
  CloseIfEmpty();
  return ok ? TRUE : FALSE;
}
