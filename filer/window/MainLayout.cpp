// The lists and path lines the filer style makes and destroys in the
// layout's rectangles (WindowLayout.h), and the window bar's pictures.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include <initializer_list>

#include "AppSettings.h"
#include "window/MainMessages.h"
#include "resource.h"

namespace {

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

void CMainFilerDlg::CreateFileList() {
  // A minimised window has no size to measure: the rectangle of before stays.
  if (!IsIconic()) m_layout.CalcRightListRect();
  m_fileList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                      kListBoxStyle | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, m_layout.m_rightListRect, this,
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
  if (!IsIconic()) m_layout.CalcLeftListRect();
  m_folderList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", kListBoxStyle | WS_VISIBLE, m_layout.m_leftListRect, this,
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
  if (!IsIconic()) m_layout.CalcPathEditRects();
  const BOOL bTwoPanes = FilerMode() == 2;
  const UINT nLeft = bTwoPanes ? IDC_LEFTPATH : IDC_PATHLINE;
  const UINT nRight = bTwoPanes ? IDC_RIGHTPATH : IDC_COUNTLINE;
  const DWORD style = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL;
  m_rightPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, m_layout.m_rightEditRect, this, nRight);
  m_rightPath.SetFont(GetFont());
  m_leftPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, m_layout.m_leftEditRect, this, nLeft);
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
  m_layout.CalcRightListRect();
  m_layout.CalcLeftListRect();
  const DWORD style = kListBoxStyle | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT;
  m_rightPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, m_layout.m_rightListRect, this, IDC_RIGHTPANE);
  m_rightPane.SetFont(GetFont());
  m_leftPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, m_layout.m_leftListRect, this, IDC_LEFTPANE);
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

void CMainFilerDlg::DisableListStyleButtonsWithoutList() {
  if (GetDlgItem(IDC_DRIVELIST) != NULL || GetDlgItem(IDC_ARCHIVELISTBOX) != NULL ||
      GetDlgItem(IDC_ARCHIVELISTVIEW) != NULL)
    return;
  for (UINT id : {IDC_WB_LISTSTYLE_SHIFT, IDC_WB_LISTSTYLE_SWITCH}) m_windowBar.GetDlgItem(id)->EnableWindow(FALSE);
}
