/*
 * Browse turns the initial folder into a shell item list with ParseFolder and hands it to the box
 * through bi.lParam. BrowseCallback selects that item once the box reports it is ready. The chosen
 * item's file-system path goes into m_strResult, and GetFolderPath adds the trailing backslash.
 * Each item list and buffer taken from the shell allocator is handed back to it before Browse
 * returns, on every path out.
 */
#include "FolderDialog.h"

#include <afxwin.h>
#include <shlobj.h>

#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

namespace {


// The item list of a folder path; NULL when the shell cannot parse it.
LPITEMIDLIST ParseFolder(const CString& strFolder) {
  if (strFolder.IsEmpty()) return NULL;
  WCHAR wszFolder[MAX_PATH];
  // Zero means the text could not be converted, for example a path longer than MAX_PATH wide
  // characters with its terminator; the box then opens at its default place.
  if (MultiByteToWideChar(CP_ACP, 0, strFolder, -1, wszFolder, MAX_PATH) == 0) return NULL;
  IShellFolder* pDesktop = NULL;
  if (FAILED(SHGetDesktopFolder(&pDesktop))) return NULL;
  LPITEMIDLIST pidl = NULL;
  ULONG nEaten = 0;
  // A failed parse leaves no item list for Browse to free or the callback to select.
  if (FAILED(pDesktop->ParseDisplayName(NULL, NULL, wszFolder, &nEaten, &pidl, NULL))) pidl = NULL;
  pDesktop->Release();
  return pidl;
}

int CALLBACK BrowseCallback(HWND hWnd, UINT uMsg, LPARAM /*lParam*/, LPARAM lpData) {
  if (uMsg == BFFM_INITIALIZED) {
    ::SetWindowText(hWnd, UiText(IDS_FOLDER_BROWSE_CAPTION));
    // lpData is the initial item list, or 0 when the folder could not be parsed. FALSE in wParam
    // tells the box that lParam is an item list, not a path string.
    if (lpData) ::SendMessage(hWnd, BFFM_SETSELECTION, FALSE, lpData);
  }
  return 0;
}

}  // namespace

CFolderDialog::CFolderDialog(LPCTSTR lpszTitle, LPCTSTR lpszInitialFolder, CWnd* pOwner)
    : m_strTitle(lpszTitle), m_hWndOwner(pOwner ? pOwner->GetSafeHwnd() : NULL), m_strInitialFolder(lpszInitialFolder) {}

CFolderDialog::~CFolderDialog() {}

void CFolderDialog::SetInitialFolder(LPCTSTR lpszFolder) { m_strInitialFolder = lpszFolder; }

BOOL CFolderDialog::Browse() {
  LPMALLOC pMalloc = NULL;
  if (FAILED(SHGetMalloc(&pMalloc))) return FALSE;
  LPSTR pszDisplayName = (LPSTR)pMalloc->Alloc(MAX_PATH);
  if (!pszDisplayName) {
    pMalloc->Release();
    return FALSE;
  }
  LPITEMIDLIST pidlDesktop = NULL;
  if (FAILED(SHGetSpecialFolderLocation(NULL, CSIDL_DESKTOP, &pidlDesktop))) {
    pMalloc->Free(pszDisplayName);
    pMalloc->Release();
    return FALSE;
  }
  LPITEMIDLIST pidlInitial = ParseFolder(m_strInitialFolder);

  BROWSEINFO bi = {};
  bi.hwndOwner = m_hWndOwner;
  bi.pidlRoot = pidlDesktop;
  bi.pszDisplayName = pszDisplayName;
  bi.lpszTitle = m_strTitle;
  // Only file-system folders can be chosen, so SHGetPathFromIDList can give a path; the edit box
  // lets the user type one.
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseCallback;
  bi.lParam = (LPARAM)pidlInitial;

  BOOL bChosen = FALSE;
  LPITEMIDLIST pidlChosen = SHBrowseForFolder(&bi);
  if (pidlChosen) {
    char szPath[MAX_PATH];
    // A chosen item with no file-system path leaves m_strResult as it was, and Browse returns
    // FALSE.
    if (SHGetPathFromIDList(pidlChosen, szPath)) {
      m_strResult = szPath;
      bChosen = TRUE;
    }
    pMalloc->Free(pidlChosen);
  }
  pMalloc->Free(pidlDesktop);
  pMalloc->Free(pszDisplayName);
  // Freed only after SHBrowseForFolder has returned, because the callback reads it while the box
  // is open.
  if (pidlInitial) pMalloc->Free(pidlInitial);
  pMalloc->Release();
  return bChosen;
}

CString CFolderDialog::GetFolderPath() const {
  // No folder chosen stays empty: a lone backslash would name the drive's root.
  return AppendBackslash(m_strResult);
}
