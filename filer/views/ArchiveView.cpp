// The archive listing display: the two archive views, the shared icon cache, the
// listing messages from the job thread, the summary and selection texts, the
// selection hand-over to the extract and open commands, and the list styles.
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
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "window/WaitCursor.h"
#include "resource.h"
#include "SizeText.h"
#include "UiText.h"

// The listers post these numbers to hNotify, so their constants must equal the numbers this
// window's message map handles.
static_assert(kArchiveListedMessage == WM_ARCHIVE_LISTED, "the listers send the main window's number");
static_assert(kArchiveUnlistableMessage == WM_ARCHIVE_UNLISTABLE, "the listers send the main window's number");

namespace {

const UINT kChooseFile = IDS_FILER_SELECT_FILE;
const UINT kNoMemory = IDS_FILER_NO_MEMORY;
const UINT kOutOfRange = IDS_FILER_DATA_OUT_OF_RANGE;
const UINT kBadData = IDS_FILER_DATA_INVALID;
const UINT kNothingCollected = IDS_FILER_DATA_NOT_COLLECTED;
// The handlers for both views' double clicks send this number as a WM_COMMAND.
const UINT kOpenWithAssociation = 32820;

// The notes of the reasons an archive is shown without its entries.
const UINT kUnlistableNotes[] = {IDS_FILER_NOTE_DEFLATE64_ZIP, IDS_FILER_NOTE_CENTRAL_DIRECTORY_ZIP,
                                 IDS_FILER_NOTE_LZH_LEVEL3};

// Kinds from kArchiveBase64 to kArchiveBinHex are encodings, and their ratio gets the encode
// label. This relies on those kinds being numbered next to each other.
BOOL IsEncodedKind(short nKind) { return nKind >= kArchiveBase64 && nKind <= kArchiveBinHex; }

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
  if (!strPath.IsEmpty() && strPath != "\\" && strPath != "/") {
    const int nLast = strPath.GetLength() - 1;
    if (strPath[nLast] == '/' || strPath[nLast] == '\\') strPath = strPath.Left(nLast);
  }
  // ReverseFind gives -1 when there is no separator, so Mid(0) returns the whole text: "a.txt"
  // stays "a.txt", and "dir/sub/" becomes "sub".
  const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  return strPath.Mid(nSlash + 1);
}

// The lookup the listers on the job thread find this dialog's record through.
BOOL MainListTarget(CMainFilerDlg* pDlg, ArchiveListTarget& target) {
  // With no listing kind set, there is nothing to list, and the lister gets FALSE.
  if (pDlg->m_archiveEntries.listKind == kArchiveNone) return FALSE;
  // The selected name is appended to the folder text directly, with no separator added.
  target.strArchivePath = pDlg->m_strCurFolder + pDlg->m_strSelName;
  target.pShownArchive = &pDlg->m_strShownArchive;
  target.pEntries = &pDlg->m_archiveEntries;
  // The names go to the app-wide list that OnArchiveListed and the selection handlers read.
  target.pNames = &theApp.m_lstArchiveEntries;
  target.pMethods = pDlg->m_infoPane.Field(kFieldMethods);
  target.pVersion = pDlg->m_infoPane.Field(kFieldVersion);
  target.pNote = pDlg->m_infoPane.Field(kFieldNote);
  // The job thread gets plain window handles for the progress bar and for this window, which
  // receives the listed and unlistable messages.
  target.hBar = pDlg->m_infoPane.m_progress.m_hWnd;
  target.hNotify = pDlg->m_hWnd;
  return TRUE;
}

// The constructor of this namespace-scope object registers the lookup during static
// initialization.
struct ListTargetInstaller {
  ListTargetInstaller() { SetListTargetLookup(&MainListTarget); }
} g_listTargetInstaller;

}  // namespace

// ---------------------------------------------------------------------------
// The icon cache and the views.

