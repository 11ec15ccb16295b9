/*
 * Maps the standard page's controls to the members that the sheet presets and reads back. Edits go
 * through DDX with range checks that match the spin ranges set in OnInitDialog. The LZH and CAB
 * radios are outside DDX, so OnInitDialog checks them from the members and each click handler
 * writes its member at once. Choosing MSZIP or no compression disables the LZX level edit and its
 * label.
 */
#include "ConfigCompOpt.h"

#include <commctrl.h>

#include "resource.h"
#include "UiText.h"

namespace {

// The numbers stored in m_nCabKind and m_nLzhLevel, as the settings keep them.
enum { CAB_LZX = 1, CAB_MSZIP = 2, CAB_NONE = 3 };
enum { LZH_LH0 = 1, LZH_LH5 = 2 };

// UDM_SETRANGE32 takes the lower bound in wParam and the upper bound in lParam.
void SetSpinRange(CWnd& spin, int nLower, int nUpper) { spin.SendMessage(UDM_SETRANGE32, nLower, nUpper); }

}  // namespace

IMPLEMENT_DYNCREATE(CConfigCompOpt, CPropertyPage)

BEGIN_MESSAGE_MAP(CConfigCompOpt, CPropertyPage)
  ON_BN_CLICKED(IDC_CAB_LZX, OnCabLzx)
  ON_BN_CLICKED(IDC_CAB_MSZIP, OnCabMszip)
  ON_BN_CLICKED(IDC_CAB_NONE, OnCabNone)
  ON_BN_CLICKED(IDC_LZH5, OnLzh5)
  ON_BN_CLICKED(IDC_LZH0, OnLzh0)
END_MESSAGE_MAP()

CConfigCompOpt::CConfigCompOpt()
    : CPropertyPage(IDD), m_nBZip2Block(0), m_nGZipLevel(0), m_nLzhHeader(0), m_nLzxLevel(0), m_nZipLevel(0),
      m_bZipPassword(FALSE), m_nLzhLevel(0), m_nCabKind(0) {}

// On leaving the page each DDV call refuses a value outside its range and keeps the page open; for
// example, a ZIP level of 10 fails the 0 to 9 check.
void CConfigCompOpt::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SPIN_GZIP_LEVEL, m_spinGZipLevel);
  DDX_Control(pDX, IDC_SPIN_BZIP2_BLOCK, m_spinBZip2Block);
  DDX_Control(pDX, IDC_SPIN_LZH_HEADER, m_spinLzhHeader);
  DDX_Control(pDX, IDC_SPIN_ZIP_LEVEL, m_spinZipLevel);
  DDX_Control(pDX, IDC_SPIN_LZX_LEVEL, m_spinLzxLevel);
  DDX_Text(pDX, IDC_BZIP2_BLOCK, m_nBZip2Block);
  DDV_MinMaxShort(pDX, m_nBZip2Block, 1, 9);
  DDX_Text(pDX, IDC_GZIP_LEVEL, m_nGZipLevel);
  DDV_MinMaxShort(pDX, m_nGZipLevel, 1, 9);
  DDX_Text(pDX, IDC_LZH_HEADER, m_nLzhHeader);
  DDV_MinMaxShort(pDX, m_nLzhHeader, 0, 2);
  DDX_Text(pDX, IDC_LZX_LEVEL, m_nLzxLevel);
  DDV_MinMaxUInt(pDX, m_nLzxLevel, 15, 21);
  DDX_Text(pDX, IDC_ZIP_LEVEL, m_nZipLevel);
  DDV_MinMaxUInt(pDX, m_nZipLevel, 0, 9);
  DDX_Check(pDX, IDC_ZIP_PASSWORD, m_bZipPassword);
}

// The base call runs the data exchange that attaches the spin members and fills the edits, so it
// must come before the spins are used.
BOOL CConfigCompOpt::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetSpinRange(m_spinZipLevel, 0, 9);

  // A kind from the INI file that the page does not know checks no radio.
  CheckDlgButton(IDC_CAB_LZX, m_nCabKind == CAB_LZX ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_CAB_MSZIP, m_nCabKind == CAB_MSZIP ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_CAB_NONE, m_nCabKind == CAB_NONE ? BST_CHECKED : BST_UNCHECKED);
  // A kind of 0, or any other unknown value, leaves the LZX level enabled; only MSZIP and none
  // disable it.
  if (m_nCabKind == CAB_MSZIP || m_nCabKind == CAB_NONE) EnableLzxLevel(FALSE);
  SetSpinRange(m_spinLzxLevel, 15, 21);

  // An unknown LZH level checks neither radio, and the member keeps that value until a radio is
  // clicked.
  if (m_nLzhLevel == LZH_LH0) CheckDlgButton(IDC_LZH0, BST_CHECKED);
  if (m_nLzhLevel == LZH_LH5) CheckDlgButton(IDC_LZH5, BST_CHECKED);
  SetSpinRange(m_spinLzhHeader, 0, 2);
  SetSpinRange(m_spinGZipLevel, 1, 9);
  SetSpinRange(m_spinBZip2Block, 1, 9);

  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_ZIP_PASSWORD, UiText(IDS_COMPOPT_TIP_ENCRYPT));
  m_tips.Add(IDC_ZIP_LEVEL, UiText(IDS_COMPOPT_TIP_ZIP_LEVEL));
  m_tips.Add(IDC_LZH5, UiText(IDS_COMPOPT_TIP_LZH5));
  m_tips.Add(IDC_LZH0, UiText(IDS_COMPOPT_STORED));
  m_tips.Add(IDC_LZH_HEADER, UiText(IDS_COMPOPT_TIP_LZH_HEADER));
  m_tips.Add(IDC_CAB_LZX, UiText(IDS_COMPOPT_HIGH_RATIO));
  m_tips.Add(IDC_CAB_MSZIP, UiText(IDS_COMPOPT_FAST));
  m_tips.Add(IDC_CAB_NONE, UiText(IDS_COMPOPT_STORED));
  m_tips.Add(IDC_LZX_LEVEL, UiText(IDS_COMPOPT_TIP_LZX_LEVEL));
  m_tips.Add(IDC_GZIP_LEVEL, UiText(IDS_COMPOPT_TIP_GZIP_LEVEL));
  m_tips.Add(IDC_BZIP2_BLOCK, UiText(IDS_COMPOPT_TIP_BZIP2_BLOCK));
  return TRUE;
}

// The tooltips see mouse messages only when they are relayed here, before the page handles them.
BOOL CConfigCompOpt::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CConfigCompOpt::EnableLzxLevel(BOOL bEnable) {
  GetDlgItem(IDC_LZX_LEVEL)->EnableWindow(bEnable);
  GetDlgItem(IDC_LZX_LABEL)->EnableWindow(bEnable);
}

// The radios are outside DDX, so the click itself writes the member that the sheet reads after OK.
void CConfigCompOpt::OnCabLzx() {
  m_nCabKind = CAB_LZX;
  EnableLzxLevel(TRUE);
}

void CConfigCompOpt::OnCabMszip() {
  m_nCabKind = CAB_MSZIP;
  EnableLzxLevel(FALSE);
}

void CConfigCompOpt::OnCabNone() {
  m_nCabKind = CAB_NONE;
  EnableLzxLevel(FALSE);
}

void CConfigCompOpt::OnLzh5() { m_nLzhLevel = LZH_LH5; }

void CConfigCompOpt::OnLzh0() { m_nLzhLevel = LZH_LH0; }
