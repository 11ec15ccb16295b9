/*
 * Puts m_strText into the dialog's log control when the dialog opens.
 */
#include "ErrorLogDlg.h"
#include "resource.h"

CErrorLogDlg::CErrorLogDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CErrorLogDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_ERROR_LOG, m_strText);
  return TRUE;
}
