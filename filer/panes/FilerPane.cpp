/*
 * One pane of the two-pane filer. m_items holds the folder's entries as "d" or "f" plus a name,
 * filled from a CFolderLister and copied into the list box by Fill, or by Refill after a re-sort.
 * Listing runs in two steps: ListFolder clears and enumerates, then FinishListing fills, notifies
 * the host and shows the path. m_pHost supplies the current folder and hears of reading, listing,
 * activation and entering. m_pOther is the other pane, which gets deactivated or loses its
 * selection when this one acts.
 */
#include "panes/FilerPane.h"

#include "panes/Sort.h"
#include "Files.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kChooseFile = IDS_FILER_SELECT_FILE;

}  // namespace

BEGIN_MESSAGE_MAP(CFilerPane, CPaneListBox)
ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT(LBN_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

void CFilerPane::Clear() {
  if (m_hWnd != NULL) ResetContent();
  m_items.RemoveAll();
}

void CFilerPane::List(const CString& strFolder, CFolderLister& lister) {
  CStringList folders;
  // A root has no parent to go up to, whatever the file system lists.
  lister.EnumerateFolders(strFolder, folders, "d", strFolder.GetLength() > 3);
  // Folders are appended before files, so a fresh listing shows all folders first.
  m_items.AddTail(&folders);
  CStringList files;
  lister.EnumerateFiles(strFolder, files, 'f', &m_items);
  m_items.AddTail(&files);
}

void CFilerPane::SortItems(const std::function<void(std::vector<CString>& names, BOOL bFolders)>& order) {
  BOOL bParent = FALSE;
  std::vector<CString> folders, files;
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL;) {
    const CString& strItem = m_items.GetNext(pos);
    // ".." is kept out of the sort and put back first.
    if (strItem == "d..")
      bParent = TRUE;
    else if (!strItem.IsEmpty() && strItem[0] == 'd')
      folders.push_back(strItem.Mid(1));
    else if (!strItem.IsEmpty())
      files.push_back(strItem.Mid(1));
  }
  // Folders and files are ordered separately, and folders then come before files.
  order(folders, TRUE);
  order(files, FALSE);
  m_items.RemoveAll();
  if (bParent) m_items.AddTail("d..");
  for (const CString& strName : folders) m_items.AddTail("d" + strName);
  for (const CString& strName : files) m_items.AddTail("f" + strName);
  Refill();
}

void CFilerPane::SortBy(short nDirection, short nKey, const CAppSettings& settings) {
  const CString strFolder = m_pHost->CurrentFolder();
  SortItems([&](std::vector<CString>& names, BOOL bFolders) {
    const int nCount = static_cast<int>(names.size());
    // Random shuffles both kinds; otherwise folders are always sorted by name, and only files use
    // nKey.
    if (nKey == kSortRandom)
      ShuffleNames(names.data(), nCount);
    else
      SortNames(names.data(), nCount, nDirection, bFolders ? static_cast<short>(kSortByName) : nKey, settings, strFolder);
  });
}

void CFilerPane::Fill() {
  if (m_hWnd == NULL) return;
  // LB_INITSTORAGE reserves room for every item before the adds.
  SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(m_items.GetCount()), 0);
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL;) {
    const CString& strItem = m_items.GetNext(pos);
    // A file whose extension has no cached icon (index 0) asks for one, so its icon exists before
    // the item is drawn.
    if (strItem.GetLength() > 1 && strItem[0] == 'f' && GetIconIndex(strItem.Mid(1)) == 0)
      AddExtensionIcon(strItem.Mid(1));
    AddString(strItem);
  }
}

// Icons are not checked here: only items already in m_items are put back in their new order.
void CFilerPane::Refill() {
  SetRedraw(FALSE);
  ResetContent();
  SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(m_items.GetCount()), 0);
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL;) AddString(m_items.GetNext(pos));
  SetRedraw(TRUE);
  Invalidate();
}

// The result is the position in m_items, or -1 when no item matches.
int CFilerPane::FindItem(const CString& strItem) const {
  int i = 0;
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL; i++)
    if (m_items.GetNext(pos) == strItem) return i;
  return -1;
}

// Only the first item with this name is added to the selection; other selected items stay
// selected.
void CFilerPane::SelectName(const CString& strName) {
  const int nCount = GetCount();
  for (int n = 0; n < nCount; n++) {
    CString strItem;
    GetItemName(n, strItem);
    if (strItem != strName) continue;
    SetSel(n, TRUE);
    return;
  }
}

void CFilerPane::ListFolder() {
  // The host hears of the read before the old items are cleared.
  m_pHost->PaneReading();
  Clear();
  List(m_pHost->CurrentFolder(), *m_pLister);
}

void CFilerPane::FinishListing() {
  Fill();
  m_pHost->PaneListed();
  // A fresh listing counts as having no selection made by the user.
  SetSelectionMade(FALSE);
  ShowPathLine(m_strFolder);
}

void CFilerPane::Relist() {
  SetRedraw(FALSE);
  ListFolder();
  FinishListing();
  SetRedraw(TRUE);
  Invalidate();
}

void CFilerPane::DropSelection() {
  // Only a selection the user made is dropped; the box is refilled from m_items without
  // enumerating the folder again.
  if (!HasSelectionMade()) return;
  SetRedraw(FALSE);
  ResetContent();
  FinishListing();
  SetRedraw(TRUE);
  Invalidate();
}

