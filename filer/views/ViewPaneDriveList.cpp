// The drive information list shown when nothing is selected: the drives with
// their type and sizes, sorted by a column on a click, entered on a double
// click.
#include "views/ViewPane.h"

#include <commctrl.h>

#include "AppSettings.h"
#include "panes/DiskInfo.h"
#include "DriveListRows.h"
#include "window/MainMessages.h"
#include "Files.h"
#include "resource.h"
#include "UiText.h"

namespace {

struct DriveSortContext {
  HWND hList;
  int nColumn;
  bool bFlag;
};

// Texts longer than the 260-byte buffer come back cut short. An unreadable cell reads as empty.
CString RowText(HWND hList, int nRow, int nColumn) {
  char sz[260] = {};
  ListView_GetItemText(hList, nRow, nColumn, sz, sizeof sz);
  return sz;
}

// The rows carry their index as item data while they are sorted.
int CALLBACK CompareDriveListRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const DriveSortContext* c = reinterpret_cast<const DriveSortContext*>(lParamSort);
  return CompareDriveListTexts(RowText(c->hList, static_cast<int>(lParam1), c->nColumn),
                               RowText(c->hList, static_cast<int>(lParam2), c->nColumn), c->nColumn, c->bFlag);
}

}  // namespace

int CViewPane::ShowDriveList() {
  if (!m_bDriveListShown) CreateDriveList();
  char szDrives[260] = {};
  const int nLength = static_cast<int>(::GetLogicalDriveStrings(sizeof szDrives, szDrives));
  // Zero means the call failed. A return at or above the buffer size is the size the call needed,
  // and then no drive is listed.
  if (nLength == 0 || nLength >= static_cast<int>(sizeof szDrives)) return 0;
  HWND hList = m_driveList.m_hWnd;
  ListView_DeleteAllItems(hList);
  const BOOL bWide = m_pSettings->m_nDriveStyle == 2;
  CDiskInfo disk;
  int nRow = 0;
  // The drive string is a run of null-terminated roots ending in an empty one, so each step skips
  // a root and its terminator.
  for (const char* p = szDrives; *p != '\0'; p += lstrlen(p) + 1) {
    const DriveTypeRow* pType = DriveTypeRowOf(::GetDriveType(p));
    // Drive types without a row in the table are left out, and no row index is used up for them.
    if (pType == NULL) continue;
    CString strRoot(p);
    // The trailing separator is dropped and the letter upper-cased, so "c:\" shows as "C:".
    CString strName = strRoot.Left(strRoot.GetLength() - 1);
    strName.MakeUpper();
    LVITEM item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nRow;
    item.iImage = pType->nImage;
    item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(strName));
    ListView_InsertItem(hList, &item);
    ListView_SetItemText(hList, nRow, 1, const_cast<LPTSTR>(pType->lpszType));
    if (pType->bSizes) {
      const CString strTotal = disk.GetTotalSizeText(strRoot), strFree = disk.GetFreeSizeText(strRoot);
      ListView_SetItemText(hList, nRow, 2, const_cast<LPTSTR>(static_cast<LPCTSTR>(strTotal)));
      ListView_SetItemText(hList, nRow, 3, const_cast<LPTSTR>(static_cast<LPCTSTR>(strFree)));
      // The three wide columns are filled only in style 2, and only when a free size could be
      // read.
      if (bWide && !strFree.IsEmpty()) {
        const CString strUsed = disk.GetUsedPercentText(strRoot), strFs = CDiskInfo::GetFileSystemName(strRoot),
                      strCluster = disk.GetClusterSizeText(strRoot);
        ListView_SetItemText(hList, nRow, 4, const_cast<LPTSTR>(static_cast<LPCTSTR>(strUsed)));
        ListView_SetItemText(hList, nRow, 5, const_cast<LPTSTR>(static_cast<LPCTSTR>(strFs)));
        ListView_SetItemText(hList, nRow, 6, const_cast<LPTSTR>(static_cast<LPCTSTR>(strCluster)));
      }
    }
    nRow++;
  }
  if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(UiTextPtr(IDS_FILER_INFO_DRIVES));
  m_host.SetLineTip(m_infoLine, UiTextPtr(IDS_FILER_INFO_DRIVES));
  m_driveList.ShowWindow(SW_SHOW);
  return nLength;
}

