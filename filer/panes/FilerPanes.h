// The filer's lists as one part of the main window: the folder list and the
// file list of the one-pane filer, the two panes of the two-pane filer, the
// folder watchers, the histories, the navigation, the filters and the sort.
// It works in the window's current folder, and reaches the rest of the window
// (the view pane, the status bar, the layout) through IPanesWindow.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

#include "commands/WindowParts.h"
#include "panes/FilerLayout.h"
#include "panes/FilerLists.h"
#include "panes/FilerMode.h"
#include "panes/FilerPane.h"
#include "panes/FolderHistory.h"
#include "panes/FolderWatcher.h"
#include "panes/Sort.h"
#include "window/BackgroundThread.h"

class CAppSettings;
class CFolderBarDlg;
class CSplitterBar;
class CViewBarDlg;

// What the panes part asks of the window that holds it.
class IPanesWindow {
public:
  // Only the start and the panes' toggle change the filer's mode.
  virtual ::FilerMode FilerMode() const = 0;
  virtual void SetFilerMode(::FilerMode nMode) = 0;
  // The Edit menu, the launcher's first entry and the Tools menu's popups
  // for the mode, and a window bar button's picture.
  virtual void BuildCommandMenus(::FilerMode nMode) = 0;
  virtual void SetWindowBarIcon(UINT nButton, int nImage) = 0;

  // ---- The view pane ----
  virtual void ClearViewPane() = 0;
  // The length of the logical-drive string; 0 when it could not be read.
  virtual int ShowDriveList() = 0;
  virtual void IdentifySelectedFile() = 0;
  // The meter may draw on the information pane again.
  virtual void FreeInfoPane() = 0;
  virtual BOOL IsViewZoomed() const = 0;
  virtual void ShowAllPanes() = 0;
  virtual void LeaveZoomedView() = 0;
  // What the view pane has chosen, for the commands (IFilerSelection).
  virtual BOOL TakeArchiveEntrySelection(CStringArray& names) = 0;
  virtual BOOL ShownArchiveKeepsFolders() = 0;
  virtual const CString& SelectedName() const = 0;
  virtual const SelectionFileSets& SelectedSets() const = 0;
  virtual void SelectedDriveRoots(CStringArray& roots) = 0;
  virtual void RunDoubleClickedFile(const CString& strPath) = 0;

  // ---- Lines, menus and pictures ----
  virtual void ShowStatusText(int nPart, LPCTSTR lpszText) = 0;
  // The status text the identification keeps, replaced by lpszText and shown;
  // NULL shows the kept one again.
  virtual void ShowKeptStatus(LPCTSTR lpszText) = 0;
  virtual void SetLineTip(CWnd& line, LPCTSTR lpszText) = 0;
  virtual CMenu* HistoryMenu(BOOL bOutput) = 0;
  virtual CImageList& MainImages() = 0;
  virtual CImageList& FolderIcons() = 0;

  // ---- Layout ----
  enum ListPlace { kLeftList, kRightList, kLeftEdit, kRightEdit };
  // Where a list or the path lines go; measured again first when bMeasure.
  virtual CRect ListRect(ListPlace nPlace, BOOL bMeasure) = 0;
  // The splitter between the lists, which moves the windows registered with it.
  virtual CSplitterBar& ListSplitter() = 0;

  // ---- The watchers' threads, which closing waits for ----
  virtual void SetWatcherThread(BOOL bRight, const BackgroundThread& thread) = 0;
  // The right pane's watcher stopped and waited for, pumping messages, at
  // most nWaitMs; closing does not wait for it again.
  virtual void EndRightWatcherThread(DWORD nWaitMs) = 0;

protected:
  ~IPanesWindow() = default;
};

