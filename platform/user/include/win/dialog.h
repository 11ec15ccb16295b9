// Dialog boxes and message boxes: dialogs made from templates in dialog
// units, the dialog manager (keyboard navigation, default buttons,
// mnemonics), the dialog item helpers, modal loops, and MessageBox.
// Text is UTF-8 throughout.
#pragma once

#include "win/user.h"

// ---------------------------------------------------------------------------
// Templates, the dialog class and dialog procedures
// ---------------------------------------------------------------------------

// A dialog template in memory: the bytes of a compiled dialog resource as
// LockResource gives them (its layout is the resource runtime's, not
// Windows'), so callers pass the pointer along and never look inside.
struct BfDialogTemplateBytes;
typedef BfDialogTemplateBytes DLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog class "#32770": its procedure is DefDlgProc.
#define WC_DIALOG MAKEINTATOM(0x8002)

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Answers to WM_GETDLGCODE: what a control wants of the keyboard and what
// kind of control it is to the dialog manager.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// WM_ENTERIDLE's wParam.
#ifndef MSGF_DIALOGBOX
#define MSGF_DIALOGBOX 0
#endif
#define MSGF_MESSAGEBOX 1

// The button messages and styles the dialog manager and the item helpers
// use; the button control defines the same values.
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#endif
#ifndef BST_UNCHECKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#endif
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#endif
#ifndef BS_TYPEMASK
#define BS_TYPEMASK 0x0000000FL
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Creation and the dialog manager
// ---------------------------------------------------------------------------

// Makes the dialog and its controls in dialog units of the template's font
// (DS_SETFONT; each control gets WM_SETFONT), sends WM_INITDIALOG (focus on
// the first tab stop unless it answers FALSE) and shows the dialog when the
// template has WS_VISIBLE. hWndParent is the owner of a popup dialog.
// NULL when a control cannot be made (unless DS_NOFAILCREATE) or the
// template is not one.
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogParamA CreateDialogParam
#define CreateDialogIndirectParamA CreateDialogIndirectParam
#define CreateDialog(hInstance, lpName, hWndParent, lpDialogFunc) \
  CreateDialogParam(hInstance, lpName, hWndParent, lpDialogFunc, 0L)
#define CreateDialogIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc) \
  CreateDialogIndirectParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)

// Modal dialogs: the owner (hWndParent's top-level window) is disabled
// while the dialog runs and enabled again before it goes. The loop handles
// messages sent from other threads, sends WM_ENTERIDLE to an owner of the
// same thread when the queue runs dry (unless DS_NOIDLEMSG), and ends at
// EndDialog, giving its result; -1 when the dialog could not be made. A
// WM_QUIT ends the loop too (posted again for the outer loop; the result is
// then IDCANCEL). Works on any thread, which then has its own queue.
//
// With no presenter to show the dialog and no test script driving it, the
// dialog is made (WM_INITDIALOG runs) and then cancelled as Escape would:
// its caption goes to stderr and the answer is IDCANCEL's.
INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define DialogBoxParamA DialogBoxParam
#define DialogBoxIndirectParamA DialogBoxIndirectParam
#define DialogBox(hInstance, lpTemplate, hWndParent, lpDialogFunc) \
  DialogBoxParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)
#define DialogBoxIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc) \
  DialogBoxIndirectParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0L)

// Ends a modal dialog: its loop returns nResult. The owner is enabled again
// and the dialog hidden at once; the loop destroys it. Any thread may call it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The dialog class's procedure. The dialog procedure (DWLP_DLGPROC) sees
// each message first; when it answers TRUE the result is DWLP_MSGRESULT
// (or its own answer for WM_CTLCOLOR*, WM_INITDIALOG, WM_COMPAREITEM,
// WM_VKEYTOITEM, WM_CHARTOITEM, WM_QUERYDRAGICON). Otherwise: DM_GETDEFID
// / DM_SETDEFID, WM_NEXTDLGCTL, focus kept across activation, WM_CLOSE as a
// click on IDCANCEL, the background from WM_CTLCOLORDLG, WM_SETFONT /
// WM_GETFONT, then DefWindowProc.
LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
#define DefDlgProcA DefDlgProc

// Keyboard navigation for messages of hDlg and its controls: Tab / Shift+Tab
// over WS_TABSTOP controls, arrow keys within a WS_GROUP group, Enter to the
// focused push button or the default button (IDOK without one), Escape to
// IDCANCEL, mnemonics ('&' in a control's text) with Alt, or alone when the
// focus control does not want characters. Each control's WM_GETDLGCODE
// decides which keys it keeps. Every other message of the dialog is
// translated and dispatched. FALSE for messages of other windows.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
#define IsDialogMessageA IsDialogMessage

// Dialog units of the dialog's font to pixels: x * base x / 4, y * base y / 8,
// the base units being the average width of the 52 letters and the height
// of the font. FALSE for a window that is not a dialog.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The base units of the system font: LOWORD x, HIWORD y.
LONG GetDialogBaseUnits();

// ---------------------------------------------------------------------------
// Dialog items
// ---------------------------------------------------------------------------

// The child with the id (direct children only, as on Windows).
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SendDlgItemMessageA SendDlgItemMessage
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
#define SetDlgItemTextA SetDlgItemText
#define GetDlgItemTextA GetDlgItemText
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Leading and trailing blanks allowed; *lpTranslated FALSE (and 0) for no
// number or one out of range.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and unchecks the other buttons with ids in the range.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

// The next (or previous) visible, enabled WS_TABSTOP control after hCtl,
// wrapping round; the first one for hCtl NULL. Children with
// WS_EX_CONTROLPARENT lend their own controls to the order.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (or previous) visible, enabled control of hCtl's WS_GROUP group,
// wrapping within the group.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

// A modal dialog of "Static" and "Button" controls sized to its text, with
// the button captions of Japanese Windows and classic icons. hWnd's
// top-level window is disabled while it runs (MB_TASKMODAL without hWnd:
// all of the thread's top-level windows); MB_SYSTEMMODAL and MB_TOPMOST
// keep it above other windows. A NULL caption is "エラー". Gives the
// button's id, or 0 when the box could not be made.
//
// With no presenter to show it and no test script answering, nothing is
// made: caption and text go to stderr and the answer is the one that loses
// no data: IDOK for MB_OK, IDNO for MB_YESNO, IDABORT for
// MB_ABORTRETRYIGNORE (stopping is safer than a retry nobody watches or an
// ignored failure), else IDCANCEL.
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
#define MessageBoxA MessageBox

// Accepted; the layer has no sound.
BOOL MessageBeep(UINT uType);