void CMainFilerDlg::CreateArchiveView() {
  // Only one view exists at a time; calling this while either view exists does nothing.
  if (m_pArchiveBox || m_pArchiveView) return;
  // While the window is minimized, the pane rectangle is not recomputed, and the last computed one
  // is used.
  if (!IsIconic()) CalcViewPaneRect();
  const CRect& rc = m_bViewZoomed ? m_zoomRect : m_viewRect;
  // Style 2 gives the report list view; any other stored style gives the owner-drawn list box.
  if (m_pSettings->m_nUnpStyle == 2) {
    m_pArchiveView = new CArchiveListCtrl;
    // The icons by extension are shared with the file lists: the view must
    // not take them with it when it goes.
    m_pArchiveView->CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS |
                                 LVS_SHAREIMAGELISTS,
                             rc, this, IDC_ARCHIVELISTVIEW);
    m_pArchiveView->SetFont(GetFont());
    m_pArchiveView->SetupColumns();
    m_pArchiveView->SetIconCache(&m_panes.m_fileTypeIcons, &m_panes.m_iconNames, &m_panes.m_registeredExts);
  } else {
    m_pArchiveBox = new CArchiveListBox;
    m_pArchiveBox->CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_OWNERDRAWVARIABLE |
                                LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            rc, this, IDC_ARCHIVELISTBOX);
    m_pArchiveBox->SetFont(GetFont());
    m_pArchiveBox->SetIconCache(&m_panes.m_fileTypeIcons, &m_panes.m_iconNames, &m_panes.m_registeredExts);
  }
  const UINT nId = m_pArchiveView ? IDC_ARCHIVELISTVIEW : IDC_ARCHIVELISTBOX;
  const std::vector<UINT>& right = m_viewSplitter.RightControls();
  // The id is added to the splitter only once, so re-creating the view after a style toggle does
  // not add it a second time.
  if (std::find(right.begin(), right.end(), nId) == right.end()) m_viewSplitter.AddRightControl(nId);
  m_bArchiveViewShown = 1;
  // The window bar's style buttons now switch this view.
  EnableListStyleButtons(m_pArchiveView != NULL);
}

void CMainFilerDlg::DestroyArchiveView() {
  // Both pointers are visited, and a NULL one is skipped. An object whose window was never created
  // is still deleted.
  for (CWnd* pView : {static_cast<CWnd*>(m_pArchiveBox), static_cast<CWnd*>(m_pArchiveView)}) {
    if (!pView) continue;
    if (pView->m_hWnd) {
      pView->ShowWindow(SW_HIDE);
      pView->DestroyWindow();
    }
    delete pView;
  }
  m_pArchiveBox = NULL;
  m_pArchiveView = NULL;
  m_bArchiveViewShown = 0;
  DisableListStyleButtons();
}

// ---------------------------------------------------------------------------
// The listing's messages.

void CMainFilerDlg::UpdateArchiveSummary() {
  const ArchiveEntrySet& set = m_archiveEntries;
  // The count is always written. The total, ratio and stored size are added only for kinds from
  // kArchiveZip to kArchive7z.
  m_strInfoLine.Format(UiTextPtr(IDS_FILER_ARCHIVE_FILE_COUNT), set.entryCount);
  if (set.listKind >= kArchiveZip && set.listKind <= kArchive7z) {
    const CString strTotal = UiTextPtr(IDS_FILER_ARCHIVE_TOTAL) + FormatSize(set.unpackedTotal);
    *m_infoPane.Field(IDC_INFO_DETAIL1) = strTotal;
    m_strInfoLine += strTotal;
    *m_infoPane.Field(IDC_INFO_DETAIL2) = RatioText(set, IsEncodedKind(set.listKind) ? UiTextPtr(IDS_FILER_ARCHIVE_ENCODE_RATIO) : UiTextPtr(IDS_FILER_ARCHIVE_COMPRESS_RATIO));
    *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_ARCHIVE_STORED) + FormatSize(set.packedTotal);
  }
  // The info line may not exist yet; the text is kept in m_strInfoLine for later use.
  if (m_infoLine.m_hWnd) m_infoLine.SetWindowText(m_strInfoLine);
}

// Fills whichever view exists from the shared name list. The report view also takes
// m_archiveEntries for its row data, and it is shown only after it is filled.
LRESULT CMainFilerDlg::OnArchiveListed(WPARAM, LPARAM) {
  UpdateArchiveSummary();
  CStringList& names = theApp.m_lstArchiveEntries;
  if (m_pArchiveBox) {
    m_pArchiveBox->Fill(names);
  } else if (m_pArchiveView) {
    m_pArchiveView->Fill(names, m_archiveEntries);
    m_pArchiveView->ShowWindow(SW_SHOW);
  } else {
    // No view (the archive was named unlistable): the cache still learns the types.
    const ExtensionIconCache cache{&m_panes.m_fileTypeIcons, &m_panes.m_iconNames, &m_panes.m_registeredExts};
    for (POSITION pos = names.GetHeadPosition(); pos;) {
      const CString& strEntry = names.GetNext(pos);
      // A name starting with 'd' is a folder, the same flag ShowArchiveViewSelInfo reads. Only the
      // other entries add an icon by extension.
      if (strEntry[0] != 'd') AddExtensionIcon(cache, strEntry);
    }
  }
  return 0;
}