class CFilerPanes : public CCmdTarget,
                    public CFolderLister,
                    public IFilerFolder,
                    public IFilerSelection,
                    public IPaneHost {
public:
  // The window is the lists' parent and gets their notifications; the current
  // folder is the window's.
  CFilerPanes(CWnd& owner, IPanesWindow& window, CFolderBarDlg& folderBar, CViewBarDlg& viewBar,
              CString& strCurFolder, CAppSettings* const& pSettings);
  CFilerPanes(const CFilerPanes&) = delete;
  CFilerPanes& operator=(const CFilerPanes&) = delete;

  // The window's messages the part handles (the bars', the watchers', the
  // panes' toggle), offered before the window's own map; TRUE when taken.
  BOOL OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // ---- The folder (IFilerFolder) ----
  const CString& CurrentFolder() const override { return m_strCurFolder; }
  void SetCurrentFolder(const CString& strFolder) override { m_strCurFolder = strFolder; }
  // 0 when the current folder is still there; -1 after moving to its drive's
  // root (or the system drive's) and listing that.
  int CheckCurrentFolder() override;
  // The guard of the commands that end when the current folder went: TRUE
  // when it had gone and the filer moved, the maximised view left too.
  BOOL CurrentFolderMoved() override;
  void LeaveZoomedView() override { m_window.LeaveZoomedView(); }
  // The go-to tail every navigation shares: list, record, watch.
  void GoToFolder(const CString& strFolder) override;
  // Points the active view's watcher at the folder and puts it on top of
  // the visited-folders submenu.
  void TrackFolder(const char* pszPath) override;
  // The folder's date in the status bar; "" for the current folder.
  void ShowFolderDate(LPCTSTR lpszPath) override;
  // Rebuilds the folder list, the file list, the drive combo's choice, the
  // count line and the title from the current folder.
  void RefreshFiler() override;
  // RefreshFiler in one-pane mode, RefreshActivePane in two.
  void RefreshView() override { Layout().Refresh(); }
  // The walks into growable arrays: a tree that grows between the count and the
  // walk loses nothing and overruns nothing.
  void CollectTreeEntries(LPCTSTR lpszFolder, CStringArray& names) override;
  void CollectFolderFiles(LPCTSTR lpszFolder, CStringArray& names) override;
  CFolderWatcher& MainWatcher() override { return m_watcherMain; }
  CFolderWatcher* RightPaneWatcher() override;

  // ---- The selection (IFilerSelection) ----
  // The items the file commands act on: the file list's selection (one
  // pane) or the active pane's, ".." left out and folders unless bFilesOnly,
  // as names in the current folder. FALSE, after telling the user, when there
  // is none.
  BOOL TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) override;
  // The selections as the frame's select hooks take them: the file list's
  // names, the active pane's. FALSE after the message when there is none.
  BOOL TakeFileListSelection(CStringArray& names) override;
  BOOL TakePaneSelection(CStringArray& names, short nFilesOnly) override;
  BOOL TakeArchiveEntrySelection(CStringArray& names) override { return m_window.TakeArchiveEntrySelection(names); }
  // The active pane's selection. GetPaneSelNames fills up to nCount names (the
  // arrays are the caller's, nCount long) leaving out "..", and folders when
  // nFilesOnly is 1; nCount becomes the number stored, and none stored is -1
  // after "ファイルを選択してください。".
  int GetPaneSelCount(BOOL bWarn) override;
  int GetPaneSelNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly);
  BOOL IsPaneItemFolder(int nIndex);
  // Before a right click's menu: a folder of the folder list becomes the
  // current folder, and an item of the file list or of a pane that is not
  // selected becomes the selection, as a click makes it, so the
  // menu acts on what was clicked; a click inside the selection keeps it (a
  // pane clicked becomes the active one), and the keyboard's menu (no point)
  // acts on the selection as it stands.
  void SelectRightClickedItem(CWnd* pList, CPoint ptScreen);
  int GetFileListSelCount(BOOL bWarn) override;
  int GetFileListSelection(CString* pNames, int* pIndexes, int nCount) override;
  CPaneListBox& ActivePaneList() override { return ActivePane(); }
  BOOL ShownArchiveKeepsFolders() override { return m_window.ShownArchiveKeepsFolders(); }
  const CString& SelectedName() const override { return m_window.SelectedName(); }
  const SelectionFileSets& SelectedSets() const override { return m_window.SelectedSets(); }
  CString FolderListSelection() override;
  void ListedSubfolders(CStringArray& names) override;
  void SelectedDriveRoots(CStringArray& roots) override { m_window.SelectedDriveRoots(roots); }

  // ---- The panes' side (IPaneHost) ----
  BOOL IsIdentifying() const override { return m_bIdentifying; }
  void PaneReading() override;
  void PaneListed() override;
  void PaneActivated() override;
  void PaneEntered() override;
  void RunDoubleClickedFile(const CString& strPath) override { m_window.RunDoubleClickedFile(strPath); }
  void SetLineTip(CWnd& line, LPCTSTR lpszText) override { m_window.SetLineTip(line, lpszText); }

  // ---- The folders' walks (CFolderLister) ----
  // The files of lpszFolder that the filters let through, each name once, in
  // the order found; a kind character is put before each name when given.
  void EnumerateFiles(LPCTSTR lpszFolder, CStringList& names, char chKind, const CStringList* pKnown) override;
  // The subfolders of lpszFolder; with bParent, ".." too where the folder has a parent.
  void EnumerateFolders(LPCTSTR lpszFolder, CStringList& names, LPCTSTR lpszPrefix, BOOL bParent) override;
  // Entries [View] hides.
  BOOL IsHiddenByView(DWORD dwAttributes) const;

  // ---- The recursive walk ----
  // Every file below lpszFolder (which ends with '\' and lies inside the
  // current folder) as its path relative to the current folder with '/'
  // between levels, and every empty folder as its relative path ending in '/'.
  // An empty folder counts as one entry. Links to folders are not walked.
  int CountTreeEntries(LPCTSTR lpszFolder);
  // At most nCapacity entries are stored from *pNext on: the tree may have grown
  // since it was counted.
  void CollectTreeEntries(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);
  // The flat walk: the bare names of the files directly in the folder.
  int CountFolderFiles(LPCTSTR lpszFolder);
  void CollectFolderFiles(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);
  // The names of a folder compressed whole, the current folder: the trees of its
  // subfolders first, then its own files.
  void CollectCurrentFolder(CStringArray& names);

  // ---- Modes ----
  // What differs between the modes, for the mode shown.
  CFilerLayout& Layout() {
    return m_window.FilerMode() == kTwoPanes ? static_cast<CFilerLayout&>(m_twoPaneLayout)
                                     : static_cast<CFilerLayout&>(m_onePaneLayout);
  }
  COnePaneLayout m_onePaneLayout{*this};
  CTwoPaneLayout m_twoPaneLayout{*this};
  // The lists and path lines of a mode made in their places and registered
  // with the list splitter, or destroyed and taken off it.
  void CreateFileList();
  void DestroyFileList();
  void CreateFolderList();
  void DestroyFolderList();
  void CreatePathEdits();
  void DestroyPathEdits();
  void CreatePaneLists();
  void DestroyPaneLists();
  BYTE m_bPaneListsExist = 0;
  BYTE m_bPathEditsExist = 0;
  BYTE m_bFileListExists = 0;
  BYTE m_bFolderListExists = 0;
  BYTE m_bTogglingPanes = 0;

  // ---- Filters, folder watchers, histories and navigation ----
  // Copies the ten filter flags into the settings and writes [FileFilter].
  void SaveFileFilter();
  void AddOutputHistoryMenu(const char* pszPath);
  // The watcher of the active view: the right pane's in two-pane mode with
  // the right pane active, else the main one.
  CFolderWatcher& ActiveWatcher();
  // Starts the main watcher on the current folder and registers it with the
  // close.
  void StartFolderWatchers();
  // A watcher on the current folder, mode 0 (main) or 1 (right pane).
  void StartWatcher(CFolderWatcher& watcher, short nMode);
  // The first folder of a history walk (back, forward, output) that can
  // still be searched; the current folder when none can.
  CString SearchHistory(CString (CFolderHistory::*pfnStep)());
  // Where "up" leads from a folder: its parent, or the root at the root.
  static CString ParentFolder(const CString& strFolder);
  void PutOnHistoryMenu(BOOL bOutput, const char* pszPath);
  CFolderHistory m_history;
  int m_nNavHistoryNext = 0;
  int m_nOutHistoryNext = 0;
  BYTE m_bNavHistoryUsed = 0;
  BYTE m_bOutHistoryUsed = 0;
  int m_filterFlags[10] = {};

  // ---- One-pane filer ----
  void FillFolderList();
  // A new file list window, filled with the files that pass the filters.
  void ListFiles();
  void FillDriveCombo();
  void SelectCurrentDrive();
  void UpdateCountAndTitle();
  void ResolveFolderListSelection();
  static BOOL AddIconToImageList(CImageList& list, HICON hIcon, HICON hFallback, BOOL bDestroy);
  // The icon cache by extension and the drive images, made once at start-up.
  // The archive views share the cache (the members are the one-pane filer's).
  void BuildIconCache();
  CFolderListBox m_folderList;
  CIconListBox m_fileList;
  // What the folder list and the file list show, in their order.
  CStringList m_folderItems;
  CStringList m_fileItems;
  CImageList m_fileTypeIcons;
  CStringArray m_iconNames;
  CStringArray m_registeredExts;
  CImageList m_driveIcons;
  int m_nFolderLevel = 0;
  int m_nDriveCount = 0;
  CString m_strListedFolder;
  BYTE m_bInSelChange = 0;  // a file-list selection change is being handled

  // ---- Sort ----
  void ResetSortButtons();
  short m_nSortNameDir = 1;
  short m_nSortExtDir = 1;
  short m_nSortSizeDir = 1;
  short m_nSortDateDir = 1;
  HICON m_hSortIcons[4] = {};

  // ---- The panes ----
  // The first pane is the one-pane filer's too; the second exists in two panes.
  CEdit m_leftPath, m_rightPath;  // 3020 and 3019 in one pane, 3011 and 3012 in two
  CFolderWatcher m_watcherMain;
  CFolderWatcher m_watcherRight;
  CFilerPane m_leftPane{m_leftPath, m_watcherMain, *this, *this};
  CFilerPane m_rightPane{m_rightPath, m_watcherRight, *this, *this};
  // The pane the commands work in, and the other one of two.
  CFilerPane& ActivePane() {
    return m_window.FilerMode() != kTwoPanes || m_leftPane.IsActive() ? m_leftPane : m_rightPane;
  }
  CFilerPane& OtherPane() { return &ActivePane() == &m_leftPane ? m_rightPane : m_leftPane; }
  // The active pane's path line shows the current folder.
  void ShowActivePanePath();
  // The current folder saved as the next start's, and the title from it.
  void RememberCurrentFolder();
  // Both panes show the current folder, the right one a copy of the left's listing.
  void ListBothPanes();
  void RefreshActivePane();
  void StartRightPaneWatcher();
  // Stops it and waits for its thread, pumping messages, within m_nWatcherWaitMs.
  void StopRightPaneWatcher();
  // How long leaving two panes waits for the right pane's watcher to end.
  DWORD m_nWatcherWaitMs = 3000;
  // A pane's selection is being identified.
  BYTE m_bIdentifying = 0;

