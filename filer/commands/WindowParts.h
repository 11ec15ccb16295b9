// What the command groups may ask of the main window, one small interface per
// part of it, and WindowParts, which names the part behind each. A group's
// constructor takes from it the parts it touches and nothing else of the
// window: a reader sees from it what the group may change.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>

class CAppSettings;
class CArchiveJob;
class CArchiveListBox;
class CArchiveListCtrl;
class CFolderWatcher;
class CPaneListBox;
struct JobCommand;

// The selected archives and CRC lists, names relative to the current folder in
// the order of the selection; new[] arrays owned by the main dialog, NULL while
// their count is 0.
struct SelectionFileSets {
  CString* archives = NULL;
  int archiveCount = 0;
  CString* crcLists = NULL;
  int crcListCount = 0;
};

// The folder the commands work in, the moves away from it and the watchers
// on it.
class IFilerFolder {
public:
  // With its trailing '\'.
  virtual const CString& CurrentFolder() const = 0;
  // Only the name: the caller lists, tracks and shows it as it needs.
  virtual void SetCurrentFolder(const CString& strFolder) = 0;
  // 0 when the current folder is still there; -1 after moving to its drive's
  // root (or the system drive's) and listing that.
  virtual int CheckCurrentFolder() = 0;
  // TRUE when it had gone and the filer moved, the maximised view left too.
  virtual BOOL CurrentFolderMoved() = 0;
  virtual void LeaveZoomedView() = 0;
  // List, record, watch.
  virtual void GoToFolder(const CString& strFolder) = 0;
  virtual void TrackFolder(const char* pszPath) = 0;
  // The folder's date in the status bar; "" for the current folder.
  virtual void ShowFolderDate(LPCTSTR lpszPath) = 0;
  // The one-pane filer listed again from the current folder.
  virtual void RefreshFiler() = 0;
  // RefreshFiler in one-pane mode, the active pane in two.
  virtual void RefreshView() = 0;
  // Every file below the folder (inside the current one) relative to the
  // current folder, and every empty folder ending in '/'.
  virtual void CollectTreeEntries(LPCTSTR lpszFolder, CStringArray& names) = 0;
  // The bare names of the files directly in the folder.
  virtual void CollectFolderFiles(LPCTSTR lpszFolder, CStringArray& names) = 0;
  virtual CFolderWatcher& MainWatcher() = 0;
  // The right pane's watcher in the two-pane filer; NULL in one pane.
  virtual CFolderWatcher* RightPaneWatcher() = 0;

protected:
  ~IFilerFolder() = default;
};

// What the user has chosen in the lists. The Take functions give FALSE, after
// telling the user, when nothing is chosen.
class IFilerSelection {
public:
  // The file list's selection (one pane) or the active pane's, ".." left out
  // and folders unless bFilesOnly.
  virtual BOOL TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) = 0;
  virtual BOOL TakeFileListSelection(CStringArray& names) = 0;
  virtual BOOL TakePaneSelection(CStringArray& names, short nFilesOnly) = 0;
  virtual BOOL TakeArchiveEntrySelection(CStringArray& names) = 0;
  virtual int GetPaneSelCount(BOOL bWarn) = 0;
  virtual int GetFileListSelCount(BOOL bWarn) = 0;
  virtual int GetFileListSelection(CString* pNames, int* pIndexes, int nCount) = 0;
  // The active pane's list box, for the commands that read its items.
  virtual CPaneListBox& ActivePaneList() = 0;
  // Whether the shown archive's reader always writes its entries' folders (GCA, 7z):
  // a selected-entry extraction cannot drop them.
  virtual BOOL ShownArchiveKeepsFolders() = 0;
  // The one selected item (the archive shown), relative to the current folder.
  virtual const CString& SelectedName() const = 0;
  // The selected archives and CRC lists.
  virtual const SelectionFileSets& SelectedSets() const = 0;
  // The name the folder list has selected; empty for none.
  virtual CString FolderListSelection() = 0;
  // The subfolders the folder list shows below the current folder.
  virtual void ListedSubfolders(CStringArray& names) = 0;
  // The drive roots of the selected rows of the drive list, in list order.
  virtual void SelectedDriveRoots(CStringArray& roots) = 0;

protected:
  ~IFilerSelection() = default;
};

// The view pane as the selection commands see it: the drive list and the
// shown archive's views.
class IViewPane {
public:
  // The drive list, where a maximised view pane left it, put back in the pane.
  virtual void PutDriveListBack() = 0;
  // The archive views of the two styles; NULL while there is none.
  virtual CArchiveListBox* ArchiveBox() = 0;
  virtual CArchiveListCtrl* ArchiveView() = 0;
  virtual void UpdateArchiveSummary() = 0;
  virtual void ArchiveBoxSelectionChanged() = 0;
  virtual void ShowArchiveViewSelInfo() = 0;

protected:
  ~IViewPane() = default;
};

