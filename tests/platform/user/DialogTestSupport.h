// Dialog tests without the real controls: small stand-in classes that
// answer WM_GETDLGCODE as Windows' own do, dialog templates built in code,
// and a fixture that drives dialogs by keyboard input through
// IsDialogMessage.
#pragma once

#include <string>
#include <vector>

#include "MessageLog.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/restemplate.h"

namespace dlgtest {

// "TButton" (push, default push, BS_AUTOCHECKBOX 3, BS_GROUPBOX 7,
// BS_AUTORADIOBUTTON 9: checks in GWLP_USERDATA, BM_CLICK notifies the
// parent), "TEdit" (wants characters, appends them to its text; with style
// 0x0004, multi-line, it wants every key) and "TStatic". Each keeps the font
// WM_SETFONT gave it, and an edit counts the EM_SETSEL(0, -1) it got.
void RegisterTestControls();
HFONT FontOf(HWND ctl);
int SelectAllCount(HWND edit);

struct Item {
  const char* cls;
  const char* text;
  int id;
  DWORD style;  // besides WS_CHILD | WS_VISIBLE
  short x, y, cx, cy;
};
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
bfwin::DialogTemplate MakeTemplate(const char* caption, const std::vector<Item>& items, DWORD style = kDialogStyle,
                                   short cx = 200, short cy = 120);

// What the recording dialog procedure saw: the WM_COMMAND ids in order, and
// WM_INITDIALOG's wParam and lParam. Its answer to WM_INITDIALOG is
// g_initAnswer; WM_COMMAND IDOK / IDCANCEL end a modal dialog with the id.
extern std::vector<int> g_commands;
extern WPARAM g_initFocus;
extern LPARAM g_initParam;
extern INT_PTR g_initAnswer;
INT_PTR CALLBACK RecordingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Fixture: the stand-in controls, and modal dialogs treated as driven by
// the test (not cancelled as if nobody could answer).
class DialogTest : public usertest::UserTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // Handles the thread's messages with hDlg's keyboard handling.
  void PumpDialog(HWND hDlg);
  // A key press and release, with Shift or Alt held when asked, then PumpDialog.
  void Key(HWND hDlg, int vk, bool shift = false, bool alt = false);
  int FocusId() { return GetDlgCtrlID(GetFocus()); }

private:
  bfwin::ModalScript m_oldScript;
};

}  // namespace dlgtest