protected:
  afx_msg void OnFolderListSelChange();
  afx_msg void OnFileListSelChange();
  afx_msg void OnFileListDblClk();
  DECLARE_MESSAGE_MAP()

private:
  void SelectRightClickedFolder(CPoint ptScreen);
  LRESULT OnFilterAll(WPARAM wParam, LPARAM lParam);
  // One filter group's check box clicked (flag index 1 to 9).
  LRESULT OnFilterGroup(int nFlag);
  // Lists the current folder again after a filter change.
  void ListAfterFilterChange();
  LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
  // A special folder, if it exists.
  LRESULT GoToSpecialFolder(const CString& strFolder);
  LRESULT OnGoUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnGoOutput(WPARAM wParam, LPARAM lParam);
  LRESULT OnGoBack(WPARAM wParam, LPARAM lParam);
  LRESULT OnGoForward(WPARAM wParam, LPARAM lParam);
  LRESULT OnReloadFolder(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveSelected(WPARAM wParam, LPARAM lParam);
  LRESULT OnPathNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnFilesListed(WPARAM wParam, LPARAM lParam);
  // The sort steps every sort message shares around the layout's sort.
  LRESULT OnSortMessage(short nKey);
  LRESULT OnTogglePanes(WPARAM wParam, LPARAM lParam);
  void SetPaneTitle();
  friend class COnePaneLayout;
  friend class CTwoPaneLayout;

  CWnd& m_owner;
  IPanesWindow& m_window;
  CFolderBarDlg& m_folderBar;
  CViewBarDlg& m_viewBar;
  CString& m_strCurFolder;  // with a trailing '\'
  CAppSettings* const& m_pSettings;
};
