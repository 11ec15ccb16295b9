// Mouse and keyboard input: injection and routing to a thread's queue, the
// turning of queued input into messages on that thread, key state, cursors,
// TrackMouseEvent and TranslateMessage.

#include <cctype>
#include <cstdlib>

#include "user_private.h"
#include "win/user_input.h"

namespace bfwin::user {
namespace {

// Milliseconds within which a second press may still form a double click; GetDoubleClickTime
// reports this same value.
const UINT kDoubleClickTime = 500;

// Guarded by the user lock.
POINT g_cursorPos{0, 0};
// Key state as injected, ahead of any thread: bit 0x80 means down and bit 0x01 is the toggle.
// GetAsyncKeyState reads this table, while GetKeyState reads each thread's own m_keyState.
BYTE g_asyncKeys[256] = {};
// InjectText reads this to tell a key's own letter typed under right Alt.
int g_lastKeyDown = 0;  // the last key pressed that is no modifier
HCURSOR g_cursor = nullptr;
// Stamps each queued event, so TakeInputMessage can find it again after its conversion has sent
// messages.
uint64_t g_inputSerial = 0;
// The last press that became a down message, shared by all threads. A following press that matches
// its window, message, time and distance becomes a double click.
struct LastClick {
  HWND hwnd = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  POINT pt{};
} g_lastClick;

struct ScanCode {
  BYTE vk;
  BYTE scan;
  bool extended;
};
// Scan code and extended flag for keys outside the letter, digit and F1-F10 ranges that ScanCodeOf
// computes. A generic key shares its left key's entry, and some right keys differ only by the
// extended flag.
const ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},   {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PLUS, 0x0D, false},
    {VK_BACK, 0x0E, false},     {VK_TAB, 0x0F, false},       {VK_OEM_4, 0x1A, false},
    {VK_OEM_6, 0x1B, false},    {VK_RETURN, 0x1C, false},    {VK_CONTROL, 0x1D, false},
    {VK_LCONTROL, 0x1D, false}, {VK_RCONTROL, 0x1D, true},   {VK_OEM_1, 0x27, false},
    {VK_OEM_7, 0x28, false},    {VK_OEM_3, 0x29, false},     {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false},   {VK_OEM_5, 0x2B, false},     {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},   {VK_RSHIFT, 0x36, false},
    {VK_MULTIPLY, 0x37, false}, {VK_MENU, 0x38, false},      {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},     {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},
    {VK_NUMLOCK, 0x45, false},  {VK_SCROLL, 0x46, false},    {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},        {VK_PRIOR, 0x49, true},      {VK_SUBTRACT, 0x4A, false},
    {VK_LEFT, 0x4B, true},      {VK_CLEAR, 0x4C, false},     {VK_RIGHT, 0x4D, true},
    {VK_ADD, 0x4E, false},      {VK_END, 0x4F, true},        {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},      {VK_INSERT, 0x52, true},     {VK_DELETE, 0x53, true},
    {VK_NUMPAD7, 0x47, false},  {VK_NUMPAD8, 0x48, false},   {VK_NUMPAD9, 0x49, false},
    {VK_NUMPAD4, 0x4B, false},  {VK_NUMPAD5, 0x4C, false},   {VK_NUMPAD6, 0x4D, false},
    {VK_NUMPAD1, 0x4F, false},  {VK_NUMPAD2, 0x50, false},   {VK_NUMPAD3, 0x51, false},
    {VK_NUMPAD0, 0x52, false},  {VK_DECIMAL, 0x53, false},   {VK_DIVIDE, 0x35, true},
    {VK_F11, 0x57, false},      {VK_F12, 0x58, false},       {VK_LWIN, 0x5B, true},
    {VK_RWIN, 0x5C, true},      {VK_APPS, 0x5D, true},
};

