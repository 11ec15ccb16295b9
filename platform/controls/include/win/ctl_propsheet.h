// Property sheets: a dialog with a tab per page, each page a child dialog
// made from its own template when it is first shown, and OK, Cancel,
// Apply (and Help) buttons. The sheet tells each page what happens through
// WM_NOTIFY with a PSHNOTIFY whose hwndFrom is the sheet:
//
// - PSN_KILLACTIVE to the page being left (a click on another tab, OK,
//   Apply); a TRUE answer keeps the page and stops what was asked;
// - PSN_SETACTIVE to the page being shown; -1 refuses it;
// - PSN_APPLY to every page made so far, in page order, for OK (lParam
//   TRUE) and Apply (FALSE); PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE
//   stops it and keeps the sheet open, on that page or on the current one;
// - PSN_QUERYCANCEL to the current page (non-zero keeps the sheet open),
//   then PSN_RESET to every page made so far.
//
// Apply is enabled while some page has reported a change (PSM_CHANGED)
// since the last successful Apply. Pages' templates are turned into child
// dialogs (DS_CONTROL), so Tab moves through the page and the sheet's
// buttons alike; PSM_ISDIALOGMESSAGE is the sheet's keyboard handling,
// with Ctrl+Tab and Ctrl+PageDown moving to the next page.
#pragma once

#include "win/ctl_common.h"
#include "win/dialog.h"

struct BfPropSheetPage;
typedef BfPropSheetPage* HPROPSHEETPAGE;

struct _PROPSHEETPAGEA;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEA* ppsp);
#define LPFNPSPCALLBACK LPFNPSPCALLBACKA

#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define PSP_USECALLBACK 0x00000080

// pfnCallback's uMsg: before the page's dialog is made (0 stops it), and
// when the sheet lets the page go.
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  HICON hIcon;
  LPCSTR pszTitle;  // PSP_USETITLE; otherwise the template's caption names the tab
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;  // PSP_USECALLBACK
  UINT* pcRefParent;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA, PROPSHEETPAGE, *LPPROPSHEETPAGE;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
typedef LPCPROPSHEETPAGEA LPCPROPSHEETPAGE;

#define PSH_DEFAULT 0x00000000
#define PSH_PROPSHEETPAGE 0x00000008  // ppsp, not phpage
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400

typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  union {
    LPCPROPSHEETPAGEA ppsp;
    HPROPSHEETPAGE* phpage;
  };
  void* pfnCallback;  // unused
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA, PROPSHEETHEADER, *LPPROPSHEETHEADER;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;
typedef LPCPROPSHEETHEADERA LPCPROPSHEETHEADER;

// A copy of the page; the sheet that takes it destroys it.
HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGEA ppsp);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage);
// Modal: 1 when OK or an Apply succeeded, 0 otherwise, -1 when the sheet
// could not be made. PSH_MODELESS: the sheet's window (shown), which the
// caller destroys once PSM_GETCURRENTPAGEHWND gives NULL (OK or Cancel).
// A modal sheet meets the dialog manager's script and headless default as
// a modal dialog does.
INT_PTR PropertySheet(LPCPROPSHEETHEADERA lppsph);
#define CreatePropertySheetPageA CreatePropertySheetPage
#define PropertySheetA PropertySheet

typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

#define PSN_FIRST (0U - 200U)
#define PSN_LAST (0U - 299U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// wParam: the index, used when lParam (an HPROPSHEETPAGE) is NULL. FALSE
// when the page being left refuses.
#define PSM_SETCURSEL (WM_USER + 101)
// wParam: the page's window.
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
// As the Apply button; TRUE when every page took the changes.
#define PSM_APPLY (WM_USER + 110)
#define PSM_GETTABCONTROL (WM_USER + 116)
// lParam: the MSG. TRUE when the sheet handled it.
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
// NULL once OK or Cancel has ended the sheet.
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

// The sheet's Apply button.
#define ID_APPLY_NOW 0x3021

#define PropSheet_Changed(hDlg, hwnd) SendMessage(hDlg, PSM_CHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessage(hDlg, PSM_UNCHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_SetCurSel(hDlg, hpage, index) SendMessage(hDlg, PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_Apply(hDlg) SendMessage(hDlg, PSM_APPLY, 0, 0)
#define PropSheet_GetTabControl(hDlg) ((HWND)SendMessage(hDlg, PSM_GETTABCONTROL, 0, 0))
#define PropSheet_IsDialogMessage(hDlg, pMsg) ((BOOL)SendMessage(hDlg, PSM_ISDIALOGMESSAGE, 0, (LPARAM)(pMsg)))
#define PropSheet_GetCurrentPageHwnd(hDlg) ((HWND)SendMessage(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0))
