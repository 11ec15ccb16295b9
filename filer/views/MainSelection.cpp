// The selection's classification: what the view pane continues with, the
// archives and CRC lists the commands will take, and the texts of their menu
// items. Several files are classified by extension only, so a large
// selection is never read through.
#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include <vector>

#include "AppSettings.h"
#include "FileType.h"
#include "SelectionSummary.h"
#include "resource.h"
#include "SizeText.h"
#include "UiText.h"

namespace {

// Grows a heap array by one element on every call, copying all the earlier names, so appending n
// names costs O(n²) copies. The caller owns the array, and with a count of zero the pointer may be
// NULL, which delete[] accepts.
void AppendName(CString*& pNames, int& nCount, const CString& strName) {
  CString* pGrown = new CString[nCount + 1];
  for (int i = 0; i < nCount; i++) pGrown[i] = pNames[i];
  pGrown[nCount] = strName;
  delete[] pNames;
  pNames = pGrown;
  nCount++;
}

}  // namespace

// Returns -1 when the drive list is shown instead, for an empty selection, folders only, or a name
// count that does not match. It returns 0 for a single item and 1 once the summary list has been
// filled.
int CMainFilerDlg::ClassifySelection() {
  CEdit& line = m_panes.ActivePane().SelectionLine();
  CFilerPane::Selection selection = m_panes.Layout().ReadSelection();
  const int nFolders = selection.nFolders;
  // Folders alone are summed up in the selection line, the drive list shown.
  if (selection.nItems > 0 && nFolders == selection.nItems) {
    m_panes.ActivePane().ShowFolderSelection(selection);
    m_panes.ShowFolderDate(m_panes.ActivePane().m_strFolder);
    ShowDriveList();
    return -1;
  }
  // The names are moved out, but selection is still used further down for RealFolders.
  const std::vector<CString> names = std::move(selection.files);
  // Every non-folder item needs a name. For example, 5 items with 2 folders need exactly 3 names,
  // and anything else falls back to the drive list.
  if (selection.nItems == 0 || static_cast<int>(names.size()) != selection.nItems - nFolders) {
    ShowDriveList();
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
  // The setting is in KiB and becomes the byte count handed to each identification.
  const int nReadSize = m_pSettings->m_nFileTypeSize * 1024;
  for (int i = 0; i < nFiles; i++) {
    const CString strPath = m_strCurFolder + names[i];
    CFileType type;
    BOOL bArchive = FALSE, bCrcList = FALSE;
    // The single file's name is kept in m_strSelName, and its code is used again later to pick the
    // extract label.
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
    if (bArchive) {
      AppendName(m_selection.archives, m_selection.archiveCount, names[i]);
      nArchiveItems++;
    }
    if (bCrcList) AppendName(m_selection.crcLists, m_selection.crcListCount, names[i]);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // Sizes are summed only for paths that can be queried and are not directories. The high part
    // is shifted into the upper 32 bits, so high 1 and low 0 give 4294967296.
    if (::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      nTotal += (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetPos(i + 1);
  }
  // The bar is only for the duration of the loop and is reset to empty afterwards.
  if (m_infoPane.m_progress.m_hWnd != NULL) m_infoPane.m_progress.SetPos(0);

  // Labels and status.
  CString strStatus;
  if (nArchiveItems > 0) {
    m_bSelHasArchive = 1;
    // With one file the label follows its archive code; with several it carries the count of
    // archives.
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
  // The last character of the joined pieces is dropped before the closing text is added.
  if (!strStatus.IsEmpty()) strStatus = strStatus.Left(strStatus.GetLength() - 1) + UiTextPtr(IDS_FILER_STATUS_COMMAND_ADD);
  // The status is truncated to fit the fixed buffer that is later handed to the status bar.
  lstrcpyn(m_szStatus, strStatus, sizeof m_szStatus);

  // A single item gets no summary, and the status bar is not updated here.
  if (nFiles + nFolders <= 1) return 0;

  // The summary of several items.
  if (!m_bSummaryShown) CreateSummaryView();
  // The summary list is made once and reused, so its old rows are removed first.
  ListView_DeleteAllItems(m_summaryList.m_hWnd);
  CString strCount;
  strCount.Format(UiTextPtr(IDS_FILER_SELECTION_COUNT), nFiles);
  const CString strSize = FormatSize(static_cast<LONGLONG>(nTotal));
  CString strFolders;
  if (selection.RealFolders() > 0) strFolders.Format(UiTextPtr(IDS_FILER_SELECTION_FOLDERS), selection.RealFolders());
  m_strShownArchive = strFolders + strCount + UiTextPtr(IDS_FILER_SELECTION_TAIL) + strSize;
  if (line.m_hWnd != NULL) line.SetWindowText(m_strShownArchive);
  if (m_infoLine.m_hWnd != NULL) m_infoLine.SetWindowText(UiTextPtr(IDS_FILER_INFO_SELECTION));
  int nRow = 0;
  // Kinds with a count of zero are skipped, and nRow keeps the shown rows contiguous: counts 0, 3,
  // 0, 2 give rows 0 and 1.
  for (int r = 0; r < CSelectionTally::RowCount(); r++) {
    if (tally.Count(r) == 0) continue;
    const SelectionKindRow& row = CSelectionTally::Row(r);
    LVITEM item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    item.pszText = const_cast<LPTSTR>(row.lpszKind);
    ListView_InsertItem(m_summaryList.m_hWnd, &item);
    ListView_SetItemText(m_summaryList.m_hWnd, nRow, 1, const_cast<LPTSTR>(row.lpszCategory));
    CString strN;
    strN.Format("%d", tally.Count(r));
    ListView_SetItemText(m_summaryList.m_hWnd, nRow, 2, const_cast<LPTSTR>(static_cast<LPCTSTR>(strN)));
    nRow++;
  }
  m_summaryList.ShowWindow(SW_SHOW);
  // With no command to offer, a plain "identified" status is shown instead.
  if (m_szStatus[0] == '\0') lstrcpyn(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED), sizeof m_szStatus);
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(m_szStatus));
  return 1;
}
