/*
 * Drives three dialog bars from static tables of BarButton rows, each giving a control ID, a
 * tooltip string and the message the button sends. Row i is bound to m_buttons[i] in
 * DoDataExchange, shaded and given its tooltip in OnInitDialog, and found by ID in OnCommand,
 * which sends its message to the main window and, on a bar that resets, unchecks a plain push
 * button. The window bar's table has 17 rows, the size of the fixed button and icon arrays; the
 * folder bar has 13 and the view bar 15.
 */
#include "window/ButtonBars.h"

#include <iterator>

#include "window/MainMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

const BarButton kFolderBar[] = {
    {IDC_GO_DESKTOP, IDS_FILER_TIP_GO_DESKTOP, WM_GO_DESKTOP},
    {IDC_GO_MYDOCUMENTS, IDS_FILER_TIP_GO_MYDOCUMENTS, WM_GO_MYDOCUMENTS},
    {IDC_GO_UP, IDS_FILER_TIP_GO_UP, WM_GO_UP},
    {IDC_GO_OUTPUT, IDS_FILER_TIP_GO_OUTPUT, WM_GO_OUTPUT},
    {IDC_GO_BACK, IDS_FILER_TIP_GO_BACK, WM_GO_BACK},
    {IDC_GO_FORWARD, IDS_FILER_TIP_GO_FORWARD, WM_GO_FORWARD},
    {IDC_GO_RELOAD, IDS_FILER_TIP_GO_RELOAD, WM_RELOAD_FOLDER},
    {IDC_GO_PROGRAMFILES, IDS_FILER_TIP_GO_PROGRAMFILES, WM_GO_PROGRAMFILES},
    {IDC_GO_WINDOWS, IDS_FILER_TIP_GO_WINDOWS, WM_GO_WINDOWS},
    {IDC_GO_SYSTEM, IDS_FILER_TIP_GO_SYSTEM, WM_GO_SYSTEM},
    {IDC_GO_FAVORITES, IDS_FILER_TIP_GO_FAVORITES, WM_GO_FAVORITES},
    {IDC_GO_SENDTO, IDS_FILER_TIP_GO_SENDTO, WM_GO_SENDTO},
    {IDC_GO_STARTMENU, IDS_FILER_TIP_GO_STARTMENU, WM_GO_STARTMENU},
};

// The filter rows are check boxes and keep their state after a click; the sort rows are reset.
const BarButton kViewBar[] = {
    {IDC_SORT_NAME, IDS_FILER_TIP_SORT_NAME, WM_SORT_NAME},
    {IDC_SORT_EXT, IDS_FILER_TIP_SORT_EXT, WM_SORT_EXT},
    {IDC_SORT_SIZE, IDS_FILER_TIP_SORT_SIZE, WM_SORT_SIZE},
    {IDC_SORT_DATE, IDS_FILER_TIP_SORT_DATE, WM_SORT_DATE},
    {IDC_SORT_RANDOM, IDS_FILER_TIP_SORT_RANDOM, WM_SORT_RANDOM},
    {IDC_FILTER_ALL, IDS_FILER_TIP_FILTER_ALL, WM_FILTER_ALL, TRUE},
    {IDC_FILTER_ARCHIVE, IDS_FILER_TIP_FILTER_ARCHIVE, WM_FILTER_ARCHIVE, TRUE},
    {IDC_FILTER_IMAGE, IDS_FILER_TIP_FILTER_IMAGE, WM_FILTER_IMAGE, TRUE},
    {IDC_FILTER_TEXT, IDS_FILER_TIP_FILTER_TEXT, WM_FILTER_TEXT, TRUE},
    {IDC_FILTER_USER1, IDS_FILER_TIP_FILTER_USER1, WM_FILTER_USER1, TRUE},
    {IDC_FILTER_MOVIE, IDS_FILER_TIP_FILTER_MOVIE, WM_FILTER_MOVIE, TRUE},
    {IDC_FILTER_MUSIC, IDS_FILER_TIP_FILTER_MUSIC, WM_FILTER_MUSIC, TRUE},
    {IDC_FILTER_EXE, IDS_FILER_TIP_FILTER_EXE, WM_FILTER_EXE, TRUE},
    {IDC_FILTER_USER2, IDS_FILER_TIP_FILTER_USER2, WM_FILTER_USER2, TRUE},
    {IDC_FILTER_USER3, IDS_FILER_TIP_FILTER_USER3, WM_FILTER_USER3, TRUE},
};

