// The view pane's archive views: the two styles, the listing's end as they
// show it, the summary and selection texts, the selection hand-over to the
// extract and open commands, and the list styles.
#include <afxwin.h>
#include <afxcmn.h>
#include <commctrl.h>

#include <algorithm>
#include <new>

#include "ArchiveListBox.h"
#include "ArchiveListCtrl.h"
#include "BrineFarrowApp.h"
#include "ExtensionIcons.h"
#include "JobCodes.h"
#include "views/FileInfoPane.h"
#include "views/ViewPane.h"
#include "window/ButtonBars.h"
#include "window/MainMessages.h"
#include "window/SplitterBar.h"
#include "window/WaitCursor.h"
#include "resource.h"
#include "SizeText.h"
#include "UiText.h"

namespace {

const UINT kChooseFile = IDS_FILER_SELECT_FILE;
const UINT kNoMemory = IDS_FILER_NO_MEMORY;
const UINT kOutOfRange = IDS_FILER_DATA_OUT_OF_RANGE;
const UINT kBadData = IDS_FILER_DATA_INVALID;
const UINT kNothingCollected = IDS_FILER_DATA_NOT_COLLECTED;
const UINT kOpenWithAssociation = 32820;

// The notes of the reasons an archive is shown without its entries.
const UINT kUnlistableNotes[] = {IDS_FILER_NOTE_DEFLATE64_ZIP, IDS_FILER_NOTE_CENTRAL_DIRECTORY_ZIP,
                                 IDS_FILER_NOTE_LZH_LEVEL3};

// Kinds from kArchiveBase64 to kArchiveBinHex count as encodings rather than compressions, so
// their ratio line uses the encoding word instead of the compression word.
BOOL IsEncodedKind(short nKind) { return nKind >= kArchiveBase64 && nKind <= kArchiveBinHex; }

// Stored size as a percent of unpacked size, to two places: packed 300 and unpacked 1200 give
// "word 25.00 %". A zero unpacked total is written as 0.00 so there is never a division by zero.
CString RatioText(const ArchiveEntrySet& set, LPCTSTR lpszWord) {
  CString strText;
  if (set.unpackedTotal == 0)
    strText.Format("%s 0.00 %%", lpszWord);
  else
    strText.Format("%s %.2f %%", lpszWord,
                   static_cast<double>(set.packedTotal) * 100.0 / static_cast<double>(set.unpackedTotal));
  return strText;
}

// A path's last level: a trailing separator dropped (not the second byte of a
// double-byte character), then the part after the last one.
CString LastLevel(CString strPath) {
  // A lone separator is kept as it is, so that dropping the trailing separator never leaves the
  // path empty.
  if (!strPath.IsEmpty() && strPath != "\\" && strPath != "/") {
    const int nLast = strPath.GetLength() - 1;
    if (strPath[nLast] == '/' || strPath[nLast] == '\\') strPath = strPath.Left(nLast);
  }
  // Either separator counts as a level break: "dir/sub/" becomes "dir/sub" and then "sub", and
  // "a\b.txt" gives "b.txt". With no separator, -1 + 1 returns the whole string.
  const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  return strPath.Mid(nSlash + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The views.

void CViewPane::CreateArchiveView() {
  // At most one archive view exists at a time. A second call while one exists is a no-op, even if
  // the style setting changed since; a style change has to destroy the view first.
  if (m_pArchiveBox || m_pArchiveView) return;
  // A minimised window keeps the pane rectangle it last measured rather than measuring it again.
  if (!m_parent.IsIconic()) m_host.CalcViewPaneRect();
  const CRect& rc = m_host.IsViewZoomed() ? m_zoomRect : m_viewRect;
  // Style 2 gives the report list view. Any other value gives the owner-drawn list box.
  if (m_pSettings->m_nUnpStyle == 2) {
    m_pArchiveView = new CArchiveListCtrl;
    // The icons by extension are shared with the file lists: the view must
    // not take them with it when it goes.
    m_pArchiveView->CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS |
                                 LVS_SHAREIMAGELISTS,
                             rc, &m_parent, IDC_ARCHIVELISTVIEW);
    m_pArchiveView->SetFont(m_parent.GetFont());
    m_pArchiveView->SetupColumns();
    m_pArchiveView->SetIconCache(m_fileTypeIcons.pImages, m_fileTypeIcons.pNames, m_fileTypeIcons.pRegistered);
  } else {
    m_pArchiveBox = new CArchiveListBox;
    m_pArchiveBox->CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_OWNERDRAWVARIABLE |
                                LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            rc, &m_parent, IDC_ARCHIVELISTBOX);
    m_pArchiveBox->SetFont(m_parent.GetFont());
    m_pArchiveBox->SetIconCache(m_fileTypeIcons.pImages, m_fileTypeIcons.pNames, m_fileTypeIcons.pRegistered);
  }
  // The splitter moves the view by its control id. Adding the id only when absent keeps repeated
  // creations from registering it twice.
  const UINT nId = m_pArchiveView ? IDC_ARCHIVELISTVIEW : IDC_ARCHIVELISTBOX;
  const std::vector<UINT>& right = m_splitter.RightControls();
  if (std::find(right.begin(), right.end(), nId) == right.end()) m_splitter.AddRightControl(nId);
  m_bArchiveViewShown = 1;
  // The window bar's style buttons now switch this view.
  m_host.EnableListStyleButtons(m_pArchiveView != NULL);
}

void CViewPane::DestroyArchiveView() {
  // Both pointers are visited, so this works whichever style was made, or neither. A window is
  // hidden before it is destroyed, and the C++ object is deleted even when it has no window.
  for (CWnd* pView : {static_cast<CWnd*>(m_pArchiveBox), static_cast<CWnd*>(m_pArchiveView)}) {
    if (!pView) continue;
    if (pView->m_hWnd) {
      pView->ShowWindow(SW_HIDE);
      pView->DestroyWindow();
    }
    delete pView;
  }
  // Both pointers are cleared together, so CreateArchiveView's early return no longer holds and a
  // new view of either style can be made.
  m_pArchiveBox = NULL;
  m_pArchiveView = NULL;
  m_bArchiveViewShown = 0;
  m_host.DisableListStyleButtons();
}

// ---------------------------------------------------------------------------
// The listing's messages.

void CViewPane::UpdateArchiveSummary() {
  const ArchiveEntrySet& set = m_archiveEntries;
  // The count always leads the info line. The totals and the three information-pane fields are
  // filled only for kinds from kArchiveZip to kArchive7z; other kinds keep the fields as they
  // were.
  m_strInfoLine.Format(UiTextPtr(IDS_FILER_ARCHIVE_FILE_COUNT), set.entryCount);
  if (set.listKind >= kArchiveZip && set.listKind <= kArchive7z) {
    const CString strTotal = UiTextPtr(IDS_FILER_ARCHIVE_TOTAL) + FormatSize(set.unpackedTotal);
    *m_infoPane.Field(IDC_INFO_DETAIL1) = strTotal;
    m_strInfoLine += strTotal;
    *m_infoPane.Field(IDC_INFO_DETAIL2) = RatioText(set, IsEncodedKind(set.listKind) ? UiTextPtr(IDS_FILER_ARCHIVE_ENCODE_RATIO) : UiTextPtr(IDS_FILER_ARCHIVE_COMPRESS_RATIO));
    *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_ARCHIVE_STORED) + FormatSize(set.packedTotal);
  }
  if (m_infoLine.m_hWnd) m_infoLine.SetWindowText(m_strInfoLine);
}

