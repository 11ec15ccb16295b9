#include "CrcListDlg.h"

#include <afxdlgs.h>
#include <commctrl.h>

#include <algorithm>

#include "BrineFarrowApp.h"
#include "PathNames.h"
#include "TextClipboard.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kClockPeriod = 1000;
// The longest cell a list file takes: a name of 1,039 bytes.
const int kCellBuffer = 1040;

void PumpAndNap(HWND hDialog) {
  MSG msg;
  while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
    // A modeless dialog gets its keyboard navigation only through this.
    if (hDialog && ::IsWindow(hDialog) && ::IsDialogMessage(hDialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ::Sleep(1);
}

struct SortRun {
  const CCrcListDlg* pDialog;
  const std::vector<std::vector<CString>>* pRows;
  std::vector<int> places;
  int nColumn;
  BOOL bDescending;
};

// Each column's share of the list's width; a checksum column too narrow for
// eight hex digits in the list's font takes the room it lacks from the
// widest column, the names'.
std::vector<int> ColumnWidths(HWND hList, const CCrcListDlg::Column* pColumns, int nColumns, int nUnits, int nWidth) {
  std::vector<int> widths;
  for (int i = 0; i < nColumns; ++i) widths.push_back(nWidth * pColumns[i].nShare / nUnits);
  int nDigit = 0;
  for (const char* pszDigit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
    nDigit = std::max(nDigit, static_cast<int>(ListView_GetStringWidth(hList, pszDigit)));
  // The cell's margins at both sides, and a pixel for rounding.
  const int nChecksum = 8 * nDigit + 2 * 6 + 2;
  const int nWidest = static_cast<int>(std::max_element(widths.begin(), widths.end()) - widths.begin());
  for (int i = 0; i < nColumns; ++i) {
    if (!pColumns[i].bChecksum || widths[i] >= nChecksum) continue;
    widths[nWidest] -= nChecksum - widths[i];
    widths[i] = nChecksum;
  }
  return widths;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCrcListDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CONTEXTMENU()
  ON_BN_CLICKED(IDC_CRC_CLOSE, OnAbort)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_CRC_LIST, OnColumnClick)
END_MESSAGE_MAP()

CCrcListDlg::CCrcListDlg(UINT nIDTemplate, AFX_THREADPROC pfnThreadProc)
    : CDialog(nIDTemplate, NULL), m_nIDTemplate(nIDTemplate), m_pfnThreadProc(pfnThreadProc) {}

CCrcListDlg::~CCrcListDlg() {
  // The window's thread uses this object until it ends.
  if (m_link.m_pThread.load() != NULL) {
    m_link.m_bRunning = 0;
    while (m_link.m_pThread.load() != NULL) PumpAndNap(NULL);
  }
}

void CCrcListDlg::Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal) {
  m_link.m_pRemaining = pRemaining;
  m_link.m_nTotal = nTotal;
  m_link.m_nOnePercent = nTotal / 100;
  // Stored before the thread runs, so that a thread that ends at once is never
  // taken for one still to come.
  CWinThread* pThread = AfxBeginThread(m_pfnThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  m_link.m_pThread = pThread;
  pThread->ResumeThread();
}

void CCrcListDlg::RunModeless() {
  CWinThread* pThread = AfxGetThread();
  m_pMainWnd = pThread->m_pMainWnd;
  // Without an owner: the window stays up on its own while the main window waits
  // for the job.
  pThread->m_pMainWnd = NULL;
  const BOOL bCreated = Create(m_nIDTemplate, NULL);
  pThread->m_pMainWnd = m_pMainWnd;
  if (bCreated) {
    CWnd* pBar = GetDlgItem(IDC_CRC_PROGRESS);
    pBar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    pBar->SendMessage(PBM_SETPOS, 0);
    pBar->SendMessage(PBM_SETSTEP, 1);
    ShowWindow(SW_SHOW);
    m_link.m_bBusy = 1;
    m_link.m_bRunning = 1;
    while (m_link.m_bRunning.load() != 0) PumpAndNap(m_hWnd);
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->GetSafeHwnd())) ::SetForegroundWindow(m_pMainWnd->GetSafeHwnd());
  // The engine may delete the object as soon as it sees this.
  m_link.m_pThread = NULL;
}

BOOL CCrcListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The folder of the run, whatever the main window shows by the time a list is saved.
  m_strFolder = m_link.m_strFolder;
  CWnd* pList = GetDlgItem(IDC_CRC_LIST);
  ListView_SetExtendedListViewStyle(pList->GetSafeHwnd(), LVS_EX_FULLROWSELECT);
  CRect rcList;
  pList->GetClientRect(&rcList);
  int nColumns = 0, nUnits = 1;
  const Column* pColumns = GetColumns(&nColumns, &nUnits);
  const std::vector<int> widths = ColumnWidths(pList->GetSafeHwnd(), pColumns, nColumns, nUnits, rcList.Width());
  for (int i = 0; i < nColumns; ++i) {
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = pColumns[i].nFormat;
    column.cx = widths[i];
    column.pszText = const_cast<LPTSTR>(pColumns[i].lpszTitle);
    column.iSubItem = i;
    ListView_InsertColumn(pList->GetSafeHwnd(), i, &column);
  }
  m_stats.Reset(m_link.m_nTotal);
  SetTimer(CRC_TIMER, kClockPeriod, NULL);
  m_tips.Create(this, TRUE);
  m_tips.Add(IDC_CRC_CLOSE, UiText(IDS_CRC_TIP_CLOSE));
  m_tips.Add(IDC_CRC_OUTPUT, UiText(IDS_CRC_TIP_OUTPUT));
  return TRUE;
}

void CCrcListDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != CRC_TIMER || !m_link.m_pRemaining) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  const ProgressStats::Tick tick = m_stats.OnTick(m_link.m_pRemaining->load());
  SetDlgItemText(IDC_CRC_ELAPSED, tick.strElapsed);
  if (!tick.strRemaining.IsEmpty()) SetDlgItemText(IDC_CRC_REMAINING, tick.strRemaining);
  if (tick.nPercent >= 0) GetDlgItem(IDC_CRC_PROGRESS)->SendMessage(PBM_SETPOS, static_cast<WPARAM>(tick.nPercent));
}

