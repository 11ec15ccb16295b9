// The window manager's own state: windows, classes, thread queues and the
// lock over them. Private to platform/user.
//
// One lock (UserLock) guards every window, class and queue. It is never held
// while a window procedure runs: code takes it, reads or changes state, lets
// it go, sends its messages, and looks windows up again by handle afterwards,
// since any procedure may destroy any window. Functions named ...Locked
// expect the lock held; the others take it themselves.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_surface.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"
#include "win/user.h"
#include "win/user_hooks.h"
#include "win/waitable.h"

namespace bfwin::user {

// ---------------------------------------------------------------------------
// The lock

std::mutex& UserMutex();
// Debug aid: whether the calling thread holds the lock.
bool HoldsUserLock();

class UserLock {
public:
  UserLock() { Lock(); }
  ~UserLock() { if (m_held) Unlock(); }
  UserLock(const UserLock&) = delete;
  UserLock& operator=(const UserLock&) = delete;
  void Lock();
  void Unlock();

private:
  bool m_held = false;
};

// Runs with the lock let go for the duration (for sends inside locked code).
class UserUnlock {
public:
  explicit UserUnlock(UserLock& l) : m_lock(l) { m_lock.Unlock(); }
  ~UserUnlock() { m_lock.Lock(); }

private:
  UserLock& m_lock;
};

// Class, window and property names compare without regard to ASCII case.
bool SameNoCase(const char* a, const char* b);

// ---------------------------------------------------------------------------
// Classes

struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // points into menuNameText, or an integer resource
  std::string menuNameText;
  std::vector<BYTE> extra;
  int windows = 0;  // windows of the class alive
};

// The class by name or atom (MAKEINTATOM); null with the last error set.
WndClass* FindClassLocked(LPCSTR name);

// A LONG (size 4) or LONG_PTR (size 8) in class or window extra bytes: gives
// the value there (a LONG sign-extended) and stores *replace when given.
// False with ERROR_INVALID_INDEX when it does not fit in the bytes.
bool ExtraValue(std::vector<BYTE>& extra, int index, size_t size, const LONG_PTR* replace, LONG_PTR* value);

// ---------------------------------------------------------------------------
// Thread queues

class Queue;

// A message sent to another thread's window, or a task to run on that thread.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> task;  // instead of a message when set
  KRef<Queue> sender;             // empty for a task nobody waits for
  LRESULT result = 0;
  bool taken = false;    // the receiver started on it
  bool done = false;     // the result is in (or the receiver is gone)
  bool failed = false;   // the receiver ended or the window went first
};

// Raw input waiting in a thread's queue; it becomes a message when the
// thread takes it (so hit testing runs on the window's own thread).
struct InputEvent {
  enum Kind { MouseMove, MouseButton, MouseWheel, Key, Char } kind = MouseMove;
  uint64_t serial = 0;
  POINT pt{};          // screen coordinates at injection
  DWORD time = 0;
  int vk = 0;          // key or button (VK_LBUTTON...)
  bool down = false;
  bool wasDown = false;  // keys: autorepeat
  int wheelDelta = 0;
  BYTE ch = 0;           // Char: one byte of UTF-8 text
  WORD mouseKeys = 0;    // MK_* after the event
  bool altDown = false;
  bool ctrlDown = false;
  // Filled when the event is first looked at (hit testing sends messages
  // once, even if a PM_NOREMOVE peek leaves the event in the queue).
  bool converted = false;
  MSG msg{};
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;  // GetTickCount64 time
};

#define QS_SMRESULT 0x8000u  // a reply to one of our sends arrived

// A thread's message queue and input state. It is the Waitable that
// MsgWaitForMultipleObjects adds to the wait: signalled when messages of the
// kinds the owner waits for have arrived since the owner last looked.
class Queue : public Waitable {
public:
  explicit Queue(DWORD tid) : m_tid(tid) {}
  bool IsSignalled() override {
    return (m_changed.load(std::memory_order_acquire) & m_waitMask.load(std::memory_order_acquire)) != 0;
  }

