/*
 * A check dialog that runs modeless on a thread of its own and lists each piece's stored and
 * computed checksums with a mark, followed by summary rows that carry no mark. Start launches the
 * thread, whose RunModeless creates the dialog and pumps messages until StopAndWait clears
 * m_bRunning. While the check runs, a once-a-second timer reads the shared remaining count through
 * m_clock. Finish is sent to the dialog's thread, which then frees the buttons and menus that
 * m_bBusy holds back. Once the check is done, the rows can be sorted, saved or copied through a
 * filter, and the selected pieces deleted.
 */
#include "JoinCheckDlg.h"

#include <afxdlgs.h>
#include <afxcmn.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CrcListFormat.h"
#include "JoinPump.h"
#include "resource.h"
#include "win/clipboard.h"
#include "win/text.h"
#include "JoinText.h"

namespace {

// Ticks once a second; the handler checks this id before it shows any progress.
const UINT_PTR kClockTimer = 10;
const UINT kClockPeriod = 1000;
// Private messages, sent from other threads so that the timer is touched only on the dialog's own
// thread.
const UINT WM_CHECK_FINISH = WM_APP + 1;
const UINT WM_CHECK_STOPCLOCK = WM_APP + 2;

const char kMatch[] = "◎";
const char kMismatch[] = "▲";
const char kMissing[] = "×";

// Orders rows for the mark column: a match is 0, a mismatch 1, and a missing mark or any other
// text 2.
int MarkRank(const CString& strMark) {
  if (strMark == kMatch) return 0;
  if (strMark == kMismatch) return 1;
  return 2;
}

// The column widths in twentieths of the client width, and their titles.
struct ColumnSpec {
  UINT nTitleId;  // 0: no title
  int nFormat;
  int nTwentieths;
};
// The shares add up to 20, so the columns fill the list. With a 400-pixel client width, the name
// column gets 400 * 8 / 20 = 160.
const ColumnSpec kColumns[] = {
    {0, LVCFMT_CENTER, 1},
    {IDS_JOIN_COLUMN_NAME, LVCFMT_LEFT, 8},
    {IDS_JOIN_COLUMN_STORED, LVCFMT_CENTER, 3},
    {IDS_JOIN_COLUMN_COMPUTED, LVCFMT_CENTER, 3},
    {IDS_JOIN_COLUMN_VERDICT, LVCFMT_LEFT, 5},
};
const int kColumnCount = 5;

// A text's length in the code page the list file is written in.
size_t Cp932Length(const std::string& strText) {
  std::string strCp932;
  // If the conversion fails, the UTF-8 byte count is used instead. A conversion that works makes a
  // four-kana name 8 bytes rather than 12, so the padding lines up in the CP932 file.
  return bfwin::Utf8ToCp932(strText, &strCp932) ? strCp932.size() : strText.size();
}

// A row as the sort sees it: its texts and the run of piece rows it is in.
struct SortRow {
  std::vector<CString> texts;
  // A summary row counts itself, so it shares a run with the piece rows below it.
  int nRun;  // the number of summary rows above it
};

struct SortContext {
  std::vector<SortRow>* pRows;
  int nColumn;
  bool bAscending;
};

// Summary rows (no mark) keep their places: each begins a run of its own and
// the rows below it are sorted within that run only.
int CALLBACK CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const SortContext* p = reinterpret_cast<const SortContext*>(lParamSort);
  const SortRow& a = (*p->pRows)[lParam1];
  const SortRow& b = (*p->pRows)[lParam2];
  // Runs keep their order. Within a run, the summary row comes first whatever the direction, and
  // only the piece rows change places.
  if (a.nRun != b.nRun) return a.nRun < b.nRun ? -1 : 1;
  const bool bSummaryA = a.texts[0].IsEmpty(), bSummaryB = b.texts[0].IsEmpty();
  if (bSummaryA || bSummaryB) return bSummaryA == bSummaryB ? 0 : bSummaryA ? -1 : 1;
  int nOrder;
  if (p->nColumn == 0)
    nOrder = MarkRank(a.texts[0]) - MarkRank(b.texts[0]);
  else
    nOrder = strcmp(a.texts[p->nColumn], b.texts[p->nColumn]);  // byte by byte, as unsigned values
  // The result is clamped to -1, 0 or 1 before it is negated, so the sign flips cleanly for a
  // descending sort.
  nOrder = nOrder < 0 ? -1 : nOrder > 0 ? 1 : 0;
  return p->bAscending ? nOrder : -nOrder;
}

}  // namespace

