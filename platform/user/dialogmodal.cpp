// Modal dialogs: DialogBox*, the modal loop, EndDialog, and what happens
// when nobody is there to answer.

#include <strings.h>

#include "dialog_private.h"
#include "menu_private.h"
#include "win/restemplate.h"
#include "win/user_hooks.h"

namespace bfwin::dlg {
namespace {

std::mutex& ScriptMutex() {
  static auto* m = new std::mutex;
  return *m;
}

ModalScript& Script() {
  static ModalScript script;
  return script;
}

// The texts of the dialog's read-only edits (a log, a report): what the user
// would have read before closing it, lines joined by '\n'.
std::string ReadOnlyTexts(HWND hDlg) {
  const LONG kEditReadOnly = 0x0800;  // ES_READONLY, which belongs to the edit control
  std::string texts;
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char className[16];
    if (!GetClassName(child, className, sizeof className) || strcasecmp(className, "Edit") != 0) continue;
    if (!(GetWindowLong(child, GWL_STYLE) & kEditReadOnly)) continue;
    std::string text(GetWindowTextLength(child) + 1, '\0');
    text.resize(GetWindowText(child, &text[0], static_cast<int>(text.size())));
    for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) continue;
    if (!texts.empty()) texts += '\n';
    texts += text;
  }
  return texts;
}

bool Ended(HWND hDlg) {
  std::shared_ptr<DialogState> st = StateOf(hDlg);
  return !st || st->ended;
}

// The owner the modal loop disabled, handed over once.
HWND TakeOwnerToEnable(DialogState* st) {
  HWND owner = st->ownerToEnable;
  st->ownerToEnable = nullptr;
  return owner;
}

INT_PTR RunModal(HWND hDlg, HWND owner, WPARAM idleKind) {
  std::shared_ptr<DialogState> st = StateOf(hDlg);
  if (!st) return -1;
  // WM_INITDIALOG may already have ended the dialog; then it is never shown.
  if (owner && !st->ended && IsWindowEnabled(owner)) {
    st->ownerToEnable = owner;
    EnableWindow(owner, FALSE);
  }
  const DWORD style = static_cast<DWORD>(GetWindowLong(hDlg, GWL_STYLE));
  // WM_ENTERIDLE goes only to an owner of this thread: a send to another
  // thread's window could wait on a thread that is waiting for this one.
  const bool idleMessages = owner && !(style & DS_NOIDLEMSG) &&
                            GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId();
  bool shown = false, idleSent = false, quit = false;
  WPARAM quitCode = 0;
  while (!st->ended && IsWindow(hDlg)) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      idleSent = false;
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        break;
      }
      if (!IsDialogMessage(hDlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    if (!shown) {
      // Shown when the queue first runs dry, after what WM_INITDIALOG started.
      shown = true;
      ShowWindow(hDlg, SW_SHOWNORMAL);
      if (style & DS_SETFOREGROUND) SetForegroundWindow(hDlg);
      ModalDialogShown(hDlg);
      continue;
    }
    if (idleMessages && !idleSent) {
      idleSent = true;
      SendMessage(owner, WM_ENTERIDLE, idleKind, reinterpret_cast<LPARAM>(hDlg));
      continue;
    }
    WaitMessage();
  }
  const INT_PTR result = st->ended ? st->result : IDCANCEL;
  if (HWND again = TakeOwnerToEnable(st.get())) EnableWindow(again, TRUE);
  if (IsWindow(hDlg)) DestroyWindow(hDlg);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return result;
}

}  // namespace

std::mutex& AskingMutex() {
  static auto* m = new std::mutex;
  return *m;
}

void EndUnanswered(HWND hDlg) {
  char caption[256];
  GetWindowText(hDlg, caption, sizeof(caption));
  const std::string shown = ReadOnlyTexts(hDlg);
  ReportHeadless("dialog", caption, shown.empty() ? nullptr : shown.c_str(), "IDCANCEL");
  SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
  // A dialog that refuses to be cancelled would wait for ever.
  if (IsWindow(hDlg) && !Ended(hDlg)) EndDialog(hDlg, IDCANCEL);
}

