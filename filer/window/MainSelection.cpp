// Identification of the selection: what the view pane shows for it, the
// archives and CRC lists the commands will take, and the texts of their menu
// items. Several files are classified by extension only, so a large
// selection is never read through; one file is identified by its content.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "FileType.h"
#include "SelectionSummary.h"
#include "resource.h"
#include "SizeText.h"
#include "UiText.h"
#include "window/MainMessages.h"

namespace {

// Writes the text into pane 1 of the status bar, and does nothing before the bar's window exists.
void SetStatusText(CWnd& statusBar, LPCTSTR lpszText) {
  if (statusBar.m_hWnd != NULL) statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(lpszText));
}

// Grows the array by one, copying the old names: with nCount 2 a new array of 3 is filled, the old
// one freed and nCount becomes 3; a NULL array with nCount 0 is allowed.
void AppendName(CString*& pNames, int& nCount, const CString& strName) {
  CString* pGrown = new CString[nCount + 1];
  for (int i = 0; i < nCount; i++) pGrown[i] = pNames[i];
  pGrown[nCount] = strName;
  delete[] pNames;
  pNames = pGrown;
  nCount++;
}

}  // namespace

// ---- Clearing the pane ----

void CMainFilerDlg::ClearViewPane() {
  SetStatusText(m_statusBar, "");
  m_infoPane.m_strText.Empty();
  if (m_infoPane.m_hWnd != NULL) m_infoPane.SetDlgItemText(IDC_INFO_TEXT, "");
  // The active pane's selection line and the information line are cleared only when their windows
  // exist.
  CEdit& line = m_panes.ActivePane().SelectionLine();
  if (line.m_hWnd != NULL) line.SetWindowText("");
  if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText("");

  m_viewPane.Clear();

  // The archive entries are dropped, the selection freed and the menu flags and labels emptied, so
  // no command acts on the previous selection.
  theApp.m_lstArchiveEntries.RemoveAll();
  m_archiveEntries.Clear();
  FreeSelection();
  m_bSelHasArchive = 0;
  m_bSelHasCrcList = 0;
  m_strExtractLabel.Empty();
  m_strCrcCheckLabel.Empty();

  // Every password and key learnt for the archive goes with it: one kept would be
  // handed to the next archive of its format unasked.
  m_credentials = CredentialCache();
  // Set again by ListShownArchive for formats that do not allow flat extraction.
  m_bNoFlatExtract = 0;
}

// ---- Identification ----

void CMainFilerDlg::IdentifySelectedFile() {
  ClearViewPane();
  // The window is disabled and the pending messages dispatched, so the cleared controls repaint
  // before the identification blocks this thread.
  EnableMainWindow(FALSE);
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  CEdit& line = m_panes.ActivePane().SelectionLine();

  // A nonzero result means the selection was handled there (folders only, nothing, or several
  // items); the meter may then write the information pane again.
  if (ClassifySelection() != 0) {
    {
      CSingleLock lock(&m_csMeter, TRUE);
      m_bInfoPaneFree = 1;
    }
    EnableMainWindow(TRUE);
    CString strLine;
    if (line.m_hWnd != NULL) line.GetWindowText(strLine);
    SetLineTip(line, strLine);
    CString strInfo;
    if (m_infoLine.m_hWnd != NULL) m_infoLine.GetWindowText(strInfo);
    SetLineTip(m_infoLine, strInfo);
    return;
  }

  SetStatusText(m_statusBar, UiTextPtr(IDS_FILER_STATUS_IDENTIFYING));
  if (CWnd* pBox = m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW)) pBox->EnableWindow(TRUE);
  {
    CSingleLock lock(&m_csMeter, TRUE);
    // While the pane shows the file's details the meter's updates are turned away, and every field
    // is reset to a dash first.
    m_bInfoPaneFree = 0;
  }
  UpdateAllData(TRUE);
  for (CString& s : m_infoPane.m_strFields) s = "-";
  UpdateAllData(FALSE);

  const CString strPath = m_strCurFolder + m_strSelName;
  int nCode = 0;
  {
    CFileType type;
    // Reads up to m_nFileTypeSize kilobytes of the file; a setting of 64 gives 65536 bytes.
    nCode = type.Identify(strPath, m_pSettings->m_nFileTypeSize * 1024);
  }
  const BOOL bArchive = CSelectionTally::IsArchiveCode(nCode);
  m_strShownArchive = m_strSelName;
  m_viewPane.ShowPreview(nCode, strPath);

  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) {
    // For an archive the size field is not written here.
    if (!bArchive) *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_INFO_SIZE_UNKNOWN);
    *m_infoPane.Field(IDC_INFO_DATE) = UiTextPtr(IDS_FILER_INFO_DATE_UNKNOWN);
    // The selection line then reads the name followed by an unknown tail instead of a size.
    m_strShownArchive += UiTextPtr(IDS_FILER_INFO_UNKNOWN_TAIL);
  } else {
    // The two 32-bit halves joined: high 1 and low 0 give 4294967296 bytes.
    const LONGLONG nSize = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const CString strSize = FormatSize(nSize);
    if (!bArchive) *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_INFO_SIZE) + strSize;
    m_strShownArchive += " " + strSize;
    FILETIME local;
    SYSTEMTIME st;
    // The date shows the year modulo 100, so 2024 becomes 24; it stays unknown when either
    // conversion fails.
    CString strDate = UiTextPtr(IDS_FILER_INFO_DATE_UNKNOWN);
    // A year past 9999 would show as a plausible two-digit year: not shown.
    if (::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && ::FileTimeToSystemTime(&local, &st) &&
        st.wYear <= 9999)
      strDate.Format(UiTextPtr(IDS_FILER_INFO_DATE), st.wYear % 100, st.wMonth, st.wDay);
    *m_infoPane.Field(IDC_INFO_DATE) = strDate;
  }

  UpdateAllData(FALSE);
  if (line.m_hWnd != NULL) line.SetWindowText(m_strShownArchive);
  SetLineTip(line, m_strShownArchive);
  // An empty status means ClassifySelection found no extract or CRC command for the file.
  if (m_szStatus[0] == '\0') lstrcpyn(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED), sizeof m_szStatus);
  SetStatusText(m_statusBar, m_szStatus);
  CString strInfo;
  if (m_infoLine.m_hWnd != NULL) m_infoLine.GetWindowText(strInfo);
  SetLineTip(m_infoLine, strInfo);
  // The dump stays in the preview's place while its box is checked.
  CButton* pBox = static_cast<CButton*>(m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW));
  if (pBox != NULL && pBox->GetCheck() == BST_CHECKED) m_viewPane.OnBinaryView(0, 0);
  EnableMainWindow(TRUE);
}


