// The desktop side of the clipboard, for the presenter: told when the
// program changed the contents, and a chance to bring the desktop's
// contents in before the program looks. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

#include "win/clipboard.h"

namespace bfwin {

// `changed` runs after a CloseClipboard that changed the contents (on that
// thread, with no lock held); `refresh` runs in OpenClipboard before the
// opener looks. Either may be null.
struct ClipboardDesktop {
  void (*changed)(void* data) = nullptr;
  void (*refresh)(void* data) = nullptr;
  void* data = nullptr;
};
void SetClipboardDesktop(const ClipboardDesktop& desktop);

// The contents as bytes, and replacing them from the desktop (no owner).
// Neither needs the clipboard open; both wait while another thread has it.
struct ClipboardItem {
  UINT format;
  std::vector<uint8_t> bytes;
};
std::vector<ClipboardItem> GetClipboardContents();
void SetClipboardContents(const std::vector<ClipboardItem>& items);

}  // namespace bfwin
