#include "RenameDlg.h"

#include "resource.h"

namespace {

enum { kFileMode = 0, kFolderMode = 1, kItemMode = 2 };

const char kNameMissing[] = "名前を入力してください。";
const char kNameRefused[] = "名前に \\ と / は使えません。また \".\" と \"..\" は名前にできません。";
const char kNameTaken[] = "既に存在するファイルまたはフォルダ名です。名前を変更してください。";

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
  const char* pszRefusal = NULL;
  if (m_strNewName.IsEmpty())
    pszRefusal = kNameMissing;
  else if (!IsOneName(m_strNewName))
    pszRefusal = kNameRefused;
  else if (!m_strFolder.IsEmpty() && m_strNewName != m_strCurrentName &&
           ::GetFileAttributes(m_strFolder + m_strNewName) != INVALID_FILE_ATTRIBUTES)
    pszRefusal = kNameTaken;
  if (pszRefusal != NULL) {
    MessageBox(pszRefusal, NULL, MB_OK);
    GotoDlgCtrl(GetDlgItem(IDC_NEW_NAME));
    return;
  }
  EndDialog(IDOK);
}
