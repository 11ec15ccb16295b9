// The shell path helpers of the application object: the program's folder, the
// special folders, shortcuts, shell icons and the properties sheet.
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include "BrineFarrowApp.h"
#include "PathNames.h"

namespace {

enum { PATH_BUFFER = 1040 };

// The folder of a path, with its backslash: whole characters are walked, so that
// only a real backslash ends a folder name.
CString FolderOf(LPCTSTR lpszPath) {
  LPCTSTR pCut = lpszPath;
  for (LPCTSTR p = lpszPath; *p; p = CharNext(p))
    if (*p == '\\') pCut = p + 1;
  return CString(lpszPath, (int)(pCut - lpszPath));
}

CString ProgramFolder() {
  char szPath[PATH_BUFFER] = "";
  GetModuleFileName(NULL, szPath, sizeof szPath);
  return FolderOf(szPath);
}

// One backslash at the end: a drive root already has it.
CString WithBackslash(LPCTSTR lpszFolder) { return AppendBackslash(lpszFolder); }

// The file-system path of a special folder; empty when the shell cannot name it.
CString SpecialFolderPath(int nFolder) {
  CString strPath;
  LPMALLOC pMalloc = NULL;
  if (FAILED(SHGetMalloc(&pMalloc))) return strPath;
  LPITEMIDLIST pidl = NULL;
  if (SUCCEEDED(SHGetSpecialFolderLocation(NULL, nFolder, &pidl))) {
    char szPath[PATH_BUFFER] = "";
    if (SHGetPathFromIDList(pidl, szPath)) strPath = szPath;
    pMalloc->Free(pidl);
  }
  pMalloc->Release();
  return strPath;
}

// Callers take every folder for one that exists: a folder the system cannot name
// stands in as the desktop, and the desktop as the program's own folder.
CString UserFolder(int nFolder) {
  CString strPath = SpecialFolderPath(nFolder);
  if (strPath.IsEmpty() && nFolder != CSIDL_DESKTOPDIRECTORY) strPath = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
  return strPath.IsEmpty() ? ProgramFolder() : WithBackslash(strPath);
}

CString SystemReportedFolder(UINT (*pfnGetDirectory)(LPSTR, UINT)) {
  char szPath[PATH_BUFFER] = "";
  const UINT nLength = pfnGetDirectory(szPath, sizeof szPath);
  if (nLength == 0 || nLength >= sizeof szPath) return UserFolder(CSIDL_DESKTOPDIRECTORY);
  return WithBackslash(szPath);
}

}  // namespace

CString CBrineFarrowApp::GetProgramFolder() { return ProgramFolder(); }
CString CBrineFarrowApp::GetDesktopFolder() { return UserFolder(CSIDL_DESKTOPDIRECTORY); }
CString CBrineFarrowApp::GetPersonalFolder() { return UserFolder(CSIDL_PERSONAL); }
CString CBrineFarrowApp::GetProgramFilesFolder() { return UserFolder(CSIDL_PROGRAM_FILES); }
CString CBrineFarrowApp::GetFavoritesFolder() { return UserFolder(CSIDL_FAVORITES); }
CString CBrineFarrowApp::GetSendToFolder() { return UserFolder(CSIDL_SENDTO); }
CString CBrineFarrowApp::GetStartMenuFolder() { return UserFolder(CSIDL_STARTMENU); }
CString CBrineFarrowApp::GetSystemFolder() { return SystemReportedFolder(GetSystemDirectory); }
CString CBrineFarrowApp::GetWindowsFolder() { return SystemReportedFolder(GetWindowsDirectory); }

BOOL CBrineFarrowApp::ResolveShortcut(LPCTSTR lpszShortcut, LPTSTR lpszTarget, int nTargetSize,
                                      WIN32_FIND_DATA* pFindData) {
  IShellLink* pLink = NULL;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLink, (LPVOID*)&pLink)))
    return FALSE;
  IPersistFile* pFile = NULL;
  if (FAILED(pLink->QueryInterface(IID_IPersistFile, (LPVOID*)&pFile))) {
    pLink->Release();
    return FALSE;
  }
  BOOL bResolved = FALSE;
  WCHAR wszShortcut[MAX_PATH];
  // A path too long for the shell's buffer is refused rather than cut to another name.
  if (MultiByteToWideChar(CP_ACP, 0, lpszShortcut, -1, wszShortcut, MAX_PATH) > 0 &&
      SUCCEEDED(pFile->Load(wszShortcut, STGM_READ)) && SUCCEEDED(pLink->Resolve(NULL, SLR_ANY_MATCH))) {
    // S_FALSE is a link without a file target: nothing was obtained.
    bResolved = pLink->GetPath(lpszTarget, nTargetSize, pFindData, SLGP_UNCPRIORITY) == S_OK;
  }
  pFile->Release();
  pLink->Release();
  return bResolved;
}

BOOL CBrineFarrowApp::OpenSpecialFolder(int nFolder) {
  LPMALLOC pMalloc = NULL;
  if (FAILED(SHGetMalloc(&pMalloc))) return FALSE;
  BOOL bOpened = FALSE;
  LPITEMIDLIST pidl = NULL;
  if (SUCCEEDED(SHGetSpecialFolderLocation(NULL, nFolder, &pidl))) {
    SHELLEXECUTEINFO sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_IDLIST;
    sei.lpVerb = "open";
    sei.lpIDList = pidl;
    sei.nShow = SW_SHOWNORMAL;
    bOpened = ShellExecuteEx(&sei);
    pMalloc->Free(pidl);
  }
  pMalloc->Release();
  return bOpened;
}

HICON CBrineFarrowApp::GetPidlSmallIcon(LPCITEMIDLIST pidl) {
  if (!pidl) return NULL;
  // Only the index in the system's small image list is asked for: an icon of the
  // query's own would be one more handle to free.
  SHFILEINFO sfi = {};
  HIMAGELIST hImages = (HIMAGELIST)SHGetFileInfo((LPCSTR)pidl, 0, &sfi, sizeof sfi,
                                                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (!hImages) return NULL;
  return ImageList_GetIcon(hImages, sfi.iIcon, ILD_NORMAL);
}

HICON CBrineFarrowApp::GetSpecialFolderIcon(int nFolder) {
  LPMALLOC pMalloc = NULL;
  if (FAILED(SHGetMalloc(&pMalloc))) return NULL;
  LPITEMIDLIST pidl = NULL;
  if (FAILED(SHGetSpecialFolderLocation(NULL, nFolder, &pidl))) {
    pMalloc->Release();
    return NULL;
  }
  HICON hIcon = GetPidlSmallIcon(pidl);
  pMalloc->Free(pidl);
  pMalloc->Release();
  return hIcon;
}

BOOL CBrineFarrowApp::ShowProperties(LPCTSTR lpszPath) {
  SHELLEXECUTEINFO sei = {};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_INVOKEIDLIST;
  sei.hwnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : NULL;
  sei.lpVerb = "properties";
  sei.lpFile = lpszPath;
  sei.nShow = SW_SHOW;
  return ShellExecuteEx(&sei);
}
