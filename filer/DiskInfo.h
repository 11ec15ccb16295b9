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
  // "" when the system cannot report the volume's sizes.
  CString GetFreeSizeText(CString strRoot);
  // "%d Byte" below 1 KB, then KB, MB, GB and TB with two decimals; "" from 2^50 on.
  static CString FormatSize(ULONGLONG nBytes);

private:
  BOOL QueryFreeBytes(const CString& strRoot, ULONGLONG* pnFree);
};
