// The selections the job commands take: the active pane's items, and each
// selection as the frame's select hooks hand it over, in a growable array.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"
#include "window/WaitCursor.h"

#include <vector>
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kChooseFile = IDS_FILER_SELECT_FILE;

}  // namespace

int CMainFilerDlg::GetPaneSelCount(BOOL bWarn) {
  CPaneListBox& pane = ActivePane();
  const int nCount = pane.m_hWnd != NULL ? pane.GetSelCount() : 0;
  if (nCount > 0) return nCount;
  if (bWarn) AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
  return 0;
}

int CMainFilerDlg::GetPaneSelNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly) {
  if (pNames == NULL || pIndexes == NULL) {
    AfxMessageBox(UiTextPtr(IDS_FILER_NO_MEMORY), MB_OK);
    return -1;
  }
  CPaneListBox& pane = ActivePane();
  const int nGot = pane.m_hWnd != NULL && nCount > 0 ? pane.GetSelItems(nCount, pIndexes) : 0;
  int nStored = 0;
  for (int i = 0; i < nGot; ++i) {
    if (nFilesOnly == 1 && pane.IsItemFolder(pIndexes[i])) continue;
    if (pane.IsItemParent(pIndexes[i])) continue;
    pane.GetItemName(pIndexes[i], pNames[nStored++]);
  }
  nCount = nStored;
  if (nStored > 0) return 0;
  AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
  return -1;
}

BOOL CMainFilerDlg::IsPaneItemFolder(int nIndex) { return ActivePane().IsItemFolder(nIndex); }

BOOL CMainFilerDlg::TakeFileListSelection(CStringArray& names) {
  const int nCount = GetFileListSelCount(TRUE);
  if (nCount == 0) return FALSE;
  std::vector<CString> got(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (GetFileListSelection(got.data(), indexes.data(), nCount) != 0) return FALSE;
  for (const CString& strName : got) names.Add(strName);
  return TRUE;
}

BOOL CMainFilerDlg::TakePaneSelection(CStringArray& names, short nFilesOnly) {
  int nCount = GetPaneSelCount(TRUE);
  if (nCount == 0) return FALSE;
  std::vector<CString> got(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (GetPaneSelNames(got.data(), indexes.data(), nCount, nFilesOnly) != 0) return FALSE;
  for (int i = 0; i < nCount; ++i) names.Add(got[static_cast<size_t>(i)]);
  return TRUE;
}

BOOL CMainFilerDlg::TakeArchiveEntrySelection(CStringArray& names) {
  CString* pNames = NULL;
  int nCount = 0;
  if (m_pSettings->m_nUnpStyle == 1) {
    nCount = GetArchiveBoxSelCount();
    int* pIndexes = NULL;
    if (nCount == 0 || GetArchiveBoxSelNames(&pNames, &pIndexes, nCount) != 0) return FALSE;
    delete[] pIndexes;
  } else {
    nCount = GetArchiveViewSelCount();
    if (nCount == 0 || GetArchiveViewSelNames(&pNames, nCount, 1) != 0) return FALSE;
  }
  for (int i = 0; i < nCount; ++i)
    if (!pNames[i].IsEmpty()) names.Add(pNames[i]);
  delete[] pNames;
  return names.GetSize() > 0;
}

BOOL CMainFilerDlg::TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) {
  CWaitCursorScope wait;
  names.RemoveAll();
  return FilerMode() == 1 ? TakeFileListSelection(names) : TakePaneSelection(names, bFilesOnly ? 1 : 0);
}