void CViewPane::NumberDriveListRows() {
  // Each row's lParam is set to its current index before every sort, because the comparator reads
  // the lParams as row indexes.
  const int n = ListView_GetItemCount(m_driveList.m_hWnd);
  for (int i = 0; i < n; i++) {
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    item.lParam = i;
    ListView_SetItem(m_driveList.m_hWnd, &item);
  }
}

void CViewPane::SelectedDriveRoots(CStringArray& roots) {
  roots.RemoveAll();
  if (m_driveList.m_hWnd == NULL) return;
  for (int nRow = ListView_GetNextItem(m_driveList.m_hWnd, -1, LVNI_SELECTED); nRow >= 0;
       nRow = ListView_GetNextItem(m_driveList.m_hWnd, nRow, LVNI_SELECTED)) {
    char szDrive[64] = {};
    ListView_GetItemText(m_driveList.m_hWnd, nRow, 0, szDrive, sizeof szDrive);
    // The first column holds "C:", so the separator is appended to make the root "C:\".
    roots.Add(CString(szDrive) + "\\");
  }
}

void CViewPane::PutDriveListBack() {
  if (!m_bDriveListShown || m_driveList.m_hWnd == NULL) return;
  m_driveList.ShowWindow(SW_HIDE);
  m_driveList.MoveWindow(&m_viewRect);
  m_driveList.ShowWindow(SW_SHOW);
}

void CViewPane::OnDriveListColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMLISTVIEW* pInfo = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  const int nColumn = pInfo->iSubItem;
  *pResult = 0;
  // Only columns 0 to 6 sort, matching the seven entries of m_driveSortFlags.
  if (nColumn < 0 || nColumn >= 7) return;
  NumberDriveListRows();
  DriveSortContext context = {m_driveList.m_hWnd, nColumn, m_driveSortFlags[nColumn] != 0};
  ListView_SortItems(m_driveList.m_hWnd, CompareDriveListRows, reinterpret_cast<LPARAM>(&context));
  // The flag flips after each sort, so the next click on the same column passes the opposite flag
  // to CompareDriveListTexts.
  m_driveSortFlags[nColumn] = !m_driveSortFlags[nColumn];
}

void CViewPane::OnDriveListDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const int nRow = ListView_GetNextItem(m_driveList.m_hWnd, -1, LVNI_SELECTED);
  if (nRow < 0) return;
  const CString strPath = RowText(m_driveList.m_hWnd, nRow, 0) + "\\";
  if (IsFolderAccessible(strPath)) {
    m_folder.SetCurrentFolder(strPath);
  } else {
    AfxMessageBox(UiTextPtr(IDS_FILER_FOLDER_NOT_SEARCHABLE), MB_ICONEXCLAMATION);
    // A current folder that is still reachable is kept. Otherwise its drive root, such as "D:\"
    // from "D:\Data", is tried, and then the root of the system directory.
    if (!IsFolderAccessible(m_folder.CurrentFolder())) {
      const CString strRoot = m_folder.CurrentFolder().Left(3);
      if (IsFolderAccessible(strRoot)) {
        m_folder.SetCurrentFolder(strRoot);
      } else {
        char szSystem[MAX_PATH] = {};
        ::GetSystemDirectory(szSystem, MAX_PATH);
        m_folder.SetCurrentFolder(CString(szSystem).Left(3));
      }
    }
  }
  if (m_host.IsViewZoomed()) {
    m_host.ShowAllPanes();
    // Leaving the maximised pane resets the button's image from the drive style, 68 for style 2
    // and 67 for any other.
    m_host.SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, m_pSettings->m_nDriveStyle == 2 ? 68 : 67);
  }
  // The filer's reload lists the new current folder: the refresh, the folder
  // date, the history and the watcher all follow from it.
  m_parent.SendMessage(WM_RELOAD_FOLDER);
}
