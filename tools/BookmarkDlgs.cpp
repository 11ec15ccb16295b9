#include "BookmarkDlgs.h"

#include <vector>

#include "AppSettings.h"
#include "OwnedArray.h"

BEGIN_MESSAGE_MAP(CBookmarkAddDlg, CDialog)
  ON_EN_CHANGE(IDC_BOOKMARK_NAME, OnNameChange)
END_MESSAGE_MAP()

CBookmarkAddDlg::CBookmarkAddDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CBookmarkAddDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const BOOL bLauncher = m_nMode == kLauncher;
  if (bLauncher) {
    SetWindowText("ﾗﾝﾁｬｰの追加");
    SetDlgItemText(IDC_BOOKMARK_LABEL, "追加するﾗﾝﾁｬｰにつける名前を入力してください");
  }
  SetDlgItemText(IDC_BOOKMARK_NAME, m_strName);
  m_tips.Create(this, FALSE);
  m_tips.Add(IDOK, bLauncher ? "ﾗﾝﾁｬｰを追加します" : "ﾌﾞｯｸﾏｰｸを追加します");
  m_tips.Add(IDCANCEL, bLauncher ? "ﾗﾝﾁｬｰを追加せずに閉じます" : "ﾌﾞｯｸﾏｰｸを追加せずに閉じます");
  m_tips.Add(IDC_BOOKMARK_NAME, m_strName);
  return TRUE;
}

BOOL CBookmarkAddDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CBookmarkAddDlg::OnNameChange() {
  CString strName;
  GetDlgItemText(IDC_BOOKMARK_NAME, strName);
  m_tips.Update(IDC_BOOKMARK_NAME, strName);
}

void CBookmarkAddDlg::OnOK() {
  GetDlgItemText(IDC_BOOKMARK_NAME, m_strName);
  if (m_strName.IsEmpty()) {
    AfxMessageBox(m_nMode == kLauncher ? "ランチャーにつける名前を入力してください。"
                                       : "ブックマークにつける名前を入力してください。");
    GetDlgItem(IDC_BOOKMARK_NAME)->SetFocus();
    return;
  }
  CDialog::OnOK();
}

CBookmarkEditDlg::CBookmarkEditDlg(CAppSettings* pSettings, CImageList* pFolderIcons, CWnd* pParent)
    : CListEditDlg(IDD, pFolderIcons, pParent), m_pSettings(pSettings) {}

BOOL CBookmarkEditDlg::OnInitDialog() {
  CListEditDlg::OnInitDialog();
  const Column columns[] = {{"名前", 4}, {"ﾊﾟｽ", 16}};
  AddColumns(columns, 2);
  for (int i = 0; i < m_pSettings->m_nBookmarkCount; i++) {
    const TitledPath& bookmark = m_pSettings->m_pBookmarks[i];
    const CString texts[] = {bookmark.strTitle, bookmark.strPath};
    AppendRow(texts, 2, 0);
  }
  SelectFirstRow();
  return TRUE;
}

void CBookmarkEditDlg::OnOK() {
  std::vector<TitledPath> rows(static_cast<size_t>(RowCount()));
  for (size_t i = 0; i < rows.size(); i++) {
    rows[i].strTitle = RowText(static_cast<int>(i), 0);
    rows[i].strPath = RowText(static_cast<int>(i), 1);
  }
  ReplaceElements(m_pSettings->m_pBookmarks, m_pSettings->m_nBookmarkCount, rows);
  m_pSettings->SaveBookmarkList();
  CDialog::OnOK();
}
