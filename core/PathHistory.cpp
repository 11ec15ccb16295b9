/*
 * Keeps the named history lists of CAppSettings in step with the INI file. The kHistories table
 * pairs each list member with its section, count key and item prefix. LoadHistories reads every
 * list through that table, and AddToHistory finds a list by its address in the same table before
 * appending to it and rewriting its section. Each list owns a plain array of m_nCount strings.
 */
#include "PathHistory.h"

#include "AppSettings.h"
#include "OwnedArray.h"
#include "SettingsProfile.h"

void HistoryList::Append(const CString& strItem) { AppendElement(m_pItems, m_nCount, strItem); }

// Frees the array and restores the starting state (null pointer, count 0), so the list can be
// loaded again or destroyed without a second delete.
void HistoryList::RemoveAll() {
  delete[] m_pItems;
  m_pItems = nullptr;
  m_nCount = 0;
}

namespace {

// Where one history lives in the INI file.
struct HistorySection {
  LPCTSTR pszSection;     // "UnCompPathRecord"
  LPCTSTR pszCountKey;    // "UnCompPathCounts"
  LPCTSTR pszItemPrefix;  // "UnCompPath": item i is "UnCompPath<i>"
};

}  // namespace

// Item keys are numbered from 0: prefix "UnCompPath" and i = 3 give "UnCompPath3".
static CString ItemKey(const HistorySection& where, int i) {
  CString strKey;
  strKey.Format("%s%d", where.pszItemPrefix, i);
  return strKey;
}

// Replaces the list with what the section holds. Earlier entries are freed first, and a count of 0
// leaves m_pItems null, as HistoryList expects.
static void LoadHistory(HistoryList& list, const HistorySection& where) {
  list.RemoveAll();
  // The count comes from ProfileIntInRange with 0 as default and 0 and MAX_LIST_COUNT as its
  // range, and it sizes the array allocated below.
  const int nCount = ProfileIntInRange(where.pszSection, where.pszCountKey, 0, 0, MAX_LIST_COUNT);
  if (nCount == 0) return;
  list.m_pItems = new CString[nCount];
  list.m_nCount = nCount;
  // Only keys 0 to nCount-1 are read. A missing item key yields the "" default and does not
  // shorten the list.
  for (int i = 0; i < nCount; ++i) list.m_pItems[i] = ProfileString(where.pszSection, ItemKey(where, i), "");
}

// The count first, then every entry. Failed writes are not reported: the
// entry stays in memory for this run.
static void WriteHistory(const HistoryList& list, const HistorySection& where) {
  // The count key alone decides how many items LoadHistory reads, so item keys left past it by a
  // longer earlier list are ignored on the next load.
  WriteProfileNumber(where.pszSection, where.pszCountKey, list.m_nCount);
  for (int i = 0; i < list.m_nCount; ++i) WriteProfileText(where.pszSection, ItemKey(where, i), list.m_pItems[i]);
}

namespace {

// In the order in which Load reads them.
const struct {
  HistoryList CAppSettings::*pList;
  HistorySection where;
} kHistories[] = {
    {&CAppSettings::m_TempPaths, {"TempPathRecord", "TempPathCounts", "TempPath"}},
    {&CAppSettings::m_UnCompPaths, {"UnCompPathRecord", "UnCompPathCounts", "UnCompPath"}},
    {&CAppSettings::m_UnCompDADPaths, {"UnCompDADPathRecord", "UnCompDADPathCounts", "UnCompDADPath"}},
    {&CAppSettings::m_UnCompDefPaths, {"UnCompDefPathRecord", "UnCompDefPathCounts", "UnCompDefPath"}},
    {&CAppSettings::m_CompPaths, {"CompPathRecord", "CompPathCounts", "CompPath"}},
    {&CAppSettings::m_CompDADPaths, {"CompDADPathRecord", "CompDADPathCounts", "CompDADPath"}},
    {&CAppSettings::m_CompDefPaths, {"CompDefPathRecord", "CompDefPathCounts", "CompDefPath"}},
    {&CAppSettings::m_FolderCompDefPaths, {"FolderCompDefPathRecord", "FolderCompDefPathCounts", "FolderCompDefPath"}},
    {&CAppSettings::m_FolderCompPaths, {"FolderCompPathRecord", "FolderCompPathCounts", "FolderCompPath"}},
    {&CAppSettings::m_ItemCompDefPaths, {"ItemCompDefPathRecord", "ItemCompDefPathCounts", "ItemCompDefPath"}},
    {&CAppSettings::m_ItemCompPaths, {"ItemCompPathRecord", "ItemCompPathCounts", "ItemCompPath"}},
    {&CAppSettings::m_UnitUnCompPaths, {"UnitUnCompPathRecord", "UnitUnCompPathCounts", "UnitUnCompPath"}},
    {&CAppSettings::m_UnitUnCompDefPaths,
     {"UnitUnCompDefPathRecord", "UnitUnCompDefPathCounts", "UnitUnCompDefPath"}},
    {&CAppSettings::m_DividePaths, {"DividePathRecord", "DividePathCounts", "DividePath"}},
    {&CAppSettings::m_DivideDefPaths, {"DivideDefPathRecord", "DivideDefPathCounts", "DivideDefPath"}},
    {&CAppSettings::m_PingAddresses, {"PingAddressRecord", "PingAddressCounts", "PingAddress"}},
    {&CAppSettings::m_TraceRtAddresses, {"TraceRtAddressRecord", "TraceRtAddressCounts", "TraceRtAddress"}},
    {&CAppSettings::m_NSLookUpAddresses, {"NSLookUpAddressRecord", "NSLookUpAddressCounts", "NSLookUpAddress"}},
};

}  // namespace

