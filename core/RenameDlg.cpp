#include "RenameDlg.h"
#include "resource.h"

namespace {

enum { kFileMode = 0, kFolderMode = 1, kItemMode = 2 };

}  // namespace

CRenameDlg::CRenameDlg(CWnd* pParent) : CDialog(IDD, pParent), m_nMode(kFileMode) {}

void CRenameDlg::SetFolderMode() { m_nMode = kFolderMode; }
void CRenameDlg::SetItemMode() { m_nMode = kItemMode; }

void CRenameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NEW_NAME, m_strNewName);
  DDX_Text(pDX, IDC_CURRENT_NAME, m_strCurrentName);
}

BOOL CRenameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nMode == kFolderMode) {
    SetWindowText("ﾌｫﾙﾀﾞ名の変更");
    SetDlgItemText(IDC_CURRENT_LABEL, "現在のﾌｫﾙﾀﾞ名");
    SetDlgItemText(IDC_NEW_LABEL, "新しいﾌｫﾙﾀﾞ名");
  } else if (m_nMode == kItemMode) {
    SetWindowText("ﾌｧｲﾙ/ﾌｫﾙﾀﾞの名変更");
    SetDlgItemText(IDC_CURRENT_LABEL, "現在のﾌｧｲﾙ/ﾌｫﾙﾀﾞ名");
    SetDlgItemText(IDC_NEW_LABEL, "新しいﾌｧｲﾙ/ﾌｫﾙﾀﾞ名");
  }
  // The name to type is the one the box is for; the current one is only shown.
  GotoDlgCtrl(GetDlgItem(IDC_NEW_NAME));
  return FALSE;
}

void CRenameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strNewName.IsEmpty()) {
    MessageBox("名前を入力してください。", NULL, MB_OK);
    GotoDlgCtrl(GetDlgItem(IDC_NEW_NAME));
    return;
  }
  EndDialog(IDOK);
}
