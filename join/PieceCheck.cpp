// The piece check: every piece read and its CRC-16, and that of all pieces
// together with their length, compared with the trailer's values; the
// verdicts go row by row into the check list. Nothing is written.
#include <commctrl.h>

#include "JoinCheckDlg.h"
#include "JoinDlg.h"
#include "JoinFile.h"
#include "JoinPump.h"
#include "JoinText.h"

namespace {

// Each read asks for up to 256 KiB; the one vector is reused for every piece.
const UINT kBufferSize = 262144;

// Four upper-case hex digits, zero-padded, so stored and computed CRCs line up; 0x1A3 shows as
// "01A3".
CString Crc16Text(WORD nCrc) {
  CString strText;
  strText.Format("%04X", nCrc);
  return strText;
}

// The counter passes below zero when the pieces hold more than the stored
// size; what is past the total counts as done.
ULONGLONG DonePercent(ULONGLONG nTotal, ULONGLONG nRemaining) {
  if (nTotal == 0) return 0;
  if (nRemaining > nTotal) return 100;
  // Example: a total of 1000 with 250 remaining gives 750 * 100 / 1000 = 75.
  return (nTotal - nRemaining) * 100 / nTotal;
}

}  // namespace

// Gives -1 as soon as the check window's abort flag is set, and CheckPieces reads until it gets
// -1. The bytes pass through Feed before their count is returned.
int CJoinFile::ReadCheckBlock(void* pBuffer, UINT nSize) {
  if (m_pCheckDlg && m_pCheckDlg->m_bAbort.load()) return -1;
  const int nRead = ReadPiece(pBuffer, nSize);
  if (nRead > 0) Feed(pBuffer, nRead);
  return nRead;
}

void CJoinFile::AddCheckRow(int* pnRow, LPCTSTR lpszMark, LPCTSTR lpszName, LPCTSTR lpszStored,
                            LPCTSTR lpszComputed, LPCTSTR lpszVerdict) {
  // Each row goes in at *pnRow, and the counter then moves on, so rows keep the order of the
  // calls.
  HWND hList = m_pCheckDlg->GetList();
  LVITEM item = {};
  item.mask = LVIF_TEXT;
  item.iItem = *pnRow;
  item.pszText = const_cast<LPTSTR>(lpszMark);
  const int nRow = ListView_InsertItem(hList, &item);
  ListView_SetItemText(hList, nRow, 1, lpszName);
  ListView_SetItemText(hList, nRow, 2, lpszStored);
  ListView_SetItemText(hList, nRow, 3, lpszComputed);
  ListView_SetItemText(hList, nRow, 4, lpszVerdict);
  ListView_Scroll(hList, 0, 20);
  ++*pnRow;
}