BEGIN_MESSAGE_MAP(CJoinCheckDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_CHECK_FINISH, OnFinish)
  ON_MESSAGE(WM_CHECK_STOPCLOCK, OnStopClock)
END_MESSAGE_MAP()

CJoinCheckDlg::CJoinCheckDlg(const CString& strFolder, HWND hMainWnd)
    : CDialog(IDD, NULL), m_strFolder(strFolder), m_hMainWnd(hMainWnd) {}

CJoinCheckDlg::~CJoinCheckDlg() {
  if (m_pThread.load() != NULL) StopAndWait(TRUE);
}

void CJoinCheckDlg::Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal) {
  m_pRemaining = pRemaining;
  m_nTotal = nTotal;
  // The thread starts suspended so that m_pThread is stored before it can run. A worker that ended
  // at once would otherwise clear it first and have the pointer written back, and every wait on it
  // would spin for good.
  CWinThread* pThread = AfxBeginThread(CheckThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return;
  m_pThread = pThread;
  pThread->ResumeThread();
}

UINT CJoinCheckDlg::CheckThreadProc(LPVOID pParam) {
  CJoinCheckDlg* pDlg = static_cast<CJoinCheckDlg*>(pParam);
  pDlg->RunModeless();
  // Every wait loop watches for this NULL to learn that the thread and its window are gone.
  pDlg->m_pThread = NULL;
  return 0;
}

void CJoinCheckDlg::RunModeless() {
  CWinThread* pThread = AfxGetThread();
  // The thread owns no main window until its dialog exists.
  pThread->m_pMainWnd = NULL;
  if (Create(IDD, NULL)) {
    pThread->m_pMainWnd = this;  // its questions are owned by it
    HWND hProgress = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
    ::SendMessage(hProgress, PBM_SETRANGE32, 0, 100);
    ::SendMessage(hProgress, PBM_SETPOS, 0, 0);
    ::SendMessage(hProgress, PBM_SETSTEP, 1, 0);
    ShowWindow(SW_SHOW);
    // m_bBusy is set before m_bRunning, so a caller released by WaitUntilRunning already sees the
    // dialog as busy.
    m_bBusy = true;
    m_bRunning = true;
    while (m_bRunning.load()) PumpAndNap();
  }
  // OnAbort may already have destroyed the window, so it is destroyed here only if it is still
  // there.
  if (m_hWnd) DestroyWindow();
  pThread->m_pMainWnd = NULL;
}

BOOL CJoinCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND hList = GetList();
  ListView_SetExtendedListViewStyle(hList, LVS_EX_FULLROWSELECT);
  CRect rect;
  ::GetClientRect(hList, &rect);
  for (int i = 0; i < kColumnCount; ++i) {
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumns[i].nFormat;
    // Integer share of the client width, rounded down, so the columns can total a few pixels less
    // than the list.
    column.cx = rect.Width() * kColumns[i].nTwentieths / 20;
    const CString strTitle = kColumns[i].nTitleId ? JoinText(kColumns[i].nTitleId) : CString();
    column.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strTitle));
    column.iSubItem = i;
    ListView_InsertColumn(hList, i, &column);
  }
  // m_nTotal comes from Start, so Start must run before the dialog is created.
  m_clock.Reset(m_nTotal, ProgressStats::kOverrunIsDone);
  SetTimer(kClockTimer, kClockPeriod, NULL);
  return TRUE;
}

// Pumps the caller's messages while it waits. It also returns if the thread ends without ever
// creating the dialog.
void CJoinCheckDlg::WaitUntilRunning() {
  while (!m_bRunning.load() && m_pThread.load() != NULL) PumpAndNap();
}

void CJoinCheckDlg::Finish() {
  // The clock is this dialog's thread's; it stops it there.
  if (m_hWnd) SendMessage(WM_CHECK_FINISH);
}

