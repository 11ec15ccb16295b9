// The commands whose menu items are made from lists at run time: the
// launcher's entries, the URL shortcuts, the bookmarks, the send-to shortcuts
// of the file and folder menus and the two history submenus. Each range ends
// with its list, and no list reaches the next range.
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DefaultPrograms.h"
#include "Files.h"
#include "PathNames.h"
#include "commands/MenuListCommands.h"
#include "commands/ShellFileOps.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kStartFailed = IDS_FILER_START_FAILED;
const UINT kBrowserFailed = IDS_FILER_BROWSER_START_FAILED;

// Whether id lies in the range from nFirst for nCount items, the range never
// reaching past its thousand ids.
bool InRange(UINT id, UINT nFirst, int nCount) {
  const UINT n = static_cast<UINT>(std::max(0, std::min(nCount, static_cast<int>(ID_DYNAMIC_RANGE_SIZE))));
  return id >= nFirst && id < nFirst + n;
}

BOOL Started(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

const UINT kFolderNotFound = IDS_FILER_FOLDER_MISSING;
const UINT kBadPath = IDS_FILER_PATH_INVALID;

// The extensions of Windows programs that run in a console window.
BOOL HasWindowsProgramExtension(const CString& strPath) {
  const CString strExt = GetExtension(strPath);
  for (const char* ext : {"exe", "com", "bat", "cmd", "pif"})
    if (strExt.CompareNoCase(ext) == 0 || strExt.CompareNoCase(CString(".") + ext) == 0) return TRUE;
  return FALSE;
}

// A program that takes the files it is sent as its arguments: a Windows GUI
// program, or a Linux program (which the system reports as a console one,
// but which is started directly, without a terminal).
BOOL TakesFilesAsArguments(const CString& strPath) {
  const CString strType = GetExeType(strPath);
  if (strType == "Win32 GUI" || strType == "Win16 GUI") return TRUE;
  return strType == "Win32 CUI" && !HasWindowsProgramExtension(strPath);
}

}  // namespace

BOOL CMenuListCommands::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Menu items only: notifications of controls go on to the maps.
  if (nCode != CN_COMMAND) return FALSE;
  const UINT id = nID;
  const CAppSettings& s = *m_pSettings;
  const int nSendTo = static_cast<int>(m_menus.SendToPaths().GetSize());
  if (InRange(id, ID_LAUNCHER_FIRST, s.m_nLauncherCount))
    RunLauncherEntry(static_cast<int>(id - ID_LAUNCHER_FIRST));
  else if (InRange(id, ID_BOOKMARK_FIRST, s.m_nBookmarkCount))
    GoToBookmark(static_cast<int>(id - ID_BOOKMARK_FIRST));
  else if (InRange(id, ID_SENDTO_FILE_FIRST, nSendTo))
    SendToTarget(static_cast<int>(id - ID_SENDTO_FILE_FIRST), FALSE);
  else if (InRange(id, ID_SENDTO_FOLDER_FIRST, nSendTo))
    SendToTarget(static_cast<int>(id - ID_SENDTO_FOLDER_FIRST), TRUE);
  else if (InRange(id, ID_NAVHISTORY_FIRST, ID_DYNAMIC_RANGE_SIZE))
    GoToHistoryEntry(id, FALSE);
  else if (InRange(id, ID_OUTHISTORY_FIRST, ID_DYNAMIC_RANGE_SIZE))
    GoToHistoryEntry(id, TRUE);
  else if (InRange(id, ID_URLJUMP_FIRST, s.m_nUrlCount))
    OpenUrl(static_cast<int>(id - ID_URLJUMP_FIRST));
  else
    return FALSE;
  return TRUE;
}

void CMenuListCommands::RunLauncherEntry(int nIndex) {
  const LauncherEntry& entry = m_pSettings->m_pLaunchers[nIndex];
  if (entry.nAttribute != LAUNCHER_FILE) {
    ::ShellExecute(m_owner.m_hWnd, "open", "EXPLORER.EXE", entry.strPath, NULL, SW_SHOW);
    return;
  }
  if (!Started(m_files.StartFile(entry.strPath))) AfxMessageBox(UiTextPtr(kStartFailed));
}

