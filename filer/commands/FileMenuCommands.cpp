// The File menu: a new folder or file in the current folder, the run box,
// emptying the trash and ending the program.
#include <shellapi.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "commands/NewItemDlgs.h"
#include "commands/RunDlg.h"
#include "SettingsProfile.h"

namespace {

// The box runs for the folder and, on OK, its open-after box becomes the
// setting; a cancelled box leaves the setting as it was.
void RunNewItemDialog(CNewItemDlg& dlg, const CString& strFolder, BOOL* pbOpenAfter, LPCTSTR lpszKey) {
  dlg.m_bOpenAfter = *pbOpenAfter;
  dlg.SetFolder(strFolder);
  if (dlg.DoModal() != IDOK) return;
  *pbOpenAfter = dlg.m_bOpenAfter;
  WriteProfileNumber("Setting", lpszKey, *pbOpenAfter ? 1 : 0);
}

}  // namespace

void CMainFilerDlg::OnNewFolder() {
  if (CurrentFolderMoved()) return;
  CNewFolderDlg dlg(this);
  RunNewItemDialog(dlg, m_strCurFolder, &m_pSettings->m_bMakeFolderOpen, "MakeFolderOpen");
}

void CMainFilerDlg::OnNewFile() {
  if (CurrentFolderMoved()) return;
  CNewFileDlg dlg(this);
  RunNewItemDialog(dlg, m_strCurFolder, &m_pSettings->m_bMakeFileOpen, "MakeFileOpen");
}

void CMainFilerDlg::OnRunDialog() {
  CRunDlg dlg(this);
  // What is typed by a plain name is looked for where the user is.
  if (theApp.m_fileUtil.IsFolder(m_strCurFolder)) dlg.m_strFolder = m_strCurFolder;
  dlg.DoModal();
}

void CMainFilerDlg::OnEmptyRecycleBin() {
  // The user's own trash, with the shell's question first.
  ::SHEmptyRecycleBin(m_hWnd, NULL, 0);
}

void CMainFilerDlg::OnAppExit() { SendMessage(WM_CLOSE); }
