// What the common controls tell their parent through WM_NOTIFY, recorded
// when it is sent (the structures live only during the send), and answers
// the parent gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ControlTest.h"
#include "commctrl.h"

namespace ctltest {

struct Note {
  HWND from = nullptr;
  UINT code = 0;
  int item = -1;      // iItem (list view, header)
  int sub = 0;        // iSubItem
  UINT oldState = 0;  // LVN_ITEMCHANG*: uOldState, uNewState, uChanged
  UINT newState = 0;
  UINT changed = 0;
  POINT pt{0, 0};  // ptAction
  LPARAM lParam = 0;
  int width = -1;  // HDN_*: the width the item carries, when it does
  WORD vkey = 0;   // LVN_KEYDOWN
};

std::string CodeName(UINT code);

class NotifyTest : public ControlTest {
public:
  // The parent's answer to a notification: return true with *result.
  using Answer = std::function<bool(NMHDR*, LRESULT*)>;

protected:
  void SetUp() override;

  // The notifications so far (cleared); only those of `codes` when given.
  std::vector<Note> Notes(const std::vector<UINT>& codes = {});
  std::vector<UINT> Codes(const std::vector<UINT>& codes = {});
  void AnswerWith(Answer answer) { m_answer = std::move(answer); }
  // WM_CONTEXTMENU messages that reached the parent.
  int contextMenus = 0;

  // Input with modifier keys held (VK_CONTROL, VK_SHIFT), then handled.
  static void ClickWith(HWND ctl, int x, int y, std::vector<int> mods, DWORD time = 0);
  static void KeyWith(int vk, std::vector<int> mods = {});

private:
  std::vector<Note> m_notes;
  Answer m_answer;
};

}  // namespace ctltest
