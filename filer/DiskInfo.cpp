#include "DiskInfo.h"

BOOL CDiskInfo::IsDriveRoot(CString strPath) {
  strPath.TrimRight();
  strPath.MakeUpper();
  return strPath.GetLength() == 3 && strPath[0] >= 'A' && strPath[0] <= 'Z' && strPath[1] == ':' &&
         strPath[2] == '\\';
}

BOOL CDiskInfo::QueryFreeBytes(const CString& strRoot, ULONGLONG* pnFree) {
  *pnFree = 0;
  if (!IsDriveRoot(strRoot)) return TRUE;
  ULARGE_INTEGER available, total, free;
  if (!::GetDiskFreeSpaceEx(strRoot, &available, &total, &free)) return FALSE;
  *pnFree = free.QuadPart;
  return TRUE;
}

ULONGLONG CDiskInfo::GetFreeBytes(CString strRoot) {
  ULONGLONG nFree;
  QueryFreeBytes(strRoot, &nFree);
  return nFree;
}

CString CDiskInfo::GetFreeSizeText(CString strRoot) {
  ULONGLONG nFree;
  if (!QueryFreeBytes(strRoot, &nFree)) return CString();
  return FormatSize(nFree);
}

CString CDiskInfo::FormatSize(ULONGLONG nBytes) {
  static const struct {
    int nShift;
    const char* lpszFormat;
  } kUnits[] = {{10, "%.2f KB"}, {20, "%.2f MB"}, {30, "%.2f GB"}, {40, "%.2f TB"}};
  CString strText;
  if (nBytes < 1024) {
    strText.Format("%d Byte", static_cast<int>(nBytes));
    return strText;
  }
  for (const auto& unit : kUnits) {
    if (nBytes < (1ULL << (unit.nShift + 10))) {
      strText.Format(unit.lpszFormat, static_cast<double>(nBytes) / static_cast<double>(1ULL << unit.nShift));
      return strText;
    }
  }
  return strText;
}
