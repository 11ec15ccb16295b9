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
#include "LauncherEditDlg.h"
#include "commands/ToolCommands.h"
#include "window/MainFilerDlg.h"
#include "UrlEditDlg.h"
#include "resource.h"

namespace {

const char kStartFailed[] = "起動に失敗しました。";

// Sets a flag for as long as a tool dialog is open: the tray icon's clicks
// wait for it.
class ToolDialogOpen {
public:
  explicit ToolDialogOpen(BYTE& bFlag) : m_bFlag(bFlag) { m_bFlag = 1; }
  ~ToolDialogOpen() { m_bFlag = 0; }
  ToolDialogOpen(const ToolDialogOpen&) = delete;
  ToolDialogOpen& operator=(const ToolDialogOpen&) = delete;

private:
  BYTE& m_bFlag;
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
END_MESSAGE_MAP()

void CToolCommands::OnBookmarkAdd() {
  CString strParent, strName;
  theApp.m_fileUtil.SplitPath(m_window.m_strCurFolder, strParent, strName, 2);
  CBookmarkAddDlg dlg(&m_window);
  // A drive root has no name of its own: its drive letter and colon stand for it.
  dlg.m_strName = strName.IsEmpty() ? strParent : strName;
  if (dlg.DoModal() != IDOK) return;
  if (m_window.m_pSettings->AddBookmark(dlg.m_strName, m_window.m_strCurFolder)) m_window.BuildBookmarkMenu();
}

void CToolCommands::OnBookmarkOrganize() {
  CBookmarkEditDlg dlg(m_window.m_pSettings, &m_window.m_folderIcons, &m_window);
  if (dlg.DoModal() == IDOK) m_window.BuildBookmarkMenu();
}

BOOL CToolCommands::AskAndAddLauncher(const CString& strName, const CString& strPath, short nAttribute) {
  CBookmarkAddDlg dlg(&m_window);
  dlg.m_nMode = CBookmarkAddDlg::kLauncher;
  dlg.m_strName = strName;
  if (dlg.DoModal() != IDOK) return FALSE;
  if (!m_window.m_pSettings->AddLauncher(dlg.m_strName, strPath, nAttribute)) return FALSE;
  m_window.BuildLauncherMenu();
  return TRUE;
}

void CToolCommands::OnLauncherAddFiles() {
  const int nCount = m_window.GetFileListSelCount(TRUE);
  if (nCount <= 0) return;
  std::vector<CString> names(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (m_window.GetFileListSelection(names.data(), indexes.data(), nCount) != 0) return;
  // The folder is taken now: the filer may move while a name is asked.
  const CString strFolder = m_window.m_strCurFolder;
  for (const CString& strName : names) AskAndAddLauncher(strName, strFolder + strName, LAUNCHER_FILE);
}

void CToolCommands::OnLauncherAddFolder() {
  CString strName;
  const int nSel = m_window.m_folderList.m_hWnd != NULL ? m_window.m_folderList.GetCurSel() : LB_ERR;
  if (nSel != LB_ERR) m_window.m_folderList.GetItemText(nSel, strName);
  AskAndAddLauncher(strName, m_window.m_strCurFolder, LAUNCHER_FOLDER);
}

void CToolCommands::OnLauncherAddPane() {
  CPaneListBox& pane = m_window.ActivePane();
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
    AfxMessageBox("ファイルまたはフォルダを選択してください。");
    return;
  }
  const CString strFolder = m_window.m_strCurFolder;
  for (const Item& item : items) {
    if (item.bFolder)
      AskAndAddLauncher(item.strName, strFolder + item.strName + "\\", LAUNCHER_FOLDER);
    else
      AskAndAddLauncher(item.strName, strFolder + item.strName, LAUNCHER_FILE);
  }
}

void CToolCommands::OnLauncherOrganize() {
  ToolDialogOpen open(m_window.m_bToolDialogOpen);
  CLauncherEditDlg dlg(m_window.m_pSettings, &m_window.m_launcherIcons, &m_window);
  if (dlg.DoModal() == IDOK) m_window.BuildLauncherMenu();
}

void CToolCommands::OnUrlOrganize() {
  ToolDialogOpen open(m_window.m_bToolDialogOpen);
  CUrlEditDlg dlg(m_window.m_pSettings, &m_window.m_imageList, &m_window);
  if (dlg.DoModal() == IDOK) m_window.BuildUrlMenu();
}

void CToolCommands::OnDefaultProgram(UINT nID) {
  if (!IsDefaultProgramCommand(nID)) return;
  // Only the command prompt opens in the filer's folder; that folder is the
  // new process's alone.
  const CString strFolder = DefaultProgramRunsInFolder(nID) ? m_window.m_strCurFolder : CString();
  if (!StartArgv(DefaultProgramArgv(nID), strFolder.IsEmpty() ? NULL : static_cast<LPCTSTR>(strFolder)))
    AfxMessageBox(kStartFailed);
}

void CToolCommands::OnDefaultFolder(UINT nID) {
  // A folder that cannot be shown is passed over in silence.
  OpenDefaultFolder(nID);
}

void CToolCommands::OnShowHelp() {
  const CString strBrowser = theApp.GetProgramFilesFolder() + "Internet Explorer\\iexplore.exe";
  const CString strProgramFolder = theApp.GetProgramFolder();
  CString strHelp = strProgramFolder + "Help.mht";
  if (!theApp.m_fileUtil.IsFile(strHelp)) strHelp = strProgramFolder + "Help.htm";
  if (!theApp.m_fileUtil.IsFile(strHelp)) {
    AfxMessageBox("Helpファイルが見つかりません。");
    return;
  }
  // The help is one item to show, whatever blanks its path holds.
  const HINSTANCE hResult = ::ShellExecute(m_window.m_hWnd, "open", strBrowser, strHelp, NULL, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(hResult) <= 32) AfxMessageBox(kStartFailed);
}

void CToolCommands::OnAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}