void CMenuListCommands::OpenUrl(int nIndex) {
  const CAppSettings& s = *m_pSettings;
  const CString& strUrl = s.m_pUrls[nIndex].strPath;
  // The configured browser gets the URL as its one argument: a quotation mark
  // typed into a URL can never make it a second one.
  if (!s.m_bIEOn && !s.m_strBrowserPath.IsEmpty() && IsFile(s.m_strBrowserPath)) {
    if (!StartArgv({s.m_strBrowserPath, strUrl}, NULL)) AfxMessageBox(UiTextPtr(kBrowserFailed));
    return;
  }
  CString strParams;
  strParams.Format("\"%s\"", static_cast<LPCTSTR>(strUrl));
  const CString strIE = theApp.GetProgramFilesFolder() + "Internet Explorer\\iexplore.exe";
  if (!Started(::ShellExecute(m_owner.m_hWnd, "open", strIE, strParams, NULL, SW_SHOW))) AfxMessageBox(UiTextPtr(kBrowserFailed));
}

void CMenuListCommands::GoToListedFolder(const CString& strFolder, BOOL bBookmark) {
  if (!IsFolder(strFolder)) {
    AfxMessageBox(UiTextPtr(kFolderNotFound));
    // A bookmark is a way out of the enlarged view whether it leads anywhere or
    // not; a history entry leaves it only when the filer had to move.
    if (m_folder.CheckCurrentFolder() == -1 || bBookmark) m_folder.LeaveZoomedView();
    return;
  }
  m_folder.LeaveZoomedView();
  m_folder.GoToFolder(AppendBackslash(strFolder));
}

void CMenuListCommands::GoToBookmark(int nIndex) { GoToListedFolder(m_pSettings->m_pBookmarks[nIndex].strPath, TRUE); }

void CMenuListCommands::GoToHistoryEntry(UINT nId, BOOL bOutput) {
  CMenu* pMenu = m_menus.HistoryMenu(bOutput);
  CString strText;
  if (pMenu == NULL || pMenu->GetMenuString(nId, strText, MF_BYCOMMAND) <= 0) return;
  // "[n] path": the path keeps every blank after the first.
  const int nBlank = strText.Find(' ');
  if (nBlank < 0) {
    AfxMessageBox(UiTextPtr(kBadPath));
    return;
  }
  GoToListedFolder(strText.Mid(nBlank + 1), FALSE);
}

void CMenuListCommands::SendToTarget(int nIndex, BOOL bFolder) {
  if (m_folder.CheckCurrentFolder() == -1) return;
  char szTarget[1040] = {};
  WIN32_FIND_DATA fd = {};
  ::CoInitialize(NULL);
  const BOOL bResolved = theApp.ResolveShortcut(m_menus.SendToPaths()[nIndex], szTarget, sizeof szTarget, &fd);
  ::CoUninitialize();
  if (!bResolved) return;
  const DWORD dwAttributes = ::GetFileAttributes(szTarget);
  if (dwAttributes == INVALID_FILE_ATTRIBUTES) return;

  CStringArray sources;
  if (bFolder) {
    sources.Add(m_folder.CurrentFolder().GetLength() > 3 ? m_folder.CurrentFolder().Left(m_folder.CurrentFolder().GetLength() - 1)
                                                : m_folder.CurrentFolder());
  } else {
    CStringArray names;
    if (!m_selection.TakeCommandSelection(names, FALSE)) return;
    for (INT_PTR i = 0; i < names.GetSize(); i++) sources.Add(m_folder.CurrentFolder() + names[i]);
  }

  if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CWatchersPaused paused(m_folder.MainWatcher(), NULL);
    RunShellFileOperation(m_owner.m_hWnd, FO_COPY, ShellPathList(sources), ShellPathList(CString(szTarget)), FOF_ALLOWUNDO);
    return;
  }
  if (!TakesFilesAsArguments(szTarget)) return;
  // One command line with every path quoted: the program gets each as one argument.
  CString strParams;
  for (INT_PTR i = 0; i < sources.GetSize(); i++) {
    if (i > 0) strParams += ' ';
    strParams += "\"" + sources[i] + "\"";
  }
  ::ShellExecute(m_owner.m_hWnd, "open", szTarget, strParams, NULL, SW_SHOWNORMAL);
}
