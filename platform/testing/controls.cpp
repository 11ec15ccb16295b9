// Setting controls and pressing buttons as a user would, by dialog and id.

#include <strings.h>

#include "bftest/testing.h"

namespace bftest {
namespace {

// The list messages the selection uses (the controls' headers have the same).
const UINT kListSetCurSel = 0x0186;   // LB_SETCURSEL
const UINT kComboSetCurSel = 0x014E;  // CB_SETCURSEL
const WORD kSelChange = 1;            // LBN_SELCHANGE and CBN_SELCHANGE
const DWORD kListNotify = 0x0001;     // LBS_NOTIFY

void Notify(HWND dlg, HWND ctl, int id, WORD code) {
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
}

}  // namespace

void Click(HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); }

void SetText(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }

std::string GetText(HWND dlg, int id) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) return "";
  std::string text(static_cast<size_t>(GetWindowTextLength(ctl)) + 1, '\0');
  int n = GetWindowText(ctl, text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? n : 0);
  return text;
}

void SetCheck(HWND dlg, int id, UINT state) { CheckDlgButton(dlg, id, state); }

UINT GetCheck(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id); }

void SelectItem(HWND dlg, int id, int index) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) return;
  char cls[32];
  GetClassName(ctl, cls, sizeof(cls));
  if (strcasecmp(cls, "ComboBox") == 0) {
    SendMessage(ctl, kComboSetCurSel, index, 0);
    Notify(dlg, ctl, id, kSelChange);
  } else {
    SendMessage(ctl, kListSetCurSel, index, 0);
    if (GetWindowLong(ctl, GWL_STYLE) & kListNotify) Notify(dlg, ctl, id, kSelChange);
  }
}

}  // namespace bftest