void CViewPane::ShowArchiveListed() {
  UpdateArchiveSummary();
  // Each listed entry starts with one marker character before its path, and 'd' marks a folder.
  // The archive views and the selection hand-over rely on that shape.
  CStringList& names = theApp.m_lstArchiveEntries;
  if (m_pArchiveBox) {
    m_pArchiveBox->Fill(names);
  } else if (m_pArchiveView) {
    m_pArchiveView->Fill(names, m_archiveEntries);
    m_pArchiveView->ShowWindow(SW_SHOW);
  } else {
    // No view (the archive was named unlistable): the cache still learns the types.
    const ExtensionIconCache& cache = m_fileTypeIcons;
    // Only non-folder entries are offered to the extension cache, so the file types are learnt
    // even though nothing is drawn.
    for (POSITION pos = names.GetHeadPosition(); pos;) {
      const CString& strEntry = names.GetNext(pos);
      if (strEntry[0] != 'd') AddExtensionIcon(cache, strEntry);
    }
  }
}

void CViewPane::ShowUnlistableArchive(WPARAM nReason) {
  // Any archive view is removed first, so an unlistable archive shows only its totals and the info
  // line's note.
  DestroyArchiveView();
  m_strInfoLine = UiTextPtr(IDS_FILER_ARCHIVE_NOT_IMPLEMENTED);
  if (m_infoLine.m_hWnd) m_infoLine.SetWindowText(m_strInfoLine);
  const ArchiveEntrySet& set = m_archiveEntries;
  *m_infoPane.Field(IDC_INFO_DETAIL1) = UiTextPtr(IDS_FILER_ARCHIVE_TOTAL) + FormatSize(set.unpackedTotal);
  *m_infoPane.Field(IDC_INFO_DETAIL2) = RatioText(set, UiTextPtr(IDS_FILER_ARCHIVE_COMPRESS_RATIO));
  *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_ARCHIVE_STORED) + FormatSize(set.packedTotal);
  // Reasons run from 1 to the three notes in kUnlistableNotes; reason 2 picks the second note. Any
  // other value leaves the pane's text unchanged.
  if (nReason >= 1 && nReason <= sizeof(kUnlistableNotes) / sizeof(kUnlistableNotes[0]))
    m_infoPane.m_strText = UiText(kUnlistableNotes[nReason - 1]);
}

