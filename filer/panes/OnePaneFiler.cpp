// The one-pane filer: the folder list, the file list, the drive combo, the
// count and path lines and the title, all rebuilt from the current folder.
#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "BrineFarrowApp.h"
#include "Files.h"
#include "PathNames.h"
#include "panes/FileFilter.h"
#include "panes/FilerPanes.h"
#include "window/ButtonBars.h"
#include "window/MainMessages.h"
#include "UiText.h"
#include "resource.h"

namespace {

// UpdateCountAndTitle puts this in front of the selected folder list item's text to make the
// window title.
const char kTitlePrefix[] = "BrineFarrow v0.03 - ";
const UINT kReading = IDS_FILER_STATUS_READING;
const UINT kCannotSearch = IDS_FILER_FOLDER_CANNOT_SEARCH;

// Only "." and ".." match; names such as "..x" or ".cfg" are ordinary entries.
BOOL IsDotEntry(const char* pszName) {
  return pszName[0] == '.' && (pszName[1] == '\0' || (pszName[1] == '.' && pszName[2] == '\0'));
}

}  // namespace

// Either setting on its own hides a matching entry; with both off, nothing is hidden.
BOOL CFilerPanes::IsHiddenByView(DWORD dwAttributes) const {
  return (m_pSettings->m_bNotShowSystem && (dwAttributes & FILE_ATTRIBUTE_SYSTEM)) ||
         (m_pSettings->m_bNotShowHidden && (dwAttributes & FILE_ATTRIBUTE_HIDDEN));
}

// lpszFolder must end in a separator, because "*.*" is added straight to it. Every name goes into
// names with lpszPrefix in front. When the search finds nothing, names is left as it was.
void CFilerPanes::EnumerateFolders(LPCTSTR lpszFolder, CStringList& names, LPCTSTR lpszPrefix, BOOL bParent) {
  WIN32_FIND_DATA fd;
  // A large folder's files are not even looked at where the system can tell.
  HANDLE hFind = ::FindFirstFileEx(CString(lpszFolder) + "*.*", FindExInfoStandard, &fd,
                                   FindExSearchLimitToDirectories, NULL, 0);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    // The directory limit is only a hint to the system, so files can still come back and are
    // dropped here.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (strcmp(fd.cFileName, ".") == 0) continue;
    const BOOL bDotDot = strcmp(fd.cFileName, "..") == 0;
    if (bDotDot && !bParent) continue;
    // ".." is never hidden by the view settings, so the parent entry shows even when its
    // attributes would hide it.
    if (!bDotDot && IsHiddenByView(fd.dwFileAttributes)) continue;
    names.AddTail(CString(lpszPrefix) + fd.cFileName);
  } while (::FindNextFile(hFind, &fd));
  ::FindClose(hFind);
}

void CFilerPanes::EnumerateFiles(LPCTSTR lpszFolder, CStringList& names, char chKind, const CStringList* pKnown) {
  const CString strFolder(lpszFolder);
  const CString strKind = chKind != '\0' ? CString(chKind) : CString();
  auto addFrom = [&](const CString& strPattern, std::unordered_set<std::string>* pSeen) {
    WIN32_FIND_DATA fd;
    HANDLE hFind = ::FindFirstFile(strFolder + strPattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotEntry(fd.cFileName)) continue;
      if (IsHiddenByView(fd.dwFileAttributes)) continue;
      // A file that matches two patterns, such as "*.txt" and "a*", goes in only at its first
      // match.
      if (pSeen != NULL && !pSeen->insert(fd.cFileName).second) continue;
      names.AddTail(strKind + fd.cFileName);
    } while (::FindNextFile(hFind, &fd));
    ::FindClose(hFind);
  };
  if (m_filterFlags[0]) {
    addFrom("*.*", NULL);
    return;
  }
  // Each name once, at its first match, also against names listed before.
  std::unordered_set<std::string> seen;
  if (pKnown != NULL)
    for (POSITION pos = pKnown->GetHeadPosition(); pos != NULL;) {
      const CString& strItem = pKnown->GetNext(pos);
      // Known items carry the kind prefix, so that many characters are cut before the name is
      // compared.
      seen.insert(std::string(strItem).substr(strKind.GetLength()));
    }
  for (const FilterGroup& group : kFilterGroups) {
    if (!m_filterFlags[group.nFlag]) continue;
    const CString& strList = m_pSettings->*group.pPatterns;
    int nStart = 0;
    for (int nSlash = strList.Find('/'); nSlash >= 0; nSlash = strList.Find('/', nStart)) {
      const CString strPattern = strList.Mid(nStart, nSlash - nStart);
      nStart = nSlash + 1;
      // The find buffer holds a pattern of at most 259 characters; a longer
      // one could only be cut into another pattern, so it is skipped.
      if (strPattern.IsEmpty() || strPattern.GetLength() > 259) continue;
      addFrom(strPattern, &seen);
    }
  }
}

