/*
 * Formats byte counts with binary units and integers with comma groups for display.
 */
#include "SizeText.h"

#include "UiText.h"
#include "resource.h"

CString FormatSize(LONGLONG nBytes) {
  static const struct {
    int nShift;
    const char* lpszFormat;
  } kUnits[] = {{10, "%.2f KB"}, {20, "%.2f MB"}, {30, "%.2f GB"}, {40, "%.2f TB"}};
  CString str;
  if (nBytes < 1024) {
    str.Format("%lld Byte", (long long)nBytes);
    return str;
  }
  for (const auto& unit : kUnits) {
    // Each unit covers values below 1024 of it: 1572864 bytes is not below 1 << 20 but is below 1
    // << 30, so it shows 1572864 / (1 << 20) = "1.50 MB".
    if (nBytes < (1LL << (unit.nShift + 10))) {
      str.Format(unit.lpszFormat, (double)nBytes / (double)(1LL << unit.nShift));
      return str;
    }
  }
  // Only sizes of 1 << 50 bytes and more reach here; negative ones were already shown as bytes.
  return UiText(IDS_SIZE_UNKNOWN);
}

CString FormatThousands(LONGLONG nValue) {
  // The magnitude is taken unsigned so that the most negative value has one too.
  ULONGLONG nMagnitude = nValue < 0 ? 0 - (ULONGLONG)nValue : (ULONGLONG)nValue;
  char szDigits[32];
  int nPos = (int)sizeof szDigits - 1;
  szDigits[nPos] = '\0';
  int nInGroup = 0;
  do {
    if (nInGroup == 3) {
      szDigits[--nPos] = ',';
      nInGroup = 0;
    }
    szDigits[--nPos] = (char)('0' + nMagnitude % 10);
    nMagnitude /= 10;
    ++nInGroup;
  } while (nMagnitude);
  if (nValue < 0) szDigits[--nPos] = '-';
  return CString(szDigits + nPos);
}
