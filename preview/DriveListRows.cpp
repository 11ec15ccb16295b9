/*
 * Maps drive types to fixed table rows and turns drive-list cell texts into numbers for sorting.
 * DriveListTextValue parses a cell according to its column: columns 2 and 3 by unit suffix, column
 * 4 as a percentage in hundredths, and column 6 as a byte count. CompareDriveListTexts sorts
 * columns 0, 1 and 5 as text and the others by those values, larger first, with bFlag reversing
 * either order.
 */
#include "DriveListRows.h"

#include <cstdlib>
#include <cstring>

#include "win/file.h"

// The rows are function statics, so the returned pointers stay valid. Any drive type not listed
// gets NULL.
const DriveTypeRow* DriveTypeRowOf(UINT nDriveType) {
  static const DriveTypeRow kFixed = {1, "FIXED", true}, kCdrom = {2, "CDROM", true}, kRam = {3, "RAM", false},
                            kRemote = {4, "REMOTE", false}, kRemovable = {0, "NFIXED", false};
  switch (nDriveType) {
    case DRIVE_FIXED: return &kFixed;
    case DRIVE_CDROM: return &kCdrom;
    case DRIVE_RAMDISK: return &kRam;
    case DRIVE_REMOTE: return &kRemote;
    case DRIVE_REMOVABLE: return &kRemovable;
    default: return NULL;
  }
}

namespace {

// The number before the first of the marks found in the text, as a decimal
// fraction; FALSE when none is there.
bool NumberBefore(const char* text, const char* mark, double* pValue) {
  const char* at = std::strstr(text, mark);
  if (at == NULL) return false;
  *pValue = std::strtod(text, NULL);
  return true;
}

}  // namespace

ULONGLONG DriveListTextValue(LPCTSTR lpszText, int nColumn) {
  if (lpszText == NULL || lpszText[0] == '\0') return 0;
  double v = 0;
  if (nColumn == 2 || nColumn == 3) {
    static const struct {
      const char* mark;
      double factor;
    } kUnits[] = {{" TB", 1099511627776.0}, {" GB", 1073741824.0}, {" MB", 1048576.0}, {" KB", 1024.0}};
    for (const auto& u : kUnits)
      if (NumberBefore(lpszText, u.mark, &v)) return v > 0 ? static_cast<ULONGLONG>(v * u.factor) : 0;
    if (std::strstr(lpszText, " Byte") != NULL) return std::strtoull(lpszText, NULL, 10);
    return 0;
  }
  // The percentage is scaled by 100 so two decimals survive as an integer, for example "12.34 %"
  // becomes 1234.
  if (nColumn == 4) return NumberBefore(lpszText, " %", &v) && v > 0 ? static_cast<ULONGLONG>(v * 100) : 0;
  if (nColumn == 6) return std::strstr(lpszText, " Byte") != NULL ? std::strtoull(lpszText, NULL, 10) : 0;
  return 0;
}

int CompareDriveListTexts(LPCTSTR lpszA, LPCTSTR lpszB, int nColumn, bool bFlag) {
  if (nColumn == 0 || nColumn == 1 || nColumn == 5) {
    const int n = std::strcmp(lpszA, lpszB);  // unsigned bytes, as strcmp compares
    const int order = n < 0 ? -1 : n > 0 ? 1 : 0;
    return bFlag ? -order : order;
  }
  const ULONGLONG a = DriveListTextValue(lpszA, nColumn), b = DriveListTextValue(lpszB, nColumn);
  // Larger values sort first. For example, a = 2048 and b = 1024 gives -1, and bFlag turns that
  // into 1.
  const int order = a > b ? -1 : a < b ? 1 : 0;
  return bFlag ? -order : order;
}
