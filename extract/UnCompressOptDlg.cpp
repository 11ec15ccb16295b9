#include "UnCompressOptDlg.h"
#include "SettingsPageKey.h"
#include "resource.h"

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
  EnableDependents();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_ONE_FOLDER_CHECK, "以下の条件でﾌｫﾙﾀﾞ自動作成をしない(二重ﾌｫﾙﾀﾞ防止機能)");
  m_tips.Add(IDC_ONE_FOLDER, "書庫内にﾌｫﾙﾀﾞ1つのみの場合");
  m_tips.Add(IDC_ONE_FILE, "書庫内にﾌｧｲﾙ1つのみの場合");
  m_tips.Add(IDC_TAIL_DEGIT, "ﾌｧｲﾙ名の末尾が数字の場合、その文字を省く");
  m_tips.Add(IDC_TAIL_CHAR, "ﾌｧｲﾙ名の末尾が以下の文字の場合、その文字を省く");
  m_tips.Add(IDC_MULTI_COMMON, "1度に複数のファイルを解凍する場合、共通する1つのフォルダのみ開く");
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
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}