// ---------------------------------------------------------------------------
// Selection texts.

void CViewPane::OnArchiveBoxSelChange() {
  // The shown archive went with its folder: the filer has moved on already.
  if (m_folder.CurrentFolderMoved()) return;
  // An empty box returns before the info line is cleared, so the previous text stays.
  if (!m_pArchiveBox || m_pArchiveBox->GetCount() == 0) return;
  m_strInfoLine.Empty();
  m_infoLine.SetWindowText("");
  const int nSelected = m_pArchiveBox->GetSelCount();
  // With nothing selected the line stays blank and its tip is not updated.
  if (nSelected <= 0) return;
  if (nSelected == 1) {
    int nIndex = -1;
    m_pArchiveBox->GetSelItems(1, &nIndex);
    CString strPath;
    m_pArchiveBox->GetItemText(nIndex, strPath);
    m_strInfoLine = LastLevel(strPath) + " ";
    // An entry's size is looked up by its row, and a row past the end of unpackedSizes gets no
    // size. An example: in a three-entry archive, row 5 shows only its name.
    if (m_pArchiveBox->IsItemFolder(nIndex))
      m_strInfoLine += "Dir";
    else if (nIndex < static_cast<int>(m_archiveEntries.unpackedSizes.size()))
      m_strInfoLine += FormatSize(m_archiveEntries.unpackedSizes[nIndex]);
  } else {
    // For two or more rows the sizes of every valid row are summed. Sizes 100 and 250 give the
    // count line followed by the formatted 350.
    std::vector<int> indexes(nSelected);
    m_pArchiveBox->GetSelItems(nSelected, indexes.data());
    LONGLONG nSum = 0;
    for (int nIndex : indexes)
      if (nIndex >= 0 && nIndex < static_cast<int>(m_archiveEntries.unpackedSizes.size()))
        nSum += m_archiveEntries.unpackedSizes[nIndex];
    m_strInfoLine.Format(UiTextPtr(IDS_FILER_ARCHIVE_SELECTED_COUNT), nSelected);
    m_strInfoLine += FormatSize(nSum);
  }
  m_infoLine.SetWindowText(m_strInfoLine);
  m_host.SetLineTip(m_infoLine, m_strInfoLine);
}

void CViewPane::OnArchiveBoxDblClk() { m_parent.SendMessage(WM_COMMAND, kOpenWithAssociation); }

void CViewPane::ShowArchiveViewSelInfo() {
  if (!m_pArchiveView) return;
  // Zero rows leave the info line's text as it was, but its tip is still set from m_strInfoLine.
  const int nSelected = static_cast<int>(m_pArchiveView->GetSelectedCount());
  if (nSelected >= 2) {
    LONGLONG nSum = 0;
    for (int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
         nRow = m_pArchiveView->GetNextItem(nRow, LVNI_SELECTED))
      if (nRow < static_cast<int>(m_archiveEntries.unpackedSizes.size())) nSum += m_archiveEntries.unpackedSizes[nRow];
    m_strInfoLine.Format(UiTextPtr(IDS_FILER_ARCHIVE_SELECTED_TOTAL), nSelected, static_cast<LPCTSTR>(FormatSize(nSum)));
    m_infoLine.SetWindowText(m_strInfoLine);
  } else if (nSelected == 1) {
    const int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED);
    // The n-th selected row is matched to the n-th entry of the shared name list. Mid(1) drops the
    // entry's marker character before the last level is taken.
    POSITION pos = theApp.m_lstArchiveEntries.FindIndex(nRow);
    if (pos) {
      const CString& strEntry = theApp.m_lstArchiveEntries.GetAt(pos);
      if (strEntry[0] == 'd')
        m_strInfoLine.Format("%s Dir", static_cast<LPCTSTR>(LastLevel(strEntry.Mid(1))));
      else
        m_strInfoLine.Format("%s %s", static_cast<LPCTSTR>(LastLevel(strEntry.Mid(1))),
                             static_cast<LPCTSTR>(FormatSize(m_archiveEntries.unpackedSizes[nRow])));
      m_infoLine.SetWindowText(m_strInfoLine);
    }
  }
  m_host.SetLineTip(m_infoLine, m_strInfoLine);
}

