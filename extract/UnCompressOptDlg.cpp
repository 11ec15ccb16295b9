/*
 * Runs the settings dialog's extraction page: six checks and one edit text are exchanged with
 * public members, and two checks enable or disable the controls that depend on them. Tooltips are
 * relayed from PreTranslateMessage. Keys first go to ForwardSettingsPageKey, which can take them
 * before the page sees them.
 */
#include "UnCompressOptDlg.h"
#include "SettingsPageKey.h"
#include "resource.h"
#include "UiText.h"

IMPLEMENT_DYNCREATE(CUnCompressOptDlg, CDialog)

BEGIN_MESSAGE_MAP(CUnCompressOptDlg, CDialog)
  ON_BN_CLICKED(IDC_ONE_FOLDER_CHECK, OnOneFolderCheck)
  ON_BN_CLICKED(IDC_TAIL_CHAR, OnTailChar)
  ON_EN_CHANGE(IDC_DELETE_CHAR, OnDeleteCharChange)
END_MESSAGE_MAP()

CUnCompressOptDlg::CUnCompressOptDlg()
    : CDialog(IDD), m_bOneFile(0), m_bOneFolder(0), m_bOneFolderCheck(0), m_bMultiCommon(0), m_bTailDegit(0),
      m_bTailChar(0) {}

void CUnCompressOptDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_ONE_FILE, m_bOneFile);
  DDX_Check(pDX, IDC_ONE_FOLDER, m_bOneFolder);
  DDX_Check(pDX, IDC_ONE_FOLDER_CHECK, m_bOneFolderCheck);
  DDX_Check(pDX, IDC_MULTI_COMMON, m_bMultiCommon);
  DDX_Check(pDX, IDC_TAIL_DEGIT, m_bTailDegit);
  DDX_Check(pDX, IDC_TAIL_CHAR, m_bTailChar);
  DDX_Text(pDX, IDC_DELETE_CHAR, m_strDeleteChar);
}

BOOL CUnCompressOptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // This must follow CDialog::OnInitDialog, whose UpdateData(FALSE) sets the checks that
  // EnableDependents reads.
  EnableDependents();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_ONE_FOLDER_CHECK, UiText(IDS_UNCOMP_TIP_ONE_FOLDER_CHECK));
  m_tips.Add(IDC_ONE_FOLDER, UiText(IDS_UNCOMP_TIP_ONE_FOLDER));
  m_tips.Add(IDC_ONE_FILE, UiText(IDS_UNCOMP_TIP_ONE_FILE));
  m_tips.Add(IDC_TAIL_DEGIT, UiText(IDS_UNCOMP_TIP_TAIL_DIGIT));
  m_tips.Add(IDC_TAIL_CHAR, UiText(IDS_UNCOMP_TIP_TAIL_CHAR));
  m_tips.Add(IDC_MULTI_COMMON, UiText(IDS_UNCOMP_TIP_MULTI_COMMON));
  // The edit's tip shows its current text, and OnDeleteCharChange keeps it current.
  m_tips.Add(IDC_DELETE_CHAR, m_strDeleteChar);
  return TRUE;
}

void CUnCompressOptDlg::EnableDependents() {
  // Disabled boxes keep their values, which are written back unchanged.
  const BOOL bOneItem = IsDlgButtonChecked(IDC_ONE_FOLDER_CHECK) == BST_CHECKED;
  GetDlgItem(IDC_ONE_FOLDER)->EnableWindow(bOneItem);
  GetDlgItem(IDC_ONE_FILE)->EnableWindow(bOneItem);
  GetDlgItem(IDC_DELETE_CHAR)->EnableWindow(IsDlgButtonChecked(IDC_TAIL_CHAR) == BST_CHECKED);
}

void CUnCompressOptDlg::OnOneFolderCheck() { EnableDependents(); }

void CUnCompressOptDlg::OnTailChar() { EnableDependents(); }

void CUnCompressOptDlg::OnDeleteCharChange() {
  CString strText;
  GetDlgItemText(IDC_DELETE_CHAR, strText);
  m_tips.Update(IDC_DELETE_CHAR, strText);
}

BOOL CUnCompressOptDlg::PreTranslateMessage(MSG* pMsg) {
  // A key taken here returns TRUE, so neither the tooltips nor the dialog see it.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}
