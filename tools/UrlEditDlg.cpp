/*
 * Edits the URL list in a two-column list filled from the settings, and keeps a working copy of
 * the IE choice. Add appends a row from the name and address edits. OK checks the browser,
 * replaces the settings' URL array with the rows in list order, then saves the list and the
 * URL-jump section. Nothing reaches the settings before OK.
 */
#include "UrlEditDlg.h"

#include <afxdlgs.h>

#include <vector>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "Files.h"
#include "OwnedArray.h"
#include "UiText.h"
#include "resource.h"

namespace {

// Index in the constructor's image list, used for every URL row.
const int kUrlImage = 83;
// What the URL edit holds before anything is typed; alone it counts as no URL.
const char kUrlStart[] = "http://";

}  // namespace

BEGIN_MESSAGE_MAP(CUrlEditDlg, CListEditDlg)
  ON_BN_CLICKED(IDC_URL_USE_IE, OnUseIE)
  ON_BN_CLICKED(IDC_URL_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_URL_ADD, OnAdd)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_URL_NAME, IDC_URL_BROWSER, OnEditChange)
END_MESSAGE_MAP()

CUrlEditDlg::CUrlEditDlg(CAppSettings* pSettings, CImageList* pImages, CWnd* pParent)
    : CListEditDlg(IDD, pImages, pParent), m_pSettings(pSettings), m_bIEOn(pSettings->m_bIEOn) {}

BOOL CUrlEditDlg::OnInitDialog() {
  CListEditDlg::OnInitDialog();
  CenterWindow(GetDesktopWindow());
  const Column columns[] = {{UiTextPtr(IDS_LIST_COLUMN_NAME), 4}, {"URL", 16}};
  AddColumns(columns, 2);
  for (int i = 0; i < m_pSettings->m_nUrlCount; i++) {
    const TitledPath& url = m_pSettings->m_pUrls[i];
    const CString texts[] = {url.strTitle, url.strPath};
    AppendRow(texts, 2, kUrlImage);
  }
  SelectFirstRow();
  SetDlgItemText(IDC_URL_BROWSER, m_pSettings->m_strBrowserPath);
  SetDlgItemText(IDC_URL_ADDRESS, kUrlStart);
  // m_bIEOn starts from the settings and goes back to them only in OnOK.
  CheckDlgButton(IDC_URL_USE_IE, m_bIEOn ? BST_CHECKED : BST_UNCHECKED);
  EnableBrowserPath();
  m_tips.Add(IDC_URL_USE_IE, UiText(IDS_URL_TIP_USE_IE));
  m_tips.Add(IDC_URL_BROWSE, UiText(IDS_URL_TIP_BROWSE));
  m_tips.Add(IDC_URL_ADD, UiText(IDS_URL_TIP_ADD));
  m_tips.Add(IDC_URL_NAME, "");
  // Each edit's tooltip starts with that edit's text, and OnEditChange keeps it in step as it is
  // typed.
  m_tips.Add(IDC_URL_ADDRESS, kUrlStart);
  m_tips.Add(IDC_URL_BROWSER, m_pSettings->m_strBrowserPath);
  return TRUE;
}

void CUrlEditDlg::EnableBrowserPath() {
  // The browser path and its browse button are disabled while IE is chosen.
  GetDlgItem(IDC_URL_BROWSER)->EnableWindow(!m_bIEOn);
  GetDlgItem(IDC_URL_BROWSE)->EnableWindow(!m_bIEOn);
}

void CUrlEditDlg::OnUseIE() {
  m_bIEOn = !m_bIEOn;
  EnableBrowserPath();
}

void CUrlEditDlg::OnEditChange(UINT nID) {
  CString strText;
  GetDlgItemText(static_cast<int>(nID), strText);
  m_tips.Update(static_cast<int>(nID), strText);
}

void CUrlEditDlg::OnBrowse() {
  // Programs here seldom end in .exe: every file can be chosen as well.
  CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "*.exe (*.exe)|*.exe|*.* (*.*)|*|", this);
  if (dlg.DoModal() == IDOK) SetDlgItemText(IDC_URL_BROWSER, dlg.GetPathName());
}

void CUrlEditDlg::OnAdd() {
  CString strName, strUrl;
  GetDlgItemText(IDC_URL_NAME, strName);
  GetDlgItemText(IDC_URL_ADDRESS, strUrl);
  // An address still equal to the starting text counts as none. The name is checked first, and
  // when both are missing one message covers both.
  const BOOL bNoUrl = strUrl.IsEmpty() || strUrl == kUrlStart;
  if (strName.IsEmpty()) {
    AfxMessageBox(bNoUrl ? IDS_URL_NO_NAME_OR_URL : IDS_URL_NO_NAME);
    return;
  }
  if (bNoUrl) {
    AfxMessageBox(IDS_URL_NO_URL);
    return;
  }
  const CString texts[] = {strName, strUrl};
  AppendRow(texts, 2, kUrlImage);
  SetDlgItemText(IDC_URL_NAME, "");
  SetDlgItemText(IDC_URL_ADDRESS, kUrlStart);
}

void CUrlEditDlg::OnOK() {
  CString strBrowser;
  GetDlgItemText(IDC_URL_BROWSER, strBrowser);
  // A browser file is required only when IE is not chosen; on failure the dialog stays open.
  if (!m_bIEOn && !IsFile(strBrowser)) {
    AfxMessageBox(IDS_URL_NO_BROWSER);
    return;
  }
  std::vector<TitledPath> rows(static_cast<size_t>(RowCount()));
  for (size_t i = 0; i < rows.size(); i++) {
    rows[i].strTitle = RowText(static_cast<int>(i), 0);
    rows[i].strPath = RowText(static_cast<int>(i), 1);
  }
  // Rows replace the stored URLs in list order, and the list is saved before the other settings.
  ReplaceElements(m_pSettings->m_pUrls, m_pSettings->m_nUrlCount, rows);
  m_pSettings->SaveUrlList();
  m_pSettings->m_bIEOn = m_bIEOn;
  m_pSettings->m_strBrowserPath = strBrowser;
  m_pSettings->Save(SettingSection::URLJump);
  CDialog::OnOK();
}
