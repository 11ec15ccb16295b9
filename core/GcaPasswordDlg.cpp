/*
 * The radio buttons switch the prompt between a typed password and a key file. SetMode enables
 * only the controls of the chosen kind and records it in m_nKind, which callers read after IDOK.
 * The text fields move between controls and members through DDX. The mask check box starts from
 * the saved setting, and only OnOK writes its state back. The tips are built once in OnInitDialog,
 * and the key file's tip then follows whatever that edit holds.
 */
#include "GcaPasswordDlg.h"

#include <afxdlgs.h>

#include "../res/resource.h"
#include "BrineFarrowApp.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CGcaPasswordDlg, CDialog)
  ON_BN_CLICKED(IDC_GCA_PASSWORD_MODE, OnPasswordMode)
  ON_BN_CLICKED(IDC_GCA_KEYFILE_MODE, OnKeyFileMode)
  ON_BN_CLICKED(IDC_GCA_MASK, OnMaskClicked)
  ON_BN_CLICKED(IDC_GCA_BROWSE, OnBrowseKeyFile)
  ON_EN_CHANGE(IDC_GCA_KEYFILE, OnKeyFileChanged)
END_MESSAGE_MAP()

CGcaPasswordDlg::CGcaPasswordDlg(CWnd* pParent)
    : CDialog(IDD_GCA_PASSWORD, pParent), m_nKind(kPassword) {}

void CGcaPasswordDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_GCA_KEYFILE, m_strKeyFile);
  DDX_Text(pDX, IDC_GCA_PROMPT, m_strPrompt);
  DDX_Text(pDX, IDC_GCA_PASSWORD, m_strPassword);
}

BOOL CGcaPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The password radio is checked and SetMode(kPassword) is called with it, so on opening the
  // enabled controls match the checked button.
  CheckRadioButton(IDC_GCA_PASSWORD_MODE, IDC_GCA_KEYFILE_MODE, IDC_GCA_PASSWORD_MODE);
  SetMode(kPassword);
  if (theApp.m_settings.m_nPasswordMask) {
    CheckDlgButton(IDC_GCA_MASK, BST_CHECKED);
    GetDlgItem(IDC_GCA_PASSWORD)->SendMessage(EM_SETPASSWORDCHAR, '*');
  }
  m_tips.Create(this, TRUE);
  m_tips.Add(IDC_GCA_MASK, UiText(IDS_PASSWORD_TIP_MASK));
  // The password edit's tip stays this text while the user types.
  m_tips.Add(IDC_GCA_PASSWORD, UiText(IDS_PASSWORD_ENTER));
  m_tips.Add(IDC_GCA_PASSWORD_MODE, UiText(IDS_GCA_TIP_PASSWORD_MODE));
  m_tips.Add(IDC_GCA_KEYFILE, UiText(IDS_GCA_TIP_KEYFILE));
  m_tips.Add(IDC_GCA_BROWSE, UiText(IDS_GCA_TIP_BROWSE));
  m_tips.Add(IDC_GCA_KEYFILE_MODE, UiText(IDS_GCA_TIP_KEYFILE_MODE));
  m_tips.Add(IDCANCEL, UiText(IDS_PASSWORD_TIP_CANCEL));
  m_tips.Add(IDOK, UiText(IDS_GCA_TIP_OK));
  // Asked from a job's thread while the main window is in front.
  SetForegroundWindow();
  return TRUE;
}

void CGcaPasswordDlg::SetMode(short nKind) {
  m_nKind = nKind;
  const BOOL bPassword = nKind == kPassword;
  GetDlgItem(IDC_GCA_MASK)->EnableWindow(bPassword);
  GetDlgItem(IDC_GCA_PASSWORD)->EnableWindow(bPassword);
  GetDlgItem(IDC_GCA_KEYFILE)->EnableWindow(!bPassword);
  GetDlgItem(IDC_GCA_BROWSE)->EnableWindow(!bPassword);
}

void CGcaPasswordDlg::OnPasswordMode() { SetMode(kPassword); }
void CGcaPasswordDlg::OnKeyFileMode() { SetMode(kKeyFile); }

void CGcaPasswordDlg::OnMaskClicked() {
  CWnd* pEdit = GetDlgItem(IDC_GCA_PASSWORD);
  // A password character of 0 shows the typed text plainly. Invalidate redraws the text already
  // there with the new character, and focus goes back to the edit.
  pEdit->SendMessage(EM_SETPASSWORDCHAR, IsDlgButtonChecked(IDC_GCA_MASK) == BST_CHECKED ? '*' : 0);
  pEdit->Invalidate();
  GotoDlgCtrl(pEdit);
}

void CGcaPasswordDlg::OnBrowseKeyFile() {
  // Reads every control into its member first; without this, the UpdateData(FALSE) below would
  // write stale members back and wipe a password already typed. A cancelled file box leaves the
  // controls untouched.
  UpdateData(TRUE);
  CFileDialog dlg(TRUE, NULL, NULL, 0, UiText(IDS_GCA_KEY_FILE_FILTER), GetDlgItem(IDC_GCA_BROWSE));
  if (dlg.DoModal() != IDOK) return;
  m_strKeyFile = dlg.GetPathName();
  UpdateData(FALSE);
}

void CGcaPasswordDlg::OnKeyFileChanged() {
  CString strPath;
  GetDlgItemText(IDC_GCA_KEYFILE, strPath);
  // Runs on every change, whether typed or set by OnBrowseKeyFile through UpdateData(FALSE), so a
  // long path can be read in full from its tip.
  m_tips.Update(IDC_GCA_KEYFILE, strPath);
}

void CGcaPasswordDlg::OnOK() {
  // The mask state is saved even in key-file mode. Cancel leaves the saved setting as it was.
  const int nMask = IsDlgButtonChecked(IDC_GCA_MASK) == BST_CHECKED ? 1 : 0;
  theApp.m_settings.m_nPasswordMask = nMask;
  theApp.m_settings.Save(&CAppSettings::m_nPasswordMask);
  CDialog::OnOK();
}
