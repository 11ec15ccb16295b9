// DefDlgProc: the dialog class's procedure, with the focus and
// default-button handling that the dialog manager shares.

#include "dialog_private.h"
#include "user_private.h"
#include "win/menu.h"

namespace bfwin::dlg {
namespace {

void SetButtonType(HWND button, DWORD type) {
  DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
  SendMessage(button, BM_SETSTYLE, (style & ~BS_TYPEMASK) | type, TRUE);
}

bool IsControlOf(HWND hDlg, HWND ctl) { return ctl && ctl != hDlg && IsChild(hDlg, ctl); }

// A dialog disabled around a long operation has lost the focus to the
// disabling; the control that had it is the one to come back to.
void SaveFocus(HWND hDlg, DialogState* st) {
  HWND focus = GetFocus();
  if (!focus && !IsWindowEnabled(hDlg)) focus = bfwin::user::FocusTakenByDisabling(hDlg);
  if (IsControlOf(hDlg, focus)) st->savedFocus = focus;
}

// Back to the control that had the focus, else to the first tab stop; false
// when there is none to take it.
bool RestoreFocus(HWND hDlg, DialogState* st) {
  if (st->initializing) return true;
  HWND target = st->savedFocus;
  if (!IsWindow(target) || !IsControlOf(hDlg, target) || !IsWindowEnabled(target)) {
    target = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (!target) return false;
    st->savedFocus = target;
    SetDialogFocus(hDlg, target);
    return true;
  }
  if (GetFocus() != target) SetFocus(target);
  return true;
}

// WM_NEXTDLGCTL: lParam's low word set means wParam is the control;
// otherwise wParam chooses the previous (nonzero) or next tab stop.
void NextDialogControl(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  HWND target;
  if (LOWORD(lParam))
    target = reinterpret_cast<HWND>(wParam);
  else
    target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
  if (target && IsWindow(target)) SetDialogFocus(hDlg, target);
}

// The background comes from WM_CTLCOLORDLG, so the dialog procedure chooses it.
LRESULT EraseBackground(HWND hDlg, HDC hdc) {
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(hDlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hDlg)));
  if (!brush) return DefWindowProc(hDlg, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  RECT rc;
  GetClientRect(hDlg, &rc);
  FillRect(hdc, &rc, brush);
  return 1;
}

// WM_CLOSE is a click on IDCANCEL, unless that button is there and disabled.
void CloseAsCancel(HWND hDlg) {
  HWND cancel = GetDlgItem(hDlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

// Messages whose answer is the dialog procedure's return value itself rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
  }
  return false;
}

LRESULT DefaultHandling(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<DialogState> st = msg == WM_NCCREATE ? AttachState(hDlg) : StateOf(hDlg);
  if (!st) return DefWindowProc(hDlg, msg, wParam, lParam);
  switch (msg) {
    case kEndUnanswered:
      if (st->asking && !st->ended) EndUnanswered(hDlg);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(hDlg, reinterpret_cast<HDC>(wParam));
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(hDlg, st.get());
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus(hDlg, st.get());
        return 0;
      }
      if (RestoreFocus(hDlg, st.get())) return 0;
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_SETFOCUS:
      if (!RestoreFocus(hDlg, st.get())) return DefWindowProc(hDlg, msg, wParam, lParam);
      return 0;
    case DM_SETDEFID:
      st->defId = static_cast<UINT>(wParam);
      UpdateDefaultButton(hDlg, GetFocus());
      return TRUE;
    case DM_GETDEFID:
      return st->defId ? MAKELONG(st->defId, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL:
      NextDialogControl(hDlg, wParam, lParam);
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hDlg, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_CLOSE:
      CloseAsCancel(hDlg);
      return 0;
  }
  return DefWindowProc(hDlg, msg, wParam, lParam);
}

// The dialog's font and state go with the window, whatever its procedure
// answered.
void ForgetDialog(HWND hDlg) {
  if (std::shared_ptr<DialogState> st = StateOf(hDlg)) {
    if (st->ownFont && st->font) DeleteObject(st->font);
    // As on Windows, the menu goes with its window (unless it was swapped out).
    if (st->menu && GetMenu(hDlg) == st->menu) DestroyMenu(st->menu);
    DetachState(hDlg);
  }
}

}  // namespace

UINT DlgCode(HWND ctl, const MSG* msg) {
  if (!ctl) return 0;
  return static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButtonCode(UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void SetDialogFocus(HWND hDlg, HWND ctl) {
  // Noted first: if SetFocus activates the dialog, the activation restores
  // this control rather than the previous one.
  if (std::shared_ptr<DialogState> st = StateOf(hDlg)) st->savedFocus = ctl;
  if (DlgCode(ctl) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, -1);
  SetFocus(ctl);
  UpdateDefaultButton(hDlg, ctl);
}

void UpdateDefaultButton(HWND hDlg, HWND focus) {
  HWND want = nullptr;
  if (IsControlOf(hDlg, focus) && IsPushButtonCode(DlgCode(focus))) {
    want = focus;
  } else {
    LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    HWND button = HIWORD(def) == DC_HASDEFID ? GetDlgItem(hDlg, LOWORD(def)) : nullptr;
    if (button && IsPushButtonCode(DlgCode(button))) want = button;
  }
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != want && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) SetButtonType(c, BS_PUSHBUTTON);
  if (want && (DlgCode(want) & DLGC_UNDEFPUSHBUTTON)) SetButtonType(want, BS_DEFPUSHBUTTON);
}

}  // namespace bfwin::dlg

using namespace bfwin::dlg;

LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_NCDESTROY) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hDlg, DWLP_DLGPROC));
    if (proc) proc(hDlg, Msg, wParam, lParam);
    ForgetDialog(hDlg);
    return DefWindowProc(hDlg, Msg, wParam, lParam);
  }
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hDlg, DWLP_DLGPROC));
  if (proc) {
    SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
    if (handled) {
      if (AnswersDirectly(Msg)) return handled;
      return IsWindow(hDlg) ? GetWindowLongPtr(hDlg, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(hDlg)) return 0;
  }
  return DefaultHandling(hDlg, Msg, wParam, lParam);
}
