// The windows of the view pane: each made when the preview needs it and
// destroyed when the pane is cleared; its flag tells whether it exists.
#include "views/ViewPane.h"

#include <commctrl.h>
#include <shellapi.h>

#include "AppSettings.h"
#include "FileType.h"
#include "PreviewMessages.h"
#include "views/FileInfoPane.h"
#include "window/ButtonBars.h"
#include "window/MainMessages.h"
#include "window/SplitterBar.h"
#include "resource.h"
#include "UiText.h"

namespace {

// WS_VISIBLE is not in this style, so the lists are created hidden.
const DWORD kListViewStyle = WS_CHILD | WS_VSCROLL | LVS_NOSORTHEADER | LVS_REPORT;
// The Flash and screen-saver views: read-only texts that run nothing.
const DWORD kStandInStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

// Does nothing when the window was never created, so the destroy paths can be called whatever
// state they find.
void HideAndDestroy(CWnd& wnd) {
  if (wnd.m_hWnd == NULL) return;
  wnd.ShowWindow(SW_HIDE);
  wnd.DestroyWindow();
}

void AddColumn(HWND hList, int nIndex, LPCTSTR lpszText, int nFormat, int nWidth) {
  LVCOLUMN col = {};
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  col.fmt = nFormat;
  col.cx = nWidth;
  col.pszText = const_cast<LPTSTR>(lpszText);
  ListView_InsertColumn(hList, nIndex, &col);
}

// Full-row selection is set after creation because it is an extended list-view style and cannot go
// in the create style.
BOOL CreateListView(CWnd& wnd, CWnd* pParent, const CRect& rc, UINT nId) {
  if (!wnd.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", kListViewStyle, rc, pParent, nId)) return FALSE;
  ListView_SetExtendedListViewStyle(wnd.m_hWnd, LVS_EX_FULLROWSELECT);
  return TRUE;
}

}  // namespace

// Routes the notifications of the drive list and of the two archive list controls to this pane,
// which is a command target and not a window.
BEGIN_MESSAGE_MAP(CViewPane, CCmdTarget)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_DRIVELIST, OnDriveListColumnClick)
ON_NOTIFY(NM_DBLCLK, IDC_DRIVELIST, OnDriveListDblClk)
ON_LBN_SELCHANGE(IDC_ARCHIVELISTBOX, OnArchiveBoxSelChange)
ON_LBN_DBLCLK(IDC_ARCHIVELISTBOX, OnArchiveBoxDblClk)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_ARCHIVELISTVIEW, OnArchiveViewItemChanged)
ON_NOTIFY(NM_CLICK, IDC_ARCHIVELISTVIEW, OnArchiveViewClick)
ON_NOTIFY(NM_RCLICK, IDC_ARCHIVELISTVIEW, OnArchiveViewRightClick)
ON_NOTIFY(NM_DBLCLK, IDC_ARCHIVELISTVIEW, OnArchiveViewDblClk)
END_MESSAGE_MAP()

CViewPane::CViewPane(CWnd& parent, IViewPaneHost& host, const ViewPaneParts& parts, CAppSettings* const& pSettings)
    : m_parent(parent),
      m_host(host),
      m_folder(parts.folder),
      m_splitter(parts.splitter),
      m_windowBar(parts.windowBar),
      m_infoPane(parts.infoPane),
      m_infoLine(parts.infoLine),
      m_viewRect(parts.viewRect),
      m_zoomRect(parts.zoomRect),
      m_driveIcons(parts.driveIcons),
      m_fileTypeIcons(parts.fileTypeIcons),
      m_archiveEntries(parts.archiveEntries),
      m_pSettings(pSettings) {}

// Returns TRUE for the pane's own messages and FALSE for anything else, so the caller knows
// whether to handle the message itself. *pResult stays 0 except for the binary view toggle. Shift
// and switch both toggle the list style and differ only in the flag passed.
BOOL CViewPane::OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  *pResult = 0;
  switch (message) {
    case WM_BINARY_VIEW:
      *pResult = OnBinaryView(wParam, lParam);
      return TRUE;
    case WM_SWF_INFO:
      ShowSwfInfo(wParam);
      return TRUE;
    case WM_EXE_INFO:
      ShowExeInfo(wParam, lParam);
      return TRUE;
    case WM_MP3_INFO:
      ShowMp3Info(wParam);
      return TRUE;
    case WM_ARCHIVE_LISTED:
      ShowArchiveListed();
      return TRUE;
    case WM_LISTSTYLE_SHIFT:
      ToggleListStyle(TRUE);
      return TRUE;
    case WM_LISTSTYLE_SWITCH:
      ToggleListStyle(FALSE);
      return TRUE;
    case WM_LISTSTYLE_ZOOM:
      ZoomListStyle();
      return TRUE;
    default:
      return FALSE;
  }
}

