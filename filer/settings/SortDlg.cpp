#include "settings/SortDlg.h"

#include "AppSettings.h"
#include "SettingsPageKey.h"
#include "UiText.h"
#include "resource.h"

namespace {

// One row of order radios: the radio for value 1, the one for value 2.
struct OrderRow {
  short CSortDlg::*pValue;
  int nFirst;
  int nSecond;
};

const OrderRow kRows[] = {
    {&CSortDlg::m_nFileOrder, IDC_SORT_FILE_ASCENDING, IDC_SORT_FILE_DESCENDING},
    {&CSortDlg::m_nExtOrder, IDC_SORT_EXT_ASCENDING, IDC_SORT_EXT_DESCENDING},
    {&CSortDlg::m_nSizeOrder, IDC_SORT_SIZE_SMALLEST, IDC_SORT_SIZE_LARGEST},
    {&CSortDlg::m_nModifyOrder, IDC_SORT_DATE_OLDEST, IDC_SORT_DATE_NEWEST},
};

}  // namespace

IMPLEMENT_DYNCREATE(CSortDlg, CDialog)

BEGIN_MESSAGE_MAP(CSortDlg, CDialog)
  ON_BN_CLICKED(IDC_SORT_NOT_LS, OnIgnoreCase)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SORT_FILE_ASCENDING, IDC_SORT_EXT_DESCENDING, OnOrderRadio)
END_MESSAGE_MAP()

CSortDlg::CSortDlg()
    : CDialog(IDD), m_nFileOrder(0), m_nExtOrder(0), m_nSizeOrder(0), m_nModifyOrder(0), m_bNotLs(FALSE),
      m_bNotLsExt(FALSE), m_bNotLsFile(FALSE) {}

void CSortDlg::LoadSettings(const CAppSettings& s) {
  m_bNotLsExt = s.m_bNotLsExt;
  m_bNotLsFile = s.m_bNotLsFile;
  m_bNotLs = s.m_bNotLs;
  m_nFileOrder = s.m_nFileOrder;
  m_nExtOrder = s.m_nExtOrder;
  m_nSizeOrder = s.m_nSizeOrder;
  m_nModifyOrder = s.m_nModifyOrder;
}

void CSortDlg::SaveSettings(CAppSettings& s) const {
  s.m_bNotLsExt = m_bNotLsExt;
  s.m_bNotLsFile = m_bNotLsFile;
  s.m_bNotLs = m_bNotLs;
  s.m_nFileOrder = m_nFileOrder;
  s.m_nExtOrder = m_nExtOrder;
  s.m_nSizeOrder = m_nSizeOrder;
  s.m_nModifyOrder = m_nModifyOrder;
  s.Save(SettingSection::Sort);
}

void CSortDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SORT_NOT_LS, m_bNotLs);
  DDX_Check(pDX, IDC_SORT_NOT_LS_EXT, m_bNotLsExt);
  DDX_Check(pDX, IDC_SORT_NOT_LS_FILE, m_bNotLsFile);
}

BOOL CSortDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  OnIgnoreCase();
  // A value read from the file other than 1 shows as the second radio, and is
  // kept as read until a radio of its row is clicked.
  for (const OrderRow& row : kRows) CheckRadioButton(row.nFirst, row.nSecond, this->*row.pValue == 1 ? row.nFirst : row.nSecond);
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(IDC_SORT_NOT_LS, UiTextPtr(IDS_FILER_TIP_SORT_IGNORE_CASE));
  m_tooltip.Add(IDC_SORT_NOT_LS_FILE, UiTextPtr(IDS_FILER_TIP_SORT_IGNORE_CASE_NAME));
  m_tooltip.Add(IDC_SORT_NOT_LS_EXT, UiTextPtr(IDS_FILER_TIP_SORT_IGNORE_CASE_EXT));
  return TRUE;
}

BOOL CSortDlg::PreTranslateMessage(MSG* pMsg) {
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

// The two applications of the rule are open only while the rule is on; their
// ticks stay as they are.
void CSortDlg::OnIgnoreCase() {
  const BOOL bOn = IsDlgButtonChecked(IDC_SORT_NOT_LS) == BST_CHECKED;
  GetDlgItem(IDC_SORT_NOT_LS_FILE)->EnableWindow(bOn);
  GetDlgItem(IDC_SORT_NOT_LS_EXT)->EnableWindow(bOn);
}

void CSortDlg::OnOrderRadio(UINT nID) {
  for (const OrderRow& row : kRows) {
    if (static_cast<int>(nID) == row.nFirst) this->*row.pValue = 1;
    if (static_cast<int>(nID) == row.nSecond) this->*row.pValue = 2;
  }
}
