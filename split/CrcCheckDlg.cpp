/*
 * The window of a verification, built on CCrcListDlg: five columns (mark, name, listed checksum,
 * computed checksum, verdict), a context menu with write and copy submenus by filter plus a delete
 * entry, and sort rules that keep the markless summary rows last. OnCommand turns each menu id
 * into a filter by its offset from the first write or copy id, and does nothing while the run is
 * busy. WriteResult keeps the rows the filter allows and has crclist::FormatCrcResult lay them out
 * for the clipboard or a file. OnDeleteFiles gathers the selected, found and existing files and
 * hands them to the shell's delete.
 */
#include "CrcCheckDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "BrineFarrowApp.h"
#include "CrcListFormat.h"
#include "Files.h"
#include "UiText.h"

namespace {

// The ids of each group run in kFilterOfId order: 40003 is offset 2, which is kBadRows, written to
// a file.
enum {
  ID_DELETE_FILES = 40000,
  ID_WRITE_ALL = 40001,  // 40001-40005: to a file, by filter
  ID_WRITE_SELECTED = 40005,
  ID_COPY_ALL = 40101,   // 40101-40105: to the clipboard, by filter
  ID_COPY_SELECTED = 40105,
};

// These must match the marks the engine writes into column 0 exactly, since filtering, ranking and
// deleting compare the text.
const char kMarkGood[] = "◎";
const char kMarkBad[] = "▲";
const char kMarkMissing[] = "×";

// Good sorts before bad, and every other text, the missing mark included, ranks last.
int MarkRank(const CString& strMark) {
  if (strMark == kMarkGood) return 0;
  if (strMark == kMarkBad) return 1;
  return 2;
}

// The filter of each menu entry, in the order of the ids from 40001 and 40101.
const int kFilterOfId[] = {CCrcCheckDlg::kAllRows, CCrcCheckDlg::kGoodRows, CCrcCheckDlg::kBadRows,
                           CCrcCheckDlg::kMissingRows, CCrcCheckDlg::kSelectedRows};

}  // namespace

CCrcCheckDlg::CCrcCheckDlg() : CCrcListDlg(IDD, CrcCheckDlgThreadProc) {}

UINT CCrcCheckDlg::CrcCheckDlgThreadProc(LPVOID pParam) {
  static_cast<CCrcCheckDlg*>(pParam)->RunModeless();
  return 0;
}

const CCrcListDlg::Column* CCrcCheckDlg::GetColumns(int* pnCount, int* pnShareUnits) const {
  // The third fields add up to 20, the share count reported below.
  static const Column kColumns[] = {
      {"", LVCFMT_CENTER, 1},
      {UiTextPtr(IDS_CRC_COLUMN_NAME), LVCFMT_LEFT, 8},
      {UiTextPtr(IDS_CRC_COLUMN_LISTED), LVCFMT_CENTER, 3, true},
      {UiTextPtr(IDS_CRC_COLUMN_COMPUTED), LVCFMT_CENTER, 3, true},
      {UiTextPtr(IDS_CRC_COLUMN_VERDICT), LVCFMT_LEFT, 5},
  };
  *pnCount = sizeof kColumns / sizeof kColumns[0];
  *pnShareUnits = 20;
  return kColumns;
}

BOOL CCrcCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    // The output button counts as writing all rows to a file.
    const bool bWrite = nID == IDC_CRC_OUTPUT || (nID >= ID_WRITE_ALL && nID <= ID_WRITE_SELECTED);
    const bool bCopy = nID >= ID_COPY_ALL && nID <= ID_COPY_SELECTED;
    if (bWrite || bCopy || nID == ID_DELETE_FILES) {
      // Only a finished verification is written or acted on.
      if (IsBusy()) return TRUE;
      if (nID == ID_DELETE_FILES)
        OnDeleteFiles();
      else if (nID == IDC_CRC_OUTPUT)
        WriteResult(kAllRows, FALSE);
      else
        WriteResult(kFilterOfId[nID - (bCopy ? ID_COPY_ALL : ID_WRITE_ALL)], bCopy);
      return TRUE;
    }
  }
  return CCrcListDlg::OnCommand(wParam, lParam);
}

void CCrcCheckDlg::FillContextMenu(CMenu& menu, UINT nGrayed) {
  // The menu shows All, Selected, Good, Bad, Missing, while the offsets keep each id on its filter
  // in kFilterOfId order.
  const struct {
    UINT nOffset;
    UINT nTextID;
  } kChoices[] = {
      {0, IDS_CRC_FILTER_ALL}, {4, IDS_CRC_FILTER_SELECTED}, {1, IDS_CRC_FILTER_GOOD}, {2, IDS_CRC_FILTER_BAD},
      {3, IDS_CRC_FILTER_MISSING},
  };
  CMenu write, copy;
  write.CreatePopupMenu();
  copy.CreatePopupMenu();
  for (const auto& choice : kChoices) {
    write.AppendMenu(MF_STRING, ID_WRITE_ALL + choice.nOffset, UiText(choice.nTextID));
    copy.AppendMenu(MF_STRING, ID_COPY_ALL + choice.nOffset, UiText(choice.nTextID));
  }
  // The outer menu owns the submenus from here on.
  menu.AppendMenu(MF_POPUP | nGrayed, reinterpret_cast<UINT_PTR>(write.Detach()), UiText(IDS_CRC_MENU_WRITE));
  menu.AppendMenu(MF_POPUP | nGrayed, reinterpret_cast<UINT_PTR>(copy.Detach()), UiText(IDS_CRC_MENU_COPY));
  menu.AppendMenu(MF_SEPARATOR);
  // nGrayed goes on the outer entries only; the submenu items themselves are never grayed.
  menu.AppendMenu(MF_STRING | nGrayed, ID_DELETE_FILES, UiText(IDS_CRC_MENU_DELETE));
}

