// The panes part itself: its place in the window (the messages it takes, the
// lists it makes and destroys) and what the commands ask of its lists.
#include "panes/FilerPanes.h"

#include <initializer_list>

#include "BrineFarrowApp.h"
#include "window/ButtonBars.h"
#include "window/MainMessages.h"
#include "window/SplitterBar.h"
#include "resource.h"

namespace {

// The lists keep their own copies of the texts (LBS_HASSTRINGS): see FilerLists.h.
const DWORD kListBoxStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY;

// Hiding before destroying keeps the window from being seen as it goes. A window that was never
// made, or is already destroyed, has a null handle and is skipped, so a second destroy does
// nothing.
void HideAndDestroy(CWnd& wnd) {
  if (wnd.m_hWnd == NULL) return;
  wnd.ShowWindow(SW_HIDE);
  wnd.DestroyWindow();
}

// The list splitter's controls after a part of the list area went: exactly
// the windows that remain.
void RegisterRemaining(CSplitterBar& bar, std::initializer_list<UINT> left, std::initializer_list<UINT> right) {
  // The splitter's controls are rebuilt from scratch rather than one id being removed. Every
  // caller must therefore name every window that still exists on each side, or the splitter stops
  // moving it.
  bar.ClearControls();
  for (UINT id : left) bar.AddLeftControl(id);
  for (UINT id : right) bar.AddRightControl(id);
}

}  // namespace

// The lists are the window's children: their notifications reach the window,
// which offers them here as it offers commands to its groups.
BEGIN_MESSAGE_MAP(CFilerPanes, CCmdTarget)
ON_LBN_SELCHANGE(IDC_FOLDERLIST, OnFolderListSelChange)
ON_LBN_SELCHANGE(IDC_FILELIST, OnFileListSelChange)
ON_LBN_DBLCLK(IDC_FILELIST, OnFileListDblClk)
END_MESSAGE_MAP()

CFilerPanes::CFilerPanes(CWnd& owner, IPanesWindow& window, CFolderBarDlg& folderBar, CViewBarDlg& viewBar,
                         CString& strCurFolder, CAppSettings* const& pSettings)
    : m_owner(owner),
      m_window(window),
      m_folderBar(folderBar),
      m_viewBar(viewBar),
      m_strCurFolder(strCurFolder),
      m_pSettings(pSettings) {
  // The panes are paired here, before any message can reach them, so a selection in either pane
  // can always reach the other through m_pOther.
  CFilerPane::Pair(m_leftPane, m_rightPane);
}

