// The dialog manager's own state, shared by dialog*.cpp and msgbox.cpp.
// Private to platform/user.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/gdi.h"
#include "win/process.h"
#include "win/uidraw.h"

namespace bfwin::dlg {

// What Windows keeps in a dialog's private block. Kept apart from the
// window's extra bytes (DLGWINDOWEXTRA holds only the three DWLP_ slots), in
// a table by handle, so EndDialog from another thread finds it too.
struct DialogState {
  HFONT font = nullptr;  // WM_SETFONT / the template's font
  bool ownFont = false;  // made from the template: deleted with the dialog
  HMENU menu = nullptr;  // the template's menu: destroyed with the dialog
  SIZE baseUnits{};      // of the font, for MapDialogRect
  UINT defId = 0;        // DM_SETDEFID; at creation the last BS_DEFPUSHBUTTON
  HWND savedFocus = nullptr;  // the control that gets the focus back on activation
  int templateId = 0;
  // While WM_INITDIALOG runs, activation leaves the focus to the procedure.
  bool initializing = false;

  // Modal state, used on the dialog's own thread (EndDialog from another
  // thread runs there).
  bool modal = false;
  bool ended = false;
  bool messageBox = false;
  // A question shown to someone who is to answer it (not to a test's script).
  std::atomic<bool> asking{false};
  INT_PTR result = 0;
  HWND ownerToEnable = nullptr;  // the owner the modal loop disabled
};

// Posted to a dialog left unanswered when nobody is to answer any more
// (EndOpenQuestions): the dialog manager ends it as it would have ended it
// headless, a message box with its headless answer.
constexpr UINT kEndUnanswered = 0xFFF0;  // among the registered ones, none of which is taken
// Ends the dialog as Escape would, saying so on stderr as a headless one is.
void EndUnanswered(HWND hDlg);

std::shared_ptr<DialogState> StateOf(HWND hDlg);  // null for other windows
std::shared_ptr<DialogState> AttachState(HWND hDlg);
void DetachState(HWND hDlg);
std::mutex& StateMutex();  // guards the table
// The dialogs shown to someone and not ended yet.
std::vector<HWND> AskingDialogs();
// Held while a dialog starts asking and while EndOpenQuestions ends them.
std::mutex& AskingMutex();

// Base units of a font (the system font for NULL): the average width of
// the 52 letters, rounded as Windows rounds it, and the text height.
SIZE BaseUnitsOfFont(HFONT font);
int MulDivRound(int a, int b, int c);

// The control's WM_GETDLGCODE answer for msg (which may be null).
UINT DlgCode(HWND ctl, const MSG* msg = nullptr);
bool IsPushButtonCode(UINT code);

// Moves the focus to a control as the dialog manager does: an edit control
// (DLGC_HASSETSEL) gets its whole text selected, and the default-button
// look follows.
void SetDialogFocus(HWND hDlg, HWND ctl);
// The default-button look after the focus reached `focus`: a focused push
// button looks default; otherwise the button of the default id does.
void UpdateDefaultButton(HWND hDlg, HWND focus);

// The tab-order walk of GetNextDlgTabItem, also used for the mnemonic search.
HWND NextTabItem(HWND hDlg, HWND ctl, bool previous, bool tabStopsOnly);

// DialogBox* for a parsed template; idleKind is WM_ENTERIDLE's wParam.
INT_PTR DialogBoxInternal(const DialogTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param,
                          int templateId, WPARAM idleKind);

// Creation from a parsed template: a modal dialog is made hidden (its loop
// shows it); templateId is what GetDialogTemplateId answers.
HWND CreateFromTemplate(const DialogTemplate& t, HINSTANCE inst, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal, int templateId);
// The number in a template name (MAKEINTRESOURCE or "#n"); 0 for a name.
int TemplateIdOf(LPCSTR name);

// The scripting hook as set now.
ModalScript CurrentScript();

// Writes a line to stderr for a question nobody could answer.
void ReportHeadless(const char* what, const char* caption, const char* text, const char* answer);

}  // namespace bfwin::dlg
