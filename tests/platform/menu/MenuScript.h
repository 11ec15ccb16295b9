// Driving menus the way a user does: a script on a thread of its own types
// and clicks through injected input while the test's thread sits in the
// menu loop, and watches the menu windows come and go.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "MessageLog.h"
#include "win/menu.h"

namespace menutest {

// Polls until the condition holds; false after a generous time-out.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 10000);

// The menu windows ("#32768") that show now.
std::vector<HWND> ShownMenuWindows();
// Waits until `count` menu windows show; false on time-out.
bool WaitForMenus(size_t count);
// The menu a menu window shows (MN_GETHMENU).
HMENU MenuShownBy(HWND menuWindow);
// Whether some menu window shows `menu`.
bool MenuShows(HMENU menu);

// A key pressed and released; with a modifier held around it.
void Press(int vk);
void PressWith(int modifier, int vk);
void ClickAt(POINT pt, int button = VK_LBUTTON);
// The centre of an item of an open popup, or of `owner`'s menu bar; waits
// for it to show. (-1, -1) on time-out.
POINT ItemCenter(HMENU menu, UINT pos, HWND owner = nullptr);

// Runs the body on a thread of its own, joined when the object goes. When
// the body fails or leaves a menu open, the menus are cancelled so that the
// test's thread goes on.
class Script {
public:
  explicit Script(std::function<void()> body);
  ~Script();

private:
  std::thread m_thread;
};

// Handles the calling thread's messages until the condition holds (false
// after a generous time-out), as a message loop does.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000);

}  // namespace menutest