void CFilerPane::ShowPathLine(const CString& strText) {
  CEdit& line = PathLine();
  if (line.m_hWnd == NULL) return;
  line.SetWindowText(strText);
  m_pHost->SetLineTip(line, strText);
}

void CFilerPane::OnSelChange() {
  // Clicks are ignored while the host is identifying or when CheckCurrentFolder returns nonzero.
  if (m_pHost->IsIdentifying() || m_pHost->CheckCurrentFolder() != 0) return;
  SetSelectionMade(TRUE);
  // Clicking a pane makes its folder the host's current one and makes this pane the active one.
  m_pHost->SetCurrentFolder(m_strFolder);
  if (m_pOther != NULL) m_pOther->SetActive(FALSE);
  SetActive(TRUE);
  m_pHost->PaneActivated();
}

void CFilerPane::OnDblClk() {
  // A double click acts only when exactly one item is selected.
  if (GetSelCount() != 1) return;
  int nItem = -1;
  GetSelItems(1, &nItem);
  CString strName;
  GetItemName(nItem, strName);
  const CString strCurrent = m_pHost->CurrentFolder();
  if (!IsItemFolder(nItem)) {
    m_pHost->RunDoubleClickedFile(strCurrent + strName);
    return;
  }
  // The other pane's selection is dropped before this pane moves.
  if (m_pOther != NULL) m_pOther->DropSelection();
  const BOOL bUp = IsItemParent(nItem);
  CString strNew, strLeft;
  if (bUp) {
    if (strCurrent.GetLength() <= 3) return;  // a root has nothing above it
    // strNew gets the folder one level up, and strLeft is then looked up below as the name of the
    // folder just left.
    SplitPath(strCurrent, strNew, strLeft, 2);
  } else {
    // Example: "C:\Data\" and "Logs" give "C:\Data\Logs\".
    strNew.Format("%s%s\\", static_cast<LPCTSTR>(strCurrent), static_cast<LPCTSTR>(strName));
  }
  // If the target cannot be opened, the pane and the host's current folder stay as they were.
  if (!IsFolderAccessible(strNew)) return;
  m_pHost->SetCurrentFolder(strNew);
  m_strFolder = strNew;
  SetRedraw(FALSE);
  ListFolder();
  FinishListing();
  m_pHost->PaneEntered();
  if (bUp) {
    // The folder just left is selected, found by exact comparison.
    const int nLeft = FindItem("d" + strLeft);
    if (nLeft >= 0) SetSel(nLeft, TRUE);
  }
  SetRedraw(TRUE);
  Invalidate();
}

int CFilerPane::CountSelected(BOOL bWarn) {
  const int nCount = m_hWnd != NULL ? GetSelCount() : 0;
  if (nCount > 0) return nCount;
  if (bWarn) AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
  return 0;
}

int CFilerPane::GetSelectedNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly) {
  if (pNames == NULL || pIndexes == NULL) {
    AfxMessageBox(UiTextPtr(IDS_FILER_NO_MEMORY), MB_OK);
    return -1;
  }
  // At most nCount indexes are read, matching the sizes of the caller's arrays.
  const int nGot = m_hWnd != NULL && nCount > 0 ? GetSelItems(nCount, pIndexes) : 0;
  int nStored = 0;
  for (int i = 0; i < nGot; ++i) {
    // nFilesOnly == 1 skips folders; ".." is always skipped.
    if (nFilesOnly == 1 && IsItemFolder(pIndexes[i])) continue;
    if (IsItemParent(pIndexes[i])) continue;
    GetItemName(pIndexes[i], pNames[nStored++]);
  }
  // nCount returns how many names were stored, which can be fewer than were selected.
  nCount = nStored;
  if (nStored > 0) return 0;
  // If every selected item was skipped, the user is told to choose a file.
  AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
  return -1;
}

BOOL CFilerPane::TakeSelection(CStringArray& names, short nFilesOnly) {
  int nCount = CountSelected(TRUE);
  if (nCount == 0) return FALSE;
  // Both buffers are sized to the selection count, the most GetSelectedNames can store.
  std::vector<CString> got(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (GetSelectedNames(got.data(), indexes.data(), nCount, nFilesOnly) != 0) return FALSE;
  for (int i = 0; i < nCount; ++i) names.Add(got[static_cast<size_t>(i)]);
  return TRUE;
}

CFilerPane::Selection CFilerPane::ReadSelection() {
  Selection selection;
  const int nCount = m_hWnd != NULL ? GetSelCount() : 0;
  std::vector<int> indexes(nCount > 0 ? static_cast<size_t>(nCount) : 0);
  if (nCount > 0) GetSelItems(nCount, indexes.data());
  selection.nItems = nCount;
  for (int k = 0; k < nCount; k++) {
    if (IsItemFolder(indexes[k])) {
      selection.nFolders++;
      // bParentFirst is set only when the first selected index is ".."; it is still counted among
      // the folders.
      if (k == 0 && IsItemParent(indexes[k])) selection.bParentFirst = TRUE;
    } else {
      CString strName;
      GetItemName(indexes[k], strName);
      selection.files.push_back(strName);
    }
  }
  return selection;
}

void CFilerPane::ShowFolderSelection(const Selection& selection) {
  const int nFolders = selection.RealFolders();
  CString strText;
  if (nFolders > 0)
    strText.Format(UiTextPtr(IDS_FILER_SELECTION_FOLDER_COUNT), nFolders);
  else
    strText = m_strFolder;
  if (SelectionLine().m_hWnd != NULL) SelectionLine().SetWindowText(strText);
}
