// The destination combo box of the extract and compress option dialogs: its list
// is the dialog's history of destinations, newest first.
#pragma once

#include <afxwin.h>

struct HistoryList;

// TRUE when an entry equals the folder byte for byte.
BOOL IsInHistory(const HistoryList& list, const CString& strFolder);
// Appends the entries from the newest to the oldest.
void FillDestinationList(CComboBox& combo, const HistoryList& list);
// Lists the history again after it grew, keeping the text the box shows.
void RefillDestinationList(CComboBox& combo, const HistoryList& list);
// The text of the entry chosen from the list; empty when none is.
CString SelectedDestination(const CComboBox& combo);
