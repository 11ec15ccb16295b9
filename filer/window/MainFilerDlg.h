// The program's one main window. The application object runs it modally and the
// program lives as long as it does; it owns the job object that runs every long
// operation, the current folder the commands work in and the selection sets the
// commands hand to the jobs.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>
#include <afxmt.h>
#include <bcmenu.h>
#include <shellapi.h>

#include "ArchiveEntrySet.h"
#include "ArchiveJob.h"
#include "commands/FileMenuCommands.h"
#include "commands/EditCommands.h"
#include "commands/ViewCommands.h"
#include "commands/ToolCommands.h"
#include "commands/FileCommands.h"
#include "commands/FolderCommands.h"
#include "commands/ExtractCommands.h"
#include "commands/CompressCommands.h"
#include "commands/SplitCrcCommands.h"
#include "commands/MenuListCommands.h"
#include "commands/SettingsCommands.h"
#include "commands/WindowParts.h"
#include "window/ButtonBars.h"
#include "window/FilerLayout.h"
#include "window/WindowLayout.h"
#include "views/FileInfoPane.h"
#include "views/ViewPane.h"
#include "panes/FolderHistory.h"
#include "panes/FolderWatcher.h"
#include "panes/FilerLists.h"
#include "panes/FilerPane.h"
#include "panes/Sort.h"
#include "MemoryStopDlg.h"
#include "window/SplitterBar.h"
#include "SystemMeter.h"
#include "ToolPanelDlg.h"
#include "resource.h"

class CAppSettings;
struct JobCommand;

// A thread the main window runs beside itself (a folder watcher, the meter):
// closing asks it to stop and waits, pumping messages, until it has ended.
struct BackgroundThread {
  HANDLE hThread = NULL;              // not owned
  void (*pfnStop)(void* pContext) = NULL;  // clears its run flag and wakes it; never waits
  void* pContext = NULL;
};

