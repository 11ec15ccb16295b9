#include "PasswordDlg.h"

#include <commctrl.h>

#include "BrineFarrowApp.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
  ON_BN_CLICKED(IDC_PASSWORD_MASK, OnMaskClicked)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hTooltip(NULL) {}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDX_Text(pDX, IDC_PASSWORD_PROMPT, m_strPrompt);
}

BOOL CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_PASSWORD_MASK, theApp.m_settings.m_nPasswordMask ? BST_CHECKED : BST_UNCHECKED);
  ApplyMask();

  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, m_hWnd, NULL, AfxGetInstanceHandle(), NULL);
  // The edit's tip stays this prompt whatever is typed, so that a password is
  // never shown in clear beside the pointer.
  AddTip(IDC_PASSWORD, UiText(IDS_PASSWORD_ENTER));
  AddTip(IDC_PASSWORD_MASK, UiText(IDS_PASSWORD_TIP_MASK));
  AddTip(IDOK, UiText(IDS_PASSWORD_TIP_OK));
  AddTip(IDCANCEL, UiText(IDS_PASSWORD_TIP_CANCEL));

  // Asked from a job's thread while the main window is in front.
  SetForegroundWindow();
  return TRUE;
}

void CPasswordDlg::AddTip(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = (UINT_PTR)GetDlgItem(nID)->GetSafeHwnd();
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CPasswordDlg::ApplyMask() {
  const BOOL bMask = IsDlgButtonChecked(IDC_PASSWORD_MASK) == BST_CHECKED;
  CWnd* pEdit = GetDlgItem(IDC_PASSWORD);
  pEdit->SendMessage(EM_SETPASSWORDCHAR, bMask ? '*' : 0);
  pEdit->Invalidate();
}

void CPasswordDlg::OnMaskClicked() {
  ApplyMask();
  GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

void CPasswordDlg::OnOK() {
  // The mask choice counts even when the caller then refuses the password.
  const int nMask = IsDlgButtonChecked(IDC_PASSWORD_MASK) == BST_CHECKED ? 1 : 0;
  theApp.m_settings.m_nPasswordMask = nMask;
  theApp.WriteProfileInt("Setting", "PasswordMask", nMask);
  CDialog::OnOK();
}

namespace {
thread_local bool t_bTellingBeforeAskingAgain = false;
}  // namespace

void TellWrongBeforeAskingAgain(const CString& strText) {
  t_bTellingBeforeAskingAgain = true;
  AfxMessageBox(strText, MB_OK);
  t_bTellingBeforeAskingAgain = false;
}

bool IsTellingBeforeAskingAgain() { return t_bTellingBeforeAskingAgain; }
