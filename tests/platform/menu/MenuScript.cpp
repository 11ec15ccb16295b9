/*
 * Helpers for tests in which a Script thread drives a menu with injected input while the test's
 * thread is blocked in TrackPopupMenu. Open menus are found as visible top-level windows of class
 * "#32768", and each is asked for the menu it shows. The waits in this file only poll, while
 * PumpUntil also dispatches the calling thread's messages. A Script must be built before the
 * blocking menu call, because its thread starts at once, and it must be destroyed after that call
 * returns, because its destructor joins the thread.
 */
#include "MenuScript.h"

#include <chrono>

#include "win/user_input.h"

namespace menutest {

// The condition is checked before the clock, so one that already holds returns true at once. No
// messages are handled here, so a thread whose windows must answer while it waits needs PumpUntil.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

namespace {

// Always returns TRUE, so EnumWindows visits every top-level window. A name longer than the
// 32-character buffer is cut short and cannot equal "#32768".
BOOL CALLBACK CollectMenus(HWND hwnd, LPARAM lParam) {
  char cls[32];
  if (GetClassName(hwnd, cls, sizeof(cls)) && strcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd))
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

std::vector<HWND> ShownMenuWindows() {
  std::vector<HWND> found;
  EnumWindows(CollectMenus, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The count must match exactly: waiting for 1 keeps polling while a submenu makes it 2.
bool WaitForMenus(size_t count) {
  return WaitUntil([&] { return ShownMenuWindows().size() == count; });
}

// SendMessage blocks until the menu window's thread answers, which that thread does from inside
// its menu loop.
HMENU MenuShownBy(HWND menuWindow) {
  return reinterpret_cast<HMENU>(SendMessage(menuWindow, MN_GETHMENU, 0, 0));
}

bool MenuShows(HMENU menu) {
  for (HWND w : ShownMenuWindows())
    if (MenuShownBy(w) == menu) return true;
  return false;
}

void Press(int vk) {
  bfwin::InjectKey(vk, true);
  bfwin::InjectKey(vk, false);
}

void PressWith(int modifier, int vk) {
  bfwin::InjectKey(modifier, true);
  Press(vk);
  bfwin::InjectKey(modifier, false);
}

void ClickAt(POINT pt, int button) {
  bfwin::InjectMouseMove(pt.x, pt.y);
  bfwin::InjectMouseButton(button, true, pt.x, pt.y);
  bfwin::InjectMouseButton(button, false, pt.x, pt.y);
}

// The item's rectangle may not exist until the popup shows, so this retries. For example, a
// rectangle of {10, 20, 110, 40} gives (60, 30).
POINT ItemCenter(HMENU menu, UINT pos, HWND owner) {
  RECT r{};
  if (!WaitUntil([&] { return bfwin::GetMenuItemScreenRect(owner, menu, pos, &r) != FALSE; })) return POINT{-1, -1};
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The lambda captures body by value, and the thread starts in the initializer. After the body, a
// failure, or menus still showing at the time-out, cancels every shown menu so that the test's
// TrackPopupMenu returns and the join can finish.
Script::Script(std::function<void()> body)
    : m_thread([body] {
        body();
        // A menu the script did not close would keep the test's thread waiting.
        if (::testing::Test::HasFailure() || !WaitForMenus(0)) {
          ADD_FAILURE() << "a menu was left open";
          for (HWND w : ShownMenuWindows()) SendMessage(w, WM_CANCELMODE, 0, 0);
        }
      }) {}

// Blocks until the body and its clean-up end, which is why tests scope a Script around the
// blocking call.
Script::~Script() { m_thread.join(); }

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // With no handles, this only waits up to 20 ms or until new input arrives, then the condition
    // is checked again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

}  // namespace menutest
