// The file context menu's commands: open by association, in the text
// editor, with a registered program or through the Open With box; rename,
// delete (to the trash, or for good with Shift held) and the properties box.
// Every program starts through ShellExecute, which runs it from an argument
// vector; a console program's folder is given to it alone.
#include <shellapi.h>

#include <string>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "commands/FileCommands.h"
#include "commands/PropertiesDlg.h"
#include "RenameDlg.h"
#include "commands/ShellFileOps.h"
#include "window/WaitCursor.h"
#include "resource.h"

namespace {

BOOL Started(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

}  // namespace

BEGIN_MESSAGE_MAP(CFileCommands, CCommandGroup)
ON_COMMAND(ID_CTX_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_CTX_FILE_NOTEPAD, OnFileOpenNotepad)
ON_COMMAND(ID_CTX_OPENWITH_FIRST, OnFileOpenWith1)
ON_COMMAND(ID_CTX_OPENWITH_FIRST + 1, OnFileOpenWith2)
ON_COMMAND(ID_CTX_OPENWITH_FIRST + 2, OnFileOpenWith3)
ON_COMMAND(ID_CTX_FILE_OPENCHOOSER, OnFileOpenWithChooser)
ON_COMMAND(ID_CTX_FILE_RENAME, OnFileRename)
ON_COMMAND(ID_CTX_FILE_DELETE, OnFileDelete)
ON_COMMAND(ID_CTX_FILE_PROPERTIES, OnFileProperties)
END_MESSAGE_MAP()

void CFileCommands::OnFileOpen() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    const CString strPath = m_folder.CurrentFolder() + names[i];
    const DWORD dwAttributes = ::GetFileAttributes(strPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ::ShellExecute(m_owner.m_hWnd, "open", "EXPLORER.EXE", strPath + "\\", NULL, SW_SHOW);
    else
      m_files.RunDoubleClickedFile(strPath);
  }
}

// Each selected item with the program, the path its one parameter; one
// process for each item, and the Open With box for an item it cannot take.
void CFileCommands::OpenEachSelected(LPCTSTR lpszVerb, const CString& strProgram, BOOL bFilesOnly) {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, bFilesOnly)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) {
    const CString strPath = m_folder.CurrentFolder() + names[i];
    if (!Started(::ShellExecute(m_owner.m_hWnd, lpszVerb, strProgram, "\"" + strPath + "\"", NULL, SW_SHOW)))
      m_files.ShowOpenWithBox(strPath);
  }
}

void CFileCommands::OnFileOpenNotepad() { OpenEachSelected(NULL, "notepad", TRUE); }
void CFileCommands::OnFileOpenWith1() { OpenEachSelected("open", m_pSettings->m_strOpenFile[0], FALSE); }
void CFileCommands::OnFileOpenWith2() { OpenEachSelected("open", m_pSettings->m_strOpenFile[1], FALSE); }
void CFileCommands::OnFileOpenWith3() { OpenEachSelected("open", m_pSettings->m_strOpenFile[2], FALSE); }

void CFileCommands::OnFileOpenWithChooser() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++) m_files.ShowOpenWithBox(m_folder.CurrentFolder() + names[i]);
}

void CFileCommands::OnFileRename() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, FALSE)) return;
  int nLastResult = 0;
  {
    CWatchersPaused paused(m_folder.MainWatcher(), m_folder.RightPaneWatcher());
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
      CRenameDlg dlg(&m_owner);
      if (m_folder.RightPaneWatcher() != NULL) dlg.SetItemMode();
      dlg.m_strCurrentName = names[i];
      dlg.m_strNewName = names[i];
      dlg.m_strFolder = m_folder.CurrentFolder();
      if (dlg.DoModal() != IDOK) continue;  // this item keeps its name; the others go on
      nLastResult = RunShellFileOperation(m_owner.m_hWnd, FO_RENAME, ShellPathList(m_folder.CurrentFolder() + names[i]),
                                          ShellPathList(m_folder.CurrentFolder() + dlg.m_strNewName),
                                          FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION);
    }
  }
  if (nLastResult != 0) m_folder.CheckCurrentFolder();
}

void CFileCommands::OnFileDelete() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, FALSE)) return;
  int nResult = 0;
  {
    CWaitCursorScope wait;
    m_jobs.EnableMainWindow(FALSE);
    CWatchersPaused paused(m_folder.MainWatcher(), m_folder.RightPaneWatcher());
    CStringArray paths;
    for (INT_PTR i = 0; i < names.GetSize(); i++) paths.Add(m_folder.CurrentFolder() + names[i]);
    // Shift held at this moment deletes for good, after the shell's own question.
    nResult = RunShellFileOperation(m_owner.m_hWnd, FO_DELETE, ShellPathList(paths), std::string(),
                                    ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO);
  }
  m_jobs.EnableMainWindow(TRUE);
  m_owner.SetForegroundWindow();
  if (nResult != 0) m_folder.CheckCurrentFolder();
}

void CFileCommands::OnFileProperties() {
  if (m_folder.CheckCurrentFolder() == -1) return;
  CStringArray names;
  if (!m_selection.TakeCommandSelection(names, FALSE)) return;
  for (INT_PTR i = 0; i < names.GetSize(); i++)
    if (!CPropertiesDlg::ShowFor(&m_owner, m_folder.CurrentFolder() + names[i])) return;
}