// Runs when the archive cannot be listed. The view is destroyed, but the totals and the ratio are
// still shown from m_archiveEntries.
LRESULT CMainFilerDlg::OnArchiveIdentified(WPARAM wParam, LPARAM) {
  DestroyArchiveView();
  m_strInfoLine = UiTextPtr(IDS_FILER_ARCHIVE_NOT_IMPLEMENTED);
  if (m_infoLine.m_hWnd) m_infoLine.SetWindowText(m_strInfoLine);
  const ArchiveEntrySet& set = m_archiveEntries;
  *m_infoPane.Field(IDC_INFO_DETAIL1) = UiTextPtr(IDS_FILER_ARCHIVE_TOTAL) + FormatSize(set.unpackedTotal);
  *m_infoPane.Field(IDC_INFO_DETAIL2) = RatioText(set, UiTextPtr(IDS_FILER_ARCHIVE_COMPRESS_RATIO));
  *m_infoPane.Field(IDC_INFO_SIZE) = UiTextPtr(IDS_FILER_ARCHIVE_STORED) + FormatSize(set.packedTotal);
  m_bSelHasArchive = 0;
  lstrcpy(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED));
  // wParam counts from 1 into kUnlistableNotes: 1 picks the first note and 3 the last. A value of
  // 0 or above 3 leaves the note text as it was.
  if (wParam >= 1 && wParam <= sizeof(kUnlistableNotes) / sizeof(kUnlistableNotes[0]))
    m_infoPane.m_strText = UiText(kUnlistableNotes[wParam - 1]);
  return 0;
}

// ---------------------------------------------------------------------------
// Selection texts.

