// The rows of the drive information list: what each drive type shows and how
// the rows sort by a column's texts.
#pragma once

#include <afx.h>

struct DriveTypeRow {
  int nImage;       // in the drive image list
  LPCTSTR lpszType;  // column "種類"
  bool bSizes;      // whether the size columns are filled
};

// NULL for a type that gets no row (unknown, no root directory).
const DriveTypeRow* DriveTypeRowOf(UINT nDriveType);

// The sort order of two rows' texts in one column: with the column's flag
// clear, the text columns (0, 1, 5) ascend and the numeric ones (2, 3, 4, 6)
// put the largest first; a set flag reverses either.
int CompareDriveListTexts(LPCTSTR lpszA, LPCTSTR lpszB, int nColumn, bool bFlag);

// The value a numeric column's text stands for: bytes for "12.50 GB" or
// "512 Byte", hundredths for "45.20 %"; 0 for an empty or other text.
ULONGLONG DriveListTextValue(LPCTSTR lpszText, int nColumn);