void CJoinCheckDlg::StopAndWait(BOOL bStopClock) {
  if (bStopClock && m_hWnd && ::IsWindow(m_hWnd)) SendMessage(WM_CHECK_STOPCLOCK);
  // The worker's pump loop sees this flag and leaves.
  m_bRunning = false;
  while (m_pThread.load() != NULL) PumpAndNap();
}

LRESULT CJoinCheckDlg::OnStopClock(WPARAM, LPARAM) {
  KillTimer(kClockTimer);
  return 0;
}

LRESULT CJoinCheckDlg::OnFinish(WPARAM, LPARAM) {
  SetWindowText(JoinText(IDS_JOIN_CHECK_DONE));
  ::SendDlgItemMessage(m_hWnd, IDC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
  KillTimer(kClockTimer);
  SetDlgItemText(IDC_REMAINING, "00:00:00");
  m_bBusy = false;
  SetDlgItemText(IDC_CHECK_ABORT, JoinText(IDS_JOIN_CHECK_CLOSE));
  GetDlgItem(IDC_CHECK_OUTPUT)->EnableWindow(TRUE);
  return 0;
}

void CJoinCheckDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kClockTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  // A negative percent leaves the progress bar as it is.
  const int nPercent = m_clock.ShowTick(m_hWnd, IDC_ELAPSED, IDC_REMAINING, m_pRemaining->load());
  if (nPercent >= 0) ::SendDlgItemMessage(m_hWnd, IDC_PROGRESS_BAR, PBM_SETPOS, nPercent, 0);
}

// Escape and the close box act as the abort button does.
void CJoinCheckDlg::OnCancel() { OnAbort(); }

void CJoinCheckDlg::OnAbort() {
  // While busy, an answer of yes only sets m_bAbort for the check to notice, and the window stays
  // open.
  if (m_bBusy.load()) {
    if (AfxMessageBox(IDS_JOIN_CHECK_ABORT_ASK, MB_YESNO) == IDYES)
      m_bAbort = true;
    else
      SetForegroundWindow();
    return;
  }
  // The worker sees the window gone and takes it as the user's close.
  DestroyWindow();
  if (m_hMainWnd && ::IsWindow(m_hMainWnd)) ::SetForegroundWindow(m_hMainWnd);
}

