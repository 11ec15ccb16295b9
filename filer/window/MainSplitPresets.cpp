// The window bar's splitter presets and the maximised view pane.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include "window/MainMessages.h"
#include "resource.h"

namespace {

// OnSplitPreset takes these values from the message offset modulo 3, so each group's three
// messages must be consecutive in the order left, reset, right, and the view, list and both groups
// must follow one another from WM_VIEWSPLIT_LEFT.
enum Preset { kLeft, kReset, kRight };

}  // namespace

// Left and right keep the bar's width and put its outer edge 10 pixels inside the dialog's window
// edge, in screen coordinates turned into client ones for MoveWindow: a window left of 100 and a
// 4-pixel bar give 110 to 114 on screen. Reset takes startRect unconverted, so it must already be
// in client coordinates. Any other preset leaves the bar in place.
void CMainFilerDlg::MoveSplitterTo(CSplitterBar& bar, const CRect& startRect, int nPreset) {
  CRect W, rc;
  GetWindowRect(&W);
  bar.GetWindowRect(&rc);
  const int width = rc.Width();
  if (nPreset == kLeft) {
    rc.left = W.left + 10;
    rc.right = rc.left + width;
  } else if (nPreset == kRight) {
    rc.right = W.right - 10;
    rc.left = rc.right - width;
  }
  if (nPreset == kReset) {
    rc = startRect;
  } else {
    ScreenToClient(&rc);
  }
  bar.MoveWindow(&rc, FALSE);
  bar.Relayout();
}

// WM_BOTHSPLIT_RIGHT is offset 8: preset 2 (right), group 2, so both bars move. Both bars are
// moved before either is reported, so the view bar's report already sees the list bar at its new
// place.
LRESULT CMainFilerDlg::OnSplitPreset(UINT nMessage) {
  const int offset = static_cast<int>(nMessage - WM_VIEWSPLIT_LEFT);
  const int nPreset = offset % 3;
  const int group = offset / 3;  // 0 the view bar, 1 the list bar, 2 both
  if (group != 1) MoveSplitterTo(m_viewSplitter, m_viewSplitRect, nPreset);
  if (group != 0) MoveSplitterTo(m_listSplitter, m_listSplitRect, nPreset);
  if (group != 1) OnSplitterMoved(0, IDC_VIEW_SPLITTER);
  if (group != 0) OnSplitterMoved(0, IDC_LIST_SPLITTER);
  return 0;
}

// Each handler drops its parameters and passes its own message, from which OnSplitPreset reads
// group and preset.
LRESULT CMainFilerDlg::OnViewSplitLeft(WPARAM, LPARAM) { return OnSplitPreset(WM_VIEWSPLIT_LEFT); }
LRESULT CMainFilerDlg::OnViewSplitReset(WPARAM, LPARAM) { return OnSplitPreset(WM_VIEWSPLIT_RESET); }
LRESULT CMainFilerDlg::OnViewSplitRight(WPARAM, LPARAM) { return OnSplitPreset(WM_VIEWSPLIT_RIGHT); }
LRESULT CMainFilerDlg::OnListSplitLeft(WPARAM, LPARAM) { return OnSplitPreset(WM_LISTSPLIT_LEFT); }
LRESULT CMainFilerDlg::OnListSplitReset(WPARAM, LPARAM) { return OnSplitPreset(WM_LISTSPLIT_RESET); }
LRESULT CMainFilerDlg::OnListSplitRight(WPARAM, LPARAM) { return OnSplitPreset(WM_LISTSPLIT_RIGHT); }
LRESULT CMainFilerDlg::OnBothSplitLeft(WPARAM, LPARAM) { return OnSplitPreset(WM_BOTHSPLIT_LEFT); }
LRESULT CMainFilerDlg::OnBothSplitReset(WPARAM, LPARAM) { return OnSplitPreset(WM_BOTHSPLIT_RESET); }
LRESULT CMainFilerDlg::OnBothSplitRight(WPARAM, LPARAM) { return OnSplitPreset(WM_BOTHSPLIT_RIGHT); }

