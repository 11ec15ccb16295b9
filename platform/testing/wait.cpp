// Finding and waiting for windows, pumping, and pictures of windows.

#include <strings.h>

#include "bftest/testing.h"
#include "win/dialog_hooks.h"
#include "win/process.h"
#include "win/sync.h"
#include "win/user_hooks.h"
#include "win/user_surface.h"

namespace bftest {
namespace {

// Every nonempty field must match. The class name is compared case-insensitively and the caption
// exactly. Text beyond the buffer sizes is cut off before comparing. A dialogId of 0 accepts any
// window.
bool Fits(HWND hwnd, const WindowQuery& q) {
  if (q.visibleOnly && !IsWindowVisible(hwnd)) return false;
  if (!q.className.empty()) {
    char cls[256];
    GetClassName(hwnd, cls, sizeof(cls));
    if (strcasecmp(cls, q.className.c_str()) != 0) return false;
  }
  if (!q.caption.empty()) {
    char text[512];
    GetWindowText(hwnd, text, sizeof(text));
    if (q.caption != text) return false;
  }
  return !q.dialogId || bfwin::GetDialogTemplateId(hwnd) == q.dialogId;
}

}  // namespace

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Pumps and tests before looking at the clock, so the condition runs at least once even with a
// timeout of 0. Between tests it sleeps up to 5 ms, or less if input arrives.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    Pump();
    if (condition()) return true;
    if (GetTickCount64() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Returns the first top-level window in EnumWindows order that fits, or nullptr. The callback
// returns FALSE to stop enumerating once it finds one.
HWND FindTopLevel(const WindowQuery& query) {
  struct Search {
    const WindowQuery* query;
    HWND found;
  } search{&query, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!Fits(hwnd, *s->query)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Returns nullptr on timeout, since `found` holds only the last search.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopLevel(query)) != nullptr; }, timeoutMs);
  return found;
}

// A window that still exists but is hidden counts as gone.
bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs) {
  return WaitUntil([hwnd] { return !IsWindow(hwnd) || !IsWindowVisible(hwnd); }, timeoutMs);
}

bool WritePng(HWND hwnd, const std::string& posixPath) {
  // Painted on its own thread, which runs the pending WM_PAINT first.
  return bfwin::RunOnWindowThread(hwnd, [hwnd, &posixPath] {
           // The nonzero result from RunOnWindowThread is taken as success.
           return static_cast<LRESULT>(bfwin::WriteWindowPng(hwnd, posixPath.c_str()));
         }) != 0;
}

}  // namespace bftest
