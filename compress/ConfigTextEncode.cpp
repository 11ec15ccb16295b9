/*
 * The page exchanges a line length and nine permission digits with edits, each paired with a spin
 * whose range is set at init. The two radio pairs have no DDX; click handlers keep their members
 * current, and the header choice enables either the mode digits or the JIS check. The sheet
 * presets the members before the page shows, and DoDataExchange validates them when the page is
 * left.
 */
#include "ConfigTextEncode.h"

#include <commctrl.h>

#include "resource.h"
#include "UiText.h"

namespace {

// UDM_SETRANGE32 takes the lower limit in wParam and the upper limit in lParam, both as full ints.
void SetSpinRange(CWnd& spin, int nLower, int nUpper) { spin.SendMessage(UDM_SETRANGE32, nLower, nUpper); }

// Each digit must be 0 to 7, one octal digit of a mode. For example, owner 6, group 4 and other 4
// stand for mode 644. A value outside that range fails the exchange, so the page is not left.
void ExchangeDigit(CDataExchange* pDX, int nID, short& nDigit) {
  DDX_Text(pDX, nID, nDigit);
  DDV_MinMaxShort(pDX, nDigit, 0, 7);
}

}  // namespace

IMPLEMENT_DYNCREATE(CConfigTextEncode, CPropertyPage)

BEGIN_MESSAGE_MAP(CConfigTextEncode, CPropertyPage)
  ON_BN_CLICKED(IDC_MIME, OnMime)
  ON_BN_CLICKED(IDC_BEGIN_BASE64, OnBeginBase64)
  ON_BN_CLICKED(IDC_JAPANESE, OnJapanese)
  ON_BN_CLICKED(IDC_ENGLISH, OnEnglish)
END_MESSAGE_MAP()

CConfigTextEncode::CConfigTextEncode()
    : CPropertyPage(IDD), m_nBase64Header(0), m_nBinHexSign(0), m_nLineLength(0), m_nUueOwner(0), m_nUueOther(0),
      m_nUueGroup(0), m_nXxeOwner(0), m_nXxeOther(0), m_nBase64Owner(0), m_nBase64Group(0), m_nBase64Other(0),
      m_bUueSize(FALSE), m_bXxeSize(FALSE), m_bBase64Jis(FALSE), m_nXxeGroup(0) {}

void CConfigTextEncode::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SPIN_LINE_LENGTH, m_spinLineLength);
  DDX_Control(pDX, IDC_SPIN_BASE64_OWNER, m_spinBase64Owner);
  DDX_Control(pDX, IDC_SPIN_BASE64_GROUP, m_spinBase64Group);
  DDX_Control(pDX, IDC_SPIN_BASE64_OTHER, m_spinBase64Other);
  DDX_Control(pDX, IDC_SPIN_UUE_OWNER, m_spinUueOwner);
  DDX_Control(pDX, IDC_SPIN_UUE_GROUP, m_spinUueGroup);
  DDX_Control(pDX, IDC_SPIN_UUE_OTHER, m_spinUueOther);
  DDX_Control(pDX, IDC_SPIN_XXE_OWNER, m_spinXxeOwner);
  DDX_Control(pDX, IDC_SPIN_XXE_GROUP, m_spinXxeGroup);
  DDX_Control(pDX, IDC_SPIN_XXE_OTHER, m_spinXxeOther);
  DDX_Text(pDX, IDC_LINE_LENGTH, m_nLineLength);
  // A length outside 1 to 1024 fails the exchange in the same way.
  DDV_MinMaxShort(pDX, m_nLineLength, 1, 1024);
  ExchangeDigit(pDX, IDC_UUE_OWNER, m_nUueOwner);
  ExchangeDigit(pDX, IDC_UUE_OTHER, m_nUueOther);
  ExchangeDigit(pDX, IDC_UUE_GROUP, m_nUueGroup);
  ExchangeDigit(pDX, IDC_XXE_OWNER, m_nXxeOwner);
  ExchangeDigit(pDX, IDC_XXE_OTHER, m_nXxeOther);
  ExchangeDigit(pDX, IDC_BASE64_OWNER, m_nBase64Owner);
  ExchangeDigit(pDX, IDC_BASE64_GROUP, m_nBase64Group);
  ExchangeDigit(pDX, IDC_BASE64_OTHER, m_nBase64Other);
  DDX_Check(pDX, IDC_UUE_SIZE, m_bUueSize);
  DDX_Check(pDX, IDC_XXE_SIZE, m_bXxeSize);
  DDX_Check(pDX, IDC_BASE64_JIS, m_bBase64Jis);
  ExchangeDigit(pDX, IDC_XXE_GROUP, m_nXxeGroup);
}

