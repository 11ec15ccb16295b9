// The two-pane filer: two lists of a folder's subfolders and files side by
// side, one of them active; the current folder is always the active pane's.
#include <commctrl.h>
#include <shellapi.h>

#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"

namespace {

const char kTitlePrefix[] = "BrineFarrow v0.03 - ";

// The folder's own name, or its drive for a root.
CString FolderTitleName(const CString& strFolder) {
  if (strFolder.GetLength() <= 3) return strFolder.Left(2);
  CString strPath = strFolder;
  if (strPath[strPath.GetLength() - 1] == '\\') strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

void FillPaneBox(CPaneListBox& pane, const CStringList& items) {
  if (pane.m_hWnd == NULL) return;
  pane.SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(items.GetCount()), 0);
  for (POSITION pos = items.GetHeadPosition(); pos != NULL;) {
    const CString& strItem = items.GetNext(pos);
    if (strItem.GetLength() > 1 && strItem[0] == 'f' && pane.GetIconIndex(strItem.Mid(1)) == 0)
      pane.AddExtensionIcon(strItem.Mid(1));
    pane.AddString(strItem);
  }
}

}  // namespace

void CMainFilerDlg::SetPaneLine(CWnd& line, const CString& strFolder) {
  if (line.m_hWnd == NULL) return;
  line.SetWindowText(strFolder);
  SetLineTip(line, strFolder);
}

void CMainFilerDlg::SetPaneTitle() { SetWindowText(kTitlePrefix + FolderTitleName(m_strCurFolder)); }

void CMainFilerDlg::ClearPane(int nWhich) {
  if (nWhich != 2) {
    if (m_leftPane.m_hWnd != NULL) m_leftPane.ResetContent();
    theApp.m_lstLeftPane.RemoveAll();
  }
  if (nWhich != 1) {
    if (m_rightPane.m_hWnd != NULL) m_rightPane.ResetContent();
    theApp.m_lstRightPane.RemoveAll();
  }
}

void CMainFilerDlg::ListPane(int nWhich, BOOL bFolders) {
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>("→読込中"));
  CStringList& mine = nWhich == 2 ? theApp.m_lstRightPane : theApp.m_lstLeftPane;
  CStringList found;
  if (bFolders)
    // A root has no parent to go up to, whatever the file system lists.
    EnumerateFolders(m_strCurFolder, found, "d", m_strCurFolder.GetLength() > 3);
  else
    EnumerateFiles(m_strCurFolder, found, 'f', &mine);
  mine.AddTail(&found);
  if (nWhich != 1 && nWhich != 2) theApp.m_lstRightPane.AddTail(&found);
}

LRESULT CMainFilerDlg::OnPaneListed(WPARAM wParam, LPARAM) {
  const int nWhich = static_cast<int>(wParam);
  if (nWhich != 2) FillPaneBox(m_leftPane, theApp.m_lstLeftPane);
  if (nWhich != 1) FillPaneBox(m_rightPane, theApp.m_lstRightPane);
  if (nWhich != 1 && nWhich != 2) {
    m_strLeftFolder = m_strCurFolder;
    m_strRightFolder = m_strCurFolder;
    if (m_leftPath.m_hWnd != NULL) m_leftPath.SetWindowText(m_strLeftFolder);
    if (m_rightPath.m_hWnd != NULL) m_rightPath.SetWindowText(m_strRightFolder);
  }
  return 0;
}

void CMainFilerDlg::FinishPaneListing(int nWhich) {
  SendMessage(WM_PANE_LISTED, static_cast<WPARAM>(nWhich), 0);
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  ResetSortButtons();
  if (nWhich == 1) {
    m_leftPane.SetSelectionMade(FALSE);
    SetPaneLine(m_leftPath, m_strLeftFolder);
  } else if (nWhich == 2) {
    m_rightPane.SetSelectionMade(FALSE);
    SetPaneLine(m_rightPath, m_strRightFolder);
  }
  SetPaneTitle();
}

void CMainFilerDlg::RelistPane(int nWhich) {
  CPaneListBox& pane = nWhich == 2 ? m_rightPane : m_leftPane;
  pane.SetRedraw(FALSE);
  ClearPane(nWhich);
  ListPane(nWhich, TRUE);
  ListPane(nWhich, FALSE);
  FinishPaneListing(nWhich);
  pane.SetRedraw(TRUE);
  pane.Invalidate();
}

