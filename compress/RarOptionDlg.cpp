/*
 * Shows the RAR options in a dialog: the dictionary combo is filled from kDictionaries and
 * selected from m_nDicMode, the recovery radio buttons from m_nRecMode, and the percent field
 * through data exchange. OK reads all three back into the members. The percent controls are
 * enabled only while manual recovery is checked.
 */
#include "RarOptionDlg.h"

#include <commctrl.h>

#include "../res/resource.h"
#include "UiText.h"

namespace {

const char* const kDictionaries[] = {"  64 Kb", " 128 Kb", " 256 Kb", " 512 Kb", "1024 Kb", "2048 Kb", "4096 Kb"};

}  // namespace

BEGIN_MESSAGE_MAP(CRarOptionDlg, CDialog)
  ON_BN_CLICKED(IDC_RAROPT_RECOVERY_AUTO, OnRecoveryMode)
  ON_BN_CLICKED(IDC_RAROPT_RECOVERY_MANUAL, OnRecoveryMode)
END_MESSAGE_MAP()

CRarOptionDlg::CRarOptionDlg(CWnd* pParent) : CDialog(IDD, pParent), m_nRecMode(1), m_nDicMode(7), m_nRecPer(1) {}

void CRarOptionDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_RAROPT_RECOVERY_PERCENT, m_nRecPer);
  // Outside 1–10 the validation fails and the exchange stops here, so the mode and dictionary
  // below are read only after a valid percent, and the dialog stays open.
  DDV_MinMaxInt(pDX, m_nRecPer, 1, 10);
  if (pDX->m_bSaveAndValidate) {
    m_nRecMode = IsDlgButtonChecked(IDC_RAROPT_RECOVERY_MANUAL) == BST_CHECKED ? 2 : 1;
    m_nDicMode = static_cast<int>(SendDlgItemMessage(IDC_RAROPT_DICTIONARY, CB_GETCURSEL)) + 1;
  }
}

BOOL CRarOptionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char* text : kDictionaries)
    SendDlgItemMessage(IDC_RAROPT_DICTIONARY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // Item k shows kDictionaries[k], so mode m selects item m-1; a mode outside 1–7 selects the last
  // item.
  SendDlgItemMessage(IDC_RAROPT_DICTIONARY, CB_SETCURSEL, m_nDicMode >= 1 && m_nDicMode <= 7 ? m_nDicMode - 1 : 6);
  // The low word holds the upper bound 10 and the high word the lower bound 1, the same bounds the
  // validation uses.
  SendDlgItemMessage(IDC_RAROPT_RECOVERY_SPIN, UDM_SETRANGE, 0, MAKELONG(10, 1));
  CheckRadioButton(IDC_RAROPT_RECOVERY_AUTO, IDC_RAROPT_RECOVERY_MANUAL,
                   m_nRecMode == 2 ? IDC_RAROPT_RECOVERY_MANUAL : IDC_RAROPT_RECOVERY_AUTO);
  // Runs after the radio check so the enabled state matches the starting mode.
  EnablePercent();
  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_RAROPT_RECOVERY_AUTO, UiText(IDS_RAROPT_TIP_RECOVERY_AUTO));
  m_tips.Add(IDC_RAROPT_RECOVERY_MANUAL, UiText(IDS_RAROPT_TIP_RECOVERY_MANUAL));
  m_tips.Add(IDC_RAROPT_RECOVERY_PERCENT, UiText(IDS_RAROPT_TIP_RECOVERY_PERCENT));
  m_tips.Add(IDOK, UiText(IDS_COMP_TIP_SAVE_AND_CLOSE));
  m_tips.Add(IDCANCEL, UiText(IDS_COMP_TIP_CLOSE_UNSAVED));
  return TRUE;
}

BOOL CRarOptionDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CRarOptionDlg::OnRecoveryMode() { EnablePercent(); }

void CRarOptionDlg::EnablePercent() {
  const BOOL bManual = IsDlgButtonChecked(IDC_RAROPT_RECOVERY_MANUAL) == BST_CHECKED;
  for (int nID : {IDC_RAROPT_RECOVERY_PERCENT, IDC_RAROPT_RECOVERY_SPIN, IDC_RAROPT_PERCENT_LABEL})
    if (CWnd* pItem = GetDlgItem(nID)) pItem->EnableWindow(bManual);
}
