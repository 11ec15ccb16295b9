// The main window's geometry: the layout made at the start, the rectangles
// measured from the splitters, the window bar's splitter presets and the
// maximised view pane.
#include "window/WindowLayout.h"

#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include "window/MainMessages.h"
#include "resource.h"

namespace {

// These values must stay in this order: SplitPreset takes the preset as the message's offset
// modulo 3, so left, reset and right are the first, second and third message of each group.
enum Preset { kLeft, kReset, kRight };

// Client rectangle of a screen rectangle.
CRect ToClient(CWnd* pWnd, int left, int top, int right, int bottom) {
  CRect rc(left, top, right, bottom);
  pWnd->ScreenToClient(&rc);
  return rc;
}

}  // namespace

// Everything is worked out in screen coordinates from the window rectangle and converted for each
// control. T is the client top (window bottom less client height and 2), Y1 the window bar's
// bottom, H the height of each of the two rows, and X the split at mid-width. With Hc 600 and Hb
// 30, H is (600 - 60 - 42) / 2 = 249.
void CWindowLayout::LayoutWindow() {
  m_dlg.m_viewSplitter.Attach(&m_dlg, IDC_VIEW_SPLITTER);
  m_dlg.m_viewSplitter.SetMargins(5, 5);
  m_dlg.m_listSplitter.Attach(&m_dlg, IDC_LIST_SPLITTER);
  m_dlg.m_listSplitter.SetMargins(5, 5);

  CRect W, client, barClient;
  m_dlg.GetWindowRect(&W);
  m_dlg.GetClientRect(&client);
  m_dlg.m_windowBar.Create(CWindowBarDlg::IDD, &m_dlg);
  m_dlg.m_windowBar.SetDlgCtrlID(IDD_WINDOW_BAR);
  m_dlg.m_windowBar.GetClientRect(&barClient);
  const int Wc = client.Width(), Hc = client.Height(), Hb = barClient.Height();
  const int T = W.bottom - Hc - 2;
  const int Y1 = T + Hb;
  const int H = (Hc - 2 * Hb - 42) / 2;
  const int X = W.left + Wc / 2;
  // Y2, the status bar's top, lies below both rows, the folder and view bars' height and 3 pixels
  // of gaps: Y1 + 531 in the example above.
  const int Y2 = Y1 + 2 * H + Hb + 3;

  m_dlg.m_windowBar.MoveWindow(ToClient(&m_dlg, W.left + 3, T, W.right - 3, Y1));
  m_dlg.m_windowBar.ShowWindow(SW_SHOW);

  // Both splitters are 2 pixels wide and centred on X. The view splitter spans the upper row, and
  // the list splitter runs from the lower row down to Y2.
  m_viewSplitRect = ToClient(&m_dlg, X - 1, Y1 + 1, X + 1, Y1 + H + 1);
  m_dlg.m_viewSplitter.MoveWindow(m_viewSplitRect);
  m_listSplitRect = ToClient(&m_dlg, X - 1, Y1 + H + 2, X + 1, Y2);
  m_dlg.m_listSplitter.MoveWindow(m_listSplitRect);

  m_dlg.m_infoLine.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL,
                      ToClient(&m_dlg, X + 1, Y1 + 1, W.right - 3, Y1 + 19), &m_dlg, IDC_INFOLINE);
  m_dlg.m_infoLine.SetFont(m_dlg.GetFont());
  // Must follow the view splitter's move, since the view rectangle is measured from that
  // splitter's window rectangle.
  CalcViewPaneRect();

  m_dlg.m_viewBar.Create(CViewBarDlg::IDD, &m_dlg);
  m_dlg.m_viewBar.SetDlgCtrlID(IDD_VIEW_BAR);
  m_dlg.m_viewBar.MoveWindow(ToClient(&m_dlg, X + 1, Y1 + H + 2, W.right - 3, Y1 + H + 2 + Hb));
  m_dlg.m_viewBar.ShowWindow(SW_SHOW);

  // Placed here rather than docked: the window's own layout owns every edge.
  m_dlg.m_statusBar.CreateEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
                       ToClient(&m_dlg, W.left + 3, Y2, W.right - 3, Y2 + 18), &m_dlg, IDC_MAIN_STATUSBAR);
  m_dlg.m_statusBar.SetFont(m_dlg.GetFont());
  // The first part takes three fifths of the width inside the 3-pixel margins, and -1 stretches
  // the second part to the right edge; a 1006-pixel window gives 600.
  const int parts[2] = {(W.Width() - 6) * 3 / 5, -1};
  m_dlg.m_statusBar.SendMessage(SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

  m_dlg.m_infoPane.Create(CFileInfoPane::IDD, &m_dlg);
  m_dlg.m_infoPane.SetDlgCtrlID(IDD_INFO_PANE);
  m_dlg.m_infoPane.MoveWindow(ToClient(&m_dlg, W.left + 3, Y1 + 1, X - 1, Y1 + H + 1));
  m_dlg.m_infoPane.ShowWindow(SW_SHOW);

  m_dlg.m_folderBar.Create(CFolderBarDlg::IDD, &m_dlg);
  m_dlg.m_folderBar.SetDlgCtrlID(IDD_FOLDER_BAR);
  m_dlg.m_folderBar.MoveWindow(ToClient(&m_dlg, W.left + 3, Y1 + H + 2, X - 1, Y1 + H + 2 + Hb));
  m_dlg.m_folderBar.ShowWindow(SW_SHOW);

  m_dlg.m_panes.CreatePathEdits();
  m_dlg.m_panes.CreateFolderList();

  // The maximised view takes the full width from just below the information line down to the
  // status bar, with the information line across the top.
  m_zoomRect = ToClient(&m_dlg, W.left + 3, Y1 + 20, W.right - 3, Y2);
  m_zoomInfoRect = ToClient(&m_dlg, W.left + 3, Y1 + 1, W.right - 3, Y1 + 19);
  m_startWindowRect = W;

  // Controls are registered only once they all exist, and Relayout then pulls their inner edges
  // onto the splitters.
  m_dlg.m_viewSplitter.AddLeftControl(IDD_INFO_PANE);
  m_dlg.m_viewSplitter.AddRightControl(IDC_INFOLINE);
  m_dlg.m_listSplitter.AddLeftControl(IDD_FOLDER_BAR);
  m_dlg.m_listSplitter.AddRightControl(IDD_VIEW_BAR);
  m_dlg.m_viewSplitter.Relayout();
  m_dlg.m_listSplitter.Relayout();
}

