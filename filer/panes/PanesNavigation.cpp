// Where the folder bar's buttons lead, the two history submenus and the
// current-folder guard every command begins with.
#include <algorithm>

#include "BrineFarrowApp.h"
#include "Files.h"
#include "PathNames.h"
#include "panes/FilerPanes.h"
#include "window/ButtonBars.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kFolderNotFound = IDS_FILER_FOLDER_MISSING;
const UINT kFolderNotSearchable = IDS_FILER_FOLDER_NOT_SEARCHABLE;
const UINT kBadPath = IDS_FILER_PATH_INVALID;

const int kHistoryMenuItems = 20;
const int kHistoryIds = 1000;

BOOL CanSearch(const CString& strFolder) { return IsFolderAccessible(strFolder); }

// The root of the drive the system lives on ("C:\").
CString SystemDriveRoot() {
  char szSystem[1040] = {};
  ::GetSystemDirectory(szSystem, sizeof szSystem);
  return CString(szSystem).Left(3);
}

}  // namespace

// Returns 0 when the current folder can be searched. Otherwise it falls back to that folder's
// drive root, or to the system drive's root if the drive cannot be searched either. It then lists
// the fallback, records it as visited, hands it to the watcher and the menu, and returns -1.
// Callers take -1 as a sign that the view has already moved and stop there.
int CFilerPanes::CheckCurrentFolder() {
  if (CanSearch(m_strCurFolder)) return 0;
  // For "D:\Work\Old\" this gives "D:\".
  const CString strRoot = m_strCurFolder.Left(3);
  m_strCurFolder = CanSearch(strRoot) ? strRoot : SystemDriveRoot();
  RefreshView();
  ShowFolderDate("");
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  TrackFolder(m_strCurFolder);
  return -1;
}

// TRUE only when the guard had to move the view; the zoom is then left so the new listing shows.
BOOL CFilerPanes::CurrentFolderMoved() {
  if (CheckCurrentFolder() == 0) return FALSE;
  LeaveZoomedView();
  return TRUE;
}

// The folder is set before the refresh, then recorded as visited and passed on to the active
// watcher and the navigation menu.
void CFilerPanes::GoToFolder(const CString& strFolder) {
  m_strCurFolder = strFolder;
  RefreshView();
  ShowFolderDate("");
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  TrackFolder(m_strCurFolder);
}

// The active pane's watcher follows the folder, and the folder goes on the navigation menu, not
// the output one.
void CFilerPanes::TrackFolder(const char* pszPath) {
  ActiveWatcher().SetFolder(pszPath);
  PutOnHistoryMenu(FALSE, pszPath);
}

void CFilerPanes::AddOutputHistoryMenu(const char* pszPath) { PutOnHistoryMenu(TRUE, pszPath); }

// Entries read "[n] path"; the newest stands on top, at most twenty are
// shown, and the ids are handed out afresh once a thousand were used.
void CFilerPanes::PutOnHistoryMenu(BOOL bOutput, const char* pszPath) {
  CMenu* pMenu = m_window.HistoryMenu(bOutput);
  // With no menu, nothing is recorded and the counter stays as it was.
  if (pMenu == NULL) return;
  BYTE& bUsed = bOutput ? m_bOutHistoryUsed : m_bNavHistoryUsed;
  int& nCounter = bOutput ? m_nOutHistoryNext : m_nNavHistoryNext;
  const UINT nFirstId = bOutput ? ID_OUTHISTORY_FIRST : ID_NAVHISTORY_FIRST;
  // The first entry for a menu removes whatever stands at position 0, once; the flag keeps this
  // from happening again.
  if (!bUsed) {
    pMenu->DeleteMenu(0, MF_BYPOSITION);
    bUsed = 1;
  }
  const int nItems = static_cast<int>(pMenu->GetMenuItemCount());
  if (nItems > 0) {
    CString strTop;
    pMenu->GetMenuString(0, strTop, MF_BYPOSITION);
    // The path is the text after the first blank: "[7] C:\Tools\" gives "C:\Tools\". A top entry
    // equal to the new path means nothing is added.
    const int nBlank = strTop.Find(' ');
    if (nBlank < 0) {
      AfxMessageBox(UiTextPtr(kBadPath));
      pMenu->DeleteMenu(0, MF_BYPOSITION);
      --nCounter;
      return;
    }
    if (strTop.Mid(nBlank + 1) == pszPath) return;
  }
  // With twenty items, position 19 (the oldest) goes first, so the insert keeps the count at
  // twenty.
  if (nItems >= kHistoryMenuItems) pMenu->DeleteMenu(kHistoryMenuItems - 1, MF_BYPOSITION);
  CString strText;
  // To renumber, the kept entries are read from the top, removed and appended again with ids from
  // nFirstId upward. With nKept 19, the newest becomes "[19]" with id nFirstId+0, and the oldest
  // becomes "[1]" with id nFirstId+18. The new path then gets "[20]" with id nFirstId+19.
  if (nCounter >= kHistoryIds) {
    const int nKept = std::min(static_cast<int>(pMenu->GetMenuItemCount()), kHistoryMenuItems - 1);
    CString paths[kHistoryMenuItems - 1];
    for (int i = 0; i < nKept; i++) {
      pMenu->GetMenuString(0, strText, MF_BYPOSITION);
      paths[i] = strText.Mid(strText.Find(' ') + 1);
      pMenu->DeleteMenu(0, MF_BYPOSITION);
    }
    nCounter = 0;
    for (int i = 0; i < nKept; i++) {
      strText.Format("[%d] %s", nKept - i, static_cast<LPCTSTR>(paths[i]));
      pMenu->AppendMenu(MF_STRING, nFirstId + nCounter, strText);
      ++nCounter;
    }
  }
  // With the counter at 5 this gives "[6] path" with id nFirstId+5, and the counter becomes 6.
  strText.Format("[%d] %s", nCounter + 1, pszPath);
  pMenu->InsertMenu(0, MF_BYPOSITION | MF_STRING, nFirstId + nCounter, strText);
  ++nCounter;
}