// Beyond destroying the views, this disables the dump box and repaints it so the disabled state
// shows at once.
void CViewPane::Clear() {
  DestroyPreviewViews();
  if (m_bDumpShown) HideBinaryView();
  if (CWnd* pBox = m_windowBar.GetDlgItem(IDC_WB_BINARY_VIEW)) {
    pBox->EnableWindow(FALSE);
    pBox->Invalidate();
  }
}

// Each view is destroyed only when its flag is set, so calling this with nothing shown does
// nothing. Each destroy also resets the splitter.
void CViewPane::DestroyPreviewViews() {
  if (m_bDriveListShown) DestroyDriveList();
  if (m_bVersionShown) DestroyVersionView();
  if (m_bSummaryShown) DestroySummaryView();
  if (m_bTextShown) DestroyTextView();
  if (m_bArchiveViewShown) DestroyArchiveView();
  if (m_bWebShown) DestroyWebView();
  if (m_bMediaShown) DestroyMediaView();
  if (m_bRealAudioShown) DestroyRealView();
  if (m_bFlashShown) DestroyFlashView();
  if (m_bSaverShown) DestroyScreenSaverView();
  if (m_bPictureShown) DestroyImageView();
}

namespace {

// After any view went the splitter tracks exactly the information pane and
// the information line.
void ResetViewSplitter(CSplitterBar& bar) {
  bar.ClearControls();
  bar.AddLeftControl(IDD_INFO_PANE);
  bar.AddRightControl(IDC_INFOLINE);
}

}  // namespace

namespace {

// The stand-in views: made over the pane, and gone with their flag cleared.
void CreateStandIn(CWnd* pParent, CEdit& view, const CRect& rc, UINT nId, BYTE& bShown) {
  view.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", kStandInStyle, rc, pParent, nId);
  view.SetFont(pParent->GetFont());
  bShown = 1;
}

void DestroyStandIn(CEdit& view, BYTE& bShown, CSplitterBar& bar) {
  HideAndDestroy(view);
  bShown = 0;
  ResetViewSplitter(bar);
}

}  // namespace

// The real-audio view is not added to the splitter when it is made.
void CViewPane::CreateRealView() {
  m_host.CalcViewPaneRect();
  m_realView.Create(WS_CHILD, m_viewRect, &m_parent, IDC_REALAUDIO);
  m_bRealAudioShown = 1;
}

