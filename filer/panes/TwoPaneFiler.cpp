// The two-pane filer: two lists of a folder's subfolders and files side by
// side, one of them active; the current folder is always the active pane's.
#include <commctrl.h>
#include <shellapi.h>

#include "BrineFarrowApp.h"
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

void CMainFilerDlg::SetPaneTitle() { SetWindowText(kTitlePrefix + FolderTitleName(m_strCurFolder)); }

void CMainFilerDlg::PaneReading() {
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(UiTextPtr(IDS_FILER_STATUS_READING)));
}

// The listed folder is saved at once: it is where the next start opens.
void CMainFilerDlg::PaneListed() {
  RememberCurrentFolder();
  ResetSortButtons();
}

void CMainFilerDlg::RememberCurrentFolder() {
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  SetPaneTitle();
}

void CMainFilerDlg::PaneActivated() {
  m_bIdentifying = 1;
  RememberCurrentFolder();
  IdentifySelectedFile();
  SelectCurrentDrive();
  m_bIdentifying = 0;
}

void CMainFilerDlg::PaneEntered() {
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  SelectCurrentDrive();
}

void CMainFilerDlg::ListBothPanes() {
  m_rightPane.Clear();
  m_leftPane.ListFolder();
  m_rightPane.m_items.AddTail(&m_leftPane.m_items);
  for (CFilerPane* pPane : {&m_leftPane, &m_rightPane}) {
    pPane->Fill();
    pPane->m_strFolder = m_strCurFolder;
    if (pPane->PathLine().m_hWnd != NULL) pPane->PathLine().SetWindowText(m_strCurFolder);
  }
  PaneListed();
}

void CMainFilerDlg::RefreshActivePane() {
  ClearViewPane();
  ActivePane().m_strFolder = m_strCurFolder;
  OtherPane().DropSelection();
  ActivePane().Relist();
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  m_viewPane.ShowDriveList();
  SelectCurrentDrive();
}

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
    m_leftPane.ShowPathLine(m_strCurFolder);
    m_rightPane.ShowPathLine(m_strCurFolder);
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

void CTwoPaneLayout::Refresh() { m_dlg.RefreshActivePane(); }

void CTwoPaneLayout::RelistFiles() { m_dlg.ActivePane().Relist(); }

void CTwoPaneLayout::Sort(short nDirection, short nKey) {
  if (m_dlg.m_bPaneListsExist) m_dlg.ActivePane().SortBy(nDirection, nKey, *m_dlg.m_pSettings);
}

void CTwoPaneLayout::ShowSorted() {
  if (m_dlg.m_bPathEditsExist) m_dlg.ActivePane().ShowPathLine(m_dlg.ActivePane().m_strFolder);
}

BOOL CTwoPaneLayout::TakeSelection(CStringArray& names, BOOL bFilesOnly) {
  return m_dlg.TakePaneSelection(names, bFilesOnly ? 1 : 0);
}

CFilerPane::Selection CTwoPaneLayout::ReadSelection() { return m_dlg.ActivePane().ReadSelection(); }

void CTwoPaneLayout::ListDroppedFolder() { m_dlg.RefreshActivePane(); }

void CTwoPaneLayout::SelectName(const CString& strName) { m_dlg.ActivePane().SelectName(strName); }

void CTwoPaneLayout::ShowDroppedFolder() { m_dlg.RefreshActivePane(); }
