// What the rest of platform/ needs of the dialog manager: dialogs made from
// templates held in memory, whether anyone can answer a question, the hook
// through which platform/testing answers message boxes and drives dialogs,
// and the step a modal loop of the MFC layer shares with DialogBox.
// Internal to platform/; program code never sees these.
#pragma once

#include "win/dialog.h"

namespace bfwin {

struct DialogTemplate;

// CreateDialogIndirectParam and DialogBoxIndirectParam for a template built
// in code (a message box, a test).
HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HINSTANCE hInstance, HWND hWndParent, DLGPROC proc,
                              LPARAM param);
INT_PTR DialogBoxFromTemplate(const DialogTemplate& tmpl, HINSTANCE hInstance, HWND hWndParent, DLGPROC proc,
                              LPARAM param);

// The resource id a dialog was made from (CreateDialogParam / DialogBoxParam
// with a numbered template), 0 when not known. Code that loads the template
// itself and passes its bytes (CDialog) tells it afterwards.
int GetDialogTemplateId(HWND hDlg);
void SetDialogTemplateId(HWND hDlg, int id);

// Whether someone sees the windows and can answer them: the presenter sets it
// while it shows the desktop. Without it, message boxes and modal dialogs
// nobody scripts take the answer that loses no data (see MessageBox).
void SetInteractive(bool interactive);
bool IsInteractive();
// Nobody is to answer any more (the program is asked to end by a signal):
// as SetInteractive(false), and every modal dialog and message box shown to
// someone and still open ends as it would have ended headless, a message box
// with the answer that loses no data, a dialog of another window's cancelled
// (a dialog of nobody's is a program's main window, left to close as its
// close box closes it). Open menus close as by Escape, and menus opened later
// close at once, until SetInteractive is called again. Each ends on its own
// thread; callable from any thread.
void EndOpenQuestions();

// A question about to be asked with MessageBox.
struct MessageBoxQuestion {
  HWND owner;
  const char* text;
  const char* caption;
  UINT type;
  int safeAnswer;  // the headless answer
};

// The test scripting hook. Both are called on the thread that asks.
struct ModalScript {
  // Before a message box is made: the answer (nothing is made), 0 to leave it
  // to the presenter or the headless default, or kShowMessageBox to make the
  // box for dialogShown to act on even without a presenter.
  int (*messageBox)(const MessageBoxQuestion& question, void* data) = nullptr;
  // A modal dialog (a message box's too) is shown and its loop starts: true
  // when the script will end it (at once or later).
  bool (*dialogShown)(HWND hDlg, void* data) = nullptr;
  void* data = nullptr;
};
constexpr int kShowMessageBox = -1;
// Returns the previous script.
ModalScript SetModalScript(const ModalScript& script);

// Called by a modal loop once its dialog shows (DialogBox's does it; the MFC
// layer's RunModalLoop must too): lets the script act, and when neither a
// presenter nor the script will answer, ends the dialog as Escape would
// (caption to stderr, WM_COMMAND IDCANCEL, and EndDialog(IDCANCEL) if the
// dialog ignored that). False when the dialog has ended (EndDialog was
// called on it, then or before).
bool ModalDialogShown(HWND hDlg);

// A yes/no question of the shell's own (a delete confirmation): a message box
// of MB_YESNO whose Escape and close box answer IDNO, where MessageBox's would
// leave the user only the two buttons.
int ConfirmationBox(HWND hWnd, const char* text, const char* caption, UINT type);

// Registers the dialog class "#32770" (the dialog calls do it themselves).
void RegisterDialogClass();

}  // namespace bfwin