// FillFolderList must run before UpdateCountAndTitle, because the title is read from the folder
// list's current selection.
void CFilerPanes::RefreshFiler() {
  m_window.FreeInfoPane();
  m_window.ClearViewPane();
  ResetSortButtons();
  ListFiles();
  FillFolderList();
  SelectCurrentDrive();
  UpdateCountAndTitle();
  m_window.ShowDriveList();
}

// Items are a five-digit level, then 'o' for a part of the current path or 'c' for a child. For
// "C:\Work\Src\": "00000oC:", "00001oWork" and "00002oSrc" at level 2, then "00003c" children, and
// index 2 is selected. The folder must start with a drive and colon and end in '\'.
void CFilerPanes::FillFolderList() {
  CStringList& folders = m_folderItems;
  folders.RemoveAll();
  m_nFolderLevel = 0;
  CString strItem;
  const CString strDrive = m_strCurFolder.Left(2);
  strItem.Format("%05do%s", 0, static_cast<LPCTSTR>(strDrive));
  folders.AddTail(strItem);
  // Names never hold a '\' byte inside a character (UTF-8), so the walk
  // splits at every one.
  const CString strDir = m_strCurFolder.Mid(2);
  int nStart = 1;
  for (int nSep = strDir.Find('\\', nStart); nSep >= 0; nSep = strDir.Find('\\', nStart)) {
    strItem.Format("%05do%s", m_nFolderLevel + 1, static_cast<LPCTSTR>(strDir.Mid(nStart, nSep - nStart)));
    folders.AddTail(strItem);
    m_nFolderLevel++;
    nStart = nSep + 1;
  }
  CString strPrefix;
  strPrefix.Format("%05dc", m_nFolderLevel + 1);
  EnumerateFolders(m_strCurFolder, folders, strPrefix, FALSE);

  if (m_folderList.m_hWnd != NULL) {
    m_folderList.SetRedraw(FALSE);
    m_folderList.ResetContent();
    for (POSITION pos = folders.GetHeadPosition(); pos != NULL;) m_folderList.AddString(folders.GetNext(pos));
    m_folderList.SetCurSel(m_nFolderLevel);
    m_folderList.SetRedraw(TRUE);
    m_folderList.Invalidate();
  }
  m_strListedFolder = m_strCurFolder;
  // The left path line shows the folder only outside two-pane mode.
  if (m_leftPath.m_hWnd != NULL && m_window.FilerMode() != kTwoPanes) m_leftPath.SetWindowText(m_strListedFolder);
  m_pSettings->RememberStartFolder(m_strCurFolder);
}

// The old list is destroyed and made again before filling. WM_FILES_LISTED is sent, so the owner
// handles it before this returns.
void CFilerPanes::ListFiles() {
  if (m_bFileListExists) DestroyFileList();
  CreateFileList();
  m_window.ShowStatusText(1, UiTextPtr(kReading));
  m_fileItems.RemoveAll();
  EnumerateFiles(m_strCurFolder, m_fileItems, '\0', NULL);
  // In all mode an empty folder sends no message, so the new list stays empty.
  if (m_filterFlags[0] && m_fileItems.IsEmpty()) return;
  m_owner.SendMessage(WM_FILES_LISTED, 0, 0);
}

