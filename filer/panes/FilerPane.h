// One pane of the filer: the folder it shows, the entries it lists and the lines
// and watcher that belong to it. The two-pane filer has two, side by side, one of
// them active; the one-pane filer uses the first alone, its folder shown in the
// folder list and the file list instead of its own list.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include <functional>
#include <vector>

#include "panes/FilerLists.h"

class CFolderWatcher;

// Where a pane's entries come from: the window's walks of a folder, which apply
// the filters and the [View] settings.
class CFolderLister {
public:
  // The files of lpszFolder that the filters let through, each name once, in
  // the order found; a kind character is put before each name when given.
  virtual void EnumerateFiles(LPCTSTR lpszFolder, CStringList& names, char chKind, const CStringList* pKnown) = 0;
  // The subfolders of lpszFolder; with bParent, ".." too where the folder has a parent.
  virtual void EnumerateFolders(LPCTSTR lpszFolder, CStringList& names, LPCTSTR lpszPrefix, BOOL bParent) = 0;

protected:
  ~CFolderLister() = default;
};

class CFilerPane : public CPaneListBox {
public:
  // The edit above the pane, which shows its folder, and the watcher that
  // reports changes in that folder; both are the window's.
  CFilerPane(CEdit& pathLine, CFolderWatcher& watcher) : m_pPathLine(&pathLine), m_pSelectionLine(&pathLine), m_pWatcher(&watcher) {}

  // The folder listed, with its trailing '\'.
  CString m_strFolder;
  // What the list shows, in its order: "d.." (the parent), "d" + a folder name,
  // "f" + a file name. The list box keeps its own copy of each text.
  CStringList m_items;

  CEdit& PathLine() const { return *m_pPathLine; }
  // Where the summary of the pane's selection is shown: its own path line in
  // two panes, the count line beside the file list in one.
  CEdit& SelectionLine() const { return *m_pSelectionLine; }
  void SetSelectionLine(CEdit& line) { m_pSelectionLine = &line; }
  CFolderWatcher& Watcher() const { return *m_pWatcher; }

  // The list box and the entries emptied.
  void Clear();
  // The entries of the folder, its subfolders (the parent first, where there
  // is one) before its files; the list box is filled by Fill.
  void List(const CString& strFolder, CFolderLister& lister);
  // The entries put in a new order, the parent kept first and the folders
  // before the files; order puts the names of each group in theirs.
  void SortItems(const std::function<void(std::vector<CString>& names, BOOL bFolders)>& order);
  // The entries into the list box, each extension's icon asked for once.
  void Fill();
  // The entries again after a re-sort, the list drawn once at the end.
  void Refill();
  // The index of an entry in m_items; -1 when it is not there.
  int FindItem(const CString& strItem) const;

private:
  CEdit* m_pPathLine;
  CEdit* m_pSelectionLine;
  CFolderWatcher* m_pWatcher;
};