// The last row sends nothing, and as this bar resets no button, a click on it changes nothing
// here.
const BarButton kWindowBar[] = {
    {IDC_WB_TRAY, IDS_FILER_TIP_WB_TRAY, WM_GOTO_TRAY},
    {IDC_WB_VIEWSPLIT_LEFT, IDS_FILER_TIP_WB_VIEWSPLIT_LEFT, WM_VIEWSPLIT_LEFT},
    {IDC_WB_VIEWSPLIT_RESET, IDS_FILER_TIP_WB_VIEWSPLIT_RESET, WM_VIEWSPLIT_RESET},
    {IDC_WB_VIEWSPLIT_RIGHT, IDS_FILER_TIP_WB_VIEWSPLIT_RIGHT, WM_VIEWSPLIT_RIGHT},
    {IDC_WB_LISTSPLIT_LEFT, IDS_FILER_TIP_WB_LISTSPLIT_LEFT, WM_LISTSPLIT_LEFT},
    {IDC_WB_LISTSPLIT_RESET, IDS_FILER_TIP_WB_LISTSPLIT_RESET, WM_LISTSPLIT_RESET},
    {IDC_WB_LISTSPLIT_RIGHT, IDS_FILER_TIP_WB_LISTSPLIT_RIGHT, WM_LISTSPLIT_RIGHT},
    {IDC_WB_BOTHSPLIT_LEFT, IDS_FILER_TIP_WB_BOTHSPLIT_LEFT, WM_BOTHSPLIT_LEFT},
    {IDC_WB_BOTHSPLIT_RESET, IDS_FILER_TIP_WB_BOTHSPLIT_RESET, WM_BOTHSPLIT_RESET},
    {IDC_WB_BOTHSPLIT_RIGHT, IDS_FILER_TIP_WB_BOTHSPLIT_RIGHT, WM_BOTHSPLIT_RIGHT},
    {IDC_WB_LISTSTYLE_SWITCH, IDS_FILER_TIP_WB_LISTSTYLE_SWITCH, WM_LISTSTYLE_SWITCH},
    {IDC_WB_LISTSTYLE_SHIFT, IDS_FILER_TIP_WB_LISTSTYLE_SHIFT, WM_LISTSTYLE_SHIFT},
    {IDC_WB_ZOOM, IDS_FILER_TIP_WB_ZOOM, WM_ZOOM_VIEW},
    {IDC_WB_LISTSTYLE_ZOOM, IDS_FILER_TIP_WB_LISTSTYLE_ZOOM, WM_LISTSTYLE_ZOOM},
    {IDC_WB_BINARY_VIEW, IDS_FILER_TIP_WB_BINARY_VIEW, WM_BINARY_VIEW, TRUE},
    {IDC_WB_TOGGLE_PANES, IDS_FILER_TIP_WB_TOGGLE_PANES, WM_TOGGLE_PANES},
    {IDC_WB_UNUSED, IDS_FILER_TIP_WB_UNUSED, 0, TRUE},
};

}  // namespace

// The table is kept by pointer, not copied, so it must outlive the bar; nButtons must not pass 17,
// the size of m_buttons.
CButtonBarDlg::CButtonBarDlg(UINT nIDTemplate, const BarButton* pButtons, int nButtons, BOOL bPushResets)
    : CDialog(nIDTemplate, NULL), m_pTable(pButtons), m_nButtons(nButtons), m_bPushResets(bPushResets) {}

