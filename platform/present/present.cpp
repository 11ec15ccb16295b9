// The presenter's thread: one SDL window per visible top-level window, its
// pixels copied from the window's surface whenever the display changed, and
// the desktop's input handed to the window system as injected input. It
// never calls a window procedure: windows are activated and closed through
// their own threads (SetForegroundWindow, PostMessage), so every message
// still arrives on the thread that owns its window, as on Windows.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "present_private.h"
#include "win/clipboard_desktop.h"
#include "win/console_hooks.h"
#include "win/desktop_windows.h"
#include "win/desktopfiles.h"
#include "win/dialog_hooks.h"
#include "win/dragdrop.h"
#include "win/present.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/user_surface.h"

namespace bfwin::present {
namespace {

struct Shown {
  SDL_Window* window = nullptr;
  RECT rect{};             // where the desktop has it: a minimized window keeps its last place
  bool minimized = false;  // the layer's window is minimized
  std::string title;       // the caption the desktop was given
  BYTE alpha = 255;        // the opacity the desktop was last given
  Uint32 placedAt = 0;     // when the desktop was last told where the window goes (SDL ticks)
  // The desktop minimized or restored the window and the program has not yet
  // handled the command that says so (SDL ticks of the change, 0 when none).
  Uint32 desktopStateAt = 0;
  // The window the desktop was told this one belongs to, and whether it was
  // told to keep it above the others.
  unsigned long belongsTo = 0;
  bool above = false;
  // Put over the always-on-top popup that owns it.
  bool overPopup = false;
};

// How long the program may take to follow the desktop's minimize or restore
// before the layer's state wins again (a program that refused it).
constexpr Uint32 kDesktopStatePatience = 5000;

struct Presenter {
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> wakePending{false};
  Uint32 wakeEvent = 0;
  std::map<HWND, Shown> shown;  // presenter thread only
  uint64_t serial = ~0ull;      // presenter thread only
  std::vector<std::string> drops;  // presenter thread only
  HWND keysWith = nullptr;         // the window last given the keys (presenter thread only)
  SDL_Cursor* cursor = nullptr;
  HCURSOR cursorShown = nullptr;
  // Where on the screen the X event behind the SDL event being handled
  // happened, when it was a pointer event (presenter thread only).
  bool rootKnown = false;
  POINT root{};
  // The move behind the X event just handled went to the layer already: the
  // SDL motion that may follow it is not sent again.
  bool moveSent = false;
  HWND foreground = nullptr;  // the layer's foreground window the desktop's focus last followed
  // Windows asked to end that could not take it yet (a job or a question
  // holds them): each is closed once it can (presenter thread only).
  std::set<HWND> endWaiting;

