// Mouse and keyboard input through the window system's injection points.

#include <algorithm>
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

RECT CloseBoxOf(HWND hwnd) {
  RECT wr{}, box{0, 0, 0, 0};
  if (!GetWindowRect(hwnd, &wr)) return box;
  bool found = false;
  // The close box sits at the caption's right end, within these bounds for any frame.
  for (int y = wr.top; y < wr.top + 48 && y < wr.bottom; ++y)
    for (int x = std::max<LONG>(wr.left, wr.right - 64); x < wr.right; ++x) {
      if (SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
      const RECT px{x - wr.left, y - wr.top, x - wr.left + 1, y - wr.top + 1};
      if (found) {
        UnionRect(&box, &box, &px);
      } else {
        box = px;
        found = true;
      }
    }
  return box;
}

bool ClickCloseBox(HWND hwnd) {
  const RECT box = CloseBoxOf(hwnd);
  RECT wr{};
  if (IsRectEmpty(&box) || !GetWindowRect(hwnd, &wr)) return false;
  const int x = wr.left + (box.left + box.right) / 2, y = wr.top + (box.top + box.bottom) / 2;
  bfwin::InjectMouseMove(x, y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, x, y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, x, y);
  return true;
}

void PressKeys(std::initializer_list<int> keys) {
  std::vector<int> list(keys);
  for (int k : list) bfwin::InjectKey(k, true);
  for (auto it = list.rbegin(); it != list.rend(); ++it) bfwin::InjectKey(*it, false);
}

void TypeText(const char* utf8) { bfwin::InjectText(utf8); }

}  // namespace bftest
