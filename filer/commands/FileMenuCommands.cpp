// The File menu: a new folder or file in the current folder, the run box,
// emptying the trash and ending the program.
#include <shellapi.h>

#include "AppSettings.h"
#include "Files.h"
#include "commands/FileMenuCommands.h"
#include "commands/NewItemDlgs.h"
#include "commands/RunDlg.h"
#include "resource.h"

namespace {

// The box runs for the folder and, on OK, its open-after box becomes the
// setting; a cancelled box leaves the setting as it was.
void RunNewItemDialog(CNewItemDlg& dlg, const CString& strFolder, CAppSettings& s, BOOL CAppSettings::*pOpenAfter) {
  dlg.m_bOpenAfter = s.*pOpenAfter;
  dlg.SetFolder(strFolder);
  if (dlg.DoModal() != IDOK) return;
  // A flag read from the file as any non-zero number is written back as 1.
  s.*pOpenAfter = dlg.m_bOpenAfter ? TRUE : FALSE;
  s.Save(pOpenAfter);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFileMenuCommands, CCommandGroup)
ON_COMMAND(ID_FILE_NEWFILE, OnNewFile)
ON_COMMAND(ID_FILE_NEWFOLDER, OnNewFolder)
ON_COMMAND(ID_FILE_RUN, OnRunDialog)
ON_COMMAND(ID_FILE_EMPTYRECYCLEBIN, OnEmptyRecycleBin)
ON_COMMAND(ID_APP_EXIT_MAIN, OnAppExit)
END_MESSAGE_MAP()

void CFileMenuCommands::OnNewFolder() {
  if (m_folder.CurrentFolderMoved()) return;
  CNewFolderDlg dlg(&m_owner);
  RunNewItemDialog(dlg, m_folder.CurrentFolder(), *m_pSettings, &CAppSettings::m_bMakeFolderOpen);
}

void CFileMenuCommands::OnNewFile() {
  if (m_folder.CurrentFolderMoved()) return;
  CNewFileDlg dlg(&m_owner);
  RunNewItemDialog(dlg, m_folder.CurrentFolder(), *m_pSettings, &CAppSettings::m_bMakeFileOpen);
}

void CFileMenuCommands::OnRunDialog() {
  CRunDlg dlg(&m_owner);
  // What is typed by a plain name is looked for where the user is.
  if (IsFolder(m_folder.CurrentFolder())) dlg.m_strFolder = m_folder.CurrentFolder();
  dlg.DoModal();
}

void CFileMenuCommands::OnEmptyRecycleBin() {
  // The user's own trash, with the shell's question first.
  ::SHEmptyRecycleBin(m_owner.m_hWnd, NULL, 0);
}

void CFileMenuCommands::OnAppExit() { m_owner.SendMessage(WM_CLOSE); }
