// A parent window that records what its controls tell it, spies that record
// what a control itself receives, and input helpers: the controls are tested
// the way a Win32 reimplementation tests them, by comparing the messages of
// an action with an expected table and then checking the state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/ctl_button.h"
#include "win/ctl_listbox.h"
#include "win/ctl_progress.h"
#include "win/ctl_scrollbar.h"
#include "win/ctl_static.h"
#include "win/dialog.h"
#include "win/user.h"
#include "wingdi.h"

namespace ctltest {

struct Logged {
  std::string wnd;  // "parent" or the name given to Spy
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// One row of an expected table. `code` is compared when given: the
// notification code (HIWORD of wParam) of WM_COMMAND, the request (LOWORD)
// of WM_HSCROLL / WM_VSCROLL, wParam otherwise.
struct Expect {
  const char* wnd;
  UINT msg;
  bool checkCode = false;
  int code = 0;
  Expect(const char* w, UINT m) : wnd(w), msg(m) {}
  Expect(const char* w, UINT m, int c) : wnd(w), msg(m), checkCode(true), code(c) {}
};

// The messages a sequence test compares by default: input and focus
// messages of spied controls, and what the parent hears from its controls.
extern const std::vector<UINT> kSequenceMessages;

class ControlTest : public ::testing::Test {
public:
  // What the parent answers besides recording: return true with *result.
  using Reply = std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)>;

protected:
  void SetUp() override;
  void TearDown() override;

  // A child control of the parent (client coordinates of the parent).
  HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, UINT id = 100,
            DWORD exStyle = 0, void* param = nullptr);
  // Records what hwnd receives under `name` (subclassing it).
  void Spy(HWND hwnd, const char* name);

  // Screen point of a point in ctl's client area.
  static POINT At(HWND ctl, int x, int y);
  // Presses and releases the left button at ctl's client point; `time`
  // makes two clicks a double click (or not) without waiting.
  static void Click(HWND ctl, int x, int y, DWORD time = 0);
  static void Key(int vk);  // down and up

  // The log so far (cleared), only the messages listed.
  std::vector<Logged> Take(const std::vector<UINT>& only = kSequenceMessages);
  ::testing::AssertionResult SequenceIs(const std::vector<Expect>& expected,
                                        const std::vector<UINT>& only = kSequenceMessages);
  // The notification codes the parent got in WM_COMMAND (cleared).
  std::vector<int> Notifications();

  void SetReply(Reply reply);

  // The colour of a pixel of a window's client area as painted now.
  static COLORREF PixelOf(HWND hwnd, int x, int y);

  HWND parent = nullptr;
};

void Pump();

}  // namespace ctltest