// LB_INITSTORAGE reserves room for every name up front. An icon index of 0 is taken as no icon for
// that name, and each lower-case extension is looked up at most once: 500 ".xyz" files with no
// type cost one lookup. Names with no extension are never looked up.
LRESULT CFilerPanes::OnFilesListed(WPARAM, LPARAM) {
  if (m_fileList.m_hWnd == NULL) return 0;
  CStringList& files = m_fileItems;
  m_fileList.SetRedraw(FALSE);
  m_fileList.SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(files.GetCount()), 0);
  // The shell is asked once per extension; one it has no type for is not
  // looked up again for every file that has it.
  std::unordered_set<std::string> unknown;
  for (POSITION pos = files.GetHeadPosition(); pos != NULL;) {
    const CString& strName = files.GetNext(pos);
    if (m_fileList.GetIconIndex(strName) == 0) {
      const std::string ext(CIconCacheListBox::LowerExtension(strName));
      if (!ext.empty() && unknown.count(ext) == 0) {
        m_fileList.AddExtensionIcon(strName);
        if (m_fileList.GetIconIndex(strName) == 0) unknown.insert(ext);
      }
    }
    m_fileList.AddString(strName);
  }
  m_fileList.SetRedraw(TRUE);
  m_fileList.Invalidate();
  return 0;
}

void CFilerPanes::FillDriveCombo() {
  CComboBoxEx& combo = m_folderBar.m_driveCombo;
  if (combo.m_hWnd == NULL) return;
  combo.ResetContent();
  m_nDriveCount = 0;
  // 260 is passed as the size, and the extra byte keeps the list's double terminator inside the
  // buffer. A result over 260 means the list did not fit, and then no drives are listed.
  char szDrives[261] = {};
  const DWORD nLength = ::GetLogicalDriveStrings(260, szDrives);
  if (nLength == 0 || nLength > 260) return;
  for (const char* p = szDrives; *p != '\0'; p += strlen(p) + 1) {
    int nImage;
    switch (::GetDriveType(p)) {
      case DRIVE_REMOVABLE: nImage = 0; break;
      case DRIVE_FIXED: nImage = 1; break;
      case DRIVE_CDROM: nImage = 2; break;
      case DRIVE_RAMDISK: nImage = 3; break;
      case DRIVE_REMOTE: nImage = 4; break;
      // Drives of any other type are skipped, and m_nDriveCount counts only those inserted, so the
      // item numbers stay contiguous.
      default: continue;
    }
    CString strText(p);
    strText.TrimRight('\\');
    // "c:\" is shown as "C:".
    strText.MakeUpper();
    COMBOBOXEXITEM item = {};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = m_nDriveCount;
    item.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strText));
    item.iImage = item.iSelectedImage = nImage;
    combo.InsertItem(&item);
    m_nDriveCount++;
  }
  SelectCurrentDrive();
}

// Selects the first item whose first character equals the current folder's first character. The
// items are upper case, and when none matches, the selection is left as it was.
void CFilerPanes::SelectCurrentDrive() {
  CComboBoxEx& combo = m_folderBar.m_driveCombo;
  if (combo.m_hWnd == NULL || m_strCurFolder.IsEmpty()) return;
  for (int i = 0; i < m_nDriveCount; i++) {
    char szText[16] = {};
    COMBOBOXEXITEM item = {};
    item.mask = CBEIF_TEXT;
    item.iItem = i;
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    if (combo.GetItem(&item) && szText[0] == m_strCurFolder[0]) {
      combo.SetCurSel(i);
      return;
    }
  }
}