class CMainFilerDlg : public CDialog,
                      public CFolderLister,
                      public IFilerFolder,
                      public IFilerSelection,
                      public IFilerViews,
                      public IJobStarter,
                      public IFileStarter,
                      public ICommandMenus,
                      public IToolWindow,
                      public IWorkFolder,
                      public IPaneHost,
                      public IViewPaneHost {
public:
  enum { IDD = IDD_MAINFILER_DIALOG };

  CMainFilerDlg();
  ~CMainFilerDlg() override;

  // ---- Command groups: each owns the handlers of one menu's commands, in
  // the order of the menus: the File, Edit, View, Tools (with the bookmark,
  // launcher and other menus) and 設定 menus, then the context menus, then
  // the items made from lists at run time. Each gets the parts of the window
  // it works on (commands/WindowParts.h) and nothing else ----
  CFileMenuCommands m_fileMenuCommands{*this, *this, m_pSettings};
  CEditCommands m_editCommands{*this, *this, *this, *this, *this, m_pSettings};
  CViewCommands m_viewCommands{*this, *this, *this, m_pSettings};
  CToolCommands m_toolCommands{*this, *this, *this, *this, *this, *this, m_pSettings};
  CSettingsCommands m_settingsCommands{*this, *this, *this, m_pSettings};
  CFileCommands m_fileCommands{*this, *this, *this, *this, *this, m_pSettings};
  CFolderCommands m_folderCommands{*this, *this, *this, *this};
  CExtractCommands m_extractCommands{*this, *this, *this, *this, *this, m_pSettings};
  CCompressCommands m_compressCommands{*this, *this, *this, *this, m_pSettings};
  CSplitCrcCommands m_splitCrcCommands{*this, *this, *this, *this, m_pSettings};
  CMenuListCommands m_menuListCommands{*this, *this, *this, *this, *this, m_pSettings};
  // Offers a command to each group, then to the window's own map.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- The window's parts as the groups see them: what the interfaces name
  // besides the methods of the sections below (window/WindowParts.cpp) ----
  const CString& CurrentFolder() const override { return m_strCurFolder; }
  void SetCurrentFolder(const CString& strFolder) override { m_strCurFolder = strFolder; }
  CFolderWatcher& MainWatcher() override { return m_watcherMain; }
  CFolderWatcher* RightPaneWatcher() override;
  CPaneListBox& ActivePaneList() override { return ActivePane(); }
  BOOL ShownArchiveKeepsFolders() override { return m_bNoFlatExtract; }
  const CString& SelectedName() const override { return m_strSelName; }
  const SelectionFileSets& SelectedSets() const override { return m_selection; }
  CString FolderListSelection() override;
  void ListedSubfolders(CStringArray& names) override;
  void SelectedDriveRoots(CStringArray& roots) override { m_viewPane.SelectedDriveRoots(roots); }
  BOOL PanesShown() const override { return FilerMode() != 1; }
  BOOL IsViewZoomed() const override { return m_bViewZoomed; }
  CListBox* SelectionListBox() override;
  IViewPane& ViewPane() override { return m_viewPane; }
  void ShowActivePanePath() override;
  void SetLineTip(CWnd& line, LPCTSTR lpszText) override;
  void ShowStatusText(int nPart, LPCTSTR lpszText) override;
  void ClearInfoText() override;
  CArchiveJob& Job() override { return m_job; }
  void CheckMainMenuItem(UINT nId, UINT nCheck) override { m_mainMenu.CheckMenuItem(nId, nCheck); }
  void CheckMainMenuRadioItem(UINT nFirst, UINT nLast, UINT nItem, UINT nFlags) override {
    m_mainMenu.CheckMenuRadioItem(nFirst, nLast, nItem, nFlags);
  }
  const CStringArray& SendToPaths() const override { return m_sendToPaths; }
  CImageList& MainImages() override { return m_imageList; }
  CImageList& FolderIcons() override { return m_folderIcons; }
  CImageList& LauncherIcons() override { return m_launcherIcons; }
  void SetToolDialogOpen(BOOL bOpen) override { m_bToolDialogOpen = bOpen ? 1 : 0; }
  BOOL IsWinNT() const override { return m_bWinNT; }
  void ShutPartsForRelease(BOOL wasEnabled[kReleaseParts]) override;
  void ReopenPartsAfterRelease(const BOOL wasEnabled[kReleaseParts]) override;
  void ShowMemoryStopBox(BOOL bShow) override;

  // ---- Layout ----
  // The window's geometry, its splitters' presets and the maximised view pane.
  CWindowLayout m_layout{*this};
  friend class CWindowLayout;
  void CalcViewPaneRect() override { m_layout.CalcViewPaneRect(); }
  void CreateFileList();
  void DestroyFileList();
  void CreateFolderList();
  void DestroyFolderList();
  void CreatePathEdits();
  void DestroyPathEdits();
  void CreatePaneLists();
  void DestroyPaneLists();
  void UpdateAllData(BOOL bSave);
  // Leaves the maximised view pane: every part of the layout shown again.
  void ShowAllPanes() override { m_layout.ShowAllPanes(); }
  // The filer's view mode: 1 one pane, 2 two panes.
  int FilerMode() const { return m_nFilerMode; }
  // Only the start and the panes' toggle change it; the layout follows.
  int m_nFilerMode = 1;
  // What differs between the modes, for the mode shown.
  CFilerLayout& Layout() {
    return FilerMode() == 2 ? static_cast<CFilerLayout&>(m_twoPaneLayout) : static_cast<CFilerLayout&>(m_onePaneLayout);
  }
  COnePaneLayout m_onePaneLayout{*this};
  CTwoPaneLayout m_twoPaneLayout{*this};
  friend class COnePaneLayout;
  friend class CTwoPaneLayout;

  // ---- Start-up pieces ----
  // The version check, as this system gives it: the kernel's name and release.
  int CheckWindowsVersion(char* pszOsName);
  void DetectArchivers();
  // The folder the filer starts in: SelectedFolder when it is a readable
  // folder (a trailing '\' added), else the desktop, which then becomes
  // SelectedFolder in memory.
  void ChooseStartFolder();
  // The work folder beneath the configured temporary folder, with its '\'.
  static CString MakeWorkFolderPath(const CAppSettings& settings, const CString& strSystemTemp);

  // ---- Task tray ----
  void GoToTray();
  void RestoreFromTray();
  BOOL IsInTray();
  // The tray host: the shell's, or a test's.
  BOOL (*m_pfnNotifyIcon)(DWORD dwMessage, PNOTIFYICONDATA pData) = NULL;
  // Whether the tool panel offers a way back to the window. It does not, so
  // a window whose tray icon could not be added stays on the screen.
  BOOL m_bToolPanelAvailable = FALSE;
  // Shown while the window waits in the tray.
  CToolPanelDlg m_toolPanel;
  // A tool command's dialog is open: the tray icon's clicks wait for it.
  BYTE m_bToolDialogOpen = 0;
  NOTIFYICONDATA m_trayIcon = {};
  enum { kEditMenu = 1, kViewMenu = 2, kBookmarkMenu = 3, kLauncherMenu = 4, kToolsMenu = 5, kOtherMenu = 7 };
  // A program or document started as a double click starts it: a console
  // program in a command window in its own folder, anything else with its
  // associated program. ShellExecute's result.
  HINSTANCE StartFile(const CString& strPath) override;
  // The Edit menu, the launcher's first entry and the Tools menu's popups
  // for filer style nMode (1 one pane, 2 two panes).
  void BuildCommandMenus(short nMode);
  CString CompressCaption(short nMode) const;
  CString FolderCompressCaption() const;
  CString SplitCaption(BOOL* pbKeepPlain) const;
  BYTE m_bMenusBuilt = 0;
  // The launcher menu's first entry for the filer style: the register popup
  // (one pane) or the plain add item (two panes).
  void InsertLauncherAddItem(CMenu& launcher);

  // ---- Context menus and status help ----
  void BuildSendToList();
  CStringArray m_sendToPaths;
  BCMenu m_contextMenu;
  // The context menu of a list, built from menu 140; NULL for a window
  // without one. Valid until the next build.
  CMenu* BuildContextMenu(UINT nCtrlId);
  // The status bar's help for a highlighted command; empty for none.
  CString MenuHelpText(UINT nItemID);
  CMenu* m_pFileMenu = NULL;
  CMenu* m_pFolderMenu = NULL;
  CMenu* m_pArchiveMenu = NULL;

  // ---- Menu pictures and the lists' menus ----
  // The main menu's pictures, which belong to command ids; the context
  // menu's after each load.
  void SetMenuImages();
  void SetContextMenuImages();
  // The bookmarks, launcher entries and URL shortcuts as items of their
  // menus, ids from their range's first on; a build replaces the items of
  // the one before, so each runs again when its list changed.
  void BuildBookmarkMenu() override;
  void BuildLauncherMenu() override;
  void BuildUrlMenu() override;
  CMenu* UrlMenu();
  // The View menu's marks and its attribute items, from the settings.
  void SetViewMenuState();
  CImageList m_launcherIcons;

  // ---- Close ----
  void EnableMainWindow(BOOL bEnable) override;
  // Threads closing stops and waits for; the right-pane watcher's is waited
  // for on its own before anything is freed.
  void SetBackgroundThread(int nSlot, const BackgroundThread& thread);
  enum { kRightWatcher = 0, kMainWatcher = 1, kMeter = 2, kThreadSlots = 3 };
  // Dispatches messages until every given thread has ended; FALSE when
  // nDeadline (a tick count) came first.
  static BOOL WaitForThreadsPumping(const HANDLE* phThreads, int nCount, DWORD nDeadline);
  // The bound from the start of closing within which the threads must end.
  DWORD m_nCloseBoundMs = 5000;
  // What closing does when the bound passed: the process ends with -1.
  void (*m_pfnCloseHung)() = NULL;

  // Items dropped on the program file, at the two points of the start-up.
  void ProcessCommandLine(short nPhase);
  // The first phase's work on the arguments (argument 0 the program): the
  // archives extracted, then the folders compressed, each into an archive of its
  // own. The exit code the program ends with: 0 when all went well, 1 when
  // anything failed (an error-log line or a job's notice), -1 when an output
  // folder cannot be used.
  int ExtractAndCompressDropped(int nArgs, char** ppArgs);
  // The second phase, when the filer opens what was dropped: a dropped
  // folder becomes the current folder, a dropped file's folder does and the
  // file is selected. TRUE when a file was selected.
  BOOL OpenDropped(int nArgs, char** ppArgs);

  // The recursive walk: every file below lpszFolder (which ends with '\' and lies
  // inside the current folder) as its path relative to the current folder with '/'
  // between levels, and every empty folder as its relative path ending in '/'.
  // An empty folder counts as one entry. Links to folders are not walked.
  int CountTreeEntries(LPCTSTR lpszFolder);
  // At most nCapacity entries are stored from *pNext on: the tree may have grown
  // since it was counted.
  void CollectTreeEntries(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);
  // The flat walk: the bare names of the files directly in the folder.
  int CountFolderFiles(LPCTSTR lpszFolder);
  void CollectFolderFiles(LPCTSTR lpszFolder, CString* pNames, int* pNext, int nCapacity);

  // TRUE when the drive of lpszPath can be written to; otherwise it has told the
  // user why not.
  static BOOL CheckOutputDevice(const char* lpszPath);

  // ---- Filters, folder watchers, histories and navigation, drops ----
  // Copies the ten filter flags into the settings and writes [FileFilter].
  void SaveFileFilter();
  // Points the active view's watcher at the folder and puts it on top of
  // the visited-folders submenu.
  void TrackFolder(const char* pszPath) override;
  void AddOutputHistoryMenu(const char* pszPath);
  // 0 when the current folder is still there; -1 after moving to its drive's
  // root (or the system drive's) and listing that.
  int CheckCurrentFolder() override;
  // The guard of the commands that end when the current folder went: TRUE
  // when it had gone and the filer moved, the maximised view left too.
  BOOL CurrentFolderMoved() override;
  // The watcher of the active view: the right pane's in two-pane mode with
  // the right pane active, else the main one.
  CFolderWatcher& ActiveWatcher();
  // Starts the main watcher on the current folder and registers it with the
  // close.
  void StartFolderWatchers();
  // A watcher on the current folder, mode 0 (main) or 1 (right pane), in
  // its slot of the threads closing waits for.
  void StartWatcher(CFolderWatcher& watcher, short nMode, int nSlot);
  // The go-to tail every navigation shares: list, record, watch.
  void GoToFolder(const CString& strFolder) override;
  // The first folder of a history walk (back, forward, output) that can
  // still be searched; the current folder when none can.
  CString SearchHistory(CString (CFolderHistory::*pfnStep)());
  // Where "up" leads from a folder: its parent, or the root at the root.
  static CString ParentFolder(const CString& strFolder);
  // The first id of each history submenu, and the menu under the view menu.
  CMenu* HistoryMenu(BOOL bOutput) override;
  void PutOnHistoryMenu(BOOL bOutput, const char* pszPath);
  CFolderHistory m_history;
  // The tool panel's memory-release button (NULL while there is no panel).
  CWnd* m_pMemFreeButton = NULL;

  // ---- One-pane filer ----
  // Rebuilds the folder list, the file list, the drive combo's choice, the
  // count line and the title from m_strCurFolder.
  void RefreshFiler() override;
  void FillFolderList();
  // A new file list window, filled with the files that pass the filters.
  void ListFiles();
  void FillDriveCombo();
  void SelectCurrentDrive();
  void UpdateCountAndTitle() override;
  // The folder's date in the status bar; "" for the current folder.
  void ShowFolderDate(LPCTSTR lpszPath) override;
  void ResolveFolderListSelection();
  static BOOL AddIconToImageList(CImageList& list, HICON hIcon, HICON hFallback, BOOL bDestroy);
  // The icon cache by extension and the drive images, made once at start-up.
  void BuildIconCache();
  // The files of lpszFolder that the filters let through, each name once, in
  // the order found; a kind character is put before each name when given.
  void EnumerateFiles(LPCTSTR lpszFolder, CStringList& names, char chKind, const CStringList* pKnown) override;
  // The subfolders of lpszFolder; with bParent, ".." too where the folder has a parent.
  void EnumerateFolders(LPCTSTR lpszFolder, CStringList& names, LPCTSTR lpszPrefix, BOOL bParent) override;
  // Entries [View] hides.
  BOOL IsHiddenByView(DWORD dwAttributes) const;
  CImageList m_fileTypeIcons;
  CStringArray m_iconNames;
  CStringArray m_registeredExts;
  CImageList m_driveIcons;

  // ---- Sort ----
  void ShellSortNames(CString* pNames, int nCount, short nDirection, short nKey) {
    SortNames(pNames, nCount, nDirection, nKey, *m_pSettings, m_strCurFolder);
  }
  static void ShuffleNames(CString* pNames, int nCount) { ::ShuffleNames(pNames, nCount); }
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
  CFilerPane& ActivePane() { return FilerMode() != 2 || m_leftPane.IsActive() ? m_leftPane : m_rightPane; }
  CFilerPane& OtherPane() { return &ActivePane() == &m_leftPane ? m_rightPane : m_leftPane; }
  // The window's side of the panes (IPaneHost).
  BOOL IsIdentifying() const override { return m_bIdentifying; }
  void PaneReading() override;
  void PaneListed() override;
  void PaneActivated() override;
  void PaneEntered() override;
  // The current folder saved as the next start's, and the title from it.
  void RememberCurrentFolder();
  // Both panes show the current folder, the right one a copy of the left's listing.
  void ListBothPanes();
  void RefreshActivePane();
  // RefreshFiler in one-pane mode, RefreshActivePane in two.
  void RefreshView() override { Layout().Refresh(); }
  void StartRightPaneWatcher();
  // Stops it and waits for its thread, pumping messages, within m_nWatcherWaitMs.
  void StopRightPaneWatcher();
  // How long leaving two panes waits for the right pane's watcher to end.
  DWORD m_nWatcherWaitMs = 3000;
  BYTE m_bTogglingPanes = 0;
  // ---- Archive listing display ----
  // The shown archive's entries, filled by the lister on the job thread; the names
  // are theApp.m_lstArchiveEntries.
  ArchiveEntrySet m_archiveEntries;
  // The icon cache by extension that the file lists and the archive views share
  // (the members are the one-pane filer's).
  void BuildFileTypeIconList();

  // ---- Locks and threads ----
  CCriticalSection m_csWatch;
  // The meter's lock: guards the tray flag and m_bInfoPaneFree.
  CCriticalSection m_csMeter;
  CArchiveJob m_job;
  // The passwords and keys learnt while the shown archive stays shown.
  CredentialCache m_credentials;
  // The shown archive's format keeps the folders of chosen entries (GCA, 7z).
  BYTE m_bNoFlatExtract = 0;
  // An extraction's request as the saved settings and this window make it (nJobCode
  // 0: the listing's); the caller adds the names.
  ExtractRequest ExtractRequestFor(JobCode nJobCode);
  BackgroundThread m_threads[kThreadSlots];

  // ---- Flags ----
  BYTE m_bIdentifying = 0;
  BYTE m_bPaneListsExist = 0;
  BYTE m_bPathEditsExist = 0;
  BYTE m_bFileListExists = 0;
  BYTE m_bFolderListExists = 0;
  BYTE m_bNavHistoryUsed = 0;
  BYTE m_bOutHistoryUsed = 0;
  BYTE m_bSelHasArchive = 0;
  BYTE m_bSelHasCrcList = 0;
  BYTE m_bOsSupported = 0;
  BYTE m_bViewZoomed = 0;
  BYTE m_bMeterRun = 0;
  BYTE m_bInfoPaneFree = 0;
  BYTE m_bWinNT = 0;
  BYTE m_bWorkFolderMade = 0;  // the work folder was made by this program

  // ---- Texts and values ----
  char m_szStatus[1040] = {};
  int m_nNavHistoryNext = 0;
  int m_nOutHistoryNext = 0;
  int m_filterFlags[10] = {};
  int m_nFolderLevel = 0;
  int m_nDriveCount = 0;
  char m_szOsName[260];
  char m_szCpuClock[260];
  CString m_strExtractLabel;
  CString m_strCrcCheckLabel;
  CString m_strShownArchive;
  CString m_strListedFolder;
  SelectionFileSets m_selection;
  CString m_strCurFolder;  // with a trailing '\'
  CString m_strSelName;    // relative to the current folder
  CAppSettings* m_pSettings;
  // Where the work folder goes now; the old one goes when the program made it.
  void MoveWorkFolder(const CString& strNewPath);
  void PlaceWorkFolder() override;

  // ---- Child windows ----
  CWindowBarDlg m_windowBar;
  CFolderBarDlg m_folderBar;
  CViewBarDlg m_viewBar;
  CFileInfoPane m_infoPane;
  CSplitterBar m_viewSplitter;
  CSplitterBar m_listSplitter;
  CEdit m_infoLine;
  CFolderListBox m_folderList;
  CIconListBox m_fileList;
  // What the folder list and the file list show, in their order.
  CStringList m_folderItems;
  CStringList m_fileItems;
  CWnd m_statusBar;
  CWnd m_tooltip;
  BCMenu m_mainMenu;
  CMenu m_registerMenu;

  // ---- Drawing resources ----
  CImageList m_imageList;    // the main 16 x 16 images, 126 of them
  CImageList m_folderIcons;  // closed and open folder
  void BuildImageLists();
  // The icons of the bars' buttons from the main image list.
  void SetBarImages();
  // The program's icon, loaded when first asked for: a drop handled in the first
  // phase ends the program before the window wants it.
  HICON ProgramIcon();
  HICON m_hIcon = NULL;
  CBrush m_whiteBrush;

  // ---- Identification of the selection and the view pane ----
  // Empties the view pane and identifies what the filer has selected: the
  // drive list for nothing, a summary for several items, a preview and the
  // information pane for one file. Nothing selected is ever run or fetched.
  void IdentifySelectedFile() override;
  void ClearViewPane();
  // -1 drive list shown, 0 one item to identify, 1 summary shown.
  int ClassifySelection();
  int GetFileListSelCount(BOOL bWarn) override;
  int GetFileListSelection(CString* pNames, int* pIndexes, int nCount) override;
  // The selected archive listed on the job thread into the view pane's archive view.
  void ListShownArchive(int nCode) override;
  CViewPane m_viewPane{*this,
                       *this,
                       {m_viewSplitter, m_windowBar, m_infoPane, m_infoLine, m_layout.m_viewRect, m_layout.m_zoomRect, m_driveIcons,
                        {&m_fileTypeIcons, &m_iconNames, &m_registeredExts}, m_archiveEntries},
                       m_pSettings};
  afx_msg void OnFileListSelChange();
  // ---- The View menu's state ----
  // The attribute submenu's last item for the two flags: clear both when
  // both are set, check both when both are clear, none when they differ.
  void SetBothAttributesItem() override;
  // ---- Double clicks and the commands' selection ----
  afx_msg void OnFileListDblClk();
  // A double-clicked file: a console program in a command window, anything
  // else with its associated program, the Open With box when none takes it.
  void RunDoubleClickedFile(const CString& strPath) override;
  // The names of a folder compressed whole, the current folder: the trees of its
  // subfolders first, then its own files. The number stored.
  int CollectCurrentFolder(CString* pNames, int nCapacity);
  void CollectCurrentFolder(CStringArray& names);
  // The items the file commands act on: the file list's selection (one
  // pane) or the active pane's, ".." left out and folders unless bFilesOnly,
  // as names in the current folder. FALSE, after telling the user, when there
  // is none.
  BOOL TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) override;
  // The Open With box for one item; no message when it cannot be shown.
  void ShowOpenWithBox(const CString& strPath) override;
  BYTE m_bInSelChange = 0;  // a file-list selection change is being handled

  // ---- Job-command frame and pane selection ----
  // Walks the command's family of steps (JobCommandFrame.h); 0 when its jobs
  // ran, -1 when it ended early. Every way out undoes what it did to the window,
  // the tray and the watchers.
  int RunJobCommand(JobCommand& command) override;
  // The normal layout back when the view pane is maximised.
  void LeaveZoomedView() override;
  // The frame's folder creation; FALSE after telling the user.
  BOOL CreateOutputFolder(const CString& strFolder);
  // The active pane's selection. GetPaneSelNames fills up to nCount names (the
  // arrays are the caller's, nCount long) leaving out "..", and folders when
  // nFilesOnly is 1; nCount becomes the number stored, and none stored is -1
  // after "ファイルを選択してください。".
  int GetPaneSelCount(BOOL bWarn) override;
  int GetPaneSelNames(CString* pNames, int* pIndexes, int& nCount, short nFilesOnly);
  BOOL IsPaneItemFolder(int nIndex);
  // The selections as the frame's select hooks take them: the file list's
  // names, the active pane's, the shown archive's chosen entries. FALSE after
  // the message when there is none.
  BOOL TakeFileListSelection(CStringArray& names) override;
  BOOL TakePaneSelection(CStringArray& names, short nFilesOnly) override;
  BOOL TakeArchiveEntrySelection(CStringArray& names) override;
  // The walks into growable arrays: a tree that grows between the count and the
  // walk loses nothing and overruns nothing.
  void CollectTreeEntries(LPCTSTR lpszFolder, CStringArray& names) override;
  void CollectFolderFiles(LPCTSTR lpszFolder, CStringArray& names) override;
  friend class CJobFrameRun;

  // ---- The system meter and memory release ----
  // The meter of the information pane and the tool panel; runs from the
  // start-up until the close.
  CSystemMeter m_meter;
  void StartMeter();
  CMemoryStopDlg m_memoryStop;
  // Pumps this thread's messages until the job's worker has ended.
  void WaitForJob() override;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGotoTray(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterTrayUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterAll(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterArchive(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterImage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterUser1(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterUser2(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterUser3(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterMovie(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterMusic(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterExe(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoDesktop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoMyDocuments(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoProgramFiles(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoWindows(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoSystem(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoFavorites(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoSendTo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoStartMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoOutput(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoBack(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGoForward(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReloadFolder(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDriveSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPathNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg LRESULT OnMemFreeBegin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemFreeStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemFreeTrayStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilesListed(WPARAM wParam, LPARAM lParam);
  afx_msg void OnFolderListSelChange();
  afx_msg LRESULT OnSortName(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSortExt(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSortSize(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSortDate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSortRandom(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTogglePanes(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnArchiveIdentified(WPARAM wParam, LPARAM lParam);
  // The settings dialog's end, which it posts here, for its group.
  afx_msg LRESULT OnSettingsClosed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void FillTrayIcon();
  void ShowToolPanel();
  void HideToolPanel();
  void SetWindowBarIcon(UINT nButton, int nImage) override;
  void EnableListStyleButtons(BOOL bWide) override;
  void DisableListStyleButtons() override;
  void DisableListStyleButtonsWithoutList();
  // The output device check and the folder's creation; FALSE after telling the user.
  BOOL PrepareOutputFolder(const CString& strFolder);
  void FreeSelection();
  // One filter group's check box clicked (flag index 1 to 9).
  LRESULT OnFilterGroup(int nFlag);
  // Lists the current folder again after a filter change.
  void ListAfterFilterChange();
  // A special folder, if it exists.
  LRESULT GoToSpecialFolder(const CString& strFolder);

  // The sort steps every sort message shares around the layout's sort.
  LRESULT OnSortMessage(short nKey);
  void SetPaneTitle();
};