void CViewPane::DestroyRealView() {
  // The player is closed before its window is destroyed.
  m_realView.Close();
  HideAndDestroy(m_realView);
  m_bRealAudioShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateWebView() {
  m_host.CalcViewPaneRect();
  // The web view is not added to the splitter; PlaceUntrackedViews keeps it over the pane.
  m_webView.Create(WS_CHILD | WS_BORDER, m_viewRect, &m_parent, IDC_WEBVIEW);
  m_bWebShown = 1;
}

void CViewPane::DestroyWebView() {
  HideAndDestroy(m_webView);
  m_bWebShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateMediaView() {
  m_host.CalcViewPaneRect();
  m_mediaView.Create(WS_CHILD, m_viewRect, &m_parent, IDC_MEDIAPLAYER);
  m_bMediaShown = 1;
  m_splitter.AddRightControl(IDC_MEDIAPLAYER);
}

void CViewPane::DestroyMediaView() {
  // Playback is stopped and the media closed before the window goes away.
  m_mediaView.Stop();
  m_mediaView.Close();
  HideAndDestroy(m_mediaView);
  m_bMediaShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateFlashView() {
  m_host.CalcViewPaneRect();
  CreateStandIn(&m_parent, m_flashView, m_viewRect, IDC_FLASHPLAYER, m_bFlashShown);
  m_flashView.SetWindowText(UiText(IDS_FLASH_NOT_PLAYED));
  m_splitter.AddRightControl(IDC_FLASHPLAYER);
}

void CViewPane::DestroyFlashView() { DestroyStandIn(m_flashView, m_bFlashShown, m_splitter); }

void CViewPane::CreateScreenSaverView(LPCTSTR lpszPath) {
  m_host.CalcViewPaneRect();
  // A screen saver is a Windows program, and selecting it must never start
  // it: the view says so in place of its drawing.
  (void)lpszPath;
  CreateStandIn(&m_parent, m_saverView, m_viewRect, IDC_SAVERPREVIEW, m_bSaverShown);
  m_saverView.SetWindowText(UiText(IDS_SAVER_NOT_RUN));
  m_saverView.ShowWindow(SW_SHOW);
}

void CViewPane::DestroyScreenSaverView() { DestroyStandIn(m_saverView, m_bSaverShown, m_splitter); }

void CViewPane::CreateImageView(short nMode) {
  m_host.CalcViewPaneRect();
  // Mode 2 is an icon kept at 32×32 in the pane's top-left corner; any other mode is a bitmap
  // covering the whole pane.
  if (nMode == 2) {
    m_imageView.Create("", WS_CHILD | WS_VISIBLE | SS_ICON,
                       CRect(m_viewRect.left, m_viewRect.top, m_viewRect.left + 32, m_viewRect.top + 32), &m_parent,
                       IDC_PICTURE);
  } else {
    m_imageView.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, m_viewRect, &m_parent, IDC_PICTURE);
  }
  m_bPictureShown = 1;
}

void CViewPane::DestroyImageView() {
  HideAndDestroy(m_imageView);
  m_bPictureShown = 0;
  ResetViewSplitter(m_splitter);
}

// The views the splitter does not track are moved here to follow m_viewRect. For a pane starting
// at x = 200, the version list starts at 232 so the icon keeps its column.
void CViewPane::PlaceUntrackedViews() {
  if (m_bPictureShown && m_imageView.m_hWnd != NULL) {
    // The icon keeps its size at the corner; a picture covers the pane.
    if ((m_imageView.GetStyle() & SS_TYPEMASK) == SS_ICON)
      m_imageView.SetWindowPos(NULL, m_viewRect.left, m_viewRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
      m_imageView.MoveWindow(&m_viewRect);
  }
  if (m_bVersionShown && m_versionList.m_hWnd != NULL) {
    CRect rc = m_viewRect;
    rc.left += 32;
    m_versionList.MoveWindow(&rc);
  }
  if (m_bSaverShown && m_saverView.m_hWnd != NULL) m_saverView.MoveWindow(&m_viewRect);
  if (m_bWebShown && m_webView.m_hWnd != NULL) m_webView.MoveWindow(&m_viewRect);
}

void CViewPane::CreateVersionView() {
  m_host.CalcViewPaneRect();
  CRect rc = m_viewRect;
  rc.left += 32;  // room for the file's icon
  CreateListView(m_versionList, &m_parent, rc, IDC_VERSIONLIST);
  CRect client;
  m_versionList.GetClientRect(&client);
  AddColumn(m_versionList.m_hWnd, 0, UiTextPtr(IDS_FILER_COLUMN_ITEM), LVCFMT_LEFT, 50);
  // The value column takes what the item column leaves: a 300 px client area gives it 250 px.
  AddColumn(m_versionList.m_hWnd, 1, UiTextPtr(IDS_FILER_COLUMN_VALUE), LVCFMT_CENTER, client.Width() - 50);
  m_bVersionShown = 1;
}

void CViewPane::DestroyVersionView() {
  HideAndDestroy(m_versionList);
  m_bVersionShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateSummaryView() {
  m_host.CalcViewPaneRect();
  CreateListView(m_summaryList, &m_parent, m_viewRect, IDC_SUMMARYLIST);
  if (m_bViewFontCreated) m_summaryList.SetFont(&m_viewFont);
  CRect client;
  m_summaryList.GetClientRect(&client);
  const int w = client.Width();
  // The three columns share the width 7:9:4 out of 20, with integer division: w = 400 gives 140,
  // 180 and 80.
  AddColumn(m_summaryList.m_hWnd, 0, UiTextPtr(IDS_FILER_COLUMN_FILE), LVCFMT_CENTER, w * 7 / 20);
  AddColumn(m_summaryList.m_hWnd, 1, UiTextPtr(IDS_FILER_COLUMN_KIND), LVCFMT_CENTER, w * 9 / 20);
  AddColumn(m_summaryList.m_hWnd, 2, UiTextPtr(IDS_FILER_COLUMN_COUNT), LVCFMT_CENTER, w * 4 / 20);
  m_bSummaryShown = 1;
  m_splitter.AddRightControl(IDC_SUMMARYLIST);
}

void CViewPane::DestroySummaryView() {
  HideAndDestroy(m_summaryList);
  m_bSummaryShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateTextView() {
  m_host.CalcViewPaneRect();
  m_textView.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "",
                      WS_CHILD | WS_BORDER | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE, m_viewRect, &m_parent,
                      IDC_TEXTVIEW);
  m_textView.SetFont(m_bViewFontCreated ? &m_viewFont : m_parent.GetFont());
  m_bTextShown = 1;
  m_splitter.AddRightControl(IDC_TEXTVIEW);
}

void CViewPane::DestroyTextView() {
  HideAndDestroy(m_textView);
  m_bTextShown = 0;
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateDriveList() {
  // The lock makes creating and destroying the drive list mutually exclusive.
  CSingleLock lock(&m_csDriveList, TRUE);
  // While the parent is minimized, the previous m_viewRect is used instead of recalculating the
  // rect.
  if (!m_parent.IsIconic()) m_host.CalcViewPaneRect();
  // A new list starts with every column's sort flag cleared.
  for (BYTE& flag : m_driveSortFlags) flag = 0;
  CreateListView(m_driveList, &m_parent, m_viewRect, IDC_DRIVELIST);
  // The drive images outlive each list: the list must not destroy them with itself.
  m_driveList.ModifyStyle(0, LVS_SHAREIMAGELISTS);
  // Drive style 2 shows all seven columns, and any other style shows the first four.
  const BOOL bWide = m_pSettings->m_nDriveStyle == 2;
  // The static table is built on the first call only, so its texts are those in effect at that
  // time.
  static const struct {
    LPCTSTR lpszText;
    int nWidth;
  } kColumns[] = {// Wider than the classic 35 and 65: this system's faces need the room
                  // for "C:" beside its picture and for "251.97 GB".
                  {"", 48},      {UiTextPtr(IDS_FILER_COLUMN_KIND), 65},     {UiTextPtr(IDS_FILER_COLUMN_TOTAL), 78},     {UiTextPtr(IDS_FILER_COLUMN_FREE), 78},
                  {UiTextPtr(IDS_FILER_COLUMN_USED_RATIO), 60}, {UiTextPtr(IDS_FILER_COLUMN_FILE_SYSTEM), 90}, {UiTextPtr(IDS_FILER_COLUMN_CLUSTER_SIZE), 90}};
  for (int i = 0; i < (bWide ? 7 : 4); i++)
    AddColumn(m_driveList.m_hWnd, i, kColumns[i].lpszText, LVCFMT_CENTER, kColumns[i].nWidth);
  // The list style buttons are enabled only for the wide style.
  m_host.EnableListStyleButtons(bWide);
  ListView_SetImageList(m_driveList.m_hWnd, m_driveIcons.GetSafeHandle(), LVSIL_SMALL);
  m_bDriveListShown = 1;
  m_splitter.AddRightControl(IDC_DRIVELIST);
}

void CViewPane::DestroyDriveList() {
  // Takes the same lock as CreateDriveList.
  CSingleLock lock(&m_csDriveList, TRUE);
  HideAndDestroy(m_driveList);
  m_bDriveListShown = 0;
  m_host.DisableListStyleButtons();
  ResetViewSplitter(m_splitter);
}

void CViewPane::CreateViewFont() {
  // CreatePointFont takes tenths of a point, so 90 is 9 pt. The flag is set only on success, so
  // the views fall back to the parent's font when creation fails.
  if (m_viewFont.CreatePointFont(90, "ＭＳ ゴシック")) m_bViewFontCreated = 1;
}

// Each resource is released only if it is held, and its handle or flag is cleared, so calling this
// a second time does nothing.
void CViewPane::FreeDrawingResources() {
  if (m_bViewFontCreated) {
    m_viewFont.DeleteObject();
    m_bViewFontCreated = 0;
  }
  if (m_hVersionIcon != NULL) {
    ::DestroyIcon(m_hVersionIcon);
    m_hVersionIcon = NULL;
  }
  if (m_hPictureBitmap != NULL) {
    ::DeleteObject(m_hPictureBitmap);
    m_hPictureBitmap = NULL;
  }
}