// Keys found nowhere get scan code 0 and no extended flag. Letters take the scan at their position
// in kLetterRows, and digits and F1-F10 count up from a base.
void ScanCodeOf(int vk, int* scan, bool* extended) {
  *scan = 0;
  *extended = false;
  static const char kLetterRows[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
  static const BYTE kLetterScans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                      0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                      0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
  if (vk >= 'A' && vk <= 'Z') {
    for (int i = 0; kLetterRows[i]; ++i)
      if (kLetterRows[i] == vk) *scan = kLetterScans[i];
    return;
  }
  if (vk >= '1' && vk <= '9') {
    *scan = 0x02 + (vk - '1');
    return;
  }
  if (vk == '0') {
    *scan = 0x0B;
    return;
  }
  if (vk >= VK_F1 && vk <= VK_F10) {
    *scan = 0x3B + (vk - VK_F1);
    return;
  }
  for (const ScanCode& s : kScanCodes)
    if (s.vk == vk) {
      *scan = s.scan;
      *extended = s.extended;
      return;
    }
}

// Keys whose low state bit flips on each fresh press.
bool IsToggleKey(int vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

// The generic key of a left/right key and the reverse, so both read the same.
int GenericKey(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
  }
  return 0;
}

// Keeps the generic and left/right entries of Shift, Ctrl and Alt in step. A toggle key flips only
// on a press made while it was up, so autorepeat presses leave it alone. Example: LShift down,
// RShift down, LShift up leaves VK_SHIFT down until RShift goes up too.
void ApplyKey(BYTE* state, int vk, bool down) {
  vk &= 0xFF;
  if (down) {
    if (IsToggleKey(vk) && !(state[vk] & 0x80)) state[vk] ^= 0x01;
    state[vk] |= 0x80;
  } else {
    state[vk] &= ~0x80;
  }
  if (int g = GenericKey(vk)) {
    // The generic key is down while either side is.
    int l = g == VK_SHIFT ? VK_LSHIFT : g == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    // Relies on each right key being its left key plus one.
    bool any = (state[l] & 0x80) || (state[l + 1] & 0x80);
    state[g] = static_cast<BYTE>((state[g] & ~0x80) | (any ? 0x80 : 0));
  } else if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
    int l = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    state[l] = static_cast<BYTE>((state[l] & ~0x80) | (down ? 0x80 : 0));
  }
}

