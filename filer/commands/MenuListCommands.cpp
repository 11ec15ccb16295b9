// The commands whose menu items are made from lists at run time: the
// bookmarks, the send-to shortcuts of the file and folder menus and the two
// history submenus.
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "commands/ShellFileOps.h"
#include "resource.h"

namespace {

const char kFolderNotFound[] = "フォルダが見つかりません。";
const char kBadPath[] = "パスが不正です。";

// The extensions of Windows programs that run in a console window.
BOOL HasWindowsProgramExtension(const CString& strPath) {
  const CString strExt = theApp.m_fileUtil.GetExtension(strPath);
  for (const char* ext : {"exe", "com", "bat", "cmd", "pif"})
    if (strExt.CompareNoCase(ext) == 0 || strExt.CompareNoCase(CString(".") + ext) == 0) return TRUE;
  return FALSE;
}

// A program that takes the files it is sent as its arguments: a Windows GUI
// program, or a Linux program (which the system reports as a console one,
// but which is started directly, without a terminal).
BOOL TakesFilesAsArguments(const CString& strPath) {
  const CString strType = theApp.m_fileUtil.GetExeType(strPath);
  if (strType == "Win32 GUI" || strType == "Win16 GUI") return TRUE;
  return strType == "Win32 CUI" && !HasWindowsProgramExtension(strPath);
}

}  // namespace

void CMainFilerDlg::GoToListedFolder(const CString& strFolder, BOOL bBookmark) {
  if (!theApp.m_fileUtil.IsFolder(strFolder)) {
    AfxMessageBox(kFolderNotFound);
    // A bookmark is a way out of the enlarged view whether it leads anywhere or
    // not; a history entry leaves it only when the filer had to move.
    if (CheckCurrentFolder() == -1 || bBookmark) LeaveZoomedView();
    return;
  }
  LeaveZoomedView();
  GoToFolder(theApp.m_fileUtil.AppendBackslash(strFolder));
}

void CMainFilerDlg::GoToBookmark(int nIndex) { GoToListedFolder(m_pSettings->m_pBookmarks[nIndex].strPath, TRUE); }

void CMainFilerDlg::GoToHistoryEntry(UINT nId, BOOL bOutput) {
  CMenu* pMenu = HistoryMenu(bOutput);
  CString strText;
  if (pMenu == NULL || pMenu->GetMenuString(nId, strText, MF_BYCOMMAND) <= 0) return;
  // "[n] path": the path keeps every blank after the first.
  const int nBlank = strText.Find(' ');
  if (nBlank < 0) {
    AfxMessageBox(kBadPath);
    return;
  }
  GoToListedFolder(strText.Mid(nBlank + 1), FALSE);
}

void CMainFilerDlg::SendToTarget(int nIndex, BOOL bFolder) {
  if (CheckCurrentFolder() == -1) return;
  char szTarget[1040] = {};
  WIN32_FIND_DATA fd = {};
  ::CoInitialize(NULL);
  const BOOL bResolved = theApp.ResolveShortcut(m_sendToPaths[nIndex], szTarget, sizeof szTarget, &fd);
  ::CoUninitialize();
  if (!bResolved) return;
  const DWORD dwAttributes = ::GetFileAttributes(szTarget);
  if (dwAttributes == INVALID_FILE_ATTRIBUTES) return;

  CStringArray sources;
  if (bFolder) {
    sources.Add(m_strCurFolder.GetLength() > 3 ? m_strCurFolder.Left(m_strCurFolder.GetLength() - 1)
                                                : m_strCurFolder);
  } else {
    CStringArray names;
    if (!TakeCommandSelection(names, FALSE)) return;
    for (INT_PTR i = 0; i < names.GetSize(); i++) sources.Add(m_strCurFolder + names[i]);
  }

  if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CWatchersPaused paused(m_watcherMain, NULL);
    RunShellFileOperation(m_hWnd, FO_COPY, ShellPathList(sources), ShellPathList(CString(szTarget)), FOF_ALLOWUNDO);
    return;
  }
  if (!TakesFilesAsArguments(szTarget)) return;
  // One command line with every path quoted: the program gets each as one argument.
  CString strParams;
  for (INT_PTR i = 0; i < sources.GetSize(); i++) {
    if (i > 0) strParams += ' ';
    strParams += "\"" + sources[i] + "\"";
  }
  ::ShellExecute(m_hWnd, "open", szTarget, strParams, NULL, SW_SHOWNORMAL);
}