// A linear search by control ID; an ID not in the table gives NULL.
CShadeButton* CButtonBarDlg::Button(UINT nId) {
  for (int i = 0; i < m_nButtons; i++)
    if (m_pTable[i].nId == nId) return &m_buttons[i];
  return NULL;
}

void CButtonBarDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Subclassing ties each table row to the button of the same index, which Button, OnInitDialog
  // and OnCommand rely on.
  for (int i = 0; i < m_nButtons; i++) DDX_Control(pDX, m_pTable[i].nId, m_buttons[i]);
}

BOOL CButtonBarDlg::PreTranslateMessage(MSG* pMsg) {
  // A bar is part of the main window: Enter and Escape neither close it nor
  // press a button.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CButtonBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < m_nButtons; i++) {
    // Every button gets the same shade settings; only the tooltip differs by row.
    m_buttons[i].SetShade(CShadeButton::kShadeBump, 8, 20, 5, RGB(0x37, 0x37, 0xFF));
    m_buttons[i].SetTooltipText(UiTextPtr(m_pTable[i].nTooltipId), TRUE);
  }
  return TRUE;
}

BOOL CButtonBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only clicks are handled here; other notifications and IDs outside the table go to CDialog.
  // SendMessage returns after the main window's handler has run, so the reset below follows its
  // work.
  if (HIWORD(wParam) == BN_CLICKED) {
    const UINT nId = LOWORD(wParam);
    for (int i = 0; i < m_nButtons; i++) {
      if (m_pTable[i].nId != nId) continue;
      if (m_pTable[i].nMessage != 0) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != NULL) pMain->SendMessage(m_pTable[i].nMessage, 0, 0);
      }
      // An owner-drawn push button must not stay pressed after its work.
      if (m_bPushResets && !m_pTable[i].bCheckBox) m_buttons[i].SetCheck(0);
      // A click on a known button counts as handled even when its row sends nothing.
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

CFolderBarDlg::CFolderBarDlg() : CButtonBarDlg(IDD, kFolderBar, static_cast<int>(std::size(kFolderBar)), TRUE) {}

void CFolderBarDlg::DoDataExchange(CDataExchange* pDX) {
  CButtonBarDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DRIVE_COMBO, m_driveCombo);
}

BOOL CFolderBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The combo's selection change is caught before the button table is searched; the main window
  // gets the message with both arguments 0.
  if (LOWORD(wParam) == IDC_DRIVE_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL) pMain->SendMessage(WM_DRIVE_SELECTED, 0, 0);
    return TRUE;
  }
  return CButtonBarDlg::OnCommand(wParam, lParam);
}

CViewBarDlg::CViewBarDlg() : CButtonBarDlg(IDD, kViewBar, static_cast<int>(std::size(kViewBar)), TRUE) {}

// FALSE: no button on this bar is unchecked after a click.
CWindowBarDlg::CWindowBarDlg() : CButtonBarDlg(IDD, kWindowBar, static_cast<int>(std::size(kWindowBar)), FALSE) {}

void CWindowBarDlg::EnableButtons(BOOL bEnable) {
  // Twelve layout buttons; the tray, zoom, list-style zoom, binary-view and unused buttons stay
  // enabled, and a control that is not found is skipped.
  static const UINT kLayoutButtons[] = {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH, IDC_WB_VIEWSPLIT_LEFT,
                                        IDC_WB_VIEWSPLIT_RESET, IDC_WB_VIEWSPLIT_RIGHT,  IDC_WB_LISTSPLIT_LEFT,
                                        IDC_WB_LISTSPLIT_RESET, IDC_WB_LISTSPLIT_RIGHT,  IDC_WB_BOTHSPLIT_LEFT,
                                        IDC_WB_BOTHSPLIT_RESET, IDC_WB_BOTHSPLIT_RIGHT,  IDC_WB_TOGGLE_PANES};
  for (UINT id : kLayoutButtons) {
    CWnd* pButton = GetDlgItem(id);
    if (pButton != NULL) pButton->EnableWindow(bEnable);
  }
}
