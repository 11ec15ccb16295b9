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

void CMainFilerDlg::OnBookmarkAdd() {
  CString strParent, strName;
  theApp.m_fileUtil.SplitPath(m_strCurFolder, strParent, strName, 2);
  CBookmarkAddDlg dlg(this);
  // A drive root has no name of its own: its drive letter and colon stand for it.
  dlg.m_strName = strName.IsEmpty() ? strParent : strName;
  if (dlg.DoModal() != IDOK) return;
  if (m_pSettings->AddBookmark(dlg.m_strName, m_strCurFolder)) BuildBookmarkMenu();
}

void CMainFilerDlg::OnBookmarkOrganize() {
  CBookmarkEditDlg dlg(m_pSettings, &m_folderIcons, this);
  if (dlg.DoModal() == IDOK) BuildBookmarkMenu();
}

BOOL CMainFilerDlg::AskAndAddLauncher(const CString& strName, const CString& strPath, short nAttribute) {
  CBookmarkAddDlg dlg(this);
  dlg.m_nMode = CBookmarkAddDlg::kLauncher;
  dlg.m_strName = strName;
  if (dlg.DoModal() != IDOK) return FALSE;
  if (!m_pSettings->AddLauncher(dlg.m_strName, strPath, nAttribute)) return FALSE;
  BuildLauncherMenu();
  return TRUE;
}

void CMainFilerDlg::OnLauncherAddFiles() {
  const int nCount = GetFileListSelCount(TRUE);
  if (nCount <= 0) return;
  std::vector<CString> names(static_cast<size_t>(nCount));
  std::vector<int> indexes(static_cast<size_t>(nCount));
  if (GetFileListSelection(names.data(), indexes.data(), nCount) != 0) return;
  // The folder is taken now: the filer may move while a name is asked.
  const CString strFolder = m_strCurFolder;
  for (const CString& strName : names) AskAndAddLauncher(strName, strFolder + strName, LAUNCHER_FILE);
}

void CMainFilerDlg::OnLauncherAddFolder() {
  CString strName;
  const int nSel = m_folderList.m_hWnd != NULL ? m_folderList.GetCurSel() : LB_ERR;
  if (nSel != LB_ERR) m_folderList.GetItemText(nSel, strName);
  AskAndAddLauncher(strName, m_strCurFolder, LAUNCHER_FOLDER);
}

void CMainFilerDlg::OnLauncherAddPane() {
  CPaneListBox& pane = ActivePane();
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
  const CString strFolder = m_strCurFolder;
  for (const Item& item : items) {
    if (item.bFolder)
      AskAndAddLauncher(item.strName, strFolder + item.strName + "\\", LAUNCHER_FOLDER);
    else
      AskAndAddLauncher(item.strName, strFolder + item.strName, LAUNCHER_FILE);
  }
}

void CMainFilerDlg::OnLauncherOrganize() {
  ToolDialogOpen open(m_bToolDialogOpen);
  CLauncherEditDlg dlg(m_pSettings, &m_launcherIcons, this);
  if (dlg.DoModal() == IDOK) BuildLauncherMenu();
}

void CMainFilerDlg::OnUrlOrganize() {
  ToolDialogOpen open(m_bToolDialogOpen);
  CUrlEditDlg dlg(m_pSettings, &m_imageList, this);
  if (dlg.DoModal() == IDOK) BuildUrlMenu();
}

void CMainFilerDlg::OnDefaultProgram(UINT nID) {
  if (!IsDefaultProgramCommand(nID)) return;
  // Only the command prompt opens in the filer's folder; that folder is the
  // new process's alone.
  const CString strFolder = DefaultProgramRunsInFolder(nID) ? m_strCurFolder : CString();
  if (!StartArgv(DefaultProgramArgv(nID), strFolder.IsEmpty() ? NULL : static_cast<LPCTSTR>(strFolder)))
    AfxMessageBox(kStartFailed);
}

void CMainFilerDlg::OnDefaultFolder(UINT nID) {
  // A folder that cannot be shown is passed over in silence.
  OpenDefaultFolder(nID);
}

void CMainFilerDlg::OnShowHelp() {
  const CString strBrowser = theApp.GetProgramFilesFolder() + "Internet Explorer\\iexplore.exe";
  const CString strProgramFolder = theApp.GetProgramFolder();
  CString strHelp = strProgramFolder + "Help.mht";
  if (!theApp.m_fileUtil.IsFile(strHelp)) strHelp = strProgramFolder + "Help.htm";
  if (!theApp.m_fileUtil.IsFile(strHelp)) {
    AfxMessageBox("Helpファイルが見つかりません。");
    return;
  }
  // The help is one item to show, whatever blanks its path holds.
  const HINSTANCE hResult = ::ShellExecute(m_hWnd, "open", strBrowser, strHelp, NULL, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(hResult) <= 32) AfxMessageBox(kStartFailed);
}

void CMainFilerDlg::OnAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}
