// The commands whose ids are made at run time: the launcher's entries and the
// URL shortcuts here, the bookmarks, send-to shortcuts and histories in
// MenuListCommands.cpp. Each range ends with its list, and no list reaches
// the next range.
#include <shellapi.h>

#include <algorithm>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DefaultPrograms.h"
#include "window/MainFilerDlg.h"
#include "resource.h"

namespace {

const char kStartFailed[] = "起動に失敗しました。";
const char kBrowserFailed[] = "起動に失敗しました";

// Whether id lies in the range from nFirst for nCount items, the range never
// reaching past its thousand ids.
bool InRange(UINT id, UINT nFirst, int nCount) {
  const UINT n = static_cast<UINT>(std::max(0, std::min(nCount, static_cast<int>(ID_DYNAMIC_RANGE_SIZE))));
  return id >= nFirst && id < nFirst + n;
}

BOOL Started(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

}  // namespace

void CMainFilerDlg::RunLauncherEntry(int nIndex) {
  const LauncherEntry& entry = m_pSettings->m_pLaunchers[nIndex];
  if (entry.nAttribute != LAUNCHER_FILE) {
    ::ShellExecute(m_hWnd, "open", "EXPLORER.EXE", entry.strPath, NULL, SW_SHOW);
    return;
  }
  if (!Started(StartFile(entry.strPath))) AfxMessageBox(kStartFailed);
}

HINSTANCE CMainFilerDlg::StartFile(const CString& strPath) {
  CFileUtil& util = theApp.m_fileUtil;
  const CString type = util.GetExeType(strPath);
  if (type != "Win32 CUI" && type != "MS-DOS") return ::ShellExecute(m_hWnd, "open", strPath, NULL, NULL, SW_SHOW);
  // A console program runs in its own folder, which is given to it alone:
  // this program's current folder stays as it is.
  CString strFolder, strName;
  util.SplitPath(strPath, strFolder, strName, 0);
  const CString strConsole =
      m_bWinNT ? theApp.GetSystemFolder() + "CMD.EXE" : theApp.GetWindowsFolder() + "COMMAND.COM";
  CString strParams;
  strParams.Format("/K \"%s\"", static_cast<LPCTSTR>(strPath));
  return ::ShellExecute(m_hWnd, "open", strConsole, strParams, strFolder, SW_SHOW);
}

void CMainFilerDlg::OpenUrl(int nIndex) {
  const CAppSettings& s = *m_pSettings;
  const CString& strUrl = s.m_pUrls[nIndex].strPath;
  // The configured browser gets the URL as its one argument: a quotation mark
  // typed into a URL can never make it a second one.
  if (!s.m_bIEOn && !s.m_strBrowserPath.IsEmpty() && theApp.m_fileUtil.IsFile(s.m_strBrowserPath)) {
    if (!StartArgv({s.m_strBrowserPath, strUrl}, NULL)) AfxMessageBox(kBrowserFailed);
    return;
  }
  CString strParams;
  strParams.Format("\"%s\"", static_cast<LPCTSTR>(strUrl));
  const CString strIE = theApp.GetProgramFilesFolder() + "Internet Explorer\\iexplore.exe";
  if (!Started(::ShellExecute(m_hWnd, "open", strIE, strParams, NULL, SW_SHOW))) AfxMessageBox(kBrowserFailed);
}

BOOL CMainFilerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = static_cast<UINT>(wParam);
  const CAppSettings& s = *m_pSettings;
  const int nSendTo = static_cast<int>(m_sendToPaths.GetSize());
  if (InRange(id, ID_LAUNCHER_FIRST, s.m_nLauncherCount))
    RunLauncherEntry(static_cast<int>(id - ID_LAUNCHER_FIRST));
  // ---- Bookmarks, send-to and the histories ----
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
  return CDialog::OnCommand(wParam, lParam);
}
