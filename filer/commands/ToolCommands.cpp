// The Tools commands of the main window without state of their own: adding to
// and organising the bookmark, launcher and URL lists (each change rebuilds the
// list's menu items), the default programs and shell folders of the launcher
// menu, the help file and the about box.
#include <shellapi.h>

#include <vector>

#include "AboutDlg.h"
#include "AppSettings.h"
#include "BookmarkDlgs.h"
#include "BrineFarrowApp.h"
#include "DefaultPrograms.h"
#include "Files.h"
#include "LauncherEditDlg.h"
#include "commands/ToolCommands.h"
#include "panes/FilerLists.h"
#include "PathNames.h"
#include "UrlEditDlg.h"
#include "settings/SettingsRunners.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kStartFailed = IDS_FILER_START_FAILED;

// Sets a flag for as long as a tool dialog is open: the tray icon's clicks
// wait for it.
class ToolDialogOpen {
public:
  explicit ToolDialogOpen(ITrayIcon& tray) : m_host(tray) { m_host.SetToolDialogOpen(TRUE); }
  ~ToolDialogOpen() { m_host.SetToolDialogOpen(FALSE); }
  ToolDialogOpen(const ToolDialogOpen&) = delete;
  ToolDialogOpen& operator=(const ToolDialogOpen&) = delete;

private:
  ITrayIcon& m_host;
};

}  // namespace

BEGIN_MESSAGE_MAP(CToolCommands, CCommandGroup)
ON_COMMAND_RANGE(ID_NET_NETSTAT, ID_NET_NSLOOKUP, OnNetworkCommand)
ON_COMMAND_RANGE(ID_MEMORY_RELEASE10, ID_MEMORY_RELEASE100, OnMemoryRelease)
ON_COMMAND_RANGE(ID_WINDOWS_CLOSESELECTED, ID_WINDOWS_RESTORESELECTED, OnWindowOperation)
ON_COMMAND(ID_BOOKMARK_ADD, OnBookmarkAdd)
ON_COMMAND(ID_BOOKMARK_ORGANIZE, OnBookmarkOrganize)
ON_COMMAND(ID_LAUNCHER_ADDFILE, OnLauncherAddFiles)
ON_COMMAND(ID_LAUNCHER_ADDFOLDER, OnLauncherAddFolder)
ON_COMMAND(ID_LAUNCHER_ADDPANE, OnLauncherAddPane)
ON_COMMAND(ID_LAUNCHER_ORGANIZE, OnLauncherOrganize)
ON_COMMAND(ID_URL_ORGANIZE, OnUrlOrganize)
ON_COMMAND_RANGE(ID_LAUNCH_IEXPLORE, ID_LAUNCH_CONSOLE, OnDefaultProgram)
ON_COMMAND_RANGE(ID_LAUNCH_WORDPAD, ID_LAUNCH_IMAGING, OnDefaultProgram)
ON_COMMAND_RANGE(ID_LAUNCH_EUDCEDIT, ID_LAUNCH_SYNC, OnDefaultProgram)
ON_COMMAND_RANGE(ID_OTHER_TASKMANAGER, ID_OTHER_TASKMANAGER, OnDefaultProgram)
ON_COMMAND_RANGE(ID_FOLDER_DESKTOP, ID_FOLDER_TASKS, OnDefaultFolder)
ON_COMMAND_RANGE(ID_FOLDER_WINDOWS, ID_FOLDER_STARTMENU, OnDefaultFolder)
ON_COMMAND_RANGE(ID_FOLDER_DESKTOPREAL, ID_FOLDER_TEMP, OnDefaultFolder)
ON_COMMAND(ID_OTHER_HELP, OnShowHelp)
ON_COMMAND(ID_OTHER_ABOUT, OnAbout)
ON_COMMAND(ID_TOOLS_POPUPMENUS, OnPopupMenuSheet)
END_MESSAGE_MAP()

void CToolCommands::OnBookmarkAdd() {
  CString strParent, strName;
  SplitPath(m_folder.CurrentFolder(), strParent, strName, 2);
  CBookmarkAddDlg dlg(&m_owner);
  // A drive root has no name of its own: its drive letter and colon stand for it.
  dlg.m_strName = strName.IsEmpty() ? strParent : strName;
  if (dlg.DoModal() != IDOK) return;
  if (m_pSettings->AddBookmark(dlg.m_strName, m_folder.CurrentFolder())) m_menus.BuildBookmarkMenu();
}

void CToolCommands::OnBookmarkOrganize() {
  CBookmarkEditDlg dlg(m_pSettings, &m_menus.FolderIcons(), &m_owner);
  if (dlg.DoModal() == IDOK) m_menus.BuildBookmarkMenu();
}

