#include "MemoryStopDlg.h"

#include "MemoryRelease.h"

CMemoryStopDlg::CMemoryStopDlg() : CDialog(IDD, NULL) {}

BOOL CMemoryStopDlg::Show(CWnd* pOwner) {
  if (!Create(IDD, pOwner)) return FALSE;
  ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

BOOL CMemoryStopDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* pOwner = GetOwner();
  CenterWindow(pOwner != NULL && pOwner->IsWindowVisible() ? pOwner : CWnd::FromHandle(::GetDesktopWindow()));
  return TRUE;
}

void CMemoryStopDlg::OnCancel() {
  // The box stays until the release has ended; the button has done its part.
  CMemoryRelease::RequestStop();
  if (CWnd* pButton = GetDlgItem(IDCANCEL)) pButton->EnableWindow(FALSE);
}
