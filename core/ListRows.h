// The row operations every list dialog of the program shares: delete the
// selected rows, move them up or down. Selected rows that touch move as one
// block, and a block at the end it moves towards stays where it is.
#pragma once

#include <afxcmn.h>

// Deletes the selected rows from the top; the row now at the place of the
// last one deleted (or the new last row) is selected. Nothing without a
// selection.
void ListDeleteSelected(CListCtrl& list);
// Each selected row whose neighbour above (below) is not selected changes
// places with it, texts, icon, selection and focus together.
void ListMoveUp(CListCtrl& list);
void ListMoveDown(CListCtrl& list);
