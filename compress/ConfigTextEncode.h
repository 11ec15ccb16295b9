// The text-encode page "ﾃｷｽﾄｴﾝｺｰﾄﾞ" of the compression option sheet: the options of
// the Base64, UUE, XXE and BinHex writers. The sheet presets the members (each mode
// as its three digits) and reads them back after OK; the page refuses values
// outside their ranges when it is left.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"
#include "resource.h"

class CConfigTextEncode : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigTextEncode)
public:
  enum { IDD = IDD_CONFIG_TEXT_ENCODE };
  enum { kBeginBase64 = 1, kMime = 2 };
  enum { kEnglish = 1, kJapanese = 2 };

  CConfigTextEncode();

  CWnd m_spinLineLength;    // IDC_SPIN_LINE_LENGTH
  CWnd m_spinBase64Owner;   // IDC_SPIN_BASE64_OWNER
  CWnd m_spinBase64Group;   // IDC_SPIN_BASE64_GROUP
  CWnd m_spinBase64Other;   // IDC_SPIN_BASE64_OTHER
  CWnd m_spinUueOwner;      // IDC_SPIN_UUE_OWNER
  CWnd m_spinUueGroup;      // IDC_SPIN_UUE_GROUP
  CWnd m_spinUueOther;      // IDC_SPIN_UUE_OTHER
  CWnd m_spinXxeOwner;      // IDC_SPIN_XXE_OWNER
  CWnd m_spinXxeGroup;      // IDC_SPIN_XXE_GROUP
  CWnd m_spinXxeOther;      // IDC_SPIN_XXE_OTHER

  short m_nBase64Header;    // radios IDC_BEGIN_BASE64 (1) and IDC_MIME (2)
  short m_nBinHexSign;      // radios IDC_ENGLISH (1) and IDC_JAPANESE (2)
  short m_nLineLength;      // edit IDC_LINE_LENGTH, 1-1024
  short m_nUueOwner;        // edit IDC_UUE_OWNER, 0-7
  short m_nUueOther;        // edit IDC_UUE_OTHER
  short m_nUueGroup;        // edit IDC_UUE_GROUP
  short m_nXxeOwner;        // edit IDC_XXE_OWNER
  short m_nXxeOther;        // edit IDC_XXE_OTHER
  short m_nBase64Owner;     // edit IDC_BASE64_OWNER
  short m_nBase64Group;     // edit IDC_BASE64_GROUP
  short m_nBase64Other;     // edit IDC_BASE64_OTHER
  BOOL m_bUueSize;          // check IDC_UUE_SIZE
  BOOL m_bXxeSize;          // check IDC_XXE_SIZE
  BOOL m_bBase64Jis;        // check IDC_BASE64_JIS
  short m_nXxeGroup;        // edit IDC_XXE_GROUP

  CDialogTips m_tips;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnMime();
  afx_msg void OnBeginBase64();
  afx_msg void OnJapanese();
  afx_msg void OnEnglish();

  DECLARE_MESSAGE_MAP()

private:
  // The begin-line mode belongs to the "begin-base64" form, the encoded name to MIME.
  void EnableForForm(short nForm);
};
