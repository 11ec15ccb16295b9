// The two-pane filer: two lists of a folder's subfolders and files side by
// side, one of them active; the current folder is always the active pane's.
#include <commctrl.h>
#include <shellapi.h>

#include "BrineFarrowApp.h"
#include "panes/FilerPanes.h"
#include "window/MainMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

const char kTitlePrefix[] = "BrineFarrow v0.03 - ";

// The folder's own name, or its drive for a root.
CString FolderTitleName(const CString& strFolder) {
  // A root such as "C:\" shows as "C:".
  if (strFolder.GetLength() <= 3) return strFolder.Left(2);
  CString strPath = strFolder;
  // A trailing '\' is dropped first, so "D:\Work\Logs\" gives "Logs".
  if (strPath[strPath.GetLength() - 1] == '\\') strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath.Mid(strPath.ReverseFind('\\') + 1);
}

}  // namespace

void CFilerPanes::SetPaneTitle() { m_owner.SetWindowText(kTitlePrefix + FolderTitleName(m_strCurFolder)); }

void CFilerPanes::PaneReading() {
  m_window.ShowStatusText(1, UiTextPtr(IDS_FILER_STATUS_READING));
}

// The listed folder is saved at once: it is where the next start opens.
void CFilerPanes::PaneListed() {
  RememberCurrentFolder();
  ResetSortButtons();
}

void CFilerPanes::RememberCurrentFolder() {
  m_pSettings->RememberStartFolder(m_strCurFolder);
  SetPaneTitle();
}

void CFilerPanes::PaneActivated() {
  // m_bIdentifying is 1 for the length of these calls and back to 0 after them.
  m_bIdentifying = 1;
  RememberCurrentFolder();
  m_window.IdentifySelectedFile();
  SelectCurrentDrive();
  m_bIdentifying = 0;
}

void CFilerPanes::PaneEntered() {
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  SelectCurrentDrive();
}

// Only the left pane reads the folder. The cleared right pane takes a copy of its items, so both
// show the same listing. Each pane's folder and path line then take the current folder before the
// start folder is saved and the sort buttons are reset.
void CFilerPanes::ListBothPanes() {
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

void CFilerPanes::RefreshActivePane() {
  m_window.ClearViewPane();
  // The active pane takes the current folder before it re-lists, and the other pane's selection is
  // dropped.
  ActivePane().m_strFolder = m_strCurFolder;
  OtherPane().DropSelection();
  ActivePane().Relist();
  m_window.FreeInfoPane();
  m_window.ShowDriveList();
  SelectCurrentDrive();
}

void CFilerPanes::StartRightPaneWatcher() { StartWatcher(m_watcherRight, 1); }

void CFilerPanes::StopRightPaneWatcher() { m_window.EndRightWatcherThread(m_nWatcherWaitMs); }

LRESULT CFilerPanes::OnTogglePanes(WPARAM, LPARAM) {
  // The flag turns away a toggle that arrives while this one runs; the window thread can pump
  // messages while it waits for a watcher thread here.
  if (m_bTogglingPanes || CheckCurrentFolder() != 0) return 0;
  m_bTogglingPanes = 1;
  if (m_window.FilerMode() != kTwoPanes) {
    m_window.SetFilerMode(kTwoPanes);
    m_window.BuildCommandMenus(kTwoPanes);
    m_window.SetWindowBarIcon(IDC_WB_TOGGLE_PANES, 77);
    RefreshFiler();
    DestroyFileList();
    DestroyFolderList();
    DestroyPathEdits();
    m_window.SetFilerMode(kTwoPanes);
    CreatePathEdits();
    CreatePaneLists();
    ListBothPanes();
    m_leftPane.ShowWindow(SW_SHOW);
    m_rightPane.ShowWindow(SW_SHOW);
    m_leftPane.ShowPathLine(m_strCurFolder);
    m_rightPane.ShowPathLine(m_strCurFolder);
    ShowFolderDate("");
    // The left pane starts active. The right pane's watcher is started last, in mode 1, once both
    // lists exist.
    m_leftPane.SetActive(TRUE);
    m_rightPane.SetActive(FALSE);
    StartRightPaneWatcher();
  } else {
    m_window.SetFilerMode(kOnePane);
    m_window.BuildCommandMenus(kOnePane);
    m_window.SetWindowBarIcon(IDC_WB_TOGGLE_PANES, 78);
    // The right watcher's thread is ended, waiting up to m_nWatcherWaitMs, before the pane lists
    // are destroyed.
    StopRightPaneWatcher();
    DestroyPaneLists();
    DestroyPathEdits();
    m_window.SetFilerMode(kOnePane);
    CreatePathEdits();
    CreateFolderList();
    CreateFileList();
    RefreshFiler();
    ShowFolderDate("");
  }
  m_bTogglingPanes = 0;
  return 0;
}

void CTwoPaneLayout::Refresh() { m_panes.RefreshActivePane(); }

void CTwoPaneLayout::RelistFiles() { m_panes.ActivePane().Relist(); }

void CTwoPaneLayout::Sort(short nDirection, short nKey) {
  // Sorting is skipped while the pane lists do not exist; the path line below likewise needs the
  // path edits.
  if (m_panes.m_bPaneListsExist) m_panes.ActivePane().SortBy(nDirection, nKey, *m_panes.m_pSettings);
}

void CTwoPaneLayout::ShowSorted() {
  if (m_panes.m_bPathEditsExist) m_panes.ActivePane().ShowPathLine(m_panes.ActivePane().m_strFolder);
}

BOOL CTwoPaneLayout::TakeSelection(CStringArray& names, BOOL bFilesOnly) {
  return m_panes.TakePaneSelection(names, bFilesOnly ? 1 : 0);
}

CFilerPane::Selection CTwoPaneLayout::ReadSelection() { return m_panes.ActivePane().ReadSelection(); }

void CTwoPaneLayout::ListDroppedFolder() { m_panes.RefreshActivePane(); }

void CTwoPaneLayout::SelectName(const CString& strName) { m_panes.ActivePane().SelectName(strName); }

void CTwoPaneLayout::ShowDroppedFolder() { m_panes.RefreshActivePane(); }
