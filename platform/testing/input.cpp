// Mouse and keyboard input through the window system's injection points.

#include <vector>

#include "bftest/testing.h"
#include "win/process.h"
#include "win/sync.h"
#include "win/user_input.h"

namespace bftest {
namespace {

POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(hwnd, &pt);
  return pt;
}

}  // namespace

void BringToFront(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) root = hwnd;
  SetForegroundWindow(root);
  // Another thread's window comes forward when that thread next looks at its queue.
  WaitUntil([root] { return GetForegroundWindow() == root; });
}

void MoveTo(HWND hwnd, int x, int y) {
  POINT pt = ScreenPoint(hwnd, x, y);
  bfwin::InjectMouseMove(pt.x, pt.y);
}

void ClickAt(HWND hwnd, int x, int y, int button) {
  POINT pt = ScreenPoint(hwnd, x, y);
  bfwin::InjectMouseMove(pt.x, pt.y);
  bfwin::InjectMouseButton(button, true, pt.x, pt.y);
  bfwin::InjectMouseButton(button, false, pt.x, pt.y);
}

void DoubleClickAt(HWND hwnd, int x, int y) {
  POINT pt = ScreenPoint(hwnd, x, y);
  // One time stamp for both presses: a double click however slow the machine.
  const DWORD now = GetTickCount();
  bfwin::InjectMouseMove(pt.x, pt.y, now);
  for (int i = 0; i < 2; ++i) {
    bfwin::InjectMouseButton(VK_LBUTTON, true, pt.x, pt.y, now);
    bfwin::InjectMouseButton(VK_LBUTTON, false, pt.x, pt.y, now);
  }
}

void PressKeys(std::initializer_list<int> keys) {
  std::vector<int> list(keys);
  for (int k : list) bfwin::InjectKey(k, true);
  for (auto it = list.rbegin(); it != list.rend(); ++it) bfwin::InjectKey(*it, false);
}

void TypeText(const char* utf8) { bfwin::InjectText(utf8); }

}  // namespace bftest