// Bars and splitters not yet created are skipped. FilerMode 1 takes the single-pane controls, any
// other mode the two-pane ones; an ID the dialog lacks gives NULL and is passed over.
void CMainFilerDlg::ShowLayoutWindows(int nShow) {
  for (CWnd* pWnd : {static_cast<CWnd*>(&m_infoPane), static_cast<CWnd*>(&m_viewBar),
                     static_cast<CWnd*>(&m_folderBar), static_cast<CWnd*>(&m_viewSplitter),
                     static_cast<CWnd*>(&m_listSplitter)})
    if (pWnd->m_hWnd != NULL) pWnd->ShowWindow(nShow);
  const UINT onePane[] = {IDC_FOLDERLIST, IDC_FILELIST, IDC_COUNTLINE, IDC_PATHLINE};
  const UINT twoPanes[] = {IDC_LEFTPANE, IDC_RIGHTPANE, IDC_LEFTPATH, IDC_RIGHTPATH};
  for (UINT id : FilerMode() == 1 ? onePane : twoPanes) {
    CWnd* pWnd = GetDlgItem(id);
    if (pWnd != NULL) pWnd->ShowWindow(nShow);
  }
}

void CMainFilerDlg::PlaceInfoLine(const CRect& rc) {
  // The line ends up shown whatever its state before the move.
  m_infoLine.ShowWindow(SW_HIDE);
  m_infoLine.MoveWindow(&rc);
  m_infoLine.ShowWindow(SW_SHOW);
}

void CMainFilerDlg::SetWindowBarIcon(UINT nButton, int nImage) {
  CShadeButton* pButton = m_windowBar.Button(nButton);
  if (pButton != NULL && pButton->m_hWnd != NULL) pButton->SetIcon(m_imageList.ExtractIcon(nImage));
}

// The style buttons switch whichever list the view pane shows; each picture
// tells the style of that list.
void CMainFilerDlg::EnableListStyleButtons(BOOL bWide) {
  for (UINT id : {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH, IDC_WB_LISTSTYLE_ZOOM})
    if (CWnd* pButton = m_windowBar.GetDlgItem(id)) pButton->EnableWindow(TRUE);
  SetWindowBarIcon(IDC_WB_LISTSTYLE_SHIFT, bWide ? 22 : 21);
  SetWindowBarIcon(IDC_WB_LISTSTYLE_SWITCH, bWide ? 28 : 29);
  SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, bWide ? 68 : 67);
}

void CMainFilerDlg::DisableListStyleButtons() {
  if (m_windowBar.m_hWnd == NULL) return;
  for (UINT id : {IDC_WB_LISTSTYLE_SWITCH, IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_ZOOM})
    if (CWnd* pButton = m_windowBar.GetDlgItem(id)) pButton->EnableWindow(FALSE);
}

// While the drive list or either archive list is present the buttons stay as they are; otherwise
// shift and switch are disabled and zoom is left enabled.
void CMainFilerDlg::DisableListStyleButtonsWithoutList() {
  if (GetDlgItem(IDC_DRIVELIST) != NULL || GetDlgItem(IDC_ARCHIVELISTBOX) != NULL ||
      GetDlgItem(IDC_ARCHIVELISTVIEW) != NULL)
    return;
  for (UINT id : {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH}) m_windowBar.GetDlgItem(id)->EnableWindow(FALSE);
}

LRESULT CMainFilerDlg::OnZoomView(WPARAM, LPARAM) {
  if (!m_bViewZoomed) {
    ShowLayoutWindows(SW_HIDE);
    PlaceInfoLine(m_zoomInfoRect);
    m_viewPane.PlaceViews(m_zoomRect);
    m_windowBar.EnableButtons(FALSE);
    SetWindowBarIcon(IDC_WB_ZOOM, 66);
  } else {
    ShowLayoutWindows(SW_SHOW);
    // The info line goes in the 18-pixel strip just above the views: a view top of 200 gives a
    // line from 181 to 199.
    PlaceInfoLine(CRect(m_viewRect.left, m_viewRect.top - 19, m_viewRect.right, m_viewRect.top - 1));
    m_viewPane.PlaceViews(m_viewRect);
    m_windowBar.EnableButtons(TRUE);
    // This must follow EnableButtons, which enables the style buttons along with the rest of the
    // bar.
    DisableListStyleButtonsWithoutList();
    SetWindowBarIcon(IDC_WB_ZOOM, 65);
  }
  m_bViewZoomed = !m_bViewZoomed;
  return 0;
}

// The flag is set to 0 rather than flipped, so this may run in either state; unlike leaving zoom,
// it neither moves the views back to m_viewRect nor rechecks the style buttons.
void CMainFilerDlg::ShowAllPanes() {
  ShowLayoutWindows(SW_SHOW);
  PlaceInfoLine(CRect(m_viewRect.left, m_viewRect.top - 19, m_viewRect.right, m_viewRect.top - 1));
  m_bViewZoomed = 0;
  m_windowBar.EnableButtons(TRUE);
  SetWindowBarIcon(IDC_WB_ZOOM, 65);
}
