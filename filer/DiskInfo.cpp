/*
 * Answers questions about a drive given by its root: IsDriveRoot checks the path's form,
 * QueryFreeBytes asks the system for the volume's free bytes, and the two public getters turn that
 * into a number or into size text.
 */
#include "DiskInfo.h"

#include "BrineFarrowApp.h"

BOOL CDiskInfo::IsDriveRoot(CString strPath) {
  strPath.TrimRight();
  strPath.MakeUpper();
  return strPath.GetLength() == 3 && strPath[0] >= 'A' && strPath[0] <= 'Z' && strPath[1] == ':' &&
         strPath[2] == '\\';
}

BOOL CDiskInfo::QueryFreeBytes(const CString& strRoot, ULONGLONG* pnFree) {
  *pnFree = 0;
  // A path that is not a drive root still reports success with 0, so GetFreeSizeText formats 0
  // bytes rather than returning "".
  if (!IsDriveRoot(strRoot)) return TRUE;
  ULARGE_INTEGER available, total, free;
  // On failure *pnFree stays 0, which is what GetFreeBytes returns, since it ignores the result.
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
  // The files' size text, but a volume too large to tell gets no text at all.
  if (nBytes >= (1ULL << 50)) return CString();
  // Values that reach this cast are below 2^50, so they fit a LONGLONG.
  return theApp.m_fileUtil.FormatSize(static_cast<LONGLONG>(nBytes));
}