void CCrcListDlg::OnAbort() {
  if (!IsBusy()) {
    // The run has ended: the engine takes the window's going as the user's close.
    DestroyWindow();
    return;
  }
  if (MessageBox(UiText(IDS_CRC_ASK_ABORT), NULL, MB_YESNO) == IDYES)
    m_link.m_bAbort = 1;
  else
    SetForegroundWindow();
}

void CCrcListDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
  if (!pWnd || pWnd->GetSafeHwnd() != GetDlgItem(IDC_CRC_LIST)->GetSafeHwnd()) return;
  if (point.x == -1 && point.y == -1) ::GetCursorPos(&point);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  FillContextMenu(menu, IsBusy() ? MF_GRAYED : MF_ENABLED);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CCrcListDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (IsBusy()) {
    MessageBox(GetSortRefusal(), NULL, MB_OK);
    SetForegroundWindow();
    return;
  }
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
}

int CCrcListDlg::GetRowCount() const { return ListView_GetItemCount(::GetDlgItem(m_hWnd, IDC_CRC_LIST)); }

CString CCrcListDlg::GetCell(int nRow, int nColumn) const {
  char text[kCellBuffer] = "";
  ListView_GetItemText(::GetDlgItem(m_hWnd, IDC_CRC_LIST), nRow, nColumn, text, sizeof text);
  return text;
}

CCrcListDlg::Row CCrcListDlg::GetRow(int nRow) const {
  int nColumns = 0, nUnits = 1;
  GetColumns(&nColumns, &nUnits);
  Row row;
  for (int i = 0; i < nColumns; ++i) row.push_back(GetCell(nRow, i));
  return row;
}

