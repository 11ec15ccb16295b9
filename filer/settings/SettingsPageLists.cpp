/*
 * Shared helpers for the settings pages' destination combos: fill a combo from a history, read its
 * text, and add a folder to a history only once.
 */
#include "settings/SettingsPageLists.h"

#include "AppSettings.h"
#include "DestinationList.h"
#include "PathHistory.h"

void FillHistoryCombo(CComboBox& combo, const HistoryList& list, int nCount) {
  combo.ResetContent();
  // The count is clamped to the history's size: a preset count of 10 with 4 entries lists entries
  // 3 down to 0.
  if (nCount > list.m_nCount) nCount = list.m_nCount;
  for (int i = nCount - 1; i >= 0; i--) combo.AddString(list.m_pItems[i]);
}

CString ComboText(const CComboBox& combo) {
  CString strText;
  combo.GetWindowText(strText);
  return strText;
}


void AddIfNew(CAppSettings& s, const HistoryList& list, const CString& strItem, void (CAppSettings::*pfnAdd)(CString)) {
  if (!IsInHistory(list, strItem)) (s.*pfnAdd)(strItem);
}
