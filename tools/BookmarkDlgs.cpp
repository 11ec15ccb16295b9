/*
 * Two dialogs. CBookmarkAddDlg asks for the name of a new bookmark or launcher entry, and m_nMode
 * picks its caption, label, tips and message. It returns the name in m_strName only after a
 * non-empty OK. CBookmarkEditDlg fills a two-column list from the settings' bookmarks. On OK it
 * writes the rows back in list order and saves the list.
 */
#include "BookmarkDlgs.h"

#include <vector>

#include "AppSettings.h"
#include "OwnedArray.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CBookmarkAddDlg, CDialog)
  ON_EN_CHANGE(IDC_BOOKMARK_NAME, OnNameChange)
END_MESSAGE_MAP()

CBookmarkAddDlg::CBookmarkAddDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CBookmarkAddDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Launcher mode replaces the caption and label; bookmark mode keeps the texts from the dialog
  // resource.
  const BOOL bLauncher = m_nMode == kLauncher;
  if (bLauncher) {
    SetWindowText(UiText(IDS_LAUNCHER_ADD_CAPTION));
    SetDlgItemText(IDC_BOOKMARK_LABEL, UiText(IDS_LAUNCHER_ADD_LABEL));
  }
  SetDlgItemText(IDC_BOOKMARK_NAME, m_strName);
  m_tips.Create(this, FALSE);
  m_tips.Add(IDOK, UiText(bLauncher ? IDS_LAUNCHER_TIP_ADD : IDS_BOOKMARK_TIP_ADD));
  m_tips.Add(IDCANCEL, UiText(bLauncher ? IDS_LAUNCHER_TIP_CANCEL : IDS_BOOKMARK_TIP_CANCEL));
  // The name field's tip shows the name itself, and OnNameChange keeps it in step with each edit.
  m_tips.Add(IDC_BOOKMARK_NAME, m_strName);
  return TRUE;
}

BOOL CBookmarkAddDlg::PreTranslateMessage(MSG* pMsg) {
  // The tooltips see each message before the dialog handles it.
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
  // An empty name shows the mode's message and puts the focus back on the field, and the dialog
  // stays open.
  if (m_strName.IsEmpty()) {
    AfxMessageBox(m_nMode == kLauncher ? IDS_LAUNCHER_NO_NAME : IDS_BOOKMARK_NO_NAME);
    GetDlgItem(IDC_BOOKMARK_NAME)->SetFocus();
    return;
  }
  CDialog::OnOK();
}

CBookmarkEditDlg::CBookmarkEditDlg(CAppSettings* pSettings, CImageList* pFolderIcons, CWnd* pParent)
    : CListEditDlg(IDD, pFolderIcons, pParent), m_pSettings(pSettings) {}

BOOL CBookmarkEditDlg::OnInitDialog() {
  CListEditDlg::OnInitDialog();
  const Column columns[] = {{UiTextPtr(IDS_LIST_COLUMN_NAME), 4}, {UiTextPtr(IDS_LIST_COLUMN_PATH), 16}};
  AddColumns(columns, 2);
  for (int i = 0; i < m_pSettings->m_nBookmarkCount; i++) {
    const TitledPath& bookmark = m_pSettings->m_pBookmarks[i];
    const CString texts[] = {bookmark.strTitle, bookmark.strPath};
    // Every row uses image 0, the closed folder.
    AppendRow(texts, 2, 0);
  }
  SelectFirstRow();
  return TRUE;
}

void CBookmarkEditDlg::OnOK() {
  // The rows are read in their present order, so the list as reordered and edited replaces the
  // stored bookmarks. The list is saved before the dialog closes.
  std::vector<TitledPath> rows(static_cast<size_t>(RowCount()));
  for (size_t i = 0; i < rows.size(); i++) {
    rows[i].strTitle = RowText(static_cast<int>(i), 0);
    rows[i].strPath = RowText(static_cast<int>(i), 1);
  }
  ReplaceElements(m_pSettings->m_pBookmarks, m_pSettings->m_nBookmarkCount, rows);
  m_pSettings->SaveBookmarkList();
  CDialog::OnOK();
}