void CMainFilerDlg::OnArchiveBoxSelChange() {
  // The shown archive went with its folder: the filer has moved on already.
  if (m_panes.CurrentFolderMoved()) return;
  // The line is cleared only when the box exists and has rows; otherwise the last text stays.
  if (!m_pArchiveBox || m_pArchiveBox->GetCount() == 0) return;
  m_strInfoLine.Empty();
  m_infoLine.SetWindowText("");
  const int nSelected = m_pArchiveBox->GetSelCount();
  // With no row selected, the line stays empty.
  if (nSelected <= 0) return;
  if (nSelected == 1) {
    int nIndex = -1;
    m_pArchiveBox->GetSelItems(1, &nIndex);
    CString strPath;
    m_pArchiveBox->GetItemText(nIndex, strPath);
    m_strInfoLine = LastLevel(strPath) + " ";
    // A folder shows "Dir". A file's size is looked up by its row index in unpackedSizes, so the
    // box rows must keep the order of that array. A row past the array's end adds no size.
    if (m_pArchiveBox->IsItemFolder(nIndex))
      m_strInfoLine += "Dir";
    else if (nIndex < static_cast<int>(m_archiveEntries.unpackedSizes.size()))
      m_strInfoLine += FormatSize(m_archiveEntries.unpackedSizes[nIndex]);
  } else {
    // With two rows selected, of 1000 and 2500 bytes, the sum is 3500, shown after the count text.
    // A row outside unpackedSizes adds nothing.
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
  SetLineTip(m_infoLine, m_strInfoLine);
}

// A double click is sent on synchronously as the open-by-association command.
void CMainFilerDlg::OnArchiveBoxDblClk() { SendMessage(WM_COMMAND, kOpenWithAssociation); }

void CMainFilerDlg::ShowArchiveViewSelInfo() {
  if (!m_pArchiveView) return;
  const int nSelected = static_cast<int>(m_pArchiveView->GetSelectedCount());
  // For two or more rows, the sizes are summed by row index; a row past unpackedSizes adds
  // nothing.
  if (nSelected >= 2) {
    LONGLONG nSum = 0;
    for (int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
         nRow = m_pArchiveView->GetNextItem(nRow, LVNI_SELECTED))
      if (nRow < static_cast<int>(m_archiveEntries.unpackedSizes.size())) nSum += m_archiveEntries.unpackedSizes[nRow];
    m_strInfoLine.Format(UiTextPtr(IDS_FILER_ARCHIVE_SELECTED_TOTAL), nSelected, static_cast<LPCTSTR>(FormatSize(nSum)));
    m_infoLine.SetWindowText(m_strInfoLine);
  } else if (nSelected == 1) {
    const int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED);
    // The row is turned into its name by position in the app list. The name's first character is a
    // kind flag and is dropped before the last level is taken.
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
  // The tooltip is set even when nothing is selected, from whatever m_strInfoLine last held.
  SetLineTip(m_infoLine, m_strInfoLine);
}

void CMainFilerDlg::OnArchiveViewItemChanged(NMHDR*, LRESULT* pResult) {
  ShowArchiveViewSelInfo();
  *pResult = 0;
}

void CMainFilerDlg::OnArchiveViewClick(NMHDR*, LRESULT* pResult) {
  // CurrentFolderMoved is called only for its effect; its result is ignored here.
  m_panes.CurrentFolderMoved();
  *pResult = 1;
}

void CMainFilerDlg::OnArchiveViewRightClick(NMHDR*, LRESULT* pResult) {
  // A nonzero result keeps the list view from its default right-click handling.
  if (!m_panes.CurrentFolderMoved()) ShowArchiveViewSelInfo();
  *pResult = 1;
}

void CMainFilerDlg::OnArchiveViewDblClk(NMHDR*, LRESULT* pResult) {
  SendMessage(WM_COMMAND, kOpenWithAssociation);
  *pResult = 0;
}

// ---------------------------------------------------------------------------
// The selection for the commands.

int CMainFilerDlg::GetArchiveBoxSelCount() {
  // A missing box counts as no selection: the user is told to choose a file and 0 is returned.
  const int nCount = m_pArchiveBox ? m_pArchiveBox->GetSelCount() : 0;
  if (nCount <= 0) {
    AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
    return 0;
  }
  return nCount;
}

// Allocates both arrays for count rows, and the caller must delete[] them after a 0 return. On
// failure, both pointers come back NULL, a message is shown and -1 is returned.
int CMainFilerDlg::GetArchiveBoxSelNames(CString** names, int** indexes, int count) {
  *names = new (std::nothrow) CString[count];
  *indexes = new (std::nothrow) int[count];
  if (!*names || !*indexes || !m_pArchiveBox) {
    // delete[] on NULL does nothing, so this also covers the case where only one allocation
    // failed.
    delete[] *names;
    delete[] *indexes;
    *names = NULL;
    *indexes = NULL;
    AfxMessageBox(UiTextPtr(kNoMemory), MB_OK);
    return -1;
  }
  // The selection may have become smaller since it was counted. Only the first nGot slots get
  // names; the rest stay empty strings.
  const int nGot = m_pArchiveBox->GetSelItems(count, *indexes);
  for (int i = 0; i < nGot; ++i) m_pArchiveBox->GetItemText((*indexes)[i], (*names)[i]);
  return 0;
}

int CMainFilerDlg::GetArchiveViewSelCount() {
  const int nCount = m_pArchiveView ? static_cast<int>(m_pArchiveView->GetSelectedCount()) : 0;
  if (nCount <= 0) {
    AfxMessageBox(UiTextPtr(kChooseFile), MB_OK);
    return 0;
  }
  return nCount;
}

int CMainFilerDlg::GetArchiveViewSelNames(CString** names, int count, short mode) {
  *names = new (std::nothrow) CString[count > 0 ? count : 1];
  // Each failure frees the array, sets the pointer to NULL, shows the reason and returns -1.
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
  // Selected rows come in ascending order, so pos only moves forward. For rows 2 and 5, the walk
  // stops at entry 2 and then goes on to entry 5 without starting over.
  for (int nRow = m_pArchiveView->GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
       nRow = m_pArchiveView->GetNextItem(nRow, LVNI_SELECTED)) {
    // More selected rows than count means the selection grew after it was counted.
    if (nGot >= count) return fail(UiTextPtr(kOutOfRange));
    while (pos && nAt < nRow) {
      entries.GetNext(pos);
      ++nAt;
    }
    // A selected row past the end of the name list means the view and the list disagree.
    if (!pos) return fail(UiTextPtr(kBadData));
    const CString& strEntry = entries.GetAt(pos);
    (*names)[nGot++] = mode == 1 ? strEntry.Mid(1) : strEntry;
  }
  if (nGot == 0) return fail(UiTextPtr(kNothingCollected));
  return 0;
}

// ---------------------------------------------------------------------------
// List styles.

void CMainFilerDlg::RecreateArchiveView(const CRect& rc) {
  // The archive is not read again. Resending WM_ARCHIVE_LISTED refills the new view from the names
  // and totals already held.
  CreateArchiveView();
  SendMessage(WM_ARCHIVE_LISTED);
  SetLineTip(m_infoLine, m_strInfoLine);
  CWnd* pView = m_pArchiveView ? static_cast<CWnd*>(m_pArchiveView) : static_cast<CWnd*>(m_pArchiveBox);
  if (pView) {
    pView->MoveWindow(&rc);
    pView->ShowWindow(SW_SHOW);
  }
}

namespace {
// Switches between styles 1 and 2; any stored value other than 2 becomes 2.
short ToggledStyle(short nStyle) { return nStyle == 2 ? 1 : 2; }
}  // namespace

// A drive list left made but hidden under an archive view is not the one shown.
BOOL CMainFilerDlg::DriveListOnScreen() {
  return m_bDriveListShown && m_driveList.m_hWnd != NULL && m_driveList.IsWindowVisible();
}

// The style buttons act on the drive list while it is shown, else on the
// archive view: the shown one is destroyed and its style toggled and kept.
// Returns the new style, or 0 when neither view is shown.
short CMainFilerDlg::DestroyAndToggleListStyle() {
  // The member pointer picks which style setting is toggled, so one toggle-and-save path serves
  // both views.
  short CAppSettings::*pStyle;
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

void CMainFilerDlg::RecreateListView(BOOL bDriveList, const CRect& rc) {
  if (!bDriveList) {
    RecreateArchiveView(rc);
    return;
  }
  ShowDriveList();
  // The move is skipped when ShowDriveList left no window.
  if (m_driveList.m_hWnd != NULL) m_driveList.MoveWindow(&rc);
}

void CMainFilerDlg::ToggleListStyle(BOOL bWiden) {
  CWaitCursorScope wait;
  // Which view is on screen must be read before DestroyAndToggleListStyle destroys it.
  const BOOL bDriveList = DriveListOnScreen();
  const short nStyle = DestroyAndToggleListStyle();
  if (nStyle == 0) return;
  RecreateListView(bDriveList, m_bViewZoomed ? m_zoomRect : m_viewRect);
  // The zoom button's icon follows the new style.
  SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, nStyle == 1 ? 67 : 68);
  // The report list is the wider style: the view pane widens with it.
  if (bWiden) SendMessage(nStyle == 1 ? WM_VIEWSPLIT_RESET : WM_VIEWSPLIT_LEFT);
}

LRESULT CMainFilerDlg::OnListStyleShift(WPARAM, LPARAM) {
  ToggleListStyle(TRUE);
  return 0;
}

LRESULT CMainFilerDlg::OnListStyleSwitch(WPARAM, LPARAM) {
  ToggleListStyle(FALSE);
  return 0;
}

// Style 2 zooms the view pane and style 1 unzooms it. The same WM_ZOOM_VIEW message is sent for
// both directions, and only when the zoom state differs from the one wanted.
LRESULT CMainFilerDlg::OnListStyleZoom(WPARAM, LPARAM) {
  const BOOL bDriveList = DriveListOnScreen();
  const short nStyle = DestroyAndToggleListStyle();
  if (nStyle == 0) return 0;
  if (nStyle == 2) {
    if (!m_bViewZoomed) SendMessage(WM_ZOOM_VIEW);
  } else if (m_bViewZoomed) {
    SendMessage(WM_ZOOM_VIEW);
  }
  SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, nStyle == 1 ? 67 : 68);
  // The rectangle follows the new style: the zoom rectangle for style 2, the normal one for style
  // 1.
  RecreateListView(bDriveList, nStyle == 2 ? m_zoomRect : m_viewRect);
  // The window bar's buttons are enabled only in style 1.
  m_windowBar.EnableButtons(nStyle == 1);
  return 0;
}
