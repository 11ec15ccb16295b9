#include "panes/FilerPane.h"

void CFilerPane::Clear() {
  if (m_hWnd != NULL) ResetContent();
  m_items.RemoveAll();
}

void CFilerPane::List(const CString& strFolder, CFolderLister& lister) {
  CStringList folders;
  // A root has no parent to go up to, whatever the file system lists.
  lister.EnumerateFolders(strFolder, folders, "d", strFolder.GetLength() > 3);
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
    if (strItem == "d..")
      bParent = TRUE;
    else if (!strItem.IsEmpty() && strItem[0] == 'd')
      folders.push_back(strItem.Mid(1));
    else if (!strItem.IsEmpty())
      files.push_back(strItem.Mid(1));
  }
  order(folders, TRUE);
  order(files, FALSE);
  m_items.RemoveAll();
  if (bParent) m_items.AddTail("d..");
  for (const CString& strName : folders) m_items.AddTail("d" + strName);
  for (const CString& strName : files) m_items.AddTail("f" + strName);
  Refill();
}

void CFilerPane::Fill() {
  if (m_hWnd == NULL) return;
  SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(m_items.GetCount()), 0);
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL;) {
    const CString& strItem = m_items.GetNext(pos);
    if (strItem.GetLength() > 1 && strItem[0] == 'f' && GetIconIndex(strItem.Mid(1)) == 0)
      AddExtensionIcon(strItem.Mid(1));
    AddString(strItem);
  }
}

void CFilerPane::Refill() {
  SetRedraw(FALSE);
  ResetContent();
  SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(m_items.GetCount()), 0);
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL;) AddString(m_items.GetNext(pos));
  SetRedraw(TRUE);
  Invalidate();
}

int CFilerPane::FindItem(const CString& strItem) const {
  int i = 0;
  for (POSITION pos = m_items.GetHeadPosition(); pos != NULL; i++)
    if (m_items.GetNext(pos) == strItem) return i;
  return -1;
}