// Each known message goes to its handler and the handler's result is stored in *pResult. An
// unknown message returns FALSE and leaves *pResult untouched, so the window goes on to its own
// message map. The nine filter groups pass indexes 1 to 9; WM_FILTER_ALL has its own handler.
BOOL CFilerPanes::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  switch (message) {
    case WM_FILES_LISTED: r = OnFilesListed(wParam, lParam); break;
    case WM_SORT_NAME: r = OnSortMessage(kSortByName); break;
    case WM_SORT_EXT: r = OnSortMessage(kSortByExt); break;
    case WM_SORT_SIZE: r = OnSortMessage(kSortBySize); break;
    case WM_SORT_DATE: r = OnSortMessage(kSortByDate); break;
    case WM_SORT_RANDOM: r = OnSortMessage(kSortRandom); break;
    case WM_TOGGLE_PANES: r = OnTogglePanes(wParam, lParam); break;
    case WM_FILTER_ALL: r = OnFilterAll(wParam, lParam); break;
    case WM_FILTER_ARCHIVE: r = OnFilterGroup(1); break;
    case WM_FILTER_IMAGE: r = OnFilterGroup(2); break;
    case WM_FILTER_TEXT: r = OnFilterGroup(3); break;
    case WM_FILTER_USER1: r = OnFilterGroup(4); break;
    case WM_FILTER_USER2: r = OnFilterGroup(5); break;
    case WM_FILTER_USER3: r = OnFilterGroup(6); break;
    case WM_FILTER_MOVIE: r = OnFilterGroup(7); break;
    case WM_FILTER_MUSIC: r = OnFilterGroup(8); break;
    case WM_FILTER_EXE: r = OnFilterGroup(9); break;
    case WM_FOLDER_CHANGED: r = OnFolderChanged(wParam, lParam); break;
    // Each special folder comes from the application object's getter; GoToSpecialFolder decides
    // whether it can be entered.
    case WM_GO_DESKTOP: r = GoToSpecialFolder(theApp.GetDesktopFolder()); break;
    case WM_GO_MYDOCUMENTS: r = GoToSpecialFolder(theApp.GetPersonalFolder()); break;
    case WM_GO_PROGRAMFILES: r = GoToSpecialFolder(theApp.GetProgramFilesFolder()); break;
    case WM_GO_WINDOWS: r = GoToSpecialFolder(theApp.GetWindowsFolder()); break;
    case WM_GO_SYSTEM: r = GoToSpecialFolder(theApp.GetSystemFolder()); break;
    case WM_GO_FAVORITES: r = GoToSpecialFolder(theApp.GetFavoritesFolder()); break;
    case WM_GO_SENDTO: r = GoToSpecialFolder(theApp.GetSendToFolder()); break;
    case WM_GO_STARTMENU: r = GoToSpecialFolder(theApp.GetStartMenuFolder()); break;
    case WM_GO_UP: r = OnGoUp(wParam, lParam); break;
    case WM_GO_OUTPUT: r = OnGoOutput(wParam, lParam); break;
    case WM_GO_BACK: r = OnGoBack(wParam, lParam); break;
    case WM_GO_FORWARD: r = OnGoForward(wParam, lParam); break;
    case WM_RELOAD_FOLDER: r = OnReloadFolder(wParam, lParam); break;
    case WM_DRIVE_SELECTED: r = OnDriveSelected(wParam, lParam); break;
    case WM_CRCLIST_WRITTEN: r = OnPathNotify(wParam, lParam); break;
    default: return FALSE;
  }
  *pResult = r;
  // TRUE tells the window that the message was taken and that *pResult holds the answer.
  return TRUE;
}

// The right pane's watcher only counts in two-pane mode. Otherwise callers get NULL and must check
// for it.
CFolderWatcher* CFilerPanes::RightPaneWatcher() { return m_window.FilerMode() == kTwoPanes ? &m_watcherRight : NULL; }

// The result is "" both when the folder list has no window and when nothing is selected (LB_ERR).
// Callers cannot tell these two cases apart.
CString CFilerPanes::FolderListSelection() {
  CString strName;
  const int nSel = m_folderList.m_hWnd != NULL ? m_folderList.GetCurSel() : LB_ERR;
  if (nSel != LB_ERR) m_folderList.GetItemText(nSel, strName);
  return strName;
}

// Rows 0 to m_nFolderLevel are the path down to the current folder. For example, with level 2 and
// 5 rows, only rows 3 and 4 are added. The window check sits in the loop condition, so a destroyed
// list adds nothing.
void CFilerPanes::ListedSubfolders(CStringArray& names) {
  // The folder list shows the path down to the current folder, then its
  // subfolders.
  for (int i = m_nFolderLevel + 1; m_folderList.m_hWnd != NULL && i < m_folderList.GetCount(); i++) {
    CString strName;
    m_folderList.GetItemText(i, strName);
    names.Add(strName);
  }
}

// In one-pane mode the right pane is never active, so the left pane's line shows the folder.
void CFilerPanes::ShowActivePanePath() {
  (m_leftPane.IsActive() ? m_leftPane : m_rightPane).ShowPathLine(m_strCurFolder);
}

// The list is created visible with extended selection and keyboard notifications. Its existence
// flag and its splitter registration are set together, so DestroyFileList can undo both.
void CFilerPanes::CreateFileList() {
  // A minimised window has no size to measure: the rectangle of before stays.
  const CRect rc = m_window.ListRect(IPanesWindow::kRightList, !m_owner.IsIconic());
  m_fileList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "",
                      kListBoxStyle | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, rc, &m_owner,
                      IDC_FILELIST);
  m_fileList.SetFont(m_owner.GetFont());
  m_bFileListExists = 1;
  m_window.ListSplitter().AddRightControl(IDC_FILELIST);
}

// After this, the folder bar, path line and folder list stay on the left, and the view bar and
// count line on the right.
void CFilerPanes::DestroyFileList() {
  HideAndDestroy(m_fileList);
  m_bFileListExists = 0;
  RegisterRemaining(m_window.ListSplitter(), {IDD_FOLDER_BAR, IDC_PATHLINE, IDC_FOLDERLIST}, {IDD_VIEW_BAR, IDC_COUNTLINE});
}

