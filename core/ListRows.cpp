/*
 * Works on a CListCtrl's rows in place. A row swap exchanges every column's text, the icon, and
 * the selected and focused states, so the row looks as if it had moved.
 */
#include "ListRows.h"

#include <commctrl.h>

namespace {

const UINT kMark = LVIS_SELECTED | LVIS_FOCUSED;
// How far the list scrolls with each move, so that the moved rows stay in sight.
const int kScrollStep = 20;

// At least 1, so a list whose header reports no columns still swaps its first column's text.
int ColumnCount(CListCtrl& list) {
  const HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
  const int n = hHeader != NULL ? static_cast<int>(::SendMessage(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
  return n > 0 ? n : 1;
}

int ImageOf(CListCtrl& list, int nRow) {
  LVITEM item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  return list.GetItem(&item) ? item.iImage : -1;
}

void SetImage(CListCtrl& list, int nRow, int nImage) {
  LVITEM item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  item.iImage = nImage;
  list.SetItem(&item);
}

void SwapRows(CListCtrl& list, int nFirst, int nSecond) {
  for (int c = 0, n = ColumnCount(list); c < n; c++) {
    const CString strFirst = list.GetItemText(nFirst, c);
    list.SetItemText(nFirst, c, list.GetItemText(nSecond, c));
    list.SetItemText(nSecond, c, strFirst);
  }
  const int nImage = ImageOf(list, nFirst);
  SetImage(list, nFirst, ImageOf(list, nSecond));
  SetImage(list, nSecond, nImage);
  const UINT nFirstState = list.GetItemState(nFirst, kMark);
  list.SetItemState(nFirst, list.GetItemState(nSecond, kMark), kMark);
  list.SetItemState(nSecond, nFirstState, kMark);
}

BOOL IsSelected(CListCtrl& list, int nRow) { return (list.GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED) != 0; }

// nStep -1 moves up, 1 down; the rows are visited from the end they move to,
// so that a block's leading row makes room for the rest.
void MoveSelected(CListCtrl& list, int nStep) {
  const int nCount = list.GetItemCount();
  BOOL bMoved = FALSE;
  // k starts at 1, so the row at the end moved towards is never visited. Moving up with rows 1 and
  // 2 selected: row 1 swaps with row 0, then row 2 swaps with the now unselected row 1, leaving
  // rows 0 and 1 selected.
  for (int k = 1; k < nCount; k++) {
    const int nRow = nStep < 0 ? k : nCount - 1 - k;
    if (!IsSelected(list, nRow) || IsSelected(list, nRow + nStep)) continue;
    SwapRows(list, nRow, nRow + nStep);
    bMoved = TRUE;
  }
  // Scrolls vertically only: up for -1, down for 1.
  if (bMoved) list.SendMessage(LVM_SCROLL, 0, nStep * kScrollStep);
}

}  // namespace

void ListDeleteSelected(CListCtrl& list) {
  int nLast = -1;
  // Searching from -1 each time finds the topmost selected row, because each deletion shifts the
  // rows below it up.
  for (int nRow; (nRow = list.GetNextItem(-1, LVNI_SELECTED)) >= 0;) {
    list.DeleteItem(nRow);
    nLast = nRow;
  }
  if (nLast < 0) return;
  const int nCount = list.GetItemCount();
  if (nCount == 0) return;
  // Five rows with 3 and 4 selected: both deletions take row 3, leaving 3 rows, so row 2 is
  // selected.
  const int nSelect = nLast < nCount ? nLast : nCount - 1;
  list.SetItemState(nSelect, kMark, kMark);
  list.EnsureVisible(nSelect, FALSE);
}

void ListMoveUp(CListCtrl& list) { MoveSelected(list, -1); }

void ListMoveDown(CListCtrl& list) { MoveSelected(list, 1); }