void CAppSettings::LoadHistories() {
  for (const auto& h : kHistories) LoadHistory(this->*h.pList, h.where);
}

// The list is matched by address against the table's members. A list not in the table is neither
// appended to nor written; on a match the whole section is rewritten.
void CAppSettings::AddToHistory(HistoryList& list, const CString& strItem) {
  for (const auto& h : kHistories) {
    if (&(this->*h.pList) != &list) continue;
    list.Append(strItem);
    WriteHistory(list, h.where);
    return;
  }
}

// Writes only the count key and leaves the item keys as they are. Since LoadHistory reads just
// that many items, a lowered count hides the later items on the next load.
void CAppSettings::SaveHistoryCount(const HistoryList& list) const {
  for (const auto& h : kHistories)
    if (&(this->*h.pList) == &list) WriteProfileNumber(h.where.pszSection, h.where.pszCountKey, list.m_nCount);
}

// Each adder passes its own member to AddToHistory, which appends in memory and rewrites that
// member's section.
void CAppSettings::AddTempPath(CString strPath) { AddToHistory(m_TempPaths, strPath); }
void CAppSettings::AddUnCompPath(CString strPath) { AddToHistory(m_UnCompPaths, strPath); }
void CAppSettings::AddUnCompDADPath(CString strPath) { AddToHistory(m_UnCompDADPaths, strPath); }
void CAppSettings::AddUnCompDefPath(CString strPath) { AddToHistory(m_UnCompDefPaths, strPath); }
void CAppSettings::AddCompPath(CString strPath) { AddToHistory(m_CompPaths, strPath); }
void CAppSettings::AddCompDADPath(CString strPath) { AddToHistory(m_CompDADPaths, strPath); }
void CAppSettings::AddCompDefPath(CString strPath) { AddToHistory(m_CompDefPaths, strPath); }
void CAppSettings::AddFolderCompDefPath(CString strPath) { AddToHistory(m_FolderCompDefPaths, strPath); }
void CAppSettings::AddFolderCompPath(CString strPath) { AddToHistory(m_FolderCompPaths, strPath); }
void CAppSettings::AddItemCompDefPath(CString strPath) { AddToHistory(m_ItemCompDefPaths, strPath); }
void CAppSettings::AddItemCompPath(CString strPath) { AddToHistory(m_ItemCompPaths, strPath); }
void CAppSettings::AddUnitUnCompPath(CString strPath) { AddToHistory(m_UnitUnCompPaths, strPath); }
void CAppSettings::AddUnitUnCompDefPath(CString strPath) { AddToHistory(m_UnitUnCompDefPaths, strPath); }
void CAppSettings::AddDividePath(CString strPath) { AddToHistory(m_DividePaths, strPath); }
void CAppSettings::AddDivideDefPath(CString strPath) { AddToHistory(m_DivideDefPaths, strPath); }
void CAppSettings::AddPingAddress(CString strHost) { AddToHistory(m_PingAddresses, strHost); }
void CAppSettings::AddTraceRtAddress(CString strHost) { AddToHistory(m_TraceRtAddresses, strHost); }
void CAppSettings::AddNSLookUpAddress(CString strHost) { AddToHistory(m_NSLookUpAddresses, strHost); }
