// The check every command makes before it writes into an output folder.
#include "panes/DiskInfo.h"
#include "window/MainFilerDlg.h"
#include "UiText.h"
#include "resource.h"

BOOL CMainFilerDlg::CheckOutputDevice(const char* lpszPath) {
  const CString strPath(lpszPath);
  const int nColon = strPath.Find(':');
  // A path without a drive letter (a network path) has no drive to ask about.
  if (nColon < 0) {
    AfxMessageBox(UiTextPtr(IDS_FILER_DEVICE_INFO_FAILED), MB_OK);
    return FALSE;
  }
  CDiskInfo info;
  const CString strFree = info.GetFreeSizeText(strPath.Left(nColon + 1) + "\\");
  if (strFree.IsEmpty()) {
    AfxMessageBox(UiTextPtr(IDS_FILER_DEVICE_NOT_READY), MB_OK);
    return FALSE;
  }
  // A full disk or a medium that cannot be written (a CD) has no free bytes.
  if (strFree == "0 Byte") {
    AfxMessageBox(UiTextPtr(IDS_FILER_DEVICE_NOT_WRITABLE), MB_OK);
    return FALSE;
  }
  return TRUE;
}
