// The two-pane filer: two lists of a folder's subfolders and files side by
// side, one of them active; the current folder is always the active pane's.
#include <commctrl.h>
#include <shellapi.h>

#include "AppSettings.h"
#include "Files.h"
#include "PathNames.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

const char kTitlePrefix[] = "BrineFarrow v0.03 - ";

// The folder's own name, or its drive for a root.
CString FolderTitleName(const CString& strFolder) {
  if (strFolder.GetLength() <= 3) return strFolder.Left(2);
  CString strPath = strFolder;
  if (strPath[strPath.GetLength() - 1] == '\\') strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

}  // namespace

void CMainFilerDlg::SetPaneLine(CWnd& line, const CString& strFolder) {
  if (line.m_hWnd == NULL) return;
  line.SetWindowText(strFolder);
  SetLineTip(line, strFolder);
}

void CMainFilerDlg::SetPaneTitle() { SetWindowText(kTitlePrefix + FolderTitleName(m_strCurFolder)); }

void CMainFilerDlg::ListPane(CFilerPane& pane) {
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(UiTextPtr(IDS_FILER_TWOPANEFILER_50)));
  pane.Clear();
  pane.List(m_strCurFolder, *this);
}

// The listed folder is saved at once: it is where the next start opens.
void CMainFilerDlg::FinishPaneListing(CFilerPane& pane) {
  pane.Fill();
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  ResetSortButtons();
  pane.SetSelectionMade(FALSE);
  SetPaneLine(pane.PathLine(), pane.m_strFolder);
  SetPaneTitle();
}

void CMainFilerDlg::ListBothPanes() {
  m_rightPane.Clear();
  ListPane(m_leftPane);
  m_rightPane.m_items.AddTail(&m_leftPane.m_items);
  for (CFilerPane* pPane : {&m_leftPane, &m_rightPane}) {
    pPane->Fill();
    pPane->m_strFolder = m_strCurFolder;
    if (pPane->PathLine().m_hWnd != NULL) pPane->PathLine().SetWindowText(m_strCurFolder);
  }
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  ResetSortButtons();
  SetPaneTitle();
}

void CMainFilerDlg::RelistPane(CFilerPane& pane) {
  pane.SetRedraw(FALSE);
  ListPane(pane);
  FinishPaneListing(pane);
  pane.SetRedraw(TRUE);
  pane.Invalidate();
}

void CMainFilerDlg::DropPaneSelection(CFilerPane& other) {
  if (!other.HasSelectionMade()) return;
  other.SetRedraw(FALSE);
  other.ResetContent();
  FinishPaneListing(other);
  other.SetRedraw(TRUE);
  other.Invalidate();
}

void CMainFilerDlg::RefreshActivePane() {
  ClearViewPane();
  ActivePane().m_strFolder = m_strCurFolder;
  DropPaneSelection(OtherPane());
  RelistPane(ActivePane());
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  ShowDriveList();
  SelectCurrentDrive();
}

void CMainFilerDlg::PaneSelChange(CFilerPane& pane) {
  if (m_bIdentifying || CheckCurrentFolder() != 0) return;
  m_bIdentifying = 1;
  CFilerPane& other = &pane == &m_leftPane ? m_rightPane : m_leftPane;
  pane.SetSelectionMade(TRUE);
  m_strCurFolder = pane.m_strFolder;
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  SetPaneTitle();
  other.SetActive(FALSE);
  pane.SetActive(TRUE);
  IdentifySelectedFile();
  SelectCurrentDrive();
  m_bIdentifying = 0;
}

void CMainFilerDlg::OnLeftPaneSelChange() { PaneSelChange(m_leftPane); }
void CMainFilerDlg::OnRightPaneSelChange() { PaneSelChange(m_rightPane); }

void CMainFilerDlg::PaneDblClk(CFilerPane& pane) {
  if (pane.GetSelCount() != 1) return;
  int nItem = -1;
  pane.GetSelItems(1, &nItem);
  CString strName;
  pane.GetItemName(nItem, strName);
  if (!pane.IsItemFolder(nItem)) {
    RunDoubleClickedFile(m_strCurFolder + strName);
    return;
  }
  DropPaneSelection(&pane == &m_leftPane ? m_rightPane : m_leftPane);
  const BOOL bUp = pane.IsItemParent(nItem);
  CString strNew, strLeft;
  if (bUp) {
    if (m_strCurFolder.GetLength() <= 3) return;  // a root has nothing above it
    SplitPath(m_strCurFolder, strNew, strLeft, 2);
  } else {
    strNew.Format("%s%s\\", static_cast<LPCTSTR>(m_strCurFolder), static_cast<LPCTSTR>(strName));
  }
  if (!IsFolderAccessible(strNew)) return;
  m_strCurFolder = strNew;
  pane.m_strFolder = strNew;
  pane.SetRedraw(FALSE);
  ListPane(pane);
  FinishPaneListing(pane);
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  if (bUp) {
    // The folder just left is selected, found by exact comparison.
    const int nLeft = pane.FindItem("d" + strLeft);
    if (nLeft >= 0) pane.SetSel(nLeft, TRUE);
  }
  pane.SetRedraw(TRUE);
  pane.Invalidate();
  SelectCurrentDrive();
}

void CMainFilerDlg::OnLeftPaneDblClk() { PaneDblClk(m_leftPane); }
void CMainFilerDlg::OnRightPaneDblClk() { PaneDblClk(m_rightPane); }

void CMainFilerDlg::StartRightPaneWatcher() { StartWatcher(m_watcherRight, 1, kRightWatcher); }

void CMainFilerDlg::StopRightPaneWatcher() {
  BackgroundThread& watcher = m_threads[kRightWatcher];
  if (watcher.hThread == NULL) return;
  if (watcher.pfnStop != NULL) watcher.pfnStop(watcher.pContext);
  // The watcher may be inside its callback, waiting for this thread to take
  // its message: messages are pumped, but never for longer than the bound.
  WaitForThreadsPumping(&watcher.hThread, 1, ::GetTickCount() + m_nWatcherWaitMs);
  watcher = BackgroundThread();
}

LRESULT CMainFilerDlg::OnTogglePanes(WPARAM, LPARAM) {
  if (m_bTogglingPanes || CheckCurrentFolder() != 0) return 0;
  m_bTogglingPanes = 1;
  if (FilerMode() != 2) {
    BuildCommandMenus(2);
    SetWindowBarIcon(IDC_WB_TOGGLE_PANES, 77);
    RefreshFiler();
    DestroyFileList();
    DestroyFolderList();
    DestroyPathEdits();
    m_nFilerMode = 2;
    CreatePathEdits();
    CreatePaneLists();
    ListBothPanes();
    m_leftPane.ShowWindow(SW_SHOW);
    m_rightPane.ShowWindow(SW_SHOW);
    SetPaneLine(m_leftPath, m_strCurFolder);
    SetPaneLine(m_rightPath, m_strCurFolder);
    ShowFolderDate("");
    m_leftPane.SetActive(TRUE);
    m_rightPane.SetActive(FALSE);
    StartRightPaneWatcher();
  } else {
    BuildCommandMenus(1);
    SetWindowBarIcon(IDC_WB_TOGGLE_PANES, 78);
    StopRightPaneWatcher();
    DestroyPaneLists();
    DestroyPathEdits();
    m_nFilerMode = 1;
    CreatePathEdits();
    CreateFolderList();
    CreateFileList();
    RefreshFiler();
    ShowFolderDate("");
  }
  m_bTogglingPanes = 0;
  return 0;
}