BOOL CConfigTextEncode::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The base OnInitDialog runs the DDX_Control calls that attach the spin members, so the ranges
  // can only be set after it.
  for (CWnd* pSpin : {&m_spinBase64Owner, &m_spinBase64Group, &m_spinBase64Other, &m_spinUueOwner, &m_spinUueGroup,
                      &m_spinUueOther, &m_spinXxeOwner, &m_spinXxeGroup, &m_spinXxeOther})
    SetSpinRange(*pSpin, 0, 7);
  // The arrows step through the usual lengths; the edit takes any from 1 to 1024.
  SetSpinRange(m_spinLineLength, 30, 132);

  // Any header value other than kBeginBase64, including the constructor's 0, checks MIME and
  // enables the controls for MIME. The member itself is not changed here.
  CheckDlgButton(m_nBase64Header == kBeginBase64 ? IDC_BEGIN_BASE64 : IDC_MIME, BST_CHECKED);
  EnableForForm(m_nBase64Header == kBeginBase64 ? kBeginBase64 : kMime);
  // In the same way, any sign value other than kEnglish checks the Japanese radio.
  CheckDlgButton(m_nBinHexSign == kEnglish ? IDC_ENGLISH : IDC_JAPANESE, BST_CHECKED);

  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_MIME, UiText(IDS_TEXTENC_TIP_MIME));
  m_tips.Add(IDC_BEGIN_BASE64, UiText(IDS_TEXTENC_TIP_BEGIN_BASE64));
  for (int nID : {IDC_BASE64_OWNER, IDC_UUE_OWNER, IDC_XXE_OWNER}) m_tips.Add(nID, UiText(IDS_TEXTENC_TIP_OWNER));
  for (int nID : {IDC_BASE64_GROUP, IDC_UUE_GROUP, IDC_XXE_GROUP}) m_tips.Add(nID, UiText(IDS_TEXTENC_TIP_GROUP));
  for (int nID : {IDC_BASE64_OTHER, IDC_UUE_OTHER, IDC_XXE_OTHER}) m_tips.Add(nID, UiText(IDS_TEXTENC_TIP_OTHER));
  m_tips.Add(IDC_LINE_LENGTH, UiText(IDS_TEXTENC_TIP_LINE_LENGTH));
  m_tips.Add(IDC_BASE64_JIS, UiText(IDS_TEXTENC_TIP_BASE64_JIS));
  m_tips.Add(IDC_UUE_SIZE, UiText(IDS_TEXTENC_TIP_SIZE));
  m_tips.Add(IDC_XXE_SIZE, UiText(IDS_TEXTENC_TIP_SIZE));
  m_tips.Add(IDC_JAPANESE, UiText(IDS_TEXTENC_TIP_JAPANESE));
  m_tips.Add(IDC_ENGLISH, UiText(IDS_TEXTENC_TIP_ENGLISH));
  return TRUE;
}

BOOL CConfigTextEncode::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CConfigTextEncode::EnableForForm(short nForm) {
  // Begin-base64 enables the three mode digits and their label and disables the JIS check; MIME
  // does the reverse.
  const BOOL bBeginBase64 = nForm == kBeginBase64;
  for (int nID : {IDC_BASE64_OWNER, IDC_BASE64_GROUP, IDC_BASE64_OTHER, IDC_BASE64_MODE_LABEL})
    GetDlgItem(nID)->EnableWindow(bBeginBase64);
  GetDlgItem(IDC_BASE64_JIS)->EnableWindow(!bBeginBase64);
}

void CConfigTextEncode::OnMime() {
  // The radios have no DDX, so this handler is what keeps the member in step with the click.
  m_nBase64Header = kMime;
  EnableForForm(kMime);
}

void CConfigTextEncode::OnBeginBase64() {
  m_nBase64Header = kBeginBase64;
  EnableForForm(kBeginBase64);
}

// As with the header radios, the member follows the click directly.
void CConfigTextEncode::OnJapanese() { m_nBinHexSign = kJapanese; }

void CConfigTextEncode::OnEnglish() { m_nBinHexSign = kEnglish; }
