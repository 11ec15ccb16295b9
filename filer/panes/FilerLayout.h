// What differs between the one-pane filer (a folder list beside a file list)
// and the two-pane filer (two panes, one of them active): how the current
// folder is listed, re-listed and sorted, what the commands take as the
// selection, and what a folder watcher's report re-lists. The panes part
// holds one of each and asks the one of its mode; nothing else looks at the
// mode for these.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "panes/FilerPane.h"

class CFilerPanes;

class CFilerLayout {
public:
  explicit CFilerLayout(CFilerPanes& panes) : m_panes(panes) {}
  CFilerLayout(const CFilerLayout&) = delete;
  CFilerLayout& operator=(const CFilerLayout&) = delete;

  // The current folder listed again, the view pane emptied.
  virtual void Refresh() = 0;
  // The files listed again after a filter changed.
  virtual void RelistFiles() = 0;
  // The list in the order of a sort button (panes/Sort.h).
  virtual void Sort(short nDirection, short nKey) = 0;
  // The lines above the lists after a sort.
  virtual void ShowSorted() = 0;
  // The items the file commands act on, as names in the current folder: the
  // file list's selection, or the active pane's with ".." left out and
  // folders unless bFilesOnly. FALSE, after telling the user, for none.
  virtual BOOL TakeSelection(CStringArray& names, BOOL bFilesOnly) = 0;
  // The selection as the view pane classifies it. A file list that could not
  // be read gives no files for its items.
  virtual CFilerPane::Selection ReadSelection() = 0;
  // A watcher's report that strFolder changed; bFromRight for the right
  // pane's watcher.
  virtual void FolderChanged(BOOL bFromRight, const CString& strFolder) = 0;
  // A dropped file's folder, now the current one, listed; the file is then
  // selected by its name.
  virtual void ListDroppedFolder() = 0;
  virtual void SelectName(const CString& strName) = 0;
  // A drop that ended on a folder shows it, the drive list in the view pane.
  virtual void ShowDroppedFolder() = 0;

protected:
  ~CFilerLayout() = default;
  CFilerPanes& m_panes;
};

class COnePaneLayout final : public CFilerLayout {
public:
  using CFilerLayout::CFilerLayout;
  void Refresh() override;
  void RelistFiles() override;
  void Sort(short nDirection, short nKey) override;
  void ShowSorted() override;
  BOOL TakeSelection(CStringArray& names, BOOL bFilesOnly) override;
  CFilerPane::Selection ReadSelection() override;
  void FolderChanged(BOOL bFromRight, const CString& strFolder) override;
  void ListDroppedFolder() override;
  void SelectName(const CString& strName) override;
  void ShowDroppedFolder() override;
};

class CTwoPaneLayout final : public CFilerLayout {
public:
  using CFilerLayout::CFilerLayout;
  void Refresh() override;
  void RelistFiles() override;
  void Sort(short nDirection, short nKey) override;
  void ShowSorted() override;
  BOOL TakeSelection(CStringArray& names, BOOL bFilesOnly) override;
  CFilerPane::Selection ReadSelection() override;
  void FolderChanged(BOOL bFromRight, const CString& strFolder) override;
  void ListDroppedFolder() override;
  void SelectName(const CString& strName) override;
  void ShowDroppedFolder() override;
};