void CFilerPanes::UpdateCountAndTitle() {
  // The count comes from the list window, not from m_fileItems, so it is 0 before the list exists.
  const int nCount = m_fileList.m_hWnd != NULL ? m_fileList.GetCount() : 0;
  CString strCount;
  if (nCount == 0)
    strCount = UiTextPtr(IDS_FILER_PANE_NO_FILES);
  else
    strCount.Format(UiTextPtr(IDS_FILER_PANE_FILE_COUNT), nCount);
  if (m_rightPath.m_hWnd != NULL) m_rightPath.SetWindowText(strCount);
  SetLineTip(m_rightPath, strCount);
  SetLineTip(m_leftPath, m_strCurFolder);
  CString strName;
  if (m_folderList.m_hWnd != NULL) m_folderList.GetItemText(m_folderList.GetCurSel(), strName);
  m_owner.SetWindowText(kTitlePrefix + strName);
}

// A NULL or empty path means the current folder. The trailing '\' is cut, so a length of 2 is a
// bare drive such as "C:", which gets the date-unknown text. The year is shown modulo 100: 2024
// shows as 24.
void CFilerPanes::ShowFolderDate(LPCTSTR lpszPath) {
  CString strPath = (lpszPath == NULL || *lpszPath == '\0') ? m_strCurFolder : CString(lpszPath);
  if (!strPath.IsEmpty()) strPath = strPath.Left(strPath.GetLength() - 1);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A date that cannot be read leaves the status as it was.
  if (strPath.GetLength() == 2) {
    m_window.ShowKeptStatus(UiTextPtr(IDS_FILER_PANE_FOLDER_DATE_UNKNOWN));
  } else if (::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) {
    FILETIME local;
    SYSTEMTIME st;
    ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    ::FileTimeToSystemTime(&local, &st);
    CString strText;
    strText.Format(UiTextPtr(IDS_FILER_PANE_FOLDER_DATE), st.wYear % 100, st.wMonth, st.wDay);
    m_window.ShowKeptStatus(strText);
  } else {
    m_window.ShowKeptStatus(NULL);
  }
}

// The path is built from the items up to the selection or the current level, whichever is lower,
// plus the selected child if it lies below the level. With level 2 (C:, Work, Src), choosing index
// 1 gives "C:\Work\", and a child "Lib" gives "C:\Work\Src\Lib\".
void CFilerPanes::ResolveFolderListSelection() {
  const CString strOld = m_strCurFolder;
  const int nSel = m_folderList.GetCurSel();
  if (nSel < 0) return;
  CString strNew, strName;
  const int nLast = nSel <= m_nFolderLevel ? nSel : m_nFolderLevel;
  for (int i = 0; i <= nLast; i++) {
    m_folderList.GetItemText(i, strName);
    strNew += strName + "\\";
  }
  if (nSel > m_nFolderLevel) {
    m_folderList.GetItemText(nSel, strName);
    strNew += strName + "\\";
  }
  if (IsFolderAccessible(strNew)) {
    m_strCurFolder = strNew;
    return;
  }
  AfxMessageBox(UiTextPtr(kCannotSearch));
  m_strCurFolder = strOld;
  // If the old folder can no longer be opened either, the root of the system directory's drive is
  // used: "C:\Windows\System32" becomes "C:\".
  if (!IsFolderAccessible(m_strCurFolder)) {
    char szSystem[MAX_PATH] = {};
    ::GetSystemDirectory(szSystem, MAX_PATH);
    m_strCurFolder = CString(szSystem).Left(3);
  }
}

void CFilerPanes::OnFolderListSelChange() {
  ResolveFolderListSelection();
  // The folder resolved above is the one added to the history, even when it is a fallback; TRUE
  // makes the output button start again at the newest.
  m_history.AddVisitedFolder(m_strCurFolder, TRUE);
  RefreshFiler();
  ShowFolderDate("");
  TrackFolder(m_strCurFolder);
}