  // Marks kinds as arrived and wakes the owner (any thread, lock held or not).
  void Wake(UINT bits) {
    m_changed.fetch_or(bits, std::memory_order_acq_rel);
    Notify();
  }

  const DWORD m_tid;
  std::atomic<UINT> m_changed{0};
  std::atomic<UINT> m_waitMask{0};

  // Guarded by the user lock.
  bool m_alive = true;
  std::deque<MSG> m_posted;
  std::deque<InputEvent> m_input;
  std::deque<std::shared_ptr<SentMessage>> m_sent;  // to this thread
  bool m_quit = false;
  int m_quitCode = 0;
  std::vector<Timer> m_timers;
  int m_paintCount = 0;  // windows of this thread needing WM_PAINT
  uint64_t m_lastLook = 0;  // when the owner last looked at its queue
  bool m_waiting = false;   // the owner is blocked waiting for messages

  // The thread's input state.
  HWND m_focus = nullptr;
  HWND m_active = nullptr;
  HWND m_capture = nullptr;
  BYTE m_keyState[256] = {};
  bool m_altAlone = false;  // Alt went down with no other key since (its release enters the menu bar)
  HWND m_trackLeave = nullptr;  // TrackMouseEvent(TME_LEAVE)
  DWORD m_trackFlags = 0;
  HWND m_ncPressed = nullptr;  // window whose caption button is held down
  int m_ncPressedHit = 0;      // HTCLOSE, HTMINBUTTON or HTMAXBUTTON

  // Owner thread only.
  DWORD m_lastTime = 0;  // GetMessageTime
  POINT m_lastPos{};     // GetMessagePos
  SentMessage* m_current = nullptr;  // the sent message being handled
};

// The calling thread's queue, made on first use.
Queue* CurrentQueue();
// The queue of a thread, if it has one.
Queue* QueueOfThreadLocked(DWORD tid);

// Runs what other threads sent to this thread. Lock not held.
void HandleSentMessages(Queue* q);

// Runs fn on hwnd's thread and gives its result (0 and ERROR_INVALID_WINDOW_HANDLE
// if the window is gone); the caller handles sent messages while it waits.
// `async` posts it without waiting.
LRESULT RunOnOwner(HWND hwnd, std::function<LRESULT()> fn, bool async = false);

inline bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
// The next message for a loop run inside a window procedure (a menu, a
// window move), waiting for it: false once `ended` says so, and on WM_QUIT,
// which goes back on the queue for the loop that waits for it. Messages sent
// to the thread are handled while it waits, and may end the loop.
bool NextLoopMessage(MSG* msg, const std::function<bool()>& ended);

// ---------------------------------------------------------------------------
// Windows

struct Wnd {
  HWND hwnd = nullptr;
  WndClass* cls = nullptr;
  Queue* queue = nullptr;  // holds a reference; null for the desktop
  DWORD tid = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  // SetLayeredWindowAttributes: the alpha the desktop shows the window with.
  BYTE layeredAlpha = 255;
  COLORREF layeredKey = 0;
  DWORD layeredFlags = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // control id, or a top-level window's menu
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::string text;
  struct Prop {
    std::string name;
    ATOM atom;
    HANDLE data;
  };
  std::vector<Prop> props;

  Wnd* parent = nullptr;  // the desktop for top-level windows
  Wnd* owner = nullptr;
  std::vector<Wnd*> children;  // z-order, topmost first

  RECT window{};  // in the parent's client coordinates
  RECT client{};  // the same
  RECT normal{};  // window rectangle to restore from minimized or maximized