BOOL CToolCommands::AskAndAddLauncher(const CString& strName, const CString& strPath, short nAttribute) {
  CBookmarkAddDlg dlg(&m_owner);
  dlg.m_nMode = CBookmarkAddDlg::kLauncher;
  dlg.m_strName = strName;
  if (dlg.DoModal() != IDOK) return FALSE;
  if (!m_pSettings->AddLauncher(dlg.m_strName, strPath, nAttribute)) return FALSE;
  m_menus.BuildLauncherMenu();
  return TRUE;
}

void CToolCommands::OnLauncherAddFiles() {
  const int nCount = m_selection.GetFileListSelCount(TRUE);
  if (nCount <= 0) return;
  std::vector<CString> names(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (m_selection.GetFileListSelection(names.data(), indexes.data(), nCount) != 0) return;
  // The folder is taken now: the filer may move while a name is asked.
  const CString strFolder = m_folder.CurrentFolder();
  for (const CString& strName : names) AskAndAddLauncher(strName, strFolder + strName, LAUNCHER_FILE);
}

void CToolCommands::OnLauncherAddFolder() {
  AskAndAddLauncher(m_selection.FolderListSelection(), m_folder.CurrentFolder(), LAUNCHER_FOLDER);
}

void CToolCommands::OnLauncherAddPane() {
  CPaneListBox& pane = m_selection.ActivePaneList();
  const int nCount = pane.m_hWnd != NULL ? pane.GetSelCount() : 0;
  std::vector<int> indexes(nCount > 0 ? static_cast<size_t>(nCount) : 0);
  if (nCount > 0) pane.GetSelItems(nCount, indexes.data());
  struct Item {
    CString strName;
    BOOL bFolder;
  };
  std::vector<Item> items;
  for (int nIndex : indexes) {
    if (pane.IsItemParent(nIndex)) continue;
    Item item;
    pane.GetItemName(nIndex, item.strName);
    item.bFolder = pane.IsItemFolder(nIndex);
    items.push_back(item);
  }
  if (items.empty()) {
    AfxMessageBox(UiTextPtr(IDS_FILER_SELECT_FILES_OR_FOLDERS));
    return;
  }
  const CString strFolder = m_folder.CurrentFolder();
  for (const Item& item : items) {
    if (item.bFolder)
      AskAndAddLauncher(item.strName, strFolder + item.strName + "\\", LAUNCHER_FOLDER);
    else
      AskAndAddLauncher(item.strName, strFolder + item.strName, LAUNCHER_FILE);
  }
}

void CToolCommands::OnLauncherOrganize() {
  ToolDialogOpen open(m_tray);
  CLauncherEditDlg dlg(m_pSettings, &m_menus.LauncherIcons(), &m_owner);
  if (dlg.DoModal() == IDOK) m_menus.BuildLauncherMenu();
}

void CToolCommands::OnUrlOrganize() {
  ToolDialogOpen open(m_tray);
  CUrlEditDlg dlg(m_pSettings, &m_menus.MainImages(), &m_owner);
  if (dlg.DoModal() == IDOK) m_menus.BuildUrlMenu();
}

void CToolCommands::OnDefaultProgram(UINT nID) {
  if (!IsDefaultProgramCommand(nID)) return;
  // Only the command prompt opens in the filer's folder; that folder is the
  // new process's alone.
  const CString strFolder = DefaultProgramRunsInFolder(nID) ? m_folder.CurrentFolder() : CString();
  if (!StartArgv(DefaultProgramArgv(nID), strFolder.IsEmpty() ? NULL : static_cast<LPCTSTR>(strFolder)))
    AfxMessageBox(UiTextPtr(kStartFailed));
}

void CToolCommands::OnDefaultFolder(UINT nID) {
  // A folder that cannot be shown is passed over in silence; one that
  // programs of the desktop show fails as a program does.
  if (!OpenDefaultFolder(nID) && IsDefaultFolderFailureTold(nID)) AfxMessageBox(UiTextPtr(kStartFailed));
}

void CToolCommands::OnShowHelp() {
  const CString strBrowser = theApp.GetProgramFilesFolder() + "Internet Explorer\\iexplore.exe";
  const CString strProgramFolder = theApp.GetProgramFolder();
  CString strHelp = strProgramFolder + "Help.mht";
  if (!IsFile(strHelp)) strHelp = strProgramFolder + "Help.htm";
  if (!IsFile(strHelp)) {
    AfxMessageBox(UiTextPtr(IDS_FILER_HELP_FILE_MISSING));
    return;
  }
  // The help is one item to show, whatever blanks its path holds.
  const HINSTANCE hResult = ::ShellExecute(m_owner.m_hWnd, "open", strBrowser, strHelp, NULL, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(hResult) <= 32) AfxMessageBox(UiTextPtr(kStartFailed));
}

void CToolCommands::OnAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}

void CToolCommands::OnPopupMenuSheet() { RunPopupMenuSheet(*m_pSettings); }