// The dialog stays disabled until the end, and the whole-file CRC and byte count are reset before
// any piece is fed.
void CJoinFile::CheckPieces(CJoinDlg* pDlg) {
  pDlg->EnableWindow(FALSE);
  m_crcWhole = crc::kCrc16Start;
  m_nWholeBytes = 0;
  crc::MakeCrc16Table(m_crcTable);
  std::vector<BYTE> buffer(kBufferSize);

  const CString strFolder = pDlg->GetProgramFolder();
  m_pCheckDlg = new CJoinCheckDlg(strFolder, pDlg->GetSafeHwnd());
  m_nTotal = pDlg->m_nJoinSize;
  m_nRemaining = m_nTotal;
  // The check window reads m_nRemaining through this pointer while the loop below lowers it; the
  // window's handle is taken only after it runs.
  m_pCheckDlg->Start(&m_nRemaining, m_nTotal);
  m_pCheckDlg->WaitUntilRunning();
  const HWND hCheck = m_pCheckDlg->GetSafeHwnd();

  int nRow = 0;
  AddCheckRow(&nRow, "", JoinText(IDS_JOIN_ROW_PIECES), "", "", "");
  const int nCount = pDlg->m_nPieceCount;
  // A missing piece cannot be read, so the counter drops by the average instead: 10,000 bytes in 3
  // pieces gives 3,333. A count of 0 gives 0, and no piece is checked.
  const ULONGLONG nAverage = nCount == 0 ? 0 : pDlg->m_nJoinSize / nCount;
  int nMatches = 0, nMismatches = 0, nMissing = 0, nProcessed = 0;
  BOOL bAborted = FALSE;
  for (int i = 0; i < nCount && !bAborted; ++i) {
    // Pumps this thread's queue before each piece, so the dialog and the check window keep
    // answering.
    PumpAndNap();
    const CString strPiece = pDlg->m_strBaseName + GetPieceExt(i, nCount);
    CString strTitle;
    strTitle.Format(IDS_JOIN_CHECKING, i + 1, nCount,
                    static_cast<int>(DonePercent(m_nTotal, m_nRemaining.load())), static_cast<LPCTSTR>(strPiece));
    ::SetWindowText(hCheck, strTitle);
    const CString strStored = Crc16Text(pDlg->m_pCrc[i]);
    if (!m_fpPiece.Open(strFolder + strPiece, CFile::modeRead | CFile::shareDenyNone)) {
      ++nMissing;
      AddCheckRow(&nRow, "×", strPiece, strStored, "----", JoinText(IDS_JOIN_ROW_NO_FILE));
      m_nRemaining -= nAverage;
      continue;
    }
    StartPiece();
    int nRead;
    while ((nRead = ReadCheckBlock(buffer.data(), kBufferSize)) != -1) m_nRemaining -= nRead;
    // Abort closes the file without throwing.
    m_fpPiece.Abort();
    EndPiece();
    // Tested after the piece is closed, so an aborted read never produces a verdict row.
    if (m_pCheckDlg->m_bAbort.load()) {
      bAborted = TRUE;
      break;
    }
    ++nProcessed;
    if (m_crcPiece == pDlg->m_pCrc[i]) {
      ++nMatches;
      AddCheckRow(&nRow, "◎", strPiece, strStored, Crc16Text(m_crcPiece), JoinText(IDS_JOIN_ROW_RIGHT));
    } else {
      ++nMismatches;
      AddCheckRow(&nRow, "▲", strPiece, strStored, Crc16Text(m_crcPiece), JoinText(IDS_JOIN_ROW_WRONG));
    }
  }

  if (!bAborted) {
    CString strSummary;
    strSummary.Format(IDS_JOIN_COUNTS, nMatches, nMismatches, nMissing);
    AddCheckRow(&nRow, "", strSummary, "", "", "");
    if (nMismatches) AddCheckRow(&nRow, "", JoinText(IDS_JOIN_SOME_BROKEN), "", "", "");
    if (nMissing) AddCheckRow(&nRow, "", JoinText(IDS_JOIN_SOME_MISSING), "", "", "");
    // The all-match line needs at least one compared piece; with none, only the none-compared line
    // appears.
    if (!nMismatches && !nMissing && nProcessed > 0) AddCheckRow(&nRow, "", JoinText(IDS_JOIN_ALL_MATCH), "", "", "");
    if (nProcessed == 0) AddCheckRow(&nRow, "", JoinText(IDS_JOIN_NONE_COMPARED), "", "", "");
    AddCheckRow(&nRow, "", JoinText(IDS_JOIN_ROW_WHOLE), "", "", "");
    // The whole is right only at the length the split stated, as the join demands.
    const BOOL bWhole = m_crcWhole == pDlg->m_pCrc[nCount] && m_nWholeBytes == pDlg->m_nJoinSize;
    AddCheckRow(&nRow, bWhole ? "◎" : "▲", pDlg->m_strJoinName, Crc16Text(pDlg->m_pCrc[nCount]),
                Crc16Text(m_crcWhole), JoinText(bWhole ? IDS_JOIN_ROW_RIGHT : IDS_JOIN_ROW_WRONG));
    AddCheckRow(&nRow, "", JoinText(bWhole ? IDS_JOIN_CAN_JOIN : IDS_JOIN_CANNOT_JOIN), "", "", "");
    m_pCheckDlg->Finish();
    // The user reads the verdict and closes the list.
    while (::IsWindow(hCheck) && ::IsWindowVisible(hCheck)) PumpAndNap();
  }
  // Both the finished and the aborted path reach this, so the window is stopped before it is
  // deleted and the pointer cleared.
  m_pCheckDlg->StopAndWait(bAborted);
  delete m_pCheckDlg;
  m_pCheckDlg = NULL;
  pDlg->EnableWindow(TRUE);
}
