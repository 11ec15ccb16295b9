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

class CAppSettings;
class CFolderWatcher;

// Where a pane's entries come from: the panes part's walks of a folder, which
// apply the filters and the [View] settings.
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

// What a pane asks of the panes part it belongs to. The part keeps what
// follows the current folder, which is the active pane's, outside the panes:
// the title, the status bar, the view pane, the drive box, the saved folder.
class IPaneHost {
public:
  // With its trailing '\'.
  virtual const CString& CurrentFolder() const = 0;
  virtual void SetCurrentFolder(const CString& strFolder) = 0;
  // 0 when the current folder is still there; -1 after the window moved away.
  virtual int CheckCurrentFolder() = 0;
  // The identification of a selection pumps messages: a change that arrives
  // meanwhile is left to the one running.
  virtual BOOL IsIdentifying() const = 0;
  // The status bar says the folder is being read.
  virtual void PaneReading() = 0;
  // A new listing of the current folder is shown: it is the next start's
  // folder, the sort buttons show the settings' order again, the title follows.
  virtual void PaneListed() = 0;
  // The pane whose selection changed became the active one: the saved folder
  // and the title follow, the selection is identified, the drive box follows.
  virtual void PaneActivated() = 0;
  // A pane went into another folder, which is now the current one.
  virtual void PaneEntered() = 0;
  virtual void RunDoubleClickedFile(const CString& strPath) = 0;
  // The tooltip of a line above the lists, replaced whenever its text changes.
  virtual void SetLineTip(CWnd& line, LPCTSTR lpszText) = 0;

protected:
  ~IPaneHost() = default;
};

class CFilerPane : public CPaneListBox {
public:
  // The edit above the pane, which shows its folder, and the watcher that
  // reports changes in that folder; both are the panes part's, as are the
  // lister of folders and the host.
  CFilerPane(CEdit& pathLine, CFolderWatcher& watcher, CFolderLister& lister, IPaneHost& host)
      : m_pPathLine(&pathLine), m_pSelectionLine(&pathLine), m_pWatcher(&watcher), m_pLister(&lister), m_pHost(&host) {}
  // The two panes of the filer know each other: a selection or a move in one
  // takes the other's selection away.
  static void Pair(CFilerPane& left, CFilerPane& right) {
    left.m_pOther = &right;
    right.m_pOther = &left;
  }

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
  // The entries in the order of a sort button (panes/Sort.h), the folders by
  // name whatever the key.
  void SortBy(short nDirection, short nKey, const CAppSettings& settings);
  // The entries again after a re-sort, the list drawn once at the end.
  void Refill();
  // The index of an entry in m_items; -1 when it is not there.
  int FindItem(const CString& strItem) const;
  // The first item of that name, file or folder, selected besides those that are.
  void SelectName(const CString& strName);

  // ---- Listing ----
  // The current folder's entries read, the list box emptied.
  void ListFolder();
  // What ListFolder read is shown, with the folder in the path line.
  void FinishListing();
  // ListFolder and FinishListing, the list drawn once at the end.
  void Relist();
  // A selection made here goes: the list is filled again from the entries.
  void DropSelection();
  // The path line shows the text, which is its tooltip too.
  void ShowPathLine(const CString& strText);

  // ---- The selection ----
  // The number of selected items; 0, after "ファイルを選択してください。" when
  // bWarn, for none.
  int CountSelected(BOOL bWarn);
  // Fills up to nCount names (the arrays are the caller's, nCount long),
  // leaving out "..", and folders when nFilesOnly is 1; nCount becomes the
  // number stored, and none stored is -1 after the message.
  int GetSelectedNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly);
  // The same into a growable array; FALSE after the message for none.
  BOOL TakeSelection(CStringArray& names, short nFilesOnly);
  // The selection as the view pane classifies it: the selected files' names
  // in list order, the number of selected folders with "..", and whether ".."
  // is the first item selected.
  struct Selection {
    std::vector<CString> files;
    int nItems = 0;
    int nFolders = 0;
    BOOL bParentFirst = FALSE;
    // The folders without "..".
    int RealFolders() const { return bParentFirst ? nFolders - 1 : nFolders; }
  };
  Selection ReadSelection();
  // A selection of folders alone: their number, or the folder when only ".."
  // is selected, in the selection line.
  void ShowFolderSelection(const Selection& selection);

protected:
  // Reflected from the window: a change of the selection makes this pane the
  // active one; a double click enters a folder, goes up, or starts a file.
  afx_msg void OnSelChange();
  afx_msg void OnDblClk();
  DECLARE_MESSAGE_MAP()

private:
  CEdit* m_pPathLine;
  CEdit* m_pSelectionLine;
  CFolderWatcher* m_pWatcher;
  CFolderLister* m_pLister;
  IPaneHost* m_pHost;
  CFilerPane* m_pOther = NULL;
};