  // Painting.
  HRGN update = nullptr;  // client coordinates; null when empty
  bool erase = false;
  bool ncDirty = false;
  bool internalPaint = false;
  bool countedForPaint = false;
  bool activeFrame = false;  // caption drawn as active (WM_NCACTIVATE)
  // Of a window that owns no one: the last window of its owned tree that
  // was active (GetLastActivePopup); may name a window gone since.
  HWND lastActivePopup = nullptr;
  // The control inside that held the focus when the window was disabled; may
  // name a window gone since.
  HWND focusWhenDisabled = nullptr;
  KRef<Surface> surface;     // top-level windows

  int menuBarHeight = 0;      // of a top-level window with a menu
  bool destroying = false;
  bool sizeSent = false;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// The window behind a handle, or null (last error ERROR_INVALID_WINDOW_HANDLE).
Wnd* WndLocked(HWND hwnd);
Wnd* DesktopLocked();
// The window if it belongs to q's thread; else null with
// ERROR_ACCESS_DENIED (or ERROR_INVALID_WINDOW_HANDLE for no window).
Wnd* ThreadWindowLocked(Queue* q, HWND hwnd);
bool IsTopLevel(const Wnd* w);
Wnd* RootLocked(Wnd* w);  // the top-level ancestor (itself for top-level windows)
bool IsVisibleLocked(const Wnd* w);
bool IsEnabledLocked(const Wnd* w);
bool IsDescendantLocked(const Wnd* ancestor, const Wnd* w);
// All windows, topmost and parents first (the order WM_PAINT is looked for).
template <class F>
void ForEachWindowLocked(Wnd* w, F&& f) {
  for (Wnd* c : w->children) {
    f(c);
    ForEachWindowLocked(c, f);
  }
}

// Takes a window out of the tree and frees it, without messages (the end
// of DestroyWindow, or its thread's end). Its senders are released.
void DiscardWindowLocked(Wnd* w);

// Window procedure call with the checks every caller wants.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Same-thread send without the queue (used for the internal sequences).
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Tree order: unlinks, or links a window under `parent` after `after`
// (HWND_TOP / HWND_BOTTOM / a sibling). Keeps topmost windows above the rest.
void UnlinkLocked(Wnd* w);
void LinkLocked(Wnd* w, Wnd* parent, HWND after);

// ---------------------------------------------------------------------------
// Geometry (winpos.cpp, nonclient.cpp)

// A window's rectangles in screen coordinates.
RECT ScreenWindowRectLocked(const Wnd* w);
RECT ScreenClientRectLocked(const Wnd* w);
// The client origin of w in screen coordinates.
POINT ClientOriginLocked(const Wnd* w);
// The client rectangle for a window rectangle (classic frame metrics).
RECT ClientFromWindowRect(const Wnd* w, const RECT& window);
int HitTestDefault(HWND hwnd, POINT screen);
// The frame's parts in window coordinates.
struct FrameLayout {
  RECT caption{};   // empty without WS_CAPTION
  RECT close{};     // caption close button, empty without WS_SYSMENU
  RECT minBox{};    // minimize and maximize buttons, empty unless the style asks for either
  RECT maxBox{};
  RECT menuBar{};
  RECT vscroll{};
  RECT hscroll{};
  RECT sizeBox{};
  int frame = 0;    // width of the outer frame
  int clientEdge = 0;
};
FrameLayout FrameLayoutLocked(const Wnd* w);
bool HasNonClientLocked(const Wnd* w);
// Asks the menu module for the height of a window's menu bar laid out for a
// window `width` pixels wide (lock not held).
void UpdateMenuBarHeight(HWND hwnd, int width);
// Draws the frame at once through a window DC (DefWindowProc's WM_NCPAINT).
void PaintNonClient(HWND hwnd);
// The window under a screen point (see winpos.cpp); `only` limits the
// windows to one thread's. *hit gets the WM_NCHITTEST answer.
HWND HitWindow(POINT pt, Queue* only, int* hit);
// Windows under a screen point by geometry: deepest and topmost first, each
// parent after its children; hidden windows and disabled children left out.
void CollectAtPointLocked(Wnd* parent, POINT pt, std::vector<Wnd*>& out);

// WM_GETMINMAXINFO: what a window is offered before it answers, which
// windows are asked (top-level windows that can be sized), and the clamp.
MINMAXINFO DefaultMinMaxInfo();
bool SizedByMinMaxInfo(DWORD style);
void ClampTrackSize(const MINMAXINFO& mmi, int* cx, int* cy);

BOOL SetWindowPosImpl(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
// Another window takes activation when w is hidden or destroyed.
void ActivateOtherWindow(HWND hwnd);

// ---------------------------------------------------------------------------
// Painting (painting.cpp)

// Invalidation and validation as RedrawWindow does it, without the
// UPDATENOW/ERASENOW part. `rgn` in client coordinates, null = everything.
void RedrawLocked(Wnd* w, HRGN rgn, UINT flags);
// Recounts the window for its queue's WM_PAINT after its flags changed.
void UpdatePaintCountLocked(Wnd* w);
// First window of q's thread that needs WM_PAINT, within `filter`'s tree.
HWND FindPaintWindowLocked(Queue* q, HWND filter);
// Validates everything of w and below (hidden or destroyed windows).
void ForgetPaintLocked(Wnd* w);
// The part of w that can be drawn, in its top-level surface's pixels.
HRGN VisibleRegionLocked(Wnd* w, bool client);
// Position of w's client (or window) origin in its top-level surface.
POINT SurfaceOriginLocked(Wnd* w, bool client);
// DCs over the top-level surface: the client area (clipped further to
// `clip` in client coordinates when given); the whole window, or its frame
// only.
HDC ClientDCLocked(Wnd* w, HRGN clip);
HDC WindowDCLocked(Wnd* w, bool frameOnly);
// The top-level surface follows the window's size.
void ResizeSurfaceLocked(Wnd* w);
// Something a presenter shows changed: counts and tells the presenter.
void DisplayChanged();
uint64_t DisplaySerialValue();
struct DisplayCallback {
  void (*fn)(void*) = nullptr;
  void* data = nullptr;
};
DisplayCallback CurrentDisplayCallback();

// ---------------------------------------------------------------------------
// Focus and activation (focus.cpp)

// Activates the calling thread's top-level window (NULL: none) with the
// Windows message order; `how` is WA_ACTIVE or WA_CLICKACTIVE.
void ActivateWindow(HWND hwnd, int how);
HWND ForegroundLocked();
// Drops focus, activation and capture references to a window going away.
void ForgetInputStateLocked(Wnd* w);
// The control inside `hwnd` that EnableWindow took the focus from while
// disabling it, if it is still there; else null.
HWND FocusTakenByDisabling(HWND hwnd);

// ---------------------------------------------------------------------------
// Input (input.cpp)

// Turns queued input into a message for the calling thread; false when
// nothing of it passes the filter, or (*retry) when turning it posted a
// message that must come first. Lock held on entry and exit.
bool TakeInputMessage(UserLock& lock, Queue* q, MSG* out, HWND filter, UINT first, UINT last, bool remove,
                      bool* retry);
bool MessagePassesFilterLocked(const MSG& m, HWND filter, UINT first, UINT last);
// A window passes GetMessage's window filter: NULL takes everything,
// (HWND)-1 thread messages only, a window itself and its descendants.
bool WindowPassesFilterLocked(HWND hwnd, HWND filter);
// The pointer's screen position.
POINT CursorPosLocked();

// ---------------------------------------------------------------------------
// Timers (timer.cpp)

// A due timer's WM_TIMER for the calling thread.
bool TakeTimerMessageLocked(Queue* q, MSG* out, HWND filter, bool remove);
// Milliseconds until q's next timer (of `filter`'s, as GetMessage filters)
// is due; INFINITE when none.
DWORD NextTimerDelayLocked(Queue* q, HWND filter);
void KillWindowTimersLocked(Wnd* w);

// ---------------------------------------------------------------------------
// Hooks other modules set (user_hooks.h)

const NonClientHandlers& NcHandlers();

}  // namespace bfwin::user