LRESULT CFilerPanes::GoToSpecialFolder(const CString& strFolder) {
  // For a missing folder, a message is shown and the view stays where it is.
  if (!IsFolder(strFolder)) {
    AfxMessageBox(UiTextPtr(kFolderNotFound));
    return 0;
  }
  GoToFolder(AppendBackslash(strFolder));
  return 0;
}

// The parent of a folder that can be searched; a drive root stays where it
// is ("up" never leaves the drive).
CString CFilerPanes::ParentFolder(const CString& strFolder) {
  CString strUp = strFolder;
  for (;;) {
    // Under four characters the path is a root such as "C:\". It is kept if it can be searched;
    // otherwise the system drive's root is used.
    if (strUp.GetLength() < 4) return CanSearch(strUp) ? strUp : SystemDriveRoot();
    // A multibyte character never holds a '\' byte in this program's code
    // page, so the last one is always a separator.
    strUp = strUp.Left(strUp.GetLength() - 1);
    // "D:\A\B\" loses its last '\' and becomes "D:\A\"; if that cannot be searched, the next round
    // gives "D:\".
    strUp = strUp.Left(strUp.ReverseFind('\\') + 1);
    if (CanSearch(strUp)) return strUp;
  }
}

LRESULT CFilerPanes::OnGoUp(WPARAM, LPARAM) {
  GoToFolder(ParentFolder(m_strCurFolder));
  return 0;
}

// Steps the history with the given member until a step yields a searchable folder. An empty step
// means no move is possible, so the current folder stays.
CString CFilerPanes::SearchHistory(CString (CFolderHistory::*pfnStep)()) {
  CString strLast;
  for (;;) {
    const CString strTaken = (m_history.*pfnStep)();
    if (strTaken.IsEmpty()) return m_strCurFolder;
    if (CanSearch(strTaken)) return strTaken;
    // The same entry twice: the end of the list was reached.
    if (strTaken == strLast) return CanSearch(m_strCurFolder) ? m_strCurFolder : SystemDriveRoot();
    strLast = strTaken;
  }
}

LRESULT CFilerPanes::OnGoOutput(WPARAM, LPARAM) {
  m_strCurFolder = SearchHistory(&CFolderHistory::PrevOutputFolder);
  RefreshView();
  // The output position stays, so the next press goes further back.
  m_history.AddVisitedFolder(m_strCurFolder, FALSE);
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  return 0;
}

// Unlike GoToFolder, nothing is added to the visited history or the menu here; only the active
// watcher follows the new folder.
LRESULT CFilerPanes::OnGoBack(WPARAM, LPARAM) {
  m_strCurFolder = SearchHistory(&CFolderHistory::GoBack);
  RefreshView();
  ActiveWatcher().SetFolder(m_strCurFolder);
  ShowFolderDate("");
  return 0;
}

LRESULT CFilerPanes::OnGoForward(WPARAM, LPARAM) {
  m_strCurFolder = SearchHistory(&CFolderHistory::GoForward);
  RefreshView();
  ActiveWatcher().SetFolder(m_strCurFolder);
  ShowFolderDate("");
  return 0;
}

LRESULT CFilerPanes::OnReloadFolder(WPARAM, LPARAM) {
  // When the guard moves the view, it has already listed and recorded the folder.
  if (CheckCurrentFolder() == -1) return 0;
  RefreshView();
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  return 0;
}

LRESULT CFilerPanes::OnDriveSelected(WPARAM, LPARAM) {
  CComboBoxEx& combo = m_folderBar.m_driveCombo;
  // A combo without a window counts as no selection.
  const int nSel = combo.m_hWnd != NULL ? combo.GetCurSel() : CB_ERR;
  char szText[64] = {};
  if (nSel != CB_ERR) {
    COMBOBOXEXITEM item = {};
    item.mask = CBEIF_TEXT;
    item.iItem = nSel;
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    combo.GetItem(&item);
  }
  // The first two characters of the item text plus '\' form the root, so text beginning "E:" gives
  // "E:\".
  const CString strDrive = CString(szText).Left(2) + "\\";
  if (nSel != CB_ERR && CanSearch(strDrive)) {
    m_strCurFolder = strDrive;
  } else {
    AfxMessageBox(UiTextPtr(kFolderNotSearchable));
    // On failure, the current folder is kept if it can be searched, else its root, else the system
    // root. GoToFolder re-lists in either case.
    if (!CanSearch(m_strCurFolder))
      m_strCurFolder = CanSearch(m_strCurFolder.Left(3)) ? m_strCurFolder.Left(3) : SystemDriveRoot();
  }
  GoToFolder(m_strCurFolder);
  return 0;
}

LRESULT CFilerPanes::OnPathNotify(WPARAM wParam, LPARAM) {
  const char* pszListFile = reinterpret_cast<const char*>(wParam);
  // wParam carries a list file's path; only its folder goes onto the output menu and into the
  // output history.
  if (pszListFile == NULL) return 0;
  CString strFolder, strName;
  SplitPath(pszListFile, strFolder, strName, 0);
  AddOutputHistoryMenu(strFolder);
  m_history.AddOutputFolder(strFolder);
  return 0;
}