// The other pane's selection goes: its list is filled again from its items.
static void DropPaneSelection(CMainFilerDlg& dlg, CPaneListBox& other) {
  if (!other.HasSelectionMade()) return;
  other.SetRedraw(FALSE);
  other.ResetContent();
  dlg.FinishPaneListing(&other == &dlg.m_leftPane ? 1 : 2);
  other.SetRedraw(TRUE);
  other.Invalidate();
}

void CMainFilerDlg::RefreshActivePane() {
  ClearViewPane();
  const BOOL bLeft = m_leftPane.IsActive();
  (bLeft ? m_strLeftFolder : m_strRightFolder) = m_strCurFolder;
  DropPaneSelection(*this, bLeft ? m_rightPane : m_leftPane);
  RelistPane(bLeft ? 1 : 2);
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  ShowDriveList();
  SelectCurrentDrive();
}

void CMainFilerDlg::PaneSelChange(CPaneListBox& pane, CPaneListBox& other, BOOL bLeft) {
  if (m_bIdentifying || CheckCurrentFolder() != 0) return;
  m_bIdentifying = 1;
  pane.SetSelectionMade(TRUE);
  m_strCurFolder = bLeft ? m_strLeftFolder : m_strRightFolder;
  m_pSettings->m_strSettingSelectedFolder = m_strCurFolder;
  m_pSettings->SaveSelectedFolder();
  SetPaneTitle();
  other.SetActive(FALSE);
  pane.SetActive(TRUE);
  IdentifySelectedFile();
  SelectCurrentDrive();
  m_bIdentifying = 0;
}

void CMainFilerDlg::OnLeftPaneSelChange() { PaneSelChange(m_leftPane, m_rightPane, TRUE); }
void CMainFilerDlg::OnRightPaneSelChange() { PaneSelChange(m_rightPane, m_leftPane, FALSE); }

void CMainFilerDlg::PaneDblClk(CPaneListBox& pane, CPaneListBox& other, BOOL bLeft) {
  if (pane.GetSelCount() != 1) return;
  int nItem = -1;
  pane.GetSelItems(1, &nItem);
  CString strName;
  pane.GetItemName(nItem, strName);
  CFileUtil& util = theApp.m_fileUtil;
  if (!pane.IsItemFolder(nItem)) {
    RunDoubleClickedFile(m_strCurFolder + strName);
    return;
  }
  DropPaneSelection(*this, other);
  const BOOL bUp = pane.IsItemParent(nItem);
  CString strNew, strLeft;
  if (bUp) {
    if (m_strCurFolder.GetLength() <= 3) return;  // a root has nothing above it
    util.SplitPath(m_strCurFolder, strNew, strLeft, 2);
  } else {
    strNew.Format("%s%s\\", static_cast<LPCTSTR>(m_strCurFolder), static_cast<LPCTSTR>(strName));
  }
  if (!util.IsFolderAccessible(strNew)) return;
  m_strCurFolder = strNew;
  (bLeft ? m_strLeftFolder : m_strRightFolder) = strNew;
  pane.SetRedraw(FALSE);
  ClearPane(bLeft ? 1 : 2);
  ListPane(bLeft ? 1 : 2, TRUE);
  ListPane(bLeft ? 1 : 2, FALSE);
  FinishPaneListing(bLeft ? 1 : 2);
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  if (bUp) {
    // The folder just left is selected, found by exact comparison.
    const CStringList& items = bLeft ? theApp.m_lstLeftPane : theApp.m_lstRightPane;
    int i = 0;
    for (POSITION pos = items.GetHeadPosition(); pos != NULL; i++)
      if (items.GetNext(pos) == "d" + strLeft) {
        pane.SetSel(i, TRUE);
        break;
      }
  }
  pane.SetRedraw(TRUE);
  pane.Invalidate();
  SelectCurrentDrive();
}

void CMainFilerDlg::OnLeftPaneDblClk() { PaneDblClk(m_leftPane, m_rightPane, TRUE); }
void CMainFilerDlg::OnRightPaneDblClk() { PaneDblClk(m_rightPane, m_leftPane, FALSE); }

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
    m_pSettings->FilerMode = 2;
    CreatePathEdits();
    CreatePaneLists();
    ClearPane(0);
    ListPane(0, TRUE);
    ListPane(0, FALSE);
    FinishPaneListing(0);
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
    m_pSettings->FilerMode = 1;
    CreatePathEdits();
    CreateFolderList();
    CreateFileList();
    RefreshFiler();
    ShowFolderDate("");
  }
  m_bTogglingPanes = 0;
  return 0;
}