// Returns FALSE when the fallback was added instead. The fallback is never destroyed here, so its
// owner frees it. The image list keeps its own copy of an added icon, which is why hIcon can be
// destroyed right after.
BOOL CFilerPanes::AddIconToImageList(CImageList& list, HICON hIcon, HICON hFallback, BOOL bDestroy) {
  if (hIcon == NULL) {
    list.Add(hFallback);
    return FALSE;
  }
  list.Add(hIcon);
  if (bDestroy) ::DestroyIcon(hIcon);
  return TRUE;
}

// Images 0 and 1 are the generic file and folder icons, and the two "" entries in m_iconNames and
// m_registeredExts keep those lists' indexes in step with the images.
void CFilerPanes::BuildIconCache() {
  if (m_fileTypeIcons.GetSafeHandle() == NULL) {
    m_fileTypeIcons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 32, 32);
    const HICON hBlank = m_window.MainImages().GetSafeHandle() != NULL ? m_window.MainImages().ExtractIcon(0) : NULL;
    for (DWORD dwAttributes : {static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)}) {
      SHFILEINFO sfi = {};
      ::SHGetFileInfo("file", dwAttributes, &sfi, sizeof sfi, SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON);
      AddIconToImageList(m_fileTypeIcons, sfi.hIcon, hBlank, TRUE);
    }
    if (hBlank != NULL) ::DestroyIcon(hBlank);
    m_iconNames.RemoveAll();
    m_iconNames.Add("");
    m_iconNames.Add("");
  }
  // The extension list is filled only while it is empty. If the file cannot be opened, only the
  // two placeholders remain.
  if (m_registeredExts.GetSize() == 0) {
    m_registeredExts.Add("");
    m_registeredExts.Add("");
    // The desktop's file types stand for the registry's extension keys: every
    // simple "*.ext" pattern of the shared MIME database.
    CStdioFile globs;
    if (globs.Open("C:\\usr\\share\\mime\\globs2", CFile::modeRead | CFile::typeText)) {
      std::unordered_set<std::string> seen;
      CString strLine;
      while (globs.ReadString(strLine)) {
        // In "50:text/plain:*.txt:cs", Find lands on the ':' before "*.txt", and Mid(nGlob + 2)
        // gives ".txt:cs", which is cut to ".txt". Patterns such as "*.[ch]" are skipped.
        const int nGlob = strLine.Find(":*.");
        if (strLine.IsEmpty() || strLine[0] == '#' || nGlob < 0) continue;
        CString strExt = strLine.Mid(nGlob + 2);
        const int nFlags = strExt.Find(':');
        if (nFlags >= 0) strExt = strExt.Left(nFlags);
        if (strExt.FindOneOf("*?[]") >= 0) continue;
        strExt.MakeLower();
        if (seen.insert(std::string(strExt)).second) m_registeredExts.Add(strExt);
      }
    }
  }
  for (CIconCacheListBox* pList : {static_cast<CIconCacheListBox*>(&m_fileList), static_cast<CIconCacheListBox*>(&m_leftPane),
                                   static_cast<CIconCacheListBox*>(&m_rightPane)})
    pList->SetIconCache(&m_fileTypeIcons, &m_iconNames, &m_registeredExts);
  m_folderList.SetFolderIcons(&m_window.FolderIcons());

  if (m_driveIcons.GetSafeHandle() == NULL) {
    m_driveIcons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 0);
    // shell32's removable, fixed, CD-ROM, RAM disk and network drives, and the computer.
    const HICON hGeneric = m_fileTypeIcons.ExtractIcon(0);
    const CString strShell32 = theApp.GetSystemFolder() + "shell32.dll";
    for (int nIndex : {7, 8, 11, 12, 9, 15}) {
      HICON hSmall = NULL;
      ::ExtractIconEx(strShell32, nIndex, NULL, &hSmall, 1);
      AddIconToImageList(m_driveIcons, hSmall, hGeneric, TRUE);
    }
    if (hGeneric != NULL) ::DestroyIcon(hGeneric);
  }
  if (m_folderBar.m_driveCombo.m_hWnd != NULL) m_folderBar.m_driveCombo.SetImageList(&m_driveIcons);
}

