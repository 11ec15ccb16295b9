// The selections the job commands take: the active pane's items, and each
// selection as the frame's select hooks hand it over, in a growable array.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"
#include "window/WaitCursor.h"

#include <vector>

int CMainFilerDlg::GetPaneSelCount(BOOL bWarn) { return ActivePane().CountSelected(bWarn); }

int CMainFilerDlg::GetPaneSelNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly) {
  return ActivePane().GetSelectedNames(pNames, pIndexes, nCount, nFilesOnly);
}

BOOL CMainFilerDlg::IsPaneItemFolder(int nIndex) { return ActivePane().IsItemFolder(nIndex); }

// Appends to names without clearing them; a count of zero (taken with its warning on) or a nonzero
// return from GetFileListSelection gives FALSE with nothing added.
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
  return ActivePane().TakeSelection(names, nFilesOnly);
}

BOOL CMainFilerDlg::TakeArchiveEntrySelection(CStringArray& names) {
  CString* pNames = NULL;
  int nCount = 0;
  // Setting 1 reads the archive box's selection and any other value reads the archive view's; only
  // the box hands back an index array, which is freed here unused.
  if (m_pSettings->m_nUnpStyle == 1) {
    nCount = m_viewPane.GetArchiveBoxSelCount();
    int* pIndexes = NULL;
    if (nCount == 0 || m_viewPane.GetArchiveBoxSelNames(&pNames, &pIndexes, nCount) != 0) return FALSE;
    delete[] pIndexes;
  } else {
    nCount = m_viewPane.GetArchiveViewSelCount();
    if (nCount == 0 || m_viewPane.GetArchiveViewSelNames(&pNames, nCount, 1) != 0) return FALSE;
  }
  for (int i = 0; i < nCount; ++i)
    if (!pNames[i].IsEmpty()) names.Add(pNames[i]);
  delete[] pNames;
  // Empty names are skipped, so a selection of only empty names gives FALSE when names started
  // empty.
  return names.GetSize() > 0;
}

BOOL CMainFilerDlg::TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) {
  // The wait cursor stays for the whole call, and names is emptied first, so unlike the other
  // takers this one never appends to earlier names.
  CWaitCursorScope wait;
  names.RemoveAll();
  return Layout().TakeSelection(names, bFilesOnly);
}
