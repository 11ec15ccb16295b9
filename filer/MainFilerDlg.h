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

#include "ArchiveJob.h"
#include "ButtonBars.h"
#include "FileInfoPane.h"
#include "SplitterBar.h"
#include "ToolPanelDlg.h"
#include "resource.h"

class CAppSettings;

// The selected archives and CRC lists, names relative to the current folder in
// the order of the selection; new[] arrays owned by the main dialog, NULL while
// their count is 0.
struct SelectionFileSets {
  CString* archives = NULL;
  int archiveCount = 0;
  CString* crcLists = NULL;
  int crcListCount = 0;
};

// A thread the main window runs beside itself (a folder watcher, the meter):
// closing asks it to stop and waits, pumping messages, until it has ended.
struct BackgroundThread {
  HANDLE hThread = NULL;              // not owned
  void (*pfnStop)(void* pContext) = NULL;  // clears its run flag and wakes it; never waits
  void* pContext = NULL;
};

class CMainFilerDlg : public CDialog {
public:
  enum { IDD = IDD_MAINFILER_DIALOG };

  CMainFilerDlg();
  ~CMainFilerDlg() override;

  // ---- Layout ----
  void LayoutWindow();
  void CalcViewPaneRect();
  void CalcRightListRect();
  void CalcLeftListRect();
  void CalcPathEditRects();
  void CalcListRects();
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
  void ShowAllPanes();
  // The filer's view mode: 1 one pane, 2 two panes.
  int FilerMode() const;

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
  // The launcher's entry: a program started (a console program in a
  // terminal, in its own folder), a folder opened.
  void RunLauncherEntry(int nIndex);
  // The URL shortcut in the configured browser.
  void OpenUrl(int nIndex);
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
  void BuildBookmarkMenu();
  void BuildLauncherMenu();
  void BuildUrlMenu();
  CMenu* UrlMenu();
  // The View menu's marks and its attribute items, from the settings.
  void SetViewMenuState();
  CImageList m_launcherIcons;

  // ---- Close ----
  void EnableMainWindow(BOOL bEnable);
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

  // ---- Locks and threads ----
  CCriticalSection m_csDriveList;
  CCriticalSection m_csWatch;
  // The meter's lock: guards the tray flag and m_bInfoPaneFree.
  CCriticalSection m_csMeter;
  CArchiveJob m_job;
  BackgroundThread m_threads[kThreadSlots];

  // ---- Flags ----
  BYTE m_bIdentifying = 0;
  BYTE m_bDumpShown = 0;
  BYTE m_bPaneListsExist = 0;
  BYTE m_bPathEditsExist = 0;
  BYTE m_bFileListExists = 0;
  BYTE m_bFolderListExists = 0;
  BYTE m_bViewFontCreated = 0;
  BYTE m_bDriveListShown = 0;
  BYTE m_bVersionShown = 0;
  BYTE m_bSummaryShown = 0;
  BYTE m_bTextShown = 0;
  BYTE m_bArchiveViewShown = 0;
  BYTE m_bPictureShown = 0;
  BYTE m_bRealAudioShown = 0;
  BYTE m_bWebShown = 0;
  BYTE m_bMediaShown = 0;
  BYTE m_bFlashShown = 0;
  BYTE m_bSaverShown = 0;
  BYTE m_bNavHistoryUsed = 0;
  BYTE m_bOutHistoryUsed = 0;
  BYTE m_bSelHasArchive = 0;
  BYTE m_bSelHasCrcList = 0;
  BYTE m_bOsSupported = 0;
  BYTE m_bViewZoomed = 0;
  BYTE m_bMeterRun = 0;
  BYTE m_bInfoPaneFree = 0;
  BYTE m_bWinNT = 0;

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
  CString m_strLeftFolder;
  CString m_strRightFolder;
  CString m_strShownArchive;
  CString m_strListedFolder;
  CString m_strInfoLine;
  SelectionFileSets m_selection;
  CString m_strCurFolder;  // with a trailing '\'
  CString m_strSelName;    // relative to the current folder
  CAppSettings* m_pSettings;
  CDialog* m_pSettingsDlg = NULL;

  // ---- Geometry (client coordinates but the start window rectangle) ----
  CRect m_viewSplitRect, m_listSplitRect;
  CRect m_rightListRect, m_leftListRect, m_leftEditRect, m_rightEditRect;
  CRect m_viewRect, m_zoomRect, m_zoomInfoRect;
  CRect m_startWindowRect;

  // ---- Child windows ----
  CWindowBarDlg m_windowBar;
  CFolderBarDlg m_folderBar;
  CViewBarDlg m_viewBar;
  CFileInfoPane m_infoPane;
  CSplitterBar m_viewSplitter;
  CSplitterBar m_listSplitter;
  CEdit m_infoLine;
  CEdit m_leftPath, m_rightPath;  // 3020 and 3019 in one pane, 3011 and 3012 in two
  CListBox m_folderList, m_fileList, m_leftPane, m_rightPane;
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
  HICON m_hIcon = NULL;
  HBITMAP m_hPictureBitmap = NULL;
  HICON m_hVersionIcon = NULL;
  CBrush m_whiteBrush;
  CFont m_viewFont;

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
  afx_msg LRESULT OnSplitterMoved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewSplitLeft(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewSplitReset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewSplitRight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSplitLeft(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSplitReset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSplitRight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBothSplitLeft(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBothSplitReset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBothSplitRight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnZoomView(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGotoTray(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterTrayUpdate(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void FillTrayIcon();
  void ShowToolPanel();
  void HideToolPanel();
  void MoveSplitterTo(CSplitterBar& bar, const CRect& startRect, int nPreset);
  LRESULT OnSplitPreset(UINT nMessage);
  void ShowLayoutWindows(int nShow);
  void PlaceInfoLine(const CRect& rc);
  void PlaceCurrentView(const CRect& rc);
  void SetWindowBarIcon(UINT nButton, int nImage);
  void DisableListStyleButtonsWithoutList();
  // Pumps this thread's messages until the job's worker has ended.
  void WaitForJob();
  // The output device check and the folder's creation; FALSE after telling the user.
  BOOL PrepareOutputFolder(const CString& strFolder);
  void FreeSelection();
  // The names of a folder compressed whole, the current folder: the trees of its
  // subfolders first, then its own files. The number stored.
  int CollectCurrentFolder(CString* pNames, int nCapacity);
};