void CWindowLayout::CalcViewPaneRect() {
  CRect S, W;
  m_dlg.m_viewSplitter.GetWindowRect(&S);
  m_dlg.GetWindowRect(&W);
  // The view starts 1 pixel right of the splitter and 19 below its top, leaving that strip for the
  // information line.
  m_viewRect = ToClient(&m_dlg, S.right + 1, S.top + 19, W.right - 3, S.bottom);
}

void CWindowLayout::CalcListRects() {
  CRect S, W;
  m_dlg.m_listSplitter.GetWindowRect(&S);
  m_dlg.GetWindowRect(&W);
  // Below the splitter's top, the path edits take rows 24 to 42 and the lists start at 43, on each
  // side of the splitter, down to its bottom.
  m_leftEditRect = ToClient(&m_dlg, W.left + 3, S.top + 24, S.left - 1, S.top + 42);
  m_rightEditRect = ToClient(&m_dlg, S.right + 1, S.top + 24, W.right - 3, S.top + 42);
  m_rightListRect = ToClient(&m_dlg, S.right + 1, S.top + 43, W.right - 3, S.bottom);
  m_leftListRect = ToClient(&m_dlg, W.left + 3, S.top + 43, S.left - 1, S.bottom);
}

void CWindowLayout::MoveSplitterTo(CSplitterBar& bar, const CRect& startRect, int nPreset) {
  CRect W, rc;
  m_dlg.GetWindowRect(&W);
  bar.GetWindowRect(&rc);
  // The bar keeps its width; the left and right presets put it 10 pixels inside the window's edge.
  const int width = rc.Width();
  if (nPreset == kLeft) {
    rc.left = W.left + 10;
    rc.right = rc.left + width;
  } else if (nPreset == kRight) {
    rc.right = W.right - 10;
    rc.left = rc.right - width;
  }
  // The start rectangle is already in client coordinates, so only a moved rectangle is converted.
  if (nPreset == kReset) {
    rc = startRect;
  } else {
    m_dlg.ScreenToClient(&rc);
  }
  bar.MoveWindow(&rc, FALSE);
  bar.Relayout();
}

void CWindowLayout::SplitPreset(UINT nMessage) {
  // Requires the nine preset messages to be consecutive from WM_VIEWSPLIT_LEFT. For example,
  // WM_VIEWSPLIT_LEFT + 4 gives group 1 and preset 1, so only the list splitter goes back to its
  // start.
  const int offset = static_cast<int>(nMessage - WM_VIEWSPLIT_LEFT);
  const int nPreset = offset % 3;
  const int group = offset / 3;  // 0 the view bar, 1 the list bar, 2 both
  if (group != 1) MoveSplitterTo(m_dlg.m_viewSplitter, m_viewSplitRect, nPreset);
  if (group != 0) MoveSplitterTo(m_dlg.m_listSplitter, m_listSplitRect, nPreset);
  // Both bars are moved before either set of rectangles is measured again.
  if (group != 1) SplitterMoved(IDC_VIEW_SPLITTER);
  if (group != 0) SplitterMoved(IDC_LIST_SPLITTER);
}

