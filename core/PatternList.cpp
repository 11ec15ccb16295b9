/*
 * Moves '/'-terminated pattern lists between their stored string and a combo box, and checks a
 * typed pattern before it joins the list.
 */
#include "PatternList.h"

void ShowPatterns(CComboBox& combo, const CString& strList) {
  combo.ResetContent();
  combo.SetWindowText("");
  int nStart = 0;
  for (int nEnd; (nEnd = strList.Find(PATTERN_SEPARATOR, nStart)) >= 0; nStart = nEnd + 1)
    combo.InsertString(combo.GetCount(), strList.Mid(nStart, nEnd - nStart));
}

CString PatternsOf(const CComboBox& combo) {
  CString strList;
  for (int i = 0; i < combo.GetCount(); i++) {
    CString strItem;
    combo.GetLBText(i, strItem);
    strList += strItem + PATTERN_SEPARATOR;
  }
  return strList;
}

BOOL IsNewPattern(const CComboBox& combo, const CString& strText) {
  if (strText.Find(PATTERN_SEPARATOR) >= 0 || strText.GetLength() > MAX_PATTERN) return FALSE;
  for (int i = 0; i < combo.GetCount(); i++) {
    CString strItem;
    combo.GetLBText(i, strItem);
    if (strItem.CompareNoCase(strText) == 0) return FALSE;
  }
  return TRUE;
}