BOOL CJoinCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_CHECK_ABORT:
      OnAbort();
      return TRUE;
    case IDC_CHECK_OUTPUT:
    case ID_OUTPUT_ALL:
      WriteResult(kRowsAll, FALSE);
      return TRUE;
    case ID_OUTPUT_MATCH:
    case ID_OUTPUT_MISMATCH:
    case ID_OUTPUT_MISSING:
    case ID_OUTPUT_SELECTED:
      // The menu ids are taken to run from ID_OUTPUT_ALL in the same order as the filter values;
      // the copy ids do the same from ID_COPY_ALL.
      WriteResult(LOWORD(wParam) - ID_OUTPUT_ALL, FALSE);
      return TRUE;
    case ID_COPY_ALL:
    case ID_COPY_MATCH:
    case ID_COPY_MISMATCH:
    case ID_COPY_MISSING:
    case ID_COPY_SELECTED:
      WriteResult(LOWORD(wParam) - ID_COPY_ALL, TRUE);
      return TRUE;
    case ID_CHECK_DELETE:
      OnDeleteFiles();
      return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CJoinCheckDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
  if (pHeader->idFrom == IDC_CHECK_LIST && pHeader->code == LVN_COLUMNCLICK) {
    const NMLISTVIEW* pList = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (m_bBusy.load()) {
      AfxMessageBox(IDS_JOIN_CHECK_NO_SORT, MB_OK);
      SetForegroundWindow();
    } else {
      SortByColumn(pList->iSubItem);
    }
    *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

CString CJoinCheckDlg::CellText(int nRow, int nColumn) const {
  char szText[1040] = "";
  // Cell texts longer than the buffer come back cut short.
  ListView_GetItemText(GetList(), nRow, nColumn, szText, sizeof szText);
  return szText;
}

void CJoinCheckDlg::SortByColumn(int nColumn) {
  if (nColumn < 0 || nColumn >= kColumnCount) return;
  HWND hList = GetList();
  const int nCount = ListView_GetItemCount(hList);
  // The texts are taken before the sort: the list is not asked while it sorts.
  std::vector<SortRow> rows(nCount);
  int nRun = 0;
  for (int i = 0; i < nCount; ++i) {
    for (int c = 0; c < kColumnCount; ++c) rows[i].texts.push_back(CellText(i, c));
    if (rows[i].texts[0].IsEmpty()) ++nRun;
    rows[i].nRun = nRun;
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    // Each row's lParam becomes its index, so CompareRows can find the texts that were read
    // beforehand.
    item.lParam = i;
    ListView_SetItem(hList, &item);
  }
  SortContext context = {&rows, nColumn, m_bAscending[nColumn]};
  ListView_SortItems(hList, CompareRows, reinterpret_cast<LPARAM>(&context));
  // The direction flips after each sort of a column, so clicking the same column again reverses
  // it.
  m_bAscending[nColumn] = !m_bAscending[nColumn];
}

void CJoinCheckDlg::OnContextMenu(CWnd* pWnd, CPoint point) {
  if (!pWnd || pWnd->GetSafeHwnd() != GetList()) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_CHECK_MENU)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  if (m_bBusy.load()) {
    // The first two items are greyed by position, and the delete item by its command id.
    pPopup->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
    pPopup->EnableMenuItem(1, MF_BYPOSITION | MF_GRAYED);
    pPopup->EnableMenuItem(ID_CHECK_DELETE, MF_BYCOMMAND | MF_GRAYED);
  }
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

std::string CJoinCheckDlg::BuildResultText(int nFilter) {
  HWND hList = GetList();
  const int nCount = ListView_GetItemCount(hList);
  struct Row {
    std::string strMark, strName, strStored, strComputed, strVerdict;
    bool bSelected;
  };
  std::vector<Row> rows;
  // Row 0 is skipped in the output, as it is in OnDeleteFiles.
  for (int i = 1; i < nCount; ++i) {
    Row row{(LPCTSTR)CellText(i, 0), (LPCTSTR)CellText(i, 1), (LPCTSTR)CellText(i, 2), (LPCTSTR)CellText(i, 3),
            (LPCTSTR)CellText(i, 4), (ListView_GetItemState(hList, i, LVIS_SELECTED) & LVIS_SELECTED) != 0};
    rows.push_back(row);
  }
  size_t nPieceRows = 0;
  while (nPieceRows < rows.size() && !rows[nPieceRows].strMark.empty()) ++nPieceRows;
  auto taken = [&](const Row& row) {
    switch (nFilter) {
      case kRowsMatch: return row.strMark == kMatch;
      case kRowsMismatch: return row.strMark == kMismatch;
      case kRowsMissing: return row.strMark == kMissing;
      case kRowsSelected: return row.bSelected;
      default: return true;
    }
  };
  // The name column is at least 10 bytes wide, the width the header's padding counts from, so
  // nWidth - 10 cannot wrap around.
  size_t nWidth = 10;
  for (size_t i = 0; i < nPieceRows; ++i)
    if (taken(rows[i])) nWidth = std::max(nWidth, Cp932Length(rows[i].strName));
  // A stored sum longer than four characters picks the wider header made for CRC-32 columns.
  const bool bCrc32 = !rows.empty() && rows[0].strStored.size() > 4;
  std::string text = "   ファイル名" + crclist::Blanks(nWidth - 10) +
                     (bCrc32 ? "    <元>     <対象>   <評価>          " : "  <元> <対象> <評価>          ") + "\r\n";
  text += "[分割ファイル]\r\n";
  auto markedLine = [](const Row& row, const std::string& strName) {
    return row.strMark + " " + strName + "  " + row.strStored + "  " + row.strComputed + "  " + row.strVerdict;
  };
  for (size_t i = 0; i < nPieceRows; ++i)
    if (taken(rows[i])) text += markedLine(rows[i], crclist::PadRight(rows[i].strName, nWidth, Cp932Length)) + "\r\n";
  // Indents only the first summary line.
  if (nPieceRows < rows.size()) text += "  ";
  for (size_t i = nPieceRows; i < rows.size(); ++i)
    text += (rows[i].strMark.empty() ? rows[i].strName : markedLine(rows[i], rows[i].strName)) + "\r\n";
  return text;
}

void CJoinCheckDlg::WriteResult(int nFilter, BOOL bClipboard) {
  if (bClipboard) {
    SetWindowText(JoinText(IDS_JOIN_COPYING));
    const std::string text = BuildResultText(nFilter);
    if (::OpenClipboard(m_hWnd)) {
      ::EmptyClipboard();
      // One byte more than the text, for the terminating NUL that CF_TEXT needs.
      HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
      if (void* p = hMem ? ::GlobalLock(hMem) : NULL) {
        memcpy(p, text.c_str(), text.size() + 1);
        ::GlobalUnlock(hMem);
        // The clipboard owns the memory only if SetClipboardData succeeds; otherwise it is freed
        // here.
        if (!::SetClipboardData(CF_TEXT, hMem)) ::GlobalFree(hMem);
      }
      ::CloseClipboard();
    }
    SetWindowText(JoinText(IDS_JOIN_COPIED));
    return;
  }
  CFileDialog dialog(FALSE, "txt", NULL, OFN_HIDEREADONLY, "CRC File(*.txt)|*.txt|All Files (*.*)|*.*||",
                     GetDlgItem(IDC_CHECK_OUTPUT));
  if (dialog.DoModal() != IDOK) return;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite)) {
    AfxMessageBox(IDS_JOIN_OUTPUT_OPEN_FAILED, MB_OK);
    return;
  }
  SetWindowText(JoinText(IDS_JOIN_WRITING));
  // The file is a text of code page 932, as the lists of Windows programs are.
  const std::string text = BuildResultText(nFilter);
  std::string strCp932;
  // The text is written in UTF-8 as it stands if it cannot be converted.
  const std::string& strOut = bfwin::Utf8ToCp932(text, &strCp932) ? strCp932 : text;
  try {
    file.Write(strOut.data(), static_cast<UINT>(strOut.size()));
    file.Close();
    SetWindowText(JoinText(IDS_JOIN_WRITTEN));
  } catch (CFileException* e) {
    e->Delete();
    // The exception is freed and the file handle closed without a further throw, and the same
    // message as a failed open is shown.
    file.Abort();
    AfxMessageBox(IDS_JOIN_OUTPUT_OPEN_FAILED, MB_OK);
  }
}

