// The main window's layout: computed once from the fixed window size, then
// changed only by the splitters, the maximised view and the filer style.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include <initializer_list>

#include "AppSettings.h"
#include "window/MainMessages.h"
#include "resource.h"

namespace {

// Client rectangle of a screen rectangle.
CRect ToClient(CWnd* pWnd, int left, int top, int right, int bottom) {
  CRect rc(left, top, right, bottom);
  pWnd->ScreenToClient(&rc);
  return rc;
}

}  // namespace

void CMainFilerDlg::LayoutWindow() {
  m_viewSplitter.Attach(this, IDC_VIEW_SPLITTER);
  m_viewSplitter.SetMargins(5, 5);
  m_listSplitter.Attach(this, IDC_LIST_SPLITTER);
  m_listSplitter.SetMargins(5, 5);

  CRect W, client, barClient;
  GetWindowRect(&W);
  GetClientRect(&client);
  m_windowBar.Create(CWindowBarDlg::IDD, this);
  m_windowBar.SetDlgCtrlID(IDD_WINDOW_BAR);
  m_windowBar.GetClientRect(&barClient);
  const int Wc = client.Width(), Hc = client.Height(), Hb = barClient.Height();
  const int T = W.bottom - Hc - 2;
  const int Y1 = T + Hb;
  const int H = (Hc - 2 * Hb - 42) / 2;
  const int X = W.left + Wc / 2;
  const int Y2 = Y1 + 2 * H + Hb + 3;

  m_windowBar.MoveWindow(ToClient(this, W.left + 3, T, W.right - 3, Y1));
  m_windowBar.ShowWindow(SW_SHOW);

  m_viewSplitRect = ToClient(this, X - 1, Y1 + 1, X + 1, Y1 + H + 1);
  m_viewSplitter.MoveWindow(m_viewSplitRect);
  m_listSplitRect = ToClient(this, X - 1, Y1 + H + 2, X + 1, Y2);
  m_listSplitter.MoveWindow(m_listSplitRect);

  m_infoLine.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL,
                      ToClient(this, X + 1, Y1 + 1, W.right - 3, Y1 + 19), this, IDC_INFOLINE);
  m_infoLine.SetFont(GetFont());
  CalcViewPaneRect();

  m_viewBar.Create(CViewBarDlg::IDD, this);
  m_viewBar.SetDlgCtrlID(IDD_VIEW_BAR);
  m_viewBar.MoveWindow(ToClient(this, X + 1, Y1 + H + 2, W.right - 3, Y1 + H + 2 + Hb));
  m_viewBar.ShowWindow(SW_SHOW);

  // Placed here rather than docked: the window's own layout owns every edge.
  m_statusBar.CreateEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
                       ToClient(this, W.left + 3, Y2, W.right - 3, Y2 + 18), this, IDC_MAIN_STATUSBAR);
  m_statusBar.SetFont(GetFont());
  const int parts[2] = {(W.Width() - 6) * 3 / 5, -1};
  m_statusBar.SendMessage(SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));

  m_infoPane.Create(CFileInfoPane::IDD, this);
  m_infoPane.SetDlgCtrlID(IDD_INFO_PANE);
  m_infoPane.MoveWindow(ToClient(this, W.left + 3, Y1 + 1, X - 1, Y1 + H + 1));
  m_infoPane.ShowWindow(SW_SHOW);

  m_folderBar.Create(CFolderBarDlg::IDD, this);
  m_folderBar.SetDlgCtrlID(IDD_FOLDER_BAR);
  m_folderBar.MoveWindow(ToClient(this, W.left + 3, Y1 + H + 2, X - 1, Y1 + H + 2 + Hb));
  m_folderBar.ShowWindow(SW_SHOW);

  m_panes.CreatePathEdits();
  m_panes.CreateFolderList();

  m_zoomRect = ToClient(this, W.left + 3, Y1 + 20, W.right - 3, Y2);
  m_zoomInfoRect = ToClient(this, W.left + 3, Y1 + 1, W.right - 3, Y1 + 19);
  m_startWindowRect = W;

  m_viewSplitter.AddLeftControl(IDD_INFO_PANE);
  m_viewSplitter.AddRightControl(IDC_INFOLINE);
  m_listSplitter.AddLeftControl(IDD_FOLDER_BAR);
  m_listSplitter.AddRightControl(IDD_VIEW_BAR);
  m_viewSplitter.Relayout();
  m_listSplitter.Relayout();
}

void CMainFilerDlg::CalcViewPaneRect() {
  CRect S, W;
  m_viewSplitter.GetWindowRect(&S);
  GetWindowRect(&W);
  m_viewRect = ToClient(this, S.right + 1, S.top + 19, W.right - 3, S.bottom);
}

void CMainFilerDlg::CalcListRects() {
  CRect S, W;
  m_listSplitter.GetWindowRect(&S);
  GetWindowRect(&W);
  m_leftEditRect = ToClient(this, W.left + 3, S.top + 24, S.left - 1, S.top + 42);
  m_rightEditRect = ToClient(this, S.right + 1, S.top + 24, W.right - 3, S.top + 42);
  m_rightListRect = ToClient(this, S.right + 1, S.top + 43, W.right - 3, S.bottom);
  m_leftListRect = ToClient(this, W.left + 3, S.top + 43, S.left - 1, S.bottom);
}

CRect CMainFilerDlg::ListRect(ListPlace nPlace, BOOL bMeasure) {
  if (bMeasure) CalcListRects();
  const CRect* const rects[] = {&m_leftListRect, &m_rightListRect, &m_leftEditRect, &m_rightEditRect};
  return *rects[nPlace];
}

void CMainFilerDlg::UpdateAllData(BOOL bSave) {
  UpdateData(bSave);
  if (m_infoPane.m_hWnd != NULL) m_infoPane.UpdateData(bSave);
}

LRESULT CMainFilerDlg::OnSplitterMoved(WPARAM, LPARAM lParam) {
  CWnd* pWeb = GetDlgItem(IDC_WEBVIEW);
  CWnd* pAudio = GetDlgItem(IDC_REALAUDIO);
  auto replace = [this](CWnd* pWnd) {
    pWnd->ShowWindow(SW_HIDE);
    pWnd->MoveWindow(m_viewRect);
    pWnd->ShowWindow(SW_SHOW);
  };
  if (static_cast<UINT>(lParam) == IDC_VIEW_SPLITTER) {
    CalcViewPaneRect();
    // The views that follow the splitter by themselves need nothing more; the
    // others are placed again here.
    if (m_bRealAudioShown && pAudio != NULL)
      replace(pAudio);
    else if (m_bWebShown && pWeb != NULL)
      replace(pWeb);
    PlaceUntrackedViews();
    return 1;
  }
  CalcListRects();
  if (m_bWebShown && pWeb != NULL)
    replace(pWeb);
  else if (m_bRealAudioShown && pAudio != NULL)
    replace(pAudio);
  return 1;
}