ModalScript CurrentScript() {
  std::lock_guard<std::mutex> g(ScriptMutex());
  return Script();
}

INT_PTR DialogBoxInternal(const DialogTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param,
                          int templateId, WPARAM idleKind) {
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  if (parent && !owner) owner = parent;
  HWND hDlg = CreateFromTemplate(t, inst, owner, proc, param, true, templateId);
  if (!hDlg) return -1;
  return RunModal(hDlg, owner, idleKind);
}

}  // namespace bfwin::dlg

namespace bfwin {

INT_PTR DialogBoxFromTemplate(const DialogTemplate& tmpl, HINSTANCE hInstance, HWND hWndParent, DLGPROC proc,
                              LPARAM param) {
  return dlg::DialogBoxInternal(tmpl, hInstance, hWndParent, proc, param, 0, MSGF_DIALOGBOX);
}

ModalScript SetModalScript(const ModalScript& script) {
  std::lock_guard<std::mutex> g(dlg::ScriptMutex());
  ModalScript old = dlg::Script();
  dlg::Script() = script;
  return old;
}

bool ModalDialogShown(HWND hDlg) {
  ModalScript script = dlg::CurrentScript();
  bool driven = script.dialogShown && script.dialogShown(hDlg, script.data);
  if (dlg::Ended(hDlg) || !IsWindow(hDlg)) return false;
  if (driven) return true;
  {
    // Under the lock EndOpenQuestions takes: a dialog is either asking before
    // the end, and is ended by it, or sees nobody to answer.
    std::lock_guard<std::mutex> g(dlg::AskingMutex());
    if (IsInteractive()) {
      // A question: a message box, or a dialog of another window's. A window
      // of nobody's is the program's own (a dialog-based main window), which
      // closes as its close box closes it.
      auto st = dlg::StateOf(hDlg);
      if (st && (st->messageBox || GetWindow(hDlg, GW_OWNER))) st->asking = true;
      return true;
    }
  }
  dlg::EndUnanswered(hDlg);
  return false;
}

void EndOpenQuestions() {
  std::lock_guard<std::mutex> asking(dlg::AskingMutex());
  SetInteractive(false);
  std::vector<HWND> open = dlg::AskingDialogs();
  for (HWND hDlg : open) PostMessage(hDlg, dlg::kEndUnanswered, 0, 0);
  // A menu open in front of the program's window would keep that window
  // from closing as the end asks.
  menu::EndOpenMenus();
}

}  // namespace bfwin

using namespace bfwin::dlg;

INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
  bfwin::DialogTemplate t;
  if (!bfwin::LoadDialogTemplate(hInstance, lpTemplateName, &t)) return -1;
  return DialogBoxInternal(t, hInstance, hWndParent, lpDialogFunc, dwInitParam, TemplateIdOf(lpTemplateName),
                           MSGF_DIALOGBOX);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  bfwin::DialogTemplate t;
  if (!hDialogTemplate ||
      !bfwin::ParseDialogTemplate(hDialogTemplate, bfwin::DialogTemplateSize(hDialogTemplate), &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  return DialogBoxInternal(t, hInstance, hWndParent, lpDialogFunc, dwInitParam, 0, MSGF_DIALOGBOX);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!IsWindow(hDlg)) return FALSE;
  if (GetWindowThreadProcessId(hDlg, nullptr) != GetCurrentThreadId()) {
    // The dialog's own thread ends it, so its loop sees a settled state.
    return static_cast<BOOL>(
        bfwin::RunOnWindowThread(hDlg, [hDlg, nResult] { return static_cast<LRESULT>(EndDialog(hDlg, nResult)); }));
  }
  std::shared_ptr<DialogState> st = StateOf(hDlg);
  if (!st) return FALSE;
  st->ended = true;
  st->result = nResult;
  // The owner comes back before the dialog hides, so activation returns to it.
  if (HWND owner = TakeOwnerToEnable(st.get())) EnableWindow(owner, TRUE);
  SetWindowPos(hDlg, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessage(hDlg, WM_NULL, 0, 0);
  return TRUE;
}