void CJoinCheckDlg::OnDeleteFiles() {
  HWND hList = GetList();
  const HCURSOR hOldCursor = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
  EnableWindow(FALSE);
  std::string paths;
  const int nCount = ListView_GetItemCount(hList);
  for (int i = 1; i < nCount; ++i) {
    const CString strMark = CellText(i, 0);
    if (strMark.IsEmpty()) break;  // the piece rows end at the summary
    if (!(ListView_GetItemState(hList, i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    // Missing pieces are never deleted; only selected pieces marked as a match or a mismatch are.
    if (strMark != kMatch && strMark != kMismatch) continue;
    const CString strPath = m_strFolder + CellText(i, 1);
    const DWORD dwAttributes = ::GetFileAttributes(strPath);
    // Paths that no longer exist, or that name a folder, are skipped.
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    paths.append(strPath, strPath.GetLength());
    paths.push_back('\0');
  }
  if (paths.empty()) {
    AfxMessageBox(IDS_JOIN_NOTHING_TO_DELETE, MB_OK);
  } else {
    // The list ends with two NULs, as SHFileOperation needs: this one plus the terminator that
    // c_str adds.
    paths.push_back('\0');
    SHFILEOPSTRUCT op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_DELETE;
    op.pFrom = paths.c_str();
    // Held Shift deletes for good, as in Explorer.
    op.fFlags = (::GetKeyState(VK_SHIFT) < 0) ? 0 : FOF_ALLOWUNDO;
    ::SHFileOperation(&op);
  }
  EnableWindow(TRUE);
  ::SetCursor(hOldCursor);
  SetForegroundWindow();
}
