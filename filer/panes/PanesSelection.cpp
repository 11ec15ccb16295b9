// What the user has chosen in the lists: the file list's selection, the
// active pane's, and each as the commands and the frame's select hooks take
// it, in a growable array.
#include <vector>

#include "panes/FilerPanes.h"
#include "window/WaitCursor.h"
#include "UiText.h"
#include "resource.h"

int CFilerPanes::GetFileListSelCount(BOOL bWarn) {
  const int n = m_fileList.m_hWnd != NULL ? static_cast<int>(m_fileList.SendMessage(LB_GETSELCOUNT)) : 0;
  if (n <= 0) {
    if (bWarn) AfxMessageBox(UiTextPtr(IDS_FILER_SELECT_FILE), MB_ICONEXCLAMATION);
    return 0;
  }
  return n;
}

int CFilerPanes::GetFileListSelection(CString* pNames, int* pIndexes, int nCount) {
  if (pNames == NULL || pIndexes == NULL) {
    AfxMessageBox(UiTextPtr(IDS_FILER_NO_MEMORY), MB_ICONEXCLAMATION);
    return -1;
  }
  const int nGot = static_cast<int>(
      m_fileList.SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(nCount), reinterpret_cast<LPARAM>(pIndexes)));
  for (int i = 0; i < nGot && i < nCount; i++) m_fileList.GetItemText(pIndexes[i], pNames[i]);
  return nGot == nCount ? 0 : -1;
}

// The identification pumps messages while an archive is listed: a change
// that arrives meanwhile is left to the one running.
void CFilerPanes::OnFileListSelChange() {
  if (m_bInSelChange || CheckCurrentFolder() != 0) return;
  m_bInSelChange = 1;
  m_window.IdentifySelectedFile();
  m_bInSelChange = 0;
}

void CFilerPanes::SelectRightClickedItem(CWnd* pList, CPoint ptScreen) {
  if (pList == NULL || (ptScreen.x == -1 && ptScreen.y == -1)) return;
  if (pList->m_hWnd == m_folderList.m_hWnd) {
    SelectRightClickedFolder(ptScreen);
    return;
  }
  CListBox* pBox = NULL;
  BOOL bActive = TRUE;
  if (pList->m_hWnd == m_fileList.m_hWnd) {
    pBox = &m_fileList;
  } else {
    for (CFilerPane* pPane : {&m_leftPane, &m_rightPane})
      if (pList->m_hWnd == pPane->m_hWnd) {
        pBox = pPane;
        bActive = pPane->IsActive();
      }
  }
  if (pBox == NULL || pBox->m_hWnd == NULL) return;
  CPoint pt = ptScreen;
  pBox->ScreenToClient(&pt);
  BOOL bOutside = TRUE;
  const int nItem = static_cast<int>(pBox->ItemFromPoint(pt, bOutside));
  if (bOutside) return;
  const BOOL bSelected = pBox->GetSel(nItem) > 0;
  if (!bSelected) {
    pBox->SetSel(-1, FALSE);
    pBox->SetSel(nItem, TRUE);
    pBox->SetCaretIndex(nItem);
  }
  // A selection set by the program is not announced by the list, and the
  // commands take the active pane's: the window hears of it as of a click.
  if (!bSelected || !bActive)
    m_owner.SendMessage(WM_COMMAND, MAKEWPARAM(pBox->GetDlgCtrlID(), LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(pBox->m_hWnd));
}

void CFilerPanes::SelectRightClickedFolder(CPoint ptScreen) {
  if (m_folderList.m_hWnd == NULL) return;
  CPoint pt = ptScreen;
  m_folderList.ScreenToClient(&pt);
  BOOL bOutside = TRUE;
  const int nItem = static_cast<int>(m_folderList.ItemFromPoint(pt, bOutside));
  if (bOutside || nItem == m_folderList.GetCurSel()) return;
  // The folder menu acts on the current folder: the clicked one becomes it,
  // as a left click makes it.
  m_folderList.SetCurSel(nItem);
  m_owner.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FOLDERLIST, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(m_folderList.m_hWnd));
}

int CFilerPanes::GetPaneSelCount(BOOL bWarn) { return ActivePane().CountSelected(bWarn); }

int CFilerPanes::GetPaneSelNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly) {
  return ActivePane().GetSelectedNames(pNames, pIndexes, nCount, nFilesOnly);
}

BOOL CFilerPanes::IsPaneItemFolder(int nIndex) { return ActivePane().IsItemFolder(nIndex); }

BOOL CFilerPanes::TakeFileListSelection(CStringArray& names) {
  const int nCount = GetFileListSelCount(TRUE);
  if (nCount == 0) return FALSE;
  std::vector<CString> got(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (GetFileListSelection(got.data(), indexes.data(), nCount) != 0) return FALSE;
  for (const CString& strName : got) names.Add(strName);
  return TRUE;
}

BOOL CFilerPanes::TakePaneSelection(CStringArray& names, short nFilesOnly) {
  return ActivePane().TakeSelection(names, nFilesOnly);
}

BOOL CFilerPanes::TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) {
  CWaitCursorScope wait;
  names.RemoveAll();
  return Layout().TakeSelection(names, bFilesOnly);
}
