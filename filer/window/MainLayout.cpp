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

// The lists keep their own copies of the texts (LBS_HASSTRINGS): see FilerLists.h.
const DWORD kListBoxStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY;

void HideAndDestroy(CWnd& wnd) {
  if (wnd.m_hWnd == NULL) return;
  wnd.ShowWindow(SW_HIDE);
  wnd.DestroyWindow();
}

// The list splitter's controls after a part of the list area went: exactly
// the windows that remain.
void RegisterRemaining(CSplitterBar& bar, std::initializer_list<UINT> left, std::initializer_list<UINT> right) {
  bar.ClearControls();
  for (UINT id : left) bar.AddLeftControl(id);
  for (UINT id : right) bar.AddRightControl(id);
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

  CreatePathEdits();
  CreateFolderList();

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

void CMainFilerDlg::CalcRightListRect() {
  CRect S, W;
  m_listSplitter.GetWindowRect(&S);
  GetWindowRect(&W);
  m_rightListRect = ToClient(this, S.right + 1, S.top + 43, W.right - 3, S.bottom);
}

void CMainFilerDlg::CalcLeftListRect() {
  CRect S, W;
  m_listSplitter.GetWindowRect(&S);
  GetWindowRect(&W);
  m_leftListRect = ToClient(this, W.left + 3, S.top + 43, S.left - 1, S.bottom);
}

void CMainFilerDlg::CalcPathEditRects() {
  CRect S, W;
  m_listSplitter.GetWindowRect(&S);
  GetWindowRect(&W);
  m_leftEditRect = ToClient(this, W.left + 3, S.top + 24, S.left - 1, S.top + 42);
  m_rightEditRect = ToClient(this, S.right + 1, S.top + 24, W.right - 3, S.top + 42);
}

void CMainFilerDlg::CalcListRects() {
  CalcPathEditRects();
  CalcRightListRect();
  CalcLeftListRect();
}

void CMainFilerDlg::CreateFileList() {
  // A minimised window has no size to measure: the rectangle of before stays.
  if (!IsIconic()) CalcRightListRect();
  m_fileList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                      kListBoxStyle | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, m_rightListRect, this,
                      IDC_FILELIST);
  m_fileList.SetFont(GetFont());
  m_bFileListExists = 1;
  m_listSplitter.AddRightControl(IDC_FILELIST);
}

void CMainFilerDlg::DestroyFileList() {
  HideAndDestroy(m_fileList);
  m_bFileListExists = 0;
  RegisterRemaining(m_listSplitter, {IDD_FOLDER_BAR, IDC_PATHLINE, IDC_FOLDERLIST}, {IDD_VIEW_BAR, IDC_COUNTLINE});
}

void CMainFilerDlg::CreateFolderList() {
  if (!IsIconic()) CalcLeftListRect();
  m_folderList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", kListBoxStyle | WS_VISIBLE, m_leftListRect, this,
                        IDC_FOLDERLIST);
  m_folderList.SetFont(GetFont());
  m_bFolderListExists = 1;
  m_listSplitter.AddLeftControl(IDC_FOLDERLIST);
}

void CMainFilerDlg::DestroyFolderList() {
  HideAndDestroy(m_folderList);
  m_bFolderListExists = 0;
  RegisterRemaining(m_listSplitter, {IDD_FOLDER_BAR, IDC_PATHLINE}, {IDD_VIEW_BAR, IDC_COUNTLINE});
}

void CMainFilerDlg::CreatePathEdits() {
  if (!IsIconic()) CalcPathEditRects();
  const BOOL bTwoPanes = FilerMode() == 2;
  const UINT nLeft = bTwoPanes ? IDC_LEFTPATH : IDC_PATHLINE;
  const UINT nRight = bTwoPanes ? IDC_RIGHTPATH : IDC_COUNTLINE;
  const DWORD style = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL;
  m_rightPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, m_rightEditRect, this, nRight);
  m_rightPath.SetFont(GetFont());
  m_leftPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, m_leftEditRect, this, nLeft);
  m_leftPath.SetFont(GetFont());
  m_bPathEditsExist = 1;
  m_leftPane.SetSelectionLine(bTwoPanes ? m_leftPath : m_rightPath);
  m_listSplitter.AddRightControl(nRight);
  m_listSplitter.AddLeftControl(nLeft);
}

void CMainFilerDlg::DestroyPathEdits() {
  HideAndDestroy(m_leftPath);
  HideAndDestroy(m_rightPath);
  m_bPathEditsExist = 0;
  RegisterRemaining(m_listSplitter, {IDD_FOLDER_BAR}, {IDD_VIEW_BAR});
}

void CMainFilerDlg::CreatePaneLists() {
  CalcRightListRect();
  CalcLeftListRect();
  const DWORD style = kListBoxStyle | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT;
  m_rightPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, m_rightListRect, this, IDC_RIGHTPANE);
  m_rightPane.SetFont(GetFont());
  m_leftPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, m_leftListRect, this, IDC_LEFTPANE);
  m_leftPane.SetFont(GetFont());
  m_bPaneListsExist = 1;
  m_listSplitter.AddRightControl(IDC_RIGHTPANE);
  m_listSplitter.AddLeftControl(IDC_LEFTPANE);
}

void CMainFilerDlg::DestroyPaneLists() {
  HideAndDestroy(m_leftPane);
  HideAndDestroy(m_rightPane);
  m_bPaneListsExist = 0;
  RegisterRemaining(m_listSplitter, {IDD_FOLDER_BAR, IDC_LEFTPATH}, {IDD_VIEW_BAR, IDC_RIGHTPATH});
}

void CMainFilerDlg::UpdateAllData(BOOL bSave) {
  UpdateData(bSave);
  if (m_infoPane.m_hWnd != NULL) m_infoPane.UpdateData(bSave);
}

LRESULT CMainFilerDlg::OnSplitterMoved(WPARAM, LPARAM lParam) {
  const BOOL bViewSplitter = static_cast<UINT>(lParam) == IDC_VIEW_SPLITTER;
  if (bViewSplitter)
    CalcViewPaneRect();
  else
    CalcListRects();
  m_viewPane.SplitterMoved(bViewSplitter);
  return 1;
}
