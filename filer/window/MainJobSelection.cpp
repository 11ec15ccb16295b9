// The shown archive's selected entries as the frame's select hook takes them,
// in a growable array.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"

BOOL CMainFilerDlg::TakeArchiveEntrySelection(CStringArray& names) {
  CString* pNames = NULL;
  int nCount = 0;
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
  return names.GetSize() > 0;
}
