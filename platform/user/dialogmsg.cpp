// The dialog manager's keyboard: IsDialogMessage, the tab and group
// orders, and mnemonics.

#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "dialog_private.h"

namespace bfwin::dlg {
namespace {

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// Shown and enabled, counting the windows between it and the dialog (the
// dialog itself may still be hidden while WM_INITDIALOG runs).
bool UsableIn(HWND hDlg, HWND c) {
  for (HWND h = c; h && h != hDlg; h = GetParent(h)) {
    DWORD style = StyleOf(h);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
  }
  return true;
}

// The dialog's controls in tab order (z-order); a child with
// WS_EX_CONTROLPARENT is replaced by its own controls.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
      CollectControls(c, out);
    else
      out.push_back(c);
  }
}

// Where ctl (or the control that holds it, like a combo box's edit) is in
// the list; -1 when it is none of them.
int IndexOf(const std::vector<HWND>& list, HWND ctl) {
  for (HWND h = ctl; h; h = GetParent(h)) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == h) return static_cast<int>(i);
  }
  return -1;
}

// The character after a single '&' in the text, upper-cased; 0 for none.
int MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return toupper(static_cast<unsigned char>(text[i + 1]));
  }
  return 0;
}

std::string TextOf(HWND h) {
  char buf[256];
  int n = GetWindowText(h, buf, sizeof(buf));
  return std::string(buf, n > 0 ? n : 0);
}

// A label drawn without '&' processing has no mnemonic.
bool IsNoPrefixStatic(HWND h) {
  const DWORD kNoPrefix = 0x80;  // SS_NOPREFIX
  char cls[16];
  return GetClassName(h, cls, sizeof(cls)) && strcasecmp(cls, "Static") == 0 && (StyleOf(h) & kNoPrefix);
}

void ClickButton(HWND hDlg, HWND button, UINT code) {
  // Check boxes and radio buttons take the focus; a push button acts alone.
  if (!IsPushButtonCode(code)) SetDialogFocus(hDlg, button);
  SendMessage(button, BM_CLICK, 0, 0);
}

// Finds the control whose mnemonic is ch, searching on from the focus, and
// acts as Windows does: a label passes the focus to the control after it,
// a button is clicked, anything else gets the focus.
bool DoMnemonic(HWND hDlg, HWND focus, WPARAM ch) {
  if (ch >= 0x80 || !isalnum(static_cast<int>(ch))) return false;
  const int want = toupper(static_cast<int>(ch));
  std::vector<HWND> list;
  CollectControls(hDlg, list);
  const int n = static_cast<int>(list.size());
  const int start = IndexOf(list, focus);
  for (int i = 1; i <= n; ++i) {
    HWND c = list[((start < 0 ? -1 : start) + i + n) % n];
    if (!UsableIn(hDlg, c)) continue;
    UINT code = DlgCode(c);
    if (IsNoPrefixStatic(c)) continue;
    if (MnemonicOf(TextOf(c)) != want) continue;
    if (code & DLGC_STATIC) {
      HWND next = NextTabItem(hDlg, c, false, true);
      if (next) SetDialogFocus(hDlg, next);
    } else if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
      ClickButton(hDlg, c, code);
    } else {
      SetDialogFocus(hDlg, c);
    }
    return true;
  }
  return false;
}

// Enter: the focused push button, else the default button, else IDOK.
void PressDefault(HWND hDlg, HWND focus, UINT code) {
  int id;
  HWND button;
  if (IsPushButtonCode(code) && focus != hDlg) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    button = GetDlgItem(hDlg, id);
  }
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND hDlg) {
  HWND button = GetDlgItem(hDlg, IDCANCEL);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Arrow keys move within the group; a radio button reached this way is
// chosen, as a click would.
void MoveInGroup(HWND hDlg, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(hDlg, focus, previous);
  if (!next || next == focus) return;
  SetDialogFocus(hDlg, next);
  if ((DlgCode(next) & DLGC_RADIOBUTTON) && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
    SendMessage(next, BM_CLICK, 0, 0);
}

bool KeyDown(HWND hDlg, MSG* msg) {
  UINT code = DlgCode(msg->hwnd, msg);
  if (code & DLGC_WANTALLKEYS) return false;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      SendMessage(hDlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(hDlg, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      return true;
    case VK_RETURN:
    case VK_EXECUTE:
      PressDefault(hDlg, msg->hwnd, code);
      return true;
    case VK_ESCAPE:
      PressCancel(hDlg);
      return true;
  }
  return false;
}

bool Char(HWND hDlg, MSG* msg) {
  UINT code = DlgCode(msg->hwnd, msg);
  if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return false;
  if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) return false;
  return DoMnemonic(hDlg, msg->hwnd, msg->wParam);
}

}  // namespace

HWND NextTabItem(HWND hDlg, HWND ctl, bool previous, bool tabStopsOnly) {
  std::vector<HWND> list;
  CollectControls(hDlg, list);
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int pos = ctl ? IndexOf(list, ctl) : -1;
  if (pos < 0) pos = previous ? 0 : n - 1;  // so the first step lands on the first (last) control
  for (int i = 1; i <= n; ++i) {
    HWND c = list[(pos + (previous ? -i : i) + 2 * n) % n];
    if (UsableIn(hDlg, c) && (!tabStopsOnly || (StyleOf(c) & WS_TABSTOP))) return c;
  }
  return nullptr;
}

}  // namespace bfwin::dlg

using namespace bfwin::dlg;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) return nullptr;
  return NextTabItem(hDlg, hCtl, bPrevious != 0, true);
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) return nullptr;
  HWND parent = hCtl ? GetParent(hCtl) : hDlg;
  if (!parent || (parent != hDlg && !IsChild(hDlg, parent))) return nullptr;
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  if (siblings.empty()) return nullptr;
  int pos = 0;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == hCtl) pos = static_cast<int>(i);
  // The group runs from the last WS_GROUP control at or before pos up to
  // the next WS_GROUP control.
  int first = pos;
  while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
  int end = pos + 1;
  while (end < static_cast<int>(siblings.size()) && !(StyleOf(siblings[end]) & WS_GROUP)) ++end;
  const int n = end - first;
  for (int i = 1; i <= n; ++i) {
    int k = first + ((pos - first) + (bPrevious ? -i : i) + 2 * n) % n;
    if (UsableIn(hDlg, siblings[k])) return siblings[k];
  }
  return hCtl;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  if (!hDlg || !lpMsg || !lpMsg->hwnd) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      if (KeyDown(hDlg, lpMsg)) return TRUE;
      break;
    case WM_CHAR:
      if (Char(hDlg, lpMsg)) return TRUE;
      break;
    case WM_SYSCHAR:
      if (DoMnemonic(hDlg, lpMsg->hwnd, lpMsg->wParam)) return TRUE;
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  if (lpMsg->message == WM_LBUTTONDOWN || lpMsg->message == WM_LBUTTONDBLCLK) {
    // A click that moved the focus moves the default-button look with it.
    HWND focus = GetFocus();
    if (focus && IsWindow(hDlg) && IsChild(hDlg, focus)) UpdateDefaultButton(hDlg, focus);
  }
  return TRUE;
}