void CViewPane::OnArchiveViewItemChanged(NMHDR*, LRESULT* pResult) {
  ShowArchiveViewSelInfo();
  *pResult = 0;
}

void CViewPane::OnArchiveViewClick(NMHDR*, LRESULT* pResult) {
  // The call is made only for its effect on the filer's folder. Returning 1 marks the click as
  // handled.
  m_folder.CurrentFolderMoved();
  *pResult = 1;
}

void CViewPane::OnArchiveViewRightClick(NMHDR*, LRESULT* pResult) {
  if (!m_folder.CurrentFolderMoved()) ShowArchiveViewSelInfo();
  *pResult = 1;
}

void CViewPane::OnArchiveViewDblClk(NMHDR*, LRESULT* pResult) {
  m_parent.SendMessage(WM_COMMAND, kOpenWithAssociation);
  *pResult = 0;
}

// ---------------------------------------------------------------------------
// The selection for the commands.

int CViewPane::GetArchiveBoxSelCount() {
  // A count of 0 (no box, or no rows selected) shows the choose-a-file message, so callers just
  // stop on 0.
  const int nCount = m_pArchiveBox ? m_pArchiveBox->GetSelCount() : 0;
  if (nCount <= 0) {
    AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
    return 0;
  }
  return nCount;
}

// On success the caller owns both arrays and frees them with delete[]. On -1 both are already
// freed and set to NULL.
int CViewPane::GetArchiveBoxSelNames(CString** names, int** indexes, int count) {
  *names = new (std::nothrow) CString[count];
  *indexes = new (std::nothrow) int[count];
  // One allocation may succeed while the other fails. delete[] on NULL does nothing, so both can
  // be freed unconditionally.
  if (!*names || !*indexes || !m_pArchiveBox) {
    delete[] *names;
    delete[] *indexes;
    *names = NULL;
    *indexes = NULL;
    AfxMessageBox(UiTextPtr(kNoMemory), MB_OK);
    return -1;
  }
  // GetSelItems may return fewer than count rows. The names past nGot stay empty strings.
  const int nGot = m_pArchiveBox->GetSelItems(count, *indexes);
  for (int i = 0; i < nGot; ++i) m_pArchiveBox->GetItemText((*indexes)[i], (*names)[i]);
  return 0;
}

int CViewPane::GetArchiveViewSelCount() {
  const int nCount = m_pArchiveView ? static_cast<int>(m_pArchiveView->GetSelectedCount()) : 0;
  if (nCount <= 0) {
    AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
    return 0;
  }
  return nCount;
}

int CViewPane::GetArchiveViewSelNames(CString** names, int count, short mode) {
  *names = new (std::nothrow) CString[count > 0 ? count : 1];
  // Every failure path frees the array, sets the caller's pointer to NULL, shows the given message
  // and returns -1.
  auto fail = [names](const char* pszText) {
    delete[] *names;
    *names = NULL;
    AfxMessageBox(pszText, MB_OK);
    return -1;
  };
  if (!*names) return fail(UiTextPtr(kNoMemory));
  if (!m_pArchiveView) return fail(UiTextPtr(kNothingCollected));
  CStringList& entries = theApp.m_lstArchiveEntries;
  int nGot = 0;
  // One pass over the name list alongside the rows, which come in row order.
  POSITION pos = entries.GetHeadPosition();
  int nAt = 0;
  // GetNextItem returns the selected rows in ascending order, so pos only moves forward. With rows
  // 2 and 5 selected, it steps twice to reach entry 2, then three more steps to reach entry 5.
  for (int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
       nRow = m_pArchiveView->GetNextItem(nRow, LVNI_SELECTED)) {
    if (nGot >= count) return fail(UiTextPtr(kOutOfRange));
    while (pos && nAt < nRow) {
      entries.GetNext(pos);
      ++nAt;
    }
    // A row beyond the end of the name list means the view and the list disagree.
    if (!pos) return fail(UiTextPtr(kBadData));
    const CString& strEntry = entries.GetAt(pos);
    (*names)[nGot++] = mode == 1 ? strEntry.Mid(1) : strEntry;
  }
  if (nGot == 0) return fail(UiTextPtr(kNothingCollected));
  return 0;
}

