/*
 * The window of a freshly computed CRC list, built on CCrcListDlg: it supplies the three columns
 * (name, checksum, bytes), a context menu of write and copy entries, and the sort rules that hold
 * the header row first and the closing and total rows last. The output button and the menu entries
 * both reach WriteList through OnCommand, which refuses them while the run is busy. WriteList
 * reads the rows back from the list, stops at the closing row, has crclist::FormatCrcList lay them
 * out and sends the text to the clipboard or a save prompt. The closing row is told apart only by
 * its checksum cell starting with nine dashes.
 */
#include "CrcCalcDlg.h"

#include <commctrl.h>

#include <cstring>

#include "CrcListFormat.h"
#include "SizeText.h"
#include "UiText.h"
#include "resource.h"

namespace {

// Menu ids of the context menu; OnCommand finds them, and IDC_CRC_OUTPUT, in its table of writes.
enum {
  ID_WRITE_ALL = 40006,
  ID_WRITE_SELECTED = 40007,
  ID_COPY_ALL = 40106,
  ID_COPY_SELECTED = 40107,
};

// CompareRows and WriteList address cells by these positions: 0 name, 1 checksum, 2 bytes.
const CCrcListDlg::Column kColumns[] = {
    {"Name", LVCFMT_LEFT, 4},
    {"CRC", LVCFMT_CENTER, 2, true},
    {"Bytes", LVCFMT_RIGHT, 3},
};

// The closing row's checksum cell, and only it, begins with nine dashes.
bool IsClosingCell(const CString& strChecksum) { return std::strncmp(strChecksum, "---------", 9) == 0; }

// A byte cell that ParseDecimal refuses counts as 0, both for sorting and for the sum in
// WriteList.
ULONGLONG SizeOf(const CString& strSize) {
  uint64_t nSize = 0;
  return crclist::ParseDecimal(strSize, strSize.GetLength(), &nSize) ? nSize : 0;
}

}  // namespace

CCrcCalcDlg::CCrcCalcDlg() : CCrcListDlg(IDD, CrcCalcDlgThreadProc) {}

// pParam is the dialog itself, so its window runs on the thread this entry starts.
UINT CCrcCalcDlg::CrcCalcDlgThreadProc(LPVOID pParam) {
  static_cast<CCrcCalcDlg*>(pParam)->RunModeless();
  return 0;
}

const CCrcListDlg::Column* CCrcCalcDlg::GetColumns(int* pnCount, int* pnShareUnits) const {
  *pnCount = sizeof kColumns / sizeof kColumns[0];
  *pnShareUnits = 10;
  return kColumns;
}

BOOL CCrcCalcDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const struct {
    UINT nID;
    BOOL bSelectedOnly;
    BOOL bClipboard;
  } kWrites[] = {
      {IDC_CRC_OUTPUT, FALSE, FALSE}, {ID_WRITE_ALL, FALSE, FALSE},     {ID_WRITE_SELECTED, TRUE, FALSE},
      {ID_COPY_ALL, FALSE, TRUE},     {ID_COPY_SELECTED, TRUE, TRUE},
  };
  // Menu commands also arrive with a high word of 0, the value of BN_CLICKED, so this one test
  // covers the button and the menu entries.
  if (HIWORD(wParam) == BN_CLICKED) {
    for (const auto& write : kWrites) {
      if (LOWORD(wParam) != write.nID) continue;
      // Only a finished list is written.
      if (!IsBusy()) WriteList(write.bSelectedOnly, write.bClipboard);
      // TRUE even while busy, so the base class never sees these ids.
      return TRUE;
    }
  }
  return CCrcListDlg::OnCommand(wParam, lParam);
}

void CCrcCalcDlg::FillContextMenu(CMenu& menu, UINT nGrayed) {
  menu.AppendMenu(MF_STRING | nGrayed, ID_WRITE_ALL, UiText(IDS_CRC_MENU_WRITE_ALL));
  menu.AppendMenu(MF_STRING | nGrayed, ID_WRITE_SELECTED, UiText(IDS_CRC_MENU_WRITE_SELECTED));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | nGrayed, ID_COPY_ALL, UiText(IDS_CRC_MENU_COPY_ALL));
  menu.AppendMenu(MF_STRING | nGrayed, ID_COPY_SELECTED, UiText(IDS_CRC_MENU_COPY_SELECTED));
}

// Example: header, two files, closing row and total row give places 0, 1, 1, 2, 2; once the
// closing row is seen, every later row keeps place 2.
std::vector<int> CCrcCalcDlg::GetRowPlaces(const std::vector<Row>& rows) const {
  // The header row stays first; the closing row and the total row after it stay last.
  std::vector<int> places(rows.size(), 1);
  if (!places.empty()) places[0] = 0;
  bool bClosed = false;
  for (size_t i = 1; i < rows.size(); ++i) {
    bClosed = bClosed || IsClosingCell(rows[i][1]);
    if (bClosed) places[i] = 2;
  }
  return places;
}

int CCrcCalcDlg::CompareRows(const Row& a, const Row& b, int nColumn) const {
  // The bytes column compares as numbers, so 9 sorts before 10 and does not follow the character
  // order.
  if (nColumn == 2) {
    const ULONGLONG nA = SizeOf(a[2]), nB = SizeOf(b[2]);
    return nA < nB ? -1 : nA > nB ? 1 : 0;
  }
  // Byte by byte as unsigned values.
  return std::strcmp(a[nColumn], b[nColumn]);
}

void CCrcCalcDlg::WriteList(BOOL bSelectedOnly, BOOL bClipboard) {
  const int nRows = GetRowCount();
  if (nRows == 0) return;
  const CString strHeader = GetCell(0, 1);
  if (IsClosingCell(strHeader)) return;
  // The header's checksum cell holds four dashes for CRC-16 and eight for CRC-32; that length sets
  // the width of the written checksums.
  const size_t nChecksumWidth = strHeader.GetLength() == 4 ? 4 : 8;

  std::vector<crclist::ListRow> rows;
  ULONGLONG nSum = 0;
  int nRow = 1;
  for (; nRow < nRows; ++nRow) {
    const Row row = GetRow(nRow);
    // The loop stops at the closing row, leaving nRow on it, so the total row, if present, is at
    // nRow + 1.
    if (IsClosingCell(row[1])) break;
    if (bSelectedOnly && !IsRowSelected(nRow)) continue;
    rows.push_back({static_cast<LPCTSTR>(row[0]), static_cast<LPCTSTR>(row[1]), static_cast<LPCTSTR>(row[2])});
    nSum += SizeOf(row[2]);
  }
  std::string strTotal;
  // The whole list reuses the shown total row as it stands; a selection, or a list with no total
  // row, gets a new total from its own rows, for example two selected rows of 100 and 2000 bytes
  // give TotalLine(2, FormatThousands(2100)).
  if (!bSelectedOnly && nRow + 1 < nRows) {
    strTotal = static_cast<LPCTSTR>(GetCell(nRow + 1, 0));
  } else {
    const CString strSum = FormatThousands(static_cast<LONGLONG>(nSum));
    strTotal = crclist::TotalLine(static_cast<long long>(rows.size()), static_cast<LPCTSTR>(strSum));
  }
  const std::string strText = crclist::FormatCrcList(rows, nChecksumWidth, strTotal, DisplayWidth);
  if (bClipboard)
    PutOnClipboard(strText);
  else
    SaveToFile(strText, "crc", "CRC File(*.crc)|*.crc|All Files (*.*)|*.*||", FolderListName());
}
