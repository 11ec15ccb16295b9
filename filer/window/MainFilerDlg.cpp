#include "window/MainFilerDlg.h"

#include <commctrl.h>

#include "BrineFarrowApp.h"
#include "Files.h"
#include "window/MainMessages.h"
#include "PreviewMessages.h"
#include "ProgressDlg.h"
#include "resource.h"
#include "UiText.h"

CCriticalSection* g_pWatchLock = NULL;

namespace {

void EndProcessHung() { ::ExitProcess(static_cast<UINT>(-1)); }

}  // namespace

BEGIN_MESSAGE_MAP(CMainFilerDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CTLCOLOR()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_MENUSELECT()
ON_WM_MEASUREITEM()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_GOTO_TRAY, OnGotoTray)
ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
ON_MESSAGE(WM_METER_UPDATE, OnMeterUpdate)
ON_MESSAGE(WM_METER_TRAY_UPDATE, OnMeterTrayUpdate)
ON_WM_DROPFILES()
ON_MESSAGE(WM_MEMFREE_BEGIN, OnMemFreeBegin)
ON_MESSAGE(WM_MEMFREE_STEP, OnMemFreeStep)
ON_MESSAGE(WM_MEMFREE_TRAY_STEP, OnMemFreeTrayStep)
ON_MESSAGE(WM_ARCHIVE_UNLISTABLE, OnArchiveIdentified)
ON_MESSAGE(WM_ARCHIVE_LISTING_DONE, OnListingDone)
ON_MESSAGE(WM_SETTINGS_CLOSED, OnSettingsClosed)
// The menus' commands are in the command groups' maps (commands/); the panes
// take their own lists' notifications (panes/FilerPane.h), the panes part
// its lists' and its messages (panes/FilerPanes.h), the view pane its views'
// and its messages (views/ViewPane.h), the layout its splitters'
// (window/WindowLayout.h).
END_MESSAGE_MAP()

CMainFilerDlg::CMainFilerDlg() : CDialog(IDD, NULL), m_pSettings(&theApp.m_settings) {
  g_pWatchLock = &m_csWatch;
  lstrcpy(m_szOsName, "-");
  lstrcpy(m_szCpuClock, "-");
  m_pfnCloseHung = &EndProcessHung;
}

CMainFilerDlg::~CMainFilerDlg() {
  FreeSelection();
  if (g_pWatchLock == &m_csWatch) g_pWatchLock = NULL;
}

BOOL CMainFilerDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return m_commands.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) || m_panes.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ||
         m_viewPane.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) || CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFilerDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT ignored = 0;
  LRESULT* const pOut = pResult != NULL ? pResult : &ignored;
  if (m_panes.OnWindowMessage(message, wParam, lParam, pOut) || m_viewPane.OnPaneMessage(message, wParam, lParam, pOut) ||
      m_layout.OnLayoutMessage(message, wParam, lParam, pOut))
    return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CMainFilerDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CMainFilerDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN ||
       pMsg->message == WM_LBUTTONUP) &&
      m_tooltip.m_hWnd != NULL)
    m_tooltip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
  return CDialog::PreTranslateMessage(pMsg);
}

void CMainFilerDlg::OnSysCommand(UINT nID, LPARAM lParam) { CDialog::OnSysCommand(nID, lParam); }

void CMainFilerDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, ProgramIcon());
    return;
  }
  CDialog::OnPaint();
}

HCURSOR CMainFilerDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(ProgramIcon()); }

HICON CMainFilerDlg::ProgramIcon() {
  if (m_hIcon == NULL) m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
  return m_hIcon;
}

HBRUSH CMainFilerDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd == this || pWnd->GetDlgCtrlID() == IDC_PICTURE) return hbr;
  if (m_whiteBrush.GetSafeHandle() == NULL) return hbr;
  if (nCtlColor == CTLCOLOR_LISTBOX) return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  }
  return hbr;
}

void CMainFilerDlg::EnableMainWindow(BOOL bEnable) {
  EnableWindow(bEnable);
  m_commands.m_settingsCommands.EnableSettingsDialog(bEnable);
}

void CMainFilerDlg::SetBackgroundThread(int nSlot, const BackgroundThread& thread) {
  if (nSlot >= 0 && nSlot < kThreadSlots) m_threads[nSlot] = thread;
}

void CMainFilerDlg::EndRightWatcherThread(DWORD nWaitMs) {
  BackgroundThread& watcher = m_threads[kRightWatcher];
  if (watcher.hThread == NULL) return;
  if (watcher.pfnStop != NULL) watcher.pfnStop(watcher.pContext);
  // The watcher may be inside its callback, waiting for this thread to take
  // its message: messages are pumped, but never for longer than the bound.
  WaitForThreadsPumping(&watcher.hThread, 1, ::GetTickCount() + nWaitMs);
  watcher = BackgroundThread();
}

