// What every control of this module does the same way: its state behind
// the window's extra bytes, its class registration, notifying its parent,
// asking the parent for colours, and reading its own text. Private to
// platform/controls.
#pragma once

#include <string>

#include "win/dialog.h"
#include "win/ownerdraw.h"
#include "win/user.h"
#include "wingdi.h"

namespace bfwin::ctl {

// The control's private state struct, kept in the window's first extra
// bytes (cbWndExtra = sizeof(void*)) from WM_NCCREATE to WM_NCDESTROY
// (its life: DispatchGuarded in ctlguard.h).
template <class T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
inline void SetStateOf(HWND hwnd, void* state) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state)); }

// WM_PAINT: paint(hdc, update rectangle) between BeginPaint and EndPaint.
template <class F>
void PaintControl(HWND hwnd, F&& paint) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  paint(hdc, ps.rcPaint);
  EndPaint(hwnd, &ps);
}

// A global class with room for the state pointer; FALSE only when it
// cannot be registered for another reason than already being there.
bool RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor = IDC_ARROW);

inline UINT ControlId(HWND hwnd) { return static_cast<UINT>(GetWindowLongPtr(hwnd, GWLP_ID)); }
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// WM_COMMAND with the control's id and a notification code, to `to` (the
// parent when null).
void NotifyParent(HWND hwnd, int code, HWND to = nullptr);

// The brush the parent answers to WM_CTLCOLOR* for this control (having
// set the DC's colours); DefWindowProc's answer without a parent or when
// the parent gives none.
HBRUSH ParentBrush(HWND hwnd, UINT ctlColorMsg, HDC hdc);

std::string WindowTextOf(HWND hwnd);

// The metrics of the font the control draws with (null: the system font).
TEXTMETRIC ControlTextMetrics(HWND hwnd, HFONT font);
// An item's text into a caller's buffer of cch bytes, cut to fit and
// terminated; nothing for a null or empty buffer.
void CopyTextOut(const std::string& text, LPSTR buffer, int cch);

// Selects the control's font (none: the DC keeps the system font) and
// gives back the one it replaced, for RestoreFont.
HGDIOBJ SelectControlFont(HDC hdc, HFONT font);
inline void RestoreFont(HDC hdc, HGDIOBJ old) {
  if (old) SelectObject(hdc, old);
}

// Disabled text as Windows draws it on 3-D faces: embossed, highlight one
// pixel down and right under the shadow colour.
void DrawEmbossedText(HDC hdc, const char* text, RECT rc, UINT format);

}  // namespace bfwin::ctl