// The lists and views the selection commands select in and refresh.
class IFilerViews {
public:
  // TRUE in the two-pane filer.
  virtual BOOL PanesShown() const = 0;
  virtual BOOL IsViewZoomed() const = 0;
  // The file list (one pane) or the active pane; NULL before it exists.
  virtual CListBox* SelectionListBox() = 0;
  virtual IViewPane& ViewPane() = 0;
  virtual void IdentifySelectedFile() = 0;
  virtual void UpdateCountAndTitle() = 0;
  // The active pane's path line shows the current folder.
  virtual void ShowActivePanePath() = 0;
  virtual void ShowStatusText(int nPart, LPCTSTR lpszText) = 0;
  // The information pane's text emptied.
  virtual void ClearInfoText() = 0;

protected:
  ~IFilerViews() = default;
};

// The job object, the frame that runs the commands' jobs, and the window
// shut while one runs.
class IJobStarter {
public:
  // 0 when its jobs ran, -1 when it ended early.
  virtual int RunJobCommand(JobCommand& command) = 0;
  // The settings dialog goes with it.
  virtual void EnableMainWindow(BOOL bEnable) = 0;
  virtual CArchiveJob& Job() = 0;
  // Pumps messages until the job's worker has ended.
  virtual void WaitForJob() = 0;

protected:
  ~IJobStarter() = default;
};

// Files started as a double click starts them.
class IFileStarter {
public:
  // ShellExecute's result.
  virtual HINSTANCE StartFile(const CString& strPath) = 0;
  virtual void RunDoubleClickedFile(const CString& strPath) = 0;
  virtual void ShowOpenWithBox(const CString& strPath) = 0;

protected:
  ~IFileStarter() = default;
};

// The menus the commands mark and rebuild, and the images of their lists.
class ICommandMenus {
public:
  virtual void BuildBookmarkMenu() = 0;
  virtual void BuildLauncherMenu() = 0;
  virtual void BuildUrlMenu() = 0;
  virtual void CheckMainMenuItem(UINT nId, UINT nCheck) = 0;
  virtual void CheckMainMenuRadioItem(UINT nFirst, UINT nLast, UINT nItem, UINT nFlags) = 0;
  // The attribute submenu's last item for the two flags.
  virtual void SetBothAttributesItem() = 0;
  virtual CMenu* HistoryMenu(BOOL bOutput) = 0;
  // The send-to shortcuts, by their menu items' order.
  virtual const CStringArray& SendToPaths() const = 0;
  // The main 16 x 16 images, the folder pair and the launcher's icons.
  virtual CImageList& MainImages() = 0;
  virtual CImageList& FolderIcons() = 0;
  virtual CImageList& LauncherIcons() = 0;

protected:
  ~ICommandMenus() = default;
};

// The window as the tool commands see it: the parts a memory release shuts.
class IToolWindow {
public:
  virtual BOOL IsWinNT() const = 0;
  // The bars and panes disabled, each one's state kept in wasEnabled, and
  // given back from it.
  enum { kReleaseParts = 5 };
  virtual void ShutPartsForRelease(BOOL wasEnabled[kReleaseParts]) = 0;
  virtual void ReopenPartsAfterRelease(const BOOL wasEnabled[kReleaseParts]) = 0;
  // The box that stops a release, shown or taken away; the tool panel's
  // memory button counts the release in the tray.
  virtual void ShowMemoryStopBox(BOOL bShow) = 0;

protected:
  ~IToolWindow() = default;
};

// The tray icon as the tool commands see it: it waits for their dialogs.
class ITrayIcon {
public:
  // The icon's clicks wait while it is set.
  virtual void SetToolDialogOpen(BOOL bOpen) = 0;

protected:
  ~ITrayIcon() = default;
};

// The program's work folder.
class IWorkFolder {
public:
  // The work folder moved to where the settings now put it; the old one goes
  // when the program made it.
  virtual void PlaceWorkFolder() = 0;

protected:
  ~IWorkFolder() = default;
};

// The window's parts as the command groups get them, each by name, filled in
// one place by the window; a group keeps the references it needs.
struct WindowParts {
  // The owner of the groups' boxes and shell calls.
  CWnd& owner;
  IFilerFolder& folder;
  IFilerSelection& selection;
  IFilerViews& views;
  IJobStarter& jobs;
  IFileStarter& files;
  ICommandMenus& menus;
  IToolWindow& tools;
  ITrayIcon& tray;
  IWorkFolder& workFolder;
  // The window's settings record, which a test may swap for its own.
  CAppSettings* const& settings;
};