void CMainFilerDlg::ListShownArchive(int nCode) {
  // The list kind comes from the file type's description; GCA and 7z archives also mark flat
  // extraction as unavailable.
  m_archiveEntries.listKind = DescribeFileType(nCode).nArchiveListKind;
  if (nCode == FT_GCA || nCode == FT_7Z) m_bNoFlatExtract = 1;
  // The selection is replaced by the shown archive alone, so the job lists exactly this one
  // archive.
  FreeSelection();
  m_selection.archives = new CString[1];
  m_selection.archives[0] = m_strSelName;
  m_selection.archiveCount = 1;
  const ArchiveKind nKind = m_archiveEntries.listKind;
  // The sink reports to this window with WM_ARCHIVE_LISTING_DONE and drives the progress bar; it
  // gets the archive's path only when the kind is not kArchiveNone.
  m_pListSink.reset(new CWindowListSink(m_hWnd, WM_ARCHIVE_LISTING_DONE, m_infoPane.m_progress.m_hWnd,
                                        nKind == kArchiveNone ? CString() : m_strCurFolder + m_strSelName, nKind));
  if (m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetRange(0, 100);
  m_job.StartListing(m_pListSink.get(), ExtractRequestFor(kJobNone));
  WaitForJob();
  // Without a screen the job ran on this thread and its message waits in the queue.
  TakeListing();
}

// ---- The selection's classification ----

int CMainFilerDlg::ClassifySelection() {
  CEdit& line = m_panes.ActivePane().SelectionLine();
  CFilerPane::Selection selection = m_panes.Layout().ReadSelection();
  const int nFolders = selection.nFolders;
  // Folders alone are summed up in the selection line, the drive list shown.
  if (selection.nItems > 0 && nFolders == selection.nItems) {
    m_panes.ActivePane().ShowFolderSelection(selection);
    m_panes.ShowFolderDate(m_panes.ActivePane().m_strFolder);
    m_viewPane.ShowDriveList();
    // -1 tells the caller the selection was handled without identifying a file.
    return -1;
  }
  // Only the file names are moved out; the selection is still asked for its folder count below.
  const std::vector<CString> names = std::move(selection.files);
  // An empty selection, or a file list whose length disagrees with the items minus the folders,
  // shows the drive list and stops.
  if (selection.nItems == 0 || static_cast<int>(names.size()) != selection.nItems - nFolders) {
    m_viewPane.ShowDriveList();
    return -1;
  }

  // Start.
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(UiTextPtr(IDS_FILER_STATUS_IDENTIFYING)));
  const int nFiles = static_cast<int>(names.size());
  CSelectionTally tally;
  int nArchiveItems = 0, nSingleCode = 0;
  ULONGLONG nTotal = 0;
  if (m_infoPane.m_progress.m_hWnd != NULL) {
    m_infoPane.m_progress.SetRange32(0, nFiles);
    m_infoPane.m_progress.SetPos(0);
    m_infoPane.m_progress.SetStep(1);
  }
  const int nReadSize = m_pSettings->m_nFileTypeSize * 1024;
  for (int i = 0; i < nFiles; i++) {
    const CString strPath = m_strCurFolder + names[i];
    CFileType type;
    BOOL bArchive = FALSE, bCrcList = FALSE;
    // A single file is identified by its content and becomes m_strSelName; with several files, the
    // kind comes from KindFromExtension.
    if (nFiles == 1) {
      m_strSelName = names[i];
      nSingleCode = type.IdentifyForSelection(strPath, nReadSize);
      tally.CountFileTypeCode(nSingleCode);
      bArchive = CSelectionTally::IsArchiveCode(nSingleCode);
      bCrcList = CSelectionTally::IsCrcListCode(nSingleCode);
    } else {
      const int nKind = type.KindFromExtension(strPath, nReadSize);
      tally.CountExtensionKind(nKind);
      bArchive = CSelectionTally::IsArchiveKind(nKind);
      bCrcList = CSelectionTally::IsCrcListKind(nKind);
    }
    // The two checks are independent, so one file may count both as an archive and as a CRC list.
    if (bArchive) {
      AppendName(m_selection.archives, m_selection.archiveCount, names[i]);
      nArchiveItems++;
    }
    if (bCrcList) AppendName(m_selection.crcLists, m_selection.crcListCount, names[i]);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // Entries whose attributes cannot be read, or that are directories, are left out of the total.
    if (::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      nTotal += (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The progress bar steps once per file and returns to 0 after the loop.
    if (m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetPos(i + 1);
  }
  if (m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetPos(0);

  // Labels and status.
  CString strStatus;
  if (nArchiveItems > 0) {
    m_bSelHasArchive = 1;
    // One file's extract label names its type by code; several files give a label with the archive
    // count.
    if (nFiles < 2)
      m_strExtractLabel = ExtractLabelForCode(nSingleCode);
    else
      m_strExtractLabel.Format(UiTextPtr(IDS_FILER_MENU_EXTRACT_COUNT), nArchiveItems);
    strStatus += UiTextPtr(IDS_FILER_STATUS_EXTRACT);
  }
  if (m_selection.crcListCount > 0) {
    m_bSelHasCrcList = 1;
    if (nFiles < 2)
      m_strCrcCheckLabel = UiTextPtr(IDS_FILER_MENU_CRC_CHECK);
    else
      m_strCrcCheckLabel.Format(UiTextPtr(IDS_FILER_MENU_CRC_CHECK_COUNT), m_selection.crcListCount);
    strStatus += UiTextPtr(IDS_FILER_STATUS_CRC_CHECK);
  }
  // The joined parts lose their last character before the command tail is added; with no command
  // the status stays empty.
  if (!strStatus.IsEmpty()) strStatus = strStatus.Left(strStatus.GetLength() - 1) + UiTextPtr(IDS_FILER_STATUS_COMMAND_ADD);
  lstrcpyn(m_szStatus, strStatus, sizeof m_szStatus);

  // One file with no folders returns 0, so IdentifySelectedFile goes on to identify it;
  // m_strSelName has been set above.
  if (nFiles + nFolders <= 1) return 0;

  // The summary of several items.
  CString strCount;
  strCount.Format(UiTextPtr(IDS_FILER_SELECTION_COUNT), nFiles);
  const CString strSize = FormatSize(static_cast<LONGLONG>(nTotal));
  CString strFolders;
  if (selection.RealFolders() > 0) strFolders.Format(UiTextPtr(IDS_FILER_SELECTION_FOLDERS), selection.RealFolders());
  m_strShownArchive = strFolders + strCount + UiTextPtr(IDS_FILER_SELECTION_TAIL) + strSize;
  if (line.m_hWnd != NULL) line.SetWindowText(m_strShownArchive);
  if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(UiTextPtr(IDS_FILER_INFO_SELECTION));
  m_viewPane.ShowSelectionSummary(tally);
  if (m_szStatus[0] == '\0') lstrcpyn(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED), sizeof m_szStatus);
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(m_szStatus));
  // 1 tells the caller the summary is shown and identification is skipped.
  return 1;
}
