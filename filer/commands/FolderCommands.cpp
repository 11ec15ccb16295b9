// The folder context menu's commands on the current folder and the drive
// context menu's on the selected rows of the drive list: open, the folder
// view, search, rename, delete and properties.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "commands/FolderCommands.h"
#include "commands/PropertiesDlg.h"
#include "PathNames.h"
#include "RenameDlg.h"
#include "commands/ShellFileOps.h"
#include "window/WaitCursor.h"
#include "resource.h"
#include "UiText.h"

namespace {

// The folder as the shell takes it: without its trailing '\'.
CString WithoutBackslash(const CString& strFolder) {
  return strFolder.GetLength() > 3 && strFolder.Right(1) == "\\" ? strFolder.Left(strFolder.GetLength() - 1)
                                                                 : strFolder;
}

void Explorer(HWND hwnd, const CString& strParameters) {
  ::ShellExecute(hwnd, "open", "EXPLORER.EXE", strParameters, NULL, SW_SHOW);
}

// The desktop's search tool on a folder; FALSE, after saying so, when none is installed.
BOOL Find(HWND hwnd, const CString& strFolder) {
  const INT_PTR nResult = reinterpret_cast<INT_PTR>(::ShellExecute(hwnd, "find", strFolder, NULL, NULL, SW_SHOW));
  if (nResult != SE_ERR_NOASSOC) return TRUE;
  AfxMessageBox(UiTextPtr(IDS_FILER_NO_SEARCH_TOOL));
  return FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFolderCommands, CCommandGroup)
ON_COMMAND(ID_CTX_FOLDER_OPEN, OnFolderOpen)
ON_COMMAND(ID_CTX_FOLDER_EXPLORER, OnFolderExplorer)
ON_COMMAND(ID_CTX_FOLDER_FIND, OnFolderFind)
ON_COMMAND(ID_CTX_FOLDER_RENAME, OnFolderRename)
ON_COMMAND(ID_CTX_FOLDER_DELETE, OnFolderDelete)
ON_COMMAND(ID_CTX_FOLDER_PROPERTIES, OnFolderProperties)
ON_COMMAND(ID_CTX_DRIVE_OPEN, OnDriveOpen)
ON_COMMAND(ID_CTX_DRIVE_EXPLORER, OnDriveExplorer)
ON_COMMAND(ID_CTX_DRIVE_FIND, OnDriveFind)
ON_COMMAND(ID_CTX_DRIVE_PROPERTIES, OnDriveProperties)
END_MESSAGE_MAP()

void CFolderCommands::OnFolderOpen() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  Explorer(m_owner.m_hWnd, m_folder.CurrentFolder());
}

void CFolderCommands::OnFolderExplorer() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  Explorer(m_owner.m_hWnd, "/e," + m_folder.CurrentFolder());
}

void CFolderCommands::OnFolderFind() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  Find(m_owner.m_hWnd, m_folder.CurrentFolder());
}

void CFolderCommands::OnFolderRename() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CString strParent, strName;
  if (SplitPath(m_folder.CurrentFolder(), strParent, strName, 2) != 0) {
    AfxMessageBox(UiTextPtr(IDS_FILER_FOLDER_NAME_FAILED));
    return;
  }
  CRenameDlg dlg(&m_owner);
  dlg.SetFolderMode();
  dlg.m_strCurrentName = strName;
  dlg.m_strNewName = strName;
  dlg.m_strFolder = strParent;
  if (dlg.DoModal() != IDOK) return;
  // The watcher lets go of the folder while it is renamed.
  m_folder.MainWatcher().SetFolder(strParent);
  BOOL bAborted = TRUE;
  if (RunShellFileOperation(m_owner.m_hWnd, FO_RENAME, ShellPathList(WithoutBackslash(m_folder.CurrentFolder())),
                            ShellPathList(strParent + dlg.m_strNewName), FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION,
                            &bAborted) != 0) {
    if (m_folder.CheckCurrentFolder() == 0) m_folder.MainWatcher().SetFolder(m_folder.CurrentFolder());
    return;
  }
  if (bAborted) {
    m_folder.MainWatcher().SetFolder(m_folder.CurrentFolder());
    return;
  }
  m_folder.SetCurrentFolder(strParent + dlg.m_strNewName + "\\");
  m_folder.RefreshView();
  m_folder.TrackFolder(m_folder.CurrentFolder());
  m_folder.ShowFolderDate("");
}

void CFolderCommands::OnFolderDelete() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CString strParent, strName;
  int nResult = 0;
  BOOL bAborted = TRUE;
  {
    CWaitCursorScope wait;
    if (SplitPath(m_folder.CurrentFolder(), strParent, strName, 2) != 0) {
      AfxMessageBox(UiTextPtr(IDS_FILER_DRIVE_NOT_DELETABLE));
      return;
    }
    // The watcher lets go of the folder while it is deleted.
    m_folder.MainWatcher().SetFolder(strParent);
    m_jobs.EnableMainWindow(FALSE);
    // Shift held deletes for good, after the shell's own question.
    nResult = RunShellFileOperation(m_owner.m_hWnd, FO_DELETE, ShellPathList(WithoutBackslash(m_folder.CurrentFolder())), std::string(),
                                    ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO, &bAborted);
    m_jobs.EnableMainWindow(TRUE);
  }
  m_owner.SetForegroundWindow();
  if (nResult != 0) {
    if (m_folder.CheckCurrentFolder() == 0) m_folder.MainWatcher().SetFolder(m_folder.CurrentFolder());
    return;
  }
  if (bAborted) {
    m_folder.MainWatcher().SetFolder(m_folder.CurrentFolder());
    return;
  }
  m_folder.SetCurrentFolder(strParent);
  m_folder.RefreshView();
  m_folder.ShowFolderDate("");
  m_folder.TrackFolder(m_folder.CurrentFolder());
}

void CFolderCommands::OnFolderProperties() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CPropertiesDlg::ShowFor(&m_owner, WithoutBackslash(m_folder.CurrentFolder()));
}

void CFolderCommands::OnDriveOpen() {
  CStringArray roots;
  m_selection.SelectedDriveRoots(roots);
  for (INT_PTR i = 0; i < roots.GetSize(); i++) Explorer(m_owner.m_hWnd, roots[i]);
}

void CFolderCommands::OnDriveExplorer() {
  CStringArray roots;
  m_selection.SelectedDriveRoots(roots);
  for (INT_PTR i = 0; i < roots.GetSize(); i++) Explorer(m_owner.m_hWnd, "/e," + roots[i]);
}

void CFolderCommands::OnDriveFind() {
  CStringArray roots;
  m_selection.SelectedDriveRoots(roots);
  // With no search tool the first drive says so; the others would say it again.
  for (INT_PTR i = 0; i < roots.GetSize(); i++)
    if (!Find(m_owner.m_hWnd, roots[i])) return;
}

void CFolderCommands::OnDriveProperties() {
  CStringArray roots;
  m_selection.SelectedDriveRoots(roots);
  // A drive that cannot be read is told of, and the next one is shown.
  for (INT_PTR i = 0; i < roots.GetSize(); i++) CPropertiesDlg::ShowFor(&m_owner, roots[i]);
}
