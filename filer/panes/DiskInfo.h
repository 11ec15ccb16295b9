// Questions about a drive given by its root ("D:\"): its free bytes and their text.
#pragma once

#include <afx.h>

class CDiskInfo {
public:
  CDiskInfo() = default;
  virtual ~CDiskInfo() = default;

  // Exactly a letter, ':' and '\' once trailing blanks are gone, either case.
  BOOL IsDriveRoot(CString strPath);
  // All free bytes of the volume; 0 for what is not a drive root.
  ULONGLONG GetFreeBytes(CString strRoot);
  // All bytes of the volume; 0 for what is not a drive root.
  ULONGLONG GetTotalBytes(CString strRoot);
  // The used share in percent; 0 when the sizes are unknown.
  double GetUsedPercent(CString strRoot);
  // "" when the system cannot report the volume's sizes.
  CString GetFreeSizeText(CString strRoot);
  CString GetTotalSizeText(CString strRoot);
  // "%.2f %" of the used share.
  CString GetUsedPercentText(CString strRoot);
  // "%d Byte" of one cluster; "" when the system cannot tell.
  CString GetClusterSizeText(CString strRoot);
  // The volume's file system ("ext4"...); "" when it cannot be read.
  static CString GetFileSystemName(CString strRoot);
  // "%d Byte" below 1 KB, then KB, MB, GB and TB with two decimals; "" from 2^50 on.
  static CString FormatSize(ULONGLONG nBytes);

private:
  // FALSE when the system cannot report the sizes; both 0 for what is not a
  // drive root.
  BOOL QuerySizes(const CString& strRoot, ULONGLONG* pnFree, ULONGLONG* pnTotal);
};