// ---------------------------------------------------------------------------
// List styles.

void CViewPane::RecreateArchiveView(const CRect& rc) {
  CreateArchiveView();
  // Sent, not posted, so the listing's handling is complete before the fresh view is moved onto rc
  // and shown.
  m_parent.SendMessage(WM_ARCHIVE_LISTED);
  m_host.SetLineTip(m_infoLine, m_strInfoLine);
  CWnd* pView = m_pArchiveView ? static_cast<CWnd*>(m_pArchiveView) : static_cast<CWnd*>(m_pArchiveBox);
  if (pView) {
    pView->MoveWindow(&rc);
    pView->ShowWindow(SW_SHOW);
  }
}

namespace {
// Style 2 toggles to 1, and every other value, including an unset 0, toggles to 2.
short ToggledStyle(short nStyle) { return nStyle == 2 ? 1 : 2; }
}  // namespace

// A drive list left made but hidden under an archive view is not the one shown.
BOOL CViewPane::DriveListOnScreen() {
  return m_bDriveListShown && m_driveList.m_hWnd != NULL && m_driveList.IsWindowVisible();
}

// The style buttons act on the drive list while it is shown, else on the
// archive view: the shown one is destroyed and its style toggled and kept.
// Returns the new style, or 0 when neither view is shown.
short CViewPane::DestroyAndToggleListStyle() {
  // A pointer to member picks which of the two style settings to flip and save, so both lists
  // share one path.
  short CAppSettings::*pStyle;
  // The drive list takes precedence only while it is actually visible; otherwise the archive view
  // is toggled.
  if (DriveListOnScreen()) {
    DestroyDriveList();
    pStyle = &CAppSettings::m_nDriveStyle;
  } else if (m_bArchiveViewShown) {
    DestroyArchiveView();
    pStyle = &CAppSettings::m_nUnpStyle;
  } else {
    return 0;
  }
  m_pSettings->*pStyle = ToggledStyle(m_pSettings->*pStyle);
  m_pSettings->Save(pStyle);
  return m_pSettings->*pStyle;
}

void CViewPane::RecreateListView(BOOL bDriveList, const CRect& rc) {
  if (!bDriveList) {
    RecreateArchiveView(rc);
    return;
  }
  ShowDriveList();
  if (m_driveList.m_hWnd != NULL) m_driveList.MoveWindow(&rc);
}

void CViewPane::ToggleListStyle(BOOL bWiden) {
  CWaitCursorScope wait;
  // Read before the destroy, because destroying the drive list makes DriveListOnScreen false.
  const BOOL bDriveList = DriveListOnScreen();
  const short nStyle = DestroyAndToggleListStyle();
  if (nStyle == 0) return;
  RecreateListView(bDriveList, m_host.IsViewZoomed() ? m_zoomRect : m_viewRect);
  // The button's image follows the new style, 67 for style 1 and 68 for style 2.
  m_host.SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, nStyle == 1 ? 67 : 68);
  // The report list is the wider style: the view pane widens with it.
  if (bWiden) m_parent.SendMessage(nStyle == 1 ? WM_VIEWSPLIT_RESET : WM_VIEWSPLIT_LEFT);
}

void CViewPane::ZoomListStyle() {
  const BOOL bDriveList = DriveListOnScreen();
  const short nStyle = DestroyAndToggleListStyle();
  if (nStyle == 0) return;
  // Style 2 maximises the pane if it is not already maximised, and style 1 returns it to its
  // place. The view is then rebuilt on the matching rectangle.
  if (nStyle == 2) {
    if (!m_host.IsViewZoomed()) m_parent.SendMessage(WM_ZOOM_VIEW);
  } else if (m_host.IsViewZoomed()) {
    m_parent.SendMessage(WM_ZOOM_VIEW);
  }
  m_host.SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, nStyle == 1 ? 67 : 68);
  RecreateListView(bDriveList, nStyle == 2 ? m_zoomRect : m_viewRect);
  // The window bar's buttons are enabled only for style 1 and disabled for style 2.
  m_windowBar.EnableButtons(nStyle == 1);
}
