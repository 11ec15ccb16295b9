// What the settings pages share for their destination combos: the history listed
// newest first up to the count the owner preset, and a chosen folder or entry.
#pragma once

#include <afxwin.h>

struct HistoryList;

// Entries nCount-1 down to 0 of the history, each appended at the end.
void FillHistoryCombo(CComboBox& combo, const HistoryList& list, int nCount);
CString ComboText(const CComboBox& combo);

class CAppSettings;
// Appended unless an entry holds the same bytes: a folder that differs only in
// letter case is another folder here.
void AddIfNew(CAppSettings& s, const HistoryList& list, const CString& strItem, void (CAppSettings::*pfnAdd)(CString));
