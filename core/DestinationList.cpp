/*
 * Fills the destination combo from a HistoryList whose newest entry is at the highest index,
 * walking it backwards so the newest entry is listed first.
 */
#include "DestinationList.h"

#include "PathHistory.h"

BOOL IsInHistory(const HistoryList& list, const CString& strFolder) {
  for (int i = 0; i < list.m_nCount; i++)
    if (list.m_pItems[i] == strFolder) return TRUE;
  return FALSE;
}

void FillDestinationList(CComboBox& combo, const HistoryList& list) {
  for (int i = list.m_nCount - 1; i >= 0; i--) combo.AddString(list.m_pItems[i]);
}

void RefillDestinationList(CComboBox& combo, const HistoryList& list) {
  CString strText;
  combo.GetWindowText(strText);
  combo.ResetContent();
  // ResetContent clears the edit text, so it is saved first and put back.
  combo.SetWindowText(strText);
  FillDestinationList(combo, list);
}

CString SelectedDestination(const CComboBox& combo) {
  CString strText;
  const int nSel = combo.GetCurSel();
  if (nSel >= 0) combo.GetLBText(nSel, strText);
  return strText;
}
