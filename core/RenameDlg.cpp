#include "RenameDlg.h"

#include "UiText.h"
#include "resource.h"

namespace {

enum { kFileMode = 0, kFolderMode = 1, kItemMode = 2 };


// A name that is one item in one folder: no separator, and not the folder
// itself or its parent.
BOOL IsOneName(const CString& strName) {
  return strName.FindOneOf("\\/") < 0 && strName != "." && strName != "..";
}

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
    SetWindowText(UiText(IDS_RENAME_FOLDER_CAPTION));
    SetDlgItemText(IDC_CURRENT_LABEL, UiText(IDS_RENAME_FOLDER_CURRENT));
    SetDlgItemText(IDC_NEW_LABEL, UiText(IDS_RENAME_FOLDER_NEW));
  } else if (m_nMode == kItemMode) {
    SetWindowText(UiText(IDS_RENAME_ITEM_CAPTION));
    SetDlgItemText(IDC_CURRENT_LABEL, UiText(IDS_RENAME_ITEM_CURRENT));
    SetDlgItemText(IDC_NEW_LABEL, UiText(IDS_RENAME_ITEM_NEW));
  }
  // The name to type is the one the box is for; the current one is only shown.
  GotoDlgCtrl(GetDlgItem(IDC_NEW_NAME));
  return FALSE;
}

void CRenameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  UINT nRefusal = 0;
  if (m_strNewName.IsEmpty())
    nRefusal = IDS_RENAME_NO_NAME;
  else if (!IsOneName(m_strNewName))
    nRefusal = IDS_RENAME_REFUSED;
  else if (!m_strFolder.IsEmpty() && m_strNewName != m_strCurrentName &&
           ::GetFileAttributes(m_strFolder + m_strNewName) != INVALID_FILE_ATTRIBUTES)
    nRefusal = IDS_RENAME_TAKEN;
  if (nRefusal != 0) {
    MessageBox(UiText(nRefusal), NULL, MB_OK);
    GotoDlgCtrl(GetDlgItem(IDC_NEW_NAME));
    return;
  }
  EndDialog(IDOK);
}