// The double-clicked name is joined to the current folder, which must end in '\'.
void CFilerPanes::OnFileListDblClk() {
  if (CheckCurrentFolder() == -1 || m_fileList.m_hWnd == NULL) return;
  const int nItem = m_fileList.GetCurSel();
  if (nItem < 0) return;
  CString strName;
  m_fileList.GetItemText(nItem, strName);
  m_window.RunDoubleClickedFile(m_strCurFolder + strName);
}

void COnePaneLayout::Refresh() { m_panes.RefreshFiler(); }

// The folder list is not rebuilt here, so the title comes from its existing selection.
void COnePaneLayout::RelistFiles() {
  m_panes.ListFiles();
  m_panes.UpdateCountAndTitle();
}

// Names are read back from the list window, sorted (or shuffled, where direction plays no part),
// then written to both m_fileItems and the list, so that the two agree afterwards.
void COnePaneLayout::Sort(short nDirection, short nKey) {
  CIconListBox& list = m_panes.m_fileList;
  if (list.m_hWnd == NULL) return;
  const int nCount = list.GetCount();
  std::vector<CString> names(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; i++) list.GetItemText(i, names[i]);
  if (nKey == kSortRandom)
    ShuffleNames(names.data(), nCount);
  else
    SortNames(names.data(), nCount, nDirection, nKey, *m_panes.m_pSettings, m_panes.m_strCurFolder);
  CStringList& files = m_panes.m_fileItems;
  files.RemoveAll();
  for (const CString& strName : names) files.AddTail(strName);
  list.SetRedraw(FALSE);
  list.ResetContent();
  list.SendMessage(LB_INITSTORAGE, static_cast<WPARAM>(nCount), 0);
  for (const CString& strName : names) list.AddString(strName);
  list.SetRedraw(TRUE);
  list.Invalidate();
}

void COnePaneLayout::ShowSorted() { m_panes.UpdateCountAndTitle(); }

// The second argument is not used.
BOOL COnePaneLayout::TakeSelection(CStringArray& names, BOOL) { return m_panes.TakeFileListSelection(names); }

CFilerPane::Selection COnePaneLayout::ReadSelection() {
  CFilerPane::Selection selection;
  selection.nItems = m_panes.GetFileListSelCount(FALSE);
  if (selection.nItems == 0) return selection;
  std::vector<CString> names(static_cast<size_t>(selection.nItems));
  std::vector<int> indexes(static_cast<size_t>(selection.nItems));
  // files is filled only when the call returns 0; otherwise nItems is set but files stays empty,
  // and the indexes are dropped either way.
  if (m_panes.GetFileListSelection(names.data(), indexes.data(), selection.nItems) == 0) selection.files = std::move(names);
  return selection;
}

void COnePaneLayout::ListDroppedFolder() {
  // The folder list comes first, because UpdateCountAndTitle reads its selection.
  m_panes.FillFolderList();
  m_panes.ListFiles();
  m_panes.UpdateCountAndTitle();
}

// Names are compared exactly, including case. Only the first match is selected, and other selected
// items stay selected.
void COnePaneLayout::SelectName(const CString& strName) {
  CIconListBox& list = m_panes.m_fileList;
  const int nCount = list.m_hWnd != NULL ? list.GetCount() : 0;
  for (int n = 0; n < nCount; n++) {
    CString strItem;
    list.GetItemText(n, strItem);
    if (strItem != strName) continue;
    list.SetSel(n, TRUE);
    return;
  }
}

// The drive combo follows the dropped folder's drive after the lists are rebuilt.
void COnePaneLayout::ShowDroppedFolder() {
  ListDroppedFolder();
  m_panes.m_window.ShowDriveList();
  m_panes.SelectCurrentDrive();
}
