// Dialog item helpers: controls by id, their text as strings and numbers,
// and button checks.

#include <cctype>
#include <cstdio>
#include <string>

#include "dialog_private.h"

// Only direct children are searched, in z-order, so a control inside a nested child dialog is not
// found. With duplicate ids, the first match wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!IsWindow(hDlg)) return nullptr;
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (static_cast<int>(GetWindowLongPtr(c, GWLP_ID)) == nIDDlgItem) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtr(hWnd, GWLP_ID)); }

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  // Answers 0 when there is no such control, the same as a control that returns 0.
  return item ? SendMessage(item, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowText(item, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    // With no control, the buffer becomes an empty string when it has room.
    if (lpString && cchMax > 0) lpString[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(item, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char buf[16];
  // A signed value reinterprets uValue as int, so 0xFFFFFFFF shows as "-1". The 16 bytes hold
  // "-2147483648" and its terminator.
  if (bSigned)
    snprintf(buf, sizeof(buf), "%d", static_cast<int>(uValue));
  else
    snprintf(buf, sizeof(buf), "%u", uValue);
  return SetDlgItemText(hDlg, nIDDlgItem, buf);
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Set FALSE first, so every early return leaves it FALSE.
  if (lpTranslated) *lpTranslated = FALSE;
  char buf[64];
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  int n = GetWindowText(item, buf, sizeof(buf));
  // Text longer than 63 characters is cut by the buffer before parsing.
  std::string text(buf, n > 0 ? n : 0);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (bSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const size_t digitsAt = i;
  unsigned long long value = 0;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i] - '0');
    // Checked at each digit, so the 64-bit accumulator never overflows.
    if (value > 0xFFFFFFFFull) return 0;
    ++i;
  }
  // Empty text, only spaces, or a lone '-' has no digits and fails.
  if (i == digitsAt) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return 0;
  // The signed range is up to 2147483647, or 2147483648 when negative.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // For example, " -42 " read signed gives 42 with the sign, so the result is (UINT)-42 =
  // 4294967254 and *lpTranslated is TRUE.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessage(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  BOOL found = FALSE;
  // Every existing control from first to last id is set or cleared. The result is TRUE only if
  // nIDCheckButton exists within the range; with 100..102 and 105, all three are unchecked and
  // FALSE is returned.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    HWND item = GetDlgItem(hDlg, id);
    if (!item) continue;
    SendMessage(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    if (id == nIDCheckButton) found = TRUE;
  }
  return found;
}