std::vector<int> CCrcCheckDlg::GetRowPlaces(const std::vector<Row>& rows) const {
  // The summary rows, the ones without a mark, stay after the file rows.
  std::vector<int> places;
  // This list has no header row, so no row gets place 0.
  for (const Row& row : rows) places.push_back(row[0].IsEmpty() ? 2 : 1);
  return places;
}

int CCrcCheckDlg::CompareRows(const Row& a, const Row& b, int nColumn) const {
  if (nColumn == 0) {
    const int nA = MarkRank(a[0]), nB = MarkRank(b[0]);
    return nA < nB ? -1 : nA > nB ? 1 : 0;
  }
  // The name, checksum and verdict columns compare as text, byte by byte.
  return std::strcmp(a[nColumn], b[nColumn]);
}

void CCrcCheckDlg::WriteResult(int nFilter, BOOL bClipboard) {
  const int nRows = GetRowCount();
  if (nRows == 0) return;
  // Row 0 here is a file row, and its listed checksum decides whether the whole output is laid out
  // as CRC-32 or CRC-16.
  const bool bCrc32 = crclist::IsCrc32Text(static_cast<LPCTSTR>(GetCell(0, 2)));
  std::vector<crclist::ResultRow> rows;
  for (int i = 0; i < nRows; ++i) {
    const Row row = GetRow(i);
    const CString& strMark = row[0];
    bool bKeep = true;
    // Summary rows have an empty mark and skip the filter, so they go with every output.
    if (!strMark.IsEmpty()) {
      switch (nFilter) {
        case kGoodRows: bKeep = strMark == kMarkGood; break;
        case kBadRows: bKeep = strMark == kMarkBad; break;
        case kMissingRows: bKeep = strMark == kMarkMissing; break;
        // Converts the BOOL to a bool; only file rows are tested for selection.
        case kSelectedRows: bKeep = IsRowSelected(i) != FALSE; break;
        default: break;
      }
    }
    if (!bKeep) continue;
    rows.push_back({static_cast<LPCTSTR>(row[0]), static_cast<LPCTSTR>(row[1]), static_cast<LPCTSTR>(row[2]),
                    static_cast<LPCTSTR>(row[3]), static_cast<LPCTSTR>(row[4])});
  }
  const std::string strText = crclist::FormatCrcResult(rows, bCrc32, DisplayWidth);
  if (bClipboard)
    PutOnClipboard(strText);
  else
    SaveToFile(strText, "txt", "CRC File(*.txt)|*.txt|All Files (*.*)|*.*||");
}

void CCrcCheckDlg::OnDeleteFiles() {
  // The wait cursor and the disabled window last until the shell call returns, and both are
  // restored below.
  const HCURSOR hOldCursor = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
  EnableWindow(FALSE);
  // The listed names are relative to the list's folder, the current folder; a
  // name that would reach outside it is never offered.
  const CString strFolder = m_link.m_strFolder;
  std::string strPaths;
  const int nRows = GetRowCount();
  for (int i = 0; i < nRows; ++i) {
    if (!IsRowSelected(i)) continue;
    const CString strMark = GetCell(i, 0);
    // Missing rows have no file, so only good and bad rows are taken.
    if (strMark != kMarkGood && strMark != kMarkBad) continue;
    const CString strName = GetCell(i, 1);
    if (!crclist::IsNameInsideFolder(static_cast<LPCTSTR>(strName))) continue;
    const CString strPath = strFolder + strName;
    if (!IsFile(strPath)) continue;
    // Each path is ended by its own NUL; with the extra NUL below, the buffer reads like
    // "a\0b\0\0", the double-terminated list SHFileOperation expects in pFrom.
    strPaths.append(strPath, strPath.GetLength());
    strPaths.push_back('\0');
  }
  // When nothing qualifies, a message replaces the shell call.
  if (strPaths.empty()) {
    MessageBox(UiText(IDS_CRC_NOTHING_TO_DELETE), NULL, MB_OK);
  } else {
    strPaths.push_back('\0');
    SHFILEOPSTRUCT op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_DELETE;
    op.pFrom = strPaths.c_str();
    // Shift held at this moment removes them for good, as in Explorer.
    op.fFlags = ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO;
    ::SHFileOperation(&op);
  }
  EnableWindow(TRUE);
  ::SetCursor(hOldCursor);
  // Brings the dialog to the front again once the shell operation has returned.
  SetForegroundWindow();
}
