// Helpers shared by the controls of this module.

#include "ctlcommon.h"

#include <algorithm>
#include <vector>

namespace bfwin::ctl {

// CS_GLOBALCLASS lets windows of any module in the process use the class. Failing only because the
// class already exists counts as success, so registering twice is harmless.
bool RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // This is the room for the state pointer that StateOf and SetStateOf use.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void NotifyParent(HWND hwnd, int code, HWND to) {
  if (!to) to = GetParent(hwnd);
  if (!to) return;
  // WM_COMMAND packs the control's id in the low word and the notification code in the high word.
  SendMessage(to, WM_COMMAND, MAKEWPARAM(ControlId(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH ParentBrush(HWND hwnd, UINT ctlColorMsg, HDC hdc) {
  HWND parent = GetParent(hwnd);
  LRESULT r = 0;
  if (parent) r = SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd));
  // A parent that answers zero gives no brush. DefWindowProc is asked instead, of the parent, or
  // of the control itself when it has no parent.
  if (!r) r = DefWindowProc(parent ? parent : hwnd, ctlColorMsg, reinterpret_cast<WPARAM>(hdc),
                            reinterpret_cast<LPARAM>(hwnd));
  return reinterpret_cast<HBRUSH>(r);
}

std::string WindowTextOf(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  if (len <= 0) return std::string();
  std::vector<char> buf(len + 1);
  // The length may be an overestimate, so only the characters actually read are kept.
  int got = GetWindowText(hwnd, buf.data(), len + 1);
  return std::string(buf.data(), got > 0 ? got : 0);
}

TEXTMETRIC ControlTextMetrics(HWND hwnd, HFONT font) {
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectControlFont(hdc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  RestoreFont(hdc, old);
  ReleaseDC(hwnd, hdc);
  return tm;
}

void CopyTextOut(const std::string& text, LPSTR buffer, int cch) {
  if (!buffer || cch <= 0) return;
  // Example: a 10-byte text put into an 8-byte buffer keeps 7 bytes plus the terminator.
  size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
  text.copy(buffer, n);
  buffer[n] = '\0';
}

HGDIOBJ SelectControlFont(HDC hdc, HFONT font) { return font ? SelectObject(hdc, font) : nullptr; }

void DrawEmbossedText(HDC hdc, const char* text, RECT rc, UINT format) {
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  RECT lower = rc;
  OffsetRect(&lower, 1, 1);
  // The highlight is drawn first, one pixel down and to the right. The shadow-coloured text drawn
  // over it leaves only the highlight's lower-right edge showing.
  DrawText(hdc, text, -1, &lower, format);
  SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
  DrawText(hdc, text, -1, &rc, format);
  // The DC's colour and background mode are put back, so the caller's DC is left as it was.
  SetTextColor(hdc, old);
  SetBkMode(hdc, oldMode);
}

}  // namespace bfwin::ctl