void CWindowLayout::ShowLayoutWindows(int nShow) {
  // Parts not yet created are skipped. The pane controls shown or hidden depend on the filer mode,
  // and an ID that GetDlgItem finds no control for is skipped too.
  for (CWnd* pWnd : {static_cast<CWnd*>(&m_dlg.m_infoPane), static_cast<CWnd*>(&m_dlg.m_viewBar),
                     static_cast<CWnd*>(&m_dlg.m_folderBar), static_cast<CWnd*>(&m_dlg.m_viewSplitter),
                     static_cast<CWnd*>(&m_dlg.m_listSplitter)})
    if (pWnd->m_hWnd != NULL) pWnd->ShowWindow(nShow);
  const UINT onePane[] = {IDC_FOLDERLIST, IDC_FILELIST, IDC_COUNTLINE, IDC_PATHLINE};
  const UINT twoPanes[] = {IDC_LEFTPANE, IDC_RIGHTPANE, IDC_LEFTPATH, IDC_RIGHTPATH};
  for (UINT id : m_dlg.FilerMode() == kOnePane ? onePane : twoPanes) {
    CWnd* pWnd = m_dlg.GetDlgItem(id);
    if (pWnd != NULL) pWnd->ShowWindow(nShow);
  }
}

void CWindowLayout::PlaceInfoLine(const CRect& rc) {
  m_dlg.m_infoLine.ShowWindow(SW_HIDE);
  m_dlg.m_infoLine.MoveWindow(&rc);
  m_dlg.m_infoLine.ShowWindow(SW_SHOW);
}

void CWindowLayout::ToggleZoom() {
  if (!m_dlg.m_bViewZoomed) {
    ShowLayoutWindows(SW_HIDE);
    PlaceInfoLine(m_zoomInfoRect);
    m_dlg.m_viewPane.PlaceViews(m_zoomRect);
    m_dlg.m_windowBar.EnableButtons(FALSE);
    m_dlg.SetWindowBarIcon(IDC_WB_ZOOM, 66);
  } else {
    ShowLayoutWindows(SW_SHOW);
    // The information line goes back to the 18 pixels just above the view, where LayoutWindow
    // first put it.
    PlaceInfoLine(CRect(m_viewRect.left, m_viewRect.top - 19, m_viewRect.right, m_viewRect.top - 1));
    m_dlg.m_viewPane.PlaceViews(m_viewRect);
    m_dlg.m_windowBar.EnableButtons(TRUE);
    m_dlg.DisableListStyleButtonsWithoutList();
    m_dlg.SetWindowBarIcon(IDC_WB_ZOOM, 65);
  }
  // Flipped last, so both branches test the state as it was before the toggle.
  m_dlg.m_bViewZoomed = !m_dlg.m_bViewZoomed;
}

void CWindowLayout::ShowAllPanes() {
  ShowLayoutWindows(SW_SHOW);
  PlaceInfoLine(CRect(m_viewRect.left, m_viewRect.top - 19, m_viewRect.right, m_viewRect.top - 1));
  // Sets the flag outright, so it holds whichever state the view was in.
  m_dlg.m_bViewZoomed = 0;
  m_dlg.m_windowBar.EnableButtons(TRUE);
  m_dlg.SetWindowBarIcon(IDC_WB_ZOOM, 65);
}

void CWindowLayout::SplitterMoved(UINT nSplitter) {
  const BOOL bViewSplitter = nSplitter == IDC_VIEW_SPLITTER;
  if (bViewSplitter)
    CalcViewPaneRect();
  else
    CalcListRects();
  m_dlg.m_viewPane.SplitterMoved(bViewSplitter);
}

BOOL CWindowLayout::OnLayoutMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  *pResult = 0;
  // lParam carries the moved splitter's control ID; only this message sets the result to 1.
  if (message == WM_SPLITTER_MOVED) {
    SplitterMoved(static_cast<UINT>(lParam));
    *pResult = 1;
    return TRUE;
  }
  // The presets are taken as one contiguous block of message values.
  if (message >= WM_VIEWSPLIT_LEFT && message <= WM_BOTHSPLIT_RIGHT) {
    SplitPreset(message);
    return TRUE;
  }
  if (message == WM_ZOOM_VIEW) {
    ToggleZoom();
    return TRUE;
  }
  return FALSE;
}
