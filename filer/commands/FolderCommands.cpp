// The folder context menu's commands on the current folder and the drive
// context menu's on the selected rows of the drive list: open, the folder
// view, search, rename, delete and properties.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "RenameDlg.h"
#include "commands/ShellFileOps.h"
#include "window/WaitCursor.h"
#include "resource.h"

namespace {

// The folder as the shell takes it: without its trailing '\'.
CString WithoutBackslash(const CString& strFolder) {
  return strFolder.GetLength() > 3 && strFolder.Right(1) == "\\" ? strFolder.Left(strFolder.GetLength() - 1)
                                                                 : strFolder;
}

void Explorer(HWND hwnd, const CString& strParameters) {
  ::ShellExecute(hwnd, "open", "EXPLORER.EXE", strParameters, NULL, SW_SHOW);
}

}  // namespace

void CMainFilerDlg::OnFolderOpen() {
  if (CheckCurrentFolder() == -1) return;
  Explorer(m_hWnd, m_strCurFolder);
}

void CMainFilerDlg::OnFolderExplorer() {
  if (CheckCurrentFolder() == -1) return;
  Explorer(m_hWnd, "/e," + m_strCurFolder);
}

void CMainFilerDlg::OnFolderFind() {
  if (CheckCurrentFolder() == -1) return;
  ::ShellExecute(m_hWnd, "find", m_strCurFolder, NULL, NULL, SW_SHOW);
}

void CMainFilerDlg::OnFolderRename() {
  if (CheckCurrentFolder() == -1) return;
  CString strParent, strName;
  if (theApp.m_fileUtil.SplitPath(m_strCurFolder, strParent, strName, 2) != 0) {
    AfxMessageBox("フォルダ名の取得に失敗しました。");
    return;
  }
  CRenameDlg dlg(this);
  dlg.SetFolderMode();
  dlg.m_strCurrentName = strName;
  dlg.m_strNewName = strName;
  dlg.m_strFolder = strParent;
  if (dlg.DoModal() != IDOK) return;
  // The watcher lets go of the folder while it is renamed.
  m_watcherMain.SetFolder(strParent);
  BOOL bAborted = TRUE;
  if (RunShellFileOperation(m_hWnd, FO_RENAME, ShellPathList(WithoutBackslash(m_strCurFolder)),
                            ShellPathList(strParent + dlg.m_strNewName), FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION,
                            &bAborted) != 0) {
    if (CheckCurrentFolder() == 0) m_watcherMain.SetFolder(m_strCurFolder);
    return;
  }
  if (bAborted) {
    m_watcherMain.SetFolder(m_strCurFolder);
    return;
  }
  m_strCurFolder = strParent + dlg.m_strNewName + "\\";
  RefreshView();
  TrackFolder(m_strCurFolder);
  ShowFolderDate("");
}

void CMainFilerDlg::OnFolderDelete() {
  if (CheckCurrentFolder() == -1) return;
  CString strParent, strName;
  int nResult = 0;
  BOOL bAborted = TRUE;
  {
    CWaitCursorScope wait;
    if (theApp.m_fileUtil.SplitPath(m_strCurFolder, strParent, strName, 2) != 0) {
      AfxMessageBox("ドライブの削除はできません。");
      return;
    }
    // The watcher lets go of the folder while it is deleted.
    m_watcherMain.SetFolder(strParent);
    EnableMainWindow(FALSE);
    // Shift held deletes for good, after the shell's own question.
    nResult = RunShellFileOperation(m_hWnd, FO_DELETE, ShellPathList(WithoutBackslash(m_strCurFolder)), std::string(),
                                    ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO, &bAborted);
    EnableMainWindow(TRUE);
  }
  SetForegroundWindow();
  if (nResult != 0) {
    if (CheckCurrentFolder() == 0) m_watcherMain.SetFolder(m_strCurFolder);
    return;
  }
  if (bAborted) {
    m_watcherMain.SetFolder(m_strCurFolder);
    return;
  }
  m_strCurFolder = strParent;
  RefreshView();
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
}

void CMainFilerDlg::OnFolderProperties() {
  if (CheckCurrentFolder() == -1) return;
  ShowItemProperties(WithoutBackslash(m_strCurFolder));
}

void CMainFilerDlg::SelectedDriveRoots(CStringArray& roots) {
  roots.RemoveAll();
  if (m_driveList.m_hWnd == NULL) return;
  for (int nRow = ListView_GetNextItem(m_driveList.m_hWnd, -1, LVNI_SELECTED); nRow >= 0;
       nRow = ListView_GetNextItem(m_driveList.m_hWnd, nRow, LVNI_SELECTED)) {
    char szDrive[64] = {};
    ListView_GetItemText(m_driveList.m_hWnd, nRow, 0, szDrive, sizeof szDrive);
    roots.Add(CString(szDrive) + "\\");
  }
}

void CMainFilerDlg::OnDriveOpen() {
  CStringArray roots;
  SelectedDriveRoots(roots);
  for (INT_PTR i = 0; i < roots.GetSize(); i++) Explorer(m_hWnd, roots[i]);
}

void CMainFilerDlg::OnDriveExplorer() {
  CStringArray roots;
  SelectedDriveRoots(roots);
  for (INT_PTR i = 0; i < roots.GetSize(); i++) Explorer(m_hWnd, "/e," + roots[i]);
}

void CMainFilerDlg::OnDriveFind() {
  CStringArray roots;
  SelectedDriveRoots(roots);
  for (INT_PTR i = 0; i < roots.GetSize(); i++) ::ShellExecute(m_hWnd, "find", roots[i], NULL, NULL, SW_SHOW);
}

void CMainFilerDlg::OnDriveProperties() {
  CStringArray roots;
  SelectedDriveRoots(roots);
  // A drive that cannot be read is told of, and the next one is shown.
  for (INT_PTR i = 0; i < roots.GetSize(); i++) ShowItemProperties(roots[i]);
}
