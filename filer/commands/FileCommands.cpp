// The file context menu's commands: open by association, in the text
// editor, with a registered program or through the Open With box; rename,
// delete (to the trash, or for good with Shift held) and the properties box.
// Every program starts through ShellExecute, which runs it from an argument
// vector; a console program's folder is given to it alone.
#include <shellapi.h>

#include <string>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "commands/PropertiesDlg.h"
#include "RenameDlg.h"
#include "commands/ShellFileOps.h"
#include "window/WaitCursor.h"
#include "resource.h"

namespace {

const char kPropertiesFailed[] = "プロパティの表示に失敗しました。";

BOOL Started(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

// The name of a failure to read an item for its properties.
const char* ErrorName(DWORD dwError) {
  static const struct {
    DWORD dwError;
    const char* pszName;
  } kNames[] = {
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"},
      {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
      {ERROR_NO_ASSOCIATION, "ERROR_NO_ASSOCIATION"},
      {ERROR_DDE_FAIL, "ERROR_DDE_FAIL"},
      {ERROR_DLL_NOT_FOUND, "ERROR_DLL_NOT_FOUND"},
      {ERROR_CANCELLED, "ERROR_CANCELLED"},
  };
  for (const auto& n : kNames)
    if (n.dwError == dwError) return n.pszName;
  return "ERROR_SOMETHING_ELSE";
}

}  // namespace

BOOL CMainFilerDlg::TakeCommandSelection(CStringArray& names, BOOL bFilesOnly) {
  CWaitCursorScope wait;
  names.RemoveAll();
  return FilerMode() == 1 ? TakeFileListSelection(names) : TakePaneSelection(names, bFilesOnly ? 1 : 0);
}

void CMainFilerDlg::ShowOpenWithBox(const CString& strPath) {
  CWnd* pMain = AfxGetMainWnd();
  ::ShellExecute(pMain != NULL ? pMain->GetSafeHwnd() : m_hWnd, NULL, "rundll32.exe",
                 "shell32.dll,OpenAs_RunDLL " + strPath, NULL, SW_SHOWNORMAL);
}

void CMainFilerDlg::RunDoubleClickedFile(const CString& strPath) {
  if (!Started(StartFile(strPath))) ShowOpenWithBox(strPath);
}

void CMainFilerDlg::OnFileOpen() {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    const CString strPath = m_strCurFolder + names[i];
    const DWORD dwAttributes = ::GetFileAttributes(strPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ::ShellExecute(m_hWnd, "open", "EXPLORER.EXE", strPath + "\\", NULL, SW_SHOW);
    else
      RunDoubleClickedFile(strPath);
  }
}

void CMainFilerDlg::OnFileListDblClk() {
  if (CheckCurrentFolder() == -1 || m_fileList.m_hWnd == NULL) return;
  const int nItem = m_fileList.GetCurSel();
  if (nItem < 0) return;
  CString strName;
  m_fileList.GetItemText(nItem, strName);
  RunDoubleClickedFile(m_strCurFolder + strName);
}

// Each selected item with the program, the path its one parameter; one
// process for each item, and the Open With box for an item it cannot take.
void CMainFilerDlg::OpenEachSelected(LPCTSTR lpszVerb, const CString& strProgram, BOOL bFilesOnly) {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, bFilesOnly)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    const CString strPath = m_strCurFolder + names[i];
    if (!Started(::ShellExecute(m_hWnd, lpszVerb, strProgram, "\"" + strPath + "\"", NULL, SW_SHOW)))
      ShowOpenWithBox(strPath);
  }
}

void CMainFilerDlg::OnFileOpenNotepad() { OpenEachSelected(NULL, "notepad", TRUE); }
void CMainFilerDlg::OnFileOpenWith1() { OpenEachSelected("open", m_pSettings->m_strOpenFile[0], FALSE); }
void CMainFilerDlg::OnFileOpenWith2() { OpenEachSelected("open", m_pSettings->m_strOpenFile[1], FALSE); }
void CMainFilerDlg::OnFileOpenWith3() { OpenEachSelected("open", m_pSettings->m_strOpenFile[2], FALSE); }

void CMainFilerDlg::OnFileOpenWithChooser() {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) ShowOpenWithBox(m_strCurFolder + names[i]);
}

void CMainFilerDlg::OnFileRename() {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, FALSE)) return;
  int nLastResult = 0;
  {
    CWatchersPaused paused(m_watcherMain, FilerMode() == 2 ? &m_watcherRight : NULL);
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
      CRenameDlg dlg(this);
      if (FilerMode() == 2) dlg.SetItemMode();
      dlg.m_strCurrentName = names[i];
      dlg.m_strNewName = names[i];
      dlg.m_strFolder = m_strCurFolder;
      if (dlg.DoModal() != IDOK) continue;  // this item keeps its name; the others go on
      nLastResult = RunShellFileOperation(m_hWnd, FO_RENAME, ShellPathList(m_strCurFolder + names[i]),
                                          ShellPathList(m_strCurFolder + dlg.m_strNewName),
                                          FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION);
    }
  }
  if (nLastResult != 0) CheckCurrentFolder();
}

void CMainFilerDlg::OnFileDelete() {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, FALSE)) return;
  int nResult = 0;
  {
    CWaitCursorScope wait;
    EnableMainWindow(FALSE);
    CWatchersPaused paused(m_watcherMain, FilerMode() == 2 ? &m_watcherRight : NULL);
    CStringArray paths;
    for (INT_PTR i = 0; i < names.GetSize(); i++) paths.Add(m_strCurFolder + names[i]);
    // Shift held at this moment deletes for good, after the shell's own question.
    nResult = RunShellFileOperation(m_hWnd, FO_DELETE, ShellPathList(paths), std::string(),
                                    ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO);
  }
  EnableMainWindow(TRUE);
  SetForegroundWindow();
  if (nResult != 0) CheckCurrentFolder();
}

void CMainFilerDlg::OnFileProperties() {
  if (CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++)
    if (!ShowItemProperties(m_strCurFolder + names[i])) return;
}

BOOL CMainFilerDlg::ShowItemProperties(const CString& strPath) {
  try {
    CPropertiesDlg dlg(this);
    if (!dlg.Read(strPath)) {
      AfxMessageBox(ErrorName(::GetLastError()));
      return FALSE;
    }
    dlg.DoModal();
    return TRUE;
  } catch (...) {
    AfxMessageBox(kPropertiesFailed);
    return FALSE;
  }
}
