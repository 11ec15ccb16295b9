// Keys with modifiers and window text, for the edit and combo box tests.
#pragma once

#include <string>
#include <vector>

#include "ControlTest.h"
#include "win/user_input.h"

namespace ctltest {

// A press and release of a key with modifiers held (VK_SHIFT, VK_CONTROL,
// VK_MENU), handled at once.
inline void PressKey(int vk, std::vector<int> mods = {}) {
  for (int m : mods) bfwin::InjectKey(m, true);
  bfwin::InjectKey(vk, true);
  bfwin::InjectKey(vk, false);
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) bfwin::InjectKey(*it, false);
  Pump();
}

inline std::string TextOf(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(len) + 1, '\0');
  s.resize(static_cast<size_t>(GetWindowText(hwnd, s.data(), len + 1)));
  return s;
}

}  // namespace ctltest
