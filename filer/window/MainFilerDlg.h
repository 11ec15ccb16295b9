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
#include "commands/CommandGroups.h"
#include "commands/WindowParts.h"
#include "window/BackgroundThread.h"
#include "window/ButtonBars.h"
#include "window/FilerMenus.h"
#include "window/FilerTray.h"
#include "window/WindowLayout.h"
#include "window/WindowListSink.h"
#include "views/FileInfoPane.h"
#include "views/ViewPane.h"
#include "panes/FilerPanes.h"
#include "MemoryStopDlg.h"
#include "window/SplitterBar.h"
#include "SystemMeter.h"
#include "ToolPanelDlg.h"
#include "resource.h"

class CAppSettings;
struct JobCommand;


class CMainFilerDlg : public CDialog,
                      public IPanesWindow,
                      public IFilerViews,
                      public IJobStarter,
                      public IFileStarter,
                      public IToolWindow,
                      public IWorkFolder,
                      public IViewPaneHost {
public:
  enum { IDD = IDD_MAINFILER_DIALOG };

  CMainFilerDlg();
  ~CMainFilerDlg() override;

  // Offers a command to the command groups (commands/CommandGroups.h), each of
  // which takes from m_parts by name the parts of the window it works on, then
  // to the panes and the view pane, then to the window's own map.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- The window's parts as the groups see them: what the interfaces name
  // besides the methods of the sections below (window/WindowParts.cpp) ----
  BOOL ShownArchiveKeepsFolders() override { return m_bNoFlatExtract; }
  const CString& SelectedName() const override { return m_strSelName; }
  const SelectionFileSets& SelectedSets() const override { return m_selection; }
  void SelectedDriveRoots(CStringArray& roots) override { m_viewPane.SelectedDriveRoots(roots); }
  BOOL PanesShown() const override { return FilerMode() != kOnePane; }
  BOOL IsViewZoomed() const override { return m_bViewZoomed; }
  CListBox* SelectionListBox() override;
  IViewPane& ViewPane() override { return m_viewPane; }
  void ShowActivePanePath() override { m_panes.ShowActivePanePath(); }
  void UpdateCountAndTitle() override { m_panes.UpdateCountAndTitle(); }
  void SetLineTip(CWnd& line, LPCTSTR lpszText) override;
  void ShowStatusText(int nPart, LPCTSTR lpszText) override;
  void ShowKeptStatus(LPCTSTR lpszText) override;
  void ClearInfoText() override;
  CArchiveJob& Job() override { return m_job; }
  BOOL IsWinNT() const override { return m_bWinNT; }
  void ShutPartsForRelease(BOOL wasEnabled[kReleaseParts]) override;
  void ReopenPartsAfterRelease(const BOOL wasEnabled[kReleaseParts]) override;
  void ShowMemoryStopBox(BOOL bShow) override;

  // ---- Layout ----
  friend class CWindowLayout;
  void CalcViewPaneRect() override { m_layout.CalcViewPaneRect(); }
  CRect ListRect(ListPlace nPlace, BOOL bMeasure) override;
  CSplitterBar& ListSplitter() override { return m_listSplitter; }
  void UpdateAllData(BOOL bSave);
  // Leaves the maximised view pane: every part of the layout shown again.
  void ShowAllPanes() override { m_layout.ShowAllPanes(); }
  // A window bar button's picture from the main image list.
  void SetWindowBarIcon(UINT nButton, int nImage) override;
  // The meter may draw on the information pane again.
  void FreeInfoPane() override;
  ::FilerMode FilerMode() const override { return m_nFilerMode; }
  // Only the start and the panes' toggle change it; the layout follows.
  void SetFilerMode(::FilerMode nMode) override { m_nFilerMode = nMode; }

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

  // ---- Files started, and the menus the filer mode changes ----
  // A program or document started as a double click starts it: a console
  // program in a command window in its own folder, anything else with its
  // associated program. ShellExecute's result.
  HINSTANCE StartFile(const CString& strPath) override;
  // The Edit menu, the launcher's first entry and the Tools menu's popups
  // for the filer's mode.
  void BuildCommandMenus(::FilerMode nMode) override { m_menus.BuildCommandMenus(nMode); }

  // ---- Close ----
  void EnableMainWindow(BOOL bEnable) override;
  // Threads closing stops and waits for; the right-pane watcher's is waited
  // for on its own before anything is freed.
  void SetBackgroundThread(int nSlot, const BackgroundThread& thread);
  void SetWatcherThread(BOOL bRight, const BackgroundThread& thread) override {
    SetBackgroundThread(bRight ? kRightWatcher : kMainWatcher, thread);
  }
  void EndRightWatcherThread(DWORD nWaitMs) override;
  enum { kRightWatcher = 0, kMainWatcher = 1, kMeter = 2, kThreadSlots = 3 };
  // Dispatches messages until every given thread has ended; FALSE when
  // nDeadline (a tick count) came first.
  static BOOL WaitForThreadsPumping(const HANDLE* phThreads, int nCount, DWORD nDeadline);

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

  // TRUE when the drive of lpszPath can be written to; otherwise it has told the
  // user why not.
  static BOOL CheckOutputDevice(const char* lpszPath);

  // ---- What the panes part takes of the menus and the images ----
  // The visited-folders (bOutput FALSE) or output-folders submenu of the View menu.
  CMenu* HistoryMenu(BOOL bOutput) override { return m_menus.HistoryMenu(bOutput); }
  CImageList& MainImages() override { return m_imageList; }
  CImageList& FolderIcons() override { return m_folderIcons; }

  // ---- The shown archive's listing ----
  // Takes what the shown archive's listing ended with into the window, once.
  void TakeListing();
  // An extraction's request as the saved settings and this window make it (nJobCode
  // 0: the listing's); the caller adds the names.
  ExtractRequest ExtractRequestFor(JobCode nJobCode);

  // ---- The work folder ----
  // Where the work folder goes now; the old one goes when the program made it.
  void MoveWorkFolder(const CString& strNewPath);
  void PlaceWorkFolder() override;

  // ---- Drawing resources ----
  void BuildImageLists();
  // The icons of the bars' buttons from the main image list.
  void SetBarImages();
  // The program's icon, loaded when first asked for: a drop handled in the first
  // phase ends the program before the window wants it.
  HICON ProgramIcon();

  // ---- Identification of the selection and the view pane ----
  // Empties the view pane and identifies what the filer has selected: the
  // drive list for nothing, a summary for several items, a preview and the
  // information pane for one file. Nothing selected is ever run or fetched.
  void IdentifySelectedFile() override;
  void ClearViewPane() override;
  // -1 drive list shown, 0 one item to identify, 1 summary shown.
  int ClassifySelection();
  // The selected archive listed on the job thread into the view pane's archive view.
  void ListShownArchive(int nCode) override;
  int ShowDriveList() override { return m_viewPane.ShowDriveList(); }

  // ---- Double clicks ----
  // A double-clicked file: a console program in a command window, anything
  // else with its associated program, the Open With box when none takes it.
  void RunDoubleClickedFile(const CString& strPath) override;
  // The Open With box for one item; no message when it cannot be shown.
  void ShowOpenWithBox(const CString& strPath) override;

  // ---- Job-command frame ----
  // Walks the command's family of steps (JobCommandFrame.h); 0 when its jobs
  // ran, -1 when it ended early. Every way out undoes what it did to the window,
  // the tray and the watchers.
  int RunJobCommand(JobCommand& command) override;
  // The normal layout back when the view pane is maximised.
  void LeaveZoomedView() override;
  // The frame's folder creation; FALSE after telling the user.
  BOOL CreateOutputFolder(const CString& strFolder);
  // The shown archive's selected entries as the frame's select hook takes them.
  // FALSE after the message when there is none.
  BOOL TakeArchiveEntrySelection(CStringArray& names) override;
  friend class CJobFrameRun;

  // ---- The system meter and memory release ----
  void StartMeter();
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
  // The panes' messages go to the panes part before the window's own map.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGotoTray(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeterTrayUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg LRESULT OnMemFreeBegin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemFreeStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemFreeTrayStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnArchiveIdentified(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListingDone(WPARAM wParam, LPARAM lParam);
  // The settings dialog's end, which it posts here, for its group.
  afx_msg LRESULT OnSettingsClosed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void EnableListStyleButtons(BOOL bWide) override;
  void DisableListStyleButtons() override;
  void DisableListStyleButtonsWithoutList();
  // The output device check and the folder's creation; FALSE after telling the user.
  BOOL PrepareOutputFolder(const CString& strFolder);
  void FreeSelection();

  // ---- The window's state, in the order it is made. A part made before a field
  // it is given keeps only a reference to it until the window is created ----
  friend struct MainFilerDlgAccess;  // the tests' view of it
  // The filer's lists, its panes and all that moves them (panes/FilerPanes.h).
  CFilerPanes m_panes{*this, *this, m_folderBar, m_viewBar, m_strCurFolder, m_pSettings};
  // -- Command groups: each owns the handlers of one menu's commands --
  WindowParts m_parts{.owner = *this,
                      .folder = m_panes,
                      .selection = m_panes,
                      .views = *this,
                      .jobs = *this,
                      .files = *this,
                      .menus = m_menus,
                      .tools = *this,
                      .tray = m_tray,
                      .workFolder = *this,
                      .settings = m_pSettings};
  CCommandGroups m_commands{m_parts};
  // -- Layout --
  // The window's geometry, its splitters' presets and the maximised view pane.
  CWindowLayout m_layout{*this};
  ::FilerMode m_nFilerMode = kOnePane;
  // -- Task tray --
  CFilerTray m_tray{*this, m_menus, *this, m_csMeter};
  // -- The menus: the bar, the lists' menus and pictures, the context menus --
  CFilerMenus m_menus{*this, m_imageList, m_folderIcons, m_pSettings};
  // -- Close --
  // The bound from the start of closing within which the threads must end.
  DWORD m_nCloseBoundMs = 5000;
  // What closing does when the bound passed: the process ends with -1.
  void (*m_pfnCloseHung)() = NULL;
  // -- The history submenus and the tool panel's button --
  // The tool panel's memory-release button (NULL while there is no panel).
  CWnd* m_pMemFreeButton = NULL;
  // -- Archive listing display --
  // The shown archive's entries, taken from its listing's sink; the names are
  // theApp.m_lstArchiveEntries.
  ArchiveEntrySet m_archiveEntries;
  std::unique_ptr<CWindowListSink> m_pListSink;
  // -- Locks and threads --
  CCriticalSection m_csWatch;
  // The meter's lock: guards the tray flag and m_bInfoPaneFree.
  CCriticalSection m_csMeter;
  CArchiveJob m_job;
  // The passwords and keys learnt while the shown archive stays shown.
  CredentialCache m_credentials;
  // The shown archive's format keeps the folders of selected entries (GCA, 7z).
  BYTE m_bNoFlatExtract = 0;
  BackgroundThread m_threads[kThreadSlots];
  // -- Flags --
  BYTE m_bSelHasArchive = 0;
  BYTE m_bSelHasCrcList = 0;
  BYTE m_bOsSupported = 0;
  BYTE m_bViewZoomed = 0;
  BYTE m_bMeterRun = 0;
  BYTE m_bInfoPaneFree = 0;
  BYTE m_bWinNT = 0;
  BYTE m_bWorkFolderMade = 0;  // the work folder was made by this program
  // -- Texts and values --
  char m_szStatus[1040] = {};
  char m_szOsName[260];
  char m_szCpuClock[260];
  CString m_strExtractLabel;
  CString m_strCrcCheckLabel;
  CString m_strShownArchive;
  SelectionFileSets m_selection;
  CString m_strCurFolder;  // with a trailing '\'
  CString m_strSelName;    // relative to the current folder
  CAppSettings* m_pSettings;
  // -- Child windows --
  CWindowBarDlg m_windowBar;
  CFolderBarDlg m_folderBar;
  CViewBarDlg m_viewBar;
  CFileInfoPane m_infoPane;
  CSplitterBar m_viewSplitter;
  CSplitterBar m_listSplitter;
  CEdit m_infoLine;
  CWnd m_statusBar;
  CWnd m_tooltip;
  // -- Drawing resources --
  CImageList m_imageList;    // the main 16 x 16 images, 126 of them
  CImageList m_folderIcons;  // closed and open folder
  HICON m_hIcon = NULL;
  CBrush m_whiteBrush;
  // -- Identification of the selection and the view pane --
  CViewPane m_viewPane{*this,
                       *this,
                       {m_panes, m_viewSplitter, m_windowBar, m_infoPane, m_infoLine, m_layout.m_viewRect,
                        m_layout.m_zoomRect, m_panes.m_driveIcons,
                        {&m_panes.m_fileTypeIcons, &m_panes.m_iconNames, &m_panes.m_registeredExts}, m_archiveEntries},
                       m_pSettings};
  // -- The system meter and memory release --
  // The meter of the information pane and the tool panel; runs from the
  // start-up until the close.
  CSystemMeter m_meter;
  CMemoryStopDlg m_memoryStop;
};