// MK_* flags for the wParam of client mouse messages.
WORD MouseKeys(const BYTE* state) {
  WORD mk = 0;
  if (state[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (state[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (state[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (state[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (state[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

Queue* ForegroundQueueLocked() {
  Wnd* f = ForegroundLocked() ? WndLocked(ForegroundLocked()) : nullptr;
  return f ? f->queue : nullptr;
}

// The queue whose thread gets mouse input at a point.
Queue* MouseQueueLocked(POINT pt, HWND* topLevel) {
  *topLevel = nullptr;
  // The capture counts for the foreground thread (any thread's when none is
  // in the foreground), so a stale capture elsewhere steals nothing.
  Queue* fg = ForegroundQueueLocked();
  if (fg && fg->m_capture) return fg;
  // With nothing in the foreground, the first desktop child whose thread holds a capture takes the
  // input.
  if (!fg)
    for (Wnd* w : DesktopLocked()->children)
      if (w->queue && w->queue->m_capture) return w->queue;
  // Otherwise the first visible desktop child whose screen rectangle holds the point wins, so the
  // children's order decides between overlapping windows. A point over no window gives null, and
  // the input is dropped.
  for (Wnd* w : DesktopLocked()->children) {
    if (!(w->style & WS_VISIBLE) || !w->queue) continue;
    RECT r = ScreenWindowRectLocked(w);
    if (PtInRect(&r, pt)) {
      *topLevel = w->hwnd;
      return w->queue;
    }
  }
  return nullptr;
}

// Without a foreground thread, keys go to the first thread that has a focus or active window, else
// nowhere.
Queue* KeyQueueLocked() {
  if (Queue* fg = ForegroundQueueLocked()) return fg;
  for (Wnd* w : DesktopLocked()->children)
    if (w->queue && (w->queue->m_focus || w->queue->m_active)) return w->queue;
  return nullptr;
}

// Tracking ends before posting, so one TrackMouseEvent call gives at most one leave message.
// Nothing is posted when the tracked window is gone.
void PostLeaveLocked(Queue* q) {
  HWND h = q->m_trackLeave;
  UINT msg = (q->m_trackFlags & TME_NONCLIENT) ? 0x02A2 /* WM_NCMOUSELEAVE */ : WM_MOUSELEAVE;
  q->m_trackLeave = nullptr;
  q->m_trackFlags = 0;
  if (h && WndLocked(h)) {
    q->m_posted.push_back(MSG{h, msg, 0, 0, GetTickCount(), g_cursorPos});
    q->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  }
}

void Enqueue(Queue* q, InputEvent& e) {
  e.serial = ++g_inputSerial;
  // A move that was already converted keeps its message, and the new move queues after it.
  if (e.kind == InputEvent::MouseMove && !q->m_input.empty() && q->m_input.back().kind == InputEvent::MouseMove &&
      !q->m_input.back().converted) {
    // Moves not yet taken merge into the latest, as on Windows.
    q->m_input.back() = e;
  } else {
    q->m_input.push_back(e);
  }
  // Each kind wakes the thread with its own QS_* bit.
  UINT bits = e.kind == InputEvent::MouseMove                                    ? QS_MOUSEMOVE
              : (e.kind == InputEvent::Key || e.kind == InputEvent::Char) ? QS_KEY
                                                                               : QS_MOUSEBUTTON;
  q->Wake(bits);
}

// The cursor position and button state change before any thread sees the event. Buttons are
// applied before MouseKeys, so a left press carries MK_LBUTTON and its release does not.
void InjectMouse(InputEvent e) {
  UserLock lock;
  g_cursorPos = e.pt;
  if (e.kind == InputEvent::MouseButton) ApplyKey(g_asyncKeys, e.vk, e.down);
  e.mouseKeys = MouseKeys(g_asyncKeys);
  if (!e.time) e.time = GetTickCount();
  HWND top;
  Queue* q = MouseQueueLocked(e.pt, &top);
  // Threads whose tracked window the pointer left for another thread's window.
  for (Wnd* w : DesktopLocked()->children) {
    Queue* other = w->queue;
    if (other && other != q && other->m_trackLeave) PostLeaveLocked(other);
  }
  // With no receiving thread, the cursor and async state still change, but no message results.
  if (q) Enqueue(q, e);
}

// Each up message is its down message plus one, and each WM_NC form lies the same distance below
// its client form, so one offset serves all three buttons.
UINT ButtonMessage(int vk, bool down, bool client) {
  UINT base = vk == VK_RBUTTON ? WM_RBUTTONDOWN : vk == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  UINT msg = base + (down ? 0 : 1);
  return client ? msg : msg - (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN);
}

// Presses on a child window are told to its ancestors, each in its own
// client coordinates.
void ParentNotifyClick(HWND hwnd, UINT msg, POINT screen) {
  // Each step holds the lock only to read the window and its parent's client origin. It releases
  // the lock before SendMessage, since the parent's handler may call back into the window system.
  HWND cur = hwnd;
  for (;;) {
    HWND parent;
    POINT pt = screen;
    {
      UserLock lock;
      Wnd* w = WndLocked(cur);
      // Stops at a window that is no child, asks for no notification, or whose parent is the
      // desktop. The ancestors of such a window hear nothing either.
      if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent || w->parent == DesktopLocked())
        return;
      parent = w->parent->hwnd;
      POINT o = ClientOriginLocked(w->parent);
      pt.x -= o.x;
      pt.y -= o.y;
    }
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(msg, 0), MAKELPARAM(pt.x, pt.y));
    cur = parent;
  }
}

// Makes the message of a mouse event on this thread; false when the event
// gives none (nothing there, a disabled window, or eaten by activation).
bool ConvertMouse(UserLock& lock, Queue* q, InputEvent& e) {
  // The caller's lock is released around HitWindow and each SendMessage and taken again
  // afterwards, which is why the target is looked up again before use.
  MSG& m = e.msg;
  m.time = e.time;
  m.pt = e.pt;
  if (e.kind == InputEvent::MouseWheel) {
    // The wheel goes to the focus window, else the active one. Its delta is the signed high word
    // of wParam, so -120 becomes 0xFF88, and lParam holds screen coordinates.
    HWND target = q->m_focus ? q->m_focus : q->m_active;
    if (!target || !WndLocked(target)) return false;
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(e.mouseKeys, static_cast<WORD>(static_cast<short>(e.wheelDelta)));
    m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
    return true;
  }

  // A live capture takes every move and button event with client coordinates, even outside the
  // window. It skips hit testing, activation and WM_SETCURSOR.
  HWND target = q->m_capture && WndLocked(q->m_capture) ? q->m_capture : nullptr;
  const bool captured = target != nullptr;
  int hit = HTCLIENT;
  if (!captured) {
    lock.Unlock();
    target = HitWindow(e.pt, q, &hit);
    lock.Lock();
    if (!target) return false;
  }
  Wnd* w = WndLocked(target);
  if (!w) return false;
  const bool client = captured || hit == HTCLIENT;
  const bool press = e.kind == InputEvent::MouseButton && e.down;
  UINT msg = e.kind == InputEvent::MouseMove ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
                                             : ButtonMessage(e.vk, e.down, client);

  // The pointer left a tracked window, or moved between its frame and client area.
  if (q->m_trackLeave) {
    bool ncTracked = (q->m_trackFlags & TME_NONCLIENT) != 0;
    // Leave when the target differs or the part changed. Tracking the client area means ncTracked
    // is false, and the pointer now in the frame makes client false, so the two are equal.
    if (q->m_trackLeave != target || ncTracked == client) PostLeaveLocked(q);
  }

  // A disabled window gets only WM_SETCURSOR with HTERROR, and even that is skipped under capture;
  // the event is dropped.
  if (!IsEnabledLocked(w)) {
    if (!captured) {
      lock.Unlock();
      SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, msg));
      lock.Lock();
    }
    return false;
  }

  bool eat = false;
  if (press && !captured) {
    Wnd* root = RootLocked(w);
    HWND rootH = root->hwnd;
    // Activation is offered only for a press whose top-level ancestor is not this thread's active
    // window and allows activation. Both *ANDEAT answers drop the press after WM_SETCURSOR.
    if (q->m_active != rootH && !(root->exStyle & WS_EX_NOACTIVATE)) {
      lock.Unlock();
      LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(rootH), MAKELPARAM(hit, msg));
      if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT) ActivateWindow(rootH, WA_CLICKACTIVE);
      eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      lock.Lock();
    }
  }
  if (!captured) {
    lock.Unlock();
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
    lock.Lock();
  }
  if (eat) return false;
  if (press && client && !captured) {
    lock.Unlock();
    ParentNotifyClick(target, msg, e.pt);
    lock.Lock();
  }
  // Handlers run while unlocked may have destroyed the target.
  w = WndLocked(target);
  if (!w) return false;

  if (press) {
    // Half the double-click rectangle applies on each side: with SM_CXDOUBLECLK 4, presses up to 2
    // pixels apart horizontally qualify. Unsigned times let a tick count that wrapped between
    // presses still give the real gap.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Frame presses may always double click; client presses only for a CS_DBLCLKS class.
    bool allowed = !client || (w->cls->style & CS_DBLCLKS);
    if (allowed && g_lastClick.hwnd == target && g_lastClick.msg == msg && e.time - g_lastClick.time <= kDoubleClickTime &&
        std::abs(e.pt.x - g_lastClick.pt.x) <= cx && std::abs(e.pt.y - g_lastClick.pt.y) <= cy) {
      // The same offset turns any client or frame down message into its DBLCLK form.
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      g_lastClick = LastClick();  // a third press starts over
    } else {
      g_lastClick = LastClick{target, msg, e.time, e.pt};
    }
  }

  m.hwnd = target;
  m.message = msg;
  if (client) {
    POINT o = ClientOriginLocked(w);
    // Client messages carry MK_* flags and client coordinates; frame messages carry the hit-test
    // code and screen coordinates.
    m.wParam = e.mouseKeys;
    m.lParam = MAKELPARAM(e.pt.x - o.x, e.pt.y - o.y);
  } else {
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
  }
  return true;
}

// Runs with the lock held; unlike ConvertMouse, it sends nothing.
bool ConvertKey(Queue* q, InputEvent& e) {
  MSG& m = e.msg;
  m.time = e.time;
  m.pt = e.pt;
  HWND target = q->m_focus && WndLocked(q->m_focus) ? q->m_focus : nullptr;
  bool sysKeys = false;
  if (!target) {
    // With no focus the active window takes the keys, as system keys.
    target = q->m_active && WndLocked(q->m_active) ? q->m_active : nullptr;
    sysKeys = true;
  }
  if (!target) return false;
  m.hwnd = target;
  if (e.kind == InputEvent::Char) {
    m.message = WM_CHAR;
    m.wParam = e.ch;
    m.lParam = 1;
    return true;
  }
  int scan;
  bool extended;
  ScanCodeOf(e.vk, &scan, &extended);
  // Alt without Ctrl makes system keys, so Ctrl+Alt (AltGr) stays WM_KEYDOWN. F10 and Alt itself
  // are always system keys.
  if ((e.altDown && !e.ctrlDown) || e.vk == VK_F10 || e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU)
    sysKeys = true;
  m.message = (sysKeys ? WM_SYSKEYDOWN : WM_KEYDOWN) + (e.down ? 0 : 1);
  m.wParam = e.vk;
  // The bits hold repeat count 1, the scan code from bit 16, extended at bit 24, Alt at bit 29,
  // the previous state at bit 30 and the transition at bit 31. A release sets both top bits; an
  // autorepeat press sets bit 30 only.
  m.lParam = 1 | (scan << 16) | (extended ? 1 << 24 : 0) | (e.altDown ? 1 << 29 : 0) |
             ((e.wasDown || !e.down) ? 1 << 30 : 0) | (e.down ? 0 : 1u << 31);
  return true;
}

// Runs when the message is removed, so GetKeyState follows the messages taken rather than the
// injection. m_altAlone is set by a fresh Alt press and cleared by any other key press; Alt
// autorepeats leave it.
void ApplyToThreadState(Queue* q, const InputEvent& e) {
  if (e.kind == InputEvent::Key && e.down) {
    const bool alt = e.vk == VK_MENU || GenericKey(e.vk) == VK_MENU;
    if (!alt)
      q->m_altAlone = false;
    else if (!e.wasDown)
      q->m_altAlone = true;
  }
  if (e.kind == InputEvent::Key) ApplyKey(q->m_keyState, e.vk, e.down);
  if (e.kind == InputEvent::MouseButton) ApplyKey(q->m_keyState, e.vk, e.down);
}

// The character a key gives on a US keyboard with the thread's key state.
int CharOfKey(int vk, const BYTE* state) {
  const bool shift = state[VK_SHIFT] & 0x80, ctrl = state[VK_CONTROL] & 0x80, alt = state[VK_MENU] & 0x80;
  const bool caps = state[VK_CAPITAL] & 0x01;
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  if (ctrl) {
    switch (vk) {
      case VK_OEM_4: return 0x1B;
      case VK_OEM_5: return 0x1C;
      case VK_OEM_6: return 0x1D;
      case VK_RETURN: return '\n';
      case VK_BACK: return 0x7F;
      case VK_ESCAPE: return 0x1B;
      case VK_SPACE: return ' ';
    }
    return 0;
  }
  // Shifted digits index the US symbol row: Shift+'2' gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  struct Oem {
    int vk;
    char normal, shifted;
  };
  static const Oem kOem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                             {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                             {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
                             {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
  for (const Oem& o : kOem)
    if (o.vk == vk) return shift ? o.shifted : o.normal;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  return 0;
}

// The window under the pointer by geometry alone, with whether the point is
// in its client area (for TrackMouseEvent's first answer).
HWND WindowUnderPointerLocked(bool* client) {
  // Takes the first window the collection at the cursor yields, and tests the cursor against its
  // client rectangle.
  std::vector<Wnd*> list;
  CollectAtPointLocked(DesktopLocked(), g_cursorPos, list);
  if (list.empty()) return nullptr;
  RECT cr = ScreenClientRectLocked(list.front());
  *client = PtInRect(&cr, g_cursorPos);
  return list.front()->hwnd;
}

}  // namespace

// For other parts of the window system, which must already hold the user lock.
POINT CursorPosLocked() { return g_cursorPos; }

// Converts queued input in order until one event gives a message that passes the filter. An event
// giving no message is erased, with its key or button state still applied. Returns false with
// *retry set when a posted message passing the filter must be taken first.
bool TakeInputMessage(UserLock& lock, Queue* q, MSG* out, HWND filter, UINT first, UINT last, bool remove,
                      bool* retry) {
  *retry = false;
  for (size_t i = 0; i < q->m_input.size(); ++i) {
    if (!q->m_input[i].converted) {
      InputEvent e = q->m_input[i];
      bool keep = (e.kind == InputEvent::Key || e.kind == InputEvent::Char) ? ConvertKey(q, e) : ConvertMouse(lock, q, e);
      e.converted = true;
      // Messages sent meanwhile may have taken events; find ours again.
      size_t at = q->m_input.size();
      for (size_t j = 0; j < q->m_input.size(); ++j)
        if (q->m_input[j].serial == e.serial) at = j;
      if (at == q->m_input.size()) {
        // The largest size_t makes the loop's ++i wrap to 0, restarting the scan over a queue that
        // may have changed.
        i = static_cast<size_t>(-1);
        continue;
      }
      if (!keep) {
        if (remove || e.kind != InputEvent::MouseMove) ApplyToThreadState(q, e);
        q->m_input.erase(q->m_input.begin() + at);
        i = static_cast<size_t>(-1);
        continue;
      }
      q->m_input[at] = e;
      // The event keeps its message, so a later peek or get returns it without converting again.
      i = at;
    }
    const InputEvent& e = q->m_input[i];
    // Events that fail the filter stay queued for calls with another filter.
    if (!MessagePassesFilterLocked(e.msg, filter, first, last)) continue;
    // What the conversion posted (WM_MOUSELEAVE) comes first, as posted
    // messages always do.
    for (const MSG& p : q->m_posted)
      if (MessagePassesFilterLocked(p, filter, first, last)) {
        *retry = true;
        return false;
      }
    *out = e.msg;
    if (remove) {
      ApplyToThreadState(q, e);
      q->m_input.erase(q->m_input.begin() + i);
    }
    return true;
  }
  return false;
}

}  // namespace bfwin::user

namespace bfwin {

using namespace user;

void InjectMouseMove(int x, int y, DWORD time) {
  InputEvent e;
  e.kind = InputEvent::MouseMove;
  e.pt = {x, y};
  e.time = time;
  InjectMouse(e);
}

void InjectMouseButton(int button, bool down, int x, int y, DWORD time) {
  // Other buttons are ignored without any state change.
  if (button != VK_LBUTTON && button != VK_RBUTTON && button != VK_MBUTTON) return;
  InputEvent e;
  e.kind = InputEvent::MouseButton;
  e.vk = button;
  e.down = down;
  e.pt = {x, y};
  e.time = time;
  InjectMouse(e);
}

void InjectMouseWheel(int delta, int x, int y, DWORD time) {
  InputEvent e;
  e.kind = InputEvent::MouseWheel;
  e.wheelDelta = delta;
  e.pt = {x, y};
  e.time = time;
  InjectMouse(e);
}

void InjectKey(int vk, bool down, DWORD time) {
  UserLock lock;
  InputEvent e;
  e.kind = InputEvent::Key;
  e.vk = vk & 0xFF;
  e.down = down;
  // Read before ApplyKey: a press while already down is an autorepeat, which sets bit 30 and
  // leaves m_altAlone as it was.
  e.wasDown = (g_asyncKeys[e.vk] & 0x80) != 0;
  ApplyKey(g_asyncKeys, e.vk, down);
  // Modifiers, generic or sided, never become g_lastKeyDown.
  if (down && !GenericKey(e.vk) && e.vk != VK_SHIFT && e.vk != VK_CONTROL && e.vk != VK_MENU) g_lastKeyDown = e.vk;
  e.altDown = (g_asyncKeys[VK_MENU] & 0x80) != 0;
  e.ctrlDown = (g_asyncKeys[VK_CONTROL] & 0x80) != 0;
  e.pt = g_cursorPos;
  e.time = time ? time : GetTickCount();
  // The async state changes even when no thread takes the key.
  if (Queue* q = KeyQueueLocked()) Enqueue(q, e);
}

void InjectText(const char* utf8) {
  if (!utf8) return;
  UserLock lock;
  // Alt with a key is a mnemonic or menu key: TranslateMessage already made
  // its WM_SYSCHAR, and on Windows no WM_CHAR follows. Right Alt may be
  // AltGr, which types other characters on the layouts that have it: only
  // the key's own letter is dropped then.
  const auto down = [](int vk) { return (g_asyncKeys[vk] & 0x80) != 0; };
  // Left Alt without Ctrl drops all text. Right Alt drops only a single byte that, uppercased,
  // equals the last key pressed: after right Alt+E, "e" is dropped, but a multi-byte character
  // passes.
  if (down(VK_MENU) && !down(VK_CONTROL)) {
    const bool ownLetter = utf8[0] && !utf8[1] && toupper(static_cast<unsigned char>(utf8[0])) == g_lastKeyDown;
    if (!down(VK_RMENU) || ownLetter) return;
  }
  Queue* q = KeyQueueLocked();
  if (!q) return;
  // Each byte becomes its own event, stamped with the current time.
  for (const char* p = utf8; *p; ++p) {
    InputEvent e;
    e.kind = InputEvent::Char;
    e.ch = static_cast<BYTE>(*p);
    e.pt = g_cursorPos;
    e.time = GetTickCount();
    Enqueue(q, e);
  }
}

HCURSOR CurrentCursor() {
  UserLock lock;
  return g_cursor;
}

}  // namespace bfwin

using namespace bfwin::user;

// Copies the thread's key state under the lock and posts outside it. The character message reuses
// the key's lParam; releases return TRUE and post nothing.
BOOL TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  UINT m = lpMsg->message;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  BYTE state[256];
  {
    Queue* q = CurrentQueue();
    UserLock lock;
    memcpy(state, q->m_keyState, sizeof(state));
  }
  int c = CharOfKey(static_cast<int>(lpMsg->wParam), state);
  if (c) PostMessage(lpMsg->hwnd, m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, lpMsg->lParam);
  return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
  Queue* q = CurrentQueue();
  UserLock lock;
  BYTE s = q->m_keyState[nVirtKey & 0xFF];
  // A key that is down sets the high bits, making the result negative, and bit 0 is the toggle.
  // Caps Lock toggled on and up gives 1; while down, it is negative with bit 0 set.
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vKey) {
  UserLock lock;
  // Only the down bit is reported; the toggle never is.
  return static_cast<SHORT>((g_asyncKeys[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  UserLock lock;
  *lpPoint = g_cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  // Goes through injection, so it routes a mouse move and leave messages as real input would.
  bfwin::InjectMouseMove(X, Y);
  return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // Only a null instance with one of these numeric identifiers loads, and the handle is the
  // identifier itself.
  static const WORD kSystem[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                 32644, 32645, 32646, 32648, 32649, 32650, 32651};
  if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    for (WORD s : kSystem)
      if (s == id) return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(id));
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old;
  {
    UserLock lock;
    old = g_cursor;
    g_cursor = hCursor;
  }
  // Only a real change wakes the presenter.
  if (old != hCursor) DisplayChanged();
  return old;
}

HCURSOR GetCursor() {
  UserLock lock;
  return g_cursor;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  // Hover tracking is refused.
  if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT) || (lpEventTrack->dwFlags & TME_HOVER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Queue* q = CurrentQueue();
  UserLock lock;
  DWORD flags = lpEventTrack->dwFlags;
  if (flags & TME_QUERY) {
    // A query reports this thread's tracked window and whether the frame is tracked.
    lpEventTrack->dwFlags = q->m_trackLeave ? (TME_LEAVE | (q->m_trackFlags & TME_NONCLIENT)) : 0;
    lpEventTrack->hwndTrack = q->m_trackLeave;
    lpEventTrack->dwHoverTime = 0;
    return TRUE;
  }
  HWND hwnd = lpEventTrack->hwndTrack;
  // Only a window of the calling thread can be tracked or cancelled.
  if (!ThreadWindowLocked(q, hwnd)) return FALSE;
  if (flags & TME_CANCEL) {
    // Cancelling some other window leaves the current tracking in place, yet still succeeds.
    if (q->m_trackLeave == hwnd) {
      q->m_trackLeave = nullptr;
      q->m_trackFlags = 0;
    }
    return TRUE;
  }
  if (flags & TME_LEAVE) {
    bool client = false;
    HWND under = WindowUnderPointerLocked(&client);
    // One window per thread: a new call replaces the previous tracking without a leave for it.
    q->m_trackLeave = hwnd;
    q->m_trackFlags = flags & TME_NONCLIENT;
    // Not over the window (or the part asked for) now: the leave comes at once.
    if (under != hwnd || client == ((flags & TME_NONCLIENT) != 0)) PostLeaveLocked(q);
  }
  return TRUE;
}
