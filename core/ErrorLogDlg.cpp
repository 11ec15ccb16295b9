#include "ErrorLogDlg.h"

namespace {

enum { IDC_LOG = 1498 };

}  // namespace

CErrorLogDlg::CErrorLogDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CErrorLogDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_LOG, m_strText);
  return TRUE;
}