BOOL CMainFilerDlg::WaitForThreadsPumping(const HANDLE* phThreads, int nCount, DWORD nDeadline) {
  MSG msg;
  for (;;) {
    BOOL bAllEnded = TRUE;
    for (int i = 0; i < nCount; i++)
      if (phThreads[i] != NULL && ::WaitForSingleObject(phThreads[i], 0) == WAIT_TIMEOUT) bAllEnded = FALSE;
    if (bAllEnded) return TRUE;
    // A thread blocked in a send to this window ends only once the send is
    // served.
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (static_cast<LONG>(::GetTickCount() - nDeadline) >= 0) return FALSE;
    ::Sleep(1);
  }
}

void CMainFilerDlg::OnClose() {
  const DWORD nDeadline = ::GetTickCount() + m_nCloseBoundMs;
  BackgroundThread& right = m_threads[kRightWatcher];
  for (int slot : {kMainWatcher, kMeter})
    if (m_threads[slot].pfnStop != NULL) m_threads[slot].pfnStop(m_threads[slot].pContext);
  if (right.hThread != NULL) {
    if (right.pfnStop != NULL) right.pfnStop(right.pContext);
    if (!WaitForThreadsPumping(&right.hThread, 1, nDeadline)) m_pfnCloseHung();
  }
  FreeSelection();
  m_commands.m_settingsCommands.CloseSettingsDialog();
  m_viewPane.FreeDrawingResources();
  // Entries opened from archives for viewing go with the work folder; a link
  // planted in its place is removed as a link, never followed. A folder of that
  // name the program did not make is someone else's and stays.
  if (m_bWorkFolderMade && theApp.m_szWorkFolder[0] != '\0')
    DeleteFolderTree(theApp.m_szWorkFolder);
  CProgressDlg::SetEndCleanupHandler(NULL);
  const HANDLE others[] = {m_threads[kMainWatcher].hThread, m_threads[kMeter].hThread};
  if (!WaitForThreadsPumping(others, 2, nDeadline)) m_pfnCloseHung();
  EndDialog(IDCANCEL);
}

void CMainFilerDlg::OnDestroy() {
  // The archive view is the one view made on the heap: its window goes with
  // this one, and the object must go with it.
  m_viewPane.DestroyArchiveView();
  CDialog::OnDestroy();
  m_listSplitter.Detach();
  m_viewSplitter.Detach();
  m_menus.m_registerMenu.DestroyMenu();
}

void CMainFilerDlg::FreeSelection() {
  delete[] m_selection.archives;
  m_selection.archives = NULL;
  m_selection.archiveCount = 0;
  delete[] m_selection.crcLists;
  m_selection.crcLists = NULL;
  m_selection.crcListCount = 0;
}

void CMainFilerDlg::WaitForJob() { m_job.PumpUntilEnded(); }

LRESULT CMainFilerDlg::OnSettingsClosed(WPARAM wParam, LPARAM) {
  return m_commands.m_settingsCommands.OnSettingsClosed(wParam);
}

LRESULT CMainFilerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VKEYTOITEM && m_panes.m_bIdentifying) {
    const UINT key = LOWORD(wParam);
    if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) return -2;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- The menus' and the tray's messages, which come to the window ----

void CMainFilerDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
  m_panes.SelectRightClickedItem(pWnd, point);
  SelectionMenuItems selection;
  selection.bArchives = m_bSelHasArchive;
  selection.strExtractLabel = m_strExtractLabel;
  selection.bCrcLists = m_bSelHasCrcList;
  selection.strCrcCheckLabel = m_strCrcCheckLabel;
  m_menus.TrackContextMenu(pWnd, point, selection);
}

void CMainFilerDlg::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  CDialog::OnMenuSelect(nItemID, nFlags, hSysMenu);
  if (m_statusBar.m_hWnd == NULL) return;
  const CString text =
      (nFlags == 0xFFFF && hSysMenu == NULL) ? CString(UiTextPtr(IDS_FILER_STATUS_READY)) : m_menus.MenuHelpText(nItemID);
  m_statusBar.SendMessage(SB_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
}

void CMainFilerDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (!m_menus.MeasureItem(lpMeasureItemStruct)) CDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CMainFilerDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CDialog::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  // Items the builders added with the plain calls draw as the rest do.
  if (!bSysMenu && pPopupMenu != NULL) BCMenu::OwnerDrawPopup(pPopupMenu->GetSafeHmenu());
}

LRESULT CMainFilerDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
  m_tray.OnIconMessage(lParam);
  return 0;
}

LRESULT CMainFilerDlg::OnGotoTray(WPARAM, LPARAM) {
  m_tray.GoToTray();
  return 0;
}