// The folder list is made like the file list but with single selection, and it is registered on
// the left.
void CFilerPanes::CreateFolderList() {
  const CRect rc = m_window.ListRect(IPanesWindow::kLeftList, !m_owner.IsIconic());
  m_folderList.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", kListBoxStyle | WS_VISIBLE, rc, &m_owner,
                        IDC_FOLDERLIST);
  m_folderList.SetFont(m_owner.GetFont());
  m_bFolderListExists = 1;
  m_window.ListSplitter().AddLeftControl(IDC_FOLDERLIST);
}

void CFilerPanes::DestroyFolderList() {
  HideAndDestroy(m_folderList);
  m_bFolderListExists = 0;
  RegisterRemaining(m_window.ListSplitter(), {IDD_FOLDER_BAR, IDC_PATHLINE}, {IDD_VIEW_BAR, IDC_COUNTLINE});
}

// The edits' ids depend on the mode. In one pane the right edit serves as the count line and
// becomes the left pane's selection line; in two panes each pane keeps its own edit. The right
// rectangle is not measured again: it relies on the measuring done by the left call just before
// it, so these two calls must stay in this order.
void CFilerPanes::CreatePathEdits() {
  const CRect rcLeft = m_window.ListRect(IPanesWindow::kLeftEdit, !m_owner.IsIconic());
  const CRect rcRight = m_window.ListRect(IPanesWindow::kRightEdit, FALSE);
  const BOOL bTwoPanes = m_window.FilerMode() == kTwoPanes;
  const UINT nLeft = bTwoPanes ? IDC_LEFTPATH : IDC_PATHLINE;
  const UINT nRight = bTwoPanes ? IDC_RIGHTPATH : IDC_COUNTLINE;
  const DWORD style = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL;
  m_rightPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, rcRight, &m_owner, nRight);
  m_rightPath.SetFont(m_owner.GetFont());
  m_leftPath.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style, rcLeft, &m_owner, nLeft);
  m_leftPath.SetFont(m_owner.GetFont());
  m_bPathEditsExist = 1;
  m_leftPane.SetSelectionLine(bTwoPanes ? m_leftPath : m_rightPath);
  m_window.ListSplitter().AddRightControl(nRight);
  m_window.ListSplitter().AddLeftControl(nLeft);
}

// With both path edits gone, only the two bars remain registered with the splitter.
void CFilerPanes::DestroyPathEdits() {
  HideAndDestroy(m_leftPath);
  HideAndDestroy(m_rightPath);
  m_bPathEditsExist = 0;
  RegisterRemaining(m_window.ListSplitter(), {IDD_FOLDER_BAR}, {IDD_VIEW_BAR});
}

// Both panes are created without WS_VISIBLE, unlike the one-pane lists, and both rectangles are
// measured even when the window is minimised.
void CFilerPanes::CreatePaneLists() {
  const CRect rcRight = m_window.ListRect(IPanesWindow::kRightList, TRUE);
  const CRect rcLeft = m_window.ListRect(IPanesWindow::kLeftList, TRUE);
  const DWORD style = kListBoxStyle | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT;
  m_rightPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, rcRight, &m_owner, IDC_RIGHTPANE);
  m_rightPane.SetFont(m_owner.GetFont());
  m_leftPane.CreateEx(WS_EX_CLIENTEDGE, "ListBox", "", style, rcLeft, &m_owner, IDC_LEFTPANE);
  m_leftPane.SetFont(m_owner.GetFont());
  m_bPaneListsExist = 1;
  m_window.ListSplitter().AddRightControl(IDC_RIGHTPANE);
  m_window.ListSplitter().AddLeftControl(IDC_LEFTPANE);
}

// The path edits, IDC_LEFTPATH and IDC_RIGHTPATH, stay registered after the panes go.
// DestroyPathEdits must follow when they go too.
void CFilerPanes::DestroyPaneLists() {
  HideAndDestroy(m_leftPane);
  HideAndDestroy(m_rightPane);
  m_bPaneListsExist = 0;
  RegisterRemaining(m_window.ListSplitter(), {IDD_FOLDER_BAR, IDC_LEFTPATH}, {IDD_VIEW_BAR, IDC_RIGHTPATH});
}
