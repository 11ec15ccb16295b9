// Files and folders dropped on the window from other programs, and the
// memory release's progress reports.
#include <shellapi.h>

#include <vector>

#include "ArchiveJob.h"
#include "Files.h"
#include "PathNames.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kMemFreeCaption = IDS_FILER_MEMORY_RELEASE_CAPTION;

// Drop lists hold paths of any length; each is read at the length it has.
CString DroppedPath(HDROP hDrop, UINT nIndex) {
  // Asked with no buffer, DragQueryFile gives the path's length without its terminator, so the
  // buffer gets one more character.
  const UINT nLength = ::DragQueryFile(hDrop, nIndex, NULL, 0);
  std::vector<char> buffer(nLength + 1);
  ::DragQueryFile(hDrop, nIndex, buffer.data(), nLength + 1);
  return CString(buffer.data());
}

}  // namespace

// Each dropped folder becomes the current folder. Each dropped file's folder becomes current and
// is listed, and the file's name is selected there. The last item decides the end: a file is
// identified, a folder is shown.
void CMainFilerDlg::OnDropFiles(HDROP hDropInfo) {
  {
    // m_bInfoPaneFree is guarded by the meter's lock.
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  if (m_bViewZoomed) ShowAllPanes();
  ClearViewPane();
  m_panes.ResetSortButtons();
  CFilerLayout& layout = m_panes.Layout();
  BOOL bLastWasFile = FALSE;
  BOOL bMovedForFile = FALSE;
  // An index of 0xFFFFFFFF asks for the number of dropped items.
  const UINT nItems = ::DragQueryFile(hDropInfo, 0xFFFFFFFF, NULL, 0);
  for (UINT i = 0; i < nItems; i++) {
    const CString strPath = DroppedPath(hDropInfo, i);
    const DWORD dwAttributes = ::GetFileAttributes(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // A folder, or a drive root that already ends in its separator.
      const CString strFolder = AppendBackslash(strPath);
      if (!IsFolderAccessible(strFolder)) continue;
      m_strCurFolder = strFolder;
      bLastWasFile = FALSE;
      continue;
    }
    CString strFolder, strName;
    SplitPath(strPath, strFolder, strName, 0);
    if (!IsFolderAccessible(strFolder)) continue;
    bLastWasFile = TRUE;
    // The first file always lists its folder, even one already current. After that, a folder is
    // listed only when it changes. For example, drops a\x, a\y, b\z list a once with x and y
    // selected, then list b.
    if (!bMovedForFile || strFolder != m_strCurFolder) {
      m_strCurFolder = strFolder;
      bMovedForFile = TRUE;
      layout.ListDroppedFolder();
    }
    layout.SelectName(strName);
  }
  ::DragFinish(hDropInfo);

  // Only the last accessible item counts here, even when earlier ones were files.
  if (bLastWasFile) {
    IdentifySelectedFile();
    m_panes.SelectCurrentDrive();
  } else {
    layout.ShowDroppedFolder();
    m_panes.ShowFolderDate("");
  }
  SetForegroundWindow();
  m_panes.TrackFolder(m_strCurFolder);
  m_panes.m_history.AddVisitedFolder(m_strCurFolder, TRUE);
}

LRESULT CMainFilerDlg::OnMemFreeBegin(WPARAM, LPARAM) {
  CProgressCtrl& progress = m_infoPane.m_progress;
  if (progress.m_hWnd == NULL) return 0;
  // The release reports its progress as a percentage from 0 to 100.
  progress.SetRange(0, 100);
  progress.SetPos(0);
  progress.SetStep(1);
  return 0;
}

LRESULT CMainFilerDlg::OnMemFreeStep(WPARAM wParam, LPARAM) {
  CSingleLock lock(&m_csMeter, TRUE);
  // The information pane's bar moves only while the window is on screen.
  if (!g_bInTray && m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetPos(static_cast<int>(wParam));
  return 0;
}

LRESULT CMainFilerDlg::OnMemFreeTrayStep(WPARAM wParam, LPARAM) {
  CSingleLock lock(&m_csMeter, TRUE);
  if (!g_bInTray || m_pMemFreeButton == NULL || m_pMemFreeButton->m_hWnd == NULL) return 0;
  CString strCaption;
  // A step of 0 puts the button's caption back. Any other step shows the percentage, such as 42 as
  // " 42 %".
  if (wParam == 0) strCaption = UiTextPtr(kMemFreeCaption);
  else strCaption.Format(" %d %%", static_cast<int>(wParam));
  m_pMemFreeButton->SetWindowText(strCaption);
  return 0;
}
