/*
 * Answers questions about one drive root through the Win32 volume calls. QuerySizes is the only
 * path to free and total bytes, and each byte, percent or size-text getter calls it again, so
 * every answer reads the volume at that moment. A string that is not exactly a drive root gets
 * zero sizes without the system being asked. A failed system call gives zero numbers but empty
 * size text. Cluster size and file-system name ask the system directly.
 */
#include "panes/DiskInfo.h"

#include "SizeText.h"

BOOL CDiskInfo::IsDriveRoot(CString strPath) {
  strPath.TrimRight();
  strPath.MakeUpper();
  return strPath.GetLength() == 3 && strPath[0] >= 'A' && strPath[0] <= 'Z' && strPath[1] == ':' &&
         strPath[2] == '\\';
}

BOOL CDiskInfo::QuerySizes(const CString& strRoot, ULONGLONG* pnFree, ULONGLONG* pnTotal) {
  *pnFree = 0;
  *pnTotal = 0;
  // A non-root still counts as success, so the text getters format "0" sizes for it instead of
  // returning empty text.
  if (!IsDriveRoot(strRoot)) return TRUE;
  ULARGE_INTEGER available, total, free;
  // The third output is the volume's whole free space; "available" (the caller's quota) is read
  // but not reported.
  if (!::GetDiskFreeSpaceEx(strRoot, &available, &total, &free)) return FALSE;
  *pnFree = free.QuadPart;
  *pnTotal = total.QuadPart;
  return TRUE;
}

ULONGLONG CDiskInfo::GetFreeBytes(CString strRoot) {
  ULONGLONG nFree, nTotal;
  QuerySizes(strRoot, &nFree, &nTotal);
  return nFree;
}

ULONGLONG CDiskInfo::GetTotalBytes(CString strRoot) {
  ULONGLONG nFree, nTotal;
  QuerySizes(strRoot, &nFree, &nTotal);
  return nTotal;
}

double CDiskInfo::GetUsedPercent(CString strRoot) {
  ULONGLONG nFree, nTotal;
  QuerySizes(strRoot, &nFree, &nTotal);
  if (nTotal == 0) return 0;
  // Worked example: total 100 GB and free 25 GB give (100 - 25) * 100 / 100 = 75.0.
  double p = (static_cast<double>(nTotal) - static_cast<double>(nFree)) * 100 / static_cast<double>(nTotal);
  // Rounding of the two sizes may step just past either end.
  if (p >= -0.01 && p <= 0) p = 0;
  if (p >= 100 && p <= 100.1) p = 100;
  return p;
}

CString CDiskInfo::GetFreeSizeText(CString strRoot) {
  ULONGLONG nFree, nTotal;
  if (!QuerySizes(strRoot, &nFree, &nTotal)) return CString();
  return FormatSize(nFree);
}

CString CDiskInfo::GetTotalSizeText(CString strRoot) {
  ULONGLONG nFree, nTotal;
  if (!QuerySizes(strRoot, &nFree, &nTotal)) return CString();
  return FormatSize(nTotal);
}

CString CDiskInfo::GetUsedPercentText(CString strRoot) {
  CString text;
  // 75.0 becomes "75.00 %"; the doubled percent sign prints one '%'.
  text.Format("%.2f %%", GetUsedPercent(strRoot));
  return text;
}

CString CDiskInfo::GetClusterSizeText(CString strRoot) {
  DWORD nSectors = 0, nBytes = 0, nFreeClusters = 0, nClusters = 0;
  if (!::GetDiskFreeSpace(strRoot, &nSectors, &nBytes, &nFreeClusters, &nClusters)) return CString();
  CString text;
  // Sectors per cluster times bytes per sector, e.g. 8 * 512 gives "4096 Byte".
  text.Format("%d Byte", static_cast<int>(nSectors * nBytes));
  return text;
}

CString CDiskInfo::GetFileSystemName(CString strRoot) {
  char szName[261] = {};
  if (!::GetVolumeInformation(strRoot, NULL, 0, NULL, NULL, NULL, szName, sizeof szName)) return CString();
  return szName;
}

CString CDiskInfo::FormatSize(ULONGLONG nBytes) {
  // The files' size text, but a volume too large to tell gets no text at all.
  if (nBytes >= (1ULL << 50)) return CString();
  // The leading :: reaches the file-size formatter rather than this static member of the same
  // name.
  return ::FormatSize(static_cast<LONGLONG>(nBytes));
}
