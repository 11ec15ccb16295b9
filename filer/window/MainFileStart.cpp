// Files started as a double click starts them: a console program in a
// command window, anything else with its associated program, the Open With
// box when none takes it.
#include <shellapi.h>

#include "BrineFarrowApp.h"
#include "Files.h"
#include "PathNames.h"
#include "window/MainFilerDlg.h"

void CMainFilerDlg::ShowOpenWithBox(const CString& strPath) {
  CWnd* pMain = AfxGetMainWnd();
  ::ShellExecute(pMain != NULL ? pMain->GetSafeHwnd() : m_hWnd, NULL, "rundll32.exe",
                 "shell32.dll,OpenAs_RunDLL " + strPath, NULL, SW_SHOWNORMAL);
}

HINSTANCE CMainFilerDlg::StartFile(const CString& strPath) {
  const CString type = GetExeType(strPath);
  if (type != "Win32 CUI" && type != "MS-DOS") return ::ShellExecute(m_hWnd, "open", strPath, NULL, NULL, SW_SHOW);
  // A console program runs in its own folder, which is given to it alone:
  // this program's current folder stays as it is.
  CString strFolder, strName;
  SplitPath(strPath, strFolder, strName, 0);
  const CString strConsole =
      m_bWinNT ? theApp.GetSystemFolder() + "CMD.EXE" : theApp.GetWindowsFolder() + "COMMAND.COM";
  CString strParams;
  strParams.Format("/K \"%s\"", static_cast<LPCTSTR>(strPath));
  return ::ShellExecute(m_hWnd, "open", strConsole, strParams, strFolder, SW_SHOW);
}

void CMainFilerDlg::RunDoubleClickedFile(const CString& strPath) {
  if (reinterpret_cast<INT_PTR>(StartFile(strPath)) <= 32) ShowOpenWithBox(strPath);
}