  // The program's clipboard text waiting to go to the desktop, and the last
  // text either side gave the other, so the copy does not come back.
  std::mutex clipLock;
  bool clipPending = false;
  std::string clipToDesktop;
  std::string clipLast;
  // The clipboard is joined to the desktop's through X directly (files as
  // well as text); SDL's text clipboard is left alone then.
  bool x11Clipboard = false;
  ClipboardDesktop x11Hooks;
};

std::mutex g_startLock;
Presenter* g_presenter = nullptr;
// Set by SIGTERM, SIGINT, SIGHUP or SIGQUIT: the desktop (a session ending,
// `timeout`, Ctrl+C in a terminal, the terminal closed) asks the program to end.
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnEndSignal(int sig) { g_endSignal.store(sig); }

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// SDL would turn the signals into a quit event that no window hears; a
// handler the program installed itself stays. Without the presenter they
// end the program again as they would have.
void CatchEndSignals(bool catchThem) {
  for (int sig : kEndSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (catchThem ? old.sa_handler != SIG_DFL : old.sa_handler != OnEndSignal) continue;
    struct sigaction act {};
    act.sa_handler = catchThem ? OnEndSignal : SIG_DFL;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(sig, &act, nullptr);
  }
}
// Presenters that were stopped (see StopPresenter): kept, not leaked; the list
// itself is never destroyed, so they stay reachable until the very end.
std::vector<Presenter*>* const g_stopped = new std::vector<Presenter*>;

// Set once the display has gone. SDL's wake-up goes through the display's
// server: a thread that pushed an event then would meet the dead connection
// and stay there, where the program's stopping work may need that thread.
std::atomic<bool> g_displayGone{false};
std::atomic<void (*)()> g_onDisplayLost{nullptr};

void Wake(Presenter* p) {
  // Called from any thread, possibly under the window system's lock: only an
  // SDL event is pushed, and only one at a time.
  if (g_displayGone.load() || p->wakePending.exchange(true)) return;
  SDL_Event e{};
  e.type = p->wakeEvent;
  SDL_PushEvent(&e);
}

void OnDisplayChanged(void* data) { Wake(static_cast<Presenter*>(data)); }

bool Popup(HWND hwnd) {
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

Uint32 WindowFlags(HWND hwnd) {
  // The layer draws each window's frame itself, so the desktop adds none.
  Uint32 flags = SDL_WINDOW_BORDERLESS;
  if (!Popup(hwnd)) return flags;
  const LONG exStyle = GetWindowLong(hwnd, GWL_EXSTYLE);
  flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
  flags |= (exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_TOPMOST) ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_TOOLTIP;
  return flags;
}

// As on Windows, an always-on-top window stays above the others, an owned
// window stays over its owner, and over the windows an always-on-top owner is
// kept above: the desktop is told whose it is
// (WM_TRANSIENT_FOR), so that a click on an owner disabled under a run or a
// question does not bury that window, and it is kept above with its owner.
// Popups need neither: they are above everything already.
void Belong(Shown& s, HWND hwnd, const std::map<HWND, Shown>& shown) {
  if (Popup(hwnd)) return;
  SDL_Window* ownerWindow = nullptr;
  SDL_Window* popupOwner = nullptr;
  // A window always on top of its own (WS_EX_TOPMOST, SetWindowPos with
  // HWND_TOPMOST) is kept above by the window manager too.
  bool above = (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  for (HWND owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
    auto it = shown.find(owner);
    // A hidden window whose always-on-top panel stands in for it (the main
    // window in the tray) has its windows over that panel.
    if (it == shown.end() && !ownerWindow)
      for (auto p = shown.begin(); p != shown.end() && it == shown.end(); ++p)
        if (p->first != hwnd && GetWindow(p->first, GW_OWNER) == owner && Popup(p->first) &&
            (GetWindowLong(p->first, GWL_EXSTYLE) & WS_EX_TOPMOST))
          it = p;
    if (it != shown.end() && it->first != owner) {
      ownerWindow = popupOwner = it->second.window;
      above = true;
    }
    if (!ownerWindow && it != shown.end()) ownerWindow = it->second.window;
    if (!popupOwner && it != shown.end() && Popup(owner)) popupOwner = it->second.window;
    above = above || Popup(owner) || (GetWindowLong(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
  }
  // A popup is stacked by nobody but the program: no window manager puts
  // another window over it, so the popup goes under the window it owns
  // once that is on the screen.
  if (popupOwner && !s.overPopup) s.overPopup = StackBelow(popupOwner, s.window);
  const unsigned long belongsTo = ownerWindow ? XWindowOf(ownerWindow) : 0;
  if (belongsTo != s.belongsTo) {
    SetTransientFor(s.window, ownerWindow);
    s.belongsTo = belongsTo;
  }
  if (above != s.above) {
    SDL_SetWindowAlwaysOnTop(s.window, above ? SDL_TRUE : SDL_FALSE);
    s.above = above;
  }
}

void Upload(SDL_Window* window, HWND hwnd) {
  KRef<Surface> pixels = GetWindowSurface(hwnd);
  if (!pixels) return;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return;
  // The window's surface is read without a lock, as the core allows: a
  // picture torn by drawing in progress is replaced after the next change.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels->Pixels(), pixels->Width(), pixels->Height(), 32,
                                                           pixels->Stride(), SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window);
}

void Minimize(Shown& s, bool minimized) {
  if (s.minimized == minimized) return;
  s.minimized = minimized;
  s.placedAt = SDL_GetTicks();
  if (minimized) {
    if (HasWindowManager(s.window))
      SDL_MinimizeWindow(s.window);
    else
      SDL_HideWindow(s.window);
  } else {
    SDL_ShowWindow(s.window);
    SDL_RestoreWindow(s.window);
  }
}

// With no window manager, X gives the keys to each window SDL shows (a menu
// too) and to nobody once that window goes, so after a menu closed Alt+letter
// reached no window. As on Windows, the keys stay with the foreground window:
// it takes them back whenever windows came or went or another became the
// foreground window.
void KeepKeysWithForeground(Presenter* p, bool cameOrWent) {
  const HWND foreground = GetForegroundWindow();
  if (!cameOrWent && foreground == p->keysWith) return;
  auto it = p->shown.find(foreground);
  if (it == p->shown.end() || it->second.minimized || HasWindowManager(it->second.window)) return;
  if (SDL_SetWindowInputFocus(it->second.window) == 0) p->keysWith = foreground;
}

void Sync(Presenter* p) {
  std::vector<ShownWindow> now = GetShownWindows();
  std::map<HWND, Shown> next;
  bool cameOrWent = false;
  // Topmost first: windows made in reverse come out stacked as the layer has them.
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    const RECT& r = it->rect;
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    if (cx <= 0 || cy <= 0) continue;
    Shown s;
    bool minimized = IsIconic(it->hwnd);
    auto old = p->shown.find(it->hwnd);
    if (old != p->shown.end()) {
      s = old->second;
      p->shown.erase(old);
      // Until the program has handled the desktop's change, its state is the
      // one before: pushing that back would undo what the desktop just did.
      if (s.desktopStateAt) {
        if (minimized == s.minimized || SDL_GetTicks() - s.desktopStateAt > kDesktopStatePatience)
          s.desktopStateAt = 0;
        else
          minimized = s.minimized;
      }
      Minimize(s, minimized);
      if (minimized) {
        // Parked off the screen in the layer; the desktop keeps it where it was.
        next[it->hwnd] = s;
        continue;
      }
      if (s.rect.left != r.left || s.rect.top != r.top) {
        SDL_SetWindowPosition(s.window, r.left, r.top);
        s.placedAt = SDL_GetTicks();
      }
      if (s.rect.right - s.rect.left != cx || s.rect.bottom - s.rect.top != cy) SDL_SetWindowSize(s.window, cx, cy);
    } else {
      s.window = SDL_CreateWindow("", r.left, r.top, cx, cy, WindowFlags(it->hwnd) | SDL_WINDOW_HIDDEN);
      if (!s.window) continue;
      s.placedAt = SDL_GetTicks();
      cameOrWent = true;
      // Before it maps, so that the window manager places and stacks it so.
      Belong(s, it->hwnd, next);
      SDL_ShowWindow(s.window);
      Minimize(s, minimized);
    }
    // The caption as the window keeps it, so that a busy program never
    // stalls this thread; a window whose caption changes (the filer names
    // its folder) gets the new one on the desktop too.
    if (s.title != it->text) {
      s.title = it->text;
      SDL_SetWindowTitle(s.window, s.title.c_str());
      SetOldStyleName(s.window, s.title.c_str());
    }
    // A layered window's alpha; the desktop shows it where a compositor runs.
    BYTE alpha = 255;
    DWORD layered = 0;
    if (!GetLayeredWindowAttributes(it->hwnd, nullptr, &alpha, &layered) || !(layered & LWA_ALPHA)) alpha = 255;
    if (alpha != s.alpha) {
      SDL_SetWindowOpacity(s.window, alpha / 255.0f);
      s.alpha = alpha;
    }
    s.rect = r;
    Upload(s.window, it->hwnd);
    // After the upload: SDL makes the window again for the renderer behind
    // its surface.
    RememberWindow(s.window);
    next[it->hwnd] = s;
  }
  for (auto& gone : p->shown) SDL_DestroyWindow(gone.second.window);
  cameOrWent = cameOrWent || !p->shown.empty();
  p->shown = std::move(next);
  // Owners shown after their windows, or again.
  for (auto& s : p->shown) Belong(s.second, s.first, p->shown);
  KeepKeysWithForeground(p, cameOrWent);
}

HWND WindowOf(Presenter* p, Uint32 windowId) {
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  for (auto& s : p->shown)
    if (s.second.window == w) return s.first;
  return nullptr;
}

// As on Windows, a window disabled under a modal dialog takes no input; a
// press on it brings the dialog forward instead.
bool TakesInput(Presenter* p, HWND hwnd) {
  if (!hwnd) return false;
  if (IsWindowEnabled(hwnd)) return true;
  for (auto& s : p->shown)
    if (s.first != hwnd && GetWindow(s.first, GW_OWNER) == hwnd && IsWindowEnabled(s.first)) {
      SDL_RaiseWindow(s.second.window);
      break;
    }
  return false;
}

// The pointer on the screen for an event at (x, y) in the desktop's window
// `windowId`. While a window is dragged, a place taken relative to it goes
// stale as soon as it moves, before this presenter hears of the move; X
// events say where on the screen they happened. Elsewhere the window's place
// as SDL knows it now counts, not the one it was last shown at.
POINT PointerAt(Presenter* p, Uint32 windowId, int x, int y) {
  if (p->rootKnown) return p->root;
  int left = 0, top = 0;
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowPosition(w, &left, &top);
  return POINT{left + x, top + y};
}

int ButtonKey(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    default: return 0;
  }
}

// A key whose character TranslateMessage makes itself: its SDL text is not
// sent again.
bool MakesOwnCharacter(int vk, Uint16 mod) {
  if (mod & (KMOD_CTRL | KMOD_ALT)) return false;
  return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE ||
         (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7);
}

// The window a drop at `pt` goes to: the deepest window there, or its
// nearest parent, that accepts files.
HWND DropTarget(HWND top, POINT screen, POINT* client) {
  HWND hwnd = top, accepting = nullptr;
  while (hwnd) {
    if (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) accepting = hwnd;
    POINT pt = screen;
    ScreenToClient(hwnd, &pt);
    HWND child = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!child || child == hwnd) break;
    hwnd = child;
  }
  if (accepting) {
    *client = screen;
    ScreenToClient(accepting, client);
  }
  return accepting;
}

void DeliverDrop(Presenter* p, HWND top) {
  std::vector<std::string> files = std::move(p->drops);
  p->drops.clear();
  if (files.empty() || !top || !IsWindowEnabled(top)) return;
  POINT screen, client{};
  GetCursorPos(&screen);
  HWND target = DropTarget(top, screen, &client);
  if (!target) return;
  // The desktop names the files by POSIX paths; the program knows Windows ones.
  const std::vector<uint8_t> list = DropFilesOfPosixPaths(files, client);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, list.size());
  void* bytes = GlobalLock(block);
  if (!bytes) {
    if (block) GlobalFree(block);
    return;
  }
  memcpy(bytes, list.data(), list.size());
  GlobalUnlock(block);
  // The receiver frees the block with DragFinish.
  if (!PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

void OnClipboardChanged(void* data) {
  auto* p = static_cast<Presenter*>(data);
  std::string text;
  bool found = false;
  for (const ClipboardItem& item : GetClipboardContents())
    if (item.format == CF_TEXT) {
      const char* s = reinterpret_cast<const char*>(item.bytes.data());
      text.assign(s, strnlen(s, item.bytes.size()));
      found = true;
    }
  if (!found) return;
  {
    std::lock_guard<std::mutex> g(p->clipLock);
    p->clipToDesktop = std::move(text);
    p->clipPending = true;
  }
  Wake(p);
}

void SyncClipboard(Presenter* p, bool fromDesktop) {
  std::string outgoing;
  bool send;
  {
    std::lock_guard<std::mutex> g(p->clipLock);
    send = p->clipPending;
    p->clipPending = false;
    if (send) outgoing = p->clipLast = p->clipToDesktop;
  }
  if (send) SDL_SetClipboardText(outgoing.c_str());
  if (!fromDesktop || !SDL_HasClipboardText()) return;
  char* desktop = SDL_GetClipboardText();
  if (!desktop) return;
  std::string text(desktop);
  SDL_free(desktop);
  {
    std::lock_guard<std::mutex> g(p->clipLock);
    if (text == p->clipLast) return;
    p->clipLast = text;
  }
  ClipboardItem item{CF_TEXT, std::vector<uint8_t>(text.begin(), text.end())};
  item.bytes.push_back(0);
  SetClipboardContents({item});
}

void ShowCursor(Presenter* p) {
  HCURSOR want = CurrentCursor();
  if (want == p->cursorShown) return;
  p->cursorShown = want;
  struct Pair {
    LPCSTR idc;
    SDL_SystemCursor sdl;
  };
  static const Pair kCursors[] = {
      {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},   {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},
      {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR}, {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
      {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW}, {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
      {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS}, {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},
      {IDC_NO, SDL_SYSTEM_CURSOR_NO},         {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
      {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW}};
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  for (const Pair& c : kCursors)
    if (want && want == LoadCursor(nullptr, c.idc)) id = c.sdl;
  SDL_Cursor* cursor = SDL_CreateSystemCursor(id);
  if (!cursor) return;
  SDL_SetCursor(cursor);
  if (p->cursor) SDL_FreeCursor(p->cursor);
  p->cursor = cursor;
}

void HandleWindowEvent(Presenter* p, const SDL_WindowEvent& e) {
  HWND hwnd = WindowOf(p, e.windowID);
  if (!hwnd) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (TakesInput(p, hwnd) && GetForegroundWindow() != hwnd && !Popup(hwnd)) SetForegroundWindow(hwnd);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (TakesInput(p, hwnd)) PostMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      // The desktop's own minimize and restore (a taskbar, a window list)
      // go to the window as the caption buttons' commands would.
      const bool minimized = e.event == SDL_WINDOWEVENT_MINIMIZED;
      auto it = p->shown.find(hwnd);
      if (it == p->shown.end() || it->second.minimized == minimized) break;
      it->second.minimized = minimized;
      if (!!IsIconic(hwnd) != minimized) {
        PostMessage(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
        it->second.desktopStateAt = std::max<Uint32>(SDL_GetTicks(), 1);
      }
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED: {
      auto it = p->shown.find(hwnd);
      if (it != p->shown.end()) Upload(it->second.window, hwnd);
      break;
    }
    default:
      break;
  }
}

// A window the desktop put elsewhere than the program placed it (a window
// manager keeping it off a panel, or moving it at the user's Alt+drag) goes
// there in the layer too, so that the pointer meets what it shows. Once a
// second has passed since the presenter last placed it: until then the desktop
// may still be telling of an earlier place, as while the program drags it.
void FollowDesktopMoves(Presenter* p) {
  const Uint32 now = SDL_GetTicks();
  for (auto& [hwnd, s] : p->shown) {
    if (s.minimized || now - s.placedAt < 1000) continue;
    int x = 0, y = 0;
    SDL_GetWindowPosition(s.window, &x, &y);
    if (x == s.rect.left && y == s.rect.top) continue;
    OffsetRect(&s.rect, x - s.rect.left, y - s.rect.top);
    // Posted: the window's thread may be busy, and this thread must not wait for it.
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  }
}

// With no window manager nobody gives the keyboard to a window but the
// program: when the layer activates another window (a message box closed
// and its owner came back), the desktop's focus follows, as Windows gives
// the keyboard to the active window.
void FollowForeground(Presenter* p) {
  HWND hwnd = GetForegroundWindow();
  if (hwnd == p->foreground) return;
  auto it = p->shown.find(hwnd);
  if (it == p->shown.end() || it->second.minimized) return;  // again once it shows
  p->foreground = hwnd;
  if (!Popup(hwnd) && !HasWindowManager(it->second.window)) SDL_SetWindowInputFocus(it->second.window);
}

// The program is asked to end (`signal`, or 0 to go on with an earlier
// request) as a user ends it: each of its windows whose close box ends it
// (its own windows with one and no owner, shown or in the tray) is closed as
// by that box. A window a job or a question holds cannot take that now: the
// windows in front, which hold it, are asked as their close box or the
// desktop's close would ask them (a job's window asks whether to stop), and
// the window behind is closed once it can be. With no window to ask, the
// signal ends the program as it would have without one.
// An end signal ends the program without asking: the questions open take the
// answer nobody's gives, and none is asked any more. The program's console
// control handlers come first (a job running stops, and the program ends once
// it has); when none takes the signal, the program's windows close as by
// their close boxes.
void AskToEnd(Presenter* p, int signal) {
  if (signal) {
    EndOpenQuestions();
    // A paste waiting on a slow owner would keep the program from ending.
    if (p->x11Clipboard) AbandonX11ClipboardReads();
    if (CallConsoleCtrlHandlers(CtrlEventOfSignal(signal))) return;
  }
  std::vector<HWND> ours;
  EnumWindows(
      [](HWND h, LPARAM lp) {
        // Other programs' windows have no thread of ours.
        if (GetWindowThreadProcessId(h, nullptr) != 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ours));
  std::vector<HWND> front;
  for (HWND h : ours) {
    const LONG style = GetWindowLong(h, GWL_STYLE);
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (signal && caption && (style & WS_SYSMENU) && !GetWindow(h, GW_OWNER))
      p->endWaiting.insert(h);
    else if (caption && IsWindowVisible(h) && IsWindowEnabled(h))  // not a menu, a tip or a panel
      front.push_back(h);
  }
  bool held = false, closed = false;
  for (auto it = p->endWaiting.begin(); it != p->endWaiting.end();) {
    if (IsWindow(*it) && !IsWindowEnabled(*it)) {
      held = true;
      ++it;
      continue;
    }
    if (IsWindow(*it)) closed = PostMessage(*it, WM_SYSCOMMAND, SC_CLOSE, 0) || closed;
    it = p->endWaiting.erase(it);
  }
  if (!signal || (closed && !held)) return;
  for (HWND h : front) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (!held && !closed && front.empty()) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
}

void HandleEvent(Presenter* p, const SDL_Event& e, int* lastKey) {
  // SDL hands on the desktop's own event just before its translation.
  if (e.type == SDL_SYSWMEVENT) {
    int x, y;
    bool motion = false;
    p->rootKnown = PointerEventOnScreen(e.syswm.msg, &x, &y, &motion);
    if (p->rootKnown) p->root = POINT{x, y};
    // SDL drops a move that leaves the pointer at the same spot in its
    // window: just what a window the program moves under the pointer (a
    // drag by a caption or by a caption-less panel) looks like. The layer
    // gets every move on the screen from here.
    p->moveSent = motion;
    if (motion) InjectMouseMove(x, y);
  } else if (e.type != SDL_MOUSEMOTION && e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) {
    p->rootKnown = false;
    p->moveSent = false;
  }
  switch (e.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(p, e.window);
      break;
    case SDL_MOUSEMOTION:
      if (WindowOf(p, e.motion.windowID) && !p->moveSent) {
        const POINT pt = PointerAt(p, e.motion.windowID, e.motion.x, e.motion.y);
        InjectMouseMove(pt.x, pt.y);
      }
      p->rootKnown = false;
      p->moveSent = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = WindowOf(p, e.button.windowID);
      const int vk = ButtonKey(e.button.button);
      // A release always goes through, so no button stays down in the layer.
      if (!vk || (e.type == SDL_MOUSEBUTTONDOWN && !TakesInput(p, hwnd))) break;
      const POINT pt = PointerAt(p, e.button.windowID, e.button.x, e.button.y);
      p->rootKnown = false;
      p->moveSent = false;
      if (hwnd) InjectMouseButton(vk, e.type == SDL_MOUSEBUTTONDOWN, pt.x, pt.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      HWND hwnd = WindowOf(p, e.wheel.windowID);
      if (!TakesInput(p, hwnd)) break;
      POINT pt;
      GetCursorPos(&pt);
      const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (y) InjectMouseWheel(y * WHEEL_DELTA, pt.x, pt.y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int vk = VirtualKeyOfScancode(e.key.keysym.scancode);
      const bool down = e.type == SDL_KEYDOWN;
      if (!vk || (down && !TakesInput(p, WindowOf(p, e.key.windowID)))) break;
      if (down) *lastKey = MakesOwnCharacter(vk, e.key.keysym.mod) ? vk : 0;
      InjectKey(vk, down);
      break;
    }
    case SDL_TEXTINPUT: {
      // A plain key's character already comes from TranslateMessage; text
      // from an input method or a dead key comes only here.
      const char* t = e.text.text;
      const bool single = t[0] && !t[1] && static_cast<unsigned char>(t[0]) < 0x80;
      if (!(single && *lastKey) && TakesInput(p, WindowOf(p, e.text.windowID))) InjectText(t);
      *lastKey = 0;
      break;
    }
    case SDL_DROPBEGIN:
      p->drops.clear();
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        p->drops.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    case SDL_DROPCOMPLETE:
      DeliverDrop(p, WindowOf(p, e.drop.windowID));
      break;
    case SDL_CLIPBOARDUPDATE:
      if (!p->x11Clipboard) SyncClipboard(p, true);
      break;
    case SDL_SYSWMEVENT:
      for (auto it = p->shown.begin(); it != p->shown.end(); ++it)
        if (DestroyedByDesktop(e.syswm.msg, it->second.window)) {
          // Someone destroyed the desktop's window (xdotool windowclose):
          // the window is asked to close, as by its close button, and is
          // shown afresh if it stays.
          HWND hwnd = it->first;
          SDL_DestroyWindow(it->second.window);
          p->shown.erase(it);
          p->serial = ~0ull;
          if (IsWindowEnabled(hwnd)) PostMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        }
      break;
    default:
      break;
  }
}

void Run(Presenter* p) {
  int lastKey = 0;
  while (!p->stop.load()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 200)) {
      do {
        if (e.type == p->wakeEvent) p->wakePending.store(false);
        else HandleEvent(p, e, &lastKey);
      } while (!p->stop.load() && SDL_PollEvent(&e));
    }
    if (!p->x11Clipboard) SyncClipboard(p, false);
    const uint64_t serial = DisplaySerial();
    if (serial != p->serial) {
      p->serial = serial;
      Sync(p);
    }
    if (const int sig = g_endSignal.exchange(0))
      AskToEnd(p, sig);
    else if (!p->endWaiting.empty())
      AskToEnd(p, 0);
    FollowForeground(p);
    FollowDesktopMoves(p);
    ShowCursor(p);
  }
  // The input method and the pointer let go of the windows before they go.
  SDL_StopTextInput();
  SDL_CaptureMouse(SDL_FALSE);
  for (auto& s : p->shown) SDL_DestroyWindow(s.second.window);
  p->shown.clear();
  if (p->cursor) SDL_FreeCursor(p->cursor);
}

}  // namespace

bool LoseDisplay() {
  g_displayGone.store(true);
  EndOpenQuestions();
  void (*handler)() = g_onDisplayLost.load();
  if (handler) handler();
  return handler != nullptr;
}

namespace {

bool DisplayAvailable() {
  const char* headless = getenv("BF_HEADLESS");
  if (headless && *headless) return false;
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace
}  // namespace bfwin::present

namespace bfwin {

using namespace present;

bool StartPresenter() {
  std::lock_guard<std::mutex> g(g_startLock);
  if (g_presenter) return true;
  if (!DisplayAvailable()) return false;
  auto* p = new Presenter;
  std::mutex readyLock;
  std::condition_variable readyCv;
  int ready = 0;  // 1 running, -1 failed
  p->thread = std::thread([p, &readyLock, &readyCv, &ready] {
    // Only the desktop the environment names: SDL would otherwise settle
    // for a console or off-screen driver nobody looks at.
    const char* x = getenv("DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x && *x ? "x11,wayland" : "wayland");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    CatchEndSignals(true);
    // The layer's pixels go to the desktop as they are: the window surface
    // is the display's own framebuffer, so no OpenGL driver is loaded and
    // set up (seconds on a machine that renders GL in software).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (x && *x) WatchDisplayErrors();
    bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (ok) {
      p->wakeEvent = SDL_RegisterEvents(1);
      ok = p->wakeEvent != static_cast<Uint32>(-1);
      SDL_DisplayMode mode;
      if (ok && SDL_GetDesktopDisplayMode(0, &mode) == 0) SetScreenSize(mode.w, mode.h);
      SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // a window destroyed under us is seen only there
      SDL_StartTextInput();
      const char* driver = SDL_GetCurrentVideoDriver();
      if (driver && strcmp(driver, "x11") == 0) EndOnDisplayLoss();
      p->x11Clipboard = driver && strcmp(driver, "x11") == 0 && StartX11Clipboard(&p->x11Hooks);
    } else {
      fprintf(stderr, "presenter: no display (%s); going on without one\n", SDL_GetError());
    }
    {
      std::lock_guard<std::mutex> r(readyLock);
      ready = ok ? 1 : -1;
    }
    readyCv.notify_all();
    if (!ok) return;
    Run(p);
    SDL_Quit();
  });
  {
    std::unique_lock<std::mutex> r(readyLock);
    readyCv.wait(r, [&] { return ready != 0; });
  }
  if (ready < 0) {
    p->thread.join();
    CatchEndSignals(false);
    delete p;
    return false;
  }
  g_presenter = p;
  SetDisplayChangedCallback(OnDisplayChanged, p);
  // Other programs' windows for EnumWindows and the calls on them, where the
  // desktop is X.
  const char* x = getenv("DISPLAY");
  if (x && *x) SetDesktopWindows(DesktopClientList());
  ClipboardDesktop desktop = p->x11Hooks;
  if (!p->x11Clipboard) {
    desktop.changed = OnClipboardChanged;
    desktop.data = p;
  }
  SetClipboardDesktop(desktop);
  SetInteractive(true);
  if (!p->x11Clipboard) {
    // Whatever the desktop holds now is there for the program's first paste.
    SDL_Event e{};
    e.type = SDL_CLIPBOARDUPDATE;
    SDL_PushEvent(&e);
  }
  Wake(p);
  return true;
}

void StopPresenter() {
  std::lock_guard<std::mutex> g(g_startLock);
  Presenter* p = g_presenter;
  if (!p) return;
  SetInteractive(false);
  SetDesktopWindows(nullptr);
  CloseDesktopClientList();
  SetClipboardDesktop(ClipboardDesktop());
  SetDisplayChangedCallback(nullptr, nullptr);
  p->stop.store(true);
  SDL_Event e{};
  e.type = p->wakeEvent;
  SDL_PushEvent(&e);
  p->thread.join();
  CatchEndSignals(false);
  if (p->x11Clipboard) StopX11Clipboard();
  g_presenter = nullptr;
  // Not freed: a window-system or clipboard call on another thread may have
  // taken the callback just before it was cleared and still wake it. The
  // program starts the presenter once; a few bytes are all that stays.
  g_stopped->push_back(p);
}

void SetDisplayLostHandler(void (*handler)()) { g_onDisplayLost.store(handler); }

bool PresenterRunning() {
  std::lock_guard<std::mutex> g(g_startLock);
  return g_presenter != nullptr;
}

}  // namespace bfwin
