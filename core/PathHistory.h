// The destination folders and host names the user confirmed in the options
// dialogs, oldest first. Each history keeps its own section of the INI file: a
// count key and one numbered key per entry.
#pragma once

#include <afx.h>

struct HistoryList {
  HistoryList() = default;
  HistoryList(const HistoryList&) = delete;
  HistoryList& operator=(const HistoryList&) = delete;
  ~HistoryList() { delete[] m_pItems; }

  CString* m_pItems = nullptr;  // m_nCount entries; NULL while there are none
  int m_nCount = 0;

  // Appends in memory only; the settings record's adders also rewrite the section.
  void Append(const CString& strItem);
  void RemoveAll();
};