BOOL CCrcListDlg::IsRowSelected(int nRow) const {
  return (ListView_GetItemState(::GetDlgItem(m_hWnd, IDC_CRC_LIST), nRow, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CCrcListDlg::SortByColumn(int nColumn) {
  int nColumns = 0, nUnits = 1;
  GetColumns(&nColumns, &nUnits);
  if (nColumn < 0 || nColumn >= nColumns) return;
  const HWND hList = ::GetDlgItem(m_hWnd, IDC_CRC_LIST);
  // Each row's item data is its row number now; the comparison reads the rows as
  // they stood before the sort began.
  std::vector<Row> rows;
  const int nRows = GetRowCount();
  for (int i = 0; i < nRows; ++i) {
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    item.lParam = i;
    ListView_SetItem(hList, &item);
    rows.push_back(GetRow(i));
  }
  SortRun run{this, &rows, GetRowPlaces(rows), nColumn, m_bDescending[nColumn]};
  ListView_SortItems(hList, CompareItems, reinterpret_cast<LPARAM>(&run));
  m_bDescending[nColumn] = !m_bDescending[nColumn];
}

int CALLBACK CCrcListDlg::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const SortRun& run = *reinterpret_cast<const SortRun*>(lParamSort);
  const size_t a = static_cast<size_t>(lParam1), b = static_cast<size_t>(lParam2);
  // The rows that keep their places go before or after the sorted ones in their
  // own order, so that the comparison stays a consistent order for the sort.
  if (run.places[a] != run.places[b]) return run.places[a] < run.places[b] ? -1 : 1;
  if (run.places[a] == 1) {
    int nOrder = run.pDialog->CompareRows((*run.pRows)[a], (*run.pRows)[b], run.nColumn);
    if (run.bDescending) nOrder = -nOrder;
    if (nOrder != 0) return nOrder < 0 ? -1 : 1;
  }
  return a < b ? -1 : a > b ? 1 : 0;
}

size_t CCrcListDlg::DisplayWidth(const std::string& strText) {
  size_t nWidth = 0;
  for (size_t i = 0; i < strText.size();) {
    const unsigned char c = static_cast<unsigned char>(strText[i]);
    size_t nLength = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    nLength = std::min(nLength, strText.size() - i);
    // U+FF61..U+FF9F, the half-width katakana, are EF BD A1..EF BE 9F.
    const bool bHalfWidth = nLength == 3 && c == 0xEF &&
                            ((static_cast<unsigned char>(strText[i + 1]) == 0xBD &&
                              static_cast<unsigned char>(strText[i + 2]) >= 0xA1) ||
                             (static_cast<unsigned char>(strText[i + 1]) == 0xBE &&
                              static_cast<unsigned char>(strText[i + 2]) <= 0x9F));
    nWidth += c < 0x80 || bHalfWidth || nLength == 1 ? 1 : 2;
    i += nLength;
  }
  return nWidth;
}

CString CCrcListDlg::FolderListName() const {
  CString strParent, strName;
  // A drive's root has no name of its own.
  if (SplitPath(m_strFolder, strParent, strName, 2) != 0) return CString();
  return strName + ".crc";
}

void CCrcListDlg::PutOnClipboard(const std::string& strText) {
  SetWindowText(UiText(IDS_CRC_COPYING));
  UpdateWindow();
  CopyTextToClipboard(strText.c_str());
  SetWindowText(UiText(IDS_CRC_COPIED));
}

void CCrcListDlg::SaveToFile(const std::string& strText, LPCTSTR lpszDefExt, LPCTSTR lpszFilter,
                             LPCTSTR lpszName) {
  // The file is replaced without a question, as the list is written anew. A
  // list is read beside the files it lists, so the box starts in their folder.
  CFileDialog box(FALSE, lpszDefExt, lpszName, OFN_HIDEREADONLY, lpszFilter, GetDlgItem(IDC_CRC_OUTPUT));
  if (!m_strFolder.IsEmpty()) box.m_ofn.lpstrInitialDir = m_strFolder;
  if (box.DoModal() != IDOK) return;
  const CString strPath = box.GetPathName();
  const HANDLE hFile = ::CreateFile(strPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    MessageBox(UiText(IDS_CRC_OUTPUT_OPEN_FAILED), NULL, MB_OK);
    return;
  }
  SetWindowText(UiText(IDS_CRC_WRITING));
  UpdateWindow();
  // In code page 932 as the lists have always been written; a name that has no
  // form there keeps the whole file in UTF-8, which the list reader takes too.
  std::string strBytes;
  if (!bfwin::Utf8ToCp932(strText, &strBytes)) strBytes = strText;
  DWORD nWritten = 0;
  const BOOL bWritten = ::WriteFile(hFile, strBytes.data(), static_cast<DWORD>(strBytes.size()), &nWritten, NULL) &&
                        nWritten == strBytes.size();
  const BOOL bClosed = ::CloseHandle(hFile);
  if (!bWritten || !bClosed) {
    // A list cut short is no list: it does not stay behind as if it were one.
    ::DeleteFile(strPath);
    MessageBox(UiText(IDS_CRC_OUTPUT_WRITE_FAILED), NULL, MB_OK);
    return;
  }
  if (m_pMainWnd && ::IsWindow(m_pMainWnd->GetSafeHwnd()))
    ::SendMessage(m_pMainWnd->GetSafeHwnd(), WM_CRCLIST_WRITTEN, reinterpret_cast<WPARAM>(static_cast<LPCTSTR>(strPath)),
                  0);
  SetWindowText(UiText(IDS_CRC_WRITTEN));
}
